/*
 * Checks how a documented question serves as a template for new ones. Courtesy words and end
 * punctuation are trimmed first, then the tokens outside the slots must repeat the template, and
 * the tokens at the slots are turned into typed values. The tests build templates by hand, so
 * every slot position counts tokens of the trimmed text. The last test goes the other way and asks
 * whether a set of slots, applied to the documented question, gives back the documented inputs.
 */
#include "engine/ask/docq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/pack.h"
#include "tests/engine/ask/question_words.h"

namespace ov::ask {
namespace {

using Range = std::pair<std::size_t, std::size_t>;

using fixture::trimmed;

// A template of the text with slots on the given token positions.
DocQuestion doc_of(std::string_view text, std::vector<DocSlot> slots) {
  DocQuestion d;
  d.tokens = trimmed(text);
  // One flag per token, all off. A test switches single flags on afterwards to make those tokens
  // compare by exact text.
  d.exact.assign(d.tokens.size(), false);
  d.outcome = "SOLVED";
  d.key = "cap";
  d.slots = std::move(slots);
  return d;
}

DocSlot slot(std::string symbol, SlotKind kind, std::size_t token) {
  return DocSlot{std::move(symbol), TokenSource{std::move(kind), token}};
}

// The single read value as text ("Int 3", "Float 0.125", "Text 2 eV",
// "Json [1,2]"), or "none".
std::string read_one(const DocQuestion& d, std::string_view question) {
  auto values = match_doc_question(d, trimmed(question));
  if (!values) return "none";
  // The tests that use this expect one value. Any other number shows up as a count, so it cannot
  // pass for a value.
  if (values->size() != 1) return "count " + std::to_string(values->size());
  const EngineValue& v = values->front().second;
  switch (v.kind()) {
    case EngineValue::Kind::Int: return "Int " + std::to_string(v.as_int());
    // Goes through the JSON writer, so a float of 3 prints as 3.0 and stays distinct from Int 3.
    case EngineValue::Kind::Float: return "Float " + Json::number(v.as_float()).dump();
    case EngineValue::Kind::Text: return "Text " + v.as_text();
    case EngineValue::Kind::Json: return "Json " + v.as_json().dump();
  }
  return "?";
}

// The ranges are half open. "Compute the Lorentz factor: v = 0.8 c?" has ten tokens: two are cut
// in front and the "?" behind, which gives 2 to 9. Phrases are cut one after another, but the
// comma after "Please" stops this, so there only the first token goes.
TEST(TrimQuestion, CourtesyAtTheStartPunctuationAtTheEnd) {
  auto trim = [](std::string_view text) { return trim_question(tokenize_words(text)); };
  EXPECT_EQ(trim("Please, what is the speed"), (Range{1, 6}));
  EXPECT_EQ(trim("the"), (Range{0, 1}));
  EXPECT_EQ(trim("Compute the Lorentz factor: v = 0.8 c?"), (Range{2, 9}));
  EXPECT_EQ(trim("please what is the speed"), (Range{4, 5}));
  EXPECT_EQ(trim("Can you tell me the mass?!"), (Range{5, 6}));
  EXPECT_EQ(trim("What's the mass. ?"), (Range{2, 3}));
  EXPECT_EQ(trim("What are"), (Range{0, 2}));  // a phrase must leave a token
  EXPECT_EQ(trim("work out the"), (Range{2, 3}));
  EXPECT_EQ(trim("?.!"), (Range{0, 0}));
  // A comma at the end is not closing punctuation and stays, unlike ".", "?" and "!".
  EXPECT_EQ(trim("mass ,"), (Range{0, 2}));
  EXPECT_EQ(trim(""), (Range{0, 0}));
}

TEST(LooksLikeSymbol, ShortOrInnerCapital) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"E", true},   {"V0", true},      {"eV", true},   {"MeV", true},    {"kT", true},
      {"PHOTON", true}, {"Photon", false}, {"photon", false}, {"the", false}, {"of", false},
      {"5", false},  {"\u0394E", true}, {"x_half", false}, {"[A]", false},
  };
  for (const auto& [text, want] : cases) {
    const auto t = tokenize_words(text);
    // The text must be one token, otherwise the check below would judge only a fragment of it.
    ASSERT_EQ(t.size(), 1u) << text;
    EXPECT_EQ(looks_like_symbol(t[0]), want) << text;
  }
  // White space inside the text goes too, including the no-break space and the ideographic space
  // U+3000.
  EXPECT_EQ(strip_white_space(" a \u00A0b\tc\u3000"), "abc");
}

