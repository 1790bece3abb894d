// The answer for every assignment of true and false to the names of an
// assignment list, or to the variables of up to three formulas, read by
// solving the capability with rewritten texts. Nothing is evaluated here: a
// formula's value is learnt only through the capability's answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/join.h"
#include "engine/base/num.h"
#include "engine/figures/clone.h"
#include "engine/figures/kinds.h"
#include "engine/figures/logic.h"
#include "engine/figures/text.h"
#include "engine/figures/truth.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMaxFormulaInputs = 3;
// Tables up to this many variables; Karnaugh maps above.
constexpr std::size_t kMaxTableVariables = 4;
// A figure needs a column with at least this many computed cells. The assignment variant gets its
// own row for free, so there at least one further solve must succeed.
constexpr std::size_t kMinComputed = 2;

// A text input of the request: its symbol and text.
struct TextInput {
  std::string symbol;
  std::string text;
};

// The occurrences come from scanning exactly this text and are handed back together with it for
// substitution, so the two must not be changed separately.
struct FormulaInput {
  std::string symbol;
  std::string text;
  std::vector<VariableOccurrence> occurrences;
};

// The output every solve reads, with its label.
struct ChosenOutput {
  std::string symbol;
  std::string label;
  double value = 0;
};

// Collects, in request order, the inputs whose descriptor has type "text" and whose value can be
// given as text. An input without a descriptor is left out.
std::vector<TextInput> text_inputs(const FigureContext& context) {
  std::vector<TextInput> out;
  for (const auto& [symbol, value] : context.request_inputs) {
    const auto d = std::find_if(context.inputs.begin(), context.inputs.end(),
                                [&s = symbol](const InputDescriptor& in) { return in.symbol == s; });
    if (d == context.inputs.end() || d->type != "text") continue;
    if (std::optional<std::string> text = input_value_text(value)) out.push_back({symbol, std::move(*text)});
  }
  return out;
}

// A boolean (1 or 0) or a finite number.
std::optional<double> usable(const Json& value) {
  if (value.is_bool()) return value.as_bool() ? 1.0 : 0.0;
  return finite_number(value);
}

// An absent output and an output that is neither a boolean nor a finite number give the same empty
// result, which later becomes a missing cell.
std::optional<double> output_value(const std::vector<OutputEntry>& entries, std::string_view symbol) {
  const OutputEntry* e = find_output(entries, symbol);
  return e ? usable(e->value) : std::nullopt;
}

ChosenOutput chosen(const OutputEntry& e, double value) {
  return {e.symbol, e.meaning.empty() ? e.symbol : e.meaning, value};
}

// The primary output when `accepts` it, else the first output it accepts.
template <typename Accepts>
std::optional<ChosenOutput> choose_output(const FigureContext& context, Accepts accepts) {
  // Dereferencing usable() relies on the predicate: whatever it accepts must be a boolean or a
  // finite number. Both predicates passed in this code keep to that; a wider one would dereference
  // an empty optional.
  if (const OutputEntry* e = find_output(context.outputs, context.primary))
    if (accepts(e->value)) return chosen(*e, *usable(e->value));
  for (const OutputEntry& e : context.outputs)
    if (accepts(e.value)) return chosen(e, *usable(e.value));
  return std::nullopt;
}

// The truth value of variable i in a row, first variable in the highest bit, as the drawing code
// expects. For n = 3, row 5 is 101: true, false, true. Requires i < n.
bool row_bit(std::size_t row, std::size_t n, std::size_t i) { return ((row >> (n - 1 - i)) & 1U) != 0; }

// Solves once with the given inputs and reads one output from the answer. A failed solve and an
// unusable output both come back empty, so callers need a single test.
std::optional<double> solve_output(SamplerState& state, const RequestInputs& inputs, std::string_view symbol) {
  const std::optional<Answer> answer = sample_solve(state, inputs);
  if (!answer) return std::nullopt;
  return output_value(answer_outputs(*state.package, state.key, *answer), symbol);
}

TruthCell cell_of(std::optional<double> v) { return v ? TruthCell{true, *v} : TruthCell{}; }

