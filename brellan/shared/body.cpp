#include "brellan/shared/body.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "brellan/shared/shown.h"
#include "engine/base/num.h"
#include "engine/mp/numbers.h"
#include "engine/script/math.h"
#include "engine/core/typed_number.h"
#include "brellan/shared/tidy.h"
#include "engine/numlib/library.h"
#include "engine/script/worklimit.h"

namespace brellan {

thread_local constinit Route::State Route::state_{};

void Route::note(bound::Radius error) noexcept {
  state_.doubted = true;
  if (state_.worst < error || !error.finite()) state_.worst = error;
}

void Route::doubt(bound::Radius error) noexcept {
  note(error);
  state_.decision_doubted = true;
}

void Route::doubt_shown(bound::Radius error) noexcept {
  note(error);
  state_.shown_doubted = true;
}

void Route::doubt_zero(bound::Radius error) noexcept {
  note(error);
  state_.zero_doubted = true;
}

void Route::doubt_failure() noexcept {
  note(__builtin_huge_val());
  state_.failure_doubted = true;
}
thread_local constinit Body* Body::current_ = nullptr;
thread_local constinit bool Body::failed_ = false;
thread_local constinit std::optional<ov::MathFn> Body::failing_function_ = std::nullopt;

void Body::fail(const ov::PyError& e) {
  if (current_ && !current_->first_) {
    current_->first_ = e;
    failed_ = true;
  }
}

namespace notation {

ov::PyResult Le::exactly(const ov::Value& a, const ov::Value& b) {
  if (!ov::charge_work()) return ov::work_limit_error();
  const ov::Cmp c = ov::mpf_compare(a, b);
  return ov::Value::from_bool(c == ov::Cmp::Less || c == ov::Cmp::Equal);
}

ov::PyResult Eq::exactly(const ov::Value& a, const ov::Value& b) {
  return ov::Value::from_bool(ov::mpf_compare(a, b) == ov::Cmp::Equal);
}

ov::PyResult Abs::of_mpf(const ov::Value& x) {
  ov::MpFloat m = x.mpf();
  mpfr_abs(m.raw(), m.raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(m));
}

template <ov::MathFn F>
ov::PyResult FiniteTest<F>::of_mpf(const ov::Value& x) {
  const mpfr_srcptr m = x.mpf().raw();
  if constexpr (F == ov::MathFn::Isfinite) return ov::Value::from_bool(mpfr_number_p(m) != 0);
  if constexpr (F == ov::MathFn::Isinf) return ov::Value::from_bool(mpfr_inf_p(m) != 0);
  return ov::Value::from_bool(mpfr_nan_p(m) != 0);
}
template struct FiniteTest<ov::MathFn::Isfinite>;
template struct FiniteTest<ov::MathFn::Isinf>;
template struct FiniteTest<ov::MathFn::Isnan>;

}  // namespace notation

namespace {

void refuse_if(const Term& condition, bool when, std::string_view message) {
  if (Body::halted() || !condition.ok()) return;
  if (holds(condition) == when) Body::fail(ov::err_value(std::string(message)));
}

// A literal met before: its address and the kept Str's payload (owned by the
// map beside its table).
struct RecentLiteral {
  const char* text;
  ov::RcBox* str;
};
constexpr std::size_t kRecentSlots = 64;
thread_local constinit RecentLiteral recent[kRecentSlots] = {};

// The slot of a text's address in a table of Slots slots (a power of two).
// Literals lie packed in memory, a few bytes apart: a multiplicative hash
// spreads neighbours over the slots.
template <std::size_t Slots>
std::size_t address_slot(const char* text) {
  static_assert(std::has_single_bit(Slots));
  constexpr int kShift = 64 - std::countr_zero(Slots);
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(text) * 0x9E3779B97F4A7C15ull) >> kShift);
}

// The Strs of the outputs' symbols on this thread. Symbols are text
// literals, so an address names one text for the life of the process: an
// open-addressed table by address holds them (never more than half full),
// and a map owns the Strs and takes any symbol past that.
constexpr std::size_t kSymbolSlots = 1024;
thread_local constinit RecentLiteral symbol_slots[kSymbolSlots] = {};
thread_local constinit std::size_t symbol_slots_used = 0;

