/*
 * Builds a package from JSON text and supplies the native procedures behind it, so that figure
 * kinds can be tested against answers that are easy to work out by hand. The procedures enter the
 * figure fixture's table during static initialisation, and the package borrows that fixture's
 * dispatcher, so the shared controls run before each of them. A test calls solve_kinds first, then
 * passes the request to kinds_sampler for a single kind or to kinds_figures for the whole run.
 * Afterwards recorded_inputs tells which inputs were solved.
 */
#include "tests/engine/figures/kinds_fixture.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/base/num.h"
#include "engine/figures/builder.h"
#include "engine/figures/logic.h"
#include "engine/figures/values.h"
#include "tests/engine/figures/fixture.h"

namespace ov::figfix {
namespace {

// The parts are pasted into the JSON unescaped, so they must not hold quotes or backslashes. The
// text in `extra` follows the last member directly and has to bring its own leading comma. As
// nothing is required, a request may leave out any input.
std::string optional_input(std::string_view symbol, std::string_view type, std::string_view meaning,
                           std::string_view extra = "") {
  return "{\"symbol\": \"" + std::string(symbol) + "\", \"kind\": \"number\", \"meaning\": \"" + std::string(meaning) +
         "\", \"type\": \"" + std::string(type) + "\", \"required\": false" + std::string(extra) + "}";
}

std::string output(std::string_view symbol, std::string_view meaning) {
  return "{\"symbol\": \"" + std::string(symbol) + "\", \"kind\": \"number\", \"meaning\": \"" + std::string(meaning) +
         "\"}";
}

// An empty list gives an empty text, which still makes a valid JSON array between the brackets.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

// The key must equal the one given to add_procedure below, since the dispatcher finds the
// procedure by it. The primary must name one of the outputs.
std::string procedure(std::string_view key, std::string_view primary, const std::vector<std::string>& inputs,
                      const std::vector<std::string>& outputs) {
  return "{\"key\": \"" + std::string(key) + "\", \"name\": \"" + std::string(key) + "\", \"primary\": \"" +
         std::string(primary) + "\", \"native\": true, \"method\": \"?\", \"inputs\": [" + joined(inputs) +
         "], \"outputs\": [" + joined(outputs) + "], \"structured_example\": \"solve('" + std::string(key) + "')\"}";
}

// The lists run from a single choice to thirteen. The spelling of c4 and c2 is repeated in
// choices(), which looks the texts up by position, so change both together.
std::vector<std::string> choice_inputs() {
  return {optional_input("b", "boolean", "whether it is on"),
          optional_input("c1", "choice", "the only way", R"(, "choices": ["only"])"),
          optional_input("c13", "choice", "a month",
                         R"(, "choices": ["m1","m2","m3","m4","m5","m6","m7","m8","m9","m10","m11","m12","m13"])"),
          optional_input("c4", "choice", "The direction", R"(, "choices": ["North","east","south","west"])"),
          optional_input("c2", "choice", "the pace", R"(, "choices": ["slow","fast"])")};
}

std::vector<std::string> formula_inputs() {
  return {optional_input("f", "text", "a formula"), optional_input("g", "text", "a formula"),
          optional_input("h", "text", "a formula")};
}

// Each flat or altered variant shares its input declarations with the plain procedure, so a
// difference in the figures comes from the answers and not from the inputs.
std::string package_text() {
  const std::vector<std::string> letters{optional_input("t", "text", "a word"), optional_input("u", "text", "a word")};
  const std::vector<std::string> formula_outputs{output("ok", "whether all formulas hold")};
  std::vector<std::string> root_outputs;
  for (const char* z : {"z1", "z2", "z3", "z4", "z5"}) root_outputs.push_back(output(z, "a root"));
  root_outputs.push_back(output("r", "the radius of convergence"));
  const std::vector<std::string> procedures{
      procedure("choices", "y", choice_inputs(), {output("y", "the rate")}),
      procedure("choices_flat", "y", choice_inputs(), {output("y", "the rate")}),
      procedure("letters", "y", letters, {output("y", "the vowel count")}),
      procedure("letters_flat", "y", letters, {output("y", "the vowel count")}),
      procedure("assign", "y", {optional_input("x", "text", "an assignment"), optional_input("t", "text", "a formula")},
                {output("y", "conjunction")}),
      procedure("formula", "ok", formula_inputs(), formula_outputs),
      procedure("formula_words", "ok", formula_inputs(), formula_outputs),
      procedure("formula_ignores", "ok", formula_inputs(), formula_outputs),
      procedure("formula_row", "ok", formula_inputs(), {output("ok", "whether all formulas hold"), output("row", "")}),
      procedure("genotypes", "y",
                {optional_input("p1", "text", "a parent"), optional_input("p2", "text", "a parent"),
                 optional_input("p3", "text", "a parent"),
                 optional_input("q", "choice", "a choice", R"(, "choices": ["AaBb", "aabb"])")},
                {output("y", "the number of capitals")}),
      procedure("roots", "z1", {optional_input("x", "number", "the coupling")}, root_outputs),
      procedure("regions", "kind",
                {optional_input("a", "number", "the first number"), optional_input("b", "number", "the second number")},
                {output("kind", "the regime")}),
  };
  return R"({"distribution": "fixture", "version": "0.1", "model": "kinds", "kinds": {}, "relations": [],
             "procedures": [)" +
         joined(procedures) + "]}";
}

// Set per thread and kept until the setter is called again. While they are empty the procedures
// refuse.
thread_local std::function<std::optional<Outputs>(double)> roots_body;
thread_local std::function<std::optional<std::string>(double, double)> regions_body;

// The pointer leads into `args` and is valid only as long as the map is.
const CoercedInput* find_arg(const ArgMap& args, std::string_view symbol) {
  const auto it = args.find(symbol);
  return it == args.end() ? nullptr : &it->second;
}

// A missing input and one of another kind both read as an empty text, so the counting procedures
// simply add 0 for them.
std::string text_arg(const ArgMap& args, std::string_view symbol) {
  const CoercedInput* a = find_arg(args, symbol);
  return a && a->kind() == CoercedInput::Kind::Text ? a->as_text() : "";
}

NativeOutcome number_answer(std::string symbol, double y) { return NativeOutcome::computed({{symbol, Json::number(y)}}, 0.0); }

// A missing or unknown choice gets index 0 and so counts as the first one.
std::size_t choice_index(const ArgMap& args, std::string_view symbol, const std::vector<std::string>& choices) {
  const auto it = std::find(choices.begin(), choices.end(), text_arg(args, symbol));
  return it == choices.end() ? 0 : static_cast<std::size_t>(it - choices.begin());
}

// Each input has its own decimal place, so y shows which choices were made: b on, c4 south, c2
// fast and c13 m12 give 1 + 20 + 100 + 12000 = 12121. A missing b counts as off, which adds 2. c1
// is not read and cannot change y.
NativeOutcome choices(const ArgMap& args) {
  const CoercedInput* b = find_arg(args, "b");
  double y = b && b->as_boolean() ? 1 : 2;
  y += 10.0 * static_cast<double>(choice_index(args, "c4", {"North", "east", "south", "west"}));
  y += 100.0 * static_cast<double>(choice_index(args, "c2", {"slow", "fast"}));
  const std::string month = text_arg(args, "c13");
  // The check guards substr(1), which throws on an empty text. For m12 it leaves 12.
  if (!month.empty()) y += 1000.0 * std::stod(month.substr(1));
  return number_answer("y", y);
}

NativeOutcome choices_flat(const ArgMap&) { return number_answer("y", 5); }

double vowels(std::string_view text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
    return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos;
  }));
}

