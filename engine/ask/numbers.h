// Numbers and choices placed on inputs: the numbers of running text («a 3 kg
// ball moves at 4 m/s») put on the number inputs by their units and the
// words around them, and the choices of the choice inputs found among the
// question's words.
#pragma once

#include <cstdint>

#include "engine/ask/reading.h"

namespace ov::ask {

// x truncated toward zero into 64 bits, saturating at both ends; NaN gives 0.
std::int64_t saturating_int(double x);

// Places the free numbers on the number inputs without a value; numbers no
// input takes count as unread.
void place_numbers(const MatchContext& ctx, MatchState& state);

// Puts on each choice input without a value the one choice the question's
// words hold.
void place_choices(const MatchContext& ctx, MatchState& state);

}  // namespace ov::ask
