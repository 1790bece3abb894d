/*
 * Checks how a documented form, a JSON object with a question, its inputs and optional checks,
 * becomes a question template. For each input the builder looks for the token that carries its
 * value. An input located without doubt becomes a slot read from that token, and the others stay
 * fixed at the documented value. The tests write slots as short texts and compare them together
 * with the positions marked exact. Some templates are then matched against new questions, to show
 * that both halves agree on positions, units and signs.
 */
#include "engine/ask/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/pack.h"
#include "engine/base/unicode.h"
#include "tests/engine/ask/json_texts.h"
#include "tests/engine/ask/question_words.h"

namespace ov::ask {
namespace {

using fixture::j;
using fixture::trimmed;

// One slot as text: "E Text eV @5", "n Number int @2", "E1 Fixed 50".
std::string slot_text(const DocSlot& s) {
  // Decided first, because a fixed slot holds a value and has no token source to describe.
  if (s.is_fixed()) return s.symbol + " Fixed " + s.fixed().dump();
  const TokenSource& src = s.from_token();
  std::string kind;
  switch (src.kind.type) {
    case SlotKind::Type::Number: kind = src.kind.integer ? "Number int" : "Number"; break;
    case SlotKind::Type::Percent: kind = "Percent"; break;
    // With an empty unit and negation this gives two spaces, "Text  neg", which the formula test
    // below expects literally.
    case SlotKind::Type::Text: kind = "Text " + src.kind.unit + (src.kind.negate ? " neg" : ""); break;
    case SlotKind::Type::Unit: kind = "Unit " + src.kind.unit; break;
    // Shows the index alone. Whether the item must be an integer does not appear in the text, so
    // these tests do not cover it.
    case SlotKind::Type::ListItem: kind = "ListItem " + std::to_string(src.kind.index); break;
    case SlotKind::Type::List: kind = "List"; break;
    case SlotKind::Type::ListText: kind = src.kind.bracket ? "ListText []" : "ListText"; break;
  }
  return s.symbol + " " + kind + " @" + std::to_string(src.token);
}

// The slots of the question as texts, in order.
std::vector<std::string> slots_of(const DocQuestion& d) {
  std::vector<std::string> out;
  for (const DocSlot& s : d.slots) out.push_back(slot_text(s));
  return out;
}

// The positions marked exact.
std::vector<std::size_t> exact_positions(const DocQuestion& d) {
  std::vector<std::size_t> out;
  // Yields positions instead of flags, so that a failure names the tokens concerned.
  for (std::size_t i = 0; i < d.exact.size(); ++i)
    if (d.exact[i]) out.push_back(i);
  return out;
}

using Lines = std::vector<std::string>;
using Positions = std::vector<std::size_t>;

// Without relations no key can name a formula capability, so inputs are taken as a procedure's
// plain values and texts, not as SI objects.
const Package kNoRelations;

TEST(BuildDocQuestion, BarrierWithOneChangeChecks) {
  // Each check changes exactly one input and the one number token that goes with it. Together the
  // four checks confirm all four slots.
  const Json form = j(R"j({
    "q": "Barrier transmission: E = 1 eV, V0 = 2 eV, a = 0.5 nm, m = 9.109e-31 kg",
    "outcome": "SOLVED", "key": "barrier",
    "inputs": {"E": "1 eV", "V0": "2 eV", "a": "0.5 nm", "m": "9.109e-31 kg"},
    "checks": [
      {"q": "Barrier transmission: E = 1.5 eV, V0 = 2 eV, a = 0.5 nm, m = 9.109e-31 kg",
       "inputs": {"E": "1.5 eV", "V0": "2 eV", "a": "0.5 nm", "m": "9.109e-31 kg"}},
      {"q": "Barrier transmission: E = 1 eV, V0 = 3 eV, a = 0.5 nm, m = 9.109e-31 kg",
       "inputs": {"E": "1 eV", "V0": "3 eV", "a": "0.5 nm", "m": "9.109e-31 kg"}},
      {"q": "Barrier transmission: E = 1 eV, V0 = 2 eV, a = 0.7 nm, m = 9.109e-31 kg",
       "inputs": {"E": "1 eV", "V0": "2 eV", "a": "0.7 nm", "m": "9.109e-31 kg"}},
      {"q": "Barrier transmission: E = 1 eV, V0 = 2 eV, a = 0.5 nm, m = 1.67e-27 kg",
       "inputs": {"E": "1 eV", "V0": "2 eV", "a": "0.5 nm", "m": "1.67e-27 kg"}}]})j");
  const auto doc = build_doc_question(kNoRelations, form);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->outcome, "SOLVED");
  EXPECT_EQ(doc->key, "barrier");
  EXPECT_FALSE(doc->target);
  // Barrier transmission : E = 1 eV , V0 = 2 eV , a = 0.5 nm , m = 9.109e-31 kg
  //    0         1       2 3 4 5 6  7 8  9 10 11 12 13 14 15 16 17 18 19  20    21
  EXPECT_EQ(slots_of(*doc), (Lines{"E Text eV @5", "V0 Text eV @10", "a Text nm @15", "m Text kg @20"}));
  // These are the unit tokens right after each slot's number. They are matched by exact text
  // because letter case matters in units.
  EXPECT_EQ(exact_positions(*doc), (Positions{6, 11, 16, 21}));

