#include "brellan/body_input.h"

#include <cmath>
#include <utility>
#include <vector>

#include "brellan/shared/constants.h"
#include "engine/core/bridge.h"

namespace brellan {

namespace {

// A number, or a list of numbers, as multiprecision numbers that hold them.
ov::Value exact_argument(const ov::CoercedInput& input, const InputDecl& decl) {
  if (input.kind() == ov::CoercedInput::Kind::Number) return ov::input_to_exact_value(input);
  if (input.kind() != ov::CoercedInput::Kind::Vector) return body_input(input, decl);
  std::vector<ov::Value> items;
  items.reserve(input.as_vector().size());
  for (const double x : input.as_vector()) items.push_back(ov::input_to_exact_value(ov::CoercedInput::number(x)));
  return ov::list_from_vec(std::move(items));
}

}  // namespace

ov::Value body_input(const ov::CoercedInput& input, const InputDecl& decl) {
  if (decl.speed && input.kind() == ov::CoercedInput::Kind::Number &&
      std::fabs(input.as_number()) >= kNearLight * C_LIGHT.value) [[unlikely]]
    return ov::input_to_exact_value(input);
  return ov::input_to_value(input);
}

std::optional<std::size_t> body_arguments(const ProcedureEntry& proc, const ov::ArgMap& args,
                                          BodyArguments& values, Numbers numbers) {
  std::size_t n = 0;
  for (const InputDecl& in : proc.declared()) {
    auto found = args.find(in.symbol);
    if (found != args.end()) {
      values[n++] = numbers == Numbers::Exact ? exact_argument(found->second, in) : body_input(found->second, in);
    } else if (in.optional) {
      values[n++] = ov::value_from_str(in.default_text);
    } else {
      return std::nullopt;  // the values made so far are released by their owner
    }
  }
  if (proc.trailing_false) values[n++] = ov::Value::from_bool(false);
  return n;
}

}  // namespace brellan
