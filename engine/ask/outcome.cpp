/*
 * Builds the ordered JSON object that answers a question, collecting members in an OutcomeFields
 * and turning them into Json at the end. reading_outcome first sets the members common to all
 * readings, then leaves by one of three ways: incomplete with notes, complete but deferred, or
 * solved with the engine's answer. DeferSolve selects the middle way through a flag of the current
 * thread, so no parameter has to carry it. Members appear in the order they are first set, so
 * moving a set call changes the output.
 */
#include "engine/ask/outcome.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/ask/compare.h"
#include "engine/ask/index.h"
#include "engine/ask/refs.h"
#include "engine/core/answer.h"
#include "engine/core/pack.h"
#include "engine/core/solve.h"

namespace ov::ask {
namespace {

// Null keeps a missing text distinct from an empty one.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json::string(*text) : Json::null();
}

// The reading's inputs in order; a repeated symbol keeps its first place and
// takes its last value.
Json inputs_object(const Reading& reading) {
  OutcomeFields inputs;
  for (const auto& [symbol, value] : reading.inputs) inputs.set(symbol, engine_value_to_json(value));
  return inputs.json();
}

// "it needs: …", "{} stated value(s) could not be placed", then the doubts.
std::string incomplete_notes(const Reading& reading) {
  // Needs "m" and "v" with one unread value give "it needs: m, v; 1 stated value(s) could not be
  // placed".
  std::vector<std::string> notes;
  if (!reading.needs.empty()) {
    std::string needs = "it needs: ";
    for (std::size_t i = 0; i < reading.needs.size(); ++i) needs += (i ? ", " : "") + reading.needs[i];
    notes.push_back(std::move(needs));
  }
  if (reading.unread != 0) notes.push_back(std::to_string(reading.unread) + " stated value(s) could not be placed");
  notes.insert(notes.end(), reading.doubts.begin(), reading.doubts.end());
  std::string out;
  for (std::size_t i = 0; i < notes.size(); ++i) out += (i ? "; " : "") + notes[i];
  return out;
}

// Set while a DeferSolve lives on this thread.
thread_local bool t_defer_solve = false;

// The engine's answer as a JSON value (the Answer's own writer decides its
// members).
Json answer_json(const Answer& answer) {
  JsonParse parsed = parse_json(answer_to_json(answer));
  // If the text does not parse back, the outcome still has its "answer" member, holding null.
  return parsed.ok() ? std::move(*parsed.value) : Json::null();
}

}  // namespace

OutcomeFields::OutcomeFields(const Json& object) {
  if (object.is_object()) members_ = object.members();
}

void OutcomeFields::set(std::string_view key, Json value) {
  for (Json::Member& m : members_) {
    if (m.first == key) {
      m.second = std::move(value);
      return;
    }
  }
  members_.emplace_back(std::string(key), std::move(value));
}

void OutcomeFields::remove(std::string_view key) {
  // The other members keep their order; an absent key changes nothing.
  std::erase_if(members_, [&](const Json::Member& m) { return m.first == key; });
}

// The pointer leads into members_, so adding a new key or removing one can invalidate it. Use it
// before the next edit.
const Json* OutcomeFields::find(std::string_view key) const {
  for (const Json::Member& m : members_)
    if (m.first == key) return &m.second;
  return nullptr;
}

Json outcome_record(std::string_view outcome, std::string_view message) {
  // These five keys are also set by reading_outcome, so a consumer can look them up whether or not
  // there is a reading.
  return Json::object({{"outcome", Json::string(std::string(outcome))},
                       {"capability", Json::null()},
                       {"inputs", Json::object({})},
                       {"target", Json::null()},
                       {"message", Json::string(std::string(message))}});
}

Json reading_outcome(const Package& package, const Reading& reading, std::string_view reader,
                     std::vector<Json> alternatives) {
  const auto [name, kind] = capability_name_kind(package, reading.key);
  const bool formula = kind == kFormulaKind;
  const Json inputs = inputs_object(reading);
  // The request repeats what solve gets below: the target is passed on only for a formula, while
  // the outcome's own "target" shows whatever the reading holds. Keep the two conditions in step,
  // or a caller that solves the request elsewhere gets a different result.
  const Json request = Json::object({{"key", Json::string(reading.key)},
                                     {"inputs", inputs},
                                     {"target", formula ? optional_text(reading.target) : Json::null()}});
  OutcomeFields out;
  out.set("capability", Json::string(reading.key));
  out.set("name", Json::string(name));
  out.set("kind", Json::string(kind));
  out.set("inputs", inputs);
  out.set("target", optional_text(reading.target));
  out.set("request", request);
  out.set("reading", Json::string(std::string(reader)));
  if (!alternatives.empty()) out.set("alternatives", Json::array(std::move(alternatives)));
  // Tested before the deferral, so an incomplete reading reports NEEDS_INPUT even while a
  // DeferSolve lives, and solve never sees it.
  if (!reading.complete()) {
    out.set("outcome", Json::string("NEEDS_INPUT"));
    out.set("needs", text_list_json(reading.needs));
    out.set("message", Json::string("This looks like " + name + ", but the question could not be read completely (" +
                                    incomplete_notes(reading) +
                                    "). Check the inputs and solve it from the form."));
    return out.json();
  }
  // The request is already set at this point, which is what a deferring caller needs to solve it
  // later.
  if (t_defer_solve) {
    out.set("outcome", Json::string("READ"));
    out.set("message", Json::string(name + "."));
    return out.json();
  }
  const Answer answer = solve(package, reading.key, reading.inputs, formula ? reading.target : std::nullopt);
  const std::string_view code = outcome_code(answer.outcome);
  out.set("outcome", Json::string(std::string(code)));
  // Only a solved reading gets the capability's name as its message; other outcomes pass on the
  // engine's own. The answer is attached in both cases.
  out.set("message", Json::string(code == "SOLVED" ? name + "." : answer.message));
  out.set("answer", answer_json(answer));
  return out.json();
}

// Keeps the previous flag so that scopes nest: when an inner one ends it restores true, and
// solving resumes only after the outermost ends. The flag belongs to the thread, so an object must
// be destroyed on the thread that made it.
DeferSolve::DeferSolve() : was_(std::exchange(t_defer_solve, true)) {}
DeferSolve::~DeferSolve() { t_defer_solve = was_; }

Json text_list_json(std::span<const std::string> texts) {
  std::vector<Json> items;
  items.reserve(texts.size());
  for (const std::string& t : texts) items.push_back(Json::string(t));
  return Json::array(std::move(items));
}

}  // namespace ov::ask
