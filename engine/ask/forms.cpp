/*
 * Finds out which token of a documented question carries which input, by comparing values, and
 * builds a template from the result. Number and group tokens are paired with the inputs they could
 * stand for, pairs with a rival are dropped, and the form's checks, when it has a list of them,
 * remove slots that they do not confirm. Inputs left without a slot become fixed values. The key
 * decides the route: when it names a relation, inputs are objects with an "si" number and slots
 * read text with a unit; otherwise inputs are plain JSON values and slots may also read
 * percentages, lists or list items.
 */
#include "engine/ask/forms.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cstdint>
#include <set>

#include "engine/ask/compare.h"
#include "engine/ask/values.h"
#include "engine/core/pack.h"
#include "engine/base/unicode.h"

namespace ov::ask {
namespace {

constexpr double kTol = 1e-9;

// One possible reading: this token, or one item of it, carries this input. `item` is kept apart
// from `kind` so that a claim on the whole token can be set against claims on its items.
struct Candidate {
  std::string symbol;
  std::size_t token = 0;
  std::optional<std::size_t> item;  // none: the candidate takes the whole token
  SlotKind kind;
};

// The tokens of a question within the range trim_question keeps.
std::vector<WordToken> trimmed_tokens(std::string_view q) {
  // The form's question and the questions of its checks both pass through here, so their token
  // positions can be compared one to one.
  std::vector<WordToken> all = tokenize_words(q);
  const auto [start, end] = trim_question(all);
  return std::vector<WordToken>(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(start)),
                                std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(end)));
}

// An exponent is never a value.
bool after_caret(const std::vector<WordToken>& tokens, std::size_t i) {
  return i > 0 && tokens[i - 1].text == "^";
}

// A JSON number written as a whole number: an optional sign and digits that
// fit a signed or an unsigned 64-bit integer.
bool whole_number_text(const Json& v) {
  if (!v.is_number()) return false;
  if (v.to_int64()) return true;
  const std::string_view s = v.as_number_text();
  // Only unsigned values too large for int64 still need this path: 18446744073709551615 passes,
  // one more overflows from_chars and fails. A sign, a point or an exponent fails the digit test.
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::uint64_t u = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), u);
  return ec == std::errc() && ptr == s.data() + s.size();
}

double number_of(const Json& v) {
  const auto d = v.to_double();
  // near_equal needs finite operands, so a number that does not convert turns into NaN and matches
  // no token.
  return d ? *d : std::numeric_limits<double>::quiet_NaN();
}

