/*
 * Raises doubts when the question's wording points away from the matched capability. The
 * capability's word groups are compared with the question first: capitals words from the whole
 * question, and only if none stands out, signs and words of the asked clause. After that the
 * capability's name is compared with those of procedures sharing its inputs. Both checks append to
 * the doubts in the match state and stop at their first finding.
 */
#include "engine/ask/telling.h"

#include <algorithm>
#include <optional>

#include "engine/ask/index.h"
#include "engine/ask/stated.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

constexpr std::string_view kOperatorWords[] = {
    "divided",  "divide",     "ratio",     "times",       "plus",       "minus",    "multiplied", "multiply",
    "product",  "squared",    "square",    "root",        "twice",      "double",   "triple",     "half",
    "adding",   "add",        "subtract",  "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent",  "percentage", "fraction",  "proportion",  "total",      "combined"};

// Bounds the work for a signature shared by many procedures.
constexpr std::size_t kMaxRelatives = 64;

bool is_operator_word(std::string_view w) {
  return std::find(std::begin(kOperatorWords), std::end(kOperatorWords), w) != std::end(kOperatorWords);
}

bool is_operator_sign(const WordToken& t) {
  // A minus sign is not counted here, although the word "minus" is an operator word.
  return t.is_symbol() && (t.text == "/" || t.text == "+" || t.text == "*" || t.text == "|");
}

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool has_letter(std::string_view text) {
  for (char32_t c : uni::to_u32(text))
    if (is_ascii_letter(c) || (c > 0xA9 && uni::is_alphabetic(c))) return true;
  return false;
}

std::string not_mentioned(std::string_view word) {
  return "the question asks about '" + std::string(word) + "', which this capability does not mention";
}

// Holds references to the context and the capability, so it must not outlive them. The threshold
// is the idf from which a word counts as rare.
struct Telling {
  const MatchContext& ctx;
  const AskCapability& capability;
  float threshold;

  bool has_word(std::string_view w) const {
    return std::any_of(capability.word_groups.begin(), capability.word_groups.end(),
                       [w](const WordGroup& g) { return g.words.contains(w); });
  }
  bool is_rare(std::string_view w) const {
    const auto it = ctx.index.idf.find(w);
    // A word the index does not know is not rare, so an arbitrary unknown word raises no doubt by
    // its rarity.
    return it != ctx.index.idf.end() && it->second >= threshold;
  }
};

// A sign glued to the end of a word: the charge of "He+" or "pi+".
bool is_word_sign(std::span<const WordToken> tokens, std::size_t at) {
  const WordToken& t = tokens[at];
  if (!t.is_symbol() || t.spaced || (t.text != "+" && t.text != "-") || at == 0 || !tokens[at - 1].is_word())
    return false;
  // The sign must end the word. In "a+b" a glued word follows the plus, so it stays an operator,
  // while in "He+" followed by a space it is a charge.
  return at + 1 == tokens.size() || tokens[at + 1].spaced || tokens[at + 1].is_symbol();
}

// A token that only writes a value: part of the unit after a number, the
// "/" of a ratio, or the sign of a charge. It tells nothing about the
// capability.
bool writes_a_value(std::span<const WordToken> tokens, std::size_t at) {
  return is_word_sign(tokens, at) || is_in_number_unit(tokens, at);
}

// A capitals word anywhere that another capability uses and this one does not.
std::optional<std::string> capitals_word(const Telling& t) {
  const auto& tokens = t.ctx.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const WordToken& token = tokens[i];
    // is_capitals_word accepts digits alone, so at least one letter is required as well.
    if (!is_capitals_word(token) || !has_letter(token.text)) continue;
    const std::string n = normalize_word(token.lower);
    // The word must be known to the index, which means an abbreviation foreign to the whole
    // vocabulary is passed over here.
    if (t.ctx.index.idf.contains(n) && !t.has_word(n) && !writes_a_value(tokens, i)) return n;
  }
  return std::nullopt;
}

// An operator sign, or a capitals, operator or rare word, of the asked
// clause that the capability does not use.
std::optional<std::string> asked_clause_word(const Telling& t) {
  const auto [start, end] = asked_clause(t.ctx.tokens);
  for (std::size_t i = start; i < end; ++i) {
    const WordToken& token = t.ctx.tokens[i];
    if (is_operator_sign(token)) {
      // The slash in "3/2" writes a number and is skipped; one standing between two words is
      // reported as an operator.
      if (writes_a_value(t.ctx.tokens, i)) continue;
      return token.text;
    }
    if (!token.is_word()) continue;
    // A hyphenated word is judged piece by piece, so one piece the capability lacks is enough for
    // a doubt.
    for (std::string_view piece : dash_pieces(token.lower)) {
      const std::string p = normalize_word(without_apostrophes(piece));
      if (is_stop_word(p) || uni::count_chars(p) < 2 || t.has_word(p)) continue;
      // The capitals test looks at the whole token, the other two at the piece. Unlike in
      // capitals_word, capitals count here even when the index does not know them.
      if (!is_capitals_word(token) && !is_operator_word(p) && !t.is_rare(p)) continue;
      // Writing a value is a property of the token, so the remaining pieces are skipped along with
      // this one.
      if (writes_a_value(t.ctx.tokens, i)) break;
      return p;
    }
  }
  return std::nullopt;
}

