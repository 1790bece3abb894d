// The border between the engine and the script runtime: coerced inputs
// become script values for the procedures, and the procedures' results
// become JSON values for the Answer. Both directions are total.
#pragma once

#include "engine/core/coerce.h"
#include "engine/core/output_value.h"
#include "engine/base/json.h"
#include "engine/script/value.h"

namespace ov {

// A new value that shares nothing with the input: Number -> Float, Integer
// -> Int, Text -> Str, Boolean -> Bool, Vector -> List of Floats, Matrix ->
// List of Lists of Floats, Edges -> List of Tuples (from, to[, weight]). A
// Number whose double does not hold the number typed (zero, subnormal or
// infinite in its place: "1e-400", "5e-324 kg", "1e400") is that number, an
// Mpf read from its text.
Value input_to_value(const CoercedInput& input);
// A Number input as an Mpf that holds it exactly: the number typed, or its
// double.
Value input_to_exact_value(const CoercedInput& input);

// The JSON value of a procedure's output: numbers as their shortest
// round-trip text, non-finite Floats as null, containers element by element,
// Dicts as objects keyed by the str() of their keys. A container that
// contains itself gives null where it recurs.
Json value_to_result(const Value& v);
// The same written into an output's result: a Float is kept as its double,
// without a JSON node.
void value_to_output(const Value& v, ResultJson& out);

}  // namespace ov
