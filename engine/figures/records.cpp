/*
 * Looks up an answer's output by symbol with a linear scan, null if absent.
 */
#include "engine/figures/records.h"

namespace ov::fig {

const OutputEntry* find_output(const std::vector<OutputEntry>& entries, std::string_view symbol) {
  for (const OutputEntry& e : entries) {
    if (e.symbol == symbol) return &e;
  }
  return nullptr;
}

}  // namespace ov::fig
