/*
 * Turns a question into one JSON outcome. The text is checked against the limits, tokenized and
 * trimmed, then compared with the package's documented questions; a single hit is enough to settle
 * the outcome there. Without a hit, the question's words retrieve capabilities, readings are built
 * from them, ranked and passed on for the choice. Hits and trimmed spans point into the index and
 * the token vector, so both must outlive them.
 */
#include "engine/ask/question.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "engine/ask/asked.h"
#include "engine/ask/cache.h"
#include "engine/ask/capability.h"
#include "engine/ask/choose.h"
#include "engine/ask/compare.h"
#include "engine/ask/formula.h"
#include "engine/ask/index.h"
#include "engine/ask/outcome.h"
#include "engine/ask/refs.h"
#include "engine/ask/words.h"
#include "engine/base/unicode.h"
#include "engine/core/pack.h"

namespace ov::ask {
namespace {

constexpr std::string_view kNotAnswered =
    "This documented question is not answered by the package: see the capability's guide for what it computes.";

// What a matched documented question decides: a capability, by its key, or a
// refusal, by its documented outcome.
struct DocGroup {
  // Declared first so that the defaulted comparison sorts capabilities (false) before refusals
  // (true), and by name within each kind.
  bool refusal;
  std::string name;
  auto operator<=>(const DocGroup&) const = default;
};

// An empty key marks a documented refusal, so such questions are grouped by outcome code instead
// of by capability.
DocGroup group_of(const DocQuestion& d) { return d.key.empty() ? DocGroup{true, d.outcome} : DocGroup{false, d.key}; }

// Compares by position: the same names and values in a different order count as different. Values
// are compared through their JSON form.
bool same_values(const SlotValues& a, const SlotValues& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].first != b[i].first || !(engine_value_to_json(a[i].second) == engine_value_to_json(b[i].second)))
      return false;
  return true;
}

// Needs at least one hit, since the first serves as the measure for the rest. The target counts as
// well as the values, so two questions on one capability that ask for different outputs disagree.
bool hits_agree(std::span<const DocHit> hits) {
  const DocHit& first = hits.front();
  return std::all_of(hits.begin(), hits.end(), [&](const DocHit& h) {
    return h.question->target == first.question->target && same_values(h.inputs, first.inputs);
  });
}

Json documented_answer(const Package& package, const AskIndex& index, const DocHit& hit,
                       std::span<const WordToken> tokens) {
  const DocQuestion& d = *hit.question;
  if (d.key.empty()) {
    // A refusal documented without an outcome code falls back to UNRECOGNIZED_FORMAT.
    OutcomeFields fields(outcome_record(d.outcome.empty() ? "UNRECOGNIZED_FORMAT" : d.outcome, kNotAnswered));
    fields.set("reading", Json::string("form"));
    return fields.json();
  }
  Reading r;
  r.key = d.key;
  r.inputs = hit.inputs;  // EngineValue is a value type: a plain copy is a deep one
  r.target = d.target;
  // For a procedure, the output read from the question's own words replaces the documented target,
  // which stands only when the key names no procedure.
  if (const Procedure* proc = find_procedure(package, d.key))
    r.target = indexed_asked_output(index, package, *proc, tokens);
  return reading_outcome(package, r, "form", {});
}

// Hits come in the order of the index and point into its documented questions, so the index must
// stay alive while they are used. The scan stops as soon as the limit is reached.
std::vector<DocHit> match_doc_questions(const AskIndex& index, std::span<const WordToken> trimmed) {
  std::vector<DocHit> hits;
  for (const DocQuestion& d : index.doc_questions) {
    if (auto inputs = match_doc_question(d, trimmed)) hits.push_back(DocHit{&d, std::move(*inputs)});
    if (hits.size() >= kMaxDocHits) break;
  }
  return hits;
}

// Steps after the documented questions: retrieval, the readers, ranking and
// the choice of an outcome.
Json read_freely(const Package& package, const AskIndex& index, std::span<const WordToken> tokens,
                 std::span<const WordToken> trimmed) {
  // Retrieval uses the trimmed question, while the readers below get all tokens.
  const std::vector<RetrievedCapability> entries =
      retrieve_capabilities(index, query_words(trimmed, kMaxQueryWords));
  if (entries.empty())
    return outcome_record("UNRECOGNIZED_FORMAT",
                          "No capability of this model matches these words. Search the capabilities or use one "
                          "of the documented examples.");
  std::vector<Reading> candidates;
  std::vector<Doubt> doubts;
  // Term readings need relations. Their doubts are gathered before the procedures are read,
  // because procedure_readings copies the wording doubts onto its own readings.
  if (!package.relations.empty()) {
    TermReading terms = read_terms(package, index, tokens, entries);
    candidates = std::move(terms.readings);
    doubts = std::move(terms.doubts);
  }
  for (Reading& r : procedure_readings(package, index, tokens, entries, doubts)) candidates.push_back(std::move(r));
  rank_readings(candidates);
  add_meaning_doubts(tokens, candidates);
  if (!package.relations.empty()) {
    // Looks for the first complete reading whose key is a relation and, if there is one, lets
    // keep_relation_readings work on the candidates. This comes after the meaning doubts because a
    // doubt makes a reading incomplete. The break must follow the call directly: the loop must not
    // go on over a vector that the call may have changed.
    for (const Reading& r : candidates) {
      if (!r.complete() || find_by_key(package.relations, r.key) == nullptr) continue;
      keep_relation_readings(candidates, package.relations);
      break;
    }
  }
  print_debug_lines(candidates);
  return choose_outcome(package, index, entries, candidates, doubt_texts(doubts));
}

}  // namespace

