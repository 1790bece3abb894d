// The relation formula reader and evaluator: the formula trees of the model
// package (formula outputs, conditions, equations, relations) read from JSON
// and evaluated in complex double arithmetic, optionally with a running error
// bound. Unrelated to the symbolic expressions (Expr) of the script runtime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/fallible.h"
#include "engine/base/json.h"
#include "engine/base/names.h"

namespace ov {

enum class NodeFunc : std::uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh,
  LambertW0,    // LambertW on branch 0
  LambertWm1,   // LambertW on branch -1
};

struct ExprNode {
  enum class Kind : std::uint8_t { Num, Ratio, Complex, Sym, Add, Mul, Pow, Func };

  Kind kind = Kind::Num;
  // Num: a. Ratio: a / b. Complex: a + b i.
  double a = 0.0;
  double b = 0.0;
  std::string name;               // Sym
  NodeFunc func = NodeFunc::Sin;  // Func
  // Add: terms; Mul: factors; Pow: base, exponent; Func: arguments.
  std::vector<ExprNode> children;

  static ExprNode num(double x);
  static ExprNode ratio(double n, double d);
  static ExprNode complex(double re, double im);
  static ExprNode sym(std::string name);
  static ExprNode add(std::vector<ExprNode> terms);
  static ExprNode mul(std::vector<ExprNode> factors);
  static ExprNode pow(ExprNode base, ExprNode exponent);
  static ExprNode call(NodeFunc f, std::vector<ExprNode> args);
};

struct Cplx {
  double re = 0.0;
  double im = 0.0;
};

struct Approx {
  double re = 0.0;
  double im = 0.0;
  double err = 0.0;  // bound on the absolute error; may be +infinity
};

Fallible<ExprNode> read_expression_node(const Json& v);
Fallible<std::vector<ExprNode>> read_node_list(const Json& v);

Fallible<Cplx> eval_complex(const ExprNode& node, const Bindings& b);
Fallible<Approx> eval_with_error(const ExprNode& node, const Bindings& b);

// Real Lambert W on branch 0, or on branch -1 when lower is true.
Fallible<double> lambert_w(double x, bool lower);

Cplx c_pow(Cplx z, Cplx w);
Cplx c_log(Cplx z);
Cplx c_exp(Cplx z);
Cplx c_sin(Cplx z);
Cplx c_cos(Cplx z);
Cplx c_asin(Cplx z);
Cplx c_acos(Cplx z);

}  // namespace ov
