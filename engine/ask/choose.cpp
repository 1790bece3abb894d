/*
 * Turns the ranked readings of a question into one outcome and supplies the steps that prepare
 * them. choose_outcome takes the first complete reading as the best complete one, so the
 * candidates must already be in the order rank_readings gives. From there the result is an answer,
 * an ambiguity naming the rival capabilities, the best incomplete reading, or out of scope when
 * there are no candidates. The debug printer at the end only reports and changes no reading.
 */
#include "engine/ask/choose.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/ask/index.h"
#include "engine/ask/outcome.h"
#include "engine/ask/phrases.h"
#include "engine/ask/refs.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

// These are compared whole and by exact spelling with the question's word parts, so each inflected
// form needs its own entry, as with neglect, neglecting and omit, omitting.
constexpr std::string_view kMeaningWords[] = {
    "no",       "not",       "nor",      "cant",     "dont",      "isnt",          "wont",
    "omit",     "never",     "arent",    "except",   "ignore",    "rather",        "cannot",
    "doesnt",   "without",   "neither",  "instead",  "neglect",   "ignoring",      "shouldnt",
    "omitting", "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"};

constexpr std::size_t kDebugLines = 8;
// Column widths are minimums: shorter text is padded and longer text is kept whole.
constexpr std::size_t kKeyColumns = 40;
constexpr std::size_t kScoreColumns = 7;
// Limits the alternatives offered when nothing was read completely or at all; the rivals named in
// an ambiguity are not cut to this number.
constexpr std::size_t kAlternativeKeys = 4;

// Does `best` not beat `r` by enough to be answered alone?
bool competes(const Reading& r, const Reading& best, std::span<const Procedure> procedures) {
  // With a best score of 1.0, a reading at 0.9 competes outright (1.08 reaches 1.0), one at 0.6
  // competes only if its target agrees (0.72 falls short, 1.2 does not), and one at 0.4 is out
  // (0.8).
  if (best.score <= 1.2f * r.score) return true;
  // Written as a negated comparison so that a NaN score, for which both tests are false, ends here
  // as not competing.
  if (!(best.score <= 2.0f * r.score)) return false;
  if (r.target && best.target && *r.target == *best.target) return true;
  const auto mine = target_meaning_words(procedures, r);
  if (!mine) return false;
  const auto theirs = target_meaning_words(procedures, best);
  return theirs && *mine == *theirs;
}

// AMBIGUOUS over an outcome made from a reading: the engine's answer goes.
Json make_ambiguous(const Json& outcome, std::string message) {
  OutcomeFields fields(outcome);
  fields.set("outcome", Json::string("AMBIGUOUS"));
  fields.remove("answer");
  fields.set("message", Json::string(std::move(message)));
  return fields.json();
}

Json out_of_scope(const Package& package, const AskIndex& index, std::span<const RetrievedCapability> entries,
                  std::span<const std::string> doubts) {
  std::string notes;
  for (std::size_t i = 0; i < doubts.size(); ++i) notes += (i ? "; " : "") + doubts[i];
  if (!notes.empty()) notes = " (" + notes + ")";
  OutcomeFields fields(outcome_record(
      "OUT_OF_SCOPE",
      "No capability of this model reads this question" + notes + ". Search the capabilities, or use a documented example."));
  fields.set("alternatives", Json::array(capability_refs(package, retrieved_keys(entries, index, kAlternativeKeys))));
  return fields.json();
}

// No complete reading: the best one, with the other capabilities read after
// it as alternatives.
Json best_incomplete(const Package& package, const std::vector<Reading>& candidates) {
  const Reading& first = candidates.front();
  std::vector<std::string> keys;
  // Starts at 1 because the first candidate is the reading being reported; others with its key are
  // passed over, as they would offer the same capability again.
  for (std::size_t i = 1; i < candidates.size() && keys.size() < kAlternativeKeys; ++i)
    if (candidates[i].key != first.key) keys.push_back(candidates[i].key);
  return reading_outcome(package, first, "reader", capability_refs(package, keys));
}