std::size_t count_computed(const TruthColumn& column) {
  return static_cast<std::size_t>(
      std::count_if(column.cells.begin(), column.cells.end(), [](const TruthCell& c) { return c.computed; }));
}

// A cell that was not computed counts as neither zero nor nonzero, so this can be lower than the
// rows suggest when solves failed.
std::size_t count_nonzero(const TruthColumn& column) {
  return static_cast<std::size_t>(std::count_if(column.cells.begin(), column.cells.end(),
                                                [](const TruthCell& c) { return c.computed && c.value != 0; }));
}

std::string draw_body(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                      std::optional<std::size_t> ring, std::string_view headline) {
  if (variables.size() <= kMaxTableVariables) return draw_truth_table(variables, columns, ring, headline);
  // A map has room for one column and takes the last, so the column list must not be empty and its
  // order matters: formula_figure appends the answer column after the formula columns.
  return draw_karnaugh_map(variables, columns.back().cells, ring, headline);
}

// --- Assignment variant --------------------------------------------------------

std::optional<DrawnFigure> assignment_figure(SamplerState& state, const FigureContext& context, const TextInput& t,
                                             const std::vector<AssignmentEntry>& entries, const ChosenOutput& main) {
  const std::size_t n = entries.size();
  const std::size_t rows = std::size_t{1} << n;
  // The request's own row is already known, so rows - 1 solves are enough: three names need 7
  // remaining samples for 8 rows. With fewer, no solve is started.
  if (remaining_samples(state) + 1 < rows) return std::nullopt;
  std::vector<std::string> variables;
  std::size_t own_row = 0;
  for (std::size_t i = 0; i < n; ++i) {
    variables.push_back(entries[i].name);
    const std::string_view value(t.text.data() + entries[i].value_start, entries[i].value_end - entries[i].value_start);
    // Builds the row number of the assignment as entered. The values 1, 0, 1 of three names set
    // bits 2 and 0, which is row 5.
    if (assignment_value(value)) own_row |= std::size_t{1} << (n - 1 - i);
  }
  TruthColumn column{main.symbol, {}};
  for (std::size_t r = 0; r < rows; ++r) {
    if (r == own_row) {
      // Takes the answer the request already has instead of solving again, which is what the
      // sample check above counts on.
      column.cells.push_back({true, main.value});
      continue;
    }
    std::vector<bool> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = row_bit(r, n, i);
    // Each row is rewritten from the original text, because the positions in the entries refer to
    // that text and not to a rewritten one.
    const std::string text = rewrite_assignment(t.text, entries, values);
    column.cells.push_back(cell_of(solve_output(state, inputs_with_text(context.request_inputs, t.symbol, text), main.symbol)));
  }
  if (count_computed(column) < kMinComputed) return std::nullopt;
  const bool map = n > kMaxTableVariables;
  DrawnFigure f;
  f.body = draw_body(variables, {column}, own_row, context.headline);
  // The title cuts the list of names to 40 characters; the caption below names them all.
  f.title = "Truth table: " + main.symbol + " for every value of " + shorten(join(variables, ", "), 40);
  const std::string rows_text = std::to_string(rows);
  f.caption = upper_first(strip_paren_suffix(main.label)) + " for each of the " + rows_text +
              " assignments of 0 and 1 to " + join(variables, ", ") +
              (map ? " (cells ordered as a Karnaugh map)" : "") + ", each computed with that assignment as " +
              t.symbol + " and your other inputs as entered; " + std::to_string(count_nonzero(column)) + " of " +
              rows_text + " give a nonzero value. " + (map ? "Ringed cell" : "Ringed row") + ": your " + t.symbol +
              " (" + shorten(t.text, 40) + ") gives " + main.symbol + " = " + format_number(main.value, 4) + ".";
  return f;
}

// --- Formula variant -------------------------------------------------------------

// The formulas, their variables, and the texts written for true and false.
struct FormulaSetup {
  std::vector<FormulaInput> formulas;
  // Sorted and without duplicates. The position in this list fixes each variable's bit in the row
  // number, and substituted() searches it by halving.
  std::vector<std::string> variables;
  std::size_t rows = 0;
  std::string true_text;
  std::string false_text;
  // The output's value with every formula set to the true text. Later solves are compared with it
  // to tell whether a formula acted as true.
  double baseline = 0;
  RequestInputs base;  // every formula input set to the true text
};

