// The method dispatcher and the methods of numbers, sequences, dicts, sets,
// patterns and symbolic values.
#include "engine/script/methods.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/unicode.h"
#include "engine/script/arith.h"
#include "engine/script/method_tables.h"
#include "engine/script/re.h"
#include "engine/script/strmethods.h"

namespace ov {

namespace {

using Args = std::span<const Value>;

PyError missing_argument(std::string_view method) {
  return err_type(std::string(method) + "() missing an argument");
}

PyError no_such_method(std::string_view name) { return err_unsupported("method ." + std::string(name)); }

// A linear search by value_eq. The set methods below rely on it to keep items distinct, so their
// cost grows with the product of the sizes involved.
bool holds(const std::vector<Value>& items, const Value& x) {
  for (const Value& item : items)
    if (value_eq(item, x)) return true;
  return false;
}

// The index of the first item == x, or -1.
std::ptrdiff_t find_item(const std::vector<Value>& items, const Value& x) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (value_eq(items[i], x)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// --- Numbers ---------------------------------------------------------------------------

PyResult number_method(const Value& x, std::string_view name) {
  if (name != "conjugate") return no_such_method(name);
  // A bool turns into an integer, so True.conjugate() is 1. Real numbers are their own conjugate
  // and are returned as they came.
  if (x.is_bool()) return Value::from_int(x.as_bool() ? 1 : 0);
  if (x.is_complex()) return Value::from_complex(x.complex_re(), -x.complex_im());
  return x;
}

// --- Tuples and lists ---------------------------------------------------------------------

// "index" and "count" of a List or Tuple; none for any other name.
std::optional<PyResult> sequence_method(const Value& seq, std::string_view name, Args args) {
  if (name == "index") {
    if (args.empty()) return missing_argument(name);
    std::ptrdiff_t i = find_item(seq.seq_items(), args[0]);
    // The message speaks of a list for tuples too, as both kinds share this code.
    if (i < 0) return err_value(value_repr(args[0]) + " is not in list");
    return Value::from_int(static_cast<std::int64_t>(i));
  }
  if (name == "count") {
    if (args.empty()) return missing_argument(name);
    std::int64_t n = 0;
    for (const Value& item : seq.seq_items())
      if (value_eq(item, args[0])) ++n;
    return Value::from_int(n);
  }
  return std::nullopt;
}

PyResult list_method(const Value& list, std::string_view name, Args args) {
  // An empty result means that the name is neither index nor count, and the search goes on with
  // the names below.
  if (auto r = sequence_method(list, name, args)) return std::move(*r);
  // A reference to the list's own storage, so the changes below happen in place and the mutating
  // methods have nothing but None to return.
  auto& items = list.list_items();
  if (name == "append") {
    if (args.empty()) return missing_argument(name);
    items.push_back(args[0]);
    return Value();
  }
  if (name == "extend") {
    if (args.empty()) return missing_argument(name);
    // The items are gathered in a separate vector first. With l.extend(l), inserting straight from
    // the list's own range would read from storage that the insertion may move.
    OV_TRY(std::vector<Value> extra, value_iter(args[0]));
    items.insert(items.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return Value();
  }
  if (name == "insert") {
    if (args.empty()) return missing_argument(name);
    OV_TRY(std::int64_t i, value_to_i64(args[0]));
    if (args.size() < 2) return missing_argument(name);
    const auto len = static_cast<std::int64_t>(items.size());
    // Out-of-range positions are clamped and raise no error. In a list of 3, -1 becomes 2, -9
    // becomes 0 and 7 becomes 3.
    std::int64_t pos = i >= 0 ? i : (i < -len ? 0 : i + len);
    if (pos > len) pos = len;
    items.insert(items.begin() + pos, args[1]);
    return Value();
  }
  if (name == "pop") {
    if (items.empty()) return err_index();
    std::size_t at = items.size() - 1;
    if (!args.empty()) {
      OV_TRY(std::int64_t i, value_to_i64(args[0]));
      const auto len = static_cast<std::int64_t>(items.size());
      // Unlike insert, pop does not clamp. In a list of 3, -3 becomes 0, while -4 is set to -1 and
      // fails the range check together with indices of 3 or more.
      if (i < 0) i = i < -len ? -1 : i + len;
      if (i < 0 || i >= len) return err_index();
      at = static_cast<std::size_t>(i);
    }
    // The item is moved out before its slot is erased, so it outlives the removal.
    Value out = std::move(items[at]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  }
  if (name == "popleft") {
    if (items.empty()) return err_index();
    Value out = std::move(items.front());
    // Erasing at the front shifts the remaining items, so the cost grows with the length of the
    // list.
    items.erase(items.begin());
    return out;
  }
  // The two names differ just in the missing case: remove fails, discard does nothing. Either
  // takes out the first equal item and leaves later duplicates.
  if (name == "remove" || name == "discard") {
    if (args.empty()) return missing_argument(name);
    std::ptrdiff_t i = find_item(items, args[0]);
    if (i < 0) {
      if (name == "remove") return err_value("list.remove(x): x not in list");
      return Value();
    }
    items.erase(items.begin() + i);
    return Value();
  }
  if (name == "add") {
    if (args.empty()) return missing_argument(name);
    // On a list, add behaves as on a set: an item equal to one already held is not appended.
    if (!holds(items, args[0])) items.push_back(args[0]);
    return Value();
  }
  if (name == "update") {
    if (args.empty()) return missing_argument(name);
    OV_TRY(std::vector<Value> extra, value_iter(args[0]));
    // The test runs against the growing list, so repeats within the argument are dropped too: [1]
    // updated with [2, 2] becomes [1, 2].
    for (Value& x : extra)
      if (!holds(items, x)) items.push_back(std::move(x));
    return Value();
  }
  if (name == "copy") return list_from_vec(items);
  if (name == "clear") {
    std::vector<Value> old = std::move(items);  // released after the list is empty
    items.clear();
    return Value();
  }
  if (name == "reverse") {
    std::reverse(items.begin(), items.end());
    return Value();
  }
  return no_such_method(name);
}

// --- Dicts -------------------------------------------------------------------------------------

PyResult dict_method(const Value& dict, std::string_view name, Args args) {
  auto& items = dict.dict_items();
  if (name == "get") {
    if (args.empty()) return missing_argument(name);
    if (const Value* v = dict_get(dict, args[0])) return *v;
    // A missing key is no error here: the second argument is the fallback, or None when it is left
    // out.
    return args.size() >= 2 ? args[1] : Value();
  }
  if (name == "pop") {
    if (args.empty()) return missing_argument(name);
    std::ptrdiff_t i = dict_find(dict, args[0]);
    if (i < 0) {
      // A given default suppresses the key error and leaves the dict unchanged.
      if (args.size() >= 2) return args[1];
      return err_key(value_repr(args[0]));
    }
    Value out = items[static_cast<std::size_t>(i)].second;
    items.erase(items.begin() + i);
    return out;
  }
  if (name == "keys" || name == "values" || name == "items") {
    // The result is a newly built list in the order of the stored pairs, not a live view, so later
    // changes to the dict do not show in it.
    std::vector<Value> out;
    out.reserve(items.size());
    for (const auto& [k, v] : items) {
      if (name == "keys") out.push_back(k);
      else if (name == "values") out.push_back(v);
      else out.push_back(tuple_from_vec({k, v}));
    }
    return list_from_vec(std::move(out));
  }
  if (name == "copy") return dict_from_pairs(items);
  if (name == "clear") {
    // The old pairs live on in this local until the return, so they are destroyed after the dict
    // is already empty.
    std::vector<DictPair> old = std::move(items);
    items.clear();
    return Value();
  }
  if (name == "update") {
    if (args.empty()) return missing_argument(name);
    if (!args[0].is_dict()) return err_unsupported("dict.update with a non-dict");
    std::vector<DictPair> pairs = args[0].dict_items();  // copied first: d.update(d)
    for (auto& [k, v] : pairs) dict_set(dict, std::move(k), std::move(v));
    return Value();
  }
  return no_such_method(name);
}

// --- str.translate -----------------------------------------------------------------------------

bool is_scalar_value(std::int64_t c) { return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

PyResult translate_method(const Value& str, Args args) {
  if (args.empty()) return missing_argument("translate");
  std::string_view text = str.as_str();
  // Empty text returns before the table is looked at, so its type is not checked in that case.
  if (text.empty()) return value_from_str("");
  const Value& table = args[0];
  if (!table.is_dict()) return unsupported_operand("translate");
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = uni::next_char(text, pos);
    // The table is keyed by code point and not by character. With {97: None, 98: "xy"}, the text
    // "abc" becomes "xyc".
    const Value* mapped = dict_get(table, Value::from_int(static_cast<std::int64_t>(c)));
    if (!mapped) {
      // An unmapped character is copied as the bytes it came in, from start to the position
      // next_char moved to, without encoding it again.
      out.append(text.substr(start, pos - start));
      continue;
    }
    switch (mapped->kind()) {
      // None deletes the character: nothing is appended for it.
      case ValueKind::None: break;
      case ValueKind::Int:
        // Checked before the cast to char32_t, which would turn a negative or oversized integer
        // into some other code point.
        if (!is_scalar_value(mapped->as_int())) return err_value("chr() arg not in range");
        uni::append_utf8(out, static_cast<char32_t>(mapped->as_int()));
        break;
      case ValueKind::Str: out.append(mapped->as_str()); break;
      default: return err_type("character mapping must return integer, None or str");
    }
  }
  return value_from_string(std::move(out));
}

}  // namespace

// --- Symbolic values ---------------------------------------------------------------------------

PyResult expr_method(const Value& receiver, std::string_view name, Args args) {
  return expr_method_table(receiver, name, args);
}

PyResult poly_method(const Value& receiver, std::string_view name, Args args) {
  return poly_method_table(receiver, name, args);
}

// --- Sets --------------------------------------------------------------------------------------

PyResult set_method(const Value& set, std::string_view name, Args args) {
  // s stays as the set was on entry, while items refers to the set's own storage. Results are
  // computed from s and written through items, so reading and changing do not interfere.
  std::vector<Value> s = set.set_items();  // the snapshot
  auto& items = set.set_items();
  if (name == "add" || name == "discard" || name == "remove") {
    if (args.empty()) return missing_argument(name);
    const Value& x = args[0];
    // The index is found in the snapshot but used on items below. That is valid because nothing
    // has changed items in between.
    std::ptrdiff_t i = find_item(s, x);
    if (name == "add") {
      if (i < 0) items.push_back(x);
      return Value();
    }
    if (i < 0) {
      if (name == "remove") return err_key(value_repr(x));
      return Value();
    }
    items.erase(items.begin() + i);
    return Value();
  }
  // The arguments are read out completely before the set is changed, so one that cannot be
  // iterated leaves the set as it was, and passing the set to its own update works.
  std::vector<std::vector<Value>> others;
  others.reserve(args.size());
  for (const Value& a : args) {
    OV_TRY(std::vector<Value> o, value_iter(a));
    others.push_back(std::move(o));
  }
  auto in_every_other = [&](const Value& x) {
    // With no arguments this is true for every x, so intersection() yields the whole set.
    // in_some_other is then false, and difference() does the same.
    return std::all_of(others.begin(), others.end(), [&](const auto& o) { return holds(o, x); });
  };
  auto in_some_other = [&](const Value& x) {
    return std::any_of(others.begin(), others.end(), [&](const auto& o) { return holds(o, x); });
  };
  auto replace_items = [&](std::vector<Value> next) {
    // Keeps the previous items alive until the new ones are in place, so they are destroyed when
    // the set already has its final contents.
    std::vector<Value> old = std::move(items);
    items = std::move(next);
    return Value();
  };
  if (name == "pop") {
    if (s.empty()) return err_key("'pop from an empty set'");
    // Takes the item stored first, so the choice is predictable and follows the stored order.
    Value first = s.front();
    items.erase(items.begin());
    return first;
  }
  if (name == "copy") return set_from_vec(std::move(s));
  if (name == "clear") return replace_items({});
  if (name == "union" || name == "update") {
    // Starts from the set's own items and appends unseen ones in argument order: {1} with [2] and
    // [2, 3] gives 1, 2, 3. The test is against out, which also catches repeats across arguments.
    std::vector<Value> out = s;
    for (auto& o : others)
      for (Value& x : o)
        if (!holds(out, x)) out.push_back(std::move(x));
    if (name == "update") return replace_items(std::move(out));
    return set_from_vec(std::move(out));
  }
  if (name == "intersection" || name == "intersection_update" || name == "difference" ||
      name == "difference_update") {
    // The start of the name picks the filter and the ending _update picks where the result goes:
    // into this set or into a new one. Either way the kept items stay in the order of s.
    const bool intersect = name.starts_with("intersection");
    std::vector<Value> out;
    for (const Value& x : s)
      if (intersect ? in_every_other(x) : !in_some_other(x)) out.push_back(x);
    if (name.ends_with("_update")) return replace_items(std::move(out));
    return set_from_vec(std::move(out));
  }
  if (name == "symmetric_difference" || name == "issubset" || name == "isdisjoint" || name == "issuperset") {
    // These four compare with one other collection and read the first argument alone.
    if (others.empty()) return missing_argument(name);
    const std::vector<Value>& other = others[0];
    if (name == "issubset")
      return Value::from_bool(std::all_of(s.begin(), s.end(), [&](const Value& x) { return holds(other, x); }));
    if (name == "isdisjoint")
      return Value::from_bool(std::none_of(s.begin(), s.end(), [&](const Value& x) { return holds(other, x); }));
    if (name == "issuperset")
      return Value::from_bool(std::all_of(other.begin(), other.end(), [&](const Value& x) { return holds(s, x); }));
    // The argument may be a plain list with repeats, such as [2, 2]. The second loop below tests x
    // against s and not against out, so repeats have to be gone beforehand.
    std::vector<Value> d = set_from_items(other);
    std::vector<Value> out;
    for (const Value& x : s)
      if (!holds(d, x)) out.push_back(x);
    for (const Value& x : d)
      if (!holds(s, x)) out.push_back(x);
    return set_from_vec(std::move(out));
  }
  return err_unsupported("method set." + std::string(name));
}

// --- Patterns ----------------------------------------------------------------------------------

PyResult re_method(const CompiledPattern& pattern, std::string_view name, Args args) {
  const bool is_sub = name == "sub";
  if (!is_sub && name != "search" && name != "match" && name != "fullmatch" && name != "findall" &&
      name != "split")
    return err_unsupported("re." + std::string(name));
  // sub takes the replacement first and the text second, so it needs two arguments where the
  // others need one. The count is checked before args[1] or args[0] is read.
  if (args.size() < (is_sub ? 2u : 1u)) return err_type(std::string(name) + "()");
  const Value& text = is_sub ? args[1] : args[0];
  if (!text.is_str()) return err_type("a str is required");
  if (is_sub) return re_sub(pattern, args[0], text);
  // The optional number after the text, 0 when left out. It is handed on unchanged to findall,
  // split and the matching functions.
  std::int64_t n = 0;
  if (args.size() >= 2) {
    OV_TRY(n, value_to_i64(args[1]));
  }
  if (name == "findall") return re_findall(pattern, text, n);
  if (name == "split") return re_split(pattern, text, n);
  // search, match and fullmatch share one function, which gets the name to tell them apart.
  return re_match(pattern, name, text, n);
}

// --- The dispatcher ----------------------------------------------------------------------------

PyResult method_call(const Value& receiver, std::string_view name, Args args) {
  // The kind of the receiver alone picks the table; each table then looks up the name and reports
  // one it does not know.
  switch (receiver.kind()) {
    case ValueKind::Str:
      // Taken out before str_method because translate_method lives here and works on the receiver
      // Value, while str_method gets the bare text.
      if (name == "translate") return translate_method(receiver, args);
      return str_method(receiver.as_str(), name, args);
    case ValueKind::Pattern: return re_method(receiver.pattern(), name, args);
    case ValueKind::Match: return match_method(receiver.match(), name, args);
    case ValueKind::Set: return set_method(receiver, name, args);
    case ValueKind::Expr: return expr_method(receiver, name, args);
    case ValueKind::Poly: return poly_method(receiver, name, args);
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Complex:
    case ValueKind::Fraction: return number_method(receiver, name);
    case ValueKind::Tuple:
      // A tuple answers to index and count and nothing else, since the remaining list methods
      // change their receiver or are written for lists.
      if (auto r = sequence_method(receiver, name, args)) return std::move(*r);
      return no_such_method(name);
    case ValueKind::List: return list_method(receiver, name, args);
    case ValueKind::Dict: return dict_method(receiver, name, args);
    default: return no_such_method(name);
  }
}

}  // namespace ov
