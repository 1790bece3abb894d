// The angle of an angle gate on one run of a body: the number its text
// writes (a decimal, times pi, over a decimal) at the run's precision, the
// multiple of pi it writes, and the cosine and sine a gate takes of it. A
// list that writes one angle many times ("Rx(pi/2)" again and again) makes
// each of these once a run; every gate that takes one charges the work its
// making charged, so that the work of a list is that of each gate making
// them anew.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "brellan/qubits/amplitude.h"
#include "engine/script/worklimit.h"

namespace brellan {

// The parts of an angle text: its sign, its number and its denominator as
// written (empty where it has none), and whether it has pi.
struct AngleParts {
  bool minus = false;
  std::string number;
  bool pi = false;
  std::string denominator;

  bool operator==(const AngleParts&) const = default;
};

// A value of a run made at its first use and kept for the others; each
// later use charges the work its making charged, as making it again would.
template <class T>
class MadeOnce {
 public:
  template <class Make>
  const T& get(Make make) {
    if (Body::halted()) return value_;
    if (made_) {
      charge_operations(units_);
      return value_;
    }
    const std::uint64_t before = ov::WORK_COUNT;
    value_ = make();
    units_ = ov::WORK_COUNT - before;
    made_ = true;
    return value_;
  }
  // The value as made, without a use's charge (none before its making).
  const T& kept() const { return value_; }

 private:
  T value_{};
  std::uint64_t units_ = 0;
  bool made_ = false;
};

// An angle text's values on one run, made once for the gates that write it.
class GateAngle {
 public:
  explicit GateAngle(AngleParts parts) : parts_(std::move(parts)) {}

  // Reads the angle, as each gate that writes it does: its radians, where
  // the doubles hold the number its text writes (a double on doubles, which
  // is the step's angle), and its multiple of pi as the exact fraction its
  // text writes (turns = angle / pi; None for a text without pi).
  void read();
  const Term& radians() const { return read_.kept().radians; }
  const Term& turns() const { return read_.kept().turns; }

  // (cos, sin) of half the angle (RX, RY, RZ) or of the whole angle (P), of
  // the angle read: of the multiple of pi its text writes where it writes
  // one.
  const Amplitude& trig(bool half);

 private:
  struct Read {
    Term radians;
    Term turns;
  };
  AngleParts parts_;
  MadeOnce<Read> read_;
  MadeOnce<Amplitude> half_, whole_;
};

}  // namespace brellan
