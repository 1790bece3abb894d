// Genotype figures: the answer for every genotype of every gene of one
// parent, as bars, and for every combination of the first gene of the first
// two parents, as a 3 x 3 grid. Also the scan for letter texts.
#include "engine/figures/genotype.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/figures/charts.h"
#include "engine/figures/kinds.h"
#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

// Both bounds are inclusive and count characters, not bytes, so a text of accented letters gets as
// much room as a plain one.
constexpr std::size_t kMinLetterText = 3;
constexpr std::size_t kMaxLetterText = 400;
// Below this code point only ASCII letters and the space are letter-text characters.
constexpr char32_t kFirstAlphabeticCheck = 0xAA;
// The grid of the first gene of two parents: 3 x 3 cells, the user's own not solved.
constexpr std::size_t kGridSolves = 8;
// The user's own cell counts towards this, so when its number is known three of the eight solves
// must also give a finite one.
constexpr std::size_t kMinGridCells = 4;

// The pointer leads into context.inputs, so it must not outlive the context. If a symbol is
// declared twice, the first descriptor decides.
const InputDescriptor* first_descriptor(const FigureContext& context, std::string_view symbol) {
  const auto it = std::find_if(context.inputs.begin(), context.inputs.end(),
                               [&](const InputDescriptor& d) { return d.symbol == symbol; });
  return it == context.inputs.end() ? nullptr : &*it;
}

// An undeclared symbol or one of another type gives none, so a value that merely looks like a
// genotype, say in a choice input, is never picked up by either scan below.
std::optional<std::string> text_input_value(const FigureContext& context, std::string_view symbol,
                                            const EngineValue& value) {
  const InputDescriptor* d = first_descriptor(context, symbol);
  if (!d || d->type != "text") return std::nullopt;
  return input_value_text(value);
}

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Only A to Z change; other characters come back as they are.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads the whole text or nothing. "AaBb" gives (A,a) and (B,b); "AaB" fails on its odd length and
// "AbBb" on its first pair, as a and b are different letters. The length check comes first: it
// keeps text[i + 1] in range and ensures at least one gene, which the grid relies on when it reads
// genes[0].
std::optional<std::vector<std::pair<char, char>>> read_genes(std::string_view text) {
  if (text.size() < 2 || text.size() > 2 * kMaxGenes || text.size() % 2 != 0) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), ascii_letter)) return std::nullopt;
  std::vector<std::pair<char, char>> genes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (ascii_lower(text[i]) != ascii_lower(text[i + 1])) return std::nullopt;
    genes.emplace_back(text[i], text[i + 1]);
  }
  return genes;
}

// Digits, punctuation and tabs are refused, and so are the code points from 0x80 up to 0xA9,
// without a table lookup. The 0x80 test must precede the cast to char, which would otherwise cut a
// larger code point down to some unrelated letter.
bool letter_text_char(char32_t c) {
  if (c < 0x80 && (ascii_letter(static_cast<char>(c)) || c == U' ')) return true;
  return c >= kFirstAlphabeticCheck && uni::is_alphabetic(c);
}

bool is_letter_text(std::string_view text) {
  const std::size_t n = uni::count_chars(text);
  if (n < kMinLetterText || n > kMaxLetterText) return false;
  // next_char moves pos past the character it reads, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();)
    if (!letter_text_char(uni::next_char(text, pos))) return false;
  return true;
}

// The braces matter: std::string(a, b) would mean b repeated as many times as the code of a.
std::string pair_text(char a, char b) { return std::string{a, b}; }

// What both genotype figures say of the target and the user's value.
struct GenotypeTexts {
  OutputSelector target;
  // None when the answer holds no number for the target; value_text is then empty and the user's
  // own bar or cell has no value.
  std::optional<double> own;
  std::string target_label;
  std::string value_text;
  std::string axis_label;
  std::string short_label;
};

// Needs at least one plot selector, since it takes the front one; genotype_figures checks that
// before calling.
GenotypeTexts genotype_texts(const FigureContext& context) {
  GenotypeTexts t;
  t.target = context.plot_selectors.front();
  t.own = output_number(context.outputs, t.target);
  t.target_label = selector_label(t.target);
  t.value_text = t.own ? format_number(*t.own, 4) : "";
  t.axis_label = output_label(context.outputs, t.target);
  t.short_label = strip_paren_suffix(t.axis_label);
  return t;
}