// The Str of a symbol not in the table (slot is where it goes, empty):
// made once, and entered while there is room.
[[gnu::noinline]] ov::Value kept_symbol_str(const char* text, RecentLiteral& slot) {
  thread_local std::unordered_map<const char*, ov::Value> kept;
  ov::Value& str = kept[text];
  if (!str.is_str()) str = ov::value_from_str(text);
  if (symbol_slots_used < kSymbolSlots / 2) {
    slot = {text, str.payload()};
    ++symbol_slots_used;
  }
  return str;
}

// A doubt of an output: of a number's digits, of a number shown as zero, or
// of a truth value or a text as of a decision's.
void doubt_output(const ov::Value& v, bound::Radius e) {
  // No number at all: no bound brings it nearer one (nor is it a tie).
  if ((v.is_float() && std::isnan(v.as_float())) || (v.is_mpf() && mpfr_nan_p(v.mpf().raw())))
    e = bound::kUnknown;
  const bool zero = (v.is_float() && v.as_float() == 0) || (v.is_mpf() && mpfr_zero_p(v.mpf().raw()));
  if (zero) Route::doubt_zero(e);
  else if (v.is_float() || v.is_mpf() || v.is_list() || v.is_tuple() || v.is_complex()) Route::doubt_shown(e);
  else Route::doubt(e);
}

// Doubts an output whose bound e leaves a digit it shows in doubt; a list
// with a bound for each item, each item by its own.
void doubt_unless_certain(const ov::Value& v, bound::Radius e, std::span<const bound::Radius> item_bounds) {
  if (item_bounds.empty() || !v.is_list() || v.seq_items().size() != item_bounds.size()) {
    if (!shown_certain(v, e)) doubt_output(v, e);
    return;
  }
  for (std::size_t i = 0; i < item_bounds.size(); ++i) {
    const ov::Value& item = v.seq_items()[i];
    if (!shown_certain(item, item_bounds[i])) doubt_output(item, item_bounds[i]);
  }
}

// A double output tidied in place (see tidy_double), its shown digits
// doubted where its bound e does not make them certain. On doubles, the
// usual output's rounding and the test of its digits come from one scaling.
bool tidy_shown_double(double& x, bound::Radius e) {
  if (!e.zero() && !Route::exact()) {
    if (const std::optional<double> rounded = ov::round_to_stable_digits(x, e.plain() * 0x1p-53, kShownDigits))
      return take_rounded(x, *rounded);
  }
  const ov::Value v = ov::Value::from_float(x);
  if (!e.zero() && !shown_certain(v, e)) doubt_output(v, e);
  return tidy_double(x);
}

}  // namespace

ov::Value symbol_str(OutputSymbol symbol) {
  const char* text = symbol.text;
  for (std::size_t i = address_slot<kSymbolSlots>(text);; i = (i + 1) % kSymbolSlots) {
    RecentLiteral& slot = symbol_slots[i];
    if (slot.text == text) {
      slot.str->rc_retain();
      return ov::Value::adopt(ov::ValueKind::Str, slot.str);
    }
    if (!slot.text) [[unlikely]]
      return kept_symbol_str(text, slot);
  }
}

// Kept by address; a text that differs from the kept Str's (an address used
// again for another text) gets a fresh one. A literal met recently is found
// in a small table by its address before the full one is searched.
ov::Value literal_str(const char* text) {
  RecentLiteral& slot = recent[address_slot<kRecentSlots>(text)];
  if (slot.text == text) {
    ov::Value str = ov::Value::adopt(ov::ValueKind::Str, slot.str);
    slot.str->rc_retain();
    if (std::strcmp(str.as_str().c_str(), text) == 0) return str;
  }
  thread_local std::unordered_map<const char*, ov::Value> kept;
  ov::Value& str = kept[text];
  if (!str.is_str() || std::strcmp(str.as_str().c_str(), text) != 0) str = ov::value_from_str(text);
  slot = {text, str.payload()};
  return str;
}

void doubt_unless_decided(const Term& condition) {
  if (decided(condition)) return;
  Route::doubt(condition.value().is_bool() ? condition.radius() : bound::Radius(bound::kUnknown));
}

void refuse_when(const Term& condition, std::string_view message) { refuse_if(condition, true, message); }
void refuse_unless(const Term& condition, std::string_view message) { refuse_if(condition, false, message); }

Term result(Term v) {
  if (Body::halted()) return Term::stand_in();
  return v;
}

bool charge_operations(std::uint64_t units) {
  if (ov::charge_work(units)) [[likely]]
    return true;
  Body::fail(ov::work_limit_error());
  return false;
}

