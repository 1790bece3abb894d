/*
 * Reads a question as a use of one relation: one symbol is asked for and the quantities in the
 * question are spread over the others. The question's terms are extracted once, then the leading
 * hits are tried one by one. For each, the asked symbol is chosen, the stated quantities are
 * placed, implied values fill gaps, and a reading is built. A stated quantity without a place
 * rejects the relation, while a symbol without a value is only reported as needed. FormulaWork
 * carries the state, and its two parallel vectors must be filled before anything is placed.
 */
#include "engine/ask/formula.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ask/compare.h"
#include "engine/ask/index.h"
#include "engine/ask/words.h"
#include "engine/base/num.h"

namespace ov::ask {
namespace {

using Table = std::vector<std::vector<float>>;

// What one relation's reading is built from.
struct FormulaWork {
  // These are references, and the symbol pointers below point into the relation, so the struct
  // must not outlive the call that fills it.
  const Package& package;
  const QuestionTerms& terms;
  const AskIndex& index;
  const Relation& relation;
  const RelationSymbol* asked = nullptr;
  std::vector<const RelationSymbol*> others;
  std::vector<std::optional<std::string>> values;  // parallel to `others`
};

const Relation* relation_of(const Package& package, const AskIndex& index, const RetrievedCapability& hit) {
  // A hit past the end of the index gives null, just like a capability that is not a relation, and
  // the hit then yields no reading.
  if (hit.index >= index.capabilities.size()) return nullptr;
  return find_by_key(package.relations, index.capabilities[hit.index].key);
}

std::size_t asked_desc_words(const RelationSymbol& s, const WordSet& asked) {
  std::vector<std::string> words = content_words(s.desc);
  std::sort(words.begin(), words.end());
  // Sorting and removing repeats makes a word that occurs twice in the description count once.
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return static_cast<std::size_t>(std::count_if(words.begin(), words.end(),
                                                [&](const std::string& w) { return asked.contains(w); }));
}

// The symbol of the label's kind and role; among several, the one whose
// description the asked words name most, when that is clear.
const RelationSymbol* asked_symbol(const Relation& relation, const Label& label, const WordSet& asked) {
  std::vector<std::pair<std::size_t, const RelationSymbol*>> candidates;
  // The tag "plain" accepts a symbol of any role; another tag has to equal the role. The counts
  // start at 0 and are filled in only when more than one symbol qualifies.
  for (const RelationSymbol& s : relation.symbols)
    if (s.kind == label.kind && (label.tag == "plain" || s.role == label.tag)) candidates.emplace_back(0, &s);
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates[0].second;
  for (auto& [count, s] : candidates) count = asked_desc_words(*s, asked);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // A choice needs at least one shared word and a clear lead: counts of 2 and 1 pick the first,
  // while 1 and 1, or 0 and 0, pick none. Two entries exist here because smaller lists returned
  // above.
  if (candidates[0].first == 0 || candidates[0].first == candidates[1].first) return nullptr;
  return candidates[0].second;
}

std::string spaced_tag(std::string tag) {
  std::replace(tag.begin(), tag.end(), '_', ' ');
  return tag;
}

// The description's words and the words of every label naming the symbol's
// kind and role.
WordSet symbol_word_set(const Package& package, const RelationSymbol& s) {
  WordSet out;
  for (std::string& w : content_words(s.desc)) out.insert(std::move(w));
  for (const auto& [phrase, label] : package.labels)
    if (label.kind == s.kind && label.tag == s.role)
      for (std::string& w : content_words(phrase)) out.insert(std::move(w));
  return out;
}

bool kind_has_dimension(const Package& package, const RelationSymbol& s, const Dimension& dim) {
  // A symbol whose kind the package does not know fits no dimension, so its column keeps zeros in
  // the score table.
  const Kind* kind = find_kind(package, s.kind);
  return kind != nullptr && dimension_equal(kind->dim, dim);
}

// Rows are the stated quantities and columns the symbols in `others`, so a pair of the assignment
// can index both lists directly. Where the dimensions differ, the entry stays 0.
Table score_table(const FormulaWork& w) {
  const std::vector<StatedQuantity>& stated = w.terms.stated;
  Table table(stated.size(), std::vector<float>(w.others.size(), 0.0f));
  if (stated.empty() || w.others.empty() || w.package.kinds.empty()) return table;
  std::vector<WordSet> words;
  for (const RelationSymbol* s : w.others) words.push_back(symbol_word_set(w.package, *s));
  for (std::size_t q = 0; q < stated.size(); ++q) {
    const std::size_t matching = static_cast<std::size_t>(std::count_if(
        w.others.begin(), w.others.end(),
        [&](const RelationSymbol* s) { return kind_has_dimension(w.package, *s, stated[q].dimension); }));
    for (std::size_t c = 0; c < w.others.size(); ++c) {
      if (!kind_has_dimension(w.package, *w.others[c], stated[q].dimension)) continue;
      float entry = context_score(stated[q].context, words[c], w.index.idf);
      // When a single symbol has the quantity's dimension, the fit is strong even if the words
      // around the number say little. With one mass and two lengths among the others, a stated
      // mass gets the bonus and a stated length has to rely on its context.
      if (matching == 1) entry += 1.0f;
      table[q][c] = entry;
    }
  }
  return table;
}

// Places every stated quantity; false when one stays free.
bool place_stated(FormulaWork& w) {
  const Assignment a = assign_pairs(score_table(w), 1.25f);
  // A quantity the relation cannot take means the question is about something else, so the
  // relation is given up instead of ignoring the number.
  if (!a.free_rows.empty()) return false;
  for (const auto& [q, s] : a.pairs) w.values[s] = w.terms.stated[q].text;
  return true;
}

std::string implied_text(const Json* value, const Json* unit) {
  double x = std::numeric_limits<double>::quiet_NaN();
  if (value != nullptr && value->is_number()) x = value->to_double().value_or(x);
  return float_repr(x) + " " + text_or(unit, "");
}

void place_implied(FormulaWork& w) {
  if (w.others.empty()) return;
  for (const Json& entry : terms_list(w.package, "implied")) {
    if (!phrase_occurs(phrase_words(text_or(entry.find("phrase"), "")), w.terms.words)) continue;
    const std::string kind = text_or(entry.find("kind"), "");
    const std::string role = text_or(entry.find("role"), "plain");
    for (std::size_t c = 0; c < w.others.size(); ++c) {
      // Symbols that already have a value are passed over, so a stated quantity wins over an
      // implied one and, among implied ones, the earlier entry wins. The break lets one entry fill
      // a single symbol, the first that fits.
      if (w.others[c]->kind != kind || w.others[c]->role != role || w.values[c]) continue;
      w.values[c] = implied_text(entry.find("value"), entry.find("unit"));
      break;
    }
  }
}

// The pieces are views into `text`, which must outlive them. Two underscores in a row give an
// empty piece: "a__b" yields "a", "" and "b".
std::vector<std::string_view> underscore_pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t at = text.find('_'); at != std::string_view::npos; at = text.find('_', start)) {
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

// A default that no stated situation overrides.
bool default_holds(const RelationSymbol& s, const WordSet& tags) {
  if (!s.default_value) return false;
  // One listed situation found in the question is enough to cancel the default, and the symbol
  // then counts as needed.
  const std::vector<std::string>& unless = s.default_value->unless;
  return std::none_of(unless.begin(), unless.end(), [&](const std::string& t) { return tags.contains(t); });
}

// The first unexplained asked word that the asked symbol does not name.
std::optional<std::string> asked_word_note(const RelationSymbol& asked, const QuestionTerms& terms) {
  WordSet own;
  for (std::string& w : content_words(asked.desc)) own.insert(std::move(w));
  // The kind and the role are names joined by underscores, so their pieces are normalized one by
  // one to compare with the question's words.
  for (const std::string_view text : {std::string_view(asked.kind), std::string_view(asked.role)})
    for (const std::string_view piece : underscore_pieces(text))
      if (!piece.empty()) own.insert(normalize_word(piece));
  // Stops at the first such word, so a reading gets at most one note of this sort.
  for (const std::string& word : terms.unexplained)
    if (!own.contains(word) && !is_collection_noun(word))
      return "the asked '" + word + "' is not part of " + asked.desc;
  return std::nullopt;
}

Reading build_reading(const FormulaWork& w, const RetrievedCapability& hit, std::vector<std::string> notes) {
  Reading r;
  r.key = w.relation.key;
  for (std::size_t c = 0; c < w.others.size(); ++c) {
    // A symbol with a valid default but no value appears neither here nor among the inputs.
    if (!w.values[c] && !default_holds(*w.others[c], w.terms.tags)) r.needs.push_back(w.others[c]->name);
  }
  // The other symbols keep the relation's order; the asked one has no value.
  for (std::size_t c = 0; c < w.others.size(); ++c)
    if (w.values[c]) r.inputs.emplace_back(w.others[c]->name, EngineValue::text(*w.values[c]));
  r.target = w.asked->name;
  r.score = hit.score;
  // The relation's unstated situations come first, then the question's own doubts, then the note
  // on the asked word.
  r.doubts = std::move(notes);
  for (const Doubt& d : w.terms.doubts) r.doubts.push_back(d.text);
  if (auto note = asked_word_note(*w.asked, w.terms)) r.doubts.push_back(std::move(*note));
  return r;
}

}  // namespace

std::optional<Reading> read_formula(const Package& package, const QuestionTerms& terms, const AskIndex& index,
                                    const RetrievedCapability& hit) {
  const Relation* relation = relation_of(package, index, hit);
  // Without a label there is no asked quantity to look for, so no relation can be read.
  if (relation == nullptr || !terms.label) return std::nullopt;
  FormulaWork w{package, terms, index, *relation, nullptr, {}, {}};
  w.asked = asked_symbol(*relation, *terms.label, terms.asked);
  if (w.asked == nullptr) return std::nullopt;
  std::vector<std::string> notes;
  // A required situation that the question does not mention only raises a doubt, while an excluded
  // one that it does mention rejects the relation below.
  for (const std::string& tag : relation->requires_)
    if (!terms.tags.contains(tag)) notes.push_back("the situation '" + spaced_tag(tag) + "' is not stated");
  for (const std::string& tag : relation->excludes)
    if (terms.tags.contains(tag)) return std::nullopt;
  for (const RelationSymbol& s : relation->symbols)
    if (s.name != w.asked->name) w.others.push_back(&s);
  // Placing writes by position, so `values` needs its full length before place_stated runs.
  w.values.assign(w.others.size(), std::nullopt);
  if (!place_stated(w)) return std::nullopt;
  // Has to follow the stated quantities, because it fills only the symbols they left empty.
  place_implied(w);
  return build_reading(w, hit, std::move(notes));
}

TermReading read_terms(const Package& package, const AskIndex& index, std::span<const WordToken> tokens,
                       std::span<const RetrievedCapability> hits) {
  const QuestionTerms terms = read_question_terms(package, index, tokens);
  TermReading out;
  // The limit counts the hits tried, not the readings found, so a rejected hit uses up a place.
  for (std::size_t i = 0; i < hits.size() && i < kFormulaHits; ++i)
    if (auto r = read_formula(package, terms, index, hits[i])) out.readings.push_back(std::move(*r));
  // The question's doubts are given here as well as in each reading, so they remain when no hit
  // gives one.
  out.doubts = terms.doubts;
  if (!terms.label) out.doubts.push_back({DoubtKind::Formula, "the asked quantity is not named"});
  return out;
}

}  // namespace ov::ask
