// The self-test as the program runs it for "--selftest": the carried models
// with the formulas typeset on the application's fonts. Those fonts are baked
// into an atlas of the self-test's own, without a GUI context, a display or
// OpenGL.
//
// Header-only, like desktop/look/app_shaper.h: the formula typesetting is
// linked into the program, not into the application's objects.
#pragma once

#include <imgui.h>

#include <memory>
#include <optional>

#include "desktop/look/app_shaper.h"
#include "desktop/look/fonts.h"
#include "desktop/math/widgets.h"
#include "desktop/selftest/driver.h"
#include "desktop/selftest/system.h"

namespace tamsel {

// Lays out trees with the application's fonts; the atlas is baked on the
// first call, on the calling thread.
inline SelftestTypeset app_font_typeset() {
  struct Fonts {
    ImFontAtlas atlas;
    std::optional<math::ImGuiTextShaper> shaper;
  };
  auto fonts = std::make_shared<Fonts>();
  return [fonts](const ov::Json& tree, float size) {
    if (!fonts->shaper) {
      setup_fonts(fonts->atlas);
      fonts->shaper.emplace(math::app_text_shaper(fonts->atlas));
    }
    return math::typeset_probe(*fonts->shaper, tree, size);
  };
}

// Runs the self-test of the carried models; the exit code.
inline int selftest() { return run_selftest(builtin_selftest_system(app_font_typeset())); }

}  // namespace tamsel