std::vector<FormulaInput> formula_inputs(const std::vector<TextInput>& texts) {
  std::vector<FormulaInput> out;
  for (const TextInput& t : texts) {
    // The limit counts formulas that were recognised: texts that scan_formula turns down are
    // passed over and use up no place.
    if (out.size() == kMaxFormulaInputs) break;
    if (std::optional<FormulaScan> scan = scan_formula(t.text))
      out.push_back({t.symbol, t.text, std::move(scan->occurrences)});
  }
  return out;
}

std::vector<std::string> all_variables(const std::vector<FormulaInput>& formulas) {
  std::vector<std::string> out;
  for (const FormulaInput& f : formulas)
    for (const VariableOccurrence& o : f.occurrences) out.push_back(o.name);
  // std::unique drops neighbouring duplicates only, so the sort has to come first. Formulas over
  // b, a and a, c give a, b, c, with a as the most significant bit.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Works on a copy: the request's inputs stay as they are, and inputs that are not formulas keep
// their values.
RequestInputs with_formulas_set(InputsView inputs, const std::vector<FormulaInput>& formulas, std::string_view text) {
  RequestInputs out = clone_engine_inputs(RequestInputs(inputs.begin(), inputs.end()));
  for (const FormulaInput& f : formulas) out = inputs_with_text(out, f.symbol, text);
  return out;
}

// Finds the truth texts the capability accepts, "1"/"0" before "true"/"false".
bool probe_constant(SamplerState& state, const FigureContext& context, const ChosenOutput& out, FormulaSetup& setup) {
  // Stops at the first pair whose true text yields a usable output, so this costs one or two
  // solves. The false text is not tried here; it is simply the partner of the accepted one.
  for (const auto& [t, f] : {std::pair{"1", "0"}, std::pair{"true", "false"}}) {
    RequestInputs inputs = with_formulas_set(context.request_inputs, setup.formulas, t);
    if (const std::optional<double> v = solve_output(state, inputs, out.symbol)) {
      setup.true_text = t;
      setup.false_text = f;
      setup.baseline = *v;
      setup.base = std::move(inputs);
      return true;
    }
  }
  return false;
}

// Writes the row's truth values into one formula, using the texts found by probe_constant, which
// must therefore have succeeded before. A name not in the variable list would read as false.
std::string substituted(const FormulaInput& f, const std::vector<std::string>& variables, std::size_t row,
                        const FormulaSetup& setup) {
  const std::size_t n = variables.size();
  const auto value = [&](std::string_view name) {
    const auto it = std::lower_bound(variables.begin(), variables.end(), name);
    if (it == variables.end() || *it != name) return false;
    return row_bit(row, n, static_cast<std::size_t>(it - variables.begin()));
  };
  return substitute_variables(f.text, f.occurrences, value, setup.true_text, setup.false_text);
}

// Finds the formulas that can move the output on their own. Each is set to false while the others
// stay true; if the output then differs from the baseline, the formula's value can be read from
// the output. The returned pointers refer to setup.formulas, which must stay alive and unchanged
// while they are in use.
std::vector<const FormulaInput*> relevant_formulas(SamplerState& state, const ChosenOutput& out,
                                                   const FormulaSetup& setup) {
  std::vector<const FormulaInput*> relevant;
  for (const FormulaInput& f : setup.formulas) {
    const std::uint64_t remaining = remaining_samples(state);
    // The probe itself takes one sample. The test for zero keeps the unsigned subtraction from
    // wrapping to a huge number.
    const std::uint64_t spare = remaining == 0 ? 0 : remaining - 1;
    // Before probing, there must be room for the columns already accepted, this one and the answer
    // column. With 16 rows and nothing accepted yet that is 32 spare samples, or 33 remaining. A
    // formula passed over here gets no column but still takes part in the answer column.
    if (spare < (relevant.size() + 2) * setup.rows) continue;
    const std::optional<double> v = solve_output(state, inputs_with_text(setup.base, f.symbol, setup.false_text), out.symbol);
    if (v && *v != setup.baseline) relevant.push_back(&f);
  }
  return relevant;
}

// Reads one formula's truth value row by row while the other formulas stay at the true text.
TruthColumn formula_column(SamplerState& state, const ChosenOutput& out, const FormulaSetup& setup,
                           const FormulaInput& f) {
  TruthColumn column{f.symbol, {}};
  for (std::size_t r = 0; r < setup.rows; ++r) {
    const std::string text = substituted(f, setup.variables, r, setup);
    const std::optional<double> v = solve_output(state, inputs_with_text(setup.base, f.symbol, text), out.symbol);
    // The cell is 1 when the output equals the baseline, not when the output is true. If true
    // formulas give the output 0, a row with output 0 is drawn as 1, so an output that inverts the
    // formula still shows the formula's own value.
    column.cells.push_back(v ? TruthCell{true, *v == setup.baseline ? 1.0 : 0.0} : TruthCell{});
  }
  return column;
}

// Unlike formula_column, this substitutes the same row into all formulas at once and keeps the
// output's own value without comparing it with the baseline.
TruthColumn answer_column(SamplerState& state, const FigureContext& context, const ChosenOutput& out,
                          const FormulaSetup& setup) {
  TruthColumn column{out.symbol, {}};
  for (std::size_t r = 0; r < setup.rows; ++r) {
    RequestInputs inputs = clone_engine_inputs(RequestInputs(context.request_inputs.begin(), context.request_inputs.end()));
    for (const FormulaInput& f : setup.formulas)
      inputs = inputs_with_text(inputs, f.symbol, substituted(f, setup.variables, r, setup));
    column.cells.push_back(cell_of(solve_output(state, inputs, out.symbol)));
  }
  return column;
}

// The row that an output object names (variables as keys, truth values as
// members), with the symbol of that output.
struct NamedRow {
  std::string symbol;
  std::size_t row = 0;
};

std::optional<std::size_t> object_row(const Json& value, const std::vector<std::string>& variables) {
  if (!value.is_object()) return std::nullopt;
  const auto& members = value.members();
  const std::size_t n = variables.size();
  // An empty object is refused, as it would otherwise name row 0. An object with fewer members
  // than variables is accepted, and the variables it omits count as 0.
  if (members.empty() || members.size() > n) return std::nullopt;
  std::size_t row = 0;
  for (const auto& [key, member] : members) {
    const auto it = std::find(variables.begin(), variables.end(), key);
    const std::optional<double> v = usable(member);
    if (it == variables.end() || !v) return std::nullopt;
    // With variables a, b, c, the members a = true and c = 1 set bits 2 and 0 and name row 5.
    if (*v != 0) row |= std::size_t{1} << (n - 1 - static_cast<std::size_t>(it - variables.begin()));
  }
  return row;
}

// The first output that names a row decides; later ones are not looked at.
std::optional<NamedRow> named_row(const std::vector<OutputEntry>& outputs, const std::vector<std::string>& variables) {
  for (const OutputEntry& e : outputs)
    if (const std::optional<std::size_t> row = object_row(e.value, variables)) return NamedRow{e.symbol, *row};
  return std::nullopt;
}

std::string formula_caption(const FormulaSetup& setup, const std::vector<TruthColumn>& columns,
                            const ChosenOutput& out, const std::optional<NamedRow>& ring) {
  const std::size_t n = setup.variables.size();
  const std::string rows = std::to_string(setup.rows);
  std::vector<std::string> symbols, formula_names;
  for (const FormulaInput& f : setup.formulas) symbols.push_back(f.symbol);
  // Formula columns are told from the answer column by name, since the answer column carries the
  // output's symbol.
  for (const TruthColumn& c : columns)
    if (c.name != out.symbol) formula_names.push_back(c.name);
  // Counts the last column, which is also the one a map shows. It is the answer column unless a
  // single formula's column stands alone.
  const std::string true_count = std::to_string(count_nonzero(columns.back()));
  std::string caption = "Every assignment of true (1) and false (0) to " + join(setup.variables, ", ") + " (" + rows +
                        " " + (n <= kMaxTableVariables ? "rows" : "cells, ordered as a Karnaugh map") +
                        "), each computed with the variables of " + join(symbols, " and ") +
                        " replaced by those values. ";
  if (formula_names.size() == 1 && columns.back().name != out.symbol) {
    caption += "Column " + formula_names[0] + ": the formula's value in that row; " + true_count + " of " + rows +
               " rows make it true.";
  } else {
    // A map draws no separate formula columns, so they are mentioned for tables only.
    if (n <= kMaxTableVariables && !formula_names.empty())
      caption += "Columns " + join(formula_names, ", ") + ": each formula's value in that row; ";
    caption += "column " + out.symbol + " (" + decapitalise(out.label) + "): the answer for that row's values alone; " +
               true_count + " of " + rows + " rows give true.";
  }
  if (ring) {
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < n; ++i) pairs.push_back(setup.variables[i] + " = " + (row_bit(ring->row, n, i) ? "1" : "0"));
    caption += " Ringed: " + ring->symbol + " (" + join(pairs, ", ") + ").";
  }
  return caption;
}

