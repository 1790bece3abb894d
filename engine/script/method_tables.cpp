// Methods of symbolic values.
#include "engine/script/method_tables.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/calls.h"
#include "engine/sym/expand.h"
#include "engine/sym/poly.h"
#include "engine/sym/subs.h"
#include "engine/sym/values.h"

namespace ov {

namespace {

using Args = std::span<const Value>;

PyResult subs_method(const Expr& e, Args args) {
  if (args.empty()) return err_type(".subs() missing an argument");
  SubsPairs pairs;
  // A single argument has to be a dict of replacements. With two or more, the first names the
  // symbol to replace, the second is its replacement, and both go into the same pair list.
  if (args.size() == 1) {
    if (!args[0].is_dict()) return err_type("subs() arguments");
    const std::vector<DictPair> entries = args[0].dict_items();
    OV_TRY(pairs, read_subs_pairs(entries));
  } else {
    OV_TRY(std::string name, value_to_symbol_name(args[0]));
    OV_TRY(Expr to, value_as_expr(args[1]));
    pairs.emplace_back(std::move(name), std::move(to));
  }
  return expr_to_value(expr_subs(e, pairs));
}

// The receiver followed by the arguments.
std::vector<Value> with_receiver(const Value& receiver, Args args) {
  std::vector<Value> all;
  all.reserve(args.size() + 1);
  all.push_back(receiver);
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A coefficient as a double; one beyond the double range counts as NaN.
double coefficient_f64(const mpq_class& c) {
  const double d = nearest_double(c);
  return std::isinf(d) ? NAN : d;
}

PyResult poly_eval(const Poly& p, Args args) {
  if (args.empty()) return err_type("eval() needs a point");
  const Value& x = args[0];
  // A float point skips the exact path, so its result is a float. Other points that convert to a
  // Number expression are evaluated in rational arithmetic by poly_horner and stay exact; the rest
  // fall through to doubles.
  if (!x.is_float()) {
    std::optional<Expr> e = value_to_expr(x);
    if (e && e->is(ExprKind::Number)) return expr_to_value(Expr::number(poly_horner(p.coeffs, e->number())));
  }
  OV_TRY(double at, value_to_f64(x));
  double s = 0.0;
  // Horner's rule from the highest coefficient, with coeffs[k] belonging to x^k. For 2x^2 + 3x + 1
  // at 2.0, s goes 2, then 3 + 4 = 7, then 1 + 14 = 15. An empty coefficient list gives 0.0.
  for (std::size_t k = p.coeffs.size(); k-- > 0;) s = coefficient_f64(p.coeffs[k]) + at * s;
  return Value::from_float(s);
}

PyResult sqf_list_value(const Poly& p) {
  // The result is a tuple of the leading constant and a list of (factor, multiplicity) pairs, with
  // the constant kept apart from the factors.
  SqfList l = poly_sqf_list(p);
  std::vector<Value> factors;
  factors.reserve(l.factors.size());
  for (SqfFactor& f : l.factors)
    factors.push_back(tuple_from_vec(
        {poly_to_value(std::move(f.factor)), Value::from_int(static_cast<std::int64_t>(f.multiplicity))}));
  return tuple_from_vec({expr_to_value(Expr::number(std::move(l.lead))), list_from_vec(std::move(factors))});
}

PyResult irrational_poly_method(const Poly& p, std::string_view name) {
  // The coefficients are in expr_coeffs here, one item per power, so the degree is one less than
  // their count. The caller has checked that expr_coeffs is set.
  if (name == "degree") return Value::from_int(static_cast<std::int64_t>(p.expr_coeffs->items.size()) - 1);
  if (name == "as_expr") return expr_to_value(poly_as_expr(p));
  return err_unsupported("method ." + std::string(name) + " of a polynomial with irrational coefficients");
}

}  // namespace

PyResult expr_method_table(const Value& receiver, std::string_view name, Args args) {
  const Expr e = receiver.expr();
  if (name == "has") {
    // One matching argument is enough. Arguments that are not expressions are skipped, and with no
    // arguments the answer is False.
    for (const Value& a : args)
      if (a.is_expr() && expr_has(e, a.expr())) return Value::from_bool(true);
    return Value::from_bool(false);
  }
  if (name == "subs") return subs_method(e, args);
  // The method form shares the code of the function form: e.diff(x) runs as diff(e, x).
  if (name == "diff") return sym_function_call("diff", with_receiver(receiver, args));
  if (name == "evalf") return sym_function_call("N", std::span<const Value>(&receiver, 1));
  if (name == "expand") return expr_to_value(expr_expand(e));
  if (name == "as_expr") return receiver;
  if (name == "integrate") return sym_integrate(e, args);
  return err_unsupported("expression method ." + std::string(name));
}

PyResult poly_method_table(const Value& receiver, std::string_view name, Args args) {
  const Poly& p = receiver.poly();
  // This test has to come first, because the branches below, such as eval and degree, work on the
  // rational coefficients in p.coeffs.
  if (p.expr_coeffs) return irrational_poly_method(p, name);
  if (name == "diff") return poly_to_value(poly_diff(p));
  if (name == "eval") return poly_eval(p, args);
  if (name == "monic") return poly_to_value(poly_monic(p));
  if (name == "degree") {
    // The zero polynomial has no coefficients and its degree is minus infinity, returned as a
    // float since no integer can stand for it.
    if (p.coeffs.empty()) return Value::from_float(-HUGE_VAL);
    return Value::from_int(static_cast<std::int64_t>(p.coeffs.size()) - 1);
  }
  if (name == "as_expr") return expr_to_value(poly_as_expr(p));
  if (name == "sqf_part") return poly_to_value(poly_sqf_part(p));
  if (name == "sqf_list") return sqf_list_value(p);
  if (name == "integrate") return poly_to_value(poly_integrate(p));
  return err_unsupported("polynomial method ." + std::string(name));
}

}  // namespace ov
