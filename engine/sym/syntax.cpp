// Recursive descent over the tokens, loosest level first.
#include "engine/sym/syntax.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <variant>

namespace ov {

namespace {

using Parsed = std::optional<SyntaxNode>;

// Parses into `var`, or gives up the whole parse.
#define OV_PARSE(var, call)               \
  Parsed var##_parsed = (call);           \
  if (!var##_parsed) return std::nullopt; \
  SyntaxNode var = std::move(*var##_parsed)

// Parses a token list for one Python-style expression into a SyntaxNode tree. parse_tokens runs
// Parser::top, which descends from tuples through conditionals, boolean operators, comparisons and
// arithmetic down to atoms. Basic arithmetic, names, numbers and plain calls keep their structure;
// many other constructs shrink to an Other node that keeps only a size, summed from the parts with
// node_size. Where the grammar does not fit, OV_PARSE or an explicit return hands back nothing all
// the way up.
constexpr std::array<std::string_view, 35> kKeywords{
    "False", "None",   "True",    "and",      "as",     "assert", "async", "await",    "break",
    "class", "continue", "def",   "del",      "elif",   "else",   "except", "finally", "for",
    "from",  "global", "if",      "import",   "in",     "is",     "lambda", "nonlocal", "not",
    "or",    "pass",   "raise",   "return",   "try",    "while",  "with",  "yield"};

bool is_keyword(std::string_view s) { return std::find(kKeywords.begin(), kKeywords.end(), s) != kKeywords.end(); }

SyntaxNode other(std::size_t size) {
  SyntaxNode n;
  n.kind = SyntaxKind::Other;
  n.size = size;
  return n;
}

SyntaxNode leaf(SyntaxKind kind) {
  SyntaxNode n;
  n.kind = kind;
  return n;
}

SyntaxNode binop(SyntaxNode l, SyntaxNode r, char op) {
  SyntaxNode n;
  n.kind = SyntaxKind::BinOp;
  n.op = op;
  n.children.push_back(std::move(l));
  n.children.push_back(std::move(r));
  return n;
}

// Holds a cursor that only moves forward. A parsing method starts on the first token of its
// construct and leaves i_ just past the last; a failed parse is not rewound, as it is given up as
// a whole. The tokens must end with an End token: no method steps over it, which keeps cur() in
// range.
class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : t_(tokens) {}

  Parsed top() {
    if (cur().kind == TokenKind::End) return std::nullopt;
    OV_PARSE(item, named());
    if (is_op(",")) {
      std::size_t sum = node_size(item);
      while (is_op(",")) {
        ++i_;
        if (cur().kind == TokenKind::End) break;
        OV_PARSE(next, named());
        sum += node_size(next);
      }
      // A bare tuple at the top level, where a trailing comma is fine. The tokens x, 1 give size 2
      // + 1 + 2 = 5.
      item = other(sum + 2);
    }
    if (cur().kind != TokenKind::End) return std::nullopt;
    return item;
  }

 private:
  const Token& cur() const { return t_[i_]; }
  const Token& peek() const { return t_[std::min(i_ + 1, t_.size() - 1)]; }
  bool is_op(std::string_view op) const { return cur().kind == TokenKind::Op && cur().text == op; }
  bool is_name(std::string_view kw) const { return cur().kind == TokenKind::Name && cur().text == kw; }
  bool expect_op(std::string_view op) {
    if (!is_op(op)) return false;
    ++i_;
    return true;
  }

  // An item of a display, a tuple or the top level.
  Parsed named() {
    if (is_op("*")) {
      ++i_;
      OV_PARSE(operand, expr());
      return other(node_size(operand) + 2);
    }
    OV_PARSE(left, test());
    if (!is_op(":=")) return left;
    ++i_;
    OV_PARSE(right, test());
    return other(node_size(left) + node_size(right) + 1);
  }

  Parsed lambda() {
    ++i_;
    std::size_t params = 0;
    // Accepts names and the listed marks up to the colon and counts the names, those in default
    // values included. Other tokens end the parse, such as a literal default in x=1 or the End
    // after a missing colon.
    while (!is_op(":")) {
      const Token& t = cur();
      if (t.kind == TokenKind::Name && !is_keyword(t.text)) ++params;
      else if (!(t.kind == TokenKind::Op && (t.text == "*" || t.text == "," || t.text == "/" || t.text == "=" ||
                                             t.text == "**")))
        return std::nullopt;
      ++i_;
    }
    ++i_;
    OV_PARSE(body, test());
    return other(node_size(body) + 2 * params + 2);
  }

  // Lambda and the conditional expression.
  Parsed test() {
    if (is_name("lambda")) return lambda();
    OV_PARSE(value, or_test());
    if (!is_name("if")) return value;
    ++i_;
    OV_PARSE(cond, or_test());
    if (!is_name("else")) return std::nullopt;
    ++i_;
    // The else branch may itself be a conditional, so a chain nests to the right; an if without
    // else fails.
    OV_PARSE(alt, test());
    return other(node_size(value) + node_size(cond) + node_size(alt) + 1);
  }

  Parsed or_test() { return bool_op("or", &Parser::and_test); }
  Parsed and_test() { return bool_op("and", &Parser::not_test); }

  // One Other for a whole chain of the keyword.
  Parsed bool_op(std::string_view keyword, Parsed (Parser::*operand)()) {
    OV_PARSE(first, (this->*operand)());
    if (!is_name(keyword)) return first;
    std::size_t sum = node_size(first);
    while (is_name(keyword)) {
      ++i_;
      OV_PARSE(next, (this->*operand)());
      sum += node_size(next);
    }
    // a and b and c gives a single node of size 2 + 2 + 2 + 2 = 8 rather than two nested ones.
    return other(sum + 2);
  }

  // Consumes one comparison operator; false when there is none here.
  std::optional<bool> comparison_operator() {
    const Token& t = cur();
    if (t.kind == TokenKind::Op &&
        (t.text == "<" || t.text == ">" || t.text == "==" || t.text == ">=" || t.text == "<=" || t.text == "!=")) {
      ++i_;
      return true;
    }
    if (is_name("in")) {
      ++i_;
      return true;
    }
    if (is_name("not")) {
      ++i_;
      // After an operand, not can only begin not in; returning nothing, unlike false, fails the
      // parse.
      if (!is_name("in")) return std::nullopt;
      ++i_;
      return true;
    }
    if (is_name("is")) {
      ++i_;
      if (is_name("not")) ++i_;
      return true;
    }
    return false;
  }

  Parsed not_test() {
    // not binds looser than comparisons, so not a < b covers the comparison as a whole.
    if (is_name("not")) {
      ++i_;
      OV_PARSE(operand, not_test());
      return other(node_size(operand) + 2);
    }
    OV_PARSE(first, expr());
    std::size_t sum = node_size(first);
    std::size_t ops = 0;
    for (;;) {
      std::optional<bool> op = comparison_operator();
      if (!op) return std::nullopt;
      if (!*op) break;
      ++ops;
      OV_PARSE(next, expr());
      sum += node_size(next);
    }
    if (ops == 0) return first;
    // One node stands for the whole chain: a < b < c has size 6 + 2 + 1 = 9.
    return other(sum + ops + 1);
  }

  // Left-associative chain of the operators; + - * / keep a node.
  Parsed op_chain(std::initializer_list<std::string_view> ops, Parsed (Parser::*operand)()) {
    OV_PARSE(left, (this->*operand)());
    for (;;) {
      if (cur().kind != TokenKind::Op || std::find(ops.begin(), ops.end(), cur().text) == ops.end()) return left;
      const std::string op = cur().text;
      ++i_;
      OV_PARSE(right, (this->*operand)());
      // The chain grows to the left, so a - b - c is (a - b) - c. Operators without a node of
      // their own add the same 2 that node_size gives a BinOp.
      if (op == "+" || op == "-" || op == "*" || op == "/") left = binop(std::move(left), std::move(right), op[0]);
      else left = other(node_size(left) + node_size(right) + 2);
    }
  }

  // From here to term each level takes the next tighter one as its operand, which is what sets
  // precedence; swapping two levels changes how mixed operators group.
  Parsed expr() { return op_chain({"|"}, &Parser::xor_expr); }
  Parsed xor_expr() { return op_chain({"^"}, &Parser::and_expr); }
  Parsed and_expr() { return op_chain({"&"}, &Parser::shift_expr); }
  Parsed shift_expr() { return op_chain({"<<", ">>"}, &Parser::arith_expr); }
  Parsed arith_expr() { return op_chain({"+", "-"}, &Parser::term); }
  Parsed term() { return op_chain({"*", "/", "//", "%", "@"}, &Parser::factor); }

  Parsed factor() {
    if (is_op("+") || is_op("-")) {
      const char sign = cur().text[0];
      ++i_;
      // The operand is parsed as a factor, power included, so -x**2 negates x**2.
      OV_PARSE(operand, factor());
      SyntaxNode n = leaf(SyntaxKind::Unary);
      n.op = sign;
      n.children.push_back(std::move(operand));
      return n;
    }
    if (is_op("~")) {
      ++i_;
      OV_PARSE(operand, factor());
      return other(node_size(operand) + 2);
    }
    if (is_name("await")) return std::nullopt;
    OV_PARSE(base, atom_with_trailers());
    if (!is_op("**")) return base;
    ++i_;
    // Going back to factor allows the sign in 2**-1 and groups 2**3**2 as 2**(3**2).
    OV_PARSE(exponent, factor());
    // A power is marked '^' in the tree; the source operator ^ becomes an Other in op_chain, so
    // the two cannot be confused.
    return binop(std::move(base), std::move(exponent), '^');
  }

  Parsed atom_with_trailers() {
    OV_PARSE(node, atom());
    // Trailers apply from left to right, each wrapping what stands so far; a.b[0] becomes one
    // Other of size (2 + 2) + 1 + 2 = 7.
    for (;;) {
      if (is_op("[")) {
        OV_PARSE(next, subscript(std::move(node)));
        node = std::move(next);
      } else if (is_op(".")) {
        ++i_;
        if (cur().kind != TokenKind::Name || is_keyword(cur().text)) return std::nullopt;
        ++i_;
        node = other(node_size(node) + 2);
      } else if (is_op("(")) {
        OV_PARSE(next, call(std::move(node)));
        node = std::move(next);
      } else {
        return node;
      }
    }
  }

  Parsed number() {
    std::optional<NumberLiteral> lit = read_number(cur().text);
    if (!lit) return std::nullopt;
    ++i_;
    if (auto* z = std::get_if<mpz_class>(&*lit)) {
      SyntaxNode n = leaf(SyntaxKind::Int);
      n.integer = *z;
      return n;
    }
    if (auto* d = std::get_if<double>(&*lit)) {
      SyntaxNode n = leaf(SyntaxKind::Float);
      n.real = *d;
      return n;
    }
    // A literal that is neither an integer nor a double keeps no value.
    return leaf(SyntaxKind::Constant);
  }

  Parsed atom() {
    const Token& t = cur();
    switch (t.kind) {
      case TokenKind::Name: {
        if (t.text == "False" || t.text == "True" || t.text == "None") {
          ++i_;
          return leaf(SyntaxKind::Constant);
        }
        if (is_keyword(t.text)) return std::nullopt;
        SyntaxNode n = leaf(SyntaxKind::Name);
        n.name = t.text;
        ++i_;
        return n;
      }
      case TokenKind::Number: return number();
      // Neighbouring string tokens join into one Constant, as Python joins adjacent literals.
      case TokenKind::Str:
        while (cur().kind == TokenKind::Str) ++i_;
        return leaf(SyntaxKind::Constant);
      case TokenKind::Op:
        if (t.text == "...") {
          ++i_;
          return leaf(SyntaxKind::Constant);
        }
        if (t.text == "(") return parenthesis();
        if (t.text == "[") return list_display();
        if (t.text == "{") return brace_display();
        return std::nullopt;
      case TokenKind::End: return std::nullopt;
    }
    return std::nullopt;
  }

  Parsed parenthesis() {
    ++i_;
    if (expect_op(")")) return other(2);
    OV_PARSE(item, named());
    if (is_name("for")) {
      OV_PARSE(comp, comprehension(node_size(item)));
      if (!expect_op(")")) return std::nullopt;
      return comp;
    }
    // Plain parentheses add no node and no size: (a + b) stays a BinOp, and (f)(x) still has a
    // Name as its callee.
    if (expect_op(")")) return item;
    std::size_t sum = node_size(item);
    while (is_op(",")) {
      ++i_;
      if (is_op(")")) break;
      OV_PARSE(next, named());
      sum += node_size(next);
    }
    if (!expect_op(")")) return std::nullopt;
    return other(sum + 2);
  }

  Parsed list_display() {
    ++i_;
    std::size_t sum = 0;
    // Testing for the bracket at each turn admits both [] and a trailing comma.
    while (!is_op("]")) {
      OV_PARSE(item, named());
      if (is_name("for")) {
        OV_PARSE(comp, comprehension(node_size(item)));
        if (!is_op("]")) return std::nullopt;
        sum += node_size(comp);
        break;
      }
      sum += node_size(item);
      if (!is_op(",")) break;
      ++i_;
    }
    if (!expect_op("]")) return std::nullopt;
    return other(sum + 2);
  }

  Parsed brace_display() {
    ++i_;
    std::size_t sum = 0;
    while (!is_op("}")) {
      if (is_op("**")) ++i_;
      OV_PARSE(item, named());
      std::size_t last = node_size(item);
      sum += last;
      if (is_op(":")) {
        ++i_;
        OV_PARSE(value, test());
        last = node_size(value);
        sum += last;
      }
      if (is_name("for")) {
        OV_PARSE(comp, comprehension(last));
        if (!is_op("}")) return std::nullopt;
        // comprehension has counted last again, so it is taken off once: in {k: v for k in d} sum
        // is 4 and comp has size 8, which makes 4 + 8 - 2 = 10.
        sum += node_size(comp) - last;
        break;
      }
      if (!is_op(",")) break;
      ++i_;
    }
    if (!expect_op("}")) return std::nullopt;
    return other(sum + 1);
  }

  Parsed comprehension(std::size_t element) {
    std::size_t size = element + 1;
    while (is_name("for")) {
      ++i_;
      // expr stops short of comparisons; a looser level would take the in of the clause as an
      // operator.
      OV_PARSE(target, expr());
      if (!is_name("in")) return std::nullopt;
      ++i_;
      // or_test leaves a following if to the filter loop, where test would read it as a
      // conditional expression.
      OV_PARSE(iterable, or_test());
      size += node_size(target) + node_size(iterable) + 1;
      while (is_name("if")) {
        ++i_;
        OV_PARSE(cond, or_test());
        size += node_size(cond);
      }
    }
    return other(size);
  }

  bool ends_bound() const { return is_op(",") || is_op(":") || is_op("]"); }

  // x[...]: plain elements add their size, slices their bounds + 1.
  Parsed subscript(SyntaxNode target) {
    ++i_;
    std::size_t sizes = 0;
    while (!is_op("]")) {
      std::size_t bounds = 0;
      bool slice = false;
      if (!ends_bound()) {
        OV_PARSE(lower, test());
        bounds += node_size(lower);
      }
      while (is_op(":")) {
        ++i_;
        slice = true;
        // An omitted bound adds nothing; a further colon goes round again, as in x[::2].
        if (ends_bound()) continue;
        OV_PARSE(bound, test());
        bounds += node_size(bound);
      }
      // For x[1:2] this adds 1 + 1 + 1 = 3, and the whole subscript has size 2 + 3 + 2 = 7.
      sizes += bounds + (slice ? 1 : 0);
      if (!is_op(",")) break;
      ++i_;
    }
    if (!expect_op("]")) return std::nullopt;
    return other(node_size(target) + sizes + 2);
  }

  Parsed call(SyntaxNode callee) {
    ++i_;
    std::vector<SyntaxNode> positional;
    std::size_t keyword = 0, star = 0;
    bool after_keyword = false;
    while (!is_op(")")) {
      // A name is a keyword argument only if = follows, so one token of look-ahead tells f(x=1)
      // from f(x).
      if (cur().kind == TokenKind::Name && peek().kind == TokenKind::Op && peek().text == "=") {
        i_ += 2;
        OV_PARSE(value, test());
        keyword += node_size(value) + 1;
        after_keyword = true;
      } else if (is_op("*") || is_op("**")) {
        const bool double_star = is_op("**");
        ++i_;
        OV_PARSE(value, test());
        star += node_size(value) + (double_star ? 1 : 2);
        after_keyword = after_keyword || double_star;
      } else {
        OV_PARSE(value, test());
        if (is_name("for")) {
          OV_PARSE(comp, comprehension(node_size(value)));
          // Counting a generator argument under star turns the call into an Other below.
          star += node_size(comp);
        } else {
          // A positional argument may follow *args but not a keyword argument or **kwargs.
          if (after_keyword) return std::nullopt;
          positional.push_back(std::move(value));
        }
      }
      if (!is_op(",")) break;
      ++i_;
    }
    if (!expect_op(")")) return std::nullopt;
    // Only a call by name without stars or generators keeps its arguments. Its size field holds
    // just the keyword total, since node_size adds the 3 and the positional arguments: f(x, k=1)
    // stores 2, and node_size gives 3 + 2 + 2 = 7.
    if (callee.kind == SyntaxKind::Name && star == 0) {
      SyntaxNode n = leaf(SyntaxKind::Call);
      n.name = std::move(callee.name);
      n.children = std::move(positional);
      n.size = keyword;
      return n;
    }
    std::size_t sum = node_size(callee) + keyword + star + 1;
    for (const SyntaxNode& p : positional) sum += node_size(p);
    return other(sum);
  }

  const std::vector<Token>& t_;
  std::size_t i_ = 0;
};

#undef OV_PARSE

}  // namespace

std::optional<SyntaxNode> parse_tokens(const std::vector<Token>& tokens) { return Parser(tokens).top(); }

std::size_t node_size(const SyntaxNode& n) {
  // BinOp, Unary and Call are summed anew from their children, so their size field is no total,
  // while an Other stores its full size. x + 1 gives 2 + 2 + 1 = 5.
  switch (n.kind) {
    case SyntaxKind::Int:
    case SyntaxKind::Float:
    case SyntaxKind::Constant: return 1;
    case SyntaxKind::Name: return 2;
    case SyntaxKind::BinOp: return 2 + node_size(n.children[0]) + node_size(n.children[1]);
    case SyntaxKind::Unary: return 2 + node_size(n.children[0]);
    case SyntaxKind::Call: {
      std::size_t s = 3 + n.size;
      for (const SyntaxNode& a : n.children) s += node_size(a);
      return s;
    }
    case SyntaxKind::Other: return n.size;
  }
  return n.size;
}

}  // namespace ov
