/*
 * Assembles the SelftestSystem for the models this program carries. Each model entry contributes
 * its id, catalogue row and compute calls to one list and its description to another, while the
 * clock, environment, processor count and streams come from the process. The callables are only
 * stored here, so what they refer to has to outlive the returned system.
 */
#include "desktop/selftest/system.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "desktop/model/ask_glue.h"
#include "desktop/model/compute.h"
#include "desktop/model/form.h"

namespace tamsel {

namespace {

// Two of the calls hold `entry` by reference, so it must live as long as the SelftestCompute. The
// form is found by key alone.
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
    // Flushing after each write gets the line out of the stdio buffer, so it survives if the
    // process dies right afterwards.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
  };
}

// The steady clock does not jump when the system time is set, so differences between readings are
// usable as durations.
std::chrono::nanoseconds monotonic_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::pair<std::string, std::string> capability_of(const HitRow& row) {
  return {std::string(row.model_id), row.key};
}

// The question probe looks at a reading's capability and alternatives; a
// notice counts nothing.
std::optional<AskedCapabilities> ask_for_probe(std::string_view question) {
  const AskResult result = ask(question);
  const auto* reading = std::get_if<AskReading>(&result);
  if (reading == nullptr) return std::nullopt;
  AskedCapabilities asked;
  asked.capability = capability_of(reading->capability);
  for (const HitRow& row : reading->alternatives) asked.alternatives.push_back(capability_of(row));
  return asked;
}

}  // namespace

SelftestSystem builtin_selftest_system(SelftestTypeset typeset) {
  SelftestSystem system;
  system.title = window_title();
  const std::span<const ModelEntry> entries = models();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Both lists grow in the same pass, so one index names the same model in each.
    system.models.push_back(SelftestModel{entries[i].id, index_entry(entries[i].id), compute_road(entries[i])});
    system.descriptions.push_back(&model_description(i));
  }
  system.ask = &ask_for_probe;
  system.typeset = std::move(typeset);
  // The standard lets this be 0 when the count is unknown, and it is passed on as it is.
  system.processors = std::thread::hardware_concurrency();
  system.clock = &monotonic_now;
  // A variable set to an empty text still counts as present.
  system.env_present = [](const char* name) { return std::getenv(name) != nullptr; };
  system.out = stream_writer(stdout);
  system.err = stream_writer(stderr);
  return system;
}

}  // namespace tamsel