TEST(MatchDocQuestion, ShapeOutsideSlots) {
  // "Photon energy : lambda = 500 nm": the number is token 5.
  DocQuestion d = doc_of("Photon energy: lambda = 500 nm", {slot("lambda", SlotKind::text("nm", false), 5)});
  // Token 6 is the unit "nm". The flag makes "NM" fail further down, while the letter case of an
  // ordinary word such as "Photon" may differ.
  d.exact[6] = true;
  EXPECT_EQ(read_one(d, "Photon energy: lambda = 600 nm"), "Text 600 nm");
  EXPECT_EQ(read_one(d, "What is the photon energy: lambda = 600 nm?"), "Text 600 nm");
  EXPECT_EQ(read_one(d, "photon energy: lambda = 600 nm"), "Text 600 nm");
  // looks_like_symbol accepts "PHOTON" but neither "Photon" nor "photon", and only this spelling
  // is refused here.
  EXPECT_EQ(read_one(d, "PHOTON energy: lambda = 600 nm"), "none");
  EXPECT_EQ(read_one(d, "Photon energy: lambda = 600 NM"), "none");
  // The token count must agree: one extra token at the end is enough to refuse the question.
  EXPECT_EQ(read_one(d, "Photon energy: lambda = 600 nm nm"), "none");
  EXPECT_EQ(read_one(d, "Photon energy lambda = 600 nm"), "none");
  EXPECT_EQ(read_one(d, "Photon energy: lambda = x nm"), "none");  // a slot keeps its token kind

  // No flag is set here, yet "ev" does not match "eV", because symbol-like tokens keep their
  // letter case. "OF" still matches "of".
  const DocQuestion ev = doc_of("Gap of 2 eV", {slot("E", SlotKind::number(false), 2)});
  EXPECT_EQ(read_one(ev, "gap of 3 eV"), "Float 3.0");
  EXPECT_EQ(read_one(ev, "Gap OF 3 eV"), "Float 3.0");
  EXPECT_EQ(read_one(ev, "Gap of 3 ev"), "none");

  DocQuestion exact = doc_of("Mass in joules 2", {slot("m", SlotKind::number(false), 3)});
  EXPECT_EQ(read_one(exact, "mass in Joules 2"), "Float 2.0");
  // The same question matched one line earlier. With the flag on the unit word, "Joules" no longer
  // equals "joules".
  exact.exact[2] = true;
  EXPECT_EQ(read_one(exact, "mass in Joules 2"), "none");

  // Groups outside slots compare without white space.
  const DocQuestion group = doc_of("Rotate [1,A] by 2", {slot("t", SlotKind::number(true), 3)});
  EXPECT_EQ(read_one(group, "Rotate [1, a] by 5"), "Int 5");
  EXPECT_EQ(read_one(group, "Rotate [1, b] by 5"), "none");
}

TEST(MatchDocQuestion, SlotKinds) {
  // An integer slot accepts any notation with a whole value, so -4e2 becomes -400. 2.5 is refused,
  // and so is 1e16 for its size.
  const DocQuestion integer = doc_of("n = 3", {slot("n", SlotKind::number(true), 2)});
  EXPECT_EQ(read_one(integer, "n = 3"), "Int 3");
  EXPECT_EQ(read_one(integer, "n = -4e2"), "Int -400");
  EXPECT_EQ(read_one(integer, "n = 2.5"), "none");
  EXPECT_EQ(read_one(integer, "n = 1e16"), "none");
  const DocQuestion real = doc_of("x = 3", {slot("x", SlotKind::number(false), 2)});
  EXPECT_EQ(read_one(real, "x = 2.5"), "Float 2.5");
  // 1e400 is beyond the range of a double, so there is no match rather than an infinite value.
  EXPECT_EQ(read_one(real, "x = 1e400"), "none");

  // The slot covers the number only. The "%" remains a template token, and 12.5 is divided by 100.
  const DocQuestion percent = doc_of("f = 10 %", {slot("f", SlotKind::percent(), 2)});
  EXPECT_EQ(read_one(percent, "f = 12.5 %"), "Float 0.125");

  // The second argument flips the sign in the text: "5" and "+5" both become -5, and -5 becomes 5
  // without a sign.
  const DocQuestion neg = doc_of("d = 5", {slot("d", SlotKind::text("", true), 2)});
  EXPECT_EQ(read_one(neg, "d = +5"), "Text -5");
  EXPECT_EQ(read_one(neg, "d = 5"), "Text -5");
  EXPECT_EQ(read_one(neg, "d = -5"), "Text 5");
  const DocQuestion unit = doc_of("E = 1 eV", {slot("E", SlotKind::text("eV", false), 2)});
  EXPECT_EQ(read_one(unit, "E = 2 eV"), "Text 2 eV");
  const DocQuestion both = doc_of("E = 1 eV", {slot("E", SlotKind::text("eV", true), 2)});
  EXPECT_EQ(read_one(both, "E = 2 eV"), "Text -2 eV");
  // U+2212 is read as a minus sign, so negation turns it into a positive value.
  EXPECT_EQ(read_one(both, "E = \u22122 eV"), "Text 2 eV");

  // The number is converted to SI with the unit stored in the slot: 3 km gives 3000.0.
  const DocQuestion si = doc_of("L = 2 km", {slot("L", SlotKind::unit_of("km"), 2)});
  EXPECT_EQ(read_one(si, "L = 3 km"), "Float 3000.0");
  // The question's own "km" does not help. A slot unit that cannot be read refuses the match
  // instead of passing on an unscaled number.
  const DocQuestion bad_unit = doc_of("L = 2 km", {slot("L", SlotKind::unit_of("furlongs"), 2)});
  EXPECT_EQ(read_one(bad_unit, "L = 3 km"), "none");
}

