// The one route every body runs on. A body runs first on doubles, each value
// carrying a bound of its error (brellan/shared/bound.h). Its answer stands
// where every input's double holds the input, no step left the normal
// doubles, and the bounds show every digit the answer shows and every
// decision the body took certain. Otherwise it runs again on multiprecision
// numbers read from the exact inputs, at the bits the doubles' bounds ask
// for and twice as many each time they still fall short, or as many as
// their bounds ask for where that is more (Ziv's loop), and each output is
// rounded once from the run that stands. A run that cannot make a shown
// digit certain within the most bits is refused: its inputs need more
// digits than this program computes with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "brellan/shared/procedure.h"
#include "engine/core/native.h"
#include "engine/script/value.h"

namespace brellan {

// The most bits a run takes before it stops doubling: enough for any answer
// whose inputs are doubles or typed decimals of up to a thousand digits;
// inputs typed with more digits raise it to hold them all, so that two of
// them that differ are never read as one. A run whose bounds leave only
// shown digits in doubt, and ask for a number of bits, takes that many. No
// run takes more than kLongestBits, unless a step asks for more (below).
inline constexpr std::uint64_t kMostBits = 4096;
inline constexpr std::uint64_t kLongestBits = 32768;
// The most bits a step may ask for (the sine of a phase beyond about
// 1e19700 rad asks for more). The run takes them to form the phase to its
// last turn, while its sines and cosines take only the bits their results
// are worth (Route::periodic_bits, notation::phase_worth): the sine of a
// phase of 1e19000 rad takes 0.4 ms, where on all 63,232 bits it took 29.
// Bounds and typed digits keep to kLongestBits: a run of a finite well on
// 65,536 bits takes 0.9 s, where every step takes them all.
inline constexpr std::uint64_t kLongestStepBits = 65536;

// The refusal of inputs whose answer needs more than the most bits.
inline constexpr const char* kNeedsMoreDigits = "these inputs need more digits than this program computes with";

// The body's result on the route; none when a required input is missing.
std::optional<ov::PyResult> run_on_route(const ProcedureEntry& proc, const ov::ArgMap& args);

// The body's second run of a solve (the self-check's) on the same inputs,
// and what it is compared with.
struct SecondRun {
  ov::PyResult result;
  // The result of the first run on doubles where the answer stood on more
  // bits: the second run is then that run on doubles again, and is compared
  // with it; none where it is compared with the answer.
  std::optional<ov::Value> compared_with;
};
// The second run is a run on doubles, without bounds (they decided the
// route already), from the arguments the first run on doubles read: where
// the answer stood on the doubles, it is compared with the answer; where it
// stood on more bits, with that first run's result. Where no run on doubles
// could be made (the double of an input does not hold it), or its result
// would not agree with itself (an error, a NaN), the run on more bits that
// stood is computed again as it was. The whole route where the last run on
// this thread was of other inputs.
std::optional<SecondRun> run_again_on_route(const ProcedureEntry& proc, const ov::ArgMap& args);

// What the route did in the last run on this thread, for the tests.
struct RouteReport {
  bool on_doubles = true;    // the run on doubles stood
  std::uint64_t bits = 53;   // the bits of the run that stood
  int runs = 0;              // runs on multiprecision numbers
  // The outputs of a run forced at proof_check_bits(), each rounded once, as
  // a JSON object (or the error it ended with); empty without the check.
  std::string forced;
  bool ran = false;          // a body ran on the route since the report was cleared
};
RouteReport last_route_report();
// Forgets the last report: a request refused before any body ran (an input
// that cannot be read, one missing) then reports none rather than the one
// of the request before it.
void clear_route_report();

// With a number of bits, every body runs once more at that many bits from
// the exact inputs after its answer (a test of the bounds' honesty: an
// answer they call certain must show what that run shows); 0 switches it
// off. For every thread.
void set_proof_check(std::uint64_t bits);
std::uint64_t proof_check_bits();

}  // namespace brellan
