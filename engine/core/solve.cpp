#include "engine/core/solve.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/coerce.h"
#include "engine/core/estimate.h"
#include "engine/core/native.h"
#include "engine/core/quantity.h"

namespace ov {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using SiList = std::vector<std::pair<std::string, double>>;

// The inputs of a procedure request as they are read: numbers in SI (with
// the order in which they were first given), texts, and every coerced input.
struct ProcedureInputs {
  Bindings si_map;
  NameMap<std::string> text_map;
  ArgMap args;
  std::vector<std::string> numeric;

  SiList si_list() const {
    SiList si;
    si.reserve(numeric.size());
    for (const std::string& symbol : numeric) si.emplace_back(symbol, si_map.find(symbol)->second);
    return si;
  }
};

// "'{symbol}' is not an input of {key}. It takes: ..." with every input.
Answer not_an_input_answer(const Procedure& proc, std::string_view key, const std::string& symbol) {
  std::string takes;
  for (std::size_t i = 0; i < proc.inputs.size(); ++i) {
    if (i) takes += ", ";
    takes += proc.inputs[i].symbol + " (" + proc.inputs[i].meaning + ")";
  }
  return make_answer(Outcome::InvalidInput,
                     "'" + symbol + "' is not an input of " + std::string(key) + ". It takes: " + takes + ".");
}

// A number input: a quantity of its kind in SI, or a plain number when its
// kind is "number" or unknown to the package.
std::optional<Answer> read_number_input(const Package& package, const InputSpec& decl, const std::string& symbol,
                                        const EngineValue& value, ProcedureInputs& in) {
  double si_value;
  const Kind* kind = decl.kind == "number" ? nullptr : find_kind(package, decl.kind);
  if (!kind) {
    auto x = read_plain_number(value);
    if (!x) return make_answer(Outcome::InvalidInput, symbol + "=" + engine_value_text(value) + " is not a number.");
    si_value = *x;
  } else {
    auto quantity = quantity_to_si(symbol, value, *kind);
    if (auto* refusal = std::get_if<Answer>(&quantity)) return std::move(*refusal);
    si_value = std::get<SiQuantity>(quantity).si;
  }
  // No procedure sees a NaN (an infinity is left to the procedures).
  if (std::isnan(si_value)) return not_finite_answer(symbol, value);
  if (!in.si_map.contains(symbol)) in.numeric.push_back(symbol);
  in.si_map.insert_or_assign(symbol, si_value);
  in.args.insert_or_assign(symbol, CoercedInput::number(si_value));
  return std::nullopt;
}

// An input of any other type, coerced by its declared type.
std::optional<Answer> read_typed_input(const Procedure& proc, const InputSpec& decl, const std::string& symbol,
                                       const EngineValue& value, ProcedureInputs& in) {
  const std::string type(input_type_name(decl.type));
  if (decl.type != InputType::Choice && !proc.native)
    return make_answer(Outcome::InvalidInput, symbol + ": a " + type + " input is not supported by this build.");
  CoerceResult c = coerce_input(decl, value);
  if (c.is_message()) return make_answer(Outcome::InvalidInput, c.message() + ".");
  if (c.is_wrong_shape())
    return make_answer(Outcome::InvalidInput,
                       symbol + ": expected a " + type + ", got " + engine_value_text(value) + ".");
  if (c.value().kind() == CoercedInput::Kind::Text) in.text_map.insert_or_assign(symbol, c.value().as_text());
  in.args.insert_or_assign(symbol, std::move(c).value());
  return std::nullopt;
}

// Reads every request input in order; the refusal of the first that cannot be used.
std::optional<Answer> read_procedure_inputs(const Package& package, const Procedure& proc, std::string_view key,
                                            const RequestInputs& inputs, ProcedureInputs& in) {
  for (const auto& [symbol, value] : inputs) {
    const InputSpec* decl = find_input(proc, symbol);
    if (!decl) return not_an_input_answer(proc, key, symbol);
    auto refusal = decl->type == InputType::Number ? read_number_input(package, *decl, symbol, value, in)
                                                   : read_typed_input(proc, *decl, symbol, value, in);
    if (refusal) return refusal;
  }
  return std::nullopt;
}

// NEEDS_INPUT naming the required inputs that were not given, if any.
std::optional<Answer> missing_inputs_answer(const Procedure& proc, std::string_view key, const ArgMap& args) {
  std::vector<const InputSpec*> missing;
  for (const InputSpec& in : proc.inputs)
    if (in.required && !args.contains(in.symbol)) missing.push_back(&in);
  if (missing.empty()) return std::nullopt;
  std::string symbols, meanings;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i) {
      symbols += ", ";
      meanings += "; ";
    }
    symbols += missing[i]->symbol;
    meanings += missing[i]->meaning;
  }
  return make_answer(Outcome::NeedsInput, std::string(key) + " needs " + symbols + " (" + meanings +
                                              "). Example: " + proc.structured_example + ".");
}

bool condition_holds(const Condition& c, const Bindings& si_map) {
  double v = kNaN;
  auto z = eval_complex(c.diff, si_map);
  if (z && std::fabs(z->im) <= std::fmax(std::fabs(z->re), 1.0) * 1e-12) v = z->re;
  if (c.op == ">") return v > 0;
  if (c.op == "<") return v < 0;
  if (c.op == ">=") return v >= 0;
  if (c.op == "<=") return v <= 0;
  if (c.op == "!=") return std::fabs(v) > 1e-12;
  return false;
}

