#include "engine/figures/measure.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/figures/font_widths.h"
#include "engine/figures/svg.h"
#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

TEST(Measure, AdvanceWidthsOfTheFigureFaces) {
  // DejaVu Sans "A" advances 1401/2048 em, its bold face 1585/2048, the
  // mono face 1233/2048 for every character.
  EXPECT_DOUBLE_EQ(text_width("A", TextStyle{FigureFace::Sans, 2048}), 1401);
  EXPECT_DOUBLE_EQ(text_width("A", TextStyle{FigureFace::Bold, 2048}), 1585);
  EXPECT_DOUBLE_EQ(text_width("Aγ…", TextStyle{FigureFace::Mono, 2048}), 3 * 1233);
  EXPECT_DOUBLE_EQ(text_width("", class_style("ovp-l")), 0);
  // The classes of the stylesheet, and a font-size attribute.
  EXPECT_EQ(class_style("ovp-t").face, FigureFace::Mono);
  EXPECT_EQ(class_style("ovp-t").size, 14);
  EXPECT_EQ(class_style("ovp-l").face, FigureFace::Bold);
  EXPECT_EQ(class_style("ovp-lt").size, 13);
  EXPECT_EQ(class_style("ovp-ht", 9.5).size, 9.5);
  EXPECT_EQ(class_style("other").size, 12);
  // Basic Latin is read straight from the head of the table.
  for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_EQ(kGlyphAdvances[c - 0x20].c, c);
  // A character outside the table is measured wide, never short.
  EXPECT_GE(text_width("\u4E2D", class_style("ovp-lt")), text_width("m", class_style("ovp-lt")));
}

TEST(Measure, FitTextCutsAtAWordWithAnEllipsis) {
  const TextStyle s = class_style("ovp-l");
  const std::string text = "Speed of the source along the line of sight";
  EXPECT_EQ(fit_text(text, s, 1000), text);
  const std::string cut = fit_text(text, s, 150);
  EXPECT_TRUE(cut.ends_with("\u2026"));
  EXPECT_TRUE(text.starts_with(cut.substr(0, cut.size() - 3) + " ")) << cut;
  EXPECT_LE(text_width(cut, s), 150);
  // A separator before the cut goes with it; a first word too wide is cut
  // between characters.
  EXPECT_EQ(fit_text("a = 1; b = 2; c = 3", s, text_width("a = 1; b =", s)), "a = 1; b\u2026");
  // A number keeps its unit: the no-break space between them is no place to cut.
  EXPECT_EQ(fit_text("t = 1.25\u00A0s at v = 0.6\u00A0c", s, text_width("t = 1.25\u00A0s at v", s)),
            "t = 1.25\u00A0s at\u2026");
  const std::string word = fit_text(std::string(40, 'w'), s, 100);
  EXPECT_TRUE(word.starts_with("www") && word.ends_with("\u2026")) << word;
  EXPECT_LE(text_width(word, s), 100);
}

TEST(Measure, AxisLabelsDropTheirNotesBeforeTheUnit) {
  const TextStyle s = class_style("ovp-l");
  EXPECT_EQ(fit_axis_label("Speed (may be written as a fraction of c, e.g. 0.8 c) (m/s)", s, 300), "Speed (m/s)");
  EXPECT_EQ(fit_axis_label("Speed (may be written as a fraction of c, e.g. 0.8 c)", s, 300), "Speed");
  EXPECT_EQ(fit_axis_label("Energy (eV)", s, 300), "Energy (eV)");
  // Too long even without the meaning: the words are cut, the unit kept.
  const std::string long_label = fit_axis_label(
      "Kinetic energy of the incident particle on the low side of the step (seen from the left) (eV)", s, 200);
  EXPECT_TRUE(long_label.ends_with("\u2026 (eV)")) << long_label;
  EXPECT_LE(text_width(long_label, s), 200);
  // Only the notes that stand apart are dropped: the brackets of a formula
  // stay.
  EXPECT_EQ(fit_axis_label("Interval s^2 = (c dt)^2 - dx^2 (of the two events) (m^2)", s, 340),
            "Interval s^2 = (c dt)^2 - dx^2 (m^2)");
  EXPECT_EQ(fit_axis_label("Occupation (E - mu)/kT (in units of kT)", s, 250), "Occupation (E - mu)/kT");
  EXPECT_EQ(fit_axis_label("Momentum of particle 1 (px, py, pz in GeV/c), entry 1", s, 300),
            "Momentum of particle 1, entry 1");
  EXPECT_EQ(fit_axis_label("Fermi wavenumber (3 pi^2 n)^(1/3) (of the gas) (1/m)", s, 430),
            "Fermi wavenumber (3 pi^2 n)^(1/3) (1/m)");
}

TEST(Measure, ShortenedAtAWord) {
  EXPECT_EQ(shorten_at_word("dilated time measured in the frame where the clock moves", 30),
            "dilated time measured in the\u2026");
  EXPECT_EQ(shorten_at_word("short", 30), "short");
  EXPECT_EQ(shorten_at_word("abcdefghij", 5), "abcd\u2026");
}

// The rightmost painted column of a text drawn alone from x = 10.
int ink_right(const std::string& css_class, const std::string& text) {
  const std::string svg = testing::document_of("<text class=\"" + css_class + "\" x=\"10\" y=\"100\">" +
                                               xml_escape(text) + "</text>");
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
  if (handle == nullptr) return -1;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 520, 340);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 520, 340};
  rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int right = -1;
  for (int y = 0; y < 340; ++y)
    for (int x = 0; x < 520; ++x)
      if (data[y * stride + x * 4 + 3] > 40 && x > right) right = x;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return right;
}

// Drawn by the renderer, a text ends where its measured advance says, within
// a few units (the last glyph's side bearing), for every text class. The test
// machine's fonts must be the DejaVu faces the program carries.
TEST(Measure, AgreesWithTheRenderer) {
  for (const char* css_class : {"ovp-l", "ovp-lt", "ovp-mt", "ovp-t", "ovp-bt"}) {
    for (const std::string text : {"Speed of the rod (m/s)", "K_max_eV = 0.6594 eV", "λ′ = 73.43 pm; γ"}) {
      const int right = ink_right(css_class, text);
      const double measured = 10 + text_width(text, class_style(css_class));
      EXPECT_LE(right, measured + 1) << css_class << " " << text;
      EXPECT_GE(right, measured - 6) << css_class << " " << text;
    }
  }
}

}  // namespace
}  // namespace ov::fig
