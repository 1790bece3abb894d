// List outputs of an answer read as series of numbers, and the outputs that
// resemble one another closely enough to be drawn as one group.
#pragma once

#include <vector>

#include "engine/figures/records.h"

namespace ov::fig {

// An output whose value is a list of 2 to 400 finite numbers.
struct Series {
  const OutputEntry* entry = nullptr;
  std::vector<double> values;
};

// Every series of the answer, in output order.
std::vector<Series> answer_series(const std::vector<OutputEntry>& outputs);

// `first`, then up to two more series, in order, that resemble it: as many
// values, the same unit text, equally whole, and symbols that share their
// first or last three characters, are equal, or are both shorter than three
// bytes. `first` is one of `series`.
std::vector<const Series*> companion_series(const std::vector<Series>& series, const Series& first);

}  // namespace ov::fig
