"""Wells and tunnelling over their whole accepted range."""
from harness import C, Case, Domain, mp, mpf

PI = mp.pi
TINY, HUGE = 1e-300, 1e300


def positive(*xs):
    return all(x > 0 for x in xs)


def whole_in(n, lo, hi):
    return isinstance(n, int) and lo <= n <= hi


def any_magnitude(rng):
    """A positive SI value from anywhere in the double range."""
    return rng.log_uniform(TINY, HUGE)


def finite(x):
    """x kept within the doubles (a product of draws may pass the largest)."""
    return min(x, 1.7976931348623157e308)


def not_positive(rng):
    return rng.choice((0.0, -rng.log_uniform(TINY, HUGE)))


# ----- the particle in a box ----------------------------------------------------

def electron_like(rng):
    """A mass and a width of the size the capability is asked about."""
    return rng.log_uniform(1e-31, 1e-24), rng.log_uniform(1e-12, 1e-6)


def infinite_well_levels_inputs(rng):
    while True:
        yield {"m": any_magnitude(rng), "L": any_magnitude(rng), "n": rng.log_int(1, 100000)}
        m, L = electron_like(rng)
        yield {"m": m, "L": L, "n": rng.log_int(1, 100000)}
        yield {"m": any_magnitude(rng), "L": rng.log_uniform(1e300, 1.7e308), "n": rng.choice((1, 2, 100000))}
        yield {"m": not_positive(rng), "L": any_magnitude(rng), "n": 1}
        yield {"m": m, "L": not_positive(rng), "n": 2}
        yield {"m": m, "L": L, "n": rng.choice((0, -3, 100001))}


def infinite_well_levels(x):
    m, L, n = x["m"], x["L"], x["n"]
    if not positive(m, L) or not whole_in(n, 1, 100000):
        raise Domain("m > 0, L > 0, 1 <= n <= 100000")
    p = n * PI * C.hbar / L
    E = p ** 2 / (2 * m)
    E1 = (PI * C.hbar / L) ** 2 / (2 * m)
    return {"E": E, "E_eV": E / C.eV, "E1_eV": E1 / C.eV, "p": p, "wavelength": 2 * L / n}


def infinite_well_transition_inputs(rng):
    while True:
        lower = rng.log_int(1, 99999)
        upper = lower + rng.log_int(1, 100000 - lower)
        yield {"m": any_magnitude(rng), "L": any_magnitude(rng), "n_upper": upper, "n_lower": lower}
        m, L = electron_like(rng)
        yield {"m": m, "L": L, "n_upper": upper, "n_lower": lower}
        yield {"m": m, "L": L, "n_upper": rng.choice((2, 100000)), "n_lower": rng.choice((1, 99999))}
        yield {"m": m, "L": L, "n_upper": lower, "n_lower": rng.choice((lower, upper))}
        yield {"m": not_positive(rng), "L": rng.choice((L, not_positive(rng))), "n_upper": 2, "n_lower": 1}


def infinite_well_transition(x):
    m, L, nu, nl = x["m"], x["L"], x["n_upper"], x["n_lower"]
    if not positive(m, L) or not whole_in(nu, 2, 100000) or not whole_in(nl, 1, 99999) or nu <= nl:
        raise Domain("m > 0, L > 0, n_upper > n_lower >= 1")
    dE = (nu ** 2 - nl ** 2) * (PI * C.hbar / L) ** 2 / (2 * m)
    lam = C.h * C.c / dE
    return {"E_photon_eV": dE / C.eV, "lam": lam, "lambda_nm": lam * 10 ** 9, "f": dE / C.h}


CASES = [
    Case("infinite_well_levels", infinite_well_levels_inputs, infinite_well_levels),
    Case("infinite_well_transition", infinite_well_transition_inputs, infinite_well_transition),
]
