// Output tidying: every finite non-zero number of a result becomes a Float
// rounded to 12 significant digits, every zero the Float 0.0; text, truth
// values and non-finite numbers pass unchanged; lists and tuples are tidied
// element by element (a tuple comes back as a list), complex numbers part by
// part.
#pragma once

#include "engine/script/value.h"

namespace brellan {

// A new Dict with the keys of d in order and each value tidied; a d that is
// not a Dict fails with the runtime's error for its "items" method.
ov::PyResult tidy_outputs(ov::Value d);
ov::PyResult tidy_value(ov::Value v);

}  // namespace brellan
