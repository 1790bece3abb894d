// Placeholders until the compute road (the form, the engine call, the result
// and the figures) is part of the build. No capability page can be opened
// before it is, so no job reaches these.
#include "desktop/compute.h"

#include <stdexcept>

namespace tamsel {

ComputeResult run_capability(const ModelEntry&, const CapabilityForm&) {
  throw std::logic_error("computing is not part of this build yet");
}

std::vector<Figure> build_figures(const ModelEntry&, std::string_view, bool, float) { return {}; }

std::optional<RasterImage> prepare_svg(std::string_view, bool, float) { return std::nullopt; }

}  // namespace tamsel