Json best_complete(const Package& package, const std::vector<Reading>& candidates, std::size_t s_at) {
  const Reading& s = candidates[s_at];
  // Only later candidates can be rivals: s is the first complete reading, so the ones before it
  // are all incomplete.
  const std::span<const Reading> after(candidates.data() + s_at + 1, candidates.size() - s_at - 1);
  const std::vector<const Reading*> rivals = competing_readings(after, s, package.procedures);
  if (!rivals.empty()) {
    std::vector<std::string> keys;
    std::string named = s.key;
    for (const Reading* r : rivals) {
      keys.push_back(r->key);
      named += ", " + r->key;
    }
    return make_ambiguous(reading_outcome(package, s, "reader", capability_refs(package, keys)),
                          "This question can be read by several capabilities (" + named + "): choose one.");
  }
  const Reading& f = candidates.front();
  // The front reading may be an incomplete one that outscores s. With s at 0.5, a front score of
  // 0.7 still lets s be answered (0.75 is greater), while 0.8 makes the question ambiguous between
  // the two. When s is itself the front, the key test settles it.
  if (f.key == s.key || 1.5f * s.score > f.score) return reading_outcome(package, s, "reader", {});
  const std::vector<std::string> other{s.key};
  return make_ambiguous(reading_outcome(package, f, "reader", capability_refs(package, other)),
                        "This could be " + capability_name_kind(package, f.key).first + " or " +
                            capability_name_kind(package, s.key).first + ": choose one.");
}

// Debug text of a list: ["a", "b"] with quotes, backslashes and control
// characters escaped.
void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  // The loop has no step of its own: next_char advances pos past the character it reads, and the
  // continue in each escape case goes on to the next character.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t from = pos;
    const char32_t c = uni::next_char(text, pos);
    switch (c) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char hex[8];
      const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(c), 16).ptr;
      out += "\\u{" + std::string(hex, end) + "}";
    } else if (c == 0xFFFD && !uni::valid_utf8(text.substr(from, pos - from))) {
      uni::append_utf8(out, c);
    } else {
      out.append(text.substr(from, pos - from));
    }
  }
  out += '"';
}

std::string debug_list(std::span<const std::string> texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    append_quoted(out, texts[i]);
  }
  return out + "]";
}

std::string debug_score(float score) {
  std::string text;
  if (std::isnan(score)) {
    text = "NaN";
  } else if (std::isinf(score)) {
    text = score > 0 ? "inf" : "-inf";
  } else {
    char buf[64];
    // The largest float has 39 digits before the point, so with sign, point and three decimals it
    // still fits the buffer.
    const auto end = std::to_chars(buf, buf + sizeof buf, score, std::chars_format::fixed, 3).ptr;
    text.assign(buf, end);
  }
  // Pads on the left so the decimal points line up: 1.250 gets two spaces in front.
  if (text.size() < kScoreColumns) text.insert(0, kScoreColumns - text.size(), ' ');
  return text;
}

}  // namespace

std::span<const std::string_view> meaning_changing_words() { return kMeaningWords; }

// NaN is handled before the scores are compared because it would break the strict ordering the
// sort requires. Two NaN scores, like two equal ones, fall back to the key, so the ranking does
// not depend on input order unless keys repeat too.
void rank_readings(std::vector<Reading>& readings) {
  std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
    const bool a_nan = std::isnan(a.score);
    const bool b_nan = std::isnan(b.score);
    if (a_nan != b_nan) return b_nan;
    if (!a_nan && a.score != b.score) return a.score > b.score;
    return a.key < b.key;
  });
}

// Stops at the first match, so a question with several such words adds one doubt to each reading,
// not one per word.
void add_meaning_doubts(std::span<const WordToken> tokens, std::vector<Reading>& readings) {
  for (const std::string& word : word_parts(tokens)) {
    if (std::find(std::begin(kMeaningWords), std::end(kMeaningWords), word) == std::end(kMeaningWords)) continue;
    const std::string doubt = "the word '" + word + "' changes the meaning in a way this reader does not read";
    for (Reading& r : readings) r.doubts.push_back(doubt);
    return;
  }
}

