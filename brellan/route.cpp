#include "brellan/route.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "brellan/body_input.h"
#include "brellan/residual.h"
#include "brellan/shared/exact_values.h"
#include "brellan/shared/range_flags.h"
#include "brellan/shared/run_state.h"
#include "engine/base/json.h"
#include "engine/base/num.h"
#include "engine/core/bridge.h"
#include "engine/mp/mpfloat.h"

namespace brellan {

namespace {

std::atomic<std::uint64_t> check_bits{0};
thread_local RouteReport report;

// The run that stood last on this thread, and of which inputs.
struct Settled {
  const ProcedureEntry* proc = nullptr;
  const ov::ArgMap* args = nullptr;
  bool on_doubles = true;
  std::uint64_t bits = 53;
  // The most bits its sines and cosines took (Route::periodic_bits); 0 where
  // they took its bits.
  std::uint64_t periodic_bits = 0;
};
thread_local Settled last_settled;

// The result of the last run on doubles on this thread whose answer did not
// stand, where it agrees with itself: the self-check compares a second run
// on doubles with it.
thread_local std::optional<ov::Value> doubles_found;

// A run's result, and what its bounds left uncertain.
struct RunOutcome {
  ov::PyResult result;
  bool doubted = false;
  bool shown_doubted = false;
  bool failure_doubted = false;
  bool decision_doubted = false;
  bool zero_doubted = false;
  bound::Radius worst;
  std::uint64_t wanted = 0;
  std::int64_t wanted_for = 0;

  // The outcome of the run in the present mode, which gave r.
  static RunOutcome of_run(ov::PyResult r) {
    return {std::move(r),
            Route::doubted(),
            Route::shown_doubted(),
            Route::failure_doubted(),
            Route::decision_doubted(),
            Route::zero_doubted(),
            Route::worst(),
            Route::wanted(),
            Route::wanted_for()};
  }
};

bool work_limit(const ov::PyResult& r) {
  return !r.ok() && r.error().kind == ov::PyErrorKind::Unsupported && r.error().message == "work limit";
}

// Whether a second run can agree with this result: outputs each of which
// agrees with itself.
bool comparable(const ov::PyResult& r) {
  if (!r.ok() || !r.value().is_dict()) return false;
  for (const ov::DictPair& output : r.value().dict_items())
    if (!agrees_with_itself(output.second)) return false;
  return true;
}

// Keeps the result of a run on doubles that did not stand for the
// self-check, where a second run on doubles can agree with it.
void keep_for_check(ov::PyResult& found) {
  if (comparable(found)) doubles_found = std::move(found).value();
}

// The arguments a run read, which its body reads in place, and its bits;
// they stay for the self-check's second run: reading the inputs again costs
// as much as a few steps of a body on doubles, and more on multiprecision
// numbers, where each typed number is read again from its decimal.
struct KeptArguments {
  BodyArguments values;
  std::size_t count = 0;
  bool ready = false;
  std::uint64_t bits = 53;

