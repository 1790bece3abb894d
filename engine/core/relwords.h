// How a relation capability names its quantities and talks about them: the
// resolution of a request's name to a symbol, the listings and examples its
// messages show, and the wording of the relation solver's failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/answer.h"
#include "engine/core/formula.h"
#include "engine/core/pack.h"
#include "engine/core/relation.h"

namespace ov {

// The symbol that a name from a request denotes (by symbol, kind and role,
// kind, label or description); none when it fits no symbol or several.
std::optional<std::string> resolve_symbol(const std::vector<RelationSymbol>& symbols, const Package& package,
                                          std::string_view name);
// The first symbol of that exact name.
const RelationSymbol* find_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name);

// The unit of the package's kind of that name; empty when the package has
// no such kind.
std::string relation_kind_unit(const Package& package, std::string_view kind);
// The symbol's description, or its kind in words.
std::string symbol_words(const RelationSymbol& symbol);

// "v (speed, m/s), u (speed/initial, m/s)": every symbol in relation order.
std::string symbol_listing(const Relation& relation, const Package& package);
// "b (length, m)" for each name, in the given order.
std::vector<std::string> missing_descriptions(const std::vector<std::string>& names, const Relation& relation,
                                              const Package& package);
// "a='... m'" for each symbol but the focus, in relation order.
std::vector<std::string> example_arguments(const Relation& relation, std::string_view focus,
                                           const Package& package);
std::vector<std::string> underscores_to_spaces(const std::vector<std::string>& texts);

// --- Failures -----------------------------------------------------------------------

// The outcome of a failure.
Outcome failure_outcome(const SolveFailure& failure);
// The failure in words, without the capability's name. `notes` tells how
// each known value was given.
std::string explain_failure(const std::vector<RelationSymbol>& symbols, const Package& package,
                            const SolveFailure& failure, const NameMap<std::string>& notes);
// The number with 4 significant digits and the unit, if any.
std::string value_with_unit(double x, std::string_view unit);
// The OUT_OF_SCOPE message of a value with only `digits` certain digits.
std::string precision_message(const Relation& relation, const RelationSymbol& target, double v, unsigned digits,
                              const Package& package);

}  // namespace ov
