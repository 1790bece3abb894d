// Conversions of values to rationals and of doubles to exact numbers;
// iteration and slicing.
#include <cmath>

#include "engine/base/unicode.h"
#include "engine/value/value.h"

namespace ov {

// Turns numeric values into exact GMP numbers, integral doubles into integers, and containers into
// item sequences for loops and slices. value_iter is the common source of items: iter_start uses
// it for everything but lists, which are walked live, and value_slice for everything but strings,
// which are cut by byte offsets. Strings are counted in characters throughout, not bytes.
std::optional<mpq_class> value_to_ratio(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: return mpq_class(mpz_class(static_cast<long>(v.small_int())));
    case ValueKind::BigInt: return mpq_class(v.as_bigint());
    case ValueKind::Fraction: return v.as_fraction();
    default: return std::nullopt;
  }
}

PyResultOf<mpq_class> float_to_ratio(double x) {
  // NaN and infinities must be turned away before mpq_set_d, as a rational cannot hold them.
  if (std::isnan(x)) return err_value("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return err_overflow();
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), x);  // exact, in lowest terms
  q.canonicalize();
  return q;
}

Value float_to_int(double x) {
  // The bound lies just under 2^63, about 9.223e18, beyond which the cast would be undefined. x
  // must be finite, since mpz_set_d has no result for NaN or infinity.
  if (std::fabs(x) < 9.2e18) return Value::from_int(static_cast<std::int64_t>(x));
  mpz_class z;
  mpz_set_d(z.get_mpz_t(), x);  // exact for an integral double
  return bigint_to_value(std::move(z));
}

namespace {

// Byte offsets of the character starts of s, and s.size() at the end.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    out.push_back(pos);
    uni::next_char(s, pos);
  }
  // The extra entry lets a slice end at n: "aé" gives 0, 1, 3, so character 1 spans bytes 1 to 3.
  out.push_back(s.size());
  return out;
}

}  // namespace

PyResultOf<std::vector<Value>> value_iter(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Str: {
      const std::string& s = v.as_str();
      std::vector<Value> out;
      std::size_t pos = 0;
      while (pos < s.size()) {
        std::size_t start = pos;
        uni::next_char(s, pos);
        out.push_back(value_from_str(std::string_view(s).substr(start, pos - start)));
      }
      return out;
    }
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: return std::vector<Value>(v.seq_items());
    case ValueKind::Dict: {
      std::vector<Value> out;
      out.reserve(v.dict_items().size());
      for (const auto& kv : v.dict_items()) out.push_back(kv.first);
      return out;
    }
    default: return err_type("object is not iterable");
  }
}

ValueIter ValueIter::live(Value list) {
  ValueIter it;
  it.list_ = std::move(list);
  it.live_ = true;
  return it;
}

ValueIter ValueIter::snapshot(std::vector<Value> items) {
  ValueIter it;
  it.items_ = std::move(items);
  return it;
}

std::optional<Value> ValueIter::next() {
  if (live_) {
    // The size is read anew on each call, so a list that grows or shrinks during the loop changes
    // where it ends.
    const auto& items = list_.list_items();
    std::size_t i = index_++;
    if (i < items.size()) return items[i];
    return std::nullopt;
  }
  // Items are moved out, so a snapshot can be walked only once.
  if (index_ < items_.size()) return std::move(items_[index_++]);
  return std::nullopt;
}

PyResultOf<ValueIter> iter_start(const Value& x) {
  if (x.is_list()) return ValueIter::live(x);
  OV_TRY(std::vector<Value> items, value_iter(x));
  return ValueIter::snapshot(std::move(items));
}

namespace {

// Clamps start and stop of a slice of n items.
std::pair<std::int64_t, std::int64_t> slice_bounds(std::int64_t n, std::int64_t start, bool has_stop,
                                                   std::int64_t stop) {
  if (start < 0) {
    // With n = 5, a start of -2 becomes 3 and -9 becomes 0.
    start = start < -n ? 0 : start + n;  // start + n without overflow
  }
  if (start > n) start = n;
  std::int64_t end = n;
  if (has_stop) {
    if (stop < 0) stop = stop < -n ? 0 : stop + n;
    end = stop <= n ? stop : n;
  }
  // Start may lie at or after the end, as in {4, 2} for [4:2] of 5 items; callers must treat that
  // as empty.
  return {start, end};
}

}  // namespace

PyResult value_slice(const Value& x, std::int64_t start, bool has_stop, std::int64_t stop) {
  if (x.is_str()) {
    const std::string& s = x.as_str();
    std::vector<std::size_t> starts = char_starts(s);
    // The closing offset is no character, hence the minus one.
    auto n = static_cast<std::int64_t>(starts.size() - 1);
    auto [a, b] = slice_bounds(n, start, has_stop, stop);
    if (a >= b) return value_from_str("");
    std::size_t from = starts[static_cast<std::size_t>(a)];
    std::size_t to = starts[static_cast<std::size_t>(b)];
    return value_from_str(std::string_view(s).substr(from, to - from));
  }
  OV_TRY(std::vector<Value> items, value_iter(x));
  auto n = static_cast<std::int64_t>(items.size());
  auto [a, b] = slice_bounds(n, start, has_stop, stop);
  std::vector<Value> out;
  if (a < b) {
    out.reserve(static_cast<std::size_t>(b - a));
    // The items are value_iter's own vector, so moving them out leaves x unchanged.
    for (std::int64_t i = a; i < b; ++i) out.push_back(std::move(items[static_cast<std::size_t>(i)]));
  }
  // Only a tuple keeps its type here; a list, a set and the keys of a dict all come back as a
  // list.
  if (x.is_tuple()) return tuple_from_vec(std::move(out));
  return list_from_vec(std::move(out));
}

}  // namespace ov
