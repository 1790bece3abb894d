// A check of the formulas' route for the tests (the range tests' solve
// program switches it on): a body's arithmetic belongs inside computed<> or
// on_wider_numbers<> (brellan/shared/rerun.h), where a step that leaves the
// normal doubles sends the formula to multiprecision numbers. With the check
// on, the dispatcher notes an overflow or underflow raised by a body outside
// them, and then runs the body once more with every number input the
// multiprecision number that holds it (the number typed, or its double) and
// the working precision at kRerunDigits digits, so that a test can hold the
// answer to that run's outputs.
#pragma once

#include <string>

#include "brellan/shared/procedure.h"
#include "engine/core/native.h"

namespace brellan {

// Switches the check on or off for every thread; off unless switched on.
void set_route_check(bool on);
bool route_check_on();

// What the check found in a body run on this thread while it was on.
struct RouteCheck {
  // A step outside the route overflowed or underflowed.
  bool left_outside = false;
  // The outputs of the run on multiprecision numbers, each rounded once to
  // its double, as a JSON object; or the error that run ended with.
  std::string rerun;
};
// What it found in the last body run on this thread since the last call
// (nothing when no body ran), and forgets it.
RouteCheck take_route_check();

// dispatch_row's steps with the check on: the body's first result, checked.
ov::PyResult run_checked(const ProcedureEntry& proc, const ov::ArgMap& args);

}  // namespace brellan
