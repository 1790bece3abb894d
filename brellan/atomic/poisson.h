// The Poisson probability of n photons in a coherent state of amplitude
// |alpha|: mu^n e^-mu / n! with the mean mu = alpha^2.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// The probability as a Float, right to a few units of its last place for
// every n and every nonzero alpha: alpha a Float or a multiprecision number,
// n a whole number (0.0 below 0). An alpha that is no number gives NaN.
Term poisson_probability(const Term& alpha, const Term& n);

// e^-mu, the probability of no photon, of mu = alpha^2 (the runtime's square
// of alpha). Of a Float alpha it is e^-hi (1 - lo), hi the double square and
// lo its rounding error: e^-hi alone would carry that rounding mu times over
// into the digits shown. Of any other alpha, exp(-mu).
Term zero_photon_probability(const Term& alpha, const Term& mu);

}  // namespace brellan
