// Values written as assignments: «m = 3 kg», «v: 20 m/s», «x = 50 %»,
// «type = electron», «values = [1, 2, 3]» placed on the input of that symbol.
#pragma once

#include "engine/ask/reading.h"

namespace ov::ask {

// Places every «symbol = value» of the question on the procedure's input of
// that symbol; a symbol of another capability counts its value as unread.
void place_assignments(const MatchContext& ctx, MatchState& state);

}  // namespace ov::ask
