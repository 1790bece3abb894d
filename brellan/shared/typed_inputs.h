// The number inputs of the running body as the request typed them. A body
// computes on its inputs' doubles; where a formula's conditioning makes the
// answer depend on digits a double does not hold (the phase of many radians
// that a rotation reduces), it asks for an input as the multiprecision number
// that holds it exactly: the number typed ("0.1 s" is a tenth, not the
// double nearest it), or its double where it was given as one.
#pragma once

#include <cstdint>
#include <string_view>

#include "brellan/shared/body.h"
#include "engine/core/native.h"
#include "engine/core/typed_number.h"

namespace brellan {

// Makes a request's coerced inputs those of the bodies run on this thread
// while it lives (the dispatcher's run and the self-check's); nests.
class TypedInputs {
 public:
  explicit TypedInputs(const ov::ArgMap& args) noexcept;
  ~TypedInputs();
  TypedInputs(const TypedInputs&) = delete;
  TypedInputs& operator=(const TypedInputs&) = delete;

 private:
  const ov::ArgMap* outer_;
};

// Input `symbol` as the multiprecision number that holds it exactly where
// x is that input's value in the running request (a Float, or a
// multiprecision number already): its double, or the number typed read at
// `bits` bits (a phase of 1e254 rad needs more than the 160 bits a typed
// number is given with); x itself otherwise (no request runs, as in a test
// that calls a body, or x is another number).
Term exact_input(const Term& x, std::string_view symbol, std::uint64_t bits = ov::kTypedBits);

// Whether x is input `symbol` of the running request and was typed as text
// (or given as a JSON number no double holds): its double may then differ
// from it by half a unit of its last place.
bool typed_as_text(const Term& x, std::string_view symbol);

}  // namespace brellan