// For t = "queue" and u = "tea" this is 4 + 10 x 2 = 24. The two counts can be read apart while t
// has fewer than ten vowels.
NativeOutcome letters(const ArgMap& args) {
  return number_answer("y", vowels(text_arg(args, "t")) + 10 * vowels(text_arg(args, "u")));
}

NativeOutcome letters_flat(const ArgMap&) { return number_answer("y", 7); }

// Only x decides the answer; t is declared but not read. The entries hold offsets into x, so x is
// kept as a local string while their values are cut out of it. One false value makes y 0.
NativeOutcome assign(const ArgMap& args) {
  const std::string x = text_arg(args, "x");
  const auto entries = fig::read_assignment_list(x);
  if (!entries) return NativeOutcome::refused("x is not an assignment list");
  bool all = true;
  for (const fig::AssignmentEntry& e : *entries)
    all = all && fig::assignment_value(std::string_view(x).substr(e.value_start, e.value_end - e.value_start));
  return number_answer("y", all ? 1 : 0);
}

// The conjunction of the formula inputs present, skipping `ignored`.
std::optional<bool> formula_conjunction(const ArgMap& args, std::string_view ignored, bool refuse_digits) {
  // Starting from true lets a request without formulas hold.
  bool all = true;
  for (const char* symbol : {"f", "g", "h"}) {
    // An ignored formula is not even parsed, so a malformed one does not cause a refusal.
    if (symbol == ignored || !find_arg(args, symbol)) continue;
    const std::string text = text_arg(args, symbol);
    // This looks at characters, not at tokens: a variable named x1 is refused as well.
    if (refuse_digits && text.find_first_of("01") != std::string::npos) return std::nullopt;
    const std::optional<bool> v = evaluate_constant_formula(text);
    if (!v) return std::nullopt;
    // The formula was evaluated before this line, so a malformed one refuses the request even when
    // an earlier formula was already false.
    all = all && *v;
  }
  return all;
}

