// The gate count of a gate list, found by a plain scan of its text before
// any of it is read with patterns, matrices and steps: a list over the limit
// is refused at the cost of this scan.
//
// The scan vouches for a count only when the text is one the readers would
// read without a fault: every token a gate of the language with its
// separator, every angle gate with an angle that reads to a finite number,
// every fixed gate without parentheses. Anything else (a fault, or a form
// the scan does not follow, such as text beyond ASCII) gives no count, and
// the readers then read the text and report what they find first.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace brellan {

enum class GateLanguage { Single, Pair };

// The number of gates of a stripped gate list, when the text reads without
// a fault; none otherwise.
std::optional<std::size_t> count_sound_gates(std::string_view text, GateLanguage language);

}  // namespace brellan
