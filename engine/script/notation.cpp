// The pre-pass of the expression reader, in six steps.
#include "engine/script/notation.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/script/re.h"
#include "engine/script/vocabulary.h"

namespace ov {

namespace {

// The most function powers one text has rewritten.
constexpr int kMaxFunctionPowers = 4;

Rc<CompiledPattern> fixed_pattern(std::string_view text) {
  PyResultOf<Rc<CompiledPattern>> p = re_compile(text, 0);
  if (!p.ok()) throw std::logic_error("a fixed pattern");
  return std::move(p).value();
}

// Scans left to right and never rescans what it has inserted, so `to` may contain `from`. `from`
// must not be empty, because the scan moves on by its length.
void replace_every(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t at; (at = text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
    out.append(text, pos, at - pos);
    out.append(to);
  }
  out.append(text, pos);
  text = std::move(out);
}

// Step 1: "^", the minus sign, the middle dot, the multiplication sign, pi,
// the superscripts two and three, theta.
void replace_characters(std::string& text) {
  static constexpr std::pair<std::string_view, std::string_view> kRules[] = {
      {"^", "**"}, {"\u2212", "-"}, {"\u00B7", "*"}, {"\u00D7", "*"},
      {"\u03C0", "pi"}, {"\u00B2", "**2"}, {"\u00B3", "**3"}, {"\u03B8", "theta"},
  };
  // No replacement contains a character that another rule looks for, so the rules could run in any
  // order.
  for (const auto& [from, to] : kRules) replace_every(text, from, to);
}

// Step 2: braces and square brackets become parentheses.
void replace_brackets(std::string& text) {
  // Step 3 counts only round brackets, so this must come first: "sin**2[x]" is found there only as
  // "sin**2(x)". Kinds are not paired up, and "[x)" becomes "(x)".
  replace_every(text, "{", "(");
  replace_every(text, "}", ")");
  replace_every(text, "[", "(");
  replace_every(text, "]", ")");
}

// The byte offset just past the ")" that closes the "(" at `open`, or none.
std::optional<std::size_t> closing_bracket(std::string_view text, std::size_t open) {
  // text[open] must be "(", which raises the depth to 1 at once. In "(f(x))" from 0 the depth runs
  // 1, 2, 1, 0 and the result is 6.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return i + 1;
  }
  return std::nullopt;
}

// One function power f**n(arg) rewritten to (f(arg))**n; false when there is
// none or its bracket is not closed.
bool rewrite_one_function_power(std::string& text, const CompiledPattern& p) {
  Value subject = value_from_str(text);
  PyResult m = re_match(p, "search", subject, 0);
  if (!m.ok() || !m->is_match()) return false;
  const std::vector<GroupSpan>& g = m->match().spans;
  // The pattern ends in "(", so the last matched byte is the bracket that opens the argument.
  const std::size_t open = g[0].end - 1;
  std::optional<std::size_t> close = closing_bracket(text, open);
  if (!close) return false;
  // For "sin**2(x)+1" the bracket opens at 6 and closes before 9. The pieces join as "(", "sin",
  // "(x)", ")**", "2", "+1", giving "(sin(x))**2+1".
  std::string out = text.substr(0, g[0].start);
  out += '(';
  out.append(text, g[1].start, g[1].end - g[1].start);
  out.append(text, open, *close - open);
  out += ")**";
  out.append(text, g[2].start, g[2].end - g[2].start);
  out.append(text, *close);
  text = std::move(out);
  return true;
}

// Step 3.
void rewrite_function_powers(std::string& text) {
  Rc<CompiledPattern> p = fixed_pattern(function_power_pattern());
  // Each pass searches from the start again, so a power inside an argument is reached by a later
  // pass. A rewritten name is followed by "(" and no longer matches. An unclosed bracket ends the
  // step even if other powers follow.
  for (int i = 0; i < kMaxFunctionPowers; ++i)
    if (!rewrite_one_function_power(text, *p)) return;
}

bool is_split_letter(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 't' || c == 'e'; }

// One letter run as step 4 rewrites it; `before_bracket` when "(" follows.
std::string rewrite_run(std::string_view run, bool before_bracket) {
  const std::string_view suffix = before_bracket ? "*" : "";
  // Table names are tested before the split, so a symbol or function spelled only with split
  // letters stays whole. A function gets no "*" before its bracket, since that is a call, while
  // "e(" becomes "e*(".
  if (is_reader_symbol(run) || run == "e" || run == "pi") return std::string(run) + std::string(suffix);
  if (reader_function(run)) return std::string(run);
  // Outside the tables, "xy" becomes "x*y", or "x*y*" before a bracket. A run with any other
  // letter or an underscore is returned unchanged.
  if (std::all_of(run.begin(), run.end(), is_split_letter)) {
    std::string out;
    for (char c : run) {
      if (!out.empty()) out += '*';
      out += c;
    }
    return out + std::string(suffix);
  }
  return std::string(run);
}

// Step 4.
void rewrite_letter_runs(std::string& text) {
  PyResultOf<std::vector<MatchSpans>> runs = re_collect_matches(*fixed_pattern(kLetterRunPattern), text);
  if (!runs.ok()) return;
  std::string out;
  std::size_t pos = 0;
  for (const MatchSpans& m : *runs) {
    const GroupSpan& s = m[0];
    out.append(text, pos, s.start - pos);
    // Only a bracket directly after the run counts; a blank between them means no "*" is added.
    // The spans index the old text, which therefore stays untouched until the loop is done.
    const bool before_bracket = s.end < text.size() && text[s.end] == '(';
    out += rewrite_run(std::string_view(text).substr(s.start, s.end - s.start), before_bracket);
    pos = s.end;
  }
  out.append(text, pos);
  text = std::move(out);
}

}  // namespace

const std::string& function_power_pattern() {
  static const std::string pattern = [] {
    std::vector<std::string_view> names;
    for (const ReaderFunction& f : READER_FUNCTIONS) names.push_back(f.name);
    // Alternatives are tried from left to right, so a longer name comes before any name that is
    // its prefix. Names go in unescaped and must hold no character special to the pattern syntax.
    std::stable_sort(names.begin(), names.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    std::string alternation;
    for (std::string_view n : names) {
      if (!alternation.empty()) alternation += '|';
      alternation += n;
    }
    return "\\b(" + alternation + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(";
  }();
  return pattern;
}

std::string regex_replace_all(std::string_view pattern, std::string_view replacement, const std::string& text) {
  Rc<CompiledPattern> p = fixed_pattern(pattern);
  PyResult r = re_sub(*p, value_from_str(replacement), value_from_str(text));
  if (!r.ok() || !r->is_str()) return text;
  return r->as_str();
}

std::string rewrite_notation(std::string_view input) {
  std::string text(input);
  replace_characters(text);
  replace_brackets(text);
  // This must precede the digit step, which would turn "sin**2(x)" into "sin**2*(x)" and hide the
  // power from the pattern.
  rewrite_function_powers(text);
  rewrite_letter_runs(text);
  // "2x^2(x+1)" arrives here as "2x**2(x+1)" and leaves as "2*x**2*(x+1)". The last step then
  // joins factors after a closing bracket: "(x+1)(x-1)" becomes "(x+1)*(x-1)".
  text = regex_replace_all(kDigitProductPattern, "\\1*\\2", text);
  return regex_replace_all(kBracketProductPattern, ")*\\1", text);
}

}  // namespace ov