const RelationSymbol* relation_symbol(const Relation& relation, std::string_view name) {
  for (const RelationSymbol& s : relation.symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// The candidate of one (token, input) pair of a formula form.
std::optional<SlotKind> formula_candidate(const Package& package, const Relation& relation,
                                          const std::vector<WordToken>& tokens, std::size_t i,
                                          const std::string& symbol, const Json& value) {
  if (!tokens[i].is_number()) return std::nullopt;
  const RelationSymbol* rs = relation_symbol(relation, symbol);
  if (!rs) return std::nullopt;
  const auto kind = package.kinds.find(rs->kind);
  if (kind == package.kinds.end()) return std::nullopt;
  const Json* si = value.find_last("si");
  if (!si || !si->is_number()) return std::nullopt;
  const double s = number_of(*si);
  const double t = tokens[i].value;
  double converted;
  std::string unit_text;
  auto unit = read_unit_tokens(tokens, i);
  // A unit counts only when its dimension is that of the input's kind. "20 cm" with a factor of
  // 0.01 gives 0.2, to be compared with the documented SI number.
  if (unit && dimension_equal(unit->unit.dim, kind->second.dim)) {
    converted = t * unit->unit.factor + (kind->second.difference ? 0.0 : unit->unit.offset);
    unit_text = unit->text;
  } else {
    // A bare number, or one followed by a unit of another dimension, can stand only for a
    // dimensionless input; the slot then carries no unit text.
    if (!is_dimensionless(kind->second.dim)) return std::nullopt;
    converted = t;
  }
  if (near_equal(converted, s, kTol)) return SlotKind::text(unit_text, false);
  // The question may state a magnitude where the documented input is negative: 3 in the text for
  // -3 in the form gives a slot that flips the sign. Zero is already taken by the line above.
  if (near_equal(-converted, s, kTol)) return SlotKind::text(unit_text, true);
  return std::nullopt;
}

// The candidate of a Number token and an input given as a number or a text.
std::optional<SlotKind> number_candidate(const std::vector<WordToken>& tokens, std::size_t i, const Json& value) {
  const double t = tokens[i].value;
  if (value.is_number()) {
    const double v = number_of(value);
    // The documented spelling fixes the type: an input written 3 makes a slot that later refuses
    // 3.5, while one written 0.5 makes a slot that reads floats.
    if (near_equal(t, v, kTol)) return SlotKind::number(whole_number_text(value));
    // The plain value is tried first, then the percentage, then the unit. "25 %" for 0.25 fails
    // the first test and passes this one.
    if (i + 1 < tokens.size() && tokens[i + 1].text == "%" && near_equal(t / 100.0, v, kTol))
      return SlotKind::percent();
    if (auto unit = read_unit_tokens(tokens, i);
        unit && near_equal(t * unit->unit.factor + unit->unit.offset, v, kTol))
      return SlotKind::unit_of(unit->text);
    return std::nullopt;
  }
  if (value.is_string()) {
    const std::string& s = value.as_string();
    const std::vector<WordToken> st = tokenize_words(s);
    // For a text input such as "5 eV" the number is compared by value, while the unit further down
    // has to agree letter for letter.
    if (st.empty() || !st.front().is_number() || !near_equal(st.front().value, t, kTol)) return std::nullopt;
    // The number's token text is the rewritten one (a minus sign U+2212
    // becomes "-"), so its length in bytes may not end on a character of
    // the input text: such a pair gives no candidate.
    const std::string_view trimmed = uni::trim(s);
    const std::size_t cut = st.front().text.size();
    if (cut > trimmed.size() || !uni::is_char_boundary(trimmed, cut)) return std::nullopt;
    const std::string_view rest = uni::trim(trimmed.substr(cut));
    if (rest.empty()) return std::nullopt;
    auto unit = read_unit_tokens(tokens, i);
    // The slot appends this unit text to whatever number it reads later, so the question must
    // spell the unit exactly as the documented input does.
    if (!unit || unit->text != rest) return std::nullopt;
    return SlotKind::text(std::string(rest), false);
  }
  return std::nullopt;
}

// The candidate of a Group token and an input given as a list or a text.
std::optional<SlotKind> group_candidate(const WordToken& token, const Json& value) {
  if (value.is_array()) {
    auto list = read_list_value(token.text);
    if (list && json_numbers_equal(*list, value)) return SlotKind::list();
    return std::nullopt;
  }
  if (value.is_string()) {
    auto list = read_list_value(token.text);
    if (!list) return std::nullopt;
    const std::string_view s = uni::trim(value.as_string());
    // Remembers whether the documented text has its own brackets, so that the slot gives later
    // values in the same form: "1, 2" stays bare and "[1, 2]" stays bracketed.
    const bool bracket = !s.empty() && s.front() == '[';
    auto other = bracket ? read_list_value(s) : read_list_value(bracketed(s));
    if (other && json_numbers_equal(*list, *other)) return SlotKind::list_text(bracket);
  }
  return std::nullopt;
}

std::vector<Candidate> collect_candidates(const Package& package, const Relation* relation,
                                          const std::vector<WordToken>& tokens, const Json& inputs) {
  std::vector<Candidate> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const WordToken& token = tokens[i];
    if (!(token.is_number() || token.is_group()) || after_caret(tokens, i)) continue;
    // Tries each remaining token against each input and keeps all the pairs that fit; choosing
    // between them is left to unambiguous().
    for (const auto& [symbol, value] : inputs.members()) {
      std::optional<SlotKind> kind;
      if (relation)
        kind = formula_candidate(package, *relation, tokens, i, symbol, value);
      else if (token.is_number())
        kind = number_candidate(tokens, i, value);
      else
        kind = group_candidate(token, value);
      if (kind) {
        out.push_back(Candidate{symbol, i, std::nullopt, std::move(*kind)});
        continue;
      }
      // Single items are searched only outside formulas, for a number that may sit inside a
      // vector. An input of 3 and the token "(1, 3, 3)" give two candidates for one symbol, and
      // both are dropped later.
      if (relation || !token.is_group() || !value.is_number()) continue;
      auto list = read_list_value(token.text);
      if (!list) continue;
      const double v = number_of(value);
      const bool integer = whole_number_text(value);
      const auto& items = list->items();
      for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].is_number() && near_equal(number_of(items[k]), v, kTol))
          out.push_back(Candidate{symbol, i, k, SlotKind::list_item(k, integer)});
    }
  }
  return out;
}

// The candidates that alone claim their token (or item) and their symbol,
// on a token whose value is written only once in the question.
SlotMap unambiguous(const std::vector<Candidate>& cands, const std::vector<WordToken>& tokens) {
  SlotMap found;
  for (const Candidate& c : cands) {
    std::size_t same_place = 0, same_symbol = 0;
    for (const Candidate& d : cands) {
      // A claim on the whole token clashes with a claim on any of its items, while claims on
      // different items do not clash. The candidate also meets itself in this loop, so a count of
      // 1 means no rival.
      if (d.token == c.token && (d.item == c.item || !d.item || !c.item)) ++same_place;
      if (d.symbol == c.symbol) ++same_symbol;
    }
    if (same_place != 1 || same_symbol != 1) continue;
    const WordToken& t = tokens[c.token];
    // When the same text stands at another place as well, nothing tells which of the two carries
    // the input, so the slot is given up. The comparison is by spelling: "5" and "5.0" do not
    // count as repeats.
    bool repeated = false;
    for (std::size_t j = 0; j < tokens.size() && !repeated; ++j)
      repeated = j != c.token && !after_caret(tokens, j) && tokens[j].kind == t.kind && tokens[j].lower == t.lower;
    if (repeated) continue;
    found.emplace(c.symbol, TokenSource{c.kind, c.token});
  }
  return found;
}