  // The values differ from the documented ones and the sentence ends with a full stop, which
  // trimming removes before the tokens are compared.
  auto values = match_doc_question(*doc, trimmed("Barrier transmission: E = 2.5 eV, V0 = 3 eV, a = 1 nm, m = 1e-30 kg."));
  ASSERT_TRUE(values);
  std::vector<std::string> texts;
  for (const auto& [symbol, v] : *values) texts.push_back(symbol + "=" + v.as_text());
  EXPECT_EQ(texts, (Lines{"E=2.5 eV", "V0=3 eV", "a=1 nm", "m=1e-30 kg"}));
  // The unit tokens compare by their exact text.
  EXPECT_FALSE(match_doc_question(*doc, trimmed("Barrier transmission: E = 2.5 ev, V0 = 3 eV, a = 1 nm, m = 1e-30 kg")));
  EXPECT_FALSE(match_doc_question(*doc, trimmed("Barrier transmission: E = 2.5 eV, V0 = 3 eV, a = 1 Nm, m = 1e-30 kg")));
}

TEST(BuildDocQuestion, SlotKindsWithoutChecks) {
  // None of these forms has a "checks" field, so a located slot is accepted as it stands. 0.125 is
  // found as 12.5 % and 2000 as 2 km. The largest unsigned 64-bit number still gives an integer
  // slot. A unit such as m^-3 is four tokens, so positions 6 to 9 are all exact. Two inputs may
  // share one token when each reads its own item of a vector, as px and py do.
  const struct {
    const char* form;
    Lines slots;
    Positions exact;
  } cases[] = {
      {R"j({"q": "Radioactive dating: fraction = 12.5%, T_half = 5730 yr", "outcome": "SOLVED", "key": "dating",
           "inputs": {"fraction": 0.125, "T_half": "5730 yr"}})j",
       {"fraction Percent @5", "T_half Text yr @10"}, {11}},
      {R"j({"q": "Box: n = 3, L = 0.5", "outcome": "SOLVED", "key": "box", "inputs": {"n": 3, "L": 0.5}})j",
       {"n Number int @4", "L Number @8"}, {}},
      {R"j({"q": "Box: n = 18446744073709551615, L = 2.0", "outcome": "SOLVED", "key": "box",
           "inputs": {"n": 18446744073709551615, "L": 2.0}})j",
       {"n Number int @4", "L Number @8"}, {}},
      {R"j({"q": "Condensation temperature: n = 1e20 m^-3, m = 1.443e-25 kg", "outcome": "SOLVED", "key": "bec",
           "inputs": {"n": "1e20 m^-3", "m": "1.443e-25 kg"}})j",
       {"n Text m^-3 @5", "m Text kg @13"}, {6, 7, 8, 9, 14}},
      {R"j({"q": "Fall: L = 2 km", "outcome": "SOLVED", "key": "fall", "inputs": {"L": 2000}})j",
       {"L Unit km @4"}, {5}},
      {R"j({"q": "Spin: v = (0.6, 0, 0), U = [[0, 1], [1, 0]], w = [1, 2]", "outcome": "SOLVED", "key": "spin",
           "inputs": {"v": "0.6, 0, 0", "U": [[0, 1], [1, 0]], "w": "[1, 2]"}})j",
       {"v ListText @4", "U List @8", "w ListText [] @12"}, {}},
      {R"j({"q": "Boost: p = (30, 7, 40)", "outcome": "SOLVED", "key": "boost", "inputs": {"px": 30, "py": 7}})j",
       {"px ListItem 0 @4", "py ListItem 1 @4"}, {}},
      // Two equal items cannot be told apart; one item against the whole
      // token neither.
      {R"j({"q": "Boost: p = (30, 30, 40)", "outcome": "SOLVED", "key": "boost", "inputs": {"px": 30}})j",
       {"px Fixed 30"}, {}},
      {R"j({"q": "Boost: p = (30, 7, 40)", "outcome": "SOLVED", "key": "boost",
           "inputs": {"p": "30, 7, 40", "py": 7}})j",
       {"p Fixed \"30, 7, 40\"", "py Fixed 7"}, {}},
      // The "3" after "^" is neither a value nor a repeat of the other 3.
      {R"j({"q": "Fermi energy of a metal: rho = 8961 kg/m^3, M = 63.546 g/mol, z = 3", "outcome": "SOLVED",
           "key": "fermi", "inputs": {"rho": "8961 kg/m^3", "M": "63.546 g/mol", "z": 3}})j",
       {"rho Text kg/m^3 @8", "M Text g/mol @17", "z Number int @24"}, {9, 10, 11, 12, 13, 18, 19, 20}},
      // The same number may stand for one input only.
      {R"j({"q": "Two: a = 2, b = 3", "outcome": "SOLVED", "key": "two", "inputs": {"a": 2, "b": 2.0}})j",
       {"a Fixed 2", "b Fixed 2.0"}, {}},
      // A bare number in a text gives no slot; a unit that differs neither.
      {R"j({"q": "One: a = 2 eV, b = 3 eV", "outcome": "SOLVED", "key": "one", "inputs": {"a": "2", "b": "3 J"}})j",
       {"a Fixed \"2\"", "b Fixed \"3 J\""}, {}},
  };
  for (const auto& c : cases) {
    const auto doc = build_doc_question(kNoRelations, j(c.form));
    // Stops at the first form that gives no template, since the lines below dereference the
    // result.
    ASSERT_TRUE(doc) << c.form;
    EXPECT_EQ(slots_of(*doc), c.slots) << c.form;
    EXPECT_EQ(exact_positions(*doc), c.exact) << c.form;
  }
}