ov::PyResult outputs(std::span<const Output> items) {
  if (Body::halted()) return Body::first_error();
  Route::check_outputs();
  // A run that keeps no bounds (a replay) shows its outputs as they are.
  const bool bounded = Route::bounded();
  std::vector<ov::DictPair> pairs = ov::pair_buffers::take(items.size());
  for (const Output& o : items) {
    const ov::Value& v = o.value.value();
    const bound::Radius e = bounded ? o.value.radius() : bound::Radius();
    if (v.is_float()) {  // the usual output, tidied on its double
      double x = v.as_float();
      if (!tidy_shown_double(x, e)) [[unlikely]]
        return ov::work_limit_error();
      pairs.emplace_back(symbol_str(o.symbol), ov::Value::from_float(x));
      continue;
    }
    if (!e.zero()) doubt_unless_certain(v, e, o.item_bounds);
    ov::PyResult tidy = tidy_value(v);
    if (!tidy.ok()) [[unlikely]]
      return std::move(tidy).error();
    pairs.emplace_back(symbol_str(o.symbol), std::move(tidy).value());
  }
  return ov::dict_from_pairs(std::move(pairs));
}

Term notation::work_limit_step() {
  return Term(Term::Unbounded{}, [] { return ov::PyResult(ov::work_limit_error()); });
}

void notation::doubt_failure(const Term& failed) {
  if (failed.error().kind != ov::PyErrorKind::Unsupported) Route::doubt_failure();
}

namespace {

// A decimal a body reads (a tabled constant, read at each solve): the last
// few read on this thread are kept, by the text's address, each checked
// against the text's bytes, so that another text at a reused address is
// read anew.
struct DecimalText {
  static constexpr std::size_t kLongest = 24;
  const char* data = nullptr;
  std::size_t size = 0;
  char text[kLongest] = {};

  bool holds(std::string_view t) const {
    return data == t.data() && size == t.size() && std::memcmp(text, t.data(), t.size()) == 0;
  }
  // Whether the slot now stands for the text (a short one).
  bool take(std::string_view t) {
    if (t.size() > kLongest) return false;
    data = t.data();
    size = t.size();
    std::memcpy(text, t.data(), t.size());
    return true;
  }
};
// On doubles, its double and bound.
struct ReadDouble : DecimalText {
  double value = 0;
  double bound = 0;
};
// On multiprecision numbers, the number at the run's bits.
struct ReadNumber : DecimalText {
  std::uint64_t bits = 0;
  ov::Value number;
};
// Sets of two slots, chosen by the text's address: a body's few decimals
// whose addresses fall in one set (as a build may place them) are kept
// both, rather than each reading the other out at every solve.
constexpr std::size_t kDecimalSets = 16;
template <class Slot>
using DecimalSlots = std::array<std::array<Slot, 2>, kDecimalSets>;
thread_local DecimalSlots<ReadDouble> read_doubles;
thread_local DecimalSlots<ReadNumber> read_numbers;

template <class Slot>
std::array<Slot, 2>& decimal_set(DecimalSlots<Slot>& slots, std::string_view text) {
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  return slots[((at >> 3) ^ (at >> 9) ^ text.size()) % kDecimalSets];
}
// The slot that holds the text; none where neither of its set does.
template <class Slot>
Slot* held_decimal(DecimalSlots<Slot>& slots, std::string_view text) {
  std::array<Slot, 2>& set = decimal_set(slots, text);
  if (set[0].holds(text)) return &set[0];
  if (set[1].holds(text)) return &set[1];
  return nullptr;
}
// The slot a text read anew takes: the first of its set, whose text moves
// to the second (the one read longest ago leaves).
template <class Slot>
Slot& new_decimal(DecimalSlots<Slot>& slots, std::string_view text) {
  std::array<Slot, 2>& set = decimal_set(slots, text);
  set[1] = std::move(set[0]);
  set[0] = Slot{};
  return set[0];
}

// The decimal at the run's bits.
Term exact_decimal(std::string_view text) {
  ReadNumber* held = held_decimal(read_numbers, text);
  if (held && held->bits == Route::bits()) return Term(held->number, 1.0);
  ov::Value number = ov::mpf_value(ov::mpf_from_decimal(text, Route::bits()));
  ReadNumber& slot = held ? *held : new_decimal(read_numbers, text);
  if (slot.take(text)) {
    slot.bits = Route::bits();
    slot.number = number;
  }
  return Term(std::move(number), 1.0);
}

}  // namespace

