/*
 * Goes through the models that are in the catalogue and have a description, and counts how their
 * questions are answered and their formulas laid out. Both probes take the models in the given
 * order and the capabilities in key order, call the function they are handed and add to one
 * result. Only the typesetting probe keeps a text for each failure.
 */
#include "desktop/selftest/probes.h"

#include <algorithm>

namespace tamsel {

namespace {

// The description's capabilities in key order (bytes).
std::vector<std::pair<std::string_view, const CapData*>> caps_in_key_order(const ModelDescription& description) {
  // The list points into the description, which must outlive it. Sorting fixes the order of
  // questions and failures whatever order the container has; "a10" comes before "a2".
  std::vector<std::pair<std::string_view, const CapData*>> caps;
  caps.reserve(description.caps.size());
  for (const auto& [key, cap] : description.caps) caps.emplace_back(key, &cap);
  std::sort(caps.begin(), caps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return caps;
}

bool probed(const ProbedModel& model) { return model.in_catalogue && model.description != nullptr; }

void ask_one(QuestionProbe& probe, const SelftestAsk& ask, std::string_view model_id, std::string_view key,
             const std::string& question) {
  // Counted before asking, so a question without an answer is included. A match in first place
  // raises both counters below, one among the alternatives only own_in_top.
  probe.questions += 1;
  const std::optional<AskedCapabilities> asked = ask(question);
  if (!asked) return;
  auto is_own = [&](const std::pair<std::string, std::string>& c) { return c.first == model_id && c.second == key; };
  if (is_own(asked->capability)) {
    probe.own += 1;
    probe.own_in_top += 1;
  } else if (std::any_of(asked->alternatives.begin(), asked->alternatives.end(), is_own)) {
    probe.own_in_top += 1;
  }
}

std::string failure(std::string_view model_id, std::string_view key, std::string_view where, std::string_view why) {
  std::string text(model_id);
  // For model "m", key "k" and where " (condition)" the text is "m/k (condition): " and then the
  // reason.
  text.append("/").append(key).append(where).append(": ").append(why);
  return text;
}

// Lays out one tree; true when it typesets, else the failure is kept.
bool typesets(TypesetProbe& probe, const SelftestTypeset& typeset, const ov::Json& tree, float size,
              std::string_view model_id, std::string_view key, std::string_view where) {
  const std::variant<math::ProbeMetrics, std::string> laid_out = typeset(tree, size);
  if (const auto* why = std::get_if<std::string>(&laid_out)) {
    probe.failures.push_back(failure(model_id, key, where, *why));
    return false;
  }
  return true;
}

void typeset_one(TypesetProbe& probe, const SelftestTypeset& typeset, std::string_view model_id,
                 std::string_view key, const CapData& cap) {
  // An equation text without a tree counts as a formula but is not laid out, so typeset can stay
  // below formulas with no failure recorded.
  if (!cap.eq.empty() || cap.math) probe.formulas += 1;
  if (cap.math && typesets(probe, typeset, *cap.math, kFormulaProbeSize, model_id, key, ""))
    probe.typeset += 1;
  probe.conditions += cap.conditions.size();
  for (const std::optional<ov::Json>& tree : cap.cond_math) {
    if (tree && typesets(probe, typeset, *tree, kConditionProbeSize, model_id, key, " (condition)"))
      probe.conditions_with_typeset_math += 1;
  }
}

}  // namespace

QuestionProbe probe_questions(std::span<const ProbedModel> models, const SelftestAsk& ask) {
  QuestionProbe probe;
  for (const ProbedModel& model : models) {
    if (!probed(model)) continue;
    for (const auto& [key, cap] : caps_in_key_order(*model.description)) {
      if (!cap->question.empty()) ask_one(probe, ask, model.id, key, cap->question);
    }
  }
  return probe;
}

TypesetProbe probe_typesetting(std::span<const ProbedModel> models, const SelftestTypeset& typeset) {
  TypesetProbe probe;
  for (const ProbedModel& model : models) {
    if (!probed(model)) continue;
    for (const auto& [key, cap] : caps_in_key_order(*model.description))
      typeset_one(probe, typeset, model.id, key, *cap);
  }
  return probe;
}

}  // namespace tamsel
