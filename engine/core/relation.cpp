#include "engine/core/relation.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "engine/core/estimate.h"

namespace ov {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSmallestNormal = 2.2250738585072014e-308;  // 2^-1022

enum class Sign : std::uint8_t { Any, Nonnegative, Positive };

Sign sign_of_text(std::string_view s) {
  if (s == "nonnegative") return Sign::Nonnegative;
  if (s == "positive") return Sign::Positive;
  return Sign::Any;
}

// The value breaks the sign.
bool violates(Sign sign, double v) {
  return (sign == Sign::Nonnegative && v < 0) || (sign == Sign::Positive && v <= 0);
}

bool finite(const Cplx& z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// What one solve collects over the forms of the target.
struct Collected {
  std::vector<double> accepted;
  std::vector<double> uncertainties;
  std::vector<double> rejected;
  bool out_of_range = false;
  double range_exponent = 0.0;
  bool out_of_range_sign = false;
  double wrong_sign = 1.0;
  double wrong_sign_exponent = 0.0;
  bool cancelled = false;

  void range(double exponent) {
    out_of_range = true;
    range_exponent = exponent;
  }
  void range_sign(double sign, double exponent) {
    out_of_range_sign = true;
    wrong_sign = sign;
    wrong_sign_exponent = exponent;
  }
};

// A form's own expression, then its variants: the first whose magnitude is
// reliable.
const ExprNode* first_reliable(const RelationForm& form, const Bindings& known) {
  if (magnitude_is_reliable(form.form, known)) return &form.form;
  for (const ExprNode& v : form.variants)
    if (magnitude_is_reliable(v, known)) return &v;
  return nullptr;
}

// No expression of the form gives a finite value: perhaps the value lies
// beyond the range of doubles, as a reliable estimate can tell.
void judge_unrepresentable(const RelationForm& form, const Bindings& known, Sign target_sign, Collected& c) {
  const ExprNode* reliable = first_reliable(form, known);
  if (!reliable) {
    if (contains_log1p(form.form)) c.cancelled = true;
    return;
  }
  auto e = estimate_log10(*reliable, known);
  if (!e || *e <= 307) return;
  auto s = sign_of(*reliable, known);
  if (!s)
    c.cancelled = true;
  else if (violates(target_sign, *s))
    c.range_sign(*s, *e);
  else
    c.range(*e);
}

// Newton steps on the residual terms from x0: the polished value and its
// uncertainty.
std::pair<double, double> polish(const Relation& relation, std::string_view target, const Bindings& known,
                                 double x0) {
  auto s = eval_sum_at(relation.residual_terms, known, target, x0);
  if (!s) return {x0, kInf};
  double m = x0;
  double X = s->first;
  double E = s->second;
  double D = std::numeric_limits<double>::quiet_NaN();
  int steps = 0;
  while (true) {
    const double a = std::fmax(std::fabs(m), 1e-300);
    const double h = a * 1e-7;
    auto up = eval_sum_at(relation.residual_terms, known, target, m + h);
    auto down = eval_sum_at(relation.residual_terms, known, target, m - h);
    if (!up || !down) return {x0, kInf};
    D = (up->first - down->first) / (2 * h);
    if (X == 0 || 2 * E >= std::fabs(X) || D == 0 || !std::isfinite(D)) break;
    const double next = m - X / D;
    if (!std::isfinite(next) || std::fabs(next - m) > 0.001 * a) break;
    auto s2 = eval_sum_at(relation.residual_terms, known, target, next);
    if (!s2) return {x0, kInf};
    if (std::fabs(s2->first) >= std::fabs(X)) break;
    m = next;
    X = s2->first;
    E = s2->second;
    if (++steps == 6) break;
  }
  const double u = (std::isfinite(D) && D != 0) ? (E + std::fabs(X)) / std::fabs(D) : kInf;
  return {m, u};
}

// An expression of a form with its value.
struct Choice {
  const ExprNode* node = nullptr;
  Cplx value;
};

// The form's own expression when its value is finite; else its alternative,
// else the first variant, whose value is finite. None when the form does
// not evaluate, or (after judging why) when no expression gives a finite value.
std::optional<Choice> finite_expression(const RelationForm& form, const Bindings& known, Sign target_sign,
                                        Collected& c) {
  auto main = eval_complex(form.form, known);
  if (!main) return std::nullopt;
  if (finite(*main)) return Choice{&form.form, *main};
  std::optional<Choice> remembered;
  for (const ExprNode& v : form.variants) {
    auto z = eval_complex(v, known);
    if (z && finite(*z)) {
      remembered = Choice{&v, *z};
      break;
    }
  }
  if (form.alt) {
    auto z = eval_complex(*form.alt, known);
    if (z && finite(*z)) return Choice{&*form.alt, *z};
  }
  if (remembered) return remembered;
  judge_unrepresentable(form, known, target_sign, c);
  return std::nullopt;
}

// The variant with the smallest relative error, when it beats the choice.
void refine_by_error(const RelationForm& form, const Bindings& known, Choice& choice) {
  for (const ExprNode& v : form.variants) {
    auto ve = eval_with_error(v, known);
    auto ce = eval_with_error(*choice.node, known);
    if (!ve || !ce) continue;
    if (!std::isfinite(ve->re) || !std::isfinite(ve->im)) continue;
    const double vm = std::hypot(ve->re, ve->im);
    if (vm == 0) continue;
    const double cm = std::hypot(choice.value.re, choice.value.im);
    const double choice_rel = cm == 0 ? kInf : ce->err / cm;
    if (ve->err / vm < choice_rel) choice = Choice{&v, Cplx{ve->re, ve->im}};
  }
}

// An expression whose magnitude is unknown gives way to one whose is known.
void prefer_reliable_magnitude(const RelationForm& form, const Bindings& known, Choice& choice) {
  if (magnitude_is_reliable(*choice.node, known)) return;
  for (const ExprNode& v : form.variants) {
    if (!magnitude_is_reliable(v, known)) continue;
    auto z = eval_complex(v, known);
    if (z && finite(*z)) {
      choice = Choice{&v, *z};
      return;
    }
  }
}

// A value that is subnormal, or zero where the true value may be a positive
// value below the range of doubles or lost to cancellation: flags it and
// returns true (the form gives no candidate).
bool judge_tiny_value(const RelationForm& form, const Bindings& known, Sign target_sign, const Choice& choice,
                      Collected& c) {
  const double x = choice.value.re;
  const double y = choice.value.im;
  if (y == 0 && x != 0 && std::fabs(x) < kSmallestNormal) {
    c.range(std::log10(std::fabs(x)));
    return true;
  }
  if (!(x == 0 && y == 0)) return false;
  // A zero that log1p may have produced by cancellation.
  if (!magnitude_is_reliable(*choice.node, known) && contains_log1p(*choice.node)) {
    const ExprNode* reliable = first_reliable(form, known);
    if (!reliable) {
      c.cancelled = true;
      return true;
    }
    if (target_sign == Sign::Positive) {
      auto e = estimate_log10(*reliable, known);
      if (e && *e < -307)
        c.range(*e);
      else
        c.cancelled = true;
      return true;
    }
  }
  // A positive value too small for a double.
  if (target_sign == Sign::Positive) {
    auto e = estimate_log10(*choice.node, known);
    if (e && *e < -307) {
      c.range(*e);
      return true;
    }
  }
  return false;
}

// The real value x0 polished on the relation when it is significant (its
// error is below its size), with its uncertainty; (0, infinity) otherwise.
std::pair<double, double> significant_value(const Relation& relation, std::string_view target,
                                            const Bindings& known, const Choice& choice, double x0) {
  double v = 0.0;
  double u = kInf;
  if (x0 != 0) {
    auto e = eval_with_error(*choice.node, known);
    if (!(e && e->err >= std::fabs(x0))) std::tie(v, u) = polish(relation, target, known, x0);
  }
  return {v, u};
}

// Accepts v when the relation holds with it and no accepted value equals it.
void accept_candidate(const Relation& relation, std::string_view target, const Bindings& known,
                      const Choice& choice, double v, double u, Collected& c) {
  Bindings with = known;
  with.insert_or_assign(std::string(target), v);
  auto res = relation_residual(relation, with);
  if (!res || !(res->first <= 1e-9 || res->first <= 4 * res->second)) return;
  for (double earlier : c.accepted)
    if (std::fabs(v - earlier) <= std::fmax(std::fabs(earlier), 1.0) * 1e-6) return;
  auto ce = eval_with_error(*choice.node, known);
  const double err = ce ? ce->err : kInf;
  c.accepted.push_back(v);
  c.uncertainties.push_back(std::isnan(u) ? err : std::fmin(err, u));
}

// One form of the target: at most one candidate, or a flag.
void consider_form(const Relation& relation, const RelationForm& form, std::string_view target,
                   const Bindings& known, Sign target_sign, Collected& c) {
  std::optional<Choice> choice = finite_expression(form, known, target_sign, c);
  if (!choice) return;
  refine_by_error(form, known, *choice);
  prefer_reliable_magnitude(form, known, *choice);
  if (judge_tiny_value(form, known, target_sign, *choice, c)) return;
  const double x = choice->value.re;
  const double y = choice->value.im;
  if (std::fabs(y) > std::fmax(std::fabs(x), 1.0) * 1e-9) return;  // complex
  const auto [v, u] = significant_value(relation, target, known, *choice, x + 0.0);
  if (violates(target_sign, v)) {
    c.rejected.push_back(v);
    return;
  }
  accept_candidate(relation, target, known, *choice, v, u, c);
}

}  // namespace

std::optional<std::pair<double, double>> eval_sum_at(const std::vector<ExprNode>& nodes, const Bindings& known,
                                                     std::string_view target, double x) {
  Bindings b = known;
  b.insert_or_assign(std::string(target), x);
  double sum = 0.0;
  double err = 0.0;
  for (const ExprNode& n : nodes) {
    auto v = eval_with_error(n, b);
    if (!v || !std::isfinite(v->re) || v->im != 0) return std::nullopt;
    sum += v->re;
    err += v->err;
  }
  return std::pair{sum, err};
}

std::optional<std::pair<double, double>> relation_residual(const Relation& relation, const Bindings& bindings) {
  double sre = 0.0, sim = 0.0, a = 0.0, e = 0.0, bounded = 0.0;
  for (const ExprNode& n : relation.residual_terms) {
    auto v = eval_with_error(n, bindings);
    if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return std::nullopt;
    sre += v->re;
    sim += v->im;
    a += std::hypot(v->re, v->im);
    e += v->err;
  }
  for (const ExprNode& n : relation.residual_bounded) {
    auto v = eval_complex(n, bindings);
    if (!v || !finite(*v)) return std::nullopt;
    bounded += std::hypot(v->re, v->im);
  }
  const double scale = std::fmax(a, bounded);
  if (scale > 0) return std::pair{std::hypot(sre, sim) / scale, e / scale};
  return std::pair{0.0, 0.0};
}

RelationSolution solve_relations(const Relation& relation, std::string_view target, const Bindings& known) {
  for (const RelationSymbol& s : relation.symbols) {
    auto it = known.find(s.name);
    if (it == known.end()) continue;
    if (violates(sign_of_text(s.sign), it->second))
      return SolveFailure::of(SolveFailure::Kind::SignViolated, s.name, {it->second});
  }
  Sign target_sign = Sign::Any;
  for (const RelationSymbol& s : relation.symbols)
    if (s.name == target) {
      target_sign = sign_of_text(s.sign);
      break;
    }
  const std::string name(target);
  auto forms = relation.forms.find(target);
  if (forms == relation.forms.end() || forms->second.empty())
    return SolveFailure::of(SolveFailure::Kind::NoRealValue, name);

  Collected c;
  for (const RelationForm& form : forms->second) consider_form(relation, form, target, known, target_sign, c);

  if (c.accepted.size() >= 2) return SolveFailure::of(SolveFailure::Kind::Ambiguous, name, c.accepted);
  if (c.accepted.size() == 1) {
    const double v = c.accepted[0];
    const double u = c.uncertainties[0];
    if (!std::isfinite(u) || u < std::fabs(v)) return SolveResult{v, u};
    if (target_sign == Sign::Positive) return SolveFailure::of(SolveFailure::Kind::NoAdmissibleValue, name, {0.0});
    return SolveResult{0.0, u};
  }
  if (c.out_of_range) {
    SolveFailure f = SolveFailure::of(SolveFailure::Kind::OutOfRange, name);
    f.exponent = c.range_exponent;
    return f;
  }
  if (c.out_of_range_sign) {
    SolveFailure f = SolveFailure::of(SolveFailure::Kind::OutOfRangeSign, name);
    f.sign = c.wrong_sign;
    f.exponent = c.wrong_sign_exponent;
    return f;
  }
  if (c.cancelled) return SolveFailure::of(SolveFailure::Kind::Cancelled, name);
  if (!c.rejected.empty()) return SolveFailure::of(SolveFailure::Kind::NoAdmissibleValue, name, c.rejected);
  return SolveFailure::of(SolveFailure::Kind::NoRealValue, name);
}

SolutionCheck check_solution(const Relation& relation, const Bindings& bindings, double v, double u) {
  auto res = relation_residual(relation, bindings);
  if (!res) return SolutionCheck{SolutionCheck::Kind::NotComputable};
  const auto [r, e] = *res;
  const bool accepted = r <= 4 * e || r <= 1e-9;
  const double rel = v != 0 ? u / std::fabs(v) : 0.0;
  const bool good = accepted && relation.dimensions_consistent;
  if (good && rel > 1e-5) {
    const double d = std::floor(-std::log10(rel));
    return SolutionCheck{SolutionCheck::Kind::Imprecise, d > 0 ? static_cast<unsigned>(d) : 0u};
  }
  return SolutionCheck{SolutionCheck::Kind::Done, 0, good};
}

}  // namespace ov
