// Input checks shared by the model's procedures. A guard refuses with a Value
// error whose message begins with the input's symbol; every other error of a
// runtime operation is returned unchanged.
#pragma once

#include "brellan/shared/body.h"
#include "engine/script/value.h"

namespace brellan {

// None when n >= 1; else "{name} must be a positive whole number".
ov::PyResult require_positive_whole(const ov::Value& n, const ov::Value& name);
// The same for a name given as a text; the text is read only for a refusal.
ov::PyResult require_positive_whole(const ov::Value& n, const char* name);
// The same as a step of a body: the running body fails with the refusal.
void require_whole(const Term& n, const char* name);
// The Fraction round(2x)/2 when 2x is within 1e-9 of a whole number; else
// "{name} must be a whole or half-whole number".
ov::PyResult require_half_integer(const ov::Value& x, const ov::Value& name);
// A new List of three Floats; "{name} needs three components" for any other
// length.
ov::PyResult read_vector3(const ov::Value& v, const ov::Value& name);
// The Float 0.0 when |x| <= 1e-12 * scale, else x itself.
ov::PyResult chop_small(const ov::Value& x, const ov::Value& scale);

}  // namespace brellan
