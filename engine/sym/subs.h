// Substitution of symbols by expressions. The result is rebuilt through the
// canonical builders, so it is simplified like any other expression:
// x/y with y -> 0 gives zoo, sin(x) with x -> pi gives 0.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/sym/expr.h"

namespace ov {

// (symbol name, replacement); when a name occurs twice the first pair wins.
using SubsPairs = std::vector<std::pair<std::string, Expr>>;

// e with every symbol named in `pairs` replaced, all at once: replacements
// are not searched again, so x -> y, y -> x swaps the two.
Expr expr_subs(const Expr& e, const SubsPairs& pairs);

}  // namespace ov