// None turns into a refusal, which is kept apart from the valid answer false.
NativeOutcome formula_answer(std::optional<bool> ok, bool with_row = false) {
  if (!ok) return NativeOutcome::refused("a formula is not constant");
  Outputs out{{"ok", Json::boolean(*ok)}};
  if (with_row)
    out.emplace_back("row", Json::object({{"a", Json::boolean(true)}, {"b", Json::number(std::int64_t{0})}}));
  return NativeOutcome::computed(std::move(out), 0.0);
}

NativeOutcome formula(const ArgMap& args) { return formula_answer(formula_conjunction(args, "", false)); }
NativeOutcome formula_words(const ArgMap& args) { return formula_answer(formula_conjunction(args, "", true)); }
NativeOutcome formula_ignores(const ArgMap& args) { return formula_answer(formula_conjunction(args, "g", false)); }
NativeOutcome formula_row(const ArgMap& args) { return formula_answer(formula_conjunction(args, "", false), true); }

double capitals(std::string_view text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
}

// For p1 = aA and p2 = AA without p3 this is 1 + 10 x 2 + 0 = 21. Up to nine capitals in a text
// keep the decimal places apart. The choice q is not read.
NativeOutcome genotypes(const ArgMap& args) {
  return number_answer("y", capitals(text_arg(args, "p1")) + 10 * capitals(text_arg(args, "p2")) +
                                100 * capitals(text_arg(args, "p3")));
}

// None for a missing input and for one of another kind; the callers refuse in both cases.
std::optional<double> number_arg(const ArgMap& args, std::string_view symbol) {
  const CoercedInput* a = find_arg(args, symbol);
  if (!a || a->kind() != CoercedInput::Kind::Number) return std::nullopt;
  return a->as_number();
}

NativeOutcome roots(const ArgMap& args) {
  const std::optional<double> x = number_arg(args, "x");
  // The body is tested before the call because calling an empty std::function throws.
  if (!roots_body || !x) return NativeOutcome::refused("no roots here");
  std::optional<Outputs> out = roots_body(*x);
  if (!out) return NativeOutcome::refused("no roots here");
  return NativeOutcome::computed(std::move(*out), 0.0);
}