std::optional<DrawnFigure> formula_figure(SamplerState& state, const FigureContext& context,
                                          const std::vector<TextInput>& texts) {
  // Requires a boolean output, which is narrower than the choice made by truth_table_figure and
  // can therefore pick a different one.
  const std::optional<ChosenOutput> out = choose_output(context, [](const Json& v) { return v.is_bool(); });
  if (!out) return std::nullopt;
  FormulaSetup setup;
  setup.formulas = formula_inputs(texts);
  if (setup.formulas.empty()) return std::nullopt;
  setup.variables = all_variables(setup.formulas);
  // The limit has to hold before the shift that computes the row count.
  if (setup.variables.size() > kMaxLogicVariables) return std::nullopt;
  setup.rows = std::size_t{1} << setup.variables.size();
  // The minimum is one probe and one full column. Further columns are subject to the check in
  // relevant_formulas.
  if (remaining_samples(state) < setup.rows + 1) return std::nullopt;
  if (!probe_constant(state, context, *out, setup)) return std::nullopt;
  const std::vector<const FormulaInput*> relevant = relevant_formulas(state, *out, setup);
  std::vector<TruthColumn> columns;
  for (const FormulaInput* f : relevant) columns.push_back(formula_column(state, *out, setup, *f));
  // With a single formula that moves the output, its own column already tells the outcome of every
  // row, so the solves for an answer column are saved. In the other cases the answer column is
  // added, so the list is not empty.
  if (!(setup.formulas.size() == 1 && relevant.size() == 1)) columns.push_back(answer_column(state, context, *out, setup));
  if (std::none_of(columns.begin(), columns.end(), [](const TruthColumn& c) { return count_computed(c) >= kMinComputed; }))
    return std::nullopt;
  // The ring comes from the request's original outputs, not from any of the solves made for the
  // columns.
  const std::optional<NamedRow> ring = named_row(context.outputs, setup.variables);
  std::vector<std::string> symbols;
  for (const FormulaInput& f : setup.formulas) symbols.push_back(f.symbol);
  DrawnFigure f;
  f.body = draw_body(setup.variables, columns, ring ? std::optional(ring->row) : std::nullopt, context.headline);
  f.title = "Truth table of " + shorten(join(symbols, " and "), 30) + " over " + shorten(join(setup.variables, ", "), 30);
  f.caption = formula_caption(setup, columns, *out, ring);
  return f;
}

}  // namespace

std::optional<DrawnFigure> truth_table_figure(SamplerState& state, const FigureContext& context) {
  const std::vector<TextInput> texts = text_inputs(context);
  const std::optional<ChosenOutput> main = choose_output(context, [](const Json& v) { return usable(v).has_value(); });
  if (!main) return std::nullopt;
  // The first text that reads as an assignment list settles the variant. If its figure cannot be
  // made, the result is empty; the formula variant is not tried as a fallback.
  for (const TextInput& t : texts)
    if (const auto entries = read_assignment_list(t.text)) return assignment_figure(state, context, t, *entries, *main);
  return formula_figure(state, context, texts);
}

}  // namespace ov::fig