Term decimal(std::string_view text) {
  if (Body::halted()) return Term::stand_in();
  if (Route::exact()) return exact_decimal(text);
  if (const ReadDouble* held = held_decimal(read_doubles, text))
    return Term(ov::Value::from_float(held->value), held->bound);
  bool exact = false;
  const std::optional<double> x = ov::parse_decimal(text, exact);
  const double value = x.value_or(0.0), bound = x && exact ? 0.0 : 1.0;
  if (ReadDouble& slot = new_decimal(read_doubles, text); slot.take(text)) {
    slot.value = value;
    slot.bound = bound;
  }
  return Term(ov::Value::from_float(value), bound);
}

Term with_error(Term v, double relative_error) {
  if (!v.ok() || relative_error == 0) return v;
  if (!Route::exact()) {
    v.set_bound(v.bound_on_doubles() + std::ldexp(relative_error, 53));
    return v;
  }
  v.set_bound(v.radius() + bound::Radius(relative_error).times_pow2(static_cast<std::int64_t>(Route::bits())));
  return v;
}

namespace {

// The terms' sum rounded once at the working precision, and its bound; none
// where one of them is no real number (on more bits, the exact sum of terms
// known exactly where it cancelled). Out of line: the run on doubles takes
// the other way.
[[gnu::cold, gnu::noinline]] std::optional<Term> mpf_sum_rounded_once(std::initializer_list<Term> terms) {
  std::vector<ov::MpFloat> xs;
  xs.reserve(terms.size());
  for (const Term& t : terms) {
    std::optional<ov::MpFloat> x = ov::value_to_mpf(t.value());
    if (!x) return std::nullopt;
    xs.push_back(std::move(*x));
  }
  std::vector<mpfr_ptr> ptrs;
  for (ov::MpFloat& x : xs) ptrs.push_back(x.raw());
  ov::MpFloat sum(ov::get_precision());
  mpfr_sum(sum.raw(), ptrs.data(), ptrs.size(), MPFR_RNDN);
  ov::Value r = ov::mpf_value(std::move(sum));
  std::vector<bound::Operand> args;
  args.reserve(terms.size());
  for (const Term& t : terms) args.push_back({t.value(), t.radius()});
  const bound::Radius e = bound::sum_rounded_once(args, r);
  if (!e.zero() && Route::exact())
    if (std::optional<exact_values::Rounded> exact = exact_values::sum(args, r, Route::bits()))
      return Term(std::move(exact->value), exact->exact ? 0.0 : 1.0);
  return Term(std::move(r), e);
}

// The same of doubles (at most kMostDoubles of them): math.fsum's sum, each
// term's error weighed against it.
constexpr std::size_t kMostDoubles = 8;
std::optional<Term> double_sum_rounded_once(std::initializer_list<Term> terms) {
  std::array<double, kMostDoubles> xs;
  std::size_t n = 0;
  for (const Term& t : terms) {
    ov::PyResultOf<double> x = ov::value_to_f64(t.value());
    if (!x.ok()) return std::nullopt;
    xs[n++] = x.value();
  }
  const double r = ov::fsum_doubles(std::span(xs.data(), n));
  double absolute = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = (terms.begin() + i)->bound_on_doubles();
    if (e != 0) absolute += (xs[i] == 0 ? 1.0 : std::fabs(xs[i])) * e;
  }
  const double own = r == 0 ? 0.0 : 1.0;
  return Term(ov::Value::from_float(r), absolute == 0 ? own : absolute / (r == 0 ? 1.0 : std::fabs(r)) + own);
}

}  // namespace

Term exact_sum(std::initializer_list<Term> terms) {
  if (Body::halted()) return Term::stand_in();
  if (terms.size() == 0) return Term(0);
  if (!charge_operations(terms.size() - 1)) return Term::stand_in();
  bool wide = Route::exact() || terms.size() > kMostDoubles;
  for (const Term& t : terms) wide = wide || t.value().is_mpf();
  std::optional<Term> r = wide ? mpf_sum_rounded_once(terms) : double_sum_rounded_once(terms);
  if (!r) return Term(ov::PyResult(ov::err_type("unsupported operand type(s) for +")));
  return std::move(*r);
}

