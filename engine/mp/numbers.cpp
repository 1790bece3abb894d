// Numbers of every kind as doubles.
#include "engine/mp/numbers.h"

#include <cmath>
#include <limits>

#include "engine/mp/mpfloat.h"
#include "engine/sym/eval.h"

namespace ov {

namespace {

// A double truncated toward zero to a count, saturating.
std::uint64_t f64_to_count(double x) {
  // Written as a negated comparison because NaN fails x > 0 too; a test x <= 0 would let NaN reach
  // the cast, which C++ leaves undefined for it.
  if (!(x > 0)) return 0;  // negatives, zeros and NaN
  // The bound is 2^64, which a double holds exactly, while 2^64 - 1 would round up to it. Doubles
  // just below are 2048 apart, so the largest one left for the cast, 2^64 - 2048, fits; 2.9
  // becomes 2.
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

}  // namespace

PyResultOf<double> value_to_f64(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return v.as_bool() ? 1.0 : 0.0;
    case ValueKind::Int: return static_cast<double>(v.as_int());
    case ValueKind::BigInt: {
      double d = nearest_double(v.as_bigint());
      if (std::isinf(d)) return err_overflow();
      return d;
    }
    case ValueKind::Float: return v.as_float();
    case ValueKind::Fraction: return nearest_double(v.as_fraction());
    case ValueKind::Expr: return expr_value_f64(v.expr());
    case ValueKind::Mpf: return mpf_to_f64(v.mpf());
    default: return err_type("a number is required");
  }
}

std::optional<std::complex<double>> value_to_complex(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Complex: return std::complex<double>(v.complex_re(), v.complex_im());
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Fraction:
    case ValueKind::Mpf:
    case ValueKind::Expr: {
      auto r = value_to_f64(v);
      // The reason for a failure is dropped here: a BigInt beyond the double range and an Expr
      // that does not evaluate both give no value, the same answer as a non-number.
      if (!r.ok()) return std::nullopt;
      return std::complex<double>(*r, 0.0);
    }
    default: return std::nullopt;
  }
}

PyResultOf<std::vector<std::uint64_t>> values_to_orders_next(std::span<const Value> values) {
  std::vector<std::uint64_t> out;
  out.reserve(values.size());
  for (const Value& v : values) {
    OV_TRY(double x, value_to_f64(v));
    out.push_back(f64_to_count(x));
  }
  return out;
}

}  // namespace ov
