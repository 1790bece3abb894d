#include "brellan/qubits/gates_angle.h"

#include <utility>

#include "brellan/shared/exact.h"
#include "brellan/qubits/gates_ops.h"

namespace brellan {

namespace {

// The radians the parts write: the number, times pi, over the denominator,
// negated for a "-"; on doubles the double of each number.
Term radians_of(const AngleParts& parts) {
  if (Body::halted()) return Term::stand_in();
  Term v = parts.number.empty() ? Term(1) : decimal(parts.number);
  if (parts.pi) v = v * PI;
  if (!parts.denominator.empty()) v = v / decimal(parts.denominator);
  return parts.minus ? Term(-v) : v;
}

// The multiple of pi the parts write, as an exact fraction: the number (1
// without one) over the denominator, negated for a "-"; None where the text
// has no pi.
Term turns_of(const AngleParts& parts) {
  if (Body::halted() || !parts.pi) return Term();
  Term q = parts.number.empty() ? Term(1) : Term(exact::fraction(Term(ov::value_from_str(parts.number))));
  if (!parts.denominator.empty()) q = q / exact::fraction(Term(ov::value_from_str(parts.denominator)));
  return parts.minus ? Term(-q) : q;
}

// (cos, sin) of m quarter turns, m an exact fraction: of m less whole turns
// (m mod 4), exactly where that is a whole number of quarter turns (a
// quarter turn's cosine is 0, which pi's rounding would not make it).
Amplitude quarter_turns(const Term& m) {
  Term r = mod(m, 4);
  if (holds(exact::whole(r))) {
    static constexpr int kCos[] = {1, 0, -1, 0};
    const int k = static_cast<int>(machine_int(int_of(r)).value_or(0) & 3);
    return {Term(kCos[k]), Term(kCos[(k + 3) & 3])};
  }
  Term x = mpf(r) * PI / 2;
  return {cos(x), sin(x)};
}

}  // namespace

void GateAngle::read() {
  read_.get([&] {
    Term angle = radians_of(parts_);
    return Read{std::move(angle), turns_of(parts_)};
  });
}

const Amplitude& GateAngle::trig(bool half) {
  return (half ? half_ : whole_).get([&] {
    if (!gates::is_none(turns())) return quarter_turns(half ? turns() : Term(2 * turns()));
    Term x = half ? Term(radians() / 2) : radians();
    return Amplitude{cos(x), sin(x)};
  });
}

}  // namespace brellan
