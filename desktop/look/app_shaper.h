// Formula text on the application's own fonts (desktop/look/fonts.h): the font of
// each family and size comes from the font registry. Header-only, so the
// typesetting library itself does not depend on the application's objects.
#pragma once

#include <optional>
#include <string_view>

#include "desktop/look/fonts.h"
#include "desktop/math/imgui_text.h"

namespace tamsel::math {

// Measures with the fonts that setup_fonts baked into this atlas (the
// self-test's off-screen context). The atlas must outlive the shaper.
inline ImGuiTextShaper app_text_shaper(const ImFontAtlas& atlas) {
  return ImGuiTextShaper([&atlas](std::string_view family, float size) -> ImFont* {
    const std::optional<FontFamily> f = font_family_named(family);
    return f ? find_font(atlas, *f, size) : nullptr;
  });
}

// Measures with the fonts of the current GUI context (the window's).
inline ImGuiTextShaper app_text_shaper() {
  return ImGuiTextShaper([](std::string_view family, float size) -> ImFont* {
    const std::optional<FontFamily> f = font_family_named(family);
    return f ? find_font(*f, size) : nullptr;
  });
}

}  // namespace tamsel::math
