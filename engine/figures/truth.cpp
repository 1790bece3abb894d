/*
 * Draws truth tables and Karnaugh maps as SVG markup that is appended piece by piece to one string
 * and returned. Both drawing functions put the headline first, stop there when there are too many
 * variables, derive a cell size that fits a fixed drawing area, and then write the cells in order.
 * They share the row numbering of the value columns, so a map position first has to be turned back
 * into a table row. A row beyond the supplied cells is drawn like one that was not computed.
 */
#include "engine/figures/truth.h"

#include <algorithm>
#include <cmath>

#include "engine/base/num.h"
#include "engine/figures/plot.h"
#include "engine/figures/svg.h"
#include "engine/figures/text.h"

namespace ov::fig {

namespace {

// Tables and maps stay far below this; it keeps the row count finite.
constexpr std::size_t kMaxVariables = 16;

std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to, std::string_view sep) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += sep;
    out += parts[i];
  }
  return out;
}

// Minus zero compares equal to zero and takes the zero class too; a NaN falls in the other class.
std::string_view value_class(double v) { return v == 0 ? "ovp-b4" : "ovp-b"; }

}  // namespace

std::string bit_text(std::uint64_t value, unsigned high, unsigned low) {
  std::string out;
  // The loop variable stays one above the bit it prints, so low = 0 ends the loop without wrapping
  // below zero. Bits from 64 up print as 0, since shifting a 64-bit value that far is undefined.
  // bit_text(6, 3, 0) gives 110.
  for (unsigned bit = high; bit > low; --bit) {
    const unsigned b = bit - 1;
    out += (b < 64 && ((value >> b) & 1U)) ? '1' : '0';
  }
  return out;
}

std::string draw_truth_table(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ring, std::string_view headline) {
  std::string body;
  draw_headline(body, headline);
  const std::size_t n = variables.size();
  // Tested before the shift that computes the row count; the caller then gets the headline alone.
  if (n > kMaxVariables) return body;
  const std::size_t rows = std::size_t{1} << n;
  const std::size_t cols = n + columns.size();
  if (cols == 0) return body;

  // The rows share 300 units but grow no taller than 24: four variables make 17 rows of about
  // 17.6, three make 9 rows of 24.
  const double h = std::min(300.0 / static_cast<double>(rows + 1), 24.0);
  const double w = std::min(440.0 / static_cast<double>(cols), 72.0);
  const double table_height = h * static_cast<double>(rows + 1);
  const double table_width = static_cast<double>(cols) * w;
  const double y0 = (300 - table_height) * 0.5 + 34;
  const double x0 = (520 - table_width) * 0.5;
  const double a = 0.72 * h;
  const std::string font = plain_decimal(std::clamp(a, 8.0, 14.0));
  // A column of 72 units has room for 10 characters (72 / 6.8, rounded down). The lower bound of 3
  // is the least length shorten accepts.
  const std::size_t header_limit = std::max<std::size_t>(3, static_cast<std::size_t>(std::floor(w / 6.8)));

  // Leaves the element open: the caller has to append the content and the closing tag.
  auto text_open = [&](std::string_view cls, double x, double y) {
    body += "<text class=\"";
    body += cls;
    body += "\" x=\"" + dec1(x) + "\" y=\"" + dec1(y) + "\" text-anchor=\"middle\" font-size=\"" + font + "\">";
  };

  for (std::size_t j = 0; j < cols; ++j) {
    const std::string& name = j < n ? variables[j] : columns[j - n].name;
    text_open("ovp-bt", (static_cast<double>(j) + 0.5) * w + x0, y0 + a);
    // Shortened before escaping, so the cut cannot split an escaped character.
    body += xml_escape(shorten(name, header_limit)) + "</text>";
  }

  const double X = x0 + static_cast<double>(n) * w;
  body += "<line class=\"ovp-g\" x1=\"" + dec1(X) + "\" y1=\"" + dec1(y0) + "\" x2=\"" + dec1(X) + "\" y2=\"" +
          dec1(y0 + table_height) + "\"/><line class=\"ovp-g\" x1=\"" + dec1(x0) + "\" y1=\"" + dec1(y0 + h) +
          "\" x2=\"" + dec1(x0 + table_width) + "\" y2=\"" + dec1(y0 + h) + "\"/>";

  for (std::size_t r = 0; r < rows; ++r) {
    const double yr = static_cast<double>(r + 1) * h + y0;
    for (std::size_t i = 0; i < n; ++i) {
      text_open("ovp-t", (static_cast<double>(i) + 0.5) * w + x0, yr + a);
      body += ((r >> (n - 1 - i)) & 1U) ? '1' : '0';
      body += "</text>";
    }
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const double cx = static_cast<double>(j) * w + X;
      const auto& cells = columns[j].cells;
      if (r < cells.size() && cells[r].computed) {
        const double v = cells[r].value;
        body += "<rect class=\"";
        body += value_class(v);
        body += "\" x=\"" + dec1(cx + 3) + "\" y=\"" + dec1(yr + 1) + "\" width=\"" + dec1(w - 6) +
                "\" height=\"" + dec1(h - 2) + "\"/>";
        text_open("ovp-bt", cx + 0.5 * w, yr + a);
        body += xml_escape(format_number(v, 4)) + "</text>";
      } else {
        text_open("ovp-t", cx + 0.5 * w, yr + a);
        body += "-</text>";
      }
    }
    if (ring && *ring == r) {
      body += "<rect class=\"ovp-k\" x=\"" + dec1(x0 - 2) + "\" y=\"" + dec1(yr) + "\" width=\"" +
              dec1(table_width + 4) + "\" height=\"" + dec1(h) + "\"/>";
    }
  }
  return body;
}

