/*
 * Turns one input declaration into the descriptor that figures read, taking the unit from the
 * package's table of kinds.
 */
#include "engine/figures/context.h"

namespace ov::fig {

InputDescriptor describe_input(const Package& package, const InputSpec& decl) {
  InputDescriptor d;
  if (decl.min) d.lower = decl.min->value;
  if (decl.max) d.upper = decl.max->value;
  d.declaration = decl;
  d.symbol = decl.symbol;
  d.meaning = decl.meaning;
  d.type = std::string(input_type_name(decl.type));
  if (decl.kind != "number") {
    const auto it = package.kinds.find(decl.kind);
    // An unknown kind is no error: the unit just stays empty.
    if (it != package.kinds.end()) d.kind_unit = it->second.unit;
  }
  if (decl.type == InputType::Boolean) {
    d.choices = {"true", "false"};
  } else {
    d.choices = decl.choices;
  }
  return d;
}

}  // namespace ov::fig
