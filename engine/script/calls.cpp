// The symbolic functions by name.
#include "engine/script/calls.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/arith.h"
#include "engine/script/reader.h"
#include "engine/sym/builders.h"
#include "engine/sym/diff.h"
#include "engine/sym/eval.h"
#include "engine/sym/expand.h"
#include "engine/sym/functions.h"
#include "engine/sym/integrate.h"
#include "engine/sym/powers.h"
#include "engine/sym/subs.h"
#include "engine/sym/values.h"

namespace ov {

namespace {

using Args = std::span<const Value>;

// Scans the enumerators from 0 up to Abs by their printed names, so it relies on Abs having the
// highest value: a kind placed after it would not be found here.
std::optional<FuncKind> func_kind_named(std::string_view name) {
  for (int k = 0; k <= static_cast<int>(FuncKind::Abs); ++k)
    if (name == func_kind_name(static_cast<FuncKind>(k))) return static_cast<FuncKind>(k);
  return std::nullopt;
}

// Ints and Floats convert directly; any other value becomes an expression and is evaluated with no
// variables bound. A failed evaluation is not an error but a NaN: Complex with both parts NaN when
// the result is not real, else a Float. Only a failed conversion returns an error.
PyResult numeric_value(const Value& x) {
  if (x.is_int() || x.is_float()) {
    OV_TRY(double d, value_to_f64(x));
    return Value::from_float(d);
  }
  OV_TRY(Expr e, value_as_expr(x));
  EvalResult r = expr_eval_f64_ieee(e, EmptyEnv);
  if (r.ok()) return Value::from_float(r.value());
  if (r.failure() == EvalFailure::NotReal) return Value::from_complex(NAN, NAN);
  return Value::from_float(NAN);
}

// A Str is parsed and the parser's message becomes a Value error. A Poly returns unchanged before
// the conversion to an expression, so it keeps its kind.
PyResult read_value(const Value& x) {
  if (x.is_str()) {
    ReadResult r = parse_expression(x.as_str());
    if (auto* message = std::get_if<std::string>(&r)) return err_value(std::move(*message));
    return expr_to_value(std::get<Expr>(std::move(r)));
  }
  if (x.is_poly()) return x;
  OV_TRY(Expr e, value_as_expr(x));
  return expr_to_value(std::move(e));
}

// The order given after a variable: the double truncated toward zero, NaN
// and negatives 0, saturated at 2^64 - 1.
PyResultOf<std::uint64_t> diff_count(const Value& v) {
  OV_TRY(double d, value_to_f64(v));
  d = std::trunc(d);
  // Written as a negation so that NaN, which fails every comparison, also ends here; casting it to
  // an integer would be undefined.
  if (!(d > 0.0)) return std::uint64_t{0};
  // The literal is 2^64. The cast below is defined only for smaller doubles, so this test has to
  // come first.
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(d);
}

struct DiffStep {
  std::string var;
  std::uint64_t count = 1;
};

// Reads everything after the function as variables, each with an optional count: diff(f, x, 2, y)
// gives {x, 2} and {y, 1}. Only a number directly after a variable is a count; one in any other
// place goes to value_to_symbol_name as if it were a variable.
PyResultOf<std::vector<DiffStep>> read_diff_steps(Args args) {
  std::vector<DiffStep> steps;
  for (std::size_t i = 1; i < args.size(); ++i) {
    DiffStep s;
    OV_TRY(s.var, value_to_symbol_name(args[i]));
    if (i + 1 < args.size() && (args[i + 1].is_int() || args[i + 1].is_float())) {
      OV_TRY(s.count, diff_count(args[++i]));
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

PyResult diff_function(Args args) {
  OV_TRY(Value f, first_arg(args, "diff"));
  OV_TRY(Expr e, value_as_expr(f));
  if (args.size() < 2) return err_type("diff() needs a variable");
  OV_TRY(std::vector<DiffStep> steps, read_diff_steps(args));
  // Every count is checked before any derivative is taken, so a too large order in a later step
  // fails without work done for the earlier ones. The limit holds for each step, not for their
  // sum.
  for (const DiffStep& s : steps)
    if (s.count > kMaxSymbolicDiffOrder) return err_unsupported("sympy.diff of an order above 10000");
  for (const DiffStep& s : steps) {
    for (std::uint64_t k = 0; k < s.count; ++k) {
      Expr next = expr_diff(e, s.var);
      // Compares before e is overwritten. Once a derivative equals its input, as with 0, the
      // remaining rounds are skipped, which keeps an order such as 10000 on a low polynomial
      // cheap.
      const bool fixed = expr_eq(next, e);  // every further derivative is the same
      e = std::move(next);
      if (fixed) break;
    }
  }
  return expr_to_value(std::move(e));
}

PyResult poly_function(Args args) {
  OV_TRY(Value v, first_arg(args, "Poly"));
  if (args.size() < 2) return err_unsupported("Poly without a generator");
  OV_TRY(std::string gen, value_to_symbol_name(args[1]));
  OV_TRY(Poly p, poly_from_value(v, gen));
  return poly_to_value(std::move(p));
}

// An exact Number gives its sign without rounding; other expressions are evaluated as doubles, and
// one that has no real value that way is Unsupported.
PyResult sign_function(const Value& x) {
  std::optional<Expr> e = value_to_expr(x);
  if (!e) return err_type("sign() of this value");
  int s = 0;
  if (e->is(ExprKind::Number)) {
    s = sgn(e->number());
  } else {
    EvalResult r = expr_eval_f64_ieee(*e, EmptyEnv);
    if (!r.ok()) return err_unsupported("sign");
    s = r.value() > 0.0 ? 1 : (r.value() < 0.0 ? -1 : 0);
  }
  return expr_to_value(Expr::integer(s));
}

// Multiplies from left to right starting at 1, so an empty iterable gives 1. The first failing
// product ends the loop with its error.
PyResult prod_function(const Value& items) {
  OV_TRY(std::vector<Value> xs, value_iter(items));
  Value acc = expr_to_value(Expr::integer(1));
  for (const Value& x : xs) {
    OV_TRY(acc, value_mul(acc, x));
  }
  return acc;
}

bool is_known(std::string_view name) {
  return name == "N" || name == "S" || name == "sqrt" || name == "diff" || name == "Poly" || name == "sign" ||
         name == "prod" || func_kind_named(name);
}

}  // namespace

PyResult sym_function_call(std::string_view name, Args args) {
  // Comes before any argument is read, so an unknown name is reported as such even when the call
  // has no arguments.
  if (!is_known(name)) return err_unsupported("sympy." + std::string(name));
  if (name == "diff") return diff_function(args);
  if (name == "Poly") return poly_function(args);
  OV_TRY(Value x, first_arg(args, name));
  if (name == "N") return numeric_value(x);
  if (name == "S") return read_value(x);
  if (name == "sign") return sign_function(x);
  if (name == "prod") return prod_function(x);
  OV_TRY(Expr e, value_as_expr(x));
  if (name == "sqrt") return expr_to_value(expr_pow(e, Expr::number(mpq_class(1, 2))));
  // The lookup has a value here: is_known accepted the name, and every accepted name outside the
  // FuncKind names has returned above.
  return expr_to_value(expr_apply_function(*func_kind_named(name), e));
}

PyResult sym_integrate(const Expr& f, Args args) {
  if (args.empty()) return err_unsupported("integrate without a variable");
  Expr acc = f;
  for (const Value& a : args) {
    // A Tuple of any other length falls to the else branch and is handed to value_to_symbol_name
    // like a plain variable.
    if (a.is_tuple() && a.tuple_items().size() == 3) {
      const std::vector<Value>& t = a.tuple_items();
      OV_TRY(std::string v, value_to_symbol_name(t[0]));
      OV_TRY(Expr lo, value_as_expr(t[1]));
      OV_TRY(Expr hi, value_as_expr(t[2]));
      OV_TRY(Expr F, antiderivative(acc, v));
      // F(hi) - F(lo): for x over (x, 0, 2), F is x^2/2 and the result 2. The limits may hold
      // variables that a later argument integrates, since acc carries over to the next round.
      acc = expr_sum({expr_subs(F, {{v, hi}}), expr_neg(expr_subs(F, {{v, lo}}))});
    } else {
      OV_TRY(std::string v, value_to_symbol_name(a));
      OV_TRY(acc, antiderivative(acc, v));
    }
  }
  return expr_to_value(expr_expand(acc));
}

}  // namespace ov
