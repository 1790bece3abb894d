// The relation path of the solve call: the request's quantities read into SI,
// the target chosen, defaults applied, and the solver's value checked and
// answered.
#include <algorithm>

#include "engine/base/num.h"
#include "engine/base/unicode.h"
#include "engine/core/quantity.h"
#include "engine/core/request_value.h"
#include "engine/core/relation.h"
#include "engine/core/relwords.h"
#include "engine/core/solve.h"
#include "engine/core/units.h"
#include "engine/script/value.h"

namespace ov {
namespace {

using SiList = std::vector<std::pair<std::string, double>>;

// The values known for the relation's symbols (SI), the order in which they
// became known, and how each was given.
struct KnownValues {
  Bindings values;
  std::vector<std::string> order;
  NameMap<std::string> notes;

  bool contains(const std::string& name) const { return values.contains(name); }
  void set(const std::string& name, double si, std::string note) {
    if (!values.contains(name)) order.push_back(name);
    values.insert_or_assign(name, si);
    notes.insert_or_assign(name, std::move(note));
  }
  SiList si_list() const {
    SiList si;
    si.reserve(order.size());
    for (const std::string& name : order) si.emplace_back(name, values.find(name)->second);
    return si;
  }
};

// Reads the request's quantities into `known`; the refusal of the first input
// that cannot be used.
std::optional<Answer> read_quantities(const Relation& relation, const Package& package, std::string_view key,
                                      const RequestInputs& inputs, KnownValues& known) {
  for (const auto& [name, value] : inputs) {
    auto resolved = resolve_symbol(relation.symbols, package, name);
    if (!resolved)
      return make_answer(Outcome::InvalidInput, not_an_input_message(name, key, symbol_listing(relation, package)));
    const RelationSymbol& symbol = *find_symbol(relation.symbols, *resolved);
    // A package whose symbol has no kind is faulty; refuse rather than stop,
    // since no caller on the window's thread could catch a stop.
    const Kind* kind = find_kind(package, symbol.kind);
    if (!kind)
      return make_answer(Outcome::InvalidInput,
                         relation.name + ": the kind of " + symbol.name + " is not defined in the package.");
    auto read = quantity_to_si(name, value, *kind);
    if (auto* refusal = std::get_if<Answer>(&read)) return std::move(*refusal);
    const SiQuantity& quantity = std::get<SiQuantity>(read);
    known.set(symbol.name, quantity.si,
              std::string(uni::trim(format_number(quantity.number, 6) + " " + quantity.unit)));
  }
  return std::nullopt;
}

// The symbol the request names as its target, resolved into `solve_for`; the
// refusal when it names no quantity of the relation or a given one.
std::optional<Answer> resolve_target(const Relation& relation, const Package& package, std::string_view key,
                                     const std::optional<std::string>& target, const KnownValues& known,
                                     std::optional<std::string>& solve_for) {
  if (!target) return std::nullopt;
  auto resolved = resolve_symbol(relation.symbols, package, *target);
  if (!resolved)
    return make_answer(Outcome::InvalidInput, "target '" + cut_quoted(*target) + "' is not a quantity of " + std::string(key) +
                                                  ". It has: " + symbol_listing(relation, package) + ".");
  if (known.contains(*resolved))
    return make_answer(Outcome::InvalidInput, *resolved + " is given as an input and asked for as the target.");
  solve_for = std::move(resolved);
  return std::nullopt;
}

// The defaults of the symbols neither given nor asked for, each with its
// assumption. Defaults are absolute values: the unit's offset always applies.
void apply_defaults(const Relation& relation, const std::optional<std::string>& solve_for, KnownValues& known,
                    std::vector<std::string>& assumptions) {
  for (const RelationSymbol& symbol : relation.symbols) {
    if (!symbol.default_value || known.contains(symbol.name) || (solve_for && *solve_for == symbol.name)) continue;
    const SymbolDefault& d = *symbol.default_value;
    auto unit = read_unit(d.unit);
    if (!unit) continue;
    known.set(symbol.name, d.value * unit->factor + unit->offset,
              "default: " + d.assumption.value_or(std::string()));
    assumptions.push_back(d.assumption ? *d.assumption : "default " + symbol.name);
  }
}

std::vector<std::string> unknown_symbols(const Relation& relation, const KnownValues& known) {
  std::vector<std::string> unknowns;
  for (const RelationSymbol& symbol : relation.symbols)
    if (!known.contains(symbol.name)) unknowns.push_back(symbol.name);
  return unknowns;
}

// Without a named target: the only unknown, else the relation's left side
// when it is unknown.
std::optional<std::string> implied_target(const Relation& relation, const std::vector<std::string>& unknowns) {
  if (unknowns.size() == 1) return unknowns.front();
  if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end()) return relation.lhs;
  return std::nullopt;
}

// NEEDS_INPUT when no target is known or unknowns other than the target
// remain, with an example call.
std::optional<Answer> missing_quantities_answer(const Relation& relation, const Package& package,
                                                std::string_view key, const std::vector<std::string>& unknowns,
                                                const std::optional<std::string>& solve_for) {
  std::vector<std::string> others;
  for (const std::string& u : unknowns)
    if (!solve_for || u != *solve_for) others.push_back(u);
  if (solve_for && others.empty()) return std::nullopt;
  const std::vector<std::string> missing = missing_descriptions(others, relation, package);
  const std::vector<std::string> example = example_arguments(
      relation, solve_for ? std::string_view(*solve_for) : std::string_view(relation.lhs), package);
  std::string text = std::string(key) + " needs ";
  for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
  text += ". Example: solve(" + str_repr(key) + ", ";
  for (std::size_t i = 0; i < example.size(); ++i) text += (i ? ", " : "") + example[i];
  text += ").";
  return make_answer(Outcome::NeedsInput, std::move(text));
}

Answer target_refusal(Outcome outcome, std::string message, const std::string& target, const SiList& si) {
  Answer a = make_answer(outcome, std::move(message));
  a.solved_for = target;
  a.si = si;
  return a;
}

// The answer of a value that passed the solver: SOLVED when the check finds
// it good, else INTERNAL_ERROR without the value.
Answer checked_value_answer(const Relation& relation, const Package& package, const std::string& target, double v,
                            bool good, const KnownValues& known, SiList si, std::vector<std::string> assumptions) {
  const RelationSymbol* target_symbol = find_symbol(relation.symbols, target);
  if (!relation.requires_.empty()) {
    std::string situation = "the situation is: ";
    const std::vector<std::string> words = underscores_to_spaces(relation.requires_);
    for (std::size_t i = 0; i < words.size(); ++i) situation += (i ? ", " : "") + words[i];
    assumptions.push_back(std::move(situation));
  }
  Answer a = make_answer(good ? Outcome::Solved : Outcome::InternalError, "");
  if (good) a.value = v;
  a.unit = relation_kind_unit(package, target_symbol->kind);
  a.solved_for = target;
  a.target = target;
  a.si = std::move(si);
  a.phrase = symbol_words(*target_symbol);
  a.assumptions = std::move(assumptions);
  a.name = relation.name;
  a.equation = relation.equation;
  a.input_echo.reserve(known.order.size());
  for (const std::string& name : known.order) {
    const RelationSymbol* s = find_symbol(relation.symbols, name);
    a.input_echo.push_back(InputEcho{name, relation_kind_unit(package, s->kind), known.values.find(name)->second,
                                     known.notes.find(name)->second});
  }
  return a;
}

// The target computed from the known values, checked, and answered.
Answer solve_for_target(const Relation& relation, const Package& package, const std::string& target,
                        const KnownValues& known, std::vector<std::string> assumptions) {
  SiList si = known.si_list();
  RelationSolution solution = solve_relations(relation, target, known.values);
  if (const auto* failure = std::get_if<SolveFailure>(&solution))
    return target_refusal(failure_outcome(*failure),
                          relation.name + ": " + explain_failure(relation.symbols, package, *failure, known.notes),
                          target, si);
  const auto [v, u] = std::get<SolveResult>(solution);

  Bindings with_target = known.values;
  with_target.insert_or_assign(target, v);
  const SolutionCheck check = check_solution(relation, with_target, v, u);
  if (check.kind == SolutionCheck::Kind::NotComputable) {
    SolveFailure no_value = SolveFailure::of(SolveFailure::Kind::NoRealValue, target);
    return target_refusal(Outcome::InvalidInput,
                          relation.name + ": " + explain_failure(relation.symbols, package, no_value, known.notes),
                          target, si);
  }
  if (check.kind == SolutionCheck::Kind::Imprecise)
    return target_refusal(
        Outcome::OutOfScope,
        precision_message(relation, *find_symbol(relation.symbols, target), v, check.digits, package), target, si);
  return checked_value_answer(relation, package, target, v, check.good, known, std::move(si),
                              std::move(assumptions));
}

}  // namespace

Answer solve_relation_capability(const Package& package, std::string_view key, const RequestInputs& inputs,
                                 const std::optional<std::string>& target) {
  const Relation* relation = find_procedure(package.relations, key);
  if (!relation) return make_answer(Outcome::InvalidInput, unknown_capability_message(key));
  KnownValues known;
  if (auto refusal = read_quantities(*relation, package, key, inputs, known)) return std::move(*refusal);
  std::optional<std::string> solve_for;
  if (auto refusal = resolve_target(*relation, package, key, target, known, solve_for)) return std::move(*refusal);
  std::vector<std::string> assumptions = relation->assumptions;
  apply_defaults(*relation, solve_for, known, assumptions);
  const std::vector<std::string> unknowns = unknown_symbols(*relation, known);
  if (!solve_for) solve_for = implied_target(*relation, unknowns);
  if (unknowns.empty())
    return make_answer(Outcome::InvalidInput, "every quantity of " + std::string(key) +
                                                  " is given; leave out the one to compute (or pass target=).");
  if (auto needs = missing_quantities_answer(*relation, package, key, unknowns, solve_for)) return std::move(*needs);
  return solve_for_target(*relation, package, *solve_for, known, std::move(assumptions));
}

}  // namespace ov
