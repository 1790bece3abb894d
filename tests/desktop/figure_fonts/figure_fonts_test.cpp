/*
 * Checks that figure text is drawn with the fonts built into the program and not with those of the
 * system. A global test environment points fontconfig at an empty configuration before the first
 * test, so a font found later must come from the font database held by figure_svg_options. One
 * group of checks asks that database directly for faces and family matches. The others draw a line
 * of SVG text into a pixel buffer and compare buffers, which works because fontconfig's current
 * configuration is shared by the whole process.
 */
#include "desktop/model/figure_fonts.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tamsel {
namespace {

// Hides the system's fonts from this process before fontconfig is first
// used: its configuration file becomes an empty one, so anything that read
// the system configuration would find no font at all.
class HideSystemFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the array must be writable and holds the real
    // directory name afterwards.
    char dir[] = "/tmp/tamsel-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    const std::string file = dir_ + "/fonts.conf";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
    std::fclose(f);
    // Fontconfig looks at these variables when it loads its configuration, so they have to be set
    // before the first call that does so. The cache directory is redirected too, which keeps the
    // user's font cache out of the run.
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
    setenv("FONTCONFIG_PATH", dir_.c_str(), 1);
    setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    std::remove((dir_ + "/fonts.conf").c_str());
    rmdir(dir_.c_str());
  }

 private:
  std::string dir_;
};

// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest owns the object and deletes it.
const auto* const kHide = ::testing::AddGlobalTestEnvironment(new HideSystemFonts);

struct Match {
  std::string family;
  std::string style;
  std::string file;
};

// Asks the font database for its best match, as a text renderer would. A null family leaves the
// name out of the pattern, so the answer is the default face. Both substitution calls must come
// before FcFontMatch: the first applies the configuration's rules, such as family aliases, the
// second fills in the properties still unset.
Match match(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  if (family != nullptr) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfig* config = figure_svg_options().font_db;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  Match m;
  if (found != nullptr) {
    FcChar8* s = nullptr;
    // The returned strings belong to the found pattern, so they are copied into the result before
    // that pattern is destroyed.
    if (FcPatternGetString(found, FC_FAMILY, 0, &s) == FcResultMatch) m.family = reinterpret_cast<char*>(s);
    if (FcPatternGetString(found, FC_STYLE, 0, &s) == FcResultMatch) m.style = reinterpret_cast<char*>(s);
    if (FcPatternGetString(found, FC_FILE, 0, &s) == FcResultMatch) m.file = reinterpret_cast<char*>(s);
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return m;
}

// One line of SVG text, drawn with librsvg as the figures are.
std::vector<unsigned char> render(const std::string& text_attributes) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='40'>"
      "<text x='4' y='28' font-size='20' " +
      text_attributes + ">Tamsel 0.5 Wg ℏ</text></svg>";
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  EXPECT_NE(handle, nullptr);
  // The surface, the viewport and the svg element share the size 240 by 40, so the text is drawn
  // unscaled.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 40);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, 240, 40};
  if (handle != nullptr) {
    EXPECT_TRUE(rsvg_handle_render_document(handle, cr, &viewport, &error));
  }
  cairo_destroy(cr);
  // Pending drawing has to reach the memory before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) * 40);
  cairo_surface_destroy(surface);
  if (handle != nullptr) g_object_unref(handle);
  g_clear_error(&error);
  return pixels;
}

int inked(const std::vector<unsigned char>& pixels) {
  int n = 0;
  // A pixel takes four bytes; on a little-endian machine the byte at offset 3 is its alpha, so
  // this counts pixels that aren't fully transparent.
  for (std::size_t i = 3; i < pixels.size(); i += 4) n += pixels[i] != 0;
  return n;
}

TEST(FigureFontDb, HoldsOnlyTheThreeBuiltInFaces) {
  const FigureSvgOptions& options = figure_svg_options();
  EXPECT_EQ(options.default_family, "DejaVu Sans");
  ASSERT_NE(options.font_db, nullptr);
  EXPECT_EQ(FcConfigGetCurrent(), options.font_db) << "current for the whole process";
  FcFontSet* app = FcConfigGetFonts(options.font_db, FcSetApplication);
  ASSERT_NE(app, nullptr);
  std::set<std::string> faces;
  for (int i = 0; i < app->nfont; ++i) {
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    FcChar8* file = nullptr;
    FcPatternGetString(app->fonts[i], FC_FAMILY, 0, &family);
    FcPatternGetString(app->fonts[i], FC_STYLE, 0, &style);
    FcPatternGetString(app->fonts[i], FC_FILE, 0, &file);
    faces.insert(std::string(reinterpret_cast<char*>(family)) + " " + reinterpret_cast<char*>(style));
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file)).rfind("/proc/self/fd/", 0), 0u) << "from memory";
  }
  EXPECT_EQ(faces, (std::set<std::string>{"DejaVu Sans Book", "DejaVu Sans Bold", "DejaVu Sans Mono Book"}));
  FcFontSet* system = FcConfigGetFonts(options.font_db, FcSetSystem);
  EXPECT_TRUE(system == nullptr || system->nfont == 0) << "no font of the system";
  EXPECT_EQ(&figure_svg_options(), &options) << "built once";
}

TEST(FigureFontDb, GenericFamilies) {
  EXPECT_EQ(match("sans-serif").family, "DejaVu Sans");
  EXPECT_EQ(match("serif").family, "DejaVu Sans");
  EXPECT_EQ(match("monospace").family, "DejaVu Sans Mono");
  EXPECT_EQ(match("system-ui").family, "DejaVu Sans");
  EXPECT_EQ(match("Times New Roman").family, "DejaVu Sans");
  EXPECT_EQ(match("cursive").family, "DejaVu Sans");
  EXPECT_EQ(match(nullptr).family, "DejaVu Sans");
  EXPECT_EQ(match("sans-serif").style, "Book");
}

TEST(FigureFontDb, SvgTextIsDrawnWithTheBuiltInFaces) {
  // Called for its effect: it makes the built-in database current for the process, and render
  // passes no fonts of its own.
  figure_svg_options();
  const auto sans = render("font-family='system-ui, sans-serif'");
  const auto serif = render("font-family='serif'");
  const auto none = render("");
  const auto mono = render("font-family='ui-monospace,Menlo,Consolas,monospace'");
  const auto bold = render("font-family='sans-serif' font-weight='bold'");
  EXPECT_GT(inked(sans), 200) << "text is drawn although the system shows no fonts";
  // Without a font, text would still leave ink (boxes for missing glyphs),
  // but every family would look the same.
  EXPECT_EQ(serif, sans) << "serif text is drawn with DejaVu Sans";
  EXPECT_EQ(none, sans) << "text without a family is drawn with DejaVu Sans";
  EXPECT_GT(inked(mono), 200);
  EXPECT_NE(mono, sans);
  EXPECT_GT(inked(bold), inked(sans)) << "bold sans-serif text uses DejaVu Sans Bold";
}

TEST(FigureFontDb, ThreadsDrawTheSame) {
  figure_svg_options();
  const auto here = render("font-family='sans-serif'");
  std::vector<unsigned char> there;
  std::thread t([&] { there = render("font-family='sans-serif'"); });
  // The join comes before the comparison, so the buffer is complete and no longer shared when it
  // is read.
  t.join();
  EXPECT_EQ(there, here);
}

}  // namespace
}  // namespace tamsel
