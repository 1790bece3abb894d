// The compute road as the jobs call it: solving a capability form, drawing the
// figures of a solved request, and drawing one SVG for a theme.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/model_data.h"
#include "desktop/records.h"

namespace tamsel {

// Builds the engine request from the form, solves it on the calling thread,
// fills the explanation and measures the time. May throw.
ComputeResult run_capability(const ModelEntry& entry, const CapabilityForm& form);

// The figures of a solved request, each drawn at the raster scale. May throw.
std::vector<Figure> build_figures(const ModelEntry& entry, std::string_view request_text, bool dark, float scale);

// One SVG drawn for the theme at the raster scale, or none.
std::optional<RasterImage> prepare_svg(std::string_view svg, bool dark, float scale);

}  // namespace tamsel
