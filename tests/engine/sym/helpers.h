// Short makers for expression tests: canonical builders under short names,
// and raw nodes for stating expected shapes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/sym/builders.h"
#include "engine/sym/expr.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"

namespace ov::symtest {

// Gives the expression tests short names for leaves, canonical builders and raw nodes. Inputs are
// normally written with the canonical group, which simplifies as it builds. The raw group calls
// the node constructors directly, for stating an expected tree or keeping an operand order that
// simplification could change. The text helper turns either kind into the string that the tables
// compare.
inline Expr n(long v) { return Expr::integer(v); }
// The GMP constructor does not reduce the fraction, so arguments should be in lowest terms with a
// positive denominator: q(1, 2), not q(2, 4).
inline Expr q(long a, long b) { return Expr::number(mpq_class(a, b)); }
inline Expr sym(const char* s) { return Expr::symbol(s); }
inline Expr zoo() { return Expr::complex_infinity(); }
inline Expr nan() { return Expr::nan(); }
inline Expr pi() { return Expr::pi(); }

// Canonical builders.
inline Expr sum(std::vector<Expr> t) { return expr_sum(std::move(t)); }
inline Expr prod(std::vector<Expr> f) { return expr_product(std::move(f)); }
inline Expr pw(const Expr& b, const Expr& e) { return expr_pow(b, e); }
inline Expr fn(FuncKind k, const Expr& a) { return expr_apply_function(k, a); }
inline Expr neg(const Expr& a) { return expr_neg(a); }

// Raw nodes, for expected shapes.
inline Expr raw_add(std::vector<Expr> t) { return Expr::make_add(std::move(t)); }
inline Expr raw_mul(std::vector<Expr> f) { return Expr::make_mul(std::move(f)); }
inline Expr raw_pow(Expr b, Expr e) { return Expr::make_pow(std::move(b), std::move(e)); }
inline Expr raw_fn(FuncKind k, Expr a) { return Expr::make_func(k, std::move(a)); }

inline std::string text(const Expr& e) { return expr_display(e); }

}  // namespace ov::symtest