NativeOutcome regions(const ArgMap& args) {
  const std::optional<double> a = number_arg(args, "a"), b = number_arg(args, "b");
  if (!regions_body || !a || !b) return NativeOutcome::refused("no regime here");
  const std::optional<std::string> kind = regions_body(*a, *b);
  if (!kind) return NativeOutcome::refused("no regime here");
  return NativeOutcome::computed({{"kind", Json::string(*kind)}}, 0.0);
}

// The initialiser runs before any test and exists for its side effect. The chain goes on only
// while add_procedure returns true, as it is declared to do.
const bool kinds_registered =
    add_procedure("choices", &choices) && add_procedure("choices_flat", &choices_flat) &&
    add_procedure("letters", &letters) && add_procedure("letters_flat", &letters_flat) &&
    add_procedure("assign", &assign) && add_procedure("formula", &formula) &&
    add_procedure("formula_words", &formula_words) && add_procedure("formula_ignores", &formula_ignores) &&
    add_procedure("formula_row", &formula_row) && add_procedure("genotypes", &genotypes) &&
    add_procedure("roots", &roots) && add_procedure("regions", &regions);

// A recursive reader of constant formulas: or := and ("|" and)*, and := not
// ("&" not)*, not := "!" not | atom, atom := constant | variable | "(" or ")".
class ConstantFormula {
 public:
  // Keeps a view, so the text must outlive the reader.
  explicit ConstantFormula(std::string_view text) : text_(text) {}

