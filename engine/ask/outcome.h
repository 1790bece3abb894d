// Ask outcomes: the JSON object the question reader answers every question
// with. `outcome_record` makes the outcomes without a reading (refusals,
// documented-question ambiguities, out-of-scope questions); `reading_outcome`
// the outcome that carries one reading, solving it once when it is complete.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/reading.h"
#include "engine/base/json.h"

namespace ov {
struct Package;
}

namespace ov::ask {

// An ordered JSON object being edited: setting a present key replaces its
// value in place, a new key goes last.
class OutcomeFields {
 public:
  OutcomeFields() = default;
  // The members of `object` (nothing when it is not an object).
  explicit OutcomeFields(const Json& object);

  void set(std::string_view key, Json value);
  void remove(std::string_view key);
  const Json* find(std::string_view key) const;
  Json json() const { return Json::object(members_); }

 private:
  std::vector<Json::Member> members_;
};

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
Json outcome_record(std::string_view outcome, std::string_view message);

// The outcome of one reading, with its request; "reader" is "form" or
// "reader"; the alternatives are left out when empty. A complete reading is
// solved once on the calling thread (with its target only for a formula
// capability) and carries the engine's answer.
Json reading_outcome(const Package& package, const Reading& reading, std::string_view reader,
                     std::vector<Json> alternatives);

// While one lives on a thread, reading_outcome there leaves a complete
// reading unsolved: its outcome is "READ" with the capability's name as the
// message and no answer, for a caller that solves the request elsewhere.
class DeferSolve {
 public:
  DeferSolve();
  ~DeferSolve();
  DeferSolve(const DeferSolve&) = delete;
  DeferSolve& operator=(const DeferSolve&) = delete;

 private:
  bool was_;
};

// A JSON array of the texts, in order.
Json text_list_json(std::span<const std::string> texts);

}  // namespace ov::ask