TEST(BuildDocQuestion, InvariantMassKeepsRepeatedValuesFixed) {
  const Json form = j(R"j({
    "q": "Invariant mass: E1 = 50; p1 = 30, 0, 40; E2 = 50; p2 = -30, 0, -40",
    "outcome": "SOLVED", "key": "invariant_mass",
    "inputs": {"E1": 50, "p1": "30, 0, 40", "E2": 50, "p2": "-30, 0, -40"}})j");
  const auto doc = build_doc_question(kNoRelations, form);
  ASSERT_TRUE(doc);
  // 50 stands in the question twice and is the value of both E1 and E2, so neither can be tied to
  // one place. The vectors have no brackets here, so they are not single group tokens. All four
  // inputs stay fixed.
  EXPECT_EQ(slots_of(*doc), (Lines{"E1 Fixed 50", "p1 Fixed \"30, 0, 40\"", "E2 Fixed 50", "p2 Fixed \"-30, 0, -40\""}));
  EXPECT_TRUE(match_doc_question(*doc, trimmed("Invariant mass: E1 = 50; p1 = 30, 0, 40; E2 = 50; p2 = -30, 0, -40?")));
  // With every input fixed, the template matches its own wording alone. A new value for E1 must be
  // refused, otherwise the answer would silently use 50.
  EXPECT_FALSE(match_doc_question(*doc, trimmed("Invariant mass: E1 = 60; p1 = 30, 0, 40; E2 = 50; p2 = -30, 0, -40")));
}

