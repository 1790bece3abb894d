/*
 * Matches a trimmed question against one template and reads the input values from it. The whole
 * token list is compared first, position by position, with slotted tokens bound in kind but free
 * in value; then the slots are read in template order from the tokens they point at. One mismatch
 * or one unreadable slot refuses the question, so a caller gets the full set of values or none.
 * The read-back test runs the same matcher on a one-slot template, so a slot is tested by the code
 * that later reads it. Both token lists must be trimmed alike beforehand.
 */
#include "engine/ask/docq.h"

#include <algorithm>
#include <cmath>

#include "engine/ask/compare.h"
#include "engine/ask/values.h"
#include "engine/ask/words.h"
#include "engine/core/pack.h"
#include "engine/base/unicode.h"
#include "engine/core/units.h"

namespace ov::ask {
namespace {

// Entries are compared with a token's lower-case text, so they must stay lower-case. A pair needs
// both words: "can" is dropped only when "you" follows it.
constexpr CourtesyPhrase kCourtesy[] = {
    {"please", ""}, {"can", "you"}, {"could", "you"}, {"what", "is"}, {"what", "are"},
    {"what's", ""}, {"whats", ""},  {"find", ""},     {"compute", ""}, {"calculate", ""},
    {"determine", ""}, {"evaluate", ""}, {"give", ""}, {"get", ""},   {"obtain", ""},
    {"tell", "me"}, {"work", "out"}, {"me", ""},      {"the", ""}};

// The largest magnitude a whole number may have to be read as an integer.
constexpr double kMaxWhole = 9e15;

bool is_word(const WordToken& t, std::string_view lower) { return t.is_word() && t.lower == lower; }

// A finite value as Int (when `integer`: it must then be whole) or Float.
std::optional<EngineValue> number_value(double v, bool integer) {
  if (!std::isfinite(v)) return std::nullopt;
  if (!integer) return EngineValue::floating(v);
  // The bound lies just under 2^53, up to which a double holds whole numbers exactly, and keeps
  // the cast below in range. 3.0 becomes Int 3, while 3.5 gives no value instead of being rounded.
  if (v != std::trunc(v) || std::fabs(v) > kMaxWhole) return std::nullopt;
  return EngineValue::integer(static_cast<std::int64_t>(v));
}

// Drops pairs of dashes from left to right, anywhere in the text: "--5" becomes "5" and "---5"
// becomes "-5".
std::string remove_double_dashes(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The value a slot reads from the question token q (t: the template's token).
std::optional<EngineValue> read_slot(const SlotKind& kind, const WordToken& t, const WordToken& q) {
  using Type = SlotKind::Type;
  switch (kind.type) {
    case Type::Number:
      return number_value(q.value, kind.integer);
    case Type::Percent:
      // The "%" after the number is a plain token that has to match by itself, so the division
      // needs no condition here: 25 gives 0.25.
      return EngineValue::floating(q.value / 100.0);
    case Type::Text: {
      std::string s;
      if (kind.negate) {
        const std::string_view v = q.text;
        s.reserve(v.size() + 1);
        s += '-';
        // Leading plus signs go before the minus is put in front: "+5" becomes "-5", and "-5"
        // becomes "--5", which the dash removal below turns into "5". The min keeps substr in
        // range when the text holds nothing but plus signs and the search returns npos.
        s.append(v.substr(std::min(v.find_first_not_of('+'), v.size())));
      } else {
        s = q.text;
      }
      s = remove_double_dashes(std::move(s));
      if (!kind.unit.empty()) {
        s += ' ';
        s += kind.unit;
      }
      return EngineValue::text(std::move(s));
    }
    case Type::Unit: {
      auto unit = read_unit(kind.unit);
      if (!unit.ok()) return std::nullopt;
      // With a factor of 1 and an offset of 273.15, a value of 20 becomes 293.15.
      return EngineValue::floating(q.value * unit->factor + unit->offset);
    }
    case Type::ListItem: {
      auto list = read_list_value(q.text);
      if (!list || kind.index >= list->items().size()) return std::nullopt;
      const Json& item = list->items()[kind.index];
      if (!item.is_number()) return std::nullopt;
      const auto d = item.to_double();
      if (!d) return std::nullopt;
      return number_value(*d, kind.integer);
    }
    case Type::List: {
      auto list = read_list_value(q.text);
      if (!list || !t.is_group()) return std::nullopt;
      auto documented = read_list_value(t.text);
      // Equal depth keeps a flat list such as [1, 2] from standing in for a documented list of
      // lists.
      if (!documented || list_depth(*list) != list_depth(*documented)) return std::nullopt;
      return EngineValue::json(std::move(*list));
    }
    case Type::ListText: {
      auto list = read_list_value(q.text);
      auto documented = read_list_value(t.text);
      if (!list || !documented || list_depth(*list) != list_depth(*documented)) return std::nullopt;
      const std::string_view trimmed = uni::trim(q.text);
      // Cuts the first and the last character and keeps the spelling between them, so the
      // question's own spacing and digits reach the input text.
      const std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
      return EngineValue::text(kind.bracket ? bracketed(inner) : std::string(inner));
    }
  }
  return std::nullopt;
}

// The list positions of the question's vector at a ListItem token: same
// length as the template's, numbers only, and the items no slot reads equal
// to the documented ones.
bool list_items_fit(const DocQuestion& doc, std::size_t i, const WordToken& t, const WordToken& q) {
  auto documented = read_list_value(t.text);
  auto asked = read_list_value(q.text);
  if (!documented || !asked || documented->items().size() != asked->items().size()) return false;
  const auto& d = documented->items();
  const auto& a = asked->items();
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!a[k].is_number()) return false;
    bool read = false;
    for (const DocSlot& slot : doc.slots) {
      if (slot.is_fixed()) continue;
      const TokenSource& src = slot.from_token();
      if (src.token == i && src.kind.type == SlotKind::Type::ListItem && src.kind.index == k) read = true;
    }
    // An item no slot reads would be lost if it differed. With a slot on item 0 of "(1, 2, 3)",
    // the question "(5, 2, 3)" fits, but "(5, 2, 4)" is refused because nothing would carry the 4.
    if (!read && !json_numbers_equal(d[k], a[k])) return false;
  }
  return true;
}

// Compares two tokens outside the slots. Equal lower-case text is required throughout; case counts
// as well when the position is exact or either token looks like a symbol, so "MeV" does not match
// "mev" while "Energy" matches "energy".
bool plain_tokens_match(const WordToken& t, const WordToken& q, bool exact) {
  bool same;
  if (t.lower != q.lower)
    same = false;  // `lower` follows from `text`: the texts differ too
  else if (!exact && !looks_like_symbol(t) && !looks_like_symbol(q))
    same = t.kind == q.kind;
  else
    same = t.text == q.text;
  // Groups get a second chance without white space or case, even at an exact position: "(1, 2)"
  // matches "(1,2)".
  if (!same && t.is_group() && q.is_group()) same = strip_white_space(t.lower) == strip_white_space(q.lower);
  return same;
}

}  // namespace

std::span<const CourtesyPhrase> courtesy_phrases() { return kCourtesy; }

std::pair<std::size_t, std::size_t> trim_question(std::span<const WordToken> tokens) {
  const std::size_t n = tokens.size();
  std::size_t start = 0;
  bool again = true;
  // The table is searched from its top again after each hit, so phrases may follow one another in
  // any order: "can you please tell me the energy" loses six tokens and keeps "energy". Each hit
  // moves start forward, so the loop ends.
  while (again) {
    again = false;
    for (const CourtesyPhrase& p : kCourtesy) {
      const std::size_t len = p.second.empty() ? 1 : 2;
      if (start + len >= n) continue;  // a token must remain after the phrase
      if (!is_word(tokens[start], p.first)) continue;
      if (len == 2 && !is_word(tokens[start + 1], p.second)) continue;
      start += len;
      again = true;
      break;
    }
  }
  std::size_t end = n;
  // Unlike the phrases above, the closing marks may use up what is left: "please ?" gives an empty
  // range.
  while (end > start) {
    const WordToken& t = tokens[end - 1];
    if (!(t.is_symbol() && (t.text == "." || t.text == "?" || t.text == "!"))) break;
    --end;
  }
  return {start, end};
}

bool looks_like_symbol(const WordToken& token) {
  if (!token.is_word()) return false;
  std::size_t pos = 0;
  std::size_t count = 0;
  bool capital_inside = false;
  while (pos < token.text.size() && !capital_inside) {
    const char32_t c = uni::next_char(token.text, pos);
    // The first character is not tested, so a capital at the start of a sentence does not make a
    // word a symbol.
    if (count > 0) capital_inside = c < 0x80 ? (c >= U'A' && c <= U'Z') : uni::is_uppercase(c);
    ++count;
  }
  // The loop stops early only at a capital, so whenever the length decides, count is the full
  // number of characters, not bytes.
  return (count < 3 || capital_inside) && !is_stop_word(token.lower);
}

std::string strip_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t from = pos;
    const char32_t c = uni::next_char(text, pos);
    if (!uni::is_white_space(c)) out.append(text.substr(from, pos - from));
  }
  return out;
}