// None has two causes: the solve gave no answer, or the answer has no number at the target.
// Callers treat both as a gap.
std::optional<double> solve_target(SamplerState& state, const RequestInputs& inputs, const OutputSelector& target) {
  const std::optional<Answer> answer = sample_solve(state, inputs);
  if (!answer) return std::nullopt;
  return output_number(answer_outputs(*state.package, state.key, *answer), target);
}

std::optional<DrawnFigure> genotype_bars(SamplerState& state, const FigureContext& context, const GenotypeInput& p,
                                         const GenotypeTexts& t) {
  // Each gene has three variants and one of them is the user's own, which needs no solve. Three
  // genes thus make nine bars from six solves. Checking before the first solve avoids spending
  // samples on a chart that cannot be completed.
  if (remaining_samples(state) < 2 * p.genes.size()) return std::nullopt;
  std::vector<std::string> labels;
  BarSeries series;
  std::vector<std::size_t> highlighted;
  for (std::size_t i = 0; i < p.genes.size(); ++i) {
    const auto [a, b] = p.genes[i];
    for (const std::string& v : genotype_variants(a, b)) {
      labels.push_back(v);
      // genotype_variants keeps a mixed pair as typed, so exactly one variant per gene equals the
      // user's pair and is highlighted.
      if (v == pair_text(a, b)) {
        highlighted.push_back(labels.size() - 1);
        series.values.push_back(t.own);
        continue;
      }
      // A failed solve still pushes an empty value, because values, labels and the highlighted
      // indices are matched by position.
      series.values.push_back(
          solve_target(state, inputs_with_text(context.request_inputs, p.symbol, replace_gene(p.genes, i, v)), t.target));
    }
  }
  if (std::count_if(series.values.begin(), series.values.end(), [](const auto& v) { return v.has_value(); }) < 2)
    return std::nullopt;
  DrawnFigure f;
  f.body = bar_chart(labels, {series}, highlighted, "Genotype of one gene of " + p.symbol, t.axis_label,
                     context.headline);
  f.title = shorten(upper_first(t.short_label), 50) + " for each genotype of each gene of " + p.symbol;
  f.caption = "Each bar: " + decapitalise(t.short_label) + " with one gene of " + p.symbol +
              " changed to the genotype under it, every other gene and input as you entered them. Highlighted: your " +
              p.symbol + " = " + p.text + ", which gives " + t.target_label + " = " + t.value_text + ".";
  return f;
}

// Rows vary the first gene of p1 and columns that of p2. For "AaBb" and "aaBb" the rows are AA,
// Aa, aa, the columns likewise, and the user's own cell is row 1, column 2.
std::vector<std::vector<double>> solve_gene_grid(SamplerState& state, const FigureContext& context,
                                                 const GenotypeInput& p1, const GenotypeInput& p2,
                                                 const GenotypeTexts& t) {
  const auto rows = genotype_variants(p1.genes[0].first, p1.genes[0].second);
  const auto cols = genotype_variants(p2.genes[0].first, p2.genes[0].second);
  const std::string own1 = pair_text(p1.genes[0].first, p1.genes[0].second);
  const std::string own2 = pair_text(p2.genes[0].first, p2.genes[0].second);
  // NaN marks a cell without a number; genotype_grid leaves such cells out when it counts the
  // finite ones.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::vector<double>> m(3, std::vector<double>(3, nan));
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (rows[r] == own1 && cols[c] == own2) {
        if (t.own) m[r][c] = *t.own;
        continue;
      }
      const RequestInputs in1 = inputs_with_text(context.request_inputs, p1.symbol, replace_gene(p1.genes, 0, rows[r]));
      // Builds on in1 rather than on the request inputs, so that both parents' changes reach the
      // same solve.
      const RequestInputs in2 = inputs_with_text(in1, p2.symbol, replace_gene(p2.genes, 0, cols[c]));
      if (const std::optional<double> v = solve_target(state, in2, t.target)) m[r][c] = *v;
    }
  }
  return m;
}

