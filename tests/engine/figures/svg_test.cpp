/*
 * Checks how a drawn body becomes a complete SVG document, and the text helpers this rests on.
 * push_figure numbers a figure by its place in the list, derives the ids and the slug from that
 * number, joins the caption with the tail, and inserts the stylesheet and the escaped texts. The
 * list is the state that successive calls share, so the order of the pushes decides the ids. Some
 * tests compare exact text, and others have the result parsed as a check on the escaping.
 */
#include "engine/figures/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/figures/render_check.h"

namespace ov::fig {
namespace {

// The stylesheet is copied into each document, so its exact size is pinned. A change to one rule
// has to update the length here, and an added rule the count of closing braces as well.
TEST(Stylesheet, ThirtyRulesWithoutWhiteSpace) {
  EXPECT_EQ(kStylesheet.size(), 1230u);
  EXPECT_EQ(std::count(kStylesheet.begin(), kStylesheet.end(), '}'), 30);
  EXPECT_EQ(kStylesheet.find_first_of(" \n\t"), std::string_view::npos);
  EXPECT_TRUE(kStylesheet.starts_with(".ovp-g{stroke:#8a879455;stroke-width:1}.ovp-f{"));
  EXPECT_TRUE(kStylesheet.ends_with(".ovp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}"));
  EXPECT_EQ(kStylesheet.find("CLIPID"), std::string_view::npos);
}

TEST(PushFigure, WholeDocumentOfOneFigure) {
  std::vector<SvgFigure> list;
  // The tail starts with its own space because it is joined directly to the caption.
  push_figure(" Your inputs: m = 2.", "kinetic-energy", list, DrawnFigure{"T", "<g/>", "Cap."});
  ASSERT_EQ(list.size(), 1u);
  const std::string expected =
      "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"ovr-kinetic-energy-1-t\" "
      "aria-describedby=\"ovr-kinetic-energy-1-d\" xmlns=\"http://www.w3.org/2000/svg\" "
      "font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>" +
      std::string(kStylesheet) +
      "</style><title id=\"ovr-kinetic-energy-1-t\">T</title><desc id=\"ovr-kinetic-energy-1-d\">Cap. Your "
      "inputs: m = 2.</desc><g/></svg>";
  EXPECT_EQ(list[0].svg, expected);
  // The slug says live before the position, while the ids inside the document use the ovr- prefix
  // and no such word.
  EXPECT_EQ(list[0].slug, "kinetic-energy-live-1");
  EXPECT_EQ(list[0].title, "T");
  EXPECT_EQ(list[0].caption, "Cap. Your inputs: m = 2.");
}

TEST(PushFigure, PositionsIdsAndTheLimitOfFour) {
  std::vector<SvgFigure> list;
  const std::string body = "<clipPath id=\"CLIPID\"><rect/></clipPath><g clip-path=\"url(#CLIPID)\"></g>";
  push_figure("", "two-input", list, DrawnFigure{"a", body, "x"});
  // An empty figure takes no position, so b becomes figure 2 and c figure 3.
  push_figure("", "two-input", list, std::nullopt);  // no hole in the positions
  EXPECT_EQ(list.size(), 1u);
  push_figure("", "two-input", list, DrawnFigure{"b", body, "y"});
  push_figure("", "two-input", list, DrawnFigure{"c", body, "z"});
  ASSERT_EQ(list.size(), 3u);
  const SvgFigure& third = list[2];
  EXPECT_EQ(third.slug, "two-input-live-3");
  EXPECT_NE(third.svg.find("aria-labelledby=\"ovr-two-input-3-t\""), std::string::npos);
  EXPECT_NE(third.svg.find("<desc id=\"ovr-two-input-3-d\">z</desc>"), std::string::npos);
  EXPECT_NE(third.svg.find("<clipPath id=\"ovr-two-input-3-k\">"), std::string::npos);
  EXPECT_NE(third.svg.find("clip-path=\"url(#ovr-two-input-3-k)\""), std::string::npos);
  EXPECT_EQ(third.caption, "z");  // an empty tail leaves the caption alone

  push_figure("", "two-input", list, DrawnFigure{"d", "", ""});
  // The list already holds four figures, so this one is dropped without an error and d stays last.
  push_figure("", "two-input", list, DrawnFigure{"e", "", ""});
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.back().title, "d");
}

TEST(PushFigure, ClipMarkerOnlyWhereTheClipPathIsNamed) {
  std::vector<SvgFigure> list;
  // The marker text inside escaped user text stays as the user wrote it.
  const std::string body = "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
                           "<g clip-path=\"url(#CLIPID)\"><text>CLIPID &quot;CLIPID&quot;</text></g>";
  // The marker is replaced where it is an id or a clip-path reference. Quotes in user text arrive
  // as &quot;, so the quoted marker in the text element does not look like an id value.
  push_figure("", "b", list, DrawnFigure{"t", body, "c"});
  const std::string& svg = list[0].svg;
  EXPECT_NE(svg.find("<clipPath id=\"ovr-b-1-k\">"), std::string::npos);
  EXPECT_NE(svg.find("<g clip-path=\"url(#ovr-b-1-k)\">"), std::string::npos);
  EXPECT_NE(svg.find("<text>CLIPID &quot;CLIPID&quot;</text>"), std::string::npos);
  // A body without the marker is inserted unchanged.
  push_figure("", "b", list, DrawnFigure{"t", "<path d=\"M1,1\"/>", "c"});
  EXPECT_TRUE(list[1].svg.ends_with("</desc><path d=\"M1,1\"/></svg>"));
}

TEST(PushFigure, TitleEscapedInsideTheDocumentOnly) {
  std::vector<SvgFigure> list;
  const std::string title = "a & b < c > d \"e\" 'f'";
  // XML 1.0 does not allow the control character U+0001, not even as a character reference, so the
  // document gets U+FFFD in its place.
  push_figure("", "s", list, DrawnFigure{title, "<g/>", "x\x01y"});
  EXPECT_EQ(list[0].title, title);
  EXPECT_EQ(list[0].caption, "x\x01y");  // the plain texts stay as they are
  // The apostrophe may stay as it is, since the attributes here are written in double quotes.
  EXPECT_NE(list[0].svg.find(">a &amp; b &lt; c &gt; d &quot;e&quot; 'f'</title>"), std::string::npos);
  EXPECT_NE(list[0].svg.find(">x\xEF\xBF\xBDy</desc>"), std::string::npos);
  const auto r = testing::render_svg(list[0].svg);
  EXPECT_TRUE(r.parsed) << r.error;
}

TEST(XmlEscape, Table) {
  // in is a std::string so that a case can hold a NUL: the length 7 covers nul, the zero byte and
  // end, where a C string would stop after three. The expected text is split before end because e
  // is a hex digit and would be read into the escape.
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a&b", "a&amp;b"},
      {"&amp;", "&amp;amp;"},  // an entity is escaped once more
      {"<tag attr=\"v\">", "&lt;tag attr=&quot;v&quot;&gt;"},
      {"it's", "it's"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("nul\0end", 7), "nul\xEF\xBF\xBD" "end"},
      {"\x01\x08\x0B\x0C\x0E\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", "\xEF\xBF\xBD|\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
      {"\xC3\x9F\xCE\xB1\xE2\x86\x92\xF0\x9F\x98\x80", "\xC3\x9F\xCE\xB1\xE2\x86\x92\xF0\x9F\x98\x80"},
      {"bad\xFFutf", "bad\xEF\xBF\xBDutf"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
}

TEST(XmlEscape, EveryEscapedTextParses) {
  std::string all;
  // Covers the ASCII range, NUL included. Bytes from 0x80 on are not valid UTF-8 by themselves, so
  // chosen sequences are added below.
  for (int c = 0; c < 0x80; ++c) all += static_cast<char>(c);
  all += "\xEF\xBF\xBE\xEF\xBF\xBF\xC0\x80\xED\xA0\x80";  // U+FFFE, U+FFFF, overlong and surrogate forms
  // The text is used both as an attribute value and as element content, because a bare quote would
  // break the first and a bare < either.
  const std::string body = "<text x=\"10\" y=\"20\" data-t=\"" + xml_escape(all) + "\">" + xml_escape(all) + "</text>";
  const auto r = testing::render_svg(testing::document_of(body, all, all));
  EXPECT_TRUE(r.parsed) << r.error;
  EXPECT_TRUE(r.rendered) << r.error;
}

TEST(NumberText, FixedDecimalsAndFontSizes) {
  // Exact ties go to the even digit: 0.25 gives 0.2 and 161.75 gives 161.8. 0.35 gives 0.3 because
  // its double lies just below 0.35. The sign stays even when the digits round to zero.
  const struct {
    double x;
    const char* one;
    const char* two;
  } cases[] = {
      {44, "44.0", "44.00"},   {0.25, "0.2", "0.25"},    {0.35, "0.3", "0.35"},     {0.125, "0.1", "0.12"},
      {-0.04, "-0.0", "-0.04"}, {-0.0, "-0.0", "-0.00"}, {161.75, "161.8", "161.75"}, {1e6, "1000000.0", "1000000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dec1(c.x), c.one) << c.x;
    EXPECT_EQ(dec2(c.x), c.two) << c.x;
  }
  // plain_decimal drops a zero fraction but does not round: the products below keep the digits of
  // their doubles.
  EXPECT_EQ(plain_decimal(14.0), "14");
  EXPECT_EQ(plain_decimal(9.6), "9.6");
  EXPECT_EQ(plain_decimal(17.647058823529413 * 0.72), "12.705882352941178");
  EXPECT_EQ(plain_decimal(32.833333333333336 * 0.32), "10.506666666666668");
}

}  // namespace
}  // namespace ov::fig