std::optional<SlotValues> match_doc_question(const DocQuestion& doc, std::span<const WordToken> tokens) {
  const std::size_t n = doc.tokens.size();
  if (tokens.size() != n) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i) {
    const WordToken& t = doc.tokens[i];
    const WordToken& q = tokens[i];
    bool slotted = false;
    bool list_item = false;
    // Several slots may share a token, as when each reads its own item of one vector, so the
    // search goes through them all.
    for (const DocSlot& slot : doc.slots) {
      if (slot.is_fixed() || slot.from_token().token != i) continue;
      slotted = true;
      list_item = list_item || slot.from_token().kind.type == SlotKind::Type::ListItem;
    }
    if (slotted) {
      // The template's own value plays no part here: another number passes, but a group or a word
      // in its place does not.
      if (q.kind != t.kind) return std::nullopt;
      if (list_item && !list_items_fit(doc, i, t, q)) return std::nullopt;
    } else if (!plain_tokens_match(t, q, i < doc.exact.size() && doc.exact[i])) {
      return std::nullopt;
    }
  }
  SlotValues out;
  out.reserve(doc.slots.size());
  for (const DocSlot& slot : doc.slots) {
    if (slot.is_fixed()) {
      out.emplace_back(slot.symbol, json_to_engine_value(slot.fixed()));
      continue;
    }
    const TokenSource& src = slot.from_token();
    // The first pass never meets a slot whose position lies past the end, so this test must come
    // before the indexing below.
    if (src.token >= n) return std::nullopt;
    auto v = read_slot(src.kind, doc.tokens[src.token], tokens[src.token]);
    if (!v) return std::nullopt;
    out.emplace_back(slot.symbol, std::move(*v));
  }
  return out;
}

