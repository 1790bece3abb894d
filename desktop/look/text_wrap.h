// Line breaks of running text. A line ends only at an ASCII space or a
// newline: never after the '.' or ',' inside a number ("1.25", "2.945e+08")
// and never at a no-break space (U+00A0, which joins a number to its unit).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

// The width of a piece of text in the current font.
using TextWidth = std::function<float(std::string_view)>;

// The lines of text at most width wide, as views into text, without the
// spaces they were broken at. A word wider than a line is cut between
// characters, outside a number where the number fits on a line.
std::vector<std::string_view> wrap_lines(std::string_view text, float width, const TextWidth& measure);
// The same lines joined by newlines, to be drawn without the toolkit's wrap.
std::string wrap_text(std::string_view text, float width, const TextWidth& measure);

}  // namespace tamsel
