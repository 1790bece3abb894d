// The relation solver: the target symbol of one relation computed from the
// known values through the relation's solved forms, polished on its residual
// and judged for sign, range and cancellation; and the check of a computed
// value against the relation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/formula.h"
#include "engine/core/pack.h"

namespace ov {

struct SolveResult {
  double value = 0.0;
  double uncertainty = 0.0;  // an absolute bound; may be +infinity
};

// Why no value can be given. `symbol` is the symbol whose known value breaks
// its sign (SignViolated) or the target (every other kind).
struct SolveFailure {
  enum class Kind : std::uint8_t {
    SignViolated,       // values: [the known value]
    NoAdmissibleValue,  // values: the candidates the target's sign rejected
    NoRealValue,
    Ambiguous,       // values: the accepted values (two or more)
    OutOfRange,      // exponent
    Cancelled,
    OutOfRangeSign,  // sign (+1.0 or -1.0) and exponent
  };
  Kind kind = Kind::NoRealValue;
  std::string symbol;
  std::vector<double> values;
  double exponent = 0.0;  // about log10 of the value's magnitude
  double sign = 1.0;

  static SolveFailure of(Kind kind, std::string symbol, std::vector<double> values = {}) {
    SolveFailure f;
    f.kind = kind;
    f.symbol = std::move(symbol);
    f.values = std::move(values);
    return f;
  }
};

using RelationSolution = std::variant<SolveResult, SolveFailure>;

// The target of `relation` from the known values (SI). Pure.
RelationSolution solve_relations(const Relation& relation, std::string_view target, const Bindings& known);

// The sum of the nodes (and of their error bounds) with the target bound to
// x; none when a node fails, or gives a non-finite or complex value.
std::optional<std::pair<double, double>> eval_sum_at(const std::vector<ExprNode>& nodes, const Bindings& known,
                                                     std::string_view target, double x);

// The relative residual of the relation under the bindings and its relative
// error level; none when a term does not evaluate to a finite value.
std::optional<std::pair<double, double>> relation_residual(const Relation& relation, const Bindings& bindings);

// The verdict on a computed value v (already bound in the bindings) with
// absolute uncertainty u.
struct SolutionCheck {
  enum class Kind : std::uint8_t { NotComputable, Imprecise, Done };
  Kind kind = Kind::Done;
  unsigned digits = 0;  // Imprecise: the count of certain digits (at most 4)
  bool good = false;    // Done: accepted and the relation's dimensions agree
};

SolutionCheck check_solution(const Relation& relation, const Bindings& bindings, double v, double u);

}  // namespace ov
