// Lists placed on list inputs: bracketed lists («[1, 2, 3]», "(1, 2)") and
// runs of numbers («2, 4, 6 and 8») put on the inputs of type "vector",
// "matrix" or "edges" that have no value yet.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/ask/reading.h"
#include "engine/base/json.h"

namespace ov::ask {

struct FoundList {
  Json value;
  std::size_t position = 0;  // of its first token
};

// The lists the question states, in order; flags their tokens and adds the
// doubts of pairs and unreadable groups.
std::vector<FoundList> find_lists(const MatchContext& ctx, MatchState& state);

// The input takes a list of that value: a vector a flat list, a matrix or
// edges a list of lists.
bool input_fits_list(const InputSpec& input, const Json& list);

// Finds the lists and places them; lists no input takes count as unread.
void place_lists(const MatchContext& ctx, MatchState& state);

}  // namespace ov::ask
