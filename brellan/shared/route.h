// How the running body computes. A body runs first on doubles, each value
// carrying a bound of its error (brellan/shared/bound.h); where a bound
// leaves a digit of an answer or a decision of the body uncertain, it runs
// again on multiprecision numbers of more bits, read from the exact inputs,
// until every digit it shows is certain (brellan/route.h). The run's mode
// and what it left uncertain are the thread's, one run at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace brellan {

class Route {
  struct State {
    bool exact = false;
    std::uint64_t bits = 53;
    double unit = 0x1p-53;
    bool doubted = false;
    bool shown_doubted = false;
    bool failure_doubted = false;
    bool outputs_checked = false;
    bool replay = false;
    double worst = 0;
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
  // The run's unit of rounding, 2^-bits (see unit_of).
  static double unit() noexcept { return state_.unit; }

  // Notes that an answer's digit, or a decision, may differ for the exact
  // inputs: the run does not stand. `error` is the bound that fell short, in
  // units of the run's rounding (the bits a rerun needs follow from it).
  [[gnu::cold, gnu::noinline]] static void doubt(double error = std::numeric_limits<double>::infinity()) noexcept;
  // The same for a digit an answer shows of a number that is not zero.
  [[gnu::cold, gnu::noinline]] static void doubt_shown(double error) noexcept;
  static bool doubted() noexcept { return state_.doubted; }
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
  static double worst() noexcept { return state_.worst; }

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
    explicit Run(bool exact, std::uint64_t bits = 53, bool replay = false) noexcept : outer_(state_) {
      state_ = {exact, bits, unit_of(bits), false, false, false, false, replay, 0};
    }
    ~Run() { state_ = outer_; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    State outer_;
  };

 private:
  // 2^-bits, or the smallest normal double for more bits than it reaches
  // (which overstates only terms of a second order there).
  static double unit_of(std::uint64_t bits) noexcept {
    const std::uint64_t b = bits < 1022 ? bits : 1022;
    return std::bit_cast<double>((1023 - b) << 52);
  }
  static thread_local constinit State state_;
};

}  // namespace brellan
