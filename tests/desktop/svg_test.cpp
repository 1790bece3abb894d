/*
 * Checks how SVG text is prepared and then drawn to RGBA pixels, working up from formatting one
 * coordinate through clamping numbers and attribute values to clipping paths, rewriting a document
 * and rasterising it. The text tests compare exact strings, so they also pin what must be copied
 * unchanged. The raster tests build small documents and look at sizes and single pixels, with a
 * tolerance only where alpha rounding can shift a channel.
 */
#include "desktop/model/svg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tamsel {
namespace {

// The prepared d value of one path element.
std::string prepared_path(std::string_view d, bool dark = false) {
  // The d value must hold no double quote, since the lookup below ends at the next one. Going
  // through the whole document function also tests that the attribute is found.
  const std::string text = prepare_svg_text(R"(<path d=")" + std::string(d) + R"(" />)", dark);
  const std::size_t start = text.find("d=\"") + 3;
  return text.substr(start, text.find('"', start) - start);
}

TEST(FormatCoordinate, TwoDecimalsAtMost) {
  struct Case {
    double x;
    std::string_view text;
  };
  // Trailing zeros are dropped, and a negative value that rounds to zero keeps its sign. Ties
  // follow the stored double: 0.005 is held slightly above and gives 0.01, 2.675 slightly below
  // and gives 2.67.
  const Case cases[] = {{4520, "4520"}, {12.5, "12.5"}, {3.14159, "3.14"}, {-0.001, "-0"}, {0, "0"},
                        {-100000, "-100000"}, {0.005, "0.01"}, {2.675, "2.67"}, {-4000, "-4000"}};
  for (const Case& c : cases) EXPECT_EQ(format_coordinate(c.x), c.text) << c.x;
}

TEST(ClampSvgNumber, Tokens) {
  struct Case {
    std::string_view token, out;
  };
  // Finite numbers are held between -100000 and 100000, overflow becomes 0, and a token that is no
  // complete number, such as 1.2.3 or 1e, passes through as text.
  const Case cases[] = {{"12.5", "12.5"},         {"-250000", "-100000"}, {"1e6", "100000"},
                        {"1e999", "0"},           {"-1e999", "0"},        {"1.2.3", "1.2.3"},
                        {"100000", "100000"},     {"100000.004", "100000"}, {"-12.25", "-12.25"},
                        {"+", "+"},               {"", ""},               {"1e", "1e"}};
  for (const Case& c : cases) {
    std::string token(c.token);
    // The marker shows that the result is appended, not assigned.
    std::string out = ">";
    clamp_svg_number(token, out);
    EXPECT_EQ(out, ">" + std::string(c.out)) << c.token;
    EXPECT_TRUE(token.empty());
  }
}

TEST(ClampAttributeNumbers, SplitsTheValueIntoTokens) {
  struct Case {
    std::string_view value, out;
  };
  // A minus after a digit starts a new number, so 10-250000 is 10 and -250000, while a sign after
  // the exponent's e belongs to the number: 1e+7px is clamped as 1e+7 and keeps its px.
  const Case cases[] = {
      {"250000", "100000"},
      {"-12.25", "-12.25"},
      {"1e400", "0"},
      {"0,0 250000,-3e5 7", "0,0 100000,-100000 7"},
      {"10-250000", "10-100000"},
      {"translate(1e9 2)", "translate(100000 2)"},
      {"1e+7px", "100000px"},
      {"e5", "e5"},
      {"50%", "50%"},
  };
  for (const Case& c : cases) EXPECT_EQ(clamp_attribute_numbers(c.value), c.out) << c.value;
}

TEST(PreparePath, ClipsPolylinesToTheBox) {
  struct Case {
    std::string_view d, out;
  };
  // The expected values show a box with x from -4000 to 4520 and y up to 4340. The line to
  // 10000,5000 meets the right side at 0.452 of its length, where y is 2260. A path wholly outside
  // becomes a bare M0,0, which draws no line.
  const Case cases[] = {
      {"M0,0 L10000,0", "M0,0 L4520,0"},
      {"M-5000,0 L0,0", "M-4000,0 L0,0"},
      {"M5000,5000 L6000,6000 L7000,9000", "M0,0"},
      {"M0,0 L10000,10000", "M0,0 L4340,4340"},
      {"M0,0 L10000,5000", "M0,0 L4520,2260"},
      // Exact clipping: no overflow, no cancellation, no non-finite number.
      {"M0,0 L1e400,0", "M0,0"},
      {"M-1e308,0 L1e308,0", "M-4000,0 L4520,0"},
      {"M-1e300,0 L1e300,0", "M-4000,0 L4520,0"},
      {"M-1e300,-1e300 L1e300,1e300", "M-4000,-4000 L4340,4340"},
      // A non-finite pair lifts the pen and leaves no previous point.
      {"M0,0 L1e400,0 L10,10 L20,20", "M0,0 M10,10 L20,20"},
      // Leaving and re-entering the box starts a new piece.
      {"M0,0 L9000,0 L9000,100 L0,100", "M0,0 L4520,0 M4520,100 L0,100"},
      // Further pairs of a move are lines; the pen carries across commands.
      {"M0,0 5000,0 L5000,10", "M0,0 L4520,0"},
      {"M4000,0L4500.456,0 L4600,0", "M4000,0 L4500.46,0 L4520,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(prepared_path(c.d), c.out) << c.d;
}

TEST(PreparePath, OtherPathsAreCopiedOrClamped) {
  struct Case {
    std::string_view d, out;
  };
  const Case cases[] = {
      // Within the threshold the text is copied byte for byte.
      {"M0.000,0 L  3000,-3000.0", "M0.000,0 L  3000,-3000.0"},
      {"M 1 2 C 3 4 5 6 7 8", "M 1 2 C 3 4 5 6 7 8"},
      {"M1e3-2e3L5,5", "M1e3-2e3L5,5"},
      // Curves, relative commands and odd counts are clamped, not clipped.
      {"M0,0 C1e9,0 0,0 5,5", "M0,0 C100000,0 0,0 5,5"},
      {"m0,0 l1e9,0", "m0,0 l100000,0"},
      {"M0,0 L5000,0 7", "M0,0 L5000,0 7"},
      {"M0,0 L1e9,0 7", "M0,0 L100000,0 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(prepared_path(c.d), c.out) << c.d;
}

TEST(PrepareSvgText, RewritesOnlyTheListedAttributes) {
  struct Case {
    std::string_view in, out;
  };
  // A name counts only in lower case and right after a space, so X, data-x and an x after a
  // newline or tab stay as they are. An unterminated value is copied, while complete attributes
  // before it are still clamped.
  const Case cases[] = {
      {R"(<rect width="1e400" x="250000" y="-12.25"/>)", R"(<rect width="0" x="100000" y="-12.25"/>)"},
      {"<rect\nx=\"250000\" data-x=\"250000\"/>", "<rect\nx=\"250000\" data-x=\"250000\"/>"},
      {"<rect\tx=\"250000\"/>", "<rect\tx=\"250000\"/>"},
      {R"(<polyline points="0,0 3e5,1"/>)", R"(<polyline points="0,0 100000,1"/>)"},
      {R"(<text font-size="250000" X="250000">250000</text>)",
       R"(<text font-size="250000" X="250000">250000</text>)"},
      {R"(<rect x="250000)", R"(<rect x="250000)"},
      {R"(<a x="1e9" y=)", R"(<a x="100000" y=)"},
  };
  for (const Case& c : cases) EXPECT_EQ(prepare_svg_text(c.in, false), c.out) << c.in;
}

TEST(PrepareSvgText, TheDarkThemeLightensThreeGreys) {
  const std::string svg =
      R"(<style>.ovp-axis{stroke:#85828f}</style><line stroke="#85828f" fill="#7f7c8a"/>)"
      R"(<text fill="#8a8794">#85828F</text>)";
  EXPECT_EQ(prepare_svg_text(svg, false), svg);
  // Style rules and attributes are both recoloured, but the match is case-sensitive, so the
  // upper-case grey stays.
  EXPECT_EQ(prepare_svg_text(svg, true),
            R"(<style>.ovp-axis{stroke:#b4b1bf}</style><line stroke="#b4b1bf" fill="#b9b6c4"/>)"
            R"(<text fill="#a19eac">#85828F</text>)");
}

// --- Rasterising ----------------------------------------------------------------------------

std::string document(std::string_view size, std::string_view body) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + std::string(size) + ">" + std::string(body) + "</svg>";
}

std::array<std::uint8_t, 4> pixel(const RasterImage& image, std::uint32_t x, std::uint32_t y) {
  // Rows follow each other without padding, four bytes a pixel: (25, 10) in an image 40 wide
  // starts at (10 * 40 + 25) * 4 = 1700. Nothing checks the range, so x and y must lie inside the
  // image.
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(PrepareSvg, SizeFollowsTheDocumentAndTheScale) {
  const std::string chart = document(R"(width="520" height="340")", "");
  const auto twice = prepare_svg(chart, false, 2.0f);
  const auto once = prepare_svg(chart, false, 1.0f);
  ASSERT_TRUE(twice && once);
  EXPECT_EQ(twice->width, 1040u);
  EXPECT_EQ(twice->height, 680u);
  EXPECT_EQ(once->width, 520u);
  EXPECT_EQ(twice->pixels.size(), std::size_t{1040} * 680 * 4);

  // Each side is scaled, rounded up and capped by itself: 3000 * 2 = 6000 becomes 4096, while 10.2
  // * 2 = 20.4 becomes 21 and does not shrink with the width.
  const auto capped = prepare_svg(document(R"(width="3000" height="10.2")", ""), false, 2.0f);
  ASSERT_TRUE(capped);
  EXPECT_EQ(capped->width, 4096u) << "a side is capped at 4096 pixels";
  EXPECT_EQ(capped->height, 21u) << "rounded up";

  const auto empty = prepare_svg(document(R"(width="0" height="0")", ""), false, 1.0f);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->width, 1u);
  EXPECT_EQ(empty->height, 1u);
}

TEST(PrepareSvg, PixelsAreStraightAlphaRgba) {
  const std::string svg = document(R"(width="40" height="20")",
                                   R"(<rect x="0" y="0" width="10" height="20" fill="#123456"/>)"
                                   R"(<rect x="20" y="0" width="10" height="20" fill="#ff8000" fill-opacity="0.5"/>)");
  const auto image = prepare_svg(svg, false, 1.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 5, 10), (std::array<std::uint8_t, 4>{0x12, 0x34, 0x56, 255}));
  EXPECT_EQ(pixel(*image, 15, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*image, 39, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  // Half opacity is 127.5 of 255, hence the tolerance of 1. Premultiplied red would read about 128
  // instead of 255. Green gets 2, because dividing by an alpha near one half doubles a rounding
  // error.
  const auto half = pixel(*image, 25, 10);
  EXPECT_NEAR(half[3], 128, 1);
  EXPECT_NEAR(half[0], 255, 1) << "colour is not premultiplied";
  EXPECT_NEAR(half[1], 128, 2);
  EXPECT_EQ(half[2], 0);
}

TEST(PrepareSvg, TextThatCannotBeDrawnGivesNoImage) {
  for (const std::string_view text : {"", "not xml at all", "<svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">"}) {
    EXPECT_FALSE(prepare_svg(text, false, 1.0f).has_value()) << text;
  }
}

TEST(PrepareSvg, HugeCoordinatesNeverReachTheRenderer) {
  const std::string svg = document(R"(width="520" height="340")",
                                   R"(<path d="M0,170 L1e300,170" stroke="#000" stroke-width="4"/>)"
                                   R"(<circle cx="1e999" cy="1e9" r="1e400"/>)");
  const auto image = prepare_svg(svg, false, 1.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel(*image, 260, 170)[3], 255) << "the clipped line is drawn";
}

TEST(PrepareSvg, ThreadsDrawAtOnce) {
  const std::string svg = document(R"(width="64" height="32")",
                                   R"(<text x="2" y="20" font-size="14" fill="#85828f">E = m c²</text>)");
  // Sized before the threads start, so that no element moves while each thread writes its own.
  std::vector<std::optional<RasterImage>> images(4);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it; what is captured by reference
  // outlives the threads, which are joined below.
  for (std::size_t i = 0; i < images.size(); ++i)
    threads.emplace_back([&, i] { images[i] = prepare_svg(svg, true, 2.0f); });
  for (std::thread& t : threads) t.join();
  for (const auto& image : images) {
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, images[0]->pixels) << "every thread draws the same picture";
  }
}

}  // namespace
}  // namespace tamsel