// The refusal of whole-number inputs given with a fraction, then of the
// first condition that does not hold.
std::optional<Answer> check_inputs(const Procedure& proc, const SiList& si, const Bindings& si_map) {
  for (const InputSpec& in : proc.inputs) {
    if (in.kind != "integer") continue;
    auto it = si_map.find(in.symbol);
    if (it == si_map.end()) continue;
    if (!(it->second == std::trunc(it->second))) return refusal_answer(proc, si, in.symbol + " must be a whole number");
  }
  for (const Condition& c : proc.conditions)
    if (!condition_holds(c, si_map))
      return refusal_answer(proc, si, "the condition " + c.text + " does not hold for these inputs");
  return std::nullopt;
}

// A formula output that came out zero or subnormal although its estimate
// says it lies below the range of doubles: the refusal that says so.
std::optional<Answer> underflow_refusal(const Procedure& proc, const SiList& si, const OutputSpec& out,
                                        const Bindings& si_map) {
  auto e = estimate_log10(*out.expr, si_map);
  if (!e || !std::isfinite(*e) || *e >= -307) return std::nullopt;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(std::floor(*e)));
  return refusal_answer(proc, si,
                        "with these inputs, " + out.symbol + " comes out at about 1e" + std::string(buf, r.ptr) +
                            ", smaller than the smallest number this program can represent "
                            "(about 1e-308): it is effectively zero");  // the refusal adds the period
}

// The largest relative disagreement of the procedure's equations with the
// outputs bound; equations that give NaN are left out.
double equations_residual(const Procedure& proc, const Bindings& si_map, const std::vector<OutputValue>& outputs) {
  Bindings check = si_map;
  for (const OutputValue& o : outputs) {
    auto d = o.value.to_double();
    check.insert_or_assign(o.symbol, d && std::isfinite(*d) ? *d : kNaN);
  }
  double residual = 0;
  for (const Equation& eq : proc.equations) {
    auto l = eval_complex(eq.lhs, check);
    auto r = eval_complex(eq.rhs, check);
    double term = kInf;
    if (l && r) {
      double diff = std::hypot(l->re - r->re, l->im - r->im);
      double scale = std::hypot(l->re, l->im) + std::hypot(r->re, r->im);
      term = diff / std::fmax(scale, 1.0);
    }
    if (std::isnan(term)) continue;
    residual = std::fmax(residual, term);
  }
  return residual;
}

// The outputs of a formula procedure from its expressions, checked against
// its equations; a finished answer or a refusal.
Answer solve_formula(const Package& package, const Procedure& proc, SiList si, const ProcedureInputs& in) {
  std::vector<OutputValue> outputs;
  outputs.reserve(proc.outputs.size());
  for (const OutputSpec& out : proc.outputs) {
    if (!out.expr) return internal_error_answer();
    auto v = eval_complex(*out.expr, in.si_map);
    if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return internal_error_answer();
    if (std::fabs(v->im) > std::fmax(std::fabs(v->re), 1.0) * 1e-12)
      return refusal_answer(proc, si, out.symbol + " has no real value for these inputs");
    if (v->re == 0 || std::fpclassify(v->re) == FP_SUBNORMAL)
      if (auto refusal = underflow_refusal(proc, si, out, in.si_map)) return std::move(*refusal);
    outputs.push_back(OutputValue{out.symbol, Json::number(v->re + 0.0), kind_unit(package, out.kind)});
  }
  const double residual = equations_residual(proc, in.si_map, outputs);
  return finish_solved(package, proc, std::move(outputs), residual, std::move(si), in.numeric, in.si_map,
                       in.text_map);
}

// The outputs of a native procedure from the model's dispatcher.
Answer solve_by_dispatcher(const Package& package, const Procedure& proc, std::string_view key, SiList si,
                           const ProcedureInputs& in) {
  if (!package.native) return internal_error_answer();
  NativeOutcome outcome = package.native(key, in.args);
  switch (outcome.kind) {
    case NativeOutcome::Kind::Refused:
      return refusal_answer(proc, si, outcome.message);
    case NativeOutcome::Kind::NotComputed:
      return internal_error_answer();
    case NativeOutcome::Kind::Computed:
      break;
  }
  std::vector<OutputValue> outputs = build_output_values(std::move(outcome.outputs), proc, package);
  return finish_solved(package, proc, std::move(outputs), outcome.residual, std::move(si), in.numeric, in.si_map,
                       in.text_map);
}

}  // namespace

Answer solve_native(const Package& package, std::string_view key, const RequestInputs& inputs) {
  const Procedure* proc = find_procedure(package, key);
  if (!proc) return make_answer(Outcome::InvalidInput, "unknown capability '" + std::string(key) + "'");
  ProcedureInputs in;
  if (auto refusal = read_procedure_inputs(package, *proc, key, inputs, in)) return std::move(*refusal);
  if (auto needs = missing_inputs_answer(*proc, key, in.args)) return std::move(*needs);
  SiList si = in.si_list();
  if (auto refusal = check_inputs(*proc, si, in.si_map)) return std::move(*refusal);
  if (!proc->native) return solve_formula(package, *proc, std::move(si), in);
  return solve_by_dispatcher(package, *proc, key, std::move(si), in);
}

Answer solve(const Package& package, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target) {
  if (find_procedure(package, key)) return solve_native(package, key, inputs);
  return solve_relation_capability(package, key, inputs, target);
}

}  // namespace ov