std::string draw_karnaugh_map(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells,
                              std::optional<std::size_t> ring, std::string_view headline) {
  std::string body;
  draw_headline(body, headline);
  const std::size_t n = variables.size();
  if (n > kMaxVariables) return body;
  const std::size_t rb = n / 2;
  const std::size_t cb = n - rb;
  const std::size_t R = std::size_t{1} << rb;
  const std::size_t C = std::size_t{1} << cb;

  // The tightest of width, height and 48 wins: five variables give 8 columns by 4 rows and s =
  // 47.5, six give 8 by 8 and s = 30.
  const double s = std::min({380.0 / static_cast<double>(C), 240.0 / static_cast<double>(R), 48.0});
  const double f = std::clamp(0.4 * s, 8.0, 14.0);
  const std::string font = plain_decimal(f);
  const double x0 = (380 - static_cast<double>(C) * s) * 0.5 + 120;
  const std::string size = dec1(s - 2);

  body += "<text class=\"ovp-l\" x=\"" + dec1(x0 + static_cast<double>(C) * s * 0.5) +
          "\" y=\"48\" text-anchor=\"middle\">" + xml_escape(join(variables, rb, n, " ")) +
          "</text><text class=\"ovp-l\" x=\"" + dec1(x0 - 40) + "\" y=\"68.0\" text-anchor=\"end\">" +
          xml_escape(join(variables, 0, rb, " ")) + "</text>";

  for (std::size_t c = 0; c < C; ++c) {
    body += "<text class=\"ovp-lt\" x=\"" + dec1((static_cast<double>(c) + 0.5) * s + x0) +
            "\" y=\"68.0\" text-anchor=\"middle\">" + bit_text(c ^ (c >> 1), static_cast<unsigned>(cb), 0) +
            "</text>";
  }
  for (std::size_t k = 0; k < R; ++k) {
    const std::size_t gk = k ^ (k >> 1);
    const double y = static_cast<double>(k) * s + 74;
    body += "<text class=\"ovp-lt\" x=\"" + dec1(x0 - 6) + "\" y=\"" + dec1(y + 0.5 * s + 4) +
            "\" text-anchor=\"end\">" + bit_text(gk, static_cast<unsigned>(rb), 0) + "</text>";
    for (std::size_t c = 0; c < C; ++c) {
      // The Gray codes of row and column join into the truth-table row. With n = 5, k = 2 and c =
      // 3 the codes are 11 and 010, so the cell shows row 11010 = 26.
      const std::size_t index = (gk << cb) | (c ^ (c >> 1));
      const double x = static_cast<double>(c) * s + x0;
      if (index < cells.size() && cells[index].computed) {
        const double v = cells[index].value;
        body += "<rect class=\"";
        body += value_class(v);
        body += "\" x=\"" + dec1(x) + "\" y=\"" + dec1(y) + "\" width=\"" + size + "\" height=\"" + size +
                "\"/><text class=\"ovp-bt\" x=\"" + dec1(x + 0.5 * s - 1) + "\" y=\"" +
                dec1(y + 0.5 * s + 0.35 * f) + "\" text-anchor=\"middle\" font-size=\"" + font + "\">" +
                xml_escape(format_number(v, 4)) + "</text>";
      } else {
        body += "<rect class=\"ovp-f\" x=\"" + dec1(x) + "\" y=\"" + dec1(y) + "\" width=\"" + size +
                "\" height=\"" + size + "\"/>";
      }
      // Compared with the table row, not the position on the map. The ring starts 2 units before
      // the cell and is s + 2 wide, which leaves 2 units around the filled square of s - 2.
      if (ring && *ring == index) {
        const std::string ring_size = dec1(s + 2);
        body += "<rect class=\"ovp-k\" x=\"" + dec1(x - 2) + "\" y=\"" + dec1(y - 2) + "\" width=\"" +
                ring_size + "\" height=\"" + ring_size + "\"/>";
      }
    }
  }
  return body;
}

}  // namespace ov::fig