TEST(MatchDocQuestion, ListSlots) {
  // Item 1, counted from zero, is read, and the remaining items must equal the template's.
  // 30.0000000001 passes for 30 within a small tolerance but 31 does not, and neither a shorter
  // list nor a nested item fits.
  const DocQuestion item = doc_of("p = (30, 0, 40)", {slot("py", SlotKind::list_item(1, false), 2)});
  EXPECT_EQ(read_one(item, "p = (30, 7, 40)"), "Float 7.0");
  EXPECT_EQ(read_one(item, "p = (30.0000000001, 7, 40)"), "Float 7.0");
  EXPECT_EQ(read_one(item, "p = (31, 7, 40)"), "none");
  EXPECT_EQ(read_one(item, "p = (30, 7)"), "none");
  EXPECT_EQ(read_one(item, "p = [30, [7], 40]"), "none");
  // With the integer flag set, 7 is read as an Int and 7.5 is refused.
  const DocQuestion whole = doc_of("p = (30, 0, 40)", {slot("py", SlotKind::list_item(1, true), 2)});
  EXPECT_EQ(read_one(whole, "p = (30, 7, 40)"), "Int 7");
  EXPECT_EQ(read_one(whole, "p = (30, 7.5, 40)"), "none");

  // Two items of one vector read by two slots.
  const DocQuestion two =
      doc_of("p = (30, 0, 40)", {slot("px", SlotKind::list_item(0, false), 2), slot("pz", SlotKind::list_item(2, false), 2)});
  auto values = match_doc_question(two, trimmed("p = (1, 0, 2)"));
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at(0).second.as_float(), 1.0);
  EXPECT_EQ(values->at(1).second.as_float(), 2.0);
  // Item 1 belongs to no slot, so it must still be 0 even though its neighbours may change.
  EXPECT_FALSE(match_doc_question(two, trimmed("p = (1, 5, 2)")));

  // The value must keep the template's nesting, so a flat [1, 0] is refused for a list of lists.
  const DocQuestion list = doc_of("U = [[0, 1], [1, 0]]", {slot("U", SlotKind::list(), 2)});
  EXPECT_EQ(read_one(list, "U = [[1, 0], [0, 1]]"), "Json [[1,0],[0,1]]");
  EXPECT_EQ(read_one(list, "U = [1, 0]"), "none");
  EXPECT_EQ(read_one(list, "U = [1, x]"), "none");

  // The flag decides how the text is written, not how the question wrote it: round brackets come
  // out as square ones here and are dropped in the next case.
  const DocQuestion bracket = doc_of("v = (0.5, 0, 0)", {slot("v", SlotKind::list_text(true), 2)});
  EXPECT_EQ(read_one(bracket, "v = (0.6, 0, 0)"), "Text [0.6, 0, 0]");
  const DocQuestion plain = doc_of("v = (0.5, 0, 0)", {slot("v", SlotKind::list_text(false), 2)});
  EXPECT_EQ(read_one(plain, "v = (0.6, 0, 0)"), "Text 0.6, 0, 0");
  EXPECT_EQ(read_one(plain, "v = [[0.6], [0]]"), "none");
}

