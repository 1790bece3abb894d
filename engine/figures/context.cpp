#include "engine/figures/context.h"

namespace ov::fig {

InputDescriptor describe_input(const Package& package, const InputSpec& spec) {
  InputDescriptor d;
  if (spec.min) d.lower = spec.min->value;
  if (spec.max) d.upper = spec.max->value;
  d.declaration = spec;
  d.symbol = spec.symbol;
  d.meaning = spec.meaning;
  d.type = spec.type.empty() ? "number" : spec.type;
  if (spec.kind != "number") {
    const auto it = package.kinds.find(spec.kind);
    if (it != package.kinds.end()) d.kind_unit = it->second.unit;
  }
  if (d.type == "boolean") {
    d.choices = {"true", "false"};
  } else {
    d.choices = spec.choices;
  }
  return d;
}

}  // namespace ov::fig
