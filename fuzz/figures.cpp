// Reads arbitrary bytes as a request to the built-in model with its figure
// budgets ("budget", "ms"): solve_json answers it, then figures_request draws
// its figures on the same thread. The figure list is a JSON array of at most
// four objects with the members "slug", "title", "svg", "caption" in order,
// each a text. The clock moves 5 ms at each reading, so every request ends
// within the figures' time budget whatever it asks, and runs the same way
// each time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "brellan/model.h"
#include "engine/base/json.h"
#include "engine/core/solve_json.h"
#include "engine/figures/entry.h"
#include "fuzz/fixture.h"

namespace {

class SteppingClock final : public ov::fig::FigureClock {
 public:
  std::chrono::nanoseconds now() const override { return now_ += std::chrono::milliseconds(5); }

 private:
  mutable std::chrono::nanoseconds now_{0};
};

bool is_figure(const ov::Json& f) {
  if (!fuzzing::has_members(f, {"slug", "title", "svg", "caption"})) return false;
  for (const auto& m : f.members())
    if (!m.second.is_string()) return false;
  return !f.find("svg")->as_string().empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ov::Package& package = brellan::get_model().package;
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  ov::solve_json(package, request);
  const SteppingClock clock;
  const std::string text = ov::fig::figures_request(package, request, clock);
  const ov::JsonParse parsed = ov::parse_json(text);
  if (!parsed.ok() || !parsed.value->is_array() || parsed.value->items().size() > 4) std::abort();
  for (const ov::Json& f : parsed.value->items())
    if (!is_figure(f)) std::abort();
  return 0;
}