std::optional<DrawnFigure> genotype_grid(SamplerState& state, const FigureContext& context, const GenotypeInput& p1,
                                         const GenotypeInput& p2, const GenotypeTexts& t) {
  // The full eight solves must be available up front, so the grid never starts on a budget that
  // covers only part of it.
  if (remaining_samples(state) < kGridSolves) return std::nullopt;
  const std::vector<std::vector<double>> m = solve_gene_grid(state, context, p1, p2, t);
  std::size_t finite = 0;
  // Infinite results are left out of the count along with NaN.
  for (const auto& row : m) finite += std::count_if(row.begin(), row.end(), [](double v) { return std::isfinite(v); });
  if (finite < kMinGridCells) return std::nullopt;
  std::vector<std::string> row_labels, col_labels;
  // The labels come from the same genotype_variants calls as the rows and columns of
  // solve_gene_grid; a different order here would mislabel the cells.
  for (const std::string& v : genotype_variants(p1.genes[0].first, p1.genes[0].second))
    row_labels.push_back(p1.symbol + " " + v);
  for (const std::string& v : genotype_variants(p2.genes[0].first, p2.genes[0].second))
    col_labels.push_back(p2.symbol + " " + v);
  DrawnFigure f;
  f.body = heat_cells(m, row_labels, col_labels, context.headline);
  f.title = shorten(upper_first(t.short_label), 40) + " for every genotype of the first gene of " + p1.symbol +
            " and " + p2.symbol;
  f.caption = "Each cell: " + decapitalise(t.short_label) + " with the first gene of " + p1.symbol +
              " (row) and of " + p2.symbol +
              " (column) as labelled, every other gene and input as you entered them (your " + p1.symbol + " = " +
              p1.text + ", " + p2.symbol + " = " + p2.text + "; " + t.target_label + " = " + t.value_text + ").";
  return f;
}

}  // namespace

std::vector<GenotypeInput> genotype_inputs(const FigureContext& context) {
  std::vector<GenotypeInput> out;
  for (const auto& [symbol, value] : context.request_inputs) {
    const std::optional<std::string> text = text_input_value(context, symbol, value);
    if (!text) continue;
    // This is a view into the local text, so the record takes its own copy before the iteration
    // ends.
    const std::string_view trimmed = uni::trim(*text);
    if (auto genes = read_genes(trimmed)) out.push_back({symbol, std::string(trimmed), std::move(*genes)});
  }
  return out;
}

// One letter per gene is enough because read_genes accepts only pairs of the same letter. Gene
// order is kept: "BbAa" gives "ba", not "ab".
std::string gene_letters(const std::vector<std::pair<char, char>>& genes) {
  std::string out;
  for (const auto& gene : genes) out += ascii_lower(gene.first);
  return out;
}

// Expects both characters to be the same letter in either case. Typing aA gives AA, aA, aa, while
// aa gives AA, Aa, aa. The input pair is thus always among the three, spelled as typed, and the
// figures find the user's own genotype by comparing text.
std::array<std::string, 3> genotype_variants(char a, char b) {
  const char u = ascii_upper(a);
  const char l = ascii_lower(a);
  return {pair_text(u, u), a != b ? pair_text(a, b) : pair_text(u, l), pair_text(l, l)};
}

// Replacing gene 1 of "AaBb" by "bb" gives "Aabb". An index past the last gene changes nothing.
std::string replace_gene(const std::vector<std::pair<char, char>>& genes, std::size_t i, std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < genes.size(); ++k) {
    if (k == i)
      out += text;
    else
      out += pair_text(genes[k].first, genes[k].second);
  }
  return out;
}

// The text is kept untrimmed, unlike a genotype's. A genotype of two or more genes, such as
// "AaBb", also passes as a letter text.
std::vector<LetterText> letter_text_inputs(const FigureContext& context, std::size_t limit) {
  std::vector<LetterText> out;
  for (const auto& [symbol, value] : context.request_inputs) {
    if (out.size() >= limit) break;
    const std::optional<std::string> text = text_input_value(context, symbol, value);
    if (text && is_letter_text(*text)) out.push_back({symbol, *text});
  }
  return out;
}

// Draws nothing unless there is a target to plot and at least two genotype inputs that all
// describe the same genes in the same order.
std::vector<DrawnFigure> genotype_figures(SamplerState& state, const FigureContext& context) {
  if (context.plot_selectors.empty()) return {};
  const std::vector<GenotypeInput> parents = genotype_inputs(context);
  if (parents.size() < 2) return {};
  const std::string letters = gene_letters(parents.front().genes);
  // Letter case does not matter here: "AaBb" and "aaBB" both give "ab" and match, but "BbAa" does
  // not.
  for (const GenotypeInput& p : parents)
    if (gene_letters(p.genes) != letters) return {};
  const GenotypeTexts texts = genotype_texts(context);
  std::vector<DrawnFigure> out;
  // The bars vary the last parent, the grid the first two. Bars are solved first, and the grid
  // then checks the samples still remaining, so a tight budget can yield the bars without the
  // grid.
  if (auto bars = genotype_bars(state, context, parents.back(), texts)) out.push_back(std::move(*bars));
  if (auto grid = genotype_grid(state, context, parents[0], parents[1], texts)) out.push_back(std::move(*grid));
  return out;
}

}  // namespace ov::fig
