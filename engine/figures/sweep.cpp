/*
 * Chooses the values at which one input is sampled around its entered value, and builds the texts
 * that name that input and the outputs. sweep_range picks an interval from the candidate's flags
 * and cuts it to its bounds; generated_values fills it by the rule that fits the candidate;
 * sweep_values then makes sure the entered value is present. thin_values shortens such a list
 * while keeping its ends. The order of the tests matters in both the range and the sampling, since
 * a candidate may carry several flags.
 */
#include "engine/figures/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/figures/text.h"
#include "engine/figures/values.h"

namespace ov::fig {
namespace {

constexpr std::size_t kMaxFixedSamples = 64;
constexpr std::size_t kMaxStepsEachSide = 8;

// A double truncated to an unsigned count: negative or NaN give 0, too large
// the largest count.
std::uint64_t truncated_count(double x) {
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(x > 0)) return 0;
  // The bound is 2^64. Converting a double that large to a 64-bit integer is undefined, so it must
  // be caught before the cast.
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// The first matching rule wins. A step of 0.5 at 3 gives -1 to 7; logarithmic 5 gives 0.5 to 50;
// symmetric 5 gives -5 to 15; integer 12 gives -8 to 32, and integer 2 gives 0 to 6. A plain 4
// gives 1 to 7.
std::pair<double, double> unbounded_range(const SweepCandidate& c) {
  const double v = c.value;
  if (c.step) return {v - 8 * *c.step, v + 8 * *c.step};
  if (c.logarithmic && v > 0) return {v / 10, v * 10};
  if (c.symmetric) {
    const double a = v == 0 ? 3 : 2 * std::fabs(v);
    return {v - a, v + a};
  }
  if (c.integer && v >= 10) return {v - 20, v + 20};
  if (c.integer) {
    const double a = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    return {v < 0 ? v - a : std::max(v - a, 0.0), v + a};
  }
  // Min and max keep the ends in order for a negative value: -4 gives -7 to -1. Zero would give no
  // width, hence the fixed interval below.
  if (v != 0) return {std::min(0.25 * v, 1.75 * v), std::max(0.25 * v, 1.75 * v)};
  return {-1, 1};
}

std::vector<double> fixed_values(const std::vector<double>& fixed) {
  std::vector<double> out;
  for (double x : fixed) {
    if (out.size() == kMaxFixedSamples) break;
    if (std::isfinite(x)) out.push_back(x);
  }
  return out;
}

std::vector<double> stepped_values(double v, double s, double lo, double hi, std::size_t count) {
  // A count of 9 gives 4 steps on each side, 9 values in all; counts of 16 and more give 8 on each
  // side.
  const auto h = static_cast<std::int64_t>(count < 2 ? 1 : std::min(count / 2, kMaxStepsEachSide));
  std::vector<double> out;
  for (std::int64_t k = -h; k <= h; ++k) {
    // Each value is computed from v rather than by repeated addition, so rounding does not build
    // up and k = 0 gives v exactly.
    const double x = static_cast<double>(k) * s + v;
    if (lo <= x && x <= hi) out.push_back(x);
  }
  return out;
}

// Takes every d-th integer so that about count values remain. From 0 to 30 with a count of 10, n
// is 31 and d is 4, giving the 8 values 0, 4, ... 28; hi itself may be left out.
std::vector<double> integer_values(double lo, double hi, std::size_t count) {
  const std::uint64_t n = truncated_count(hi - lo) + 1;  // wraps to 0 at the largest count
  const std::uint64_t d =
      std::max<std::uint64_t>(truncated_count(std::ceil(static_cast<double>(n) / static_cast<double>(count))), 1);
  const std::uint64_t values = n / d + (n % d != 0 ? 1 : 0);
  std::vector<double> out;
  out.reserve(values);
  for (std::uint64_t i = 0; i < values; ++i) out.push_back(lo + static_cast<double>(i * d));
  return out;
}

// Neighbouring samples share one ratio: 1 to 100 with three samples gives 1, 10, 100. lo must be
// positive, which the caller checks.
std::vector<double> geometric_values(double lo, double hi, std::size_t count) {
  const double m = static_cast<double>(std::max<std::size_t>(count, 2) - 1);
  std::vector<double> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / m));
  return out;
}

std::vector<double> linear_values(double lo, double hi, std::size_t count) {
  std::vector<double> out;
  for (std::size_t i = 0; i < count; ++i)
    out.push_back(static_cast<double>(i) * (hi - lo) / static_cast<double>(count - 1) + lo);
  return out;
}

