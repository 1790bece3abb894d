// The top bar's row, and the panel around it, which the bar and the ask field
// in it both lay out by.
#pragma once

namespace tamsel {

inline constexpr float kTopRowHeight = 29.0f;
inline constexpr float kTopPanelHeight = 9.0f + kTopRowHeight + 9.0f;

}  // namespace tamsel