ov::PyResult notation::Sum::of_mpf(const std::vector<ov::Value>& items) {
  ov::Value total = ov::Value::from_int(0);
  for (const ov::Value& x : items) {
    OV_TRY(total, ov::value_add(total, x));
  }
  return total;
}

ov::PyResult notation::mpf_of(const ov::Value& x) { return ov::mpmath_call("mpf", std::span(&x, 1)); }

bool notation::turns_lost(const ov::Value& x, bound::Radius e) {
  const mpfr_srcptr m = x.mpf().raw();
  if (!mpfr_regular_p(m)) return false;
  // |x| e 2^-bits is at least e 2^over.
  const long over = static_cast<long>(mpfr_get_exp(m)) - 1 - static_cast<long>(Route::bits());
  if (!(over >= 3 && e.times_pow2(over) >= 8.0)) return false;
  // A run holds a digit of the sine where |x| e 2^-bits is below 2^-64.
  const bound::Radius reach = e.times_pow2(mpfr_get_exp(m) - static_cast<long>(Route::bits()));
  Route::want(Route::bits() + static_cast<std::uint64_t>(std::max<std::int64_t>(0, reach.top_bit() + 1)) + 64,
              mpfr_get_exp(m) - 1);
  return true;
}

std::uint64_t notation::phase_worth(const ov::Value& x, bound::Radius e) {
  const mpfr_srcptr m = x.mpf().raw();
  if (!mpfr_regular_p(m) || !e.finite()) return 0;
  const auto bits = static_cast<std::int64_t>(Route::bits());
  auto worth = static_cast<std::int64_t>(Route::periodic_bits());
  if (!e.zero()) {
    // |x| e 2^-bits is below 2^(exponent + top_bit(e) + 1 - bits).
    const std::int64_t held = bits - static_cast<std::int64_t>(mpfr_get_exp(m)) - e.top_bit() - 1;
    worth = std::min(worth, std::max<std::int64_t>(held + 64, static_cast<std::int64_t>(kLeastPhaseBits)));
  }
  const std::int64_t words = (worth + 63) / 64 * 64;
  return 2 * words <= bits ? static_cast<std::uint64_t>(words) : 0;
}

std::optional<std::int64_t> machine_int(const Term& n) {
  if (n.ok() && !bound::whole_part({n.value(), n.radius()}, n.value()).zero()) Route::doubt();
  return plain_step([&] { return ov::value_to_i64(n.value()); });
}

namespace {

// Whether the nearest double of a big whole number or a fraction is surely
// a normal double, told by the bits of its numerator and denominator alone:
// |n/d| lies between 2^(bits(n) - 1 - bits(d)) and 2^(bits(n) + 1 - bits(d)).
// False where they do not tell (near the ends of the range, a zero, other
// numbers).
bool surely_normal(const ov::Value& x) {
  long top = 0, bottom = 0;
  if (x.is_bigint()) {
    if (mpz_sgn(x.as_bigint().get_mpz_t()) == 0) return false;
    top = static_cast<long>(mpz_sizeinbase(x.as_bigint().get_mpz_t(), 2));
    bottom = 1;
  } else if (x.is_fraction()) {
    if (mpq_sgn(x.as_fraction().get_mpq_t()) == 0) return false;
    top = static_cast<long>(mpz_sizeinbase(x.as_fraction().get_num_mpz_t(), 2));
    bottom = static_cast<long>(mpz_sizeinbase(x.as_fraction().get_den_mpz_t(), 2));
  } else {
    return false;
  }
  return top - 1 - bottom >= -1021 && top + 1 - bottom <= 1023;
}

}  // namespace

bound::Radius notation::read_rounding(const ov::Value& x, const ov::Value& r) {
  if (r.is_mpf()) return 1.0;
  if (!surely_normal(x)) {
    const std::optional<mpq_class> q = ov::value_to_ratio(x);
    const double d = q ? ov::nearest_double(*q) : 0.0;
    if (!std::isnormal(d)) return bound::kUnknown;
  }
  return Route::exact() ? bound::Radius::pow2(static_cast<std::int64_t>(Route::bits()) - 53) : 1.0;
}

ov::Value notation::widened_operand(const ov::Value& x) {
  std::optional<ov::MpFloat> m = ov::value_to_mpf(x);
  if (!m) return x;
  ov::MpFloat r(ov::get_precision());
  mpfr_set(r.raw(), m->raw(), MPFR_RNDN);
  return ov::mpf_value(std::move(r));
}

}  // namespace brellan