// An empty relation list removes every reading.
void keep_relation_readings(std::vector<Reading>& readings, std::span<const Relation> relations) {
  std::erase_if(readings, [&](const Reading& r) {
    return std::none_of(relations.begin(), relations.end(), [&](const Relation& rel) { return rel.key == r.key; });
  });
}

// Finds the procedure by the reading's key, then the output by the target symbol, and takes the
// head of the noun phrase in that output's meaning. Normalising the words lets competes recognise
// two outputs as the same quantity although their symbols differ; the words must agree in number
// and order. A missing result makes that comparison fail, so it never creates a rival.
std::optional<std::vector<std::string>> target_meaning_words(std::span<const Procedure> procedures,
                                                             const Reading& reading) {
  const auto proc = std::find_if(procedures.begin(), procedures.end(),
                                 [&](const Procedure& p) { return p.key == reading.key; });
  if (proc == procedures.end() || proc->outputs.empty() || !reading.target) return std::nullopt;
  const auto out = std::find_if(proc->outputs.begin(), proc->outputs.end(),
                                [&](const OutputSpec& o) { return o.symbol == *reading.target; });
  if (out == proc->outputs.end()) return std::nullopt;
  const std::vector<WordToken> tokens = tokenize_words(out->meaning);
  std::vector<std::string> head = noun_phrase(tokens, tokens.size(), 0, tokens.size()).head;
  if (head.empty()) return std::nullopt;
  for (std::string& w : head) w = normalize_word(w);
  return head;
}

std::vector<const Reading*> competing_readings(std::span<const Reading> after, const Reading& best,
                                               std::span<const Procedure> procedures) {
  std::vector<const Reading*> out;
  for (const Reading& r : after)
    if (r.complete() && competes(r, best, procedures)) out.push_back(&r);
  return out;
}

std::vector<std::string> retrieved_keys(std::span<const RetrievedCapability> entries, const AskIndex& index,
                                        std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < entries.size() && i < n; ++i)
    if (entries[i].index < index.capabilities.size()) out.push_back(index.capabilities[entries[i].index].key);
  return out;
}

Json choose_outcome(const Package& package, const AskIndex& index, std::span<const RetrievedCapability> entries,
                    const std::vector<Reading>& candidates, std::span<const std::string> doubts) {
  if (candidates.empty()) return out_of_scope(package, index, entries, doubts);
  // Being first in ranked order is what makes this the highest-scoring complete reading; unranked
  // candidates would give an arbitrary one.
  const auto s = std::find_if(candidates.begin(), candidates.end(), [](const Reading& r) { return r.complete(); });
  if (s == candidates.end()) return best_incomplete(package, candidates);
  return best_complete(package, candidates, static_cast<std::size_t>(s - candidates.begin()));
}

std::string debug_line(const Reading& reading) {
  std::string line = reading.key;
  // Counts characters, not bytes, so a key with multi-byte characters is padded to the same number
  // of characters as a plain one.
  const std::size_t chars = uni::count_chars(reading.key);
  if (chars < kKeyColumns) line.append(kKeyColumns - chars, ' ');
  line += " score " + debug_score(reading.score);
  line += std::string(" complete ") + (reading.complete() ? "true" : "false");
  line += " needs " + debug_list(reading.needs);
  line += " unread " + std::to_string(reading.unread);
  line += " doubt " + debug_list(reading.doubts);
  line += " target ";
  if (reading.target) {
    line += "Some(";
    append_quoted(line, *reading.target);
    line += ")";
  } else {
    line += "None";
  }
  return line;
}

void print_debug_lines(std::span<const Reading> candidates) {
  const char* flag = std::getenv("OV_ASK_DEBUG");
  if (flag == nullptr || std::string_view(flag) != "1") return;
  for (std::size_t i = 0; i < candidates.size() && i < kDebugLines; ++i) {
    const std::string line = debug_line(candidates[i]) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

}  // namespace ov::ask