TEST(BuildDocQuestion, OutcomesAndUnusableForms) {
  // An outcome other than SOLVED keeps the wording and the outcome only. The key, inputs and
  // target given here are left out of the template.
  const auto refused = build_doc_question(
      kNoRelations, j(R"j({"q": "Please find the mass of nothing.", "outcome": "INVALID_INPUT", "key": "k",
                          "inputs": {"m": 1}, "target": "m"})j"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->outcome, "INVALID_INPUT");
  EXPECT_EQ(refused->key, "");
  EXPECT_TRUE(refused->slots.empty());
  EXPECT_FALSE(refused->target);
  ASSERT_EQ(refused->tokens.size(), 3u);  // "Please", "find" and "the" trimmed, "." dropped
  EXPECT_EQ(refused->tokens[0].text, "mass");
  EXPECT_EQ(refused->exact, std::vector<bool>(3, false));

  // An outcome that is not text is read as empty, and the form is still usable. A key and inputs
  // are demanded of solved forms only.
  const auto no_outcome = build_doc_question(kNoRelations, j(R"j({"q": "x", "outcome": 5})j"));
  ASSERT_TRUE(no_outcome);
  EXPECT_EQ(no_outcome->outcome, "");

  // A solved form needs a question given as text, a key that is not empty and an object of inputs.
  // Each of the first six entries breaks one of these rules, and the last is not an object at all.
  const char* unusable[] = {
      R"j({"outcome": "SOLVED", "key": "k", "inputs": {}})j",
      R"j({"q": 5, "outcome": "SOLVED", "key": "k", "inputs": {}})j",
      R"j({"q": "x = 1", "outcome": "SOLVED", "inputs": {"x": 1}})j",
      R"j({"q": "x = 1", "outcome": "SOLVED", "key": "", "inputs": {"x": 1}})j",
      R"j({"q": "x = 1", "outcome": "SOLVED", "key": "k", "inputs": [1]})j",
      R"j({"q": "x = 1", "outcome": "SOLVED", "key": "k"})j",
      R"j([1, 2])j",
  };
  for (const char* form : unusable) EXPECT_FALSE(build_doc_question(kNoRelations, j(form))) << form;

  const auto target = build_doc_question(
      kNoRelations, j(R"j({"q": "x = 1", "outcome": "SOLVED", "key": "k", "inputs": {"x": 1}, "target": "y"})j"));
  ASSERT_TRUE(target);
  // The target is carried over as written, even though "y" is not one of the inputs.
  EXPECT_EQ(target->target, std::optional<std::string>("y"));
}

// A form "Gap: E = 1 eV, V = 2 eV" with the given checks.
Json gap_form(std::string_view checks) {
  // The checks text is pasted in as raw JSON, so a caller can also pass something that is not a
  // list. The number of E is token 4 and that of V is token 9.
  return j(std::string(R"j({"q": "Gap: E = 1 eV, V = 2 eV", "outcome": "SOLVED", "key": "gap",
                           "inputs": {"E": "1 eV", "V": "2 eV"}, "checks": )j") +
           std::string(checks) + "}");
}

