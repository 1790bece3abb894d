// Plain records that the figure code exchanges: the answer's outputs as the
// figures read them, the pick of one plotted number, a drawn figure before it
// is wrapped into a document, and the finished figure. Everything here is a
// value owned by one figure request; nothing is shared between threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"

namespace ov::fig {

// One output of a solved answer. A unit text of "1" counts as no unit
// wherever a unit is written.
struct OutputEntry {
  std::string symbol;
  std::string unit;
  std::string meaning;
  Json value;
};

// The first entry whose symbol equals `symbol` byte for byte; later entries
// with the same symbol are never consulted.
const OutputEntry* find_output(const std::vector<OutputEntry>& entries, std::string_view symbol);

// One number of the answer that a figure plots: a whole output (a number), or
// entry `index` (0-based) of an output whose value is a list.
struct OutputSelector {
  enum class Kind { Whole, Entry };
  Kind kind = Kind::Whole;
  std::string symbol;
  std::size_t index = 0;  // meaningful for Entry only

  static OutputSelector whole(std::string symbol) { return {Kind::Whole, std::move(symbol), 0}; }
  static OutputSelector entry(std::string symbol, std::size_t index) {
    return {Kind::Entry, std::move(symbol), index};
  }
  bool is_entry() const { return kind == Kind::Entry; }
  friend bool operator==(const OutputSelector&, const OutputSelector&) = default;
};

// What a figure kind draws: an SVG fragment that uses the shared stylesheet
// and plot layout, with its title and caption.
struct DrawnFigure {
  std::string title;
  std::string body;
  std::string caption;
};

// One finished figure: the whole SVG document with its texts.
struct SvgFigure {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
};

}  // namespace ov::fig