// The keys of the procedures with the same full inputs, then those with the
// same required inputs.
std::vector<std::string> relatives(const MatchContext& ctx) {
  Signature full = input_signature(ctx.procedure.inputs, false);
  // The extra entry marks a signature as covering the full inputs. Full and required-only
  // signatures are looked up in the same map, and without the mark a full one could be mistaken
  // for a required-only one.
  full.emplace_back("*", "all");
  std::vector<std::string> keys;
  auto add = [&](const Signature& s) {
    const auto it = ctx.index.signatures.find(s);
    if (it == ctx.index.signatures.end()) return;
    for (const std::string& k : it->second)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  };
  add(full);
  add(input_signature(ctx.procedure.inputs, true));
  return keys;
}

// The first relative whose name lacks a word of this one's name that the
// question does not say either.
void check_relatives(const MatchContext& ctx, MatchState& state) {
  const std::vector<std::string> keys = relatives(ctx);
  // The lists are taken to include this procedure itself, so a single key leaves no relative to
  // compare.
  if (keys.size() <= 1) return;
  const ProcedureWordsOf words(ctx);
  const std::vector<std::string>& mine = words->name_set;
  // Must live as long as `said`, which may refer to it.
  WordSet scratch;
  const WordSet& said = said_words(ctx, scratch);
  std::size_t looked = 0;
  for (const std::string& key : keys) {
    if (key == ctx.procedure.key) continue;
    // The counter is compared before it is raised, so 64 relatives are examined and the next one
    // ends the search. This procedure's own key is not counted.
    if (looked++ == kMaxRelatives) return;
    const Procedure* other = find_procedure(ctx.package, key);
    if (other == nullptr) continue;
    const ProcedureWords* held = procedure_words_of(ctx.index, ctx.package, *other);
    // A relative without prepared words in the index has its name split here, by the same rules.
    const std::vector<std::string> theirs = held != nullptr ? held->name_set : name_word_set(other->name);
    std::vector<std::string> own;  // sorted: `mine` is
    // Both ranges must be sorted for set_difference. With {energy, kinetic, relativistic} here and
    // {energy, kinetic} for the relative, {relativistic} is left.
    std::set_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(own));
    // Nothing in this name goes beyond the relative's, so there is no word the question could be
    // missing.
    if (own.empty()) continue;
    // Saying one of the distinguishing words is enough to clear this relative.
    if (std::none_of(own.begin(), own.end(), [&](const std::string& w) { return said.contains(w); })) {
      // The words are sorted, so the doubt names the alphabetically first one.
      state.reading.doubts.push_back("the question does not say '" + own.front() +
                                     "', which tells this capability from " + other->name);
      return;
    }
  }
}

}  // namespace

bool is_capitals_word(const WordToken& token) {
  if (!token.is_word()) return false;
  const std::u32string chars = uni::to_u32(token.text);
  // A single capital is not enough, which leaves out one-letter symbols such as "T".
  if (chars.size() < 2) return false;
  return std::all_of(chars.begin(), chars.end(), [](char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           (c >= 0xC0 && (uni::is_alphabetic(c) || uni::is_numeric(c)));
  });
}

std::vector<std::string> name_word_set(std::string_view text) {
  std::vector<std::string> out;
  for (std::string& w : content_words(text))
    if (uni::count_chars(w) > 2 && w.find('-') == std::string::npos && !is_collection_noun(w))
      out.push_back(std::move(w));
  std::sort(out.begin(), out.end());
  // unique removes adjacent duplicates only, hence the sort before it; check_relatives also relies
  // on the sorted result.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void check_telling_words(const MatchContext& ctx, MatchState& state) {
  const auto& caps = ctx.index.capabilities;
  const auto it = std::find_if(caps.begin(), caps.end(),
                               [&](const AskCapability& c) { return c.key == ctx.procedure.key; });
  // A procedure with no entry in the index skips the word checks but is still compared with its
  // relatives.
  if (it != caps.end()) {
    const Telling t{ctx, *it, distinct_word_threshold(caps.size())};
    std::optional<std::string> word = capitals_word(t);
    if (!word) word = asked_clause_word(t);
    if (word) state.reading.doubts.push_back(not_mentioned(*word));
  }
  check_relatives(ctx, state);
}

}  // namespace ov::ask