TEST(BuildDocQuestion, ChecksConfirmAndRefute) {
  // Once "checks" is a list, even an empty one, a slot survives only if some check confirms it.
  // For example, when E goes from 1 to 3 in both question and inputs, token 4 alone differs and
  // reads back as "3 eV", so E is confirmed. V was never varied, so it falls back to its
  // documented "2 eV".
  const struct {
    const char* checks;
    Lines slots;
  } cases[] = {
      {"[]", {"E Fixed \"1 eV\"", "V Fixed \"2 eV\""}},
      {"{}", {"E Text eV @4", "V Text eV @9"}},  // not a list: nothing is checked
      {R"j([{"q": "Gap: E = 3 eV, V = 2 eV", "inputs": {"E": "3 eV", "V": "2 eV"}}])j",
       {"E Text eV @4", "V Fixed \"2 eV\""}},
      // Two places differ, or the token count differs: the check confirms nothing.
      {R"j([{"q": "Gap: E = 3 eV, V = 4 eV", "inputs": {"E": "3 eV", "V": "4 eV"}},
          {"q": "Gap: E = 3 eV, V = 2 eV today", "inputs": {"E": "3 eV", "V": "2 eV"}}])j",
       {"E Fixed \"1 eV\"", "V Fixed \"2 eV\""}},
      // The check reads a value its inputs do not hold: refuted.
      {R"j([{"q": "Gap: E = 3 eV, V = 2 eV", "inputs": {"E": "4 eV", "V": "2 eV"}}])j",
       {"E Fixed \"1 eV\"", "V Fixed \"2 eV\""}},
      // Changing E while the text differs at V's token refutes V for good,
      // even when a later check would confirm it.
      {R"j([{"q": "Gap: E = 1 eV, V = 3 eV", "inputs": {"E": "5 eV", "V": "2 eV"}},
          {"q": "Gap: E = 1 eV, V = 4 eV", "inputs": {"E": "1 eV", "V": "4 eV"}},
          {"q": "Gap: E = 7 eV, V = 2 eV", "inputs": {"E": "7 eV", "V": "2 eV"}}])j",
       {"E Text eV @4", "V Fixed \"2 eV\""}},
      // Two inputs changed while one slot stands at the place: refuted.
      {R"j([{"q": "Gap: E = 3 eV, V = 2 eV", "inputs": {"E": "3 eV", "V": "9 eV"}}])j",
       {"E Fixed \"1 eV\"", "V Fixed \"2 eV\""}},
      // Malformed checks are skipped.
      {R"j([5, {"q": 1, "inputs": {}}, {"q": "Gap: E = 3 eV, V = 2 eV", "inputs": []},
          {"q": "Gap: E = 1 eV, V = 8 eV", "inputs": {"E": "1 eV", "V": "8 eV"}}])j",
       {"E Fixed \"1 eV\"", "V Text eV @9"}},
  };
  for (const auto& c : cases) {
    const auto doc = build_doc_question(kNoRelations, gap_form(c.checks));
    ASSERT_TRUE(doc) << c.checks;
    EXPECT_EQ(slots_of(*doc), c.slots) << c.checks;
  }

  // Only the first 32 checks are examined.
  std::string many = "[";
  // The fillers fail to confirm anything, but they use up the limit. The 33rd check would confirm
  // E, as the same check does in the table above, so a fixed E shows that it was not examined.
  for (int i = 0; i < 32; ++i) many += R"j({"q": "x", "inputs": {}},)j";
  many += R"j({"q": "Gap: E = 3 eV, V = 2 eV", "inputs": {"E": "3 eV", "V": "2 eV"}}])j";
  EXPECT_EQ(slots_of(*build_doc_question(kNoRelations, gap_form(many))), (Lines{"E Fixed \"1 eV\"", "V Fixed \"2 eV\""}));
}

TEST(BuildDocQuestion, RewrittenMinusSignNeverCutsACharacter) {
  // The value text is written with U+2212; its number token is "-5", whose
  // two bytes end inside the three-byte minus sign. That pair gives no slot
  // (and no broken text); the input keeps its documented value.
  const Json form = j(R"j({"q": "Shift: x = -5 eV", "outcome": "SOLVED", "key": "shift",
                          "inputs": {"x": "\u22125 eV", "y": "\u221212 eV"}})j");
  const auto doc = build_doc_question(kNoRelations, form);
  ASSERT_TRUE(doc);
  EXPECT_EQ(slots_of(*doc), (Lines{"x Fixed \"\u22125 eV\"", "y Fixed \"\u221212 eV\""}));
  // as_string needs a fixed text value, which both slots have according to the check above. A cut
  // inside the minus sign would leave invalid UTF-8.
  for (const DocSlot& s : doc->slots) EXPECT_TRUE(uni::valid_utf8(s.fixed().as_string()));

  // With a plain "-" the same input is located.
  const auto plain = build_doc_question(
      kNoRelations, j(R"j({"q": "Shift: x = \u22125 eV", "outcome": "SOLVED", "key": "shift", "inputs": {"x": "-5 eV"}})j"));
  ASSERT_TRUE(plain);
  // Now the question holds U+2212 and the input a plain "-". The token is normalized to "-5",
  // which is how the value text starts, so the slot is found.
  EXPECT_EQ(slots_of(*plain), Lines{"x Text eV @4"});
}

