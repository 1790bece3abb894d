// pi at the working precision, with a small per-thread cache, and the "mpf"
// constructor.
#include "engine/script/precision.h"

#include <numbers>
#include <optional>
#include <utility>

#include "engine/base/unicode.h"

namespace ov {

namespace {

struct PiEntry {
  std::uint64_t bits;
  Value pi;
};

// Values never leave their thread, so the cache is per thread too.
thread_local std::vector<PiEntry> pi_cache;

}  // namespace

Value mp_pi() {
  const std::uint64_t p = get_precision();
  if (p <= 53) return Value::from_float(std::numbers::pi);
  for (const PiEntry& e : pi_cache)
    if (e.bits == p) return e.pi;
  Value v = mpf_to_value(mp_const_pi(p));
  if (pi_cache.size() >= kPiCacheEntries) pi_cache.clear();
  pi_cache.push_back({p, v});
  return v;
}

std::vector<std::uint64_t> mp_pi_cached_precisions() {
  std::vector<std::uint64_t> out;
  out.reserve(pi_cache.size());
  for (const PiEntry& e : pi_cache) out.push_back(e.bits);
  return out;
}

PyResult builtin_mpf(const Value& v) {
  std::uint64_t prec = get_precision();
  if (prec <= 53) {
    OV_TRY(double x, value_to_f64(v));
    return Value::from_float(x);
  }
  if (v.is_str()) {
    MpFloat x = mpf_from_decimal(uni::trim(v.as_str()), prec);
    if (x.is_nan()) return err_value("cannot create mpf from " + value_repr(v));
    return mpf_to_value(std::move(x));
  }
  std::optional<MpFloat> x = value_to_mpf(v);
  if (!x) return err_type("cannot create mpf from this value");
  return mpf_to_value(std::move(*x));
}

}  // namespace ov