namespace {

// The question that matched the documented question's template writes every
// slot as the documented question does: no value differs from the documented
// one.
bool written_as_documented(const DocQuestion& d, std::span<const WordToken> trimmed) {
  // Equal lengths let one token position serve both questions, so the range check on the trimmed
  // tokens below also covers the documented ones.
  if (d.tokens.size() != trimmed.size()) return false;
  return std::all_of(d.slots.begin(), d.slots.end(), [&](const DocSlot& slot) {
    // A fixed slot is passed over before from_token() is called, as there is no token of the
    // question to compare for it.
    if (slot.is_fixed()) return true;
    const std::size_t at = slot.from_token().token;
    return at < trimmed.size() && d.tokens[at].lower == trimmed[at].lower;
  });
}

}  // namespace

// Expects all tokens of the question, not the trimmed ones: it trims them itself and hands the
// full list on for finding the asked output.
Json decide_doc_hits(const Package& package, const AskIndex& index, std::span<const DocHit> hits,
                     std::span<const WordToken> tokens) {
  // A question written exactly as a documented one takes that one's outcome,
  // even where a template of a solved question reads it too.
  const auto [start, end] = trim_question(tokens);
  const std::span<const WordToken> trimmed(tokens.data() + start, end - start);
  std::vector<DocHit> exact;
  for (const DocHit& h : hits)
    if (written_as_documented(*h.question, trimmed)) exact.push_back(h);
  // Recurses at most once. With three hits of which one is exact, the second call gets that one
  // hit, finds it exact again, and the sizes are then equal.
  if (!exact.empty() && exact.size() < hits.size()) return decide_doc_hits(package, index, exact, tokens);
  std::vector<DocGroup> groups;
  for (const DocHit& h : hits) groups.push_back(group_of(*h.question));
  // Sorting brings equal groups together, which unique needs, and also puts the alternatives below
  // in key order.
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  // One group is not enough: two hits on the same capability that read different values still end
  // as AMBIGUOUS, with that capability as the one alternative.
  if (groups.size() == 1 && hits_agree(hits)) return documented_answer(package, index, hits.front(), tokens);
  std::vector<std::string> keys;
  // Refusals have no capability to offer, so they count towards the ambiguity but are not listed.
  for (const DocGroup& g : groups)
    if (!g.refusal) keys.push_back(g.name);
  OutcomeFields fields(outcome_record("AMBIGUOUS",
                                      "This question matches documented questions of different capabilities, or "
                                      "reads its values differently: choose one."));
  fields.set("alternatives", Json::array(capability_refs(package, keys)));
  fields.set("reading", Json::string("form"));
  return fields.json();
}

std::vector<Reading> procedure_readings(const Package& package, const AskIndex& index,
                                        std::span<const WordToken> tokens,
                                        std::span<const RetrievedCapability> entries,
                                        std::span<const Doubt> doubts) {
  std::vector<Reading> out;
  if (entries.empty()) return out;
  const WordSet said = question_word_set(tokens);
  // Relies on entries being sorted best first: the front score sets the floor, and the first entry
  // below it ends the loop. With a best score of 10 the floor is about 3, so an entry at 2.5 stops
  // the reading.
  const float floor = 0.3f * entries.front().score;
  for (std::size_t i = 0; i < entries.size() && i < kMaxProcedureReadings; ++i) {
    if (entries[i].score < floor) break;
    if (entries[i].index >= index.capabilities.size()) continue;
    const Procedure* proc = find_by_key(package.procedures, index.capabilities[entries[i].index].key);
    // The key may belong to something other than a procedure. Skipped entries still use up one of
    // the kMaxProcedureReadings places, since the limit counts entries and not readings.
    if (proc == nullptr) continue;
    Reading r = match_capability(package, index, *proc, tokens, said);
    // Retrieval and match scores add up: 4 from retrieval and a match_score of 3.5 rank as 7.5.
    r.score = entries[i].score + r.match_score;
    for (const Doubt& d : doubts)
      if (d.kind == DoubtKind::Wording) r.doubts.push_back(d.text);
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

// The steps of read_question; `index_of` gives the ask index once the
// question has passed the limits.
template <class IndexOf>
Json read_with(const Package& package, std::string_view question, IndexOf index_of) {
  // Measured in characters, not bytes, and before tokenizing: 2000 characters pass, 2001 do not.
  if (uni::count_chars(question) > kMaxQuestionChars)
    return outcome_record("INVALID_INPUT",
                          "The question is longer than " + std::to_string(kMaxQuestionChars) + " characters.");
  const std::vector<WordToken> tokens = tokenize_words(question);
  if (tokens.size() >= kMaxTokens) return outcome_record("INVALID_INPUT", "The question is too long to read.");
  if (tokens.empty()) return outcome_record("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.");
  // Fetched after the limit checks, so a refused question costs no index lookup.
  const auto& index = index_of();
  const auto [start, end] = trim_question(tokens);
  const std::span<const WordToken> trimmed(tokens.data() + start, end - start);
  if (!index.doc_questions.empty()) {
    const std::vector<DocHit> hits = match_doc_questions(index, trimmed);
    if (!hits.empty()) return decide_doc_hits(package, index, hits, tokens);
  }
  return read_freely(package, index, tokens, trimmed);
}

}  // namespace

Json read_question(const Package& package, std::string_view question) {
  // Declared outside the lambda because the lambda returns a plain reference: this pointer must
  // own the index until read_with has finished with it.
  std::shared_ptr<const AskIndex> held;
  return read_with(package, question, [&]() -> const AskIndex& {
    held = ask_index_for(package);
    return *held;
  });
}

Json read_question(const Package& package, const AskIndex& index, std::string_view question) {
  return read_with(package, question, [&]() -> const AskIndex& { return index; });
}

}  // namespace ov::ask