// A package with one formula capability: kinetic energy from mass, speed and
// a dimensionless sign factor.
Package formula_package() {
  Package p;
  // Dereferences the result unchecked, so the fixture may only use units that read_unit knows.
  auto dim = [](std::string_view unit) { return read_unit(unit)->dim; };
  p.kinds.emplace("mass", Kind{"mass", "kg", dim("kg"), false});
  p.kinds.emplace("speed", Kind{"speed", "m/s", dim("m/s"), false});
  p.kinds.emplace("energy", Kind{"energy", "J", dim("J"), false});
  p.kinds.emplace("number", Kind{"number", "", Dimension{}, false});
  Relation r;
  r.key = "kinetic";
  // Each entry is symbol:kind, split at the colon, so "m:mass" gives symbol m of kind mass. The
  // kind of q is left out of the package on purpose: a test below needs a symbol whose dimension
  // cannot be looked up.
  for (const char* s : {"m:mass", "v:speed", "E:energy", "s:number", "q:unknown_kind"}) {
    const std::string_view text(s);
    const auto colon = text.find(':');
    r.symbols.push_back(RelationSymbol{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1)),
                                       "plain", "any", "", std::nullopt});
  }
  p.relations.push_back(r);
  return p;
}

TEST(BuildDocQuestion, FormulaForms) {
  const Package package = formula_package();
  // For a formula key each input is an object holding an SI value, and the slot is found by
  // converting: 2 g is 0.002 kg. The first check varies m and the second varies s.
  const auto doc = build_doc_question(package, j(R"j({
    "q": "Kinetic: m = 2 g, v = 3 m/s, s = 4", "outcome": "SOLVED", "key": "kinetic",
    "inputs": {"m": {"si": 0.002}, "v": {"si": 3}, "s": {"si": -4}, "E": {"si": 0.009}},
    "checks": [
      {"q": "Kinetic: m = 5 g, v = 3 m/s, s = 4", "inputs": {"m": {"si": 0.005}, "v": {"si": 3}, "s": {"si": -4}, "E": {"si": 0.009}}},
      {"q": "Kinetic: m = 2 g, v = 3 m/s, s = 6", "inputs": {"m": {"si": 0.002}, "v": {"si": 3}, "s": {"si": -6}, "E": {"si": 0.009}}}]})j"));
  ASSERT_TRUE(doc);
  // Kinetic : m = 2 g , v = 3 m / s , s = 4
  //    0    1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
  EXPECT_EQ(slots_of(*doc), (Lines{"m Text g @4", "v Fixed 3", "s Text  neg @16", "E Fixed 0.009"}));
  // Only the "g" after a real slot is marked. The unit of v gets no flag because v is fixed.
  EXPECT_EQ(exact_positions(*doc), Positions{5});
  auto values = match_doc_question(*doc, trimmed("Kinetic: m = 7 g, v = 3 m/s, s = -2"));
  ASSERT_TRUE(values);
  // The slot passes on the number with its unit as text, not the SI value 0.007.
  EXPECT_EQ(values->at(0).second.as_text(), "7 g");
  EXPECT_EQ(values->at(1).second.as_int(), 3);
  // The question says -2 and the slot negates, so the sign disappears.
  EXPECT_EQ(values->at(2).second.as_text(), "2");
  EXPECT_EQ(values->at(3).second.as_float(), 0.009);

  // An input that cannot be located needs an SI value.
  EXPECT_FALSE(build_doc_question(package, j(R"j({"q": "Kinetic: m = 2 g", "outcome": "SOLVED", "key": "kinetic",
                                                 "inputs": {"m": {"si": 0.002}, "v": 3}})j")));
  // Groups, unknown kinds and other dimensions give no slot.
  const auto other = build_doc_question(package, j(R"j({"q": "Kinetic: m = 2 m/s, q = 5, v = (1, 2)", "outcome": "SOLVED",
      "key": "kinetic", "inputs": {"m": {"si": 2}, "q": {"si": 5}, "v": {"si": 1}}})j"));
  ASSERT_TRUE(other);
  // The numbers alone would fit, so other rules decide: 2 m/s is not a mass, the kind of q is
  // unknown, and the 1 for v stands inside a group. Each input has an SI value to fall back on, so
  // the form itself remains usable.
  EXPECT_EQ(slots_of(*other), (Lines{"m Fixed 2", "q Fixed 5", "v Fixed 1"}));
}

}  // namespace
}  // namespace ov::ask