// Fixed samples win over all other rules and are not cut to the range. A logarithmic candidate
// whose range reaches zero or below is sampled linearly.
std::vector<double> generated_values(const SweepCandidate& c, std::size_t count) {
  const auto [lo, hi] = sweep_range(c);
  if (!c.fixed_samples.empty()) return fixed_values(c.fixed_samples);
  if (c.step) return stepped_values(c.value, *c.step, lo, hi, count);
  if (c.integer) return integer_values(lo, hi, count);
  if (c.logarithmic && lo > 0) return geometric_values(lo, hi, count);
  return linear_values(lo, hi, count);
}

}  // namespace

// Relative to v; the floor of 1e-300 keeps the tolerance above zero when v is 0.
double value_tolerance(double v) { return std::max(std::fabs(v), 1e-300) * 1e-12; }

// Sorting with a plain < is undefined once NaN is in the list, as NaN would count as equal to
// every number.
bool ascending_nan_last(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

std::pair<double, double> sweep_range(const SweepCandidate& candidate) {
  auto [lo, hi] = unbounded_range(candidate);
  // fmax and fmin give the number when the other side is NaN.
  if (candidate.lower) lo = std::fmax(lo, *candidate.lower);
  if (candidate.upper) hi = std::fmin(hi, *candidate.upper);
  // Bounds that leave no width are widened upwards: 3 to 3 becomes 3 to 4, or 3 to 7 for an
  // integer.
  if (hi <= lo) hi = lo + (candidate.integer ? 4 : 1);
  return {lo, hi};
}

std::vector<double> sweep_values(const SweepCandidate& candidate, std::size_t count) {
  std::vector<double> out = generated_values(candidate, std::max<std::size_t>(count, 1));
  const double v = candidate.value;
  const double t = value_tolerance(v);
  // A sample within the tolerance stands for the entered value, which avoids two nearly equal
  // points. The list then keeps its order, so fixed samples are sorted just when v has to be
  // added.
  if (std::any_of(out.begin(), out.end(), [&](double x) { return std::fabs(x - v) <= t; })) return out;
  out.push_back(v);
  std::stable_sort(out.begin(), out.end(), ascending_nan_last);
  return out;
}

std::vector<double> thin_values(const std::vector<double>& values, std::size_t count) {
  if (values.size() <= count) return values;
  if (count < 2) return count == 0 ? std::vector<double>{} : std::vector<double>{values.front()};
  std::vector<double> out;
  out.reserve(count);
  // Whole-number division spreads the indices: 11 values thinned to 4 take indices 0, 3, 6 and 10.
  // Dividing by count - 1 makes the last index the last value, and needs the count of at least 2
  // ensured above.
  for (std::size_t i = 0; i < count; ++i) out.push_back(values[i * (values.size() - 1) / (count - 1)]);
  return out;
}

std::string sweep_axis_label(const SweepCandidate& candidate) {
  // The input's meaning whole, then its unit: the axis fits the label to its
  // room, dropping a closing note before the unit where it is too wide.
  std::string out = upper_first(candidate.label);
  const std::string& unit = candidate.display_unit;
  if (unit.empty() || unit == "1") return out;
  std::string named = " (";
  named.append(unit).push_back(')');
  // A meaning that ends naming its unit ("applied electric field (V/m)")
  // names it once.
  if (!out.ends_with(named)) out += named;
  return out;
}

std::string sweep_reference(const SweepCandidate& candidate) {
  if (candidate.text_form) return "the number in " + candidate.symbol;
  if (!candidate.entry) return candidate.symbol;
  const std::size_t i = *candidate.entry;
  if (candidate.row_length) {
    // A row length of zero would divide by zero below. Entries count from 0 along the rows but are
    // shown from 1: entry 3 with rows of 2 is "[2,2]".
    const std::size_t r = std::max<std::size_t>(*candidate.row_length, 1);
    return candidate.symbol + "[" + std::to_string(i / r + 1) + "," + std::to_string(i % r + 1) + "]";
  }
  return candidate.symbol + "[" + std::to_string(i + 1) + "]";
}

std::string output_meaning(const std::vector<OutputEntry>& entries, std::string_view symbol) {
  const OutputEntry* e = find_output(entries, symbol);
  if (!e) return std::string(symbol);
  return e->meaning.empty() ? e->symbol : e->meaning;
}

// Empty both when the candidate names no category output and when the entries lack it.
std::optional<std::string> text_output_value(const std::vector<OutputEntry>& entries,
                                             const SweepCandidate& candidate) {
  if (!candidate.category_output) return std::nullopt;
  const OutputEntry* e = find_output(entries, *candidate.category_output);
  if (!e) return std::nullopt;
  return json_short_text(e->value);
}

}  // namespace ov::fig
