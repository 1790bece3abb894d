/*
 * Gathers what a question says in terms of the package's vocabulary: wordings that raise doubts,
 * context tags, stated quantities, the label asked for and the words left unexplained. The steps
 * share one result object and depend on their order. The words must be filled before wordings and
 * context tags are matched, quantities must be read before kinds add tags, and both sources of
 * tags must be done before the role defaults look at them.
 */
#include "engine/ask/terms.h"

#include <algorithm>
#include <map>

#include "engine/ask/compare.h"
#include "engine/ask/reading.h"
#include "engine/ask/values.h"
#include "engine/ask/words.h"

namespace ov::ask {

std::vector<std::string> doubt_texts(std::span<const Doubt> doubts) {
  std::vector<std::string> out;
  out.reserve(doubts.size());
  for (const Doubt& d : doubts) out.push_back(d.text);
  return out;
}

namespace {

// A one-word entry of at least this many bytes also matches as a prefix.
constexpr std::size_t kPrefixBytes = 6;

void note_wording(QuestionTerms& out, const std::string& entry) {
  out.doubts.push_back({DoubtKind::Wording, "the wording '" + entry + "' is not read by this reader"});
}

bool prefix_of_some_word(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
  // The size test must come before phrase[0] is read. The entry has to be the beginning of the
  // word: "oppose" matches "opposed", but "opposed" does not match "oppose".
  if (words.empty() || phrase.size() != 1 || phrase[0].size() < kPrefixBytes) return false;
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.starts_with(phrase[0]); });
}

// "unsupported" by whole phrases; "sign" and "refine" also by prefix.
void read_wordings(const Package& package, QuestionTerms& out) {
  for (const std::string_view key : {"unsupported", "sign", "refine"}) {
    const bool by_prefix = key != "unsupported";
    for (const Json& entry : terms_list(package, key)) {
      // Entries that are not strings are passed over, since the package's lists are free-form
      // JSON.
      if (!entry.is_string()) continue;
      const std::vector<std::string> phrase = phrase_words(entry.as_string());
      if (phrase_occurs(phrase, out.words) || (by_prefix && prefix_of_some_word(phrase, out.words)))
        note_wording(out, entry.as_string());
    }
  }
}

void read_context_tags(const Package& package, QuestionTerms& out) {
  for (const Json& entry : terms_list(package, "context")) {
    // An entry without a phrase falls back to empty text; a phrase with no words does not occur
    // anywhere, so it adds no tag.
    const std::vector<std::string> phrase = phrase_words(text_or(entry.find("phrase"), ""));
    if (phrase_occurs(phrase, out.words)) out.tags.insert(text_or(entry.find("tag"), ""));
  }
}

bool after_caret(std::span<const WordToken> tokens, std::size_t k) {
  // For "10^3" this is true at the 3, which is an exponent and not a quantity of its own.
  return k > 0 && tokens[k - 1].is_symbol() && tokens[k - 1].text == "^";
}

// One pass over the tokens: lists are noted, exponents passed over, every
// other number stated with the unit that follows it.
void read_stated(std::span<const WordToken> tokens, QuestionTerms& out) {
  // The loop header does not advance k; both paths through the body must do so.
  for (std::size_t k = 0; k < tokens.size();) {
    const WordToken& t = tokens[k];
    if (t.is_group()) out.doubts.push_back({DoubtKind::Formula, "a list of values"});
    if (!t.is_number() || after_caret(tokens, k)) {
      ++k;
      continue;
    }
    StatedQuantity q;
    std::size_t extra = 0;
    if (const auto unit = read_unit_tokens(tokens, k)) {
      q.text = t.text + " " + unit->text;
      // Without a unit the dimension keeps its default and the text is the number alone.
      q.dimension = unit->unit.dim;
      extra = unit->count;
    } else {
      q.text = t.text;
    }
    q.context = context_words(tokens, k, extra);
    out.stated.push_back(std::move(q));
    // Steps over the unit so that its own numbers are not stated again: for "5 m^2" with a unit of
    // three tokens, k moves on by 4 and the 2 is not read as a quantity.
    k += extra + 1;
  }
}

void read_kind_tags(const Package& package, QuestionTerms& out) {
  const Json* kind_tags = package.terms.find("kind_tags");
  if (kind_tags == nullptr || !kind_tags->is_object() || out.stated.empty()) return;
  for (const auto& [name, tag] : kind_tags->members()) {
    const Kind* kind = find_kind(package, name);
    // Kinds without a dimension are skipped, as they would match plain numbers and tag nearly
    // every question that has one.
    if (kind == nullptr || is_dimensionless(kind->dim)) continue;
    const bool stated = std::any_of(out.stated.begin(), out.stated.end(),
                                    [&](const StatedQuantity& q) { return dimension_equal(q.dimension, kind->dim); });
    if (stated) out.tags.insert(text_or(&tag, ""));
  }
}

