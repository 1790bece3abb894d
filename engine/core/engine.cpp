/*
 * Answers a request for a capability, given as JSON text or as a key with typed inputs, by
 * computing one quantity or a set of outputs from a package. A key that names a procedure is
 * solved by its formulas or by the package's native function; any other key is looked up among the
 * relations, which can be solved for whichever quantity is left out. Both paths first turn the
 * inputs into SI values, then compute, then test the result before showing it. Bad input and
 * failed checks come back as an Answer with an outcome word and a message. The JSON entry point
 * also keeps a per-thread record of the last solved request, which each later parsed request
 * replaces or clears.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/estimate.h"
#include "engine/base/num.h"
#include "engine/core/relation.h"
#include "engine/core/relwords.h"
#include "engine/base/unicode.h"
#include "engine/core/units.h"
#include "engine/script/value.h"
#include "engine/script/worklimit.h"

namespace ov {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using SiList = std::vector<std::pair<std::string, double>>;

const char kDefectMessage[] =
    "Internal error: this is a defect in the engine, not a property of your question. Please report "
    "it with the question.";

std::string underscores_to_spaces(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// The pointer points into proc and lasts only as long as it does. The first declaration with the
// symbol wins, and nullptr means the procedure does not declare it.
const InputSpec* find_input(const Procedure& proc, std::string_view symbol) {
  for (const InputSpec& in : proc.inputs)
    if (in.symbol == symbol) return &in;
  return nullptr;
}

const OutputSpec* find_output(const Procedure& proc, std::string_view symbol) {
  for (const OutputSpec& out : proc.outputs)
    if (out.symbol == symbol) return &out;
  return nullptr;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// --- Relation capabilities ------------------------------------------------------------

// The relation path: every key that names no procedure comes here.
Answer solve_relation_capability(const Package& package, std::string_view key, const RequestInputs& inputs,
                                 const std::optional<std::string>& target) {
  const Relation* found = find_procedure(package.relations, key);
  if (!found) return make_answer("INVALID_INPUT", "unknown capability '" + std::string(key) + "'");
  const Relation& relation = *found;
  const std::string listing = symbol_listing(relation, package);

  // These three work together: known holds the SI values, given their order, and notes the wording
  // for the echo. A name added to one must be added to all three, because the lookups near the end
  // dereference without a test.
  Bindings known;
  std::vector<std::string> given;  // symbols in the order they became known
  NameMap<std::string> notes;      // how each known value was given

  for (const auto& [name, value] : inputs) {
    auto resolved = resolve_symbol(relation.symbols, package, name);
    if (!resolved)
      return make_answer("INVALID_INPUT", "'" + name + "' is not an input of " + std::string(key) +
                                              ". It takes: " + listing + ".");
    // Safe to dereference only because resolve_symbol has just returned this name from the same
    // symbol list.
    const RelationSymbol& symbol = *find_symbol(relation.symbols, *resolved);
    // A package whose symbol has no kind is faulty; refuse rather than stop,
    // since no caller on the window's thread could catch a stop.
    const Kind* kind = find_kind(package, symbol.kind);
    if (!kind)
      return make_answer("INVALID_INPUT",
                         relation.name + ": the kind of " + symbol.name + " is not defined in the package.");
    // A bare number takes the kind's own unit, so 5 for a kind measured in m reads as 5 m.
    auto quantity = split_quantity(value, kind->unit);
    if (!quantity) return unreadable_quantity_answer(name, value, *kind);
    auto unit = read_unit(quantity->second);
    if (!unit) return unreadable_quantity_answer(name, value, *kind);
    // Compares dimensions, not unit names, so any unit of the same dimension passes and is scaled
    // below.
    if (!(unit->dim == kind->dim))
      return make_answer("INVALID_INPUT", name + " is a " + underscores_to_spaces(kind->name) +
                                              ": its unit must be like " + kind->unit + ", not '" +
                                              quantity->second + "'.");
    // The offset matters for scales whose zero is not the SI zero. With factor 1 and offset
    // 273.15, a value of 25 becomes 298.15, but a difference of 25 stays 25.
    const double si_value = quantity->first * unit->factor + (kind->difference ? 0.0 : unit->offset);
    // Two input names can resolve to the same symbol. The later value and note win, while the
    // symbol keeps its first place in the order and is listed once.
    if (!known.contains(symbol.name)) given.push_back(symbol.name);
    known.insert_or_assign(symbol.name, si_value);
    // Keeps the number and unit as the user gave them, before conversion. The trim removes the
    // blank left behind when the unit is empty.
    notes.insert_or_assign(symbol.name,
                           std::string(uni::trim(format_number(quantity->first, 6) + " " + quantity->second)));
  }

  std::optional<std::string> solve_for;
  if (target) {
    auto resolved = resolve_symbol(relation.symbols, package, *target);
    if (!resolved)
      return make_answer("INVALID_INPUT", "target '" + *target + "' is not a quantity of " + std::string(key) +
                                              ". It has: " + listing + ".");
    if (known.contains(*resolved))
      return make_answer("INVALID_INPUT", *resolved + " is given as an input and asked for as the target.");
    solve_for = std::move(resolved);
  }

  std::vector<std::string> assumptions = relation.assumptions;
  for (const RelationSymbol& symbol : relation.symbols) {
    // A default gives way to a given value, and is not applied to the target, since that would
    // make the wanted quantity known.
    if (!symbol.default_value || known.contains(symbol.name) || (solve_for && *solve_for == symbol.name)) continue;
    const SymbolDefault& d = *symbol.default_value;
    auto unit = read_unit(d.unit);
    if (!unit) continue;
    // Defaults are absolute values: the unit's offset always applies.
    known.insert_or_assign(symbol.name, d.value * unit->factor + unit->offset);
    // Defaults join the given values, so they show up in the SI list and the echo too; their note
    // tells them apart.
    given.push_back(symbol.name);
    notes.insert_or_assign(symbol.name, "default: " + d.assumption.value_or(std::string()));
    assumptions.push_back(d.assumption ? *d.assumption : "default " + symbol.name);
  }

  std::vector<std::string> unknowns;
  for (const RelationSymbol& symbol : relation.symbols)
    if (!known.contains(symbol.name)) unknowns.push_back(symbol.name);

  // Without a target, a single unknown is the one to compute. With several, the left-hand side is
  // chosen if it is unknown, and the rest are reported as missing. For symbols a, b and c with
  // left-hand side a and only b given, a is solved for and c is asked for.
  if (!solve_for) {
    if (unknowns.size() == 1)
      solve_for = unknowns.front();
    else if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end())
      solve_for = relation.lhs;
  }

  // Must come before the missing-input test: with nothing unknown and no target, solve_for is
  // empty, and that test would print an empty list of needs.
  if (unknowns.empty())
    return make_answer("INVALID_INPUT", "every quantity of " + std::string(key) +
                                            " is given; leave out the one to compute (or pass target=).");

  std::vector<std::string> others;
  // When no quantity could be chosen to solve for, every unknown counts as missing.
  for (const std::string& u : unknowns)
    if (!solve_for || u != *solve_for) others.push_back(u);
  if (!solve_for || !others.empty()) {
    const std::vector<std::string> missing = missing_descriptions(others, relation, package);
    // The example needs some quantity to leave out, so it falls back to the left-hand side when
    // none was chosen.
    const std::vector<std::string> example =
        example_arguments(relation, solve_for ? std::string_view(*solve_for) : std::string_view(relation.lhs),
                          package);
    std::string text = std::string(key) + " needs ";
    for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
    text += ". Example: solve(" + str_repr(key) + ", ";
    for (std::size_t i = 0; i < example.size(); ++i) text += (i ? ", " : "") + example[i];
    text += ").";
    return make_answer("NEEDS_INPUT", std::move(text));
  }

  const std::string& target_name = *solve_for;
  SiList si;
  si.reserve(given.size());
  for (const std::string& name : given) si.emplace_back(name, known.find(name)->second);

  // Refusals from here on carry the SI inputs and the quantity sought, so the reader sees what was
  // tried. The lambda copies si, which it holds by reference, so it must not be called after si is
  // moved into the final answer.
  auto refuse = [&](std::string outcome, std::string message) {
    Answer a = make_answer(std::move(outcome), std::move(message));
    a.solved_for = target_name;
    a.si = si;
    return a;
  };

  RelationSolution solution = solve_relations(relation, target_name, known);
  if (const auto* failure = std::get_if<SolveFailure>(&solution))
    return refuse(failure_outcome(*failure),
                  relation.name + ": " + explain_failure(relation.symbols, package, *failure, notes));
  // Reached only when the variant does not hold a SolveFailure, so taking the SolveResult cannot
  // throw.
  const auto [v, u] = std::get<SolveResult>(solution);

  // The solved value is put back beside the known ones, so the check sees the relation with its
  // target bound as well.
  Bindings with_target = known;
  with_target.insert_or_assign(target_name, v);
  const SolutionCheck check = check_solution(relation, with_target, v, u);
  const RelationSymbol* target_symbol = find_symbol(relation.symbols, target_name);
  // A result that cannot be evaluated on checking is reported in the same words as a solver that
  // found no real value.
  if (check.kind == SolutionCheck::Kind::NotComputable) {
    SolveFailure no_value = SolveFailure::of(SolveFailure::Kind::NoRealValue, target_name);
    return refuse("INVALID_INPUT",
                  relation.name + ": " + explain_failure(relation.symbols, package, no_value, notes));
  }
  // The relation did yield a value here, but not to enough digits, so this is told apart from bad
  // input by its own outcome.
  if (check.kind == SolutionCheck::Kind::Imprecise)
    return refuse("OUT_OF_SCOPE", precision_message(relation, *target_symbol, v, check.digits, package));

  if (!relation.requires_.empty()) {
    std::string situation = "the situation is: ";
    // The ov:: is needed: inside this unnamed namespace the plain name finds the one-string helper
    // above, which hides the overload that takes a list.
    const std::vector<std::string> words = ov::underscores_to_spaces(relation.requires_);
    for (std::size_t i = 0; i < words.size(); ++i) situation += (i ? ", " : "") + words[i];
    // What the relation requires is not tested here; it is stated to the reader as an assumption
    // of the answer.
    assumptions.push_back(std::move(situation));
  }
  // A failed check still returns the name, equation and echo, but leaves value empty so that no
  // number is shown.
  Answer a = make_answer(check.good ? "SOLVED" : "INTERNAL_ERROR", "");
  if (check.good) a.value = v;
  a.unit = relation_kind_unit(package, target_symbol->kind);
  a.solved_for = target_name;
  a.target = target_name;
  a.si = std::move(si);
  a.phrase = symbol_words(*target_symbol);
  a.assumptions = std::move(assumptions);
  a.name = relation.name;
  a.equation = relation.equation;
  a.input_echo.reserve(given.size());
  // Each given name was stored in known and notes when it was added, and came from the relation's
  // symbols, so none of these lookups can miss.
  for (const std::string& name : given) {
    const RelationSymbol* s = find_symbol(relation.symbols, name);
    a.input_echo.push_back(InputEcho{name, relation_kind_unit(package, s->kind), known.find(name)->second,
                                     notes.find(name)->second});
  }
  return a;
}

// --- Formula procedures -------------------------------------------------------------------

// The outputs of a formula procedure from its expressions, checked against
// its equations; a finished answer or a refusal.
Answer solve_formula(const Package& package, const Procedure& proc, const SiList& si,
                     const std::vector<std::string>& numeric, const Bindings& si_map,
                     const NameMap<std::string>& text_map) {
  std::vector<OutputValue> outputs;
  outputs.reserve(proc.outputs.size());
  for (const OutputSpec& out : proc.outputs) {
    if (!out.expr) return internal_error_answer();
    // Evaluation is complex so that a root of a negative number gives an imaginary part that can
    // be tested, instead of a bare NaN.
    auto v = eval_complex(*out.expr, si_map);
    if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return internal_error_answer();
    // Rounding may leave a tiny imaginary part. The allowance is relative above magnitude 1 and
    // absolute below it: a real part of 200 tolerates 2e-10, and one of 0.5 tolerates 1e-12.
    if (std::fabs(v->im) > std::fmax(std::fabs(v->re), 1.0) * 1e-12)
      return refusal_answer(proc, si, out.symbol + " has no real value for these inputs");
    // A zero or subnormal result may be an exact zero or an underflow. The logarithm of the size,
    // estimated separately, decides: an estimate of -400.3 is refused as about 1e-401, while one
    // not below -307, or none at all, lets the value stand.
    if (v->re == 0 || std::fpclassify(v->re) == FP_SUBNORMAL) {
      auto e = estimate_log10(*out.expr, si_map);
      if (e && std::isfinite(*e) && *e < -307) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(std::floor(*e)));
        return refusal_answer(proc, si,
                              "with these inputs, " + out.symbol + " comes out at about 1e" +
                                  std::string(buf, r.ptr) +
                                  ", smaller than the smallest number this program can represent "
                                  "(about 1e-308): it is effectively zero");  // the refusal adds the period
      }
    }
    // Adding 0.0 turns a negative zero into plain zero, so the answer never prints as -0.
    outputs.push_back(OutputValue{out.symbol, Json::number(v->re + 0.0), kind_unit(package, out.kind)});
  }
  // The equations may mention inputs and outputs alike, so both are bound before the residual is
  // taken.
  Bindings check = si_map;
  for (const OutputValue& o : outputs) {
    auto d = o.value.to_double();
    check.insert_or_assign(o.symbol, d && std::isfinite(*d) ? *d : kNaN);
  }
  double residual = 0;
  for (const Equation& eq : proc.equations) {
    auto l = eval_complex(eq.lhs, check);
    auto r = eval_complex(eq.rhs, check);
    // Starts at infinity, so an equation with a side that cannot be evaluated fails the whole
    // answer.
    double term = kInf;
    if (l && r) {
      double diff = std::hypot(l->re - r->re, l->im - r->im);
      double scale = std::hypot(l->re, l->im) + std::hypot(r->re, r->im);
      // The difference is relative for large values and absolute for small ones. Sides of 100 and
      // 100.0000001 differ by 1e-7 over a scale of about 200, a term of 5e-10, which is within the
      // 1e-9 that finish_solved allows.
      term = diff / std::fmax(scale, 1.0);
    }
    if (std::isnan(term)) continue;
    // The worst equation decides; good ones cannot average it away.
    residual = std::fmax(residual, term);
  }
  return finish_solved(package, proc, std::move(outputs), residual, si, numeric, si_map, text_map);
}

// Compares the condition's difference with zero. A difference that cannot be evaluated, or that
// has a real imaginary part, leaves v as NaN, and then each comparison below is false, the one for
// != included, so the condition fails. An unknown operator fails as well.
bool condition_holds(const Condition& c, const Bindings& si_map) {
  double v = kNaN;
  auto z = eval_complex(c.diff, si_map);
  if (z && std::fabs(z->im) <= std::fmax(std::fabs(z->re), 1.0) * 1e-12) v = z->re;
  if (c.op == ">") return v > 0;
  if (c.op == "<") return v < 0;
  if (c.op == ">=") return v >= 0;
  if (c.op == "<=") return v <= 0;
  // Differences up to 1e-12 count as equal, so rounding alone cannot satisfy this condition.
  if (c.op == "!=") return std::fabs(v) > 1e-12;
  return false;
}

// --- Fingerprints and the per-thread record -------------------------------------------------

std::string standard_fingerprint_writer(const Json& triple) { return triple.dump(); }

// Null means the standard writer. Being thread-local, a replacement set by a test affects only
// that test's thread.
thread_local test_hooks::JsonWriter fingerprint_writer = nullptr;
// Each thread sees only the record of its own requests, so no lock is needed.
thread_local std::optional<LastSolved> last_solved_cell;

const Json& member_or_null(const Json& obj, std::string_view key) {
  // One shared null stands in for absent members, so callers can test the type straight away and
  // the returned reference stays valid.
  static const Json kNull;
  const Json* m = obj.find_last(key);
  return m ? *m : kNull;
}

// JSON has no way to write NaN or infinity, so both become null.
void append_double_or_null(std::string& out, double x) {
  if (std::isfinite(x))
    out += float_repr(x);
  else
    out += "null";
}

}  // namespace

// --- Answers ---------------------------------------------------------------------------

Answer make_answer(std::string outcome, std::string message) {
  Answer a;
  a.outcome = std::move(outcome);
  a.message = std::move(message);
  return a;
}

// Adds the procedure's name in front and the period at the end, so messages passed in must have
// neither.
Answer refusal_answer(const Procedure& proc, const SiList& si, std::string_view message) {
  std::string text = proc.name;
  text += ": ";
  text += message;
  text += '.';
  Answer a = make_answer("INVALID_INPUT", std::move(text));
  a.si = si;
  a.solved_for = proc.primary;
  return a;
}

Answer internal_error_answer() { return make_answer("INTERNAL_ERROR", kDefectMessage); }

std::string kind_unit(const Package& package, std::string_view kind) {
  // A plain number has no unit. A kind the package does not define gives the same empty string, so
  // callers need no separate case.
  if (kind == "number") return {};
  const Kind* k = find_kind(package, kind);
  return k ? k->unit : std::string();
}

std::vector<OutputValue> build_output_values(const std::vector<std::pair<std::string, Json>>& pairs,
                                             const Procedure& proc, const Package& package) {
  std::vector<OutputValue> out;
  out.reserve(pairs.size());
  for (const auto& [symbol, value] : pairs) {
    // A computed symbol that the procedure does not declare is kept, with an empty unit.
    const OutputSpec* decl = find_output(proc, symbol);
    out.push_back(OutputValue{symbol, value, decl ? kind_unit(package, decl->kind) : std::string()});
  }
  return out;
}

Answer finish_solved(const Package& package, const Procedure& proc, std::vector<OutputValue> outputs,
                     double residual, const SiList& si, const std::vector<std::string>& numeric_symbols,
                     const Bindings& si_map, const NameMap<std::string>& text_map) {
  // The common end of the formula and native paths. The caller supplies outputs and a residual,
  // and the threshold is applied only here, so both paths are held to the same limit.
  const OutputSpec* primary = find_output(proc, proc.primary);
  std::string primary_kind = primary ? primary->kind : std::string();
  std::optional<double> candidate;
  for (const OutputValue& o : outputs) {
    if (o.symbol != proc.primary) continue;
    // A primary output that is not a number, or is not finite, leaves the single value empty; the
    // full list still carries it.
    if (o.value.is_number()) {
      auto d = o.value.to_double();
      if (d && std::isfinite(*d)) candidate = *d;
    }
    break;
  }
  // A NaN residual makes this comparison false, so it counts as a failed check.
  const bool solved = residual <= 1e-9;
  Answer a = solved ? make_answer("SOLVED", "")
                    : make_answer("INTERNAL_ERROR",
                                  "I computed a value but it did not pass the checks, so I am not showing it.");
  if (solved) a.value = candidate;
  a.unit = kind_unit(package, primary_kind);
  a.solved_for = proc.primary;
  a.target = proc.primary;
  a.si = si;
  // Withheld after a failed check, just like the single value, so no unchecked number gets out.
  if (solved) a.values = std::move(outputs);
  a.phrase = proc.outputs.empty() ? std::string() : proc.outputs.front().meaning;
  a.assumptions = proc.assumptions;
  a.name = proc.name;
  a.equation = proc.method;
  a.input_echo.reserve(numeric_symbols.size() + text_map.size());
  // Numeric inputs are echoed in the order given, then the text inputs in the map's order. Text
  // entries carry NaN as their value and their wording in the last field.
  for (const std::string& symbol : numeric_symbols) {
    const InputSpec* in = find_input(proc, symbol);
    auto it = si_map.find(symbol);
    a.input_echo.push_back(InputEcho{symbol, in ? kind_unit(package, in->kind) : std::string(),
                                     it == si_map.end() ? kNaN : it->second, std::string()});
  }
  for (const auto& [symbol, text] : text_map)
    a.input_echo.push_back(InputEcho{symbol, std::string(), kNaN, text});
  return a;
}

// Writes the members in a fixed order. Outcome, message, value and unit are present in every
// answer, as null when value or unit is missing; the others are left out when empty. The input
// echo is not written.
std::string answer_to_json(const Answer& a) {
  std::string out;
  out.reserve(256);
  out += "{\"outcome\":";
  append_json_string(out, a.outcome);
  out += ",\"message\":";
  append_json_string(out, a.message);
  out += ",\"value\":";
  // An absent value is passed as NaN, which the helper writes as null.
  append_double_or_null(out, a.value ? *a.value : kNaN);
  out += ",\"unit\":";
  if (a.unit)
    append_json_string(out, *a.unit);
  else
    out += "null";
  if (a.solved_for) {
    out += ",\"solved_for\":";
    append_json_string(out, *a.solved_for);
  }
  // Written as an array of pairs, not an object, which keeps the order explicit for any reader.
  if (!a.si.empty()) {
    out += ",\"si\":[";
    for (std::size_t i = 0; i < a.si.size(); ++i) {
      if (i) out += ',';
      out += '[';
      append_json_string(out, a.si[i].first);
      out += ',';
      append_double_or_null(out, a.si[i].second);
      out += ']';
    }
    out += ']';
  }
  if (!a.values.empty()) {
    out += ",\"values\":[";
    for (std::size_t i = 0; i < a.values.size(); ++i) {
      if (i) out += ',';
      out += '[';
      append_json_string(out, a.values[i].symbol);
      out += ',';
      a.values[i].value.dump_to(out);
      out += ',';
      append_json_string(out, a.values[i].unit);
      out += ']';
    }
    out += ']';
  }
  if (a.target) {
    out += ",\"target\":";
    append_json_string(out, *a.target);
  }
  if (!a.phrase.empty()) {
    out += ",\"phrase\":";
    append_json_string(out, a.phrase);
  }
  if (!a.assumptions.empty()) {
    out += ",\"assumptions\":[";
    for (std::size_t i = 0; i < a.assumptions.size(); ++i) {
      if (i) out += ',';
      append_json_string(out, a.assumptions[i]);
    }
    out += ']';
  }
  if (!a.name.empty()) {
    out += ",\"name\":";
    append_json_string(out, a.name);
  }
  if (!a.equation.empty()) {
    out += ",\"equation\":";
    append_json_string(out, a.equation);
  }
  out += '}';
  return out;
}

// --- Reading quantities ------------------------------------------------------------------

std::optional<std::pair<double, std::string>> split_quantity(const EngineValue& value,
                                                             std::string_view default_unit) {
  // Splits an input into a number and a unit name without checking that the unit exists; callers
  // do that with read_unit. Numeric values take the default unit, and JSON values are not readable
  // as quantities.
  switch (value.kind()) {
    case EngineValue::Kind::Int:
      return std::pair{static_cast<double>(value.as_int()), std::string(default_unit)};
    case EngineValue::Kind::Float:
      return std::pair{value.as_float(), std::string(default_unit)};
    case EngineValue::Kind::Json:
      return std::nullopt;
    case EngineValue::Kind::Text:
      break;
  }
  std::string_view t = uni::trim_start(value.as_text());
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  // The cast to unsigned char keeps bytes of multi-byte characters from turning negative when
  // widened.
  auto digit_at = [&](std::size_t p) { return p < t.size() && is_ascii_digit(static_cast<unsigned char>(t[p])); };
  if (t[i] == '+' || t[i] == '-') ++i;
  // Demands a digit, or a point followed by one: .5 m is accepted, while a lone sign, a lone point
  // or a bare unit is not.
  if (!(digit_at(i) || (i < t.size() && t[i] == '.' && digit_at(i + 1)))) return std::nullopt;
  while (digit_at(i)) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (digit_at(i)) ++i;
  }
  // The e counts as an exponent only if digits follow. So 2e3 m splits into 2e3 and m, while in
  // 3eV the scan stops after the 3 and the unit is eV.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (digit_at(j)) {
      while (digit_at(j)) ++j;
      i = j;
    }
  }
  auto number = parse_decimal(t.substr(0, i));
  if (!number) return std::nullopt;
  std::string_view unit = uni::trim(t.substr(i));
  // The unit is copied into a string because the view points into the caller's text.
  return std::pair{*number, unit.empty() ? std::string(default_unit) : std::string(unit)};
}

Answer unreadable_quantity_answer(std::string_view symbol, const EngineValue& value, const Kind& kind) {
  return make_answer("INVALID_INPUT", "cannot read " + std::string(symbol) + "=" + engine_value_text(value) +
                                          ": give a number and a unit of " + underscores_to_spaces(kind.name) +
                                          " (e.g. '3 " + kind.unit + "').");
}

std::optional<double> read_plain_number(const EngineValue& value) {
  // Reads inputs that have no unit. JSON true and false count as 1 and 0, and other JSON values
  // are unreadable.
  switch (value.kind()) {
    case EngineValue::Kind::Float: return value.as_float();
    case EngineValue::Kind::Int: return static_cast<double>(value.as_int());
    case EngineValue::Kind::Json:
      if (value.as_json().is_bool()) return value.as_json().as_bool() ? 1.0 : 0.0;
      return std::nullopt;
    case EngineValue::Kind::Text: break;
  }
  std::string text;
  const std::string& given = value.as_text();
  // Set by any letter except e and E, which an exponent needs. It turns away text without a slash
  // that holds a word, such as inf or nan.
  bool alphabetic = false;
  for (std::size_t pos = 0; pos < given.size();) {
    std::size_t at = pos;
    char32_t c = uni::next_char(given, pos);
    // White space is dropped wherever it stands, so 1 000 reads as 1000.
    if (uni::is_white_space(c)) continue;
    if (c != U'e' && c != U'E' &&
        ((c < 0x80 && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) ||
         (c >= 0x80 && uni::is_alphabetic(c))))
      alphabetic = true;
    text.append(given, at, pos - at);
  }
  // Accepts a simple fraction: 3/4 gives 0.75. Both sides must be readable and the divisor must
  // not be zero.
  if (std::size_t slash = text.find('/'); slash != std::string::npos) {
    auto n = read_float_literal(std::string_view(text).substr(0, slash));
    auto d = read_float_literal(std::string_view(text).substr(slash + 1));
    if (!n || !d || *d == 0) return std::nullopt;
    return *n / *d;
  }
  if (text.empty() || alphabetic) return std::nullopt;
  return read_float_literal(text);
}

// --- Solving ----------------------------------------------------------------------------

Answer solve_native(const Package& package, std::string_view key, const RequestInputs& inputs) {
  const Procedure* proc = find_procedure(package, key);
  if (!proc) return make_answer("INVALID_INPUT", "unknown capability '" + std::string(key) + "'");

  // The inputs are kept in several forms: si_map feeds conditions and formulas, args feeds the
  // native function, text_map feeds the echo, and numeric remembers the order of the numbers.
  Bindings si_map;
  NameMap<std::string> text_map;
  ArgMap args;
  std::vector<std::string> numeric;

  for (const auto& [symbol, value] : inputs) {
    const InputSpec* decl = find_input(*proc, symbol);
    if (!decl) {
      std::string takes;
      for (std::size_t i = 0; i < proc->inputs.size(); ++i) {
        if (i) takes += ", ";
        takes += proc->inputs[i].symbol + " (" + proc->inputs[i].meaning + ")";
      }
      return make_answer("INVALID_INPUT", "'" + symbol + "' is not an input of " + std::string(key) +
                                              ". It takes: " + takes + ".");
    }
    const std::string& type = decl->type;
    if (type.empty() || type == "number") {
      double si_value;
      // A null kind covers both plain numbers and kinds the package does not define; either way
      // the input is read without a unit.
      const Kind* kind = decl->kind == "number" ? nullptr : find_kind(package, decl->kind);
      if (!kind) {
        auto x = read_plain_number(value);
        if (!x) return make_answer("INVALID_INPUT", symbol + "=" + engine_value_text(value) + " is not a number.");
        si_value = *x;
      } else {
        auto q = split_quantity(value, kind->unit);
        if (!q) return unreadable_quantity_answer(symbol, value, *kind);
        auto unit = read_unit(q->second);
        if (!unit) return unreadable_quantity_answer(symbol, value, *kind);
        if (!(unit->dim == kind->dim))
          return make_answer("INVALID_INPUT", symbol + " is a " + underscores_to_spaces(kind->name) +
                                                  ": its unit must be like " + kind->unit + ", not '" +
                                                  q->second + "'.");
        si_value = q->first * unit->factor + (kind->difference ? 0.0 : unit->offset);
      }
      // A repeated symbol replaces the earlier value but is listed only once.
      if (!si_map.contains(symbol)) numeric.push_back(symbol);
      si_map.insert_or_assign(symbol, si_value);
      args.insert_or_assign(symbol, CoercedInput::number(si_value));
      continue;
    }
    // Formula procedures take numbers and choices only; other types need a native function to make
    // use of them.
    if (type != "choice" && !proc->native)
      return make_answer("INVALID_INPUT", symbol + ": a " + type + " input is not supported by this build.");
    // Coercion ends in one of three ways: a message to pass on, a wrong shape, or a value. Only
    // the last gets past the two tests below.
    CoerceResult c = coerce_input(*decl, value);
    if (c.is_message()) return make_answer("INVALID_INPUT", c.message() + ".");
    if (c.is_wrong_shape())
      return make_answer("INVALID_INPUT",
                         symbol + ": expected a " + type + ", got " + engine_value_text(value) + ".");
    if (c.value().kind() == CoercedInput::Kind::Text) text_map.insert_or_assign(symbol, c.value().as_text());
    args.insert_or_assign(symbol, std::move(c).value());
  }

  std::vector<const InputSpec*> missing;
  // Tested after all inputs have been read, so an unreadable input is reported before a missing
  // one. args is the map to ask, since it holds numbers and other types alike.
  for (const InputSpec& in : proc->inputs)
    if (in.required && !args.contains(in.symbol)) missing.push_back(&in);
  if (!missing.empty()) {
    std::string symbols, meanings;
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (i) {
        symbols += ", ";
        meanings += "; ";
      }
      symbols += missing[i]->symbol;
      meanings += missing[i]->meaning;
    }
    return make_answer("NEEDS_INPUT", std::string(key) + " needs " + symbols + " (" + meanings +
                                          "). Example: " + proc->structured_example + ".");
  }

  SiList si;
  si.reserve(numeric.size());
  for (const std::string& symbol : numeric) si.emplace_back(symbol, si_map.find(symbol)->second);

  for (const InputSpec& in : proc->inputs) {
    if (in.kind != "integer") continue;
    auto it = si_map.find(in.symbol);
    // An optional integer may have been left out; there is then nothing to test.
    if (it == si_map.end()) continue;
    // 3.0 equals its truncation and passes, 2.5 does not, and NaN is refused because it equals
    // nothing.
    if (!(it->second == std::trunc(it->second)))
      return refusal_answer(*proc, si, in.symbol + " must be a whole number");
  }

  // Runs before any computing, so formulas and native functions are reached only when the
  // conditions hold. The first one that fails is the one named.
  for (const Condition& c : proc->conditions)
    if (!condition_holds(c, si_map))
      return refusal_answer(*proc, si, "the condition " + c.text + " does not hold for these inputs");

  if (!proc->native) return solve_formula(package, *proc, si, numeric, si_map, text_map);

  if (!package.native) return internal_error_answer();
  NativeOutcome outcome = package.native(key, args);
  // A refusal carries a reason the user can act on, while a result that was not computed is
  // reported as an internal error.
  switch (outcome.kind) {
    case NativeOutcome::Kind::Refused:
      return refusal_answer(*proc, si, outcome.message);
    case NativeOutcome::Kind::NotComputed:
      return internal_error_answer();
    case NativeOutcome::Kind::Computed:
      break;
  }
  return finish_solved(package, *proc, build_output_values(outcome.outputs, *proc, package), outcome.residual,
                       si, numeric, si_map, text_map);
}

Answer solve(const Package& package, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target) {
  // Procedures are looked up first, so one hides a relation with the same key. The target is used
  // only by relations, because a procedure's outputs are fixed.
  if (find_procedure(package, key)) return solve_native(package, key, inputs);
  return solve_relation_capability(package, key, inputs, target);
}

// --- The JSON interface -------------------------------------------------------------------

Request read_request(const Json& request) {
  // Lenient by design of its tests: a member that is absent or of the wrong type leaves its field
  // at the default, and solve then judges the result.
  Request r;
  const Json& inputs = member_or_null(request, "inputs");
  // Inputs may come as an array of [symbol, value] pairs or as an object. An array element of the
  // wrong shape is kept, with an empty name or a null value, rather than silently dropped.
  if (inputs.is_array()) {
    r.inputs.reserve(inputs.items().size());
    for (const Json& element : inputs.items()) {
      std::string symbol;
      Json value;
      if (element.is_array()) {
        const auto& items = element.items();
        if (!items.empty() && items[0].is_string()) symbol = items[0].as_string();
        if (items.size() >= 2) value = items[1];
      }
      r.inputs.emplace_back(std::move(symbol), json_to_engine_value(value));
    }
  } else if (inputs.is_object()) {
    r.inputs.reserve(inputs.members().size());
    for (const auto& [name, value] : inputs.members()) r.inputs.emplace_back(name, json_to_engine_value(value));
  }
  const Json& key = member_or_null(request, "key");
  if (key.is_string()) r.key = key.as_string();
  const Json& target = member_or_null(request, "target");
  if (target.is_string()) r.target = target.as_string();
  return r;
}

std::string request_fingerprint(const Json& request) {
  // Built from the raw JSON, not from the converted Request, and only from these three members.
  // Other members do not change the fingerprint, and an absent member counts the same as null.
  Json triple = Json::array({member_or_null(request, "key"), member_or_null(request, "inputs"),
                             member_or_null(request, "target")});
  try {
    return (fingerprint_writer ? fingerprint_writer : standard_fingerprint_writer)(triple);
  } catch (const std::exception&) {
    // An empty string means that no fingerprint could be made; solve_json then keeps no record.
    return {};
  }
}

// Refers to the calling thread's own cell, whose contents change with that thread's next
// solve_json call. Copy it to keep it longer.
const std::optional<LastSolved>& last_solved() { return last_solved_cell; }

std::string solve_json(const Package& package, std::string_view text) {
  JsonParse parsed = parse_json(text);
  // Text that does not parse returns from here without touching the last solved record.
  if (!parsed.ok()) {
    std::string message = "not a JSON request: " + parsed.error.description;
    if (parsed.error.line != 0) {
      char buf[48];
      auto r = std::to_chars(buf, buf + sizeof buf, parsed.error.line);
      message += " at line " + std::string(buf, r.ptr);
      r = std::to_chars(buf, buf + sizeof buf, parsed.error.column);
      message += " column " + std::string(buf, r.ptr);
    }
    std::string out = "{\"outcome\":\"UNRECOGNIZED_FORMAT\",\"message\":";
    append_json_string(out, message);
    out += '}';
    return out;
  }
  // Refers into parsed, which must stay alive until the fingerprint has been taken.
  const Json& request = *parsed.value;
  Request r = read_request(request);
  // The counter keeps running between requests, so the work of this one is the difference. Only
  // solve lies between the two readings; parsing and fingerprinting are not counted.
  const std::uint64_t work_before = WORK_COUNT;
  Answer answer = solve(package, r.key, r.inputs, r.target);
  const std::uint64_t work_units = WORK_COUNT - work_before;
  std::string fingerprint = request_fingerprint(request);
  // A SOLVED answer without a fingerprint could never be matched safely (two
  // failed writes would look alike), so it clears the record like any other.
  if (answer.outcome == "SOLVED" && !fingerprint.empty())
    last_solved_cell = LastSolved{answer, std::move(fingerprint), work_units};
  else
    last_solved_cell.reset();
  return answer_to_json(answer);
}

namespace test_hooks {
// Returns the writer it replaces, so a test can put it back afterwards. Passing null brings back
// the standard one.
JsonWriter set_fingerprint_writer(JsonWriter writer) { return std::exchange(fingerprint_writer, writer); }
}  // namespace test_hooks

}  // namespace ov
