#include "engine/core/solve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/answer_storage.h"
#include "engine/core/coerce.h"
#include "engine/core/estimate.h"
#include "engine/core/native.h"
#include "engine/core/quantity.h"
#include "engine/core/request_value.h"
#include "engine/mp/mpfloat.h"

namespace ov {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using SiList = std::vector<std::pair<std::string, double>>;

// The storage of the last argument map on this thread, kept empty for the
// next request's, so that reading a request's inputs costs no heap block of
// its own (six inputs take more than a kilobyte). Kept only for at most
// kKeptInputs entries.
constexpr std::size_t kKeptInputs = 16;
thread_local std::vector<ArgMap::value_type> kept_inputs;

// The inputs of a procedure request as they are read: numbers in SI (in the
// order in which they were first given), and every coerced input. A
// procedure has a handful of inputs, so both are short lists.
struct ProcedureInputs {
  SiList si = answer_storage::si();
  ArgMap args{std::exchange(kept_inputs, {})};

  ProcedureInputs() = default;
  ProcedureInputs(const ProcedureInputs&) = delete;
  ProcedureInputs& operator=(const ProcedureInputs&) = delete;
  // Under the address sanitizer every map has its own heap block, so that a
  // use after release is still found.
  ~ProcedureInputs() {
#if !defined(__SANITIZE_ADDRESS__)
    answer_storage::keep_room(kept_inputs, args.take_entries(), kKeptInputs);
#endif
  }
};

// The SI value of a number input, by symbol; null when it was not given.
const double* si_value_of(const SiList& si, std::string_view symbol) {
  for (const auto& [name, value] : si)
    if (same_name(name, symbol)) return &value;
  return nullptr;
}

// A symbol given again keeps its first place and takes the new value.
void set_si_value(SiList& si, const std::string& symbol, double value) {
  for (auto& [name, old] : si)
    if (same_name(name, symbol)) {
      old = value;
      return;
    }
  si.emplace_back(symbol, value);
}

// The number inputs as the formula evaluator looks them up.
Bindings bindings_of(const SiList& si) {
  Bindings b;
  b.reserve(si.size());
  for (const auto& [name, value] : si) b.emplace(name, value);
  return b;
}

// "'{symbol}' is not an input of {key}. It takes: ..." with every input.
Answer not_an_input_answer(const Procedure& proc, std::string_view key, const std::string& symbol) {
  std::string takes;
  for (std::size_t i = 0; i < proc.inputs.size(); ++i) {
    if (i) takes += ", ";
    takes += proc.inputs[i].symbol + " (" + proc.inputs[i].meaning + ")";
  }
  return make_answer(Outcome::InvalidInput, not_an_input_message(symbol, key, takes));
}

// The SI value of a number input in the answer's list, which the conditions
// read too: its double, or, for a number held beyond the doubles whose value
// is one ("1e309 %" is 1e307), the typed number rounded once. An angle of
// so many turns that its reading drops them lists its whole value: "1e308
// rev" is beyond the doubles in radians, not the few radians left after its
// turns, which its procedure may be handed.
double shown_si(const NumberInput& number) {
  if (!number.typed) return number.si;
  if (number.typed->drops_turns()) [[unlikely]] {
    TypedNumber whole = *number.typed;
    whole.two_turns = 0;
    return rounded_once(whole);
  }
  return std::isinf(number.si) ? rounded_once(*number.typed) : number.si;
}

// A plain number input, also written with the unit its label names.
std::variant<NumberInput, Answer> labelled_input(const std::string& symbol, const EngineValue& value,
                                                 const InputSpec& decl) {
  auto x = read_labelled_input(value, decl.meaning);
  if (!x) {
    if (std::optional<Answer> refusal = labelled_unit_answer(symbol, value, decl.meaning)) return std::move(*refusal);
    return make_answer(Outcome::InvalidInput, symbol + "=" + engine_value_text(value) + " is not a number.");
  }
  return finite_number_input(symbol, value, std::move(*x));
}

// A number input: a quantity of its kind in SI, or a plain number when its
// kind is "number" or unknown to the package (also written with the unit its
// label names).
std::optional<Answer> read_number_input(const Package& package, const Procedure& proc, const InputSpec& decl,
                                        const std::string& symbol, const EngineValue& value, ProcedureInputs& in) {
  const Kind* kind = decl.kind == "number" ? nullptr : find_kind(package, decl.kind);
  std::variant<NumberInput, Answer> read =
      kind ? quantity_input(symbol, value, *kind) : labelled_input(symbol, value, decl);
  if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
  NumberInput& number = std::get<NumberInput>(read);
  // No procedure sees a NaN, nor an infinity but that of a typed number beyond the doubles.
  if (std::isnan(number.si) || (std::isinf(number.si) && !number.typed)) return not_finite_answer(symbol, value);
  // A formula procedure computes on the doubles alone.
  if (!proc.native && !holds_typed_digits(number))
    return std::isinf(number.si) ? input_beyond_range_answer(symbol, value) : lost_digits_answer(symbol, value);
  set_si_value(in.si, symbol, shown_si(number));
  in.args.insert_or_assign(symbol, CoercedInput::number(number.si, std::move(number.typed), number.error));
  return std::nullopt;
}

// An input of any other type, coerced by its declared type.
std::optional<Answer> read_typed_input(const Procedure& proc, const InputSpec& decl, const std::string& symbol,
                                       const EngineValue& value, ProcedureInputs& in) {
  const std::string_view type = input_type_name(decl.type);
  if (decl.type != InputType::Choice && !proc.native)
    return make_answer(Outcome::InvalidInput,
                       symbol + ": a " + std::string(type) + " input is not supported by this build.");
  CoerceResult c = coerce_input(decl, value);
  if (c.is_message()) return make_answer(Outcome::InvalidInput, c.message() + ".");
  if (c.is_wrong_shape())
    return make_answer(Outcome::InvalidInput,
                       symbol + ": expected a " + std::string(type) + ", got " + engine_value_text(value) + ".");
  in.args.insert_or_assign(symbol, std::move(c).value());
  return std::nullopt;
}

// Reads every request input in order; the refusal of the first that cannot be used.
std::optional<Answer> read_procedure_inputs(const Package& package, const Procedure& proc, std::string_view key,
                                            const RequestInputs& inputs, ProcedureInputs& in) {
  // Every input given is declared (or refused), and a repeated one keeps its entry.
  const auto numbers = std::count_if(proc.inputs.begin(), proc.inputs.end(),
                                     [](const InputSpec& decl) { return decl.type == InputType::Number; });
  in.si.reserve(std::min(inputs.size(), static_cast<std::size_t>(numbers)));
  in.args.reserve(std::min(inputs.size(), proc.inputs.size()));
  for (const auto& [symbol, value] : inputs) {
    const InputSpec* decl = find_input(proc, symbol);
    if (!decl) return not_an_input_answer(proc, key, symbol);
    auto refusal = decl->type == InputType::Number ? read_number_input(package, proc, *decl, symbol, value, in)
                                                   : read_typed_input(proc, *decl, symbol, value, in);
    if (refusal) return refusal;
  }
  return std::nullopt;
}

// NEEDS_INPUT naming the required inputs that were not given, if any.
std::optional<Answer> missing_inputs_answer(const Procedure& proc, std::string_view key, const ArgMap& args) {
  // Every input read is a declared one, each once: as many as declared is all of them.
  if (args.size() == proc.inputs.size()) return std::nullopt;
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
std::optional<Answer> check_inputs(const Procedure& proc, const SiList& si) {
  for (const InputSpec& in : proc.inputs) {
    if (in.kind != "integer") continue;
    const double* x = si_value_of(si, in.symbol);
    if (!x) continue;
    if (!(*x == std::trunc(*x))) return refusal_answer(proc, si, in.symbol + " must be a whole number");
  }
  if (proc.conditions.empty()) return std::nullopt;
  const Bindings si_map = bindings_of(si);
  for (const Condition& c : proc.conditions)
    if (!condition_holds(c, si_map))
      return refusal_answer(proc, si, "the condition " + c.text + " does not hold for these inputs");
  return std::nullopt;
}

// The inputs as they were used: the numbers in SI in the order first given,
// then the texts in the same order.
std::vector<InputEcho> input_echo(const Package& package, const Procedure& proc, const SiList& si,
                                  const ArgMap& args) {
  std::vector<InputEcho> echo = answer_storage::echo();
  echo.reserve(args.size());
  for (std::size_t i = 0; i < si.size(); ++i) {
    const InputSpec* in = find_input(proc, si[i].first, i);
    echo.push_back({si[i].first, in ? declared_unit(package, *in) : std::string(), si[i].second, std::string()});
  }
  for (const auto& [symbol, arg] : args)
    if (arg.kind() == CoercedInput::Kind::Text) echo.push_back({symbol, std::string(), kNaN, arg.as_text()});
  return echo;
}

// The answer of outputs computed from these inputs.
Answer finish(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs, double residual,
              SiList si, const ArgMap& args) {
  std::vector<InputEcho> echo = input_echo(package, proc, si, args);
  return finish_solved(package, proc, std::move(outputs), residual, std::move(si), std::move(echo));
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
Answer solve_formula(const Package& package, const Procedure& proc, SiList si, const ArgMap& args) {
  const Bindings si_map = bindings_of(si);
  std::vector<OutputValue> outputs;
  outputs.reserve(proc.outputs.size());
  for (const OutputSpec& out : proc.outputs) {
    if (!out.expr) return internal_error_answer();
    auto v = eval_complex(*out.expr, si_map);
    if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return internal_error_answer();
    if (std::fabs(v->im) > std::fmax(std::fabs(v->re), 1.0) * 1e-12)
      return refusal_answer(proc, si, out.symbol + " has no real value for these inputs");
    if (v->re == 0 || std::fpclassify(v->re) == FP_SUBNORMAL)
      if (auto refusal = underflow_refusal(proc, si, out, si_map)) return std::move(*refusal);
    outputs.emplace_back(out.symbol, ResultJson::number(v->re + 0.0), declared_unit(package, out), &out);
  }
  const double residual = equations_residual(proc, si_map, outputs);
  return finish(package, proc, std::move(outputs), residual, std::move(si), args);
}

// The outputs of a native procedure from the model's dispatcher, or from the body
// its record carries when that dispatcher gave it one.
Answer solve_by_dispatcher(const Package& package, const Procedure& proc, std::string_view key, SiList si,
                           const ArgMap& args) {
  if (!package.native) return internal_error_answer();
  const NativeBody* body = proc.native_body;
  NativeOutcome outcome =
      body && body->dispatcher == package.native ? body->run(*body, args) : package.native(key, args);
  switch (outcome.kind) {
    case NativeOutcome::Kind::Refused:
      return refusal_answer(proc, si, outcome.message);
    case NativeOutcome::Kind::NotComputed:
      return internal_error_answer();
    case NativeOutcome::Kind::Computed:
      break;
  }
  std::vector<OutputValue> outputs = build_output_values(std::move(outcome.outputs), proc, package);
  return finish(package, proc, std::move(outputs), outcome.residual, std::move(si), args);
}

Answer solve_procedure(const Package& package, const Procedure& proc, std::string_view key,
                       const RequestInputs& inputs) {
  ProcedureInputs in;
  if (auto refusal = read_procedure_inputs(package, proc, key, inputs, in)) return std::move(*refusal);
  if (auto needs = missing_inputs_answer(proc, key, in.args)) return std::move(*needs);
  if (auto refusal = check_inputs(proc, in.si)) return std::move(*refusal);
  if (!proc.native) return solve_formula(package, proc, std::move(in.si), in.args);
  return solve_by_dispatcher(package, proc, key, std::move(in.si), in.args);
}

}  // namespace

Answer solve_native(const Package& package, std::string_view key, const RequestInputs& inputs) {
  const Procedure* proc = find_procedure(package, key);
  if (!proc) return make_answer(Outcome::InvalidInput, unknown_capability_message(key));
  return solve_procedure(package, *proc, key, inputs);
}

Answer solve(const Package& package, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target) {
  if (const Procedure* proc = find_procedure(package, key)) return solve_procedure(package, *proc, key, inputs);
  return solve_relation_capability(package, key, inputs, target);
}

}  // namespace ov
