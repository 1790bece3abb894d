// Method calls: obj.name(args) chosen by the receiver's kind, then by name.
//
// Str methods are in engine/script/strmethods.h (all but "translate", which
// is here); Match methods in engine/script/re.h. Here: the dispatcher, the
// methods of numbers, tuples, lists, dicts, sets, patterns, and of symbolic
// values (Expr and Poly).
//
// Conventions shared by every method: positional arguments only, extra ones
// ignored; a required argument that is absent is Type "{}() missing an
// argument" with the method's name; a mutating method reads and copies its
// arguments before it changes the receiver, so a container may be passed to
// its own method (l.extend(l) appends the items l had before the call), and
// a failed call leaves the receiver as it was. A name the receiver's kind
// does not have is Unsupported "method .{}".
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "engine/script/value.h"

namespace ov {

// obj.name(args...): the method's result, or None for a method that only
// changes its receiver.
PyResult method_call(const Value& receiver, std::string_view name, std::span<const Value> args);
inline PyResult method_call(const Value& receiver, std::string_view name, std::initializer_list<Value> args) {
  return method_call(receiver, name, std::span<const Value>(args.begin(), args.size()));
}

// Methods of a compiled pattern: search, match, fullmatch, findall (text
// [, pos]), split (text [, maxsplit]) and sub (repl, text).
PyResult re_method(const CompiledPattern& pattern, std::string_view name, std::span<const Value> args);

// Methods of a Set receiver. Every call works on a snapshot of the items
// taken first, so a Set may be its own argument.
PyResult set_method(const Value& set, std::string_view name, std::span<const Value> args);

// Methods of an Expr receiver: has, subs, diff, evalf, expand, as_expr,
// integrate.
PyResult expr_method(const Value& expr, std::string_view name, std::span<const Value> args);

// Methods of a Poly receiver: diff, integrate, monic, sqf_part, sqf_list,
// degree, as_expr, eval; a Poly with coefficient expressions has only degree
// and as_expr.
PyResult poly_method(const Value& poly, std::string_view name, std::span<const Value> args);

}  // namespace ov
