/*
 * Finds an input again by its symbol, in the form the request gave it. A TypedInputs object makes
 * one argument map current for its thread, and exact_input and typed_as_text look there.
 */
#include "brellan/shared/typed_inputs.h"

#include "engine/core/bridge.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

thread_local constinit const ov::ArgMap* running = nullptr;

// Whether a coerced number input is the value x: its double, or the
// multiprecision number the bridge made of it.
bool holds(const ov::CoercedInput& input, const ov::Value& x) {
  if (input.kind() != ov::CoercedInput::Kind::Number) return false;
  if (x.is_float()) return x.as_float() == input.as_number();
  return x.is_mpf();
}

}  // namespace

// Only the address of args is kept, so the map must outlive this object; scopes nest and must end
// in reverse order.
TypedInputs::TypedInputs(const ov::ArgMap& args) noexcept : outer_(running) { running = &args; }

TypedInputs::~TypedInputs() { running = outer_; }

Term exact_input(const Term& x, std::string_view symbol, std::uint64_t bits) {
  if (Body::halted() || !x.ok() || !running) return x;
  auto found = running->find(symbol);
  // A Float that differs from the input's double is not that input, and x comes back unchanged.
  if (found == running->end() || !holds(found->second, x.value())) return x;
  const ov::CoercedInput& input = found->second;
  if (input.typed) return Term(ov::mpf_value(input.typed->exact(bits)));
  return Term(ov::input_to_exact_value(input));
}

bool typed_as_text(const Term& x, std::string_view symbol) {
  if (!x.ok() || !running) return false;
  auto found = running->find(symbol);
  return found != running->end() && found->second.typed && holds(found->second, x.value());
}

}  // namespace brellan