TEST(MatchDocQuestion, FixedSlotsAndOrder) {
  // Fixed slots take nothing from the question. Their values appear at their own places in slot
  // order, so n, the one that is read, comes second.
  DocQuestion d = doc_of("n = 3", {DocSlot{"a", Json::number(std::int64_t{2})}, slot("n", SlotKind::number(true), 2),
                                   DocSlot{"b", Json::string("2 eV")}, DocSlot{"c", *parse_json("[1, 2]").value}});
  auto values = match_doc_question(d, trimmed("n = 4"));
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 4u);
  EXPECT_EQ(values->at(0).first, "a");
  EXPECT_EQ(values->at(0).second.as_int(), 2);
  EXPECT_EQ(values->at(1).second.as_int(), 4);
  EXPECT_EQ(values->at(2).second.as_text(), "2 eV");
  EXPECT_EQ(values->at(3).second.as_json().dump(), "[1,2]");
  // A template without slots matches its own text and yields nothing.
  EXPECT_EQ(match_doc_question(doc_of("n = 3", {}), trimmed("n = 3"))->size(), 0u);
  // Without slots every token belongs to the template, so a different number is a mismatch.
  EXPECT_FALSE(match_doc_question(doc_of("n = 3", {}), trimmed("n = 4")));
}

TEST(SlotsReadBack, ProcedureAndFormulaPaths) {
  Package package;
  const auto tokens = trimmed("E = 2 eV");
  SlotMap slots{{"E", TokenSource{SlotKind::text("eV", false), 2}}};
  const std::vector<std::string> symbols{"E"};
  const std::vector<std::string> changed{"E"};
  EXPECT_TRUE(slots_read_back(package, symbols, changed, slots, "cap", tokens, *parse_json(R"({"E": "2 eV"})").value, false));
  EXPECT_FALSE(slots_read_back(package, symbols, changed, slots, "cap", tokens, *parse_json(R"({"E": "3 eV"})").value, false));
  EXPECT_FALSE(slots_read_back(package, symbols, changed, slots, "cap", tokens, *parse_json(R"({"F": "2 eV"})").value, false));
  // The symbol to check must also be among the changed ones. With an empty list the check fails
  // although the value itself is right.
  EXPECT_FALSE(slots_read_back(package, symbols, {}, slots, "cap", tokens, *parse_json(R"({"E": "2 eV"})").value, false));

  // A formula capability compares SI values; the kind's offset is left out
  // for differences.
  Relation rel;
  rel.key = "heat";
  rel.symbols = {RelationSymbol{"T", "temperature", "plain", "any", "", std::nullopt},
                 RelationSymbol{"dT", "temperature_difference", "plain", "any", "", std::nullopt}};
  package.relations.push_back(rel);
  // Both kinds use the dimension of K. They differ in the last field, which marks the second one
  // as a difference.
  const auto kelvin = read_unit("K");
  ASSERT_TRUE(kelvin.ok());
  package.kinds.emplace("temperature", Kind{"temperature", "K", kelvin->dim, false});
  package.kinds.emplace("temperature_difference", Kind{"temperature_difference", "K", kelvin->dim, true});
  const auto t = trimmed("T = 20 degC");
  // The remaining checks need degC, so they are skipped when the unit is unknown. The checks above
  // have run by then.
  if (!read_unit("degC").ok()) GTEST_SKIP() << "no degC unit";
  // Both slots point at the same "20 degC". As a temperature it becomes 20 + 273.15 = 293.15 K, as
  // a difference it stays 20.
  SlotMap temp{{"T", TokenSource{SlotKind::text("degC", false), 2}}, {"dT", TokenSource{SlotKind::text("degC", false), 2}}};
  const std::vector<std::string> both{"T", "dT"};
  EXPECT_TRUE(slots_read_back(package, std::vector<std::string>{"T"}, both, temp, "heat", t,
                              *parse_json(R"({"T": {"si": 293.15}})").value, true));
  EXPECT_TRUE(slots_read_back(package, std::vector<std::string>{"dT"}, both, temp, "heat", t,
                              *parse_json(R"({"dT": {"si": 20}})").value, true));
  // 20 would be right for a difference but not for T, so leaving out the offset here would be
  // caught.
  EXPECT_FALSE(slots_read_back(package, std::vector<std::string>{"T"}, both, temp, "heat", t,
                               *parse_json(R"({"T": {"si": 20}})").value, true));
}

}  // namespace
}  // namespace ov::ask
