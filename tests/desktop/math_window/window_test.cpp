// Formulas in a real window: opens a GLFW window with an OpenGL 3 context,
// draws a formula block (E0 = m c^2), a fraction, a root and a condition
// row, and beside them the formulas of the built-in description; reads the
// frame back and checks that ink landed where the formulas were allocated.
// Fails when no display is available: CTest runs it under xvfb-run.
//
// TAMSEL_MATH_SHOT=<file.ppm> also writes the frame as a PPM image;
// TAMSEL_MATH_HOLD=<seconds> keeps the window on screen that long (for an
// outside screenshot).
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "data/embedded.h"
#include "desktop/math/imgui_text.h"
#include "desktop/math/tree.h"
#include "desktop/math/widgets.h"
#include "engine/base/json.h"

namespace {

using namespace tamsel::math;

// Reports a parse error as a test failure but still returns a default Json, so the caller can go
// on instead of reading an empty value.
ov::Json J(std::string_view text) {
  ov::JsonParse p = ov::parse_json(text);
  EXPECT_TRUE(p.ok()) << text;
  return p.ok() ? *p.value : ov::Json();
}

// All three channels lie below 128, so dark() below counts this ink. The bullet's red is 0xe0 =
// 224, so a bullet alone never counts as formula ink.
constexpr std::uint32_t kInk = IM_COL32(0x1d, 0x1b, 0x26, 0xff);     // light theme text
constexpr std::uint32_t kBullet = IM_COL32(0xe0, 0x30, 0x6f, 0xff);  // light theme accent

// An item's rectangle in ImGui coordinates, with y growing downwards from the top left corner.
struct Region {
  ImVec2 min, max;
};

TEST(FormulaWindow, DrawsFormulasOnScreen) {
  const char* display = std::getenv("DISPLAY");
  // FAIL returns from the test at once. Nothing has been created yet, so there is nothing to
  // release.
  if (display == nullptr || *display == '\0') FAIL() << "no display: run under xvfb-run";
  if (!glfwInit()) FAIL() << "no windowing system";
  // Hints affect only windows created after them, so they come before glfwCreateWindow. Version
  // 3.0 pairs with the GLSL 130 given to the renderer below.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  const int W = 1100, H = 760;
  GLFWwindow* window = glfwCreateWindow(W, H, "Tamsel formulas", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    FAIL() << "no OpenGL 3 window";
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(0);

  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No layout file is read or written, so window positions come from this code alone and do not
  // vary between runs.
  io.IniFilename = nullptr;
  ImGui::StyleColorsLight();
  // The fonts have to be in the atlas before the first frame, when the renderer uploads it as a
  // texture.
  auto book = std::make_unique<FormulaFontBook>(
      *io.Fonts, std::vector<float>{10.5f, 15.5f, 21.0f, 36.75f}, 2);
  io.FontDefault = book->font("prose", 15.5f);
  ImGuiTextShaper shaper(book->lookup());
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 130");

  // A stand-by tree for builds without a description; the built-in formula replaces it below when
  // there is one.
  ov::Json rest_energy = J(R"j(["g", [["_", ["i", "E"], ["g", [["n", "0"]]]], ["o", "="],
      ["i", "m"], ["^", ["i", "c"], ["g", [["n", "2"]]]]]])j");
  // The built-in description's formulas, shown beside the samples.
  struct Cap {
    std::string key;
    std::optional<ov::Json> math;
    std::vector<ov::Json> conditions;
    // Matched to conditions by position, with nullopt where a condition has no tree.
    std::vector<std::optional<ov::Json>> cond_math;
  };
  std::vector<Cap> caps;
  if (const std::string_view doc = ov::data::file("description.json"); !doc.empty()) {
    ov::JsonParse parsed = ov::parse_json(doc);
    ASSERT_TRUE(parsed.ok());
    if (const ov::Json* all = parsed.value->find("caps"); all != nullptr && all->is_object()) {
      for (const auto& [key, cap] : all->members()) {
        Cap c{key, std::nullopt, {}, {}};
        if (const ov::Json* m = cap.find("math"); m != nullptr && !m->is_null()) c.math = *m;
        if (const ov::Json* list = cap.find("conditions"); list != nullptr && list->is_array())
          c.conditions = list->items();
        // A null entry is stored as nullopt, not skipped; dropping it would shift the later trees
        // onto the wrong conditions.
        if (const ov::Json* list = cap.find("cond_math"); list != nullptr && list->is_array())
          for (const ov::Json& t : list->items())
            c.cond_math.push_back(t.is_null() ? std::nullopt : std::optional<ov::Json>(t));
        if (key == "rest_energy" && c.math) rest_energy = *c.math;
        caps.push_back(std::move(c));
      }
    }
  }
  const ov::Json lorentz = J(R"j(["g", [["i", "γ"], ["o", "="], ["f", ["n", "1"],
      ["q", ["g", [["n", "1"], ["o", "−"], ["f", ["^", ["i", "v"], ["n", "2"]],
                                              ["^", ["i", "c"], ["n", "2"]]]]]]]]])j");
  const ov::Json more = J(R"j(["g", [["i", "x"], ["o", "="], ["f", ["g", [["o", "−"], ["i", "b"],
      ["o", "±"], ["q", ["g", [["^", ["i", "b"], ["n", "2"]], ["o", "−"], ["n", "4"], ["i", "a"],
      ["i", "c"]]]]]], ["g", [["n", "2"], ["i", "a"]]]], ["s", 1.0],
      ["L", "∑", ["g", [["i", "n"], ["o", "="], ["n", "1"]]], ["i", "N"]],
      ["^", ["i", "n"], ["n", "2"]], ["s", 1.0],
      ["m", [[["n", "0"], ["n", "1"]], [["n", "1"], ["n", "0"]]], "(", ")", "c"], ["s", 1.0],
      ["a", "vec", ["i", "p"]], ["o", "="], ["d", "[", "]", ["f", ["i", "h"], ["i", "λ"]]]]])j");
  const ov::Json condition = J(R"j(["g", [["i", "m"], ["o", ">"], ["n", "0"]]])j");
  // The same formula as flat text runs: style 2 marks the lowered 0, style 1 the raised 2, and
  // style 0 ordinary text.
  const EqRun eq_runs[] = {{"E", 0}, {"0", 2}, {" = m c", 0}, {"2", 1}};

  std::vector<Region> regions;
  const char* hold_env = std::getenv("TAMSEL_MATH_HOLD");
  // Text that is not a number gives 0 from atof, and the loop then ends as soon as the frame has
  // been read.
  const double hold = hold_env != nullptr ? std::atof(hold_env) : 0.0;
  const auto start = std::chrono::steady_clock::now();
  std::vector<unsigned char> pixels(static_cast<std::size_t>(W) * H * 4);
  int fb_w = W, fb_h = H;
  for (int frame = 0;; ++frame) {
    glfwPollEvents();
    // The backends go first because they pass on the display size and input that ImGui::NewFrame
    // uses.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("Formulas", nullptr, ImGuiWindowFlags_NoDecoration);
    // Emptied each frame, so after the loop the rectangles belong to the same frame as the pixels
    // last read.
    regions.clear();
    ImGui::BeginChild("samples", ImVec2(500, 0));
    // Reads the rectangle of the last submitted item, so it has to be called directly after the
    // formula it is meant to record.
    auto remember = [&] { regions.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}); };
    ImGui::TextUnformatted("Rest energy (mass-energy equivalence)");
    show_formula_block(shaper, &rest_energy, eq_runs, kInk);
    remember();
    ImGui::TextUnformatted("Lorentz factor");
    show_formula_block(shaper, &lorentz, {}, kInk);
    remember();
    ImGui::TextUnformatted("More shapes");
    show_formula_block(shaper, &more, {}, kInk);
    remember();
    ImGui::TextUnformatted("Holds when");
    show_condition_formula(shaper, kInk, kBullet, &condition, J("\"m > 0\""));
    remember();
    // Without a tree the condition is drawn from its text. This row is not remembered, which
    // leaves five regions: three blocks, one condition and the \"eq\" text.
    show_condition_formula(shaper, kInk, kBullet, nullptr, J("\"v < c\""));
    ImGui::TextUnformatted("The \"eq\" text of rest_energy:");
    show_formula_block(shaper, nullptr, eq_runs, kInk);
    remember();
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("description");
    if (caps.empty()) ImGui::TextUnformatted("This build carries no description.");
    for (const Cap& c : caps) {
      ImGui::TextDisabled("%s", c.key.c_str());
      show_formula_block(shaper, c.math ? &*c.math : nullptr, std::span<const EqRun>(), kInk);
      for (std::size_t i = 0; i < c.conditions.size(); ++i) {
        // A position past the end of cond_math, or one holding nullopt, gives no tree, and the
        // condition's text is shown.
        const ov::Json* tree = i < c.cond_math.size() && c.cond_math[i] ? &*c.cond_math[i] : nullptr;
        // A malformed tree is dropped in the same way, before it can be laid out.
        if (tree != nullptr && check_math_node(*tree)) tree = nullptr;
        show_condition_formula(shaper, kInk, kBullet, tree, c.conditions[i]);
      }
    }
    ImGui::EndChild();
    ImGui::End();
    ImGui::Render();
    // The framebuffer can differ from the window size on scaled displays, so the viewport and the
    // pixel buffer follow it.
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The first three frames let ImGui settle its layout. The read comes before the swap, after
    // which the back buffer's contents are undefined.
    if (frame >= 3) {
      pixels.resize(static_cast<std::size_t>(fb_w) * fb_h * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, fb_w, fb_h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glfwSwapBuffers(window);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At least four frames are drawn (0 to 3), and more until the hold time is over.
    if (frame >= 3 && elapsed >= hold) break;
    if (frame >= 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Dark ink inside each formula's rectangle (rows read bottom-up).
  auto dark = [&](int x, int y) {
    // OpenGL returns the bottom row first, so y is flipped: with a height of 760, y = 10 is found
    // in row 749.
    const unsigned char* p = &pixels[(static_cast<std::size_t>(fb_h - 1 - y) * fb_w + x) * 4];
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  };
  // Stops here on a mismatch, since the bar check below indexes regions[1].
  ASSERT_EQ(regions.size(), 5u);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    int ink = 0;
    for (int y = static_cast<int>(regions[i].min.y); y < static_cast<int>(regions[i].max.y) && y < fb_h; ++y)
      for (int x = static_cast<int>(regions[i].min.x); x < static_cast<int>(regions[i].max.x) && x < fb_w; ++x)
        ink += dark(x, y);
    EXPECT_GT(ink, 20) << "formula " << i;
  }
  // The fraction bar of the Lorentz factor: a dark horizontal run of pixels.
  int longest = 0;
  for (int y = static_cast<int>(regions[1].min.y); y < static_cast<int>(regions[1].max.y); ++y) {
    int run = 0;
    for (int x = static_cast<int>(regions[1].min.x); x < static_cast<int>(regions[1].max.x); ++x) {
      // A light pixel resets the count, so only unbroken runs grow: dark, dark, light, dark counts
      // 1, 2, 0, 1 and leaves longest at 2.
      run = dark(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GT(longest, 60);

  if (const char* shot = std::getenv("TAMSEL_MATH_SHOT")) {
    if (FILE* f = std::fopen(shot, "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", fb_w, fb_h);
      // PPM stores the top row first, hence the walk from the last row down. Three of the four
      // bytes are written, leaving out alpha, which P6 has no place for.
      for (int y = fb_h - 1; y >= 0; --y)
        for (int x = 0; x < fb_w; ++x)
          std::fwrite(&pixels[(static_cast<std::size_t>(y) * fb_w + x) * 4], 1, 3, f);
      std::fclose(f);
    }
  }

  // The backends shut down while the ImGui context and the OpenGL context they use still exist.
  // The font book goes after the ImGui context, and the window before GLFW itself.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(context);
  book.reset();
  glfwDestroyWindow(window);
  glfwTerminate();
}

}  // namespace
