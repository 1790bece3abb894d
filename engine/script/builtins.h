// Python's built-in functions, subscripts, attribute reads, += and keyword
// unpacking as plain runtime operations on values.
//
// Operands are read, never consumed, unless a signature takes a Value by
// value (then it is moved in). Operations with no result return
// std::optional<PyError>: empty on success.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/value.h"

namespace ov {

// Largest count of decimal digits that int() reads from a text.
inline constexpr std::size_t kMaxIntTextDigits = 4300;

// x[k]: a character of a Str (a new one-character Str), an item of a List or
// Tuple, the value of a Dict's first key == k (Key with repr(k) when none),
// a group of a Match. Index out of range; Type "object is not subscriptable".
PyResult value_getitem(const Value& x, const Value& k);

// c[k] = v on a List (by index) or a Dict (replacing the value of an equal
// key in place, else appending). Type "object does not support item
// assignment" for any other kind.
std::optional<PyError> value_setitem(const Value& c, const Value& k, Value v);

// len(x) of a Str (characters), List, Tuple, Dict or Set.
PyResult builtin_len(const Value& x);

// abs(x).
PyResult builtin_abs(const Value& x);

// int(x): numbers truncated toward zero; a Str read as a decimal integer
// (white space trimmed, one sign, single underscores between digits, at most
// 4300 digits).
PyResult builtin_int(const Value& x);

// int(text, base) for a base from 2 to 36: the text must be a Str (Type
// "int() can't convert non-string with explicit base"); it is trimmed of
// white space and may carry one sign, for base 2 the prefix "0b" in either
// case, and single underscores between digits. Anything else is Value
// "invalid literal for int() with base {}: {}"; a base outside 2..36 is
// Value "int() base must be >= 2 and <= 36".
PyResult builtin_int(const Value& x, const Value& base);

// float(x): a Str read by parse_float_text (Value "could not convert string
// to float: {}"), any other kind through value_to_f64.
PyResult builtin_float(const Value& x);

// sum(iterable, start): exact while the total and the items are integers,
// then compensated double-precision summation while everything left is a
// real number, else value_add item by item.
PyResult builtin_sum(const Value& iterable, Value start = Value::from_int(0));

// zip(a, b): a List of 2-Tuples up to the shorter length.
PyResult builtin_zip(const Value& a, const Value& b);

// reversed(x): a new List of the items in reverse order.
PyResult builtin_reversed(const Value& x);

// enumerate(x): a new List of (Int index, item) Tuples.
PyResult builtin_enumerate(const Value& x);

// dict(x, **kwargs): the pairs of a Dict or of an iterable of 2-item
// iterables (Value "dictionary update sequence element has the wrong
// length"), then the keyword pairs.
PyResult builtin_dict(const Value& x, std::vector<DictPair> keyword_pairs = {});

// The attributes .real, .imag, .numerator and .denominator of a number.
PyResult attr_real(const Value& x);
PyResult attr_imag(const Value& x);
PyResult attr_numerator(const Value& x);
PyResult attr_denominator(const Value& x);

// a += b: a List extended in place by a List or Tuple (the same List is
// returned); every other pair gives value_add(a, b).
PyResult value_iadd(const Value& a, const Value& b);

// f(**m): appends the pairs of the Dict m to the call's keyword pairs;
// Type "argument after ** must be a mapping" for any other kind.
std::optional<PyError> unpack_kwargs(std::vector<DictPair>& pairs, const Value& m);

// The text without any "_".
std::string remove_underscores(std::string_view text);

// Value "invalid literal for int() with base {}: {}" with the base and
// repr(s).
PyError int_literal_error(const Value& s, std::int64_t base);

}  // namespace ov
