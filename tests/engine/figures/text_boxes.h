// The boxes of the texts of an SVG figure, as the figure font lays them out:
// each <text> element's class, font size, anchor, position and rotation give
// the rectangle its glyphs cover. Tests check that no text leaves the figure
// and that no two texts cover each other.
#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/num.h"
#include "engine/figures/measure.h"

namespace ov::fig::testing {

struct TextBox {
  std::string text;
  std::string css_class;
  double left = 0, top = 0, right = 0, bottom = 0;

  bool overlaps(const TextBox& o, double slack = 0.5) const {
    return left < o.right - slack && o.left < right - slack && top < o.bottom - slack && o.top < bottom - slack;
  }
};

inline std::string xml_unescape(std::string s) {
  const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  }
  return s;
}

inline std::optional<std::string> attribute(const std::string& tag, std::string_view name) {
  // Built by appending: GCC 12 takes " " + std::string(...) for an overflow.
  std::string key = " ";
  key += name;
  key += "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  return tag.substr(start, tag.find('"', start) - start);
}

inline double number_of(const std::string& text) { return ov::parse_decimal(text).value_or(0); }

// Every text element of the document, in order.
inline std::vector<TextBox> text_boxes(const std::string& svg) {
  std::vector<TextBox> out;
  static const std::regex kText("<text([^>]*)>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kText); it != std::sregex_iterator(); ++it) {
    const std::string tag = (*it)[1];
    TextBox box;
    box.text = xml_unescape((*it)[2]);
    box.css_class = attribute(tag, "class").value_or("");
    std::optional<double> size;
    if (auto s = attribute(tag, "font-size")) size = number_of(*s);
    const TextStyle style = class_style(box.css_class, size);
    const double w = text_width(box.text, style);
    const std::string anchor = attribute(tag, "text-anchor").value_or("start");
    const double shift = anchor == "middle" ? w / 2 : anchor == "end" ? w : 0;
    double x = number_of(attribute(tag, "x").value_or("0"));
    double y = number_of(attribute(tag, "y").value_or("0"));
    bool turned = false;
    if (auto t = attribute(tag, "transform")) {
      static const std::regex kTranslate(R"(translate\(([-0-9.]+),([-0-9.]+)\)( rotate\(-90\))?)");
      std::smatch m;
      if (std::regex_search(*t, m, kTranslate)) {
        x += number_of(m[1]);
        y += number_of(m[2]);
        turned = m[3].matched;
      }
    }
    if (turned) {  // the baseline runs upwards from (x, y)
      box.left = x - text_ascent(style);
      box.right = x + text_descent(style);
      box.bottom = y + shift;
      box.top = y + shift - w;
    } else {
      box.left = x - shift;
      box.right = x - shift + w;
      box.top = y - text_ascent(style);
      box.bottom = y + text_descent(style);
    }
    out.push_back(std::move(box));
  }
  return out;
}

// The texts and, beside them, the swatches of legends (12 x 10 rectangles),
// which a text must not cover either.
inline std::vector<TextBox> text_and_swatch_boxes(const std::string& svg) {
  std::vector<TextBox> out = text_boxes(svg);
  static const std::regex kSwatch(
      R"re(<rect class="([^"]*)" x="([-0-9.]+)" y="([-0-9.]+)" width="12" height="10"/>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kSwatch); it != std::sregex_iterator(); ++it) {
    TextBox box;
    box.text = "(swatch)";
    box.css_class = (*it)[1];
    box.left = number_of((*it)[2]);
    box.top = number_of((*it)[3]);
    box.right = box.left + 12;
    box.bottom = box.top + 10;
    out.push_back(std::move(box));
  }
  return out;
}

}  // namespace ov::fig::testing
