// The reader's entry and the conversion of the syntax tree to an expression.
#include "engine/script/reader.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/script/fraction.h"
#include "engine/script/notation.h"
#include "engine/script/value.h"
#include "engine/script/vocabulary.h"
#include "engine/sym/builders.h"
#include "engine/sym/eval.h"
#include "engine/sym/functions.h"
#include "engine/sym/powers.h"
#include "engine/sym/tokens.h"

namespace ov {

namespace {

// Turns text into an expression in stages: length check, notation rewrite, tokens, tree, size
// check, then a recursive walk that builds from the leaves up. The walk picks a helper by node
// kind, and the helpers call it again for their children. A string in a result is a message for
// the user and is passed up unchanged, so the left operand's message wins over the right one's.
// The original text travels along only to be quoted in messages.
std::string unsupported_syntax(std::string_view text) { return "unsupported syntax in " + str_repr(text); }

std::string unknown_name(std::string_view name) {
  std::string known;
  for (std::string_view s : READER_SYMBOLS) {
    if (!known.empty()) known += ", ";
    known += s;
  }
  return "unknown name " + str_repr(name) + " (this capability uses " + known + ")";
}

// A float literal as the rational its shortest decimal text writes.
ReadResult float_to_expr(double v, std::string_view text) {
  if (!std::isfinite(v)) return unsupported_syntax(text);
  // Going through the text makes 0.1 the fraction 1/10, not the long binary fraction that the
  // double holds.
  PyResultOf<mpq_class> q = fraction_from_text(float_repr(v));
  if (!q.ok()) return unsupported_syntax(text);
  return Expr::number(std::move(q).value());
}

ReadResult name_to_expr(const std::string& name) {
  if (name == "pi") return Expr::pi();
  if (name == "e") return Expr::e();
  if (is_reader_symbol(name)) return Expr::symbol(name);
  return unknown_name(name);
}

ReadResult binop_to_expr(const SyntaxNode& node, std::string_view text) {
  ReadResult left = names_to_expr(node.children[0], text);
  if (std::holds_alternative<std::string>(left)) return left;
  ReadResult right = names_to_expr(node.children[1], text);
  if (std::holds_alternative<std::string>(right)) return right;
  const Expr& a = std::get<Expr>(left);
  const Expr& b = std::get<Expr>(right);
  switch (node.op) {
    case '+': return expr_sum({a, b});
    case '-': return expr_sum({a, expr_neg(b)});
    case '*': return expr_mul(a, b);
    case '/':
      // Only a divisor that is already the number zero is caught here; parse_expression checks the
      // finished result for other undefined parts.
      if (b.is(ExprKind::Number) && sgn(b.number()) == 0) return std::string("division by zero in the expression");
      return expr_div(a, b);
    default: {
      // Checked before the power is built, on the absolute value: 2^64 passes, 2^65 and 2^(-65)
      // are refused, and 2^x passes because its exponent has no known magnitude.
      std::optional<double> m = exponent_magnitude(b);
      if (m && *m > kMaxReaderExponent) return std::string("exponents are limited to 64 in size");
      return expr_pow(a, b);
    }
  }
}

ReadResult call_to_expr(const SyntaxNode& node, std::string_view text) {
  const ReaderFunction* f = reader_function(node.name);
  if (!f || node.children.size() != 1 || node.size != 0) return unsupported_syntax(text);
  ReadResult arg = names_to_expr(node.children[0], text);
  if (std::holds_alternative<std::string>(arg)) return arg;
  const Expr& x = std::get<Expr>(arg);
  // An entry without a kind stands for the square root, which has its own builder.
  if (!f->kind) return expr_sqrt(x);
  return expr_apply_function(*f->kind, x);
}

}  // namespace

std::optional<double> exponent_magnitude(const Expr& e) {
  std::vector<std::string> names;
  expr_free_symbols(e, names);
  if (!names.empty()) return std::nullopt;
  EvalResult v = expr_eval_f64(e, EmptyEnv);
  if (!v.ok()) return std::nullopt;
  return std::fabs(v.value());
}

bool expr_is_undefined(const Expr& e) { return expr_undefined_name(e) != nullptr; }

ReadResult names_to_expr(const SyntaxNode& node, std::string_view text) {
  switch (node.kind) {
    case SyntaxKind::Int: return Expr::number(mpq_class(node.integer));
    case SyntaxKind::Float: return float_to_expr(node.real, text);
    case SyntaxKind::Constant:
    case SyntaxKind::Other: return unsupported_syntax(text);
    case SyntaxKind::Name: return name_to_expr(node.name);
    case SyntaxKind::BinOp: return binop_to_expr(node, text);
    case SyntaxKind::Unary: {
      ReadResult x = names_to_expr(node.children[0], text);
      // A message and the operand of a unary plus both go back as they are; what remains is
      // negated.
      if (std::holds_alternative<std::string>(x) || node.op == '+') return x;
      return expr_neg(std::get<Expr>(x));
    }
    case SyntaxKind::Call: return call_to_expr(node, text);
  }
  return unsupported_syntax(text);
}

ReadResult parse_expression(std::string_view text) {
  const std::string_view trimmed = uni::trim(text);
  // Emptiness is judged on the trimmed text but length on the whole input, so 298 spaces before
  // "x+1" make 301 characters and are refused.
  if (trimmed.empty() || uni::count_chars(text) > kMaxExpressionChars)
    return std::string("the expression is missing or too long");
  std::optional<std::vector<Token>> tokens = tokenize(rewrite_notation(trimmed));
  std::optional<SyntaxNode> tree = tokens ? parse_tokens(*tokens) : std::nullopt;
  if (!tree) return "cannot read the expression " + str_repr(text);
  // Done before the conversion, so names_to_expr recurses only over a tree within the limit.
  if (node_size(*tree) > kMaxExpressionSize) return std::string("the expression is too complex");
  ReadResult e = names_to_expr(*tree, text);
  if (std::holds_alternative<Expr>(e) && expr_is_undefined(std::get<Expr>(e)))
    return std::string("the expression is undefined");
  return e;
}

}  // namespace ov
