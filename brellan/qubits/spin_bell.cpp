// The CHSH test on a spin singlet pair: E(x, y) = -cos(x - y) for measuring
// directions at angles x and y in one plane, and
// S = E(a,b) - E(a,b') + E(a',b) + E(a',b'), which local hidden variables
// keep within [-2, 2].
#include <span>
#include <vector>

#include "brellan/qubits/gates_ops.h"
#include "brellan/qubits/spin.h"

namespace brellan {

namespace {

using gates::chop;
using gates::item;
using ov::Value;

// The singlet's correlation as a script function of two angles.
ov::PyResult correlation(std::span<const Value> xy) {
  Body body;
  return result(-cos(Term(xy[0]) - Term(xy[1])));
}

// E(x, y) through the function value.
Term call(const Term& E, const Term& x, const Term& y) {
  return notation::apply([&] {
    const Value args[2] = {x.value(), y.value()};
    return ov::call_value(E.value(), args);
  });
}

// "yes" when |S| exceeds 2 by more than 1e-9, else "no".
Term verdict(const Term& S) {
  Body body;
  Term exceeds = Term(2) + 1e-9 < abs(S);
  return result(holds(exceeds) ? Term("yes") : Term("no"));
}

}  // namespace

ov::PyResult chsh_bell_test_body(Term a, Term a2, Term b, Term b2) {
  Body body;
  Term E = Term(ov::function_value(&correlation));
  Term L = gates::list_from({call(E, a, b), call(E, a, b2), call(E, a2, b), call(E, a2, b2)});
  Term S = ((item(L, 0) - item(L, 1)) + item(L, 2)) + item(L, 3);
  return outputs({{"S", chop(S)},
                  {"abs_S", chop(abs(S))},
                  {"E_ab", chop(item(L, 0))},
                  {"E_ab2", chop(item(L, 1))},
                  {"E_a2b", chop(item(L, 2))},
                  {"E_a2b2", chop(item(L, 3))},
                  {"violates", verdict(S)}});
}

}  // namespace brellan
