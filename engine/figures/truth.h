// Drawing of truth tables (1 to 4 variables) and Karnaugh maps of one value
// column (5 or 6 variables). Variable i is bit n-1-i of a row index: the
// first variable is the most significant bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::fig {

// One value of a truth-table column; a cell that was not computed is drawn as
// missing.
struct TruthCell {
  bool computed = false;
  double value = 0;
};

struct TruthColumn {
  std::string name;
  std::vector<TruthCell> cells;  // one per row, in row order
};

// The bits of `value` from bit high - 1 down to bit low, one '0' or '1' each.
std::string bit_text(std::uint64_t value, unsigned high, unsigned low);

// A truth table: a header row with the variables and the column names, then
// one row per assignment; `ring` rings one row.
std::string draw_truth_table(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ring, std::string_view headline);

// A Karnaugh map of one column: the first n/2 variables on the rows, the
// others on the columns, both in reflected Gray code; `ring` rings the cell
// of that truth-table row.
std::string draw_karnaugh_map(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells,
                              std::optional<std::size_t> ring, std::string_view headline);

}  // namespace ov::fig
