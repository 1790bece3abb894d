/*
 * Turns a drawn figure into a complete SVG document and supplies the escaping and number
 * formatting that SVG text needs. push_figure derives the ids from the figure's place in the list,
 * puts them into the body's clip path, and joins stylesheet, title, description and body. Title
 * and caption are escaped on the way in, while the body goes in as finished markup. The number
 * functions use std::to_chars, so their output does not depend on the locale.
 */
#include "engine/figures/svg.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "engine/base/unicode.h"

namespace ov::fig {

// Adjacent literals join into one string. It is written into the style element without escaping,
// so a rule must not contain "<" or "&".
const std::string_view kStylesheet =
    ".ovp-g{stroke:#8a879455;stroke-width:1}"
    ".ovp-f{fill:none;stroke:#8a8794}"
    ".ovp-t{fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".ovp-l{fill:#7f7c8a;font-size:15px;font-weight:600}"
    ".ovp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".ovp-c2,.ovp-c3,.ovp-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".ovp-c2{stroke:#18a874}"
    ".ovp-c3{stroke:#7a5cf0}"
    ".ovp-c4{stroke:#8a8794;stroke-width:1.8}"
    ".ovp-m{fill:#18a874;stroke:#8a8794;stroke-width:1}"
    ".ovp-mt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".ovp-d{fill:#e0306f}"
    ".ovp-d2{fill:#18a874}"
    ".ovp-d3{fill:#7a5cf0}"
    ".ovp-d4{fill:#8a8794}"
    ".ovp-b{fill:#e0306f99}"
    ".ovp-b2{fill:#18a87499}"
    ".ovp-b3{fill:#7a5cf099}"
    ".ovp-b4{fill:#8a879473}"
    ".ovp-s{fill:#e0306f40}"
    ".ovp-s2{fill:#18a87440}"
    ".ovp-s3{fill:#7a5cf040}"
    ".ovp-s4{fill:#8a879440}"
    ".ovp-bt{fill:#7f7c8a;font-size:13px;font-weight:600}"
    ".ovp-lt{fill:#7f7c8a;font-size:13px}"
    ".ovp-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".ovp-vt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".ovp-hp{fill:#e0306f}"
    ".ovp-hn{fill:#7a5cf0}"
    ".ovp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}";

namespace {

bool allowed_in_xml(char32_t c) {
  // Of the characters below 0x20, just tab, line feed and carriage return pass.
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

// Replaces every occurrence of `from` in `text` by `to`.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Continues after the inserted text, so a replacement that contains the searched text is not
    // replaced again and the loop ends.
    pos += to.size();
  }
}

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  // An eighth more than the input leaves room for some entities; the string still grows if there
  // are more.
  out.reserve(text.size() + text.size() / 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      switch (byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
          if (allowed_in_xml(byte)) {
            out += static_cast<char>(byte);
          } else {
            uni::append_utf8(out, U'\uFFFD');
          }
      }
      continue;
    }
    // A multi-byte character: copied as it is when it is well formed and
    // allowed; an ill-formed byte decodes as U+FFFD.
    const std::size_t start = pos;
    // Moves pos past the bytes it read, so start to pos spans the character's original bytes,
    // which can be copied without encoding it again.
    const char32_t c = uni::next_char(text, pos);
    if (c == U'\uFFFD' || !allowed_in_xml(c)) {
      uni::append_utf8(out, U'\uFFFD');
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

void push_figure(std::string_view caption_tail, std::string_view slug_base,
                 std::vector<SvgFigure>& list, std::optional<DrawnFigure> figure) {
  if (!figure) return;
  std::string caption = std::move(figure->caption);
  caption += caption_tail;
  // The position in the list numbers the ids, so figures must be pushed in display order. With
  // base "b" and one figure already listed, the next gets "ovr-b-2", clip id "ovr-b-2-k" and slug
  // "b-live-2".
  if (list.size() >= kMaxFigures) return;
  const std::string n = std::to_string(list.size() + 1);
  const std::string doc_id = "ovr-" + std::string(slug_base) + "-" + n;
  const std::string clip_id = doc_id + "-k";
  std::string slug = std::string(slug_base) + "-live-" + n;

  // Only the two places where a clipped body names its clip path are
  // replaced; the marker inside escaped text stays text.
  std::string body = std::move(figure->body);
  // The quotes belong to the pattern: xml_escape writes a double quote as &quot;, so text escaped
  // by it cannot match. Definition and reference must receive the same id, or the clipping is
  // lost.
  replace_all(body, "id=\"CLIPID\"", "id=\"" + clip_id + "\"");
  replace_all(body, "url(#CLIPID)", "url(#" + clip_id + ")");

  std::string svg;
  svg.reserve(kStylesheet.size() + body.size() + figure->title.size() + caption.size() + 400);
  // The two aria attributes point at the title and desc elements below, so the "-t" and "-d"
  // endings must match there.
  svg += "<svg class=\"ovp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"";
  svg += doc_id;
  svg += "-t\" aria-describedby=\"";
  svg += doc_id;
  svg +=
      "-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" "
      "font-size=\"12\" width=\"520\" height=\"340\"><style>";
  svg += kStylesheet;
  svg += "</style><title id=\"";
  svg += doc_id;
  svg += "-t\">";
  svg += xml_escape(figure->title);
  svg += "</title><desc id=\"";
  svg += doc_id;
  svg += "-d\">";
  svg += xml_escape(caption);
  svg += "</desc>";
  svg += body;
  svg += "</svg>";

  // The moves come last because the document above is built from the same title and caption. The
  // record keeps both unescaped.
  list.push_back(SvgFigure{std::move(slug), std::move(figure->title), std::move(caption),
                           std::move(svg)});
}

void append_fixed(std::string& out, double x, int decimals) {
  // The largest double has 309 digits before the point; with sign and point that leaves room for
  // 89 decimals.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  // to_chars fails just when the buffer is too small, and "nan" is then written in place of a
  // cut-off number.
  if (res.ec != std::errc()) {
    out += "nan";
    return;
  }
  out.append(buf, res.ptr);
}

// One decimal: 12.34 gives "12.3", and the exact tie 0.25 gives "0.2".
std::string dec1(double x) {
  std::string s;
  append_fixed(s, x, 1);
  return s;
}

std::string dec2(double x) {
  std::string s;
  append_fixed(s, x, 2);
  return s;
}

std::string plain_decimal(double x) {
  char buf[400];
  // Without a precision argument to_chars picks the shortest digits that read back exactly, and
  // the fixed format rules out an exponent. Even the smallest doubles, with over 300 zeros after
  // the point, fit the buffer.
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (res.ec != std::errc()) return "nan";
  return std::string(buf, res.ptr);
}

}  // namespace ov::fig