void read_role_defaults(const Package& package, QuestionTerms& out) {
  // Runs on the tags gathered so far and adds a separate doubt for an entry found among them.
  for (const Json& entry : terms_list(package, "role_default_tags"))
    if (out.tags.contains(text_or(&entry, "")))
      out.doubts.push_back({DoubtKind::Wording, "the wording sets which state a stated quantity belongs to"});
}

// "how" when the asked clause opens with it, then the "-"-pieces of the
// asked words.
std::vector<std::string> asked_parts(std::span<const WordToken> tokens) {
  std::vector<std::string> parts;
  const auto [start, end] = asked_clause(tokens);
  // Put first so that a label phrase such as "how long" can match when "long" is the next asked
  // part.
  if (start < tokens.size() && tokens[start].lower == "how") parts.emplace_back("how");
  for (const std::string& word : asked_words(tokens))
    for (const std::string_view piece : dash_pieces(word))
      if (!piece.empty()) parts.emplace_back(piece);
  return parts;
}

// The longest label phrase among the asked parts; an equal-length label
// naming another (kind, tag) makes the choice ambiguous. Returns the
// remembered phrase words.
std::vector<std::string> choose_label(const Package& package, const std::vector<std::string>& parts,
                                      QuestionTerms& out) {
  // Sorting by phrase makes the outcome independent of the order in which package.labels is
  // walked. The map holds views and pointers into the package, and a repeated phrase keeps its
  // first label.
  const std::map<std::string_view, const Label*> by_phrase = [&] {
    std::map<std::string_view, const Label*> m;
    for (const auto& [phrase, label] : package.labels) m.emplace(phrase, &label);
    return m;
  }();
  std::size_t best_length = 0;
  const Label* best = nullptr;
  bool ambiguous = false;
  std::vector<std::string> remembered;
  for (const auto& [phrase, label] : by_phrase) {
    std::vector<std::string> words = phrase_words(phrase);
    const std::size_t n = words.size();
    // Equal lengths pass this test on purpose, because they are needed to notice an ambiguity.
    if (n < best_length || n < 1 || n > parts.size() || !phrase_occurs(words, parts)) continue;
    if (n > best_length) {
      best = label;
      remembered = std::move(words);
      best_length = n;
      // A longer phrase settles an ambiguity between shorter ones: "kinetic energy" beats two
      // conflicting one-word labels.
      ambiguous = false;
    } else if (label->kind != best->kind || label->tag != best->tag) {
      ambiguous = true;
    }
  }
  // An ambiguous choice leaves the label unset, but the words of the first longest phrase are
  // still returned and count as explained.
  if (best != nullptr && !ambiguous) out.label = *best;
  return remembered;
}

void read_asked(const Package& package, std::span<const WordToken> tokens, QuestionTerms& out) {
  const std::vector<std::string> parts = asked_parts(tokens);
  for (const std::string& part : parts) {
    std::string n = normalize_word(part);
    // The stop word test follows normalization, so it sees the same form that is stored; the set
    // drops repeats.
    if (!is_stop_word(n)) out.asked.insert(std::move(n));
  }
  WordSet label_words;
  for (const std::string& w : choose_label(package, parts, out)) label_words.insert(normalize_word(w));
  // With "kinetic", "energy" and "proton" asked and the label phrase "kinetic energy", "proton" is
  // left unexplained.
  for (const std::string& w : out.asked)
    if (!label_words.contains(w)) out.unexplained.push_back(w);
  // Makes the order independent of how the set is walked.
  std::sort(out.unexplained.begin(), out.unexplained.end());
}

}  // namespace

bool phrase_occurs(std::span<const std::string> phrase, std::span<const std::string> words) {
  // An empty phrase would otherwise compare equal at the first position and match any non-empty
  // text.
  if (phrase.empty() || phrase.size() > words.size()) return false;
  // The phrase must stand as neighbouring words: "initial speed" occurs in "the initial speed of"
  // but not in "initial mean speed".
  for (std::size_t at = 0; at + phrase.size() <= words.size(); ++at)
    if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(at))) return true;
  return false;
}

// The span points into the package and is valid only while its terms stay unchanged. A missing key
// or a value that is not an array gives an empty span, so callers can loop without a check.
std::span<const Json> terms_list(const Package& package, std::string_view key) {
  const Json* list = package.terms.find(key);
  if (list == nullptr || !list->is_array()) return {};
  return list->items();
}

// Accepts null, so the result of a failed lookup can be passed in directly; a value of another
// type also gives the fallback.
std::string text_or(const Json* value, std::string_view fallback) {
  return value != nullptr && value->is_string() ? value->as_string() : std::string(fallback);
}

QuestionTerms read_question_terms(const Package& package, const AskIndex& /*index*/,
                                  std::span<const WordToken> tokens) {
  QuestionTerms out;
  out.words = word_parts(tokens);
  read_wordings(package, out);
  read_context_tags(package, out);
  read_stated(tokens, out);
  read_kind_tags(package, out);
  read_role_defaults(package, out);
  read_asked(package, tokens, out);
  return out;
}

}  // namespace ov::ask