bool slots_read_back(const Package& package, std::span<const std::string> symbols,
                     std::span<const std::string> changed, const SlotMap& slot_of, std::string_view key,
                     std::span<const WordToken> tokens, const Json& expected, bool si_mode) {
  const Relation* relation = find_by_key(package.relations, key);
  for (const std::string& symbol : symbols) {
    // A symbol whose input the variant left alone cannot explain the changed token.
    if (std::find(changed.begin(), changed.end(), symbol) == changed.end()) return false;
    const auto slot = slot_of.find(symbol);
    if (slot == slot_of.end()) return false;
    DocQuestion one;
    // The template takes the question's own tokens, so plain positions match themselves and list
    // depths agree; what remains under test is the value the slot reads.
    one.tokens.assign(tokens.begin(), tokens.end());
    one.exact.assign(tokens.size(), false);
    one.outcome = "SOLVED";
    one.key = std::string(key);
    one.slots.push_back(DocSlot{symbol, slot->second});
    auto read = match_doc_question(one, tokens);
    if (!read) return false;
    const EngineValue& v = read->front().second;
    Json r;
    if (relation) {
      const RelationSymbol* rs = nullptr;
      for (const RelationSymbol& s : relation->symbols) {
        if (s.name == symbol) {
          rs = &s;
          break;
        }
      }
      if (!rs) return false;
      const auto kind = package.kinds.find(rs->kind);
      // Formula inputs are read as text such as "5 eV", which is taken apart again below to get an
      // SI number.
      if (kind == package.kinds.end() || v.kind() != EngineValue::Kind::Text) return false;
      const std::vector<WordToken> vt = tokenize_words(v.as_text());
      if (vt.empty() || !vt.front().is_number()) return false;
      double si = vt.front().value;
      // A number without a unit stays as it is. For a difference kind the offset is left out,
      // since a rise of 20 degrees Celsius is 20 kelvins, not 293.15.
      if (auto unit = read_unit_tokens(vt, 0))
        si = si * unit->unit.factor + (kind->second.difference ? 0.0 : unit->unit.offset);
      if (!std::isfinite(si)) return false;
      r = Json::object({{"si", Json::number(si)}});
    } else {
      r = engine_value_to_json(v);
    }
    const Json* want = expected.find_last(symbol);
    // The expected inputs must name the symbol too; a value with nothing to compare it with counts
    // as a failure.
    if (!want || !values_match(r, *want, si_mode)) return false;
  }
  return true;
}

}  // namespace ov::ask
