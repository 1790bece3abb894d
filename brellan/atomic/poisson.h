// The Poisson probability of n photons in a coherent state: mu^n e^-mu / n!
// of the mean mu = |alpha|^2.
#pragma once

#include "brellan/shared/body.h"

namespace brellan {

// The probability of the count n (a whole number >= 0) about a mean mu > 0,
// right to the run's precision within its bound; e_mu is e^-mu, the
// probability of no count, which the caller has at hand.
Term poisson_probability(const Term& mu, const Term& n, const Term& e_mu);

}  // namespace brellan