  // The whole text has to be used up: "1 0" reads the 1, stops at the 0 and gives none.
  std::optional<bool> read() {
    const std::optional<bool> v = disjunction();
    skip_blanks();
    if (!v || pos_ != text_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // Moves past the token only when it matches. After a failure just blanks have been skipped, so
  // the caller can try the next token at the same place.
  bool take(std::string_view token) {
    skip_blanks();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  // Because each side is a whole conjunction, & binds tighter than |: "1|0&0" is 1|(0&0), which is
  // true, whereas reading from left to right would give false.
  std::optional<bool> disjunction() {
    std::optional<bool> v = conjunction();
    while (v && take("|")) {
      // The right side is read even when the left is already true; otherwise its text would stay
      // unread and a malformed one would go unnoticed.
      const std::optional<bool> w = conjunction();
      v = w ? std::optional<bool>(*v || *w) : std::nullopt;
    }
    return v;
  }
  std::optional<bool> conjunction() {
    std::optional<bool> v = negation();
    while (v && take("&")) {
      const std::optional<bool> w = negation();
      v = w ? std::optional<bool>(*v && *w) : std::nullopt;
    }
    return v;
  }
  // Calls itself after "!", so "!!1" works, and "!" covers only what follows directly: "!0&0" is
  // (!0)&0, which is false. An unclosed parenthesis gives none.
  std::optional<bool> negation() {
    if (take("!")) {
      const std::optional<bool> v = negation();
      return v ? std::optional<bool>(!*v) : std::nullopt;
    }
    if (take("(")) {
      const std::optional<bool> v = disjunction();
      return v && take(")") ? v : std::nullopt;
    }
    // Constants come before variables, because the word false would otherwise be read as a
    // variable and count as true.
    if (take("true") || take("1")) return true;
    if (take("false") || take("0")) return false;
    return variable() ? std::optional<bool>(true) : std::nullopt;
  }
  // A variable counts as true, so that the user's own formula has an answer.
  bool variable() {
    // The cast is needed: isalpha and isdigit are undefined for negative char values.
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    // Blanks need no skipping here, as the failed takes in negation() have already passed them.
    if (pos_ >= text_.size() || !letter(text_[pos_])) return false;
    while (pos_ < text_.size() && (letter(text_[pos_]) || std::isdigit(static_cast<unsigned char>(text_[pos_])))) ++pos_;
    return true;
  }

  std::string_view text_;
  // The first unread character; it never goes beyond the size of the text, which the substr in
  // take() relies on.
  std::size_t pos_ = 0;
};

// Other kinds become "?" instead of being dropped, so a recorded call keeps its place in the list.
std::string recorded_text(const CoercedInput& in) {
  switch (in.kind()) {
    case CoercedInput::Kind::Text: return in.as_text();
    case CoercedInput::Kind::Boolean: return in.as_boolean() ? "true" : "false";
    case CoercedInput::Kind::Number: return float_repr(in.as_number());
    default: return "?";
  }
}

}  // namespace

// Parsed once, on the first call, and shared from then on. If the text does not parse, the
// exception leaves the static unset and the next call tries again.
const Package& kinds_package() {
  (void)kinds_registered;
  static const Package pkg = [] {
    auto p = read_package(package_text());
    if (!p) throw std::runtime_error("kinds fixture package: " + p.error());
    Package out = std::move(p).value();
    out.native = package().native;  // the figure fixture's dispatcher and controls
    return out;
  }();
  return pkg;
}

void set_roots(std::function<std::optional<Outputs>(double x)> body) { roots_body = std::move(body); }

void set_regions(std::function<std::optional<std::string>(double a, double b)> body) {
  regions_body = std::move(body);
}

std::optional<bool> evaluate_constant_formula(std::string_view text) { return ConstantFormula(text).read(); }

// The own solve runs through the same dispatcher, so controls set before this call act on it too,
// and its record is cleared to leave only the figures' solves. The context is filled in order of
// need: the outputs first, then the primary, then the selectors chosen from both, then the
// headline that uses all three.
KindsRequest solve_kinds(std::string key, RequestInputs inputs) {
  KindsRequest r;
  r.key = std::move(key);
  r.inputs = std::move(inputs);
  r.answer = solve(kinds_package(), r.key, r.inputs, std::nullopt);
  control().calls = 0;
  control().args.clear();
  control().caps.clear();
  fig::FigureContext& c = r.context;
  c.outputs = fig::answer_outputs(kinds_package(), r.key, r.answer);
  c.primary = fig::primary_symbol(kinds_package(), r.key, r.answer);
  c.plot_selectors = fig::plot_selectors(c.outputs, c.primary);
  c.headline = fig::figure_headline(c.outputs, c.primary, c.plot_selectors);
  c.inputs = fig::input_descriptors(kinds_package(), r.key);
  c.text_output = fig::text_output(c.outputs);
  // The context borrows the inputs, so it takes them from r, which the caller keeps, and not from
  // the parameter that was moved from above.
  c.request_inputs = r.inputs;
  return r;
}

// The own estimate can only be taken into a state that start_sampler has made. Its work of 10 is
// the same as in kinds_figures, so both ways start from equal costs.
fig::SamplerState kinds_sampler(const KindsRequest& request, const fig::FigureClock& clock,
                                std::optional<std::uint64_t> budget) {
  fig::SamplerState s = fig::start_sampler(kinds_package(), request.key, std::nullopt, budget, std::nullopt, clock);
  fig::take_own_estimate(s, 10);
  return s;
}

std::vector<fig::SvgFigure> kinds_figures(const KindsRequest& request, const fig::FigureClock& clock,
                                          std::optional<std::uint64_t> budget) {
  return fig::make_figures(kinds_package(), request.key, request.inputs, std::nullopt, budget, std::nullopt,
                           fig::SolvedRequest{request.answer, 10}, clock);
}

// Calls without the symbol are skipped. The lists of two symbols therefore match index by index
// only if every recorded call had both.
std::vector<std::string> recorded_inputs(const std::string& symbol) {
  std::vector<std::string> out;
  for (const ArgMap& args : control().args) {
    const auto it = args.find(symbol);
    if (it != args.end()) out.push_back(recorded_text(it->second));
  }
  return out;
}

}  // namespace ov::figfix
