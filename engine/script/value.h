// The script runtime's operations over values of every kind: truth, the
// dictionary and set helpers, text forms, equality and order.
//
// Module layout of the script runtime (engine/script/), each header beside
// its sources:
//   value.h     this header: truth, dictionaries and sets (value.cpp); text
//               forms (repr.cpp); equality, order and membership (compare.cpp)
//   arith.h     two-operand operators, unary minus, round
//   worklimit.h the per-thread work limit
//   order.h     < and <=, identity, min and max
//   pow.h       powers
//   fraction.h  exact fractions
//   re.h        the re module (patterns, matching, substitution)
//   math.h, cmath.h   the math and cmath modules
//   reader.h    expressions read from text (notation.h, vocabulary.h)
//   calls.h, method_tables.h   the symbolic functions and methods
//   built-ins, methods, format specs and the working precision follow in
//   their own modules.
// The value itself, errors and reference counts: engine/value/. Symbolic
// kinds: engine/sym/ (Expr, Poly). Multiprecision: engine/mp/ (MpFloat,
// working precision, numbers of every kind as doubles). Number text:
// engine/base/num.h. Characters: engine/base/unicode.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/mp/numbers.h"
#include "engine/sym/expr.h"
#include "engine/sym/values.h"
#include "engine/value/error.h"
#include "engine/value/value.h"

namespace ov {

// Python's truth of any value.
bool truth_value(const Value& v);

// --- Container helpers (linear scans with value_eq) -----------------------------

// Index of the pair whose key == key, or -1.
std::ptrdiff_t dict_find(const Value& dict, const Value& key);
// The value for key, or nullptr.
const Value* dict_get(const Value& dict, const Value& key);
// Replaces the value of an existing key (keeping the stored key and its
// position) or appends the pair.
void dict_set(const Value& dict, Value key, Value val);
// Appends item unless an equal one is present; true when appended.
bool set_add(const Value& set, Value item);

// --- Text forms -------------------------------------------------------------------

std::string value_str(const Value& v);   // never fails
std::string value_repr(const Value& v);  // never fails
std::vector<std::string> value_reprs(std::span<const Value> vs);
// Python's quoted form of a text.
std::string str_repr(std::string_view text);
// Decimal text; more than 4300 digits fails with the Value error
// "Exceeds the limit (4300 digits) for integer string conversion; ...".
PyResultOf<std::string> bigint_to_decimal(const mpz_class& z);

// --- Equality, order, membership ---------------------------------------------------

enum class Cmp : std::int8_t { Less = -1, Equal = 0, Greater = 1, Unordered = 2 };

// Python's ==; never fails.
bool value_eq(const Value& a, const Value& b);
// The order behind < and <= (never Unordered: a NaN fails).
PyResultOf<Cmp> value_order(const Value& a, const Value& b);
// One operand a BigInt or a Fraction: exact order, or Unordered with a NaN.
PyResultOf<Cmp> exact_numeric_order(const Value& a, const Value& b);
// Both through value_to_mpf; Unordered when either does not convert or is NaN.
Cmp mpf_compare(const Value& a, const Value& b);
// x in c.
PyResultOf<bool> contains(const Value& c, const Value& x);
// The items of a new Set: the first of equal items stays.
std::vector<Value> set_from_items(std::vector<Value> items);

}  // namespace ov