// Keeps the found slots that some check confirms and none refutes.
void confirm_with_checks(const Package& package, const Json& checks, const Json& inputs, const std::string& key,
                         bool formula, const std::vector<WordToken>& tokens, SlotMap& found) {
  std::set<std::string, std::less<>> confirmed, refuted;
  const auto& list = checks.items();
  for (std::size_t c = 0; c < list.size() && c < kMaxFormChecks; ++c) {
    const Json* q = list[c].find_last("q");
    const Json* check_inputs = list[c].find_last("inputs");
    // A check that lacks a usable question or inputs is passed over; it neither confirms nor
    // refutes.
    if (!q || !q->is_string() || !check_inputs || !check_inputs->is_object()) continue;
    const std::vector<WordToken> variant = trimmed_tokens(q->as_string());
    if (variant.size() != tokens.size()) continue;
    const std::vector<std::size_t> diff = differing_positions(tokens, variant, 0, tokens.size());
    // Only a variant that changes a single token shows which inputs that token drives. The equal
    // sizes tested above also keep both lists long enough for differing_positions.
    if (diff.size() != 1) continue;
    std::vector<std::string> at_p;
    for (const auto& [symbol, src] : found)
      if (src.token == diff.front()) at_p.push_back(symbol);
    if (at_p.empty()) continue;
    const std::vector<std::string> changed = changed_inputs(inputs, *check_inputs, formula);
    // Equal sizes, together with slots_read_back asking that each of these symbols be among the
    // changed ones, make the two sets the same. A token change that moves two inputs while only
    // one has a slot here refutes that slot.
    const bool ok = changed.size() == at_p.size() &&
                    slots_read_back(package, at_p, changed, found, key, variant, *check_inputs, formula);
    for (std::string& symbol : at_p) (ok ? confirmed : refuted).insert(std::move(symbol));
  }
  // One refutation outweighs any number of confirmations, and a symbol that no check reached is
  // dropped as well.
  for (auto it = found.begin(); it != found.end();) {
    if (confirmed.contains(it->first) && !refuted.contains(it->first))
      ++it;
    else
      it = found.erase(it);
  }
}

}  // namespace

std::optional<DocQuestion> build_doc_question(const Package& package, const Json& form) {
  const Json* q = form.find_last("q");
  if (!q || !q->is_string()) return std::nullopt;
  DocQuestion doc;
  doc.tokens = trimmed_tokens(q->as_string());
  doc.exact.assign(doc.tokens.size(), false);
  const Json* outcome = form.find_last("outcome");
  const Json* key = form.find_last("key");
  doc.outcome = outcome && outcome->is_string() ? outcome->as_string() : std::string();
  const std::string key_text = key && key->is_string() ? key->as_string() : std::string();
  // Other outcomes need no values, so their template has no slots and matches by wording alone;
  // the key stays empty.
  if (doc.outcome != "SOLVED") return doc;

  const Json* inputs = form.find_last("inputs");
  if (key_text.empty() || !inputs || !inputs->is_object()) return std::nullopt;
  doc.key = key_text;
  const Relation* relation = find_by_key(package.relations, doc.key);
  const bool formula = relation != nullptr;

  SlotMap found = unambiguous(collect_candidates(package, relation, doc.tokens, *inputs), doc.tokens);
  // Without a list of checks this step is skipped and the unambiguous slots stand as found.
  if (const Json* checks = form.find_last("checks"); checks && checks->is_array())
    confirm_with_checks(package, *checks, *inputs, doc.key, formula, doc.tokens, found);

  // Walking the inputs instead of the found slots keeps the documented order and gives each input
  // a slot, read or fixed.
  for (const auto& [symbol, value] : inputs->members()) {
    if (auto it = found.find(symbol); it != found.end()) {
      const TokenSource& src = it->second;
      const SlotKind::Type type = src.kind.type;
      if ((type == SlotKind::Type::Text || type == SlotKind::Type::Unit) && !src.kind.unit.empty()) {
        // The unit is fixed in the slot, so its tokens must match in case too. Lower-case text
        // alone would take "MW" for "mW", a factor of 1e9; the exact flag rules that out even for
        // units that do not look like symbols.
        if (auto unit = read_unit_tokens(doc.tokens, src.token))
          for (std::size_t k = 1; k <= unit->count && src.token + k < doc.tokens.size(); ++k)
            doc.exact[src.token + k] = true;
      }
      doc.slots.push_back(DocSlot{symbol, src});
    } else if (!formula) {
      doc.slots.push_back(DocSlot{symbol, value});
    } else {
      const Json* si = value.find_last("si");
      // A formula input without an SI number can be neither read nor fixed, so the whole form is
      // refused.
      if (!si || !si->is_number()) return std::nullopt;
      doc.slots.push_back(DocSlot{symbol, *si});
    }
  }
  if (const Json* target = form.find_last("target"); target && target->is_string()) doc.target = target->as_string();
  return doc;
}

}  // namespace ov::ask