  // Whether they are those of the run `run` describes, of their mode (on
  // doubles, 53 bits).
  bool of(const Settled& run) const { return ready && bits == run.bits; }
};
// Those of the last run on doubles, and of the last on more bits.
thread_local KeptArguments kept_on_doubles;
thread_local KeptArguments kept_exactly;

KeptArguments& kept_of(bool exact) { return exact ? kept_exactly : kept_on_doubles; }

// The body's call on these arguments. Outputs that never had their bounds
// checked stand on nothing.
ov::PyResult call_on(const ProcedureEntry& proc, const BodyArguments& values, std::size_t count) {
  ov::PyResult r = proc.body(std::span<const Term>(values.data(), count));
  if (r.ok() && !Route::outputs_checked()) Route::doubt_shown(bound::kUnknown);
  return r;
}

// The body's call on arguments made for the present mode; none when a
// required input is missing. They are kept for its second run.
std::optional<ov::PyResult> call_body(const ProcedureEntry& proc, const ov::ArgMap& args, bool* held = nullptr) {
  KeptArguments& arguments = kept_of(Route::exact());
  arguments.ready = false;
  const std::optional<std::size_t> n = body_arguments(proc, args, arguments.values, held);
  if (!n || (held != nullptr && !*held)) return std::nullopt;
  arguments.count = *n;
  arguments.ready = true;
  arguments.bits = Route::bits();
  return call_on(proc, arguments.values, *n);
}

// A run computed again as it stood, without bounds, from the arguments kept
// of it where they are still its own.
[[gnu::always_inline]] inline std::optional<ov::PyResult> replayed(const ProcedureEntry& proc, const ov::ArgMap& args,
                                                                   const Settled& run) {
  const Route::Run mode(!run.on_doubles, run.bits, true, false, run.periodic_bits);
  const ov::PrecisionScope precision;
  if (precision.saved() != run.bits) ov::set_precision(run.bits);
  if (KeptArguments& kept = kept_of(!run.on_doubles); kept.of(run)) {
    kept.ready = false;
    exact_values::forget_steps();
    return call_on(proc, kept.values, kept.count);
  }
  return call_body(proc, args);
}

// The run on doubles computed again where the answer stood on more bits:
// its steps may leave the doubles' range again, which is its own.
std::optional<ov::PyResult> replayed_on_doubles(const ProcedureEntry& proc, const ov::ArgMap& args) {
  RangeFlagScope flags;
  return replayed(proc, args, Settled{&proc, &args, true, 53});
}

// One run on doubles: its answer stands unless a step left the normal
// doubles or a bound fell short. None when a required input is missing, or
// when the double of a number does not hold it (`held` false), where the
// body does not run.
std::optional<RunOutcome> run_on_doubles(const ProcedureEntry& proc, const ov::ArgMap& args, bool& held) {
  const Route::Run mode(false);
  const ov::PrecisionScope precision;
  if (precision.saved() != 53) ov::set_precision(53);
  RangeFlagScope flags;
  std::optional<ov::PyResult> r = call_body(proc, args, &held);
  if (!r) return std::nullopt;
  if (flags.raised()) Route::doubt();
  return RunOutcome::of_run(std::move(*r));
}

// One run on multiprecision numbers of `bits` bits; `after_doubles` where it
// follows the request's run on doubles (Route::after_doubles), and its sines
// and cosines on at most `periodic_bits` (0: its bits).
std::optional<RunOutcome> run_exactly(const ProcedureEntry& proc, const ov::ArgMap& args, std::uint64_t bits,
                                      bool after_doubles = false, std::uint64_t periodic_bits = 0) {
  const Route::Run mode(true, bits, false, after_doubles, periodic_bits);
  const ov::PrecisionScope precision;
  ov::set_precision(bits);
  std::optional<ov::PyResult> r = call_body(proc, args);
  if (!r) return std::nullopt;
  return RunOutcome::of_run(std::move(*r));
}

// The bits a run needs where a bound of `worst` units of its rounding fell
// short: as many as that bound takes, and 64 more for the digits to settle,
// in whole words. (A bound that grows as the inputs' errors do keeps its
// size in units of any run's rounding.)
std::uint64_t bits_for(bound::Radius worst) {
  const std::int64_t above = worst.zero() ? 0 : std::max<std::int64_t>(0, worst.top_bit() + 1);
  return (static_cast<std::uint64_t>(above) + 64 + 63) / 64 * 64;
}

// The bits of the first run on multiprecision numbers: those the doubles'
// bound asks for; 128 where it said nothing (or so little that the doubles
// had left their range).
std::uint64_t first_bits(bound::Radius worst) {
  if (!(worst < bound::Radius(0x1p1000))) return 128;
  return std::clamp<std::uint64_t>(bits_for(worst), 128, kMostBits);
}

// The bits of the run after `run` of `bits` bits fell short, but for a
// step's ask: below the most bits, twice as many up to them; and, where every
// bound that fell short is finite, as many as they ask for where that is
// more (up to kLongestBits).
std::uint64_t bits_by_bounds(std::uint64_t bits, const RunOutcome& run, std::uint64_t most) {
  const std::uint64_t by_bound = run.worst.finite() ? std::min(bits_for(run.worst), kLongestBits) : 0;
  const std::uint64_t doubled = bits < most ? std::min(2 * bits, most) : bits;
  return std::max(doubled, by_bound);
}

// The same, or as many as a step asked for where that is more (a phase of
// 1e3000 rad). No more than `bits` where none asks for more: the run is the
// last.
std::uint64_t next_bits(std::uint64_t bits, const RunOutcome& run, std::uint64_t most) {
  return std::max(bits_by_bounds(bits, run, most), (run.wanted + 63) / 64 * 64);
}

// The inputs that can take a phase beyond the bits of any run: those beyond
// the doubles' range (a number, or a list's component, whose double is
// infinite), as "B, t: "; empty where none is.
std::string beyond_the_doubles(const ProcedureEntry& proc, const ov::ArgMap& args) {
  std::string names;
  for (const InputDecl& in : proc.declared()) {
    const auto found = args.find(in.symbol);
    if (found == args.end()) continue;
    const ov::CoercedInput& input = found->second;
    bool beyond = false;
    if (input.kind() == ov::CoercedInput::Kind::Number) beyond = std::isinf(input.as_number());
    if (input.kind() == ov::CoercedInput::Kind::Vector)
      beyond = std::ranges::any_of(input.as_vector(), [](double x) { return std::isinf(x); });
    if (!beyond) continue;
    if (!names.empty()) names += ", ";
    names += in.symbol;
  }
  return names.empty() ? names : names + ": ";
}

// The refusal of a run whose step asked for more than kLongestStepBits: a
// phase of 2^top_bit rad or more, beyond 10^(top_bit log10 2) rounded down,
// named by the inputs that take it there.
ov::PyResult phase_beyond_steps(const RunOutcome& run, const ProcedureEntry& proc, const ov::ArgMap& args) {
  const auto decimal = static_cast<std::uint64_t>(static_cast<double>(run.wanted_for) * 0.30102999566398114);
  return ov::PyResult(ov::err_value(std::string(kNeedsMoreDigits) + ": " + beyond_the_doubles(proc, args) +
                                    "a phase beyond 1e" + std::to_string(decimal) + " rad takes " +
                                    ov::group_digits(run.wanted) + " bits, and a run at most " +
                                    ov::group_digits(kLongestStepBits)));
}

// The forced run of the proof check, as a JSON text.
std::string forced_run(const ProcedureEntry& proc, const ov::ArgMap& args, std::uint64_t bits) {
  std::optional<RunOutcome> run = run_exactly(proc, args, bits);
  if (!run) return "null";
  if (!run->result.ok()) return ov::Json::string(ov::error_kind_name(run->result.error())).dump();
  return ov::value_to_result(run->result.value()).dump();
}

// The digits of a typed decimal, its exponent's apart.
std::uint64_t digits_of(std::string_view decimal) {
  std::uint64_t n = 0;
  for (const char c : decimal) {
    if (c == 'e' || c == 'E') break;
    n += c >= '0' && c <= '9';
  }
  return n;
}

// The most bits a run on these inputs takes: kMostBits, or enough to hold
// every digit typed (each decimal digit 3.33 bits, and room beyond), up to
// kLongestBits; the input typed with the most digits, and how many.
struct MostBits {
  std::uint64_t bits;
  std::string_view longest;
  std::uint64_t digits;
  // Whether those bits hold every digit typed.
  bool hold_typed() const { return bits_for_digits(digits) <= kLongestBits; }
  static std::uint64_t bits_for_digits(std::uint64_t digits) { return ((digits * 10 + 2) / 3 + 128 + 63) / 64 * 64; }
};
MostBits most_bits(const ProcedureEntry& proc, const ov::ArgMap& args) {
  MostBits most{kMostBits, {}, 0};
  const auto typed = [&](const InputDecl& in, std::uint64_t digits) {
    if (digits <= most.digits) return;
    most.digits = digits;
    most.longest = in.symbol;
  };
  for (const InputDecl& in : proc.declared()) {
    auto found = args.find(in.symbol);
    if (found == args.end()) continue;
    const ov::CoercedInput& input = found->second;
    if (input.typed) typed(in, digits_of(input.typed->number) + digits_of(input.typed->divisor));
    for (const std::string& item : input.typed_items) typed(in, digits_of(item));
  }
  most.bits = std::clamp<std::uint64_t>(MostBits::bits_for_digits(most.digits), kMostBits, kLongestBits);
  return most;
}

// The refusal of a run at the most bits that leaves a digit in doubt: where
// an input has more digits than those bits hold, it names it.
ov::PyResult needs_more_digits(const MostBits& most) {
  if (most.hold_typed()) return ov::PyResult(ov::err_value(kNeedsMoreDigits));
  const std::uint64_t held = ((kLongestBits - 128) * 3) / 10;
  return ov::PyResult(ov::err_value(std::string(kNeedsMoreDigits) + ": " + std::string(most.longest) + " has " +
                                    ov::group_digits(most.digits) + " digits, and a run holds " + ov::group_digits(held)));
}

// A bound of at most this many units of 2^-bits at the most bits leaves a
// shown digit open only at a half unit of the 12th digit.
constexpr double kTieUnits = 0x1p64;

// The result of a run at the most bits that still left something in doubt.
// A digit shown, a decision, an answer's zero or a failure in doubt needs
// more: the run does not stand (a zero whose bound does not keep it below
// the least double may be a number that only lies below what the run can
// hold). Ties of exact numbers never come here: inputs and their sums,
// differences, products and quotients are known as fractions on every run
// of more bits, and the multiples of pi as such, so that a comparison of
// two of them is exact on the first. What is left open is a tie of numbers
// that no fraction holds, which no number of bits decides. A shown digit
// whose bound is a few units of those bits stands: the value lies on a half
// unit of its 12th digit (0.09375 u is 87.32757222375 MeV), where no bound
// decides, and either neighbour is as near it.
ov::PyResult at_most_bits(RunOutcome run, const MostBits& most) {
  const bool half_unit = run.worst <= bound::Radius(kTieUnits);
  if (run.decision_doubted || run.zero_doubted || (run.shown_doubted && !half_unit) ||
      (run.failure_doubted && !run.result.ok()))
    return needs_more_digits(most);
  return std::move(run.result);
}

// The result of the run that stood (or the refusal); `periodic_bits` the most
// bits its sines and cosines took, 0 where they took its own.
std::optional<ov::PyResult> settled(const ProcedureEntry& proc, const ov::ArgMap& args, std::uint64_t& periodic_bits) {
  std::uint64_t bits = 128;
  bool held = true;
  if (std::optional<RunOutcome> run = run_on_doubles(proc, args, held); held) {
    if (!run) return std::nullopt;
    if (!run->doubted || work_limit(run->result)) return std::move(run->result);
    keep_for_check(run->result);
    bits = first_bits(run->worst);
  }
  report.on_doubles = false;
  const MostBits most = most_bits(proc, args);
  for (;;) {
    std::optional<RunOutcome> run = run_exactly(proc, args, bits, held, periodic_bits);
    ++report.runs;
    report.bits = bits;
    if (!run) return std::nullopt;
    if (!run->doubted || work_limit(run->result)) return std::move(run->result);
    if (run->wanted > kLongestStepBits) return phase_beyond_steps(*run, proc, args);
    // A run beyond the most bits is the last: a bound that asks again (one
    // that grows with the bits, a double's rounding on a run of more) would
    // ask for ever.
    const std::uint64_t next = next_bits(bits, *run, most.bits);
    if (next <= bits || bits > most.bits) return at_most_bits(std::move(*run), most);
    // The bits a step asked for serve its long phase; the sines and cosines
    // take those the run would have taken otherwise, and at least the most
    // bits doubling reaches, which a tie of exact angles beside the phase
    // may need (the run is the last).
    const std::uint64_t otherwise = std::max(bits_by_bounds(bits, *run, most.bits), kMostBits);
    periodic_bits = otherwise < next ? otherwise : 0;
    bits = next;
  }
}

// The self-check's second run, compared with the answer where `compared_with`
// is none; none when a required input is missing.
[[gnu::always_inline]] inline std::optional<SecondRun> second_run(
    std::optional<ov::PyResult> again, std::optional<ov::Value> compared_with = std::nullopt) {
  if (!again) return std::nullopt;
  return SecondRun{std::move(*again), std::move(compared_with)};
}

}  // namespace

std::optional<SecondRun> run_again_on_route(const ProcedureEntry& proc, const ov::ArgMap& args) {
  const Settled run = std::exchange(last_settled, Settled{});
  if (run.proc != &proc || run.args != &args) return second_run(run_on_route(proc, args));
  if (run.on_doubles || !doubles_found) return second_run(replayed(proc, args, run));
  std::optional<ov::Value> found = std::exchange(doubles_found, std::nullopt);
  return second_run(replayed_on_doubles(proc, args), std::move(found));
}

std::optional<ov::PyResult> run_on_route(const ProcedureEntry& proc, const ov::ArgMap& args) {
  report = RouteReport{};
  report.ran = true;
  doubles_found.reset();
  std::uint64_t periodic_bits = 0;
  std::optional<ov::PyResult> r = settled(proc, args, periodic_bits);
  last_settled = Settled{&proc, &args, report.on_doubles, report.bits, periodic_bits};
  if (const std::uint64_t bits = check_bits.load(std::memory_order_relaxed); bits && r)
    report.forced = forced_run(proc, args, bits);
  return r;
}

RouteReport last_route_report() { return report; }

void clear_route_report() { report = RouteReport{}; }

void set_proof_check(std::uint64_t bits) { check_bits.store(bits, std::memory_order_relaxed); }

std::uint64_t proof_check_bits() { return check_bits.load(std::memory_order_relaxed); }

}  // namespace brellan
