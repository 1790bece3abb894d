// How the running body computes. A body runs first on doubles, each value
// carrying a bound of its error (brellan/shared/bound.h); where a bound
// leaves a digit of an answer or a decision of the body uncertain, it runs
// again on multiprecision numbers of more bits, read from the exact inputs,
// until every digit it shows is certain (brellan/route.h). The run's mode
// and what it left uncertain are the thread's, one run at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "brellan/shared/radius.h"

namespace brellan {

class Route {
  struct State {
    bool exact = false;
    std::uint64_t bits = 53;
    double unit = 0x1p-53;
    bool doubted = false;
    bool shown_doubted = false;
    bool failure_doubted = false;
    bool decision_doubted = false;
    bool zero_doubted = false;
    bool outputs_checked = false;
    bool replay = false;
    bound::Radius worst;
    std::uint64_t wanted = 0;
    std::int64_t wanted_for = 0;
    bool after_doubles = false;
    std::uint64_t periodic_bits = 53;
  };

 public:
  // Whether the running body computes on multiprecision numbers read from
  // the exact inputs (and the constants' defining values).
  static bool exact() noexcept { return state_.exact; }
  // The bits of those numbers; 53 on doubles.
  static std::uint64_t bits() noexcept { return state_.bits; }
  // Whether the run keeps bounds: a replay of a run whose answer already
  // stands (the self-check's second run) computes the same values without.
  static bool bounded() noexcept { return !state_.replay; }
  // Whether the run is one of the route's runs on more bits that follow the
  // same request's run on doubles, which did not stand: a body may take on
  // what that run found, where its bounds still cover it on this run. Not
  // the proof check's forced run, nor a replay, nor a run on more bits of a
  // request whose doubles did not hold it.
  static bool after_doubles() noexcept { return state_.after_doubles; }
  // The run's unit of rounding as a double, 2^-bits, or the least normal
  // double on runs of more bits than a double reaches (see unit_of): a
  // tolerance for an algorithm that stops on it (a series, a search), never
  // a bound's unit, which bound::relative reads at every size.
  static double unit() noexcept { return state_.unit; }
  // The most bits a sine or cosine takes: the run's, or, on a run whose
  // bits a step asked for (a phase of many turns, which takes them to hold
  // its last turn), fewer (brellan/route.cpp says how many). The rest serve
  // to form the long phase: an exact angle beside it (a polar angle beside
  // a long azimuth) needs none of them, nor does the sine of the phase once
  // it is formed.
  static std::uint64_t periodic_bits() noexcept { return state_.periodic_bits; }

  // Notes that a decision of the body (or, with the range flags, a step on
  // doubles) may differ for the exact inputs: the run does not stand.
  // `error` is the bound that fell short, in units of the run's rounding
  // (the bits a rerun needs follow from it).
  [[gnu::cold, gnu::noinline]] static void doubt(bound::Radius error = __builtin_huge_val()) noexcept;
  // The same for a digit an answer shows of a number that is not zero.
  [[gnu::cold, gnu::noinline]] static void doubt_shown(bound::Radius error) noexcept;
  // The same for an output shown as zero whose bound does not keep it
  // below half the least double: no tie of exact numbers, at any bits.
  [[gnu::cold, gnu::noinline]] static void doubt_zero(bound::Radius error) noexcept;
  static bool doubted() noexcept { return state_.doubted; }
  static bool decision_doubted() noexcept { return state_.decision_doubted; }
  static bool zero_doubted() noexcept { return state_.zero_doubted; }
  // Notes that the run's outputs had their bounds checked (outputs() does);
  // a result that never passed that check stands on nothing.
  static void check_outputs() noexcept { state_.outputs_checked = true; }
  static bool outputs_checked() noexcept { return state_.outputs_checked; }
  static bool shown_doubted() noexcept { return state_.shown_doubted; }
  // The same for a failure of a step whose operands were not exact (a
  // division by a difference that rounded to zero).
  [[gnu::cold, gnu::noinline]] static void doubt_failure() noexcept;
  static bool failure_doubted() noexcept { return state_.failure_doubted; }
  // The largest bound that fell short (infinite for a doubt without one).
  static bound::Radius worst() noexcept { return state_.worst; }
  // Notes that a step needs `bits` bits to hold a digit of its result (a
  // sine of a phase of many turns, whose bound spans [-1, 1] on fewer): the
  // bits a rerun takes. `top_bit` is the exponent of the phase, 2^top_bit
  // <= |phase|.
  static void want(std::uint64_t bits, std::int64_t top_bit) noexcept {
    if (bits <= state_.wanted) return;
    state_.wanted = bits;
    state_.wanted_for = top_bit;
  }
  static std::uint64_t wanted() noexcept { return state_.wanted; }
  // The exponent of the phase of the step that wanted the most bits.
  static std::int64_t wanted_for() noexcept { return state_.wanted_for; }

  // A stretch of a run whose values only steer it (a search's samples of a
  // function, read as doubles and never shown nor decided on): they carry
  // no bounds, as a replay's do not. The run keeps its own where it ends.
  class Steering {
   public:
    Steering() noexcept : replay_(state_.replay) { state_.replay = true; }
    ~Steering() { state_.replay = replay_; }
    Steering(const Steering&) = delete;
    Steering& operator=(const Steering&) = delete;

   private:
    bool replay_;
  };

  // One run of a body in a mode; restores the mode it found when it ends.
  class Run {
   public:
    // `periodic_bits` 0: the run's bits.
    explicit Run(bool exact, std::uint64_t bits = 53, bool replay = false, bool after_doubles = false,
                 std::uint64_t periodic_bits = 0) noexcept
        : outer_(state_) {
      state_ = {exact, bits, unit_of(bits), false, false, false, false, false, false, replay, {}, 0, 0, after_doubles,
                periodic_bits == 0 ? bits : std::min(periodic_bits, bits)};
    }
    ~Run() { state_ = outer_; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    State outer_;
  };

 private:
  // 2^-bits, or the smallest normal double for more bits than it reaches.
  static double unit_of(std::uint64_t bits) noexcept {
    const std::uint64_t b = bits < 1022 ? bits : 1022;
    return std::bit_cast<double>((1023 - b) << 52);
  }
  // Notes a doubt of any kind, and the bound that fell short.
  static void note(bound::Radius error) noexcept;
  static thread_local constinit State state_;
};

}  // namespace brellan
