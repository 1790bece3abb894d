// Functions made from expressions and their per-thread registry.
#include "engine/mp/lambdify.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/mp/expr_eval.h"
#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"
#include "engine/sym/eval.h"

namespace ov {

namespace {

// What a function made by lambdify evaluates.
struct ExprCallable {
  // Position matters: names[i] is bound to the i-th call argument.
  std::vector<std::string> names;
  Expr expr;
  // Fixed at creation, so a later change of MP_PREC alters the precision of a call but not this
  // count. Only call_mpf passes it on.
  std::uint64_t rational_bits;  // MP_PREC when the function was made
};

// One registry entry; the weak reference names the callable without
// keeping it alive.
struct FunctionExpr {
  Expr expr;
  // An owning reference here would keep every function alive, and register_function could then
  // never drop an entry.
  WeakFunction callable;
  std::vector<std::string> names;
};

// An entry made on one thread is not found by a lookup on another.
thread_local std::vector<FunctionExpr> FUNCTION_EXPRS;

PyError call_failure(EvalFailure f) {
  switch (f) {
    case EvalFailure::NotReal: return err_value("the expression is not real there");
    case EvalFailure::DivisionByZero: return err_value("the expression is not defined there (ZeroDivisionError)");
    case EvalFailure::Overflow: return err_value("the expression is not defined there (OverflowError)");
    // Leaves the switch for the ValueError text below.
    case EvalFailure::Undefined: break;
  }
  return err_value("the expression is not defined there (ValueError)");
}

PyResult call_f64(const ExprCallable& c, std::span<const Value> args) {
  // Every argument is converted before evaluation, so a surplus one that is no number still fails
  // the call.
  OV_TRY(std::vector<double> xs, values_to_f64s_next(args));
  // The first matching name wins. With names x, y and the single argument 2.0, x reads 2.0 and y
  // reads as none.
  auto env = [&](std::string_view name) -> std::optional<double> {
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      if (c.names[i] != name) continue;
      if (i < xs.size()) return xs[i];
      return std::nullopt;
    }
    return std::nullopt;
  };
  EvalResult r = expr_eval_f64_ieee(c.expr, env);
  if (!r.ok()) return call_failure(r.failure());
  return Value::from_float(r.value());
}

PyResult call_mpf(const ExprCallable& c, std::span<const Value> args) {
  std::vector<MpFloat> xs;
  xs.reserve(args.size());
  for (const Value& a : args) {
    std::optional<MpFloat> x = value_to_mpf(a);
    if (!x) return err_type("a number is required");
    xs.push_back(std::move(*x));
  }
  MpEvalResult r = expr_eval_mpf(c.expr, MpBinding{c.names, xs}, c.rational_bits);
  if (!r.ok()) return call_failure(r.failure());
  return mpf_to_value(std::move(r).value());
}

PyResult call_expr(const ExprCallable& c, std::span<const Value> args) {
  // Read on each call, not at creation: the same function runs in doubles at 53 bits and in
  // MpFloat at 54.
  if (get_precision() > 53) return call_mpf(c, args);
  return call_f64(c, args);
}

// Drops the entries whose function died, then appends one unless full.
void register_function(const Value& f, const Expr& e, const std::vector<std::string>& names) {
  // Must come before the size check, or dead entries would count against the limit.
  std::erase_if(FUNCTION_EXPRS, [](const FunctionExpr& entry) { return !entry.callable.alive(); });
  // The function still works when it is left out; only lookup_function_expr finds nothing for it.
  if (FUNCTION_EXPRS.size() >= kMaxFunctionExprs) return;
  FUNCTION_EXPRS.push_back(FunctionExpr{e, WeakFunction(f), names});
}

std::optional<PyError> check_expression(const Expr& e, const std::vector<std::string>& names) {
  std::vector<std::string> free;
  expr_free_symbols(e, free);
  for (const std::string& s : free) {
    if (std::find(names.begin(), names.end(), s) == names.end()) return err_value("unexpected variable " + s);
  }
  if (const char* bad = expr_undefined_name(e)) return err_value(std::string("cannot evaluate ") + bad);
  return std::nullopt;
}

}  // namespace

PyResult lambdify(const Expr& e, std::vector<std::string> names) {
  // Checked first, so a rejected expression makes no function and no entry.
  if (std::optional<PyError> bad = check_expression(e, names)) return std::move(*bad);
  // Copies names and e, because register_function needs both after the callable has moved into the
  // closure.
  ExprCallable callable{names, e, get_precision()};
  Value f = function_value([c = std::move(callable)](std::span<const Value> args) { return call_expr(c, args); });
  register_function(f, e, names);
  return f;
}

std::optional<ExprAndNames> lookup_function_expr(const Value& v) {
  if (!v.is_function()) return std::nullopt;
  for (const FunctionExpr& entry : FUNCTION_EXPRS) {
    // The upgraded reference keeps the callable alive during the comparison; a dead entry gives
    // none and is skipped.
    std::optional<Value> live = entry.callable.upgrade();
    // Matches by identity, so two functions made from the same expression stay distinct. The
    // result is a copy and outlives later changes to the registry.
    if (live && live->same_payload(v)) return ExprAndNames{entry.expr, entry.names};
  }
  return std::nullopt;
}

std::size_t function_expr_count() { return FUNCTION_EXPRS.size(); }

PyResultOf<std::vector<double>> values_to_f64s_next(std::span<const Value> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const Value& v : values) {
    OV_TRY(double x, value_to_f64(v));
    out.push_back(x);
  }
  return out;
}

}  // namespace ov
