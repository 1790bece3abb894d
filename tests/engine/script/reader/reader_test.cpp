// The expression reader: the pre-pass, the tokenizer, the number reader, the
// parser, and the whole reading through "S".
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/base/num.h"
#include "engine/script/calls.h"
#include "engine/script/notation.h"
#include "engine/script/reader.h"
#include "engine/script/vocabulary.h"
#include "engine/sym/syntax.h"
#include "engine/sym/tokens.h"
#include "tests/engine/sym/helpers.h"

namespace ov::symtest {
namespace {

// --- Pre-pass ------------------------------------------------------------------------------

TEST(RewriteNotation, Examples) {
  // A word boundary decides whether a function power is seen: "2 sin^2(x)" has one before "sin",
  // but "2sin^2(x)" does not and falls to the plain product rules, as does a call with no closing
  // bracket. Two-letter "xy" and "xe" become products, while "abc", "theta" and "ln" stay whole.
  // "2e5" is kept as a number, but "2e" is 2 times e, and "0x1F" is broken up, so hexadecimal does
  // not survive this step.
  const std::pair<const char*, const char*> cases[] = {
      {"2x^2+3x", "2*x**2+3*x"},
      {"2\u03C0r", "2*pir"},
      {"x\u00B2\u00B7y", "x**2*y"},
      {"e^(\u2212x)", "e**(-x)"},
      {"sin\u00B2(x)", "(sin(x))**2"},
      {"sin^2(x)+cos^2(x)", "(sin(x))**2+(cos(x))**2"},
      {"sin**2(x)+1", "(sin(x))**2+1"},
      {"cos ** 3 (a+b)", "(cos(a+b))**3"},
      {"2 sin^2(x)", "2*(sin(x))**2"},
      {"2sin^2(x)", "2*sin**2*(x)"},
      {"xy", "x*y"},
      {"xe", "x*e"},
      {"x(y+1)", "x*(y+1)"},
      {"xt(", "x*t*("},
      {"ln(x)", "ln(x)"},
      {"sqrt(x)", "sqrt(x)"},
      {"abc", "abc"},
      {"theta", "theta"},
      {"\u03B8", "theta"},
      {"(x+1)(x-1)", "(x+1)*(x-1)"},
      {"(x+1) 2", "(x+1)*2"},
      {"3 (x)", "3*(x)"},
      {"2e5", "2e5"},
      {"1.5E-3", "1.5E-3"},
      {"2e", "2*e"},
      {"[x+1]", "(x+1)"},
      {"{x+1}", "(x+1)"},
      {"0x1F", "0*x1*F"},
      {"sin**2(x", "sin**2*(x"},
      {"2 \u00D7 x", "2 * x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(rewrite_notation(in), out) << in;
}

TEST(RewriteNotation, AtMostFourFunctionPowers) {
  // The fifth power is past the limit: it still gets "**" for "^", but then the product rule puts
  // a "*" before its bracket.
  EXPECT_EQ(rewrite_notation("sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)"),
            "(sin(x))**2+(sin(x))**2+(sin(x))**2+(sin(x))**2+sin**2*(x)");
}

TEST(RewriteNotation, PatternTexts) {
  // The text is compared exactly, so adding or moving a function name means changing this string
  // too. Group 1 is the name and group 2 a whole-number power; the pattern stops at the opening
  // bracket, and the closing one is not part of it.
  EXPECT_EQ(function_power_pattern(),
            "\\b(arcsin|arccos|arctan|sinh|cosh|tanh|asin|acos|atan|sqrt|sin|cos|tan|sec|csc|cot|exp|log|ln)"
            "\\s*\\*\\*\\s*(\\d+)\\s*\\(");
  EXPECT_EQ(regex_replace_all(kDigitProductPattern, "\\1*\\2", "3 x"), "3*x");
  // A pattern that does not compile throws here, unlike a tokenizer or parser failure, which comes
  // back as an empty result.
  EXPECT_THROW(regex_replace_all("(", "", "x"), std::logic_error);
}

// --- Tokenizer ---------------------------------------------------------------------------------

std::vector<std::string> texts(const std::optional<std::vector<Token>>& tokens) {
  std::vector<std::string> out;
  if (!tokens) return {"<fail>"};
  for (const Token& t : *tokens) {
    // Strings and the end are replaced by fixed marks, so tests compare the kind of a string token
    // and not its contents.
    switch (t.kind) {
      case TokenKind::End: out.push_back("END"); break;
      case TokenKind::Str: out.push_back("STR"); break;
      default: out.push_back(t.text);
    }
  }
  return out;
}

TEST(Tokenize, LinesCommentsAndContinuations) {
  EXPECT_EQ(texts(tokenize("x\n# note")), texts(tokenize("x")));
  EXPECT_EQ(texts(tokenize("x\r\n  \n")), texts(tokenize("x")));
  // A newline followed by more code is refused, because the input must be one expression. Inside
  // brackets, or after a backslash that ends its line, the newline is passed over.
  EXPECT_FALSE(tokenize("x\ny"));
  EXPECT_EQ(texts(tokenize("(x\n+1)")), texts(tokenize("(x+1)")));
  EXPECT_EQ(texts(tokenize("x + \\\n1")), texts(tokenize("x+1")));
  EXPECT_EQ(texts(tokenize("x # a comment")), texts(tokenize("x")));
  EXPECT_FALSE(tokenize("x \\ 1"));
}

TEST(Tokenize, TokenShapes) {
  EXPECT_EQ(texts(tokenize("2.5e-3*x_1**=y")), (std::vector<std::string>{"2.5e-3", "*", "x_1", "**=", "y", "END"}));
  // After "0x" the "e" is a digit, so the minus is an operator of its own. In "2.5e-3" above, the
  // sign belongs to the number.
  EXPECT_EQ(texts(tokenize("0x1e-1")), (std::vector<std::string>{"0x1e", "-", "1", "END"}));
  EXPECT_EQ(texts(tokenize(".5+θ2")), (std::vector<std::string>{".5", "+", "θ2", "END"}));
  EXPECT_EQ(texts(tokenize("rb'a' \"\"\"b\"c\"\"\"")), (std::vector<std::string>{"STR", "STR", "END"}));
  // "abc" is not a string prefix, so it stays a name; "rb" in the case before is taken into the
  // string token.
  EXPECT_EQ(texts(tokenize("abc'x'")), (std::vector<std::string>{"abc", "STR", "END"}));
  EXPECT_EQ(texts(tokenize("x...y")), (std::vector<std::string>{"x", "...", "y", "END"}));
}

// Unbalanced brackets are already refused at this stage, so they do not get as far as the parser.
TEST(Tokenize, Failures) {
  for (const char* bad : {"\u221Ax", "x!", "$", "x?", "30\u00B0", "'open", "'''open''", "'a\nb'", "x)", "(x",
                          "\x01"})
    EXPECT_FALSE(tokenize(bad)) << bad;
}

// --- read_number -------------------------------------------------------------------------------

std::string number_text(std::string_view s) {
  std::optional<NumberLiteral> n = read_number(s);
  if (!n) return "none";
  // Whatever is neither an integer nor a double is reported as imaginary; its value is not shown.
  if (auto* z = std::get_if<mpz_class>(&*n)) return "int " + z->get_str();
  if (auto* d = std::get_if<double>(&*n)) return "float " + float_repr(*d);
  return "imaginary";
}

TEST(ReadNumber, Table) {
  // One underscore is allowed between digits or after a base prefix, so "0B_101" is 4 + 1 = 5, but
  // not at an end or doubled. Leading zeros are refused except in a number of zeros alone. A float
  // too large for a double becomes inf here and is not a failure.
  const std::pair<const char*, const char*> cases[] = {
      {"1_000", "int 1000"}, {"1__0", "none"},      {"1_", "none"},        {"007", "none"},
      {"000", "int 0"},      {"1.2.3", "none"},     {".5", "float 0.5"},   {"1.", "float 1.0"},
      {"1e400", "float inf"}, {"2j", "imaginary"},  {"0x1F", "int 31"},    {"0o17", "int 15"},
      {"0B_101", "int 5"},   {"0x", "none"},        {"0b2", "none"},       {"1E-3", "float 0.001"},
      {"2e", "none"},        {"1e+", "none"},       {"1.5J", "imaginary"}, {"1jj", "none"},
      {"12abc", "none"},     {"_1", "none"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(number_text(in), out) << in;
}

// --- Parser ------------------------------------------------------------------------------------

std::optional<SyntaxNode> parse(std::string_view text) {
  std::optional<std::vector<Token>> t = tokenize(text);
  // A tokenizer failure and a parser failure both come back as nullopt, so callers cannot tell
  // which step refused the text.
  if (!t) return std::nullopt;
  return parse_tokens(*t);
}

// A compact picture of a tree: Name(x), BinOp(^, Name(x), Int), Other(6).
std::string shape(const SyntaxNode& n) {
  switch (n.kind) {
    case SyntaxKind::Int: return "Int";
    case SyntaxKind::Float: return "Float";
    case SyntaxKind::Constant: return "Constant";
    case SyntaxKind::Name: return "Name(" + n.name + ")";
    case SyntaxKind::BinOp:
      return std::string("BinOp(") + n.op + ", " + shape(n.children[0]) + ", " + shape(n.children[1]) + ")";
    case SyntaxKind::Unary: return std::string("Unary(") + n.op + ", " + shape(n.children[0]) + ")";
    case SyntaxKind::Call: {
      std::string s = "Call(" + n.name;
      for (const SyntaxNode& a : n.children) s += ", " + shape(a);
      // For a call, size holds the part that its keyword arguments add to the count: "k=1" gives
      // 2, which raises the total for "f(x, k=1)" from 5 to 7.
      return s + "; kw " + std::to_string(n.size) + ")";
    }
    // Other stands for syntax that is parsed but kept without its structure; its size remains, so
    // it can still be counted.
    case SyntaxKind::Other: return "Other(" + std::to_string(n.size) + ")";
  }
  return "?";
}

TEST(ParseTokens, TreesAndSizes) {
  // The last column is node_size. A name counts 2, a literal 1, and an operator 2 besides its
  // operands, so "2*x" is 2 + 1 + 2 = 5. Brackets around an expression add nothing. The shapes
  // also fix precedence: powers group from the right, subtraction from the left, and a leading
  // minus applies to the whole power.
  const std::tuple<const char*, const char*, std::size_t> cases[] = {
      {"x", "Name(x)", 2},
      {"2", "Int", 1},
      {"2*x", "BinOp(*, Int, Name(x))", 5},
      {"-x**2", "Unary(-, BinOp(^, Name(x), Int))", 7},
      {"2**3**2", "BinOp(^, Int, BinOp(^, Int, Int))", 7},
      {"a-b-c", "BinOp(-, BinOp(-, Name(a), Name(b)), Name(c))", 10},
      {"x**-1", "BinOp(^, Name(x), Unary(-, Int))", 7},
      {"(x)", "Name(x)", 2},
      {"((((x))))", "Name(x)", 2},
      {"()", "Other(2)", 2},
      {"(x,)", "Other(4)", 4},
      {"sin(x)", "Call(sin, Name(x); kw 0)", 5},
      {"f(x, k=1)", "Call(f, Name(x); kw 2)", 7},
      {"f(*a)", "Other(7)", 7},
      {"g(x)(y)", "Other(8)", 8},
      {"x < y", "Other(6)", 6},
      {"x and y", "Other(6)", 6},
      {"x and y or z", "Other(10)", 10},
      {"x if y else z", "Other(7)", 7},
      {"[1, 2]", "Other(4)", 4},
      {"{1}", "Other(2)", 2},
      {"{1: x}", "Other(4)", 4},
      {"[x for x in y if z]", "Other(12)", 12},
      {"True", "Constant", 1},
      {"'text'", "Constant", 1},
      {"'a' 'b'", "Constant", 1},
      {"...", "Constant", 1},
      {"2j", "Constant", 1},
      {"x, y", "Other(6)", 6},
      {"x[1:2]", "Other(7)", 7},
      {"x.real", "Other(4)", 4},
      {"not x", "Other(4)", 4},
      {"x not in y", "Other(6)", 6},
      {"lambda a, b: a", "Other(8)", 8},
      {"x % 2", "Other(5)", 5},
  };
  for (const auto& [in, want, size] : cases) {
    std::optional<SyntaxNode> n = parse(in);
    ASSERT_TRUE(n) << in;
    EXPECT_EQ(shape(*n), want) << in;
    EXPECT_EQ(node_size(*n), size) << in;
  }
}

TEST(ParseTokens, Failures) {
  // Some of these fail on order or reserved words and not on shape: a positional argument after a
  // keyword one, "**k" before "x", and "if" used as an attribute.
  for (const char* bad : {"x y", "x +", "f(k=1, x)", "f(**k, x)", "a not b", "lambda x=1: x", "await x", "x.if",
                          "if", "", "(x", "x if y", "[x for x]", "1__0", "x = 1"})
    EXPECT_FALSE(parse(bad)) << bad;
}

// --- The whole reading, through "S" ----------------------------------------------------------

// "Expr <display>" or "Value: <message>".
std::string read(std::string_view text) {
  Value arg = value_from_str(text);
  PyResult r = sym_function_call("S", std::span<const Value>(&arg, 1));
  if (!r.ok()) {
    // A refusal of any other kind is recorded as a failure, but the message is still returned, so
    // the caller's comparison shows it as well.
    EXPECT_EQ(r.error().kind, PyErrorKind::Value) << text;
    return "Value: " + r.error().message;
  }
  return r->is_expr() ? "Expr " + expr_display(r->expr()) : "not an Expr";
}

std::string sum_of_x(int terms) {
  // The first term is written here, so the loop adds one term fewer than asked for. By the sizes
  // tested above, n terms count 4n - 2.
  std::string s = "x";
  for (int i = 1; i < terms; ++i) s += "+x";
  return s;
}

TEST(ParseExpression, Acceptance) {
  // Blank and overlong input share one message. The limit is 300 characters, counted before
  // trimming: 299 spaces and "x" pass, and one more space fails.
  const std::string missing = "Value: the expression is missing or too long";
  // Forty terms have size 158 and are read, forty-one have 162 and are refused; 149 pairs of
  // brackets pass because they add no size. An exponent is worked out before it is checked, so
  // 130/2 is refused as 65. The pre-pass shows through in places: "2j" becomes a product with an
  // unknown "j", and "[x]" is plain "x".
  const std::pair<std::string, std::string> cases[] = {
      {"", missing},
      {"   ", missing},
      {std::string(299, ' ') + "x", "Expr x"},
      {std::string(299, ' ') + "x ", missing},
      {"2x^2 + 3x", "Expr 2*x**2 + 3*x"},
      {"sin²(x) + cos²(x)", "Expr sin(x)**2 + cos(x)**2"},
      {"e^x", "Expr exp(x)"},
      {"2π", "Expr 2*pi"},
      {"e^(−x)", "Expr exp(-x)"},
      {"√x", "Value: cannot read the expression '√x'"},
      {"0.1", "Expr 1/10"},
      {"3", "Expr 3"},
      {"1e400", "Value: unsupported syntax in '1e400'"},
      {"w + 1", "Value: unknown name 'w' (this capability uses x, y, z, t)"},
      {"theta", "Value: unknown name 'theta' (this capability uses x, y, z, t)"},
      {"θ", "Value: unknown name 'theta' (this capability uses x, y, z, t)"},
      {"abs(x)", "Value: unsupported syntax in 'abs(x)'"},
      {"log(x, 2)", "Value: unsupported syntax in 'log(x, 2)'"},
      {"sin(x=1)", "Value: unsupported syntax in 'sin(x=1)'"},
      {"x < 1", "Value: unsupported syntax in 'x < 1'"},
      {"x % 2", "Value: unsupported syntax in 'x % 2'"},
      {"True", "Value: unsupported syntax in 'True'"},
      {" 'it's' ", "Value: cannot read the expression \" 'it's' \""},
      {"[x]", "Expr x"},
      {"2j", "Value: unknown name 'j' (this capability uses x, y, z, t)"},
      {"1/0", "Value: division by zero in the expression"},
      {"x/(x-x)", "Value: division by zero in the expression"},
      {"x/0.0", "Value: division by zero in the expression"},
      {"x**64", "Expr x**64"},
      {"x**y", "Expr x**y"},
      {"x**65", "Value: exponents are limited to 64 in size"},
      {"x**-65", "Value: exponents are limited to 64 in size"},
      {"2**(130/2)", "Value: exponents are limited to 64 in size"},
      {"log(0)", "Value: the expression is undefined"},
      {"tan(pi/2)", "Value: the expression is undefined"},
      {"0**-1", "Value: the expression is undefined"},
      {"x +", "Value: cannot read the expression 'x +'"},
      {"sin**2(x", "Value: cannot read the expression 'sin**2(x'"},
      {sum_of_x(40), "Expr 40*x"},
      {sum_of_x(41), "Value: the expression is too complex"},
      {std::string(149, '(') + "x" + std::string(149, ')'), "Expr x"},
      {std::string(299, '-') + "x", "Value: the expression is too complex"},
      {"2**3**2", "Expr 512"},
      {"-x**2", "Expr -x**2"},
      {"2sin^2(x)", "Value: unknown name 'sin' (this capability uses x, y, z, t)"},
      {"2 sin^2(x)", "Expr 2*sin(x)**2"},
      {"x sin(x)", "Value: cannot read the expression 'x sin(x)'"},
      {"x2", "Value: unknown name 'x2' (this capability uses x, y, z, t)"},
      {"sqrt(8) + arctan(1) + ln(e)", "Expr pi/4 + 2*sqrt(2) + 1"},
      {"w + abs(x)", "Value: unknown name 'w' (this capability uses x, y, z, t)"},
  };
  // Messages about unreadable text quote the input as typed, while an unknown name is quoted after
  // rewriting, so "θ" is reported as 'theta'.
  for (const auto& [in, out] : cases) EXPECT_EQ(read(in), out) << in;
}

TEST(ParseExpression, LengthCountsCharacters) {
  // 150 two-byte characters are 150 characters, within the limit.
  std::string thetas, name;
  for (int i = 0; i < 150; ++i) {
    thetas += "\u03B8";
    name += "theta";
  }
  // Rewriting makes the text 5 * 150 = 750 characters long. That it gets as far as the name check
  // shows that the length is measured before the pre-pass.
  EXPECT_EQ(read(thetas), "Value: unknown name '" + name + "' (this capability uses x, y, z, t)");
  EXPECT_EQ(read(std::string(301, ' ')), "Value: the expression is missing or too long");
}

TEST(ParseExpression, SizeLimitComesBeforeNames) {
  std::string s = "w";
  // Adds 40 terms to the first, for 41 in all, the smallest sum that is too complex. The name "w"
  // is unknown as well, so the message shows which check runs first.
  for (int i = 1; i < 41; ++i) s += "+w";
  EXPECT_EQ(read(s), "Value: the expression is too complex");
}

TEST(ParseExpression, ExponentMagnitude) {
  // The magnitude drops the sign, which is why x**-65 is refused like x**65. A symbol has no
  // magnitude, and "x**y" is accepted.
  EXPECT_EQ(exponent_magnitude(n(-65)), 65.0);
  EXPECT_EQ(exponent_magnitude(sym("x")), std::nullopt);
  EXPECT_EQ(exponent_magnitude(zoo()), std::nullopt);
  // The undefined value is found inside a sum, not just when it is the whole expression.
  EXPECT_TRUE(expr_is_undefined(sum({sym("x"), nan()})));
  EXPECT_FALSE(expr_is_undefined(sym("x")));
}

}  // namespace
}  // namespace ov::symtest
