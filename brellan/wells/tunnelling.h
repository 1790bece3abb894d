// Bound states of a finite square well, and a particle meeting a potential
// step, a rectangular barrier or the triangular barrier of field emission.
// Each body takes its inputs as numbers in SI units, in the package's input
// order, and returns the Dict of its outputs or a Value error refusing the
// inputs.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// A root of the Function f in [lo, hi] by bisection: halves the bracket,
// keeping the half whose lower end has f of the sign of f(lo) (zero counting
// as non-negative), until the midpoint meets an end or after 200 halvings;
// returns the last midpoint. f is evaluated at lo and once per halving, never
// at hi; the first error of f or of an operation is the result. The root is
// f's as its own arithmetic has it: its bound is unknown.
Term bisect_root(Term f, Term lo, Term hi);

// The root bisect_root(f, lo, hi) finds, in far fewer calls of f where f(lo)
// and f(hi) are Floats of strictly opposite signs (f is then evaluated at
// hi): TOMS 748 narrows the bracket to a few units of its last digit, and
// bisect_root's halving of [lo, hi] is then replayed with f taken only at
// the midpoints inside that narrow bracket, every other midpoint having f of
// the sign of its side. Elsewhere, and where f gives a value other than a
// Float, bisect_root itself. The first error of f or of an operation is the
// result; the root's bound is unknown, as bisect_root's.
Term bracketed_root(Term f, Term lo, Term hi);

// The conditions of the well's states in z = (a/2) sqrt(2 m E)/hbar, as
// Functions of z capturing the well strength z0, each continuous on the
// brackets between multiples of pi/2 where its states lie:
// even parity, z tan z = sqrt(z0^2 - z^2) times cos z,
ov::Value even_state_equation(const ov::Value& z0);
// odd parity, -z cot z = sqrt(z0^2 - z^2) times -sin z.
ov::Value odd_state_equation(const ov::Value& z0);

// The number of bound states of a square well of depth V0 and width a for a
// particle of mass m, their energies above the bottom and the well strength.
ov::PyResult finite_square_well_body(const Term& V0, const Term& a, const Term& m);

// Reflection and transmission at a step of height V0 for a particle of
// energy E coming from the low side.
ov::PyResult step_potential_body(const Term& E, const Term& V0);

// Transmission and reflection by a barrier of height V0 and width a for a
// particle of energy E and mass m, below or above its top.
ov::PyResult barrier_transmission_body(const Term& E, const Term& V0, const Term& a, const Term& m);

// The WKB exponent and probability of tunnelling out of a metal of work
// function W through the triangular barrier of the field F, and its width.
ov::PyResult wkb_field_emission_body(const Term& W, const Term& F);

}  // namespace brellan
