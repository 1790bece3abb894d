// The typesetting probe as the program runs it: trees laid out on the
// application's fonts, baked into an atlas of the self-test's own without a
// GUI context.
#include <gtest/gtest.h>
#include <imgui.h>

#include "desktop/selftest/main.h"
#include "engine/base/json.h"

namespace {

ov::Json J(std::string_view text) { return *ov::parse_json(text).value; }

TEST(SelftestTypeset, LaysOutOnTheApplicationFontsWithoutAGuiContext) {
  const tamsel::SelftestTypeset typeset = tamsel::app_font_typeset();
  auto laid_out = typeset(J(R"j(["i", "x"])j"), tamsel::kFormulaProbeSize);
  ASSERT_TRUE(std::holds_alternative<tamsel::math::ProbeMetrics>(laid_out));
  EXPECT_GT(std::get<tamsel::math::ProbeMetrics>(laid_out).width, 0.0f);
  EXPECT_TRUE(std::holds_alternative<std::string>(typeset(J(R"j(["no such node", 1])j"), tamsel::kConditionProbeSize)));
  EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
