/*
 * Builds the SelftestSystem from the carried models and the process's services, and reads
 * questions for the question probe. A question is trimmed and passed to brellan::read_question,
 * whose JSON answer is reduced to one capability and a short list of distinct alternatives, all
 * filed under kModelId. The system stores ask_for_selftest and the compute calls as callables and
 * runs none of them here.
 */
#include "desktop/selftest_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "brellan/ask.h"
#include "brellan/model.h"
#include "desktop/compute.h"
#include "desktop/form.h"
#include "engine/base/json.h"
#include "engine/base/unicode.h"

namespace tamsel {

namespace {

// Counts the alternatives kept, after repeats and unusable entries have been dropped.
constexpr std::size_t kAlternativesKept = 6;

// The lambdas hold `entry` by reference, so the model entries must outlive the SelftestCompute.
SelftestCompute compute_road(const ModelEntry& entry) {
  SelftestCompute compute;
  compute.build_form = [](std::string_view key) { return build_form(key); };
  compute.run_capability = [&entry](const CapabilityForm& form) { return run_capability(entry, form); };
  compute.build_figures = [&entry](std::string_view request, bool dark, float scale) {
    return build_figures(entry, request, dark, scale);
  };
  return compute;
}

LineWriter stream_writer(std::FILE* stream) {
  return [stream](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    // Pushes the line out at once, so a later crash of the process cannot take it along in the
    // buffer.
    std::fflush(stream);
  };
}

std::chrono::nanoseconds monotonic_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Null when `object` is no object, the key is missing or its value is not a string. The pointer
// leads into `object`, so callers copy the text before the JSON goes away.
const std::string* text_at(const ov::Json& object, std::string_view key) {
  const ov::Json* value = object.is_object() ? object.find(key) : nullptr;
  return value != nullptr && value->is_string() ? &value->as_string() : nullptr;
}

}  // namespace

std::optional<AskedCapabilities> ask_for_selftest(std::string_view question) {
  const std::string_view q = ov::uni::trim(question);
  // A question of nothing but blanks ends here, before the model is asked for.
  if (q.empty()) return std::nullopt;
  (void)brellan::get_model();
  const ov::Json outcome = brellan::read_question(q);
  const std::string* key = text_at(outcome, "capability");
  if (key == nullptr) return std::nullopt;
  AskedCapabilities asked;
  asked.capability = {std::string(kModelId), *key};
  // Calling `find` directly is allowed here because a non-null `key` has already shown that
  // `outcome` is an object.
  const ov::Json* alternatives = outcome.find("alternatives");
  if (alternatives == nullptr || !alternatives->is_array()) return asked;
  for (const ov::Json& alternative : alternatives->items()) {
    if (asked.alternatives.size() == kAlternativesKept) break;
    const std::string* other = text_at(alternative, "capability");
    if (other == nullptr) continue;
    std::pair<std::string, std::string> row{std::string(kModelId), *other};
    // Drops the reading's own capability and repeats, keeping the order of the rest: for a reading
    // A, the alternatives A, B, B, C become B, C.
    if (row == asked.capability || std::find(asked.alternatives.begin(), asked.alternatives.end(), row) !=
                                       asked.alternatives.end())
      continue;
    asked.alternatives.push_back(std::move(row));
  }
  return asked;
}

SelftestSystem builtin_selftest_system(SelftestTypeset typeset) {
  SelftestSystem system;
  system.title = window_title();
  const std::span<const ModelEntry> entries = models();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Models and descriptions are filled in step, so an index into one list fits the other.
    system.models.push_back(SelftestModel{entries[i].id, index_entry(entries[i].id), compute_road(entries[i])});
    system.descriptions.push_back(&model_description(i));
  }
  system.ask = &ask_for_selftest;
  system.typeset = std::move(typeset);
  // May be 0 when the platform cannot tell; no fallback is applied here.
  system.processors = std::thread::hardware_concurrency();
  system.clock = &monotonic_now;
  // Only presence matters: a variable set to an empty value gives true.
  system.env_present = [](const char* name) { return std::getenv(name) != nullptr; };
  system.out = stream_writer(stdout);
  system.err = stream_writer(stderr);
  return system;
}

}  // namespace tamsel
