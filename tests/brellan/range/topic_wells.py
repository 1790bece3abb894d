"""Wells and tunnelling over their whole accepted range."""
import decimal
import functools
import math

from harness import (DBL_MAX, DBL_MIN, MOST_PHASE, SUBNORMAL, C, Case, Domain, NeedsMoreDigits, Typed, at_digits, mp, mpf, positive,
                     typed)

PI = mp.pi
TINY, HUGE = 1e-300, 1e300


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


def box_fractions(rng):
    """Two ends as fractions of the width: anywhere, narrow, at the walls."""
    kind = rng.randrange(5)
    if kind == 0:
        return sorted((rng.random(), rng.random()))
    if kind == 1:
        t1 = rng.random()
        return t1, t1 * (1 + rng.log_uniform(1e-15, 1e-2)) + rng.log_uniform(1e-300, 1e-2)
    if kind == 2:
        return 0.0, rng.log_uniform(1e-300, 1.0)
    if kind == 3:
        return rng.log_uniform(1e-300, 1.0), 1.0
    return 0.0, 1.0


def infinite_well_probability_inputs(rng):
    while True:
        L = rng.choice((any_magnitude(rng), rng.log_uniform(1e-12, 1e-6), rng.log_uniform(1e-323, 1e-300),
                        rng.log_uniform(1e300, 1.7e308)))
        t1, t2 = box_fractions(rng)
        x2 = L if t2 >= 1.0 else min(L * t2, L)
        yield {"n": rng.log_int(1, 100000), "L": L, "x1": L * t1, "x2": x2}
        yield {"n": rng.choice((1, 2, 100000)), "L": L, "x1": 0.0, "x2": L}
        # inside the box (an end at a wall is a threshold of the domain)
        L = rng.choice((rng.log_uniform(1e300, 1.7e308), rng.log_uniform(2.3e-308, 1e-290)))
        t1, t2 = sorted((rng.uniform(0.0, 0.999), rng.uniform(0.0, 0.999)))
        yield {"n": rng.log_int(1, 100000), "L": L, "x1": L * t1, "x2": L * t2}
        yield {"n": 1, "L": L, "x1": rng.choice((x2, -L * t1 - 1e-300, L * 0.5)),
               "x2": rng.choice((x2, L * 0.25, L * 1.5))}
        yield {"n": rng.choice((0, 100001)), "L": L, "x1": 0.0, "x2": L}
        yield {"n": 1, "L": not_positive(rng), "x1": 0.0, "x2": 1.0}
        yield at_a_wall(rng)
        yield at_a_wall(rng)


def decimal_text(d):
    """A Decimal as a user types it (no exponent)."""
    return format(d, "f")


def narrow_typed(rng):
    """An interval typed in nm whose ends lie a decimal hair apart (down to
    1e-30 of the width): x2 - x1 cancels to the hair, which their doubles
    lose."""
    with decimal.localcontext() as context:
        context.prec = 60
        L = decimal.Decimal(rng.choice(("1", "2.5", "0.1", "1000", "7.3", "0.05")))
        x1 = L * decimal.Decimal(rng.choice(("0.5", "0.25", "0.1", "0.333", "0", "0.9")))
        x2 = x1 + L * rng.randint(1, 99) * decimal.Decimal(10) ** -rng.randint(3, 30)
        return {"n": rng.choice((1, 2, 7, rng.log_int(1, 100000))), "L": Typed(decimal_text(L), "nm", "1e-9"),
                "x1": Typed(decimal_text(x1), "nm", "1e-9"), "x2": Typed(decimal_text(x2), "nm", "1e-9")}


def probability_inputs_and_narrow(rng):
    draws = infinite_well_probability_inputs(rng)
    while True:
        yield next(draws)
        if rng.random() < 0.15:
            yield narrow_typed(rng)


def at_a_wall(rng):
    """An interval at either wall, or inside the box near one, whose phase
    a = 2 pi n t (t the interval's reach from the wall, as a fraction of L)
    spans the band where P, about a^3, is a difference of numbers near a."""
    L = rng.choice((rng.log_uniform(1e-12, 1e-6), rng.log_uniform(TINY, HUGE)))
    n = rng.choice((1, 2, rng.randint(1, 10), rng.log_int(1, 100000)))
    t = min(rng.log_uniform(1e-7, 2.0) / (2 * math.pi * n), 0.5)
    inner = rng.choice((0.0, 0.0, rng.uniform(0.0, 1.0)))     # the near end's reach, as a share of t
    if rng.random() < 0.5:
        return {"n": n, "L": L, "x1": L * (t * inner), "x2": L * t}
    return {"n": n, "L": L, "x1": L * (1.0 - t), "x2": L if inner == 0.0 else L * (1.0 - t * inner)}


def box_antiderivative_difference(n, t1, t2):
    """(t2 - t1) - (sin 2 n pi t2 - sin 2 n pi t1)/(2 n pi), the integral of
    2 sin^2(n pi t) over [t1, t2]."""
    k = 2 * n * mp.pi
    return (t2 - t1) - (mp.sin(k * t2) - mp.sin(k * t1)) / k


def infinite_well_probability(x):
    n, L, x1, x2 = x["n"], x["L"], x["x1"], x["x2"]
    if not whole_in(n, 1, 100000) or not L > 0 or not 0 <= x1 < x2 <= L:
        raise Domain("1 <= n, 0 <= x1 < x2 <= L")
    # The closed form cancels to the size of P: where P is small, the digits
    # it lost are carried (its terms are at most a few in size).
    with mp.workdps(60):
        P = box_antiderivative_difference(n, x1 / L, x2 / L)
    if abs(P) < mpf("1e-35"):
        with mp.workdps(420):
            P = box_antiderivative_difference(n, x1 / L, x2 / L)
            if abs(P) < mpf("1e-340"):
                P = mpf(0)
    return {"P": +P, "classical": (x2 - x1) / L}


def infinite_well_uncertainty_inputs(rng):
    while True:
        yield {"n": rng.log_int(1, 100000), "L": rng.log_uniform(5e-324, 1.7e308)}
        yield {"n": rng.choice((1, 2, 100000)), "L": rng.log_uniform(1e-12, 1e-6)}
        yield {"n": rng.choice((0, 100001)), "L": 1e-9}
        yield {"n": 1, "L": not_positive(rng)}


def infinite_well_uncertainty(x):
    n, L = x["n"], x["L"]
    if not whole_in(n, 1, 100000) or not L > 0:
        raise Domain("1 <= n <= 100000, L > 0")
    ratio = mp.sqrt(mpf(1) / 12 - 1 / (2 * (n * PI) ** 2))
    dp = n * PI * C.hbar / L
    return {"x_mean": L / 2, "dx": ratio * L, "dx_over_L": ratio, "dp": dp, "product_over_hbar": n * PI * ratio}


# ----- the harmonic oscillator --------------------------------------------------

def harmonic_oscillator_levels_inputs(rng):
    while True:
        yield {"m": any_magnitude(rng), "omega": any_magnitude(rng), "n": rng.log_int(1, 100000) - 1}
        yield {"m": rng.log_uniform(1e-31, 1e-24), "omega": rng.log_uniform(1e10, 1e16),
               "n": rng.choice((0, 3, 100000))}
        yield {"m": rng.log_uniform(5e-324, 1e-300), "omega": rng.log_uniform(5e-324, 1e-300), "n": 0}
        yield {"m": rng.log_uniform(1e300, 1.7e308), "omega": rng.log_uniform(1e300, 1.7e308), "n": 100000}
        yield {"m": not_positive(rng), "omega": 1e14, "n": 0}
        yield {"m": 1e-27, "omega": not_positive(rng), "n": rng.choice((0, -1, 100001))}


def harmonic_oscillator_levels(x):
    m, w, n = x["m"], x["omega"], x["n"]
    if not positive(m, w) or not whole_in(n, 0, 100000):
        raise Domain("m > 0, omega > 0, 0 <= n <= 100000")
    E = (n + mpf(1) / 2) * C.hbar * w
    x0 = mp.sqrt(C.hbar / (m * w))
    return {"E": E, "E_eV": E / C.eV, "E0_eV": C.hbar * w / 2 / C.eV, "spacing_eV": C.hbar * w / C.eV,
            "amplitude": x0 * mp.sqrt(2 * n + 1), "dx": x0 * mp.sqrt(n + mpf(1) / 2)}


def harmonic_oscillator_forbidden_probability_inputs(rng):
    while True:
        yield {"n": rng.randrange(0, 61)}
        yield {"n": rng.choice((0, 1, 59, 60))}
        yield {"n": rng.choice((-1, 61, 100))}


@functools.lru_cache(maxsize=None)
def oscillator_tail(n):
    """The probability of level n beyond its turning points: |psi_n|^2 by
    mpmath's Hermite polynomials, integrated over the two tails by
    quadrature."""
    norm = mp.sqrt(mp.pi) * 2 ** n * mp.factorial(n)
    turning = mp.sqrt(2 * n + 1)
    density = lambda xi: mp.hermite(n, xi) ** 2 * mp.exp(-xi ** 2) / norm  # noqa: E731
    points = [turning + k for k in (0, 1, 3, 7)] + [mp.inf]
    return 2 * mp.quad(density, points)


def harmonic_oscillator_forbidden_probability(x):
    n = x["n"]
    if not whole_in(n, 0, 60):
        raise Domain("0 <= n <= 60")
    Q = oscillator_tail(n)
    return {"P_forbidden": Q, "P_allowed": 1 - Q, "xi_turning": mp.sqrt(2 * n + 1)}


# ----- the finite square well ---------------------------------------------------

def well_strength(V0, a, m):
    return a / 2 * mp.sqrt(2 * m * V0) / C.hbar


def finite_square_well_inputs(rng):
    hbar = float(C.hbar)
    while True:
        V0, a, m = any_magnitude(rng), any_magnitude(rng), any_magnitude(rng)
        yield {"V0": V0, "a": a, "m": m}
        # a given strength z0, reached through the width
        z0 = rng.choice((rng.log_uniform(1e-300, 200.0), rng.uniform(0.0, 200.0), rng.log_uniform(1e-9, 1.0),
                         rng.log_uniform(1e-165, 1e-150)))  # z0^2 among the subnormals
        V0, m = rng.log_uniform(1e-22, 1e-16), rng.log_uniform(1e-31, 1e-25)
        yield {"V0": V0, "a": 2 * z0 * hbar / (2 * m * V0) ** 0.5, "m": m}
        # the strength just above or below a whole multiple of pi/2
        edge = rng.randrange(1, 128) * 1.5707963267948966
        z0 = rng.choice((rng.above(edge, 1e-12, 1e-6), rng.below(edge, 1e-12, 1e-3), rng.above(edge, 1e-16, 1e-10)))
        yield {"V0": V0, "a": 2 * z0 * hbar / (2 * m * V0) ** 0.5, "m": m}
        # a product 2 m V0 beyond the range of a double, the strength not
        big = rng.log_uniform(1e160, 1e300)
        yield {"V0": big, "a": rng.log_uniform(1e-300, 1e-150), "m": rng.log_uniform(1e160, 1e300)}
        yield {"V0": 1 / big, "a": rng.log_uniform(1e-10, 1e300), "m": rng.log_uniform(1e-300, 1e-160)}
        yield {"V0": not_positive(rng), "a": 5e-10, "m": 9.1093837139e-31}
        yield {"V0": 1.602176634e-18, "a": not_positive(rng), "m": rng.choice((9.1093837139e-31, -1.0))}


def state_condition(k, z0):
    """State k + 1's condition in w = z/z0, free of poles: even states
    w sin(z0 w) - sqrt(1 - w^2) cos(z0 w), odd ones
    w cos(z0 w) + sqrt(1 - w^2) sin(z0 w)."""
    if k % 2 == 0:
        return lambda w: w * mp.sin(z0 * w) - mp.sqrt(max(1 - w * w, 0)) * mp.cos(z0 * w)
    return lambda w: w * mp.cos(z0 * w) + mp.sqrt(max(1 - w * w, 0)) * mp.sin(z0 * w)


def state_root(k, z0):
    """The root w of state k + 1 in its bracket [k pi/2, (k + 1) pi/2] / z0,
    polished by findroot at 50 digits."""
    f = state_condition(k, z0)
    lo, hi = k * mp.pi / 2 / z0, min((k + 1) * mp.pi / 2 / z0, mpf(1))
    # a coarse bisection first (to a bracket far wider than its rounding),
    # then the bracketing solver from there
    with mp.workdps(20):
        flo = f(lo)
        for _ in range(36):
            mid = (lo + hi) / 2
            fmid = f(mid)
            if (fmid < 0) == (flo < 0):
                lo, flo = mid, fmid
            else:
                hi = mid
    w = mp.findroot(f, (+lo, +hi), solver="anderson", verify=False)
    # the root is kept only where f changes sign within 1e-45 of it (near the
    # top, w = 1, the square root makes f too steep for a test of |f|)
    step = mpf("1e-45")
    below, above = f(max(lo, w - step)), f(min(hi, w + step))
    if not lo <= w <= hi or (below < 0) == (above < 0) and below != 0 and above != 0:
        raise ArithmeticError(f"no root of state {k + 1} at z0 = {z0}")
    return w


def finite_square_well(x):
    V0, a, m = x["V0"], x["a"], x["m"]
    if not positive(V0, a, m):
        raise Domain("V0, a, m > 0")
    z0 = well_strength(V0, a, m)
    if z0 > 200:
        raise Domain("at most 127 bound states")
    n = int(mp.ceil(z0 / (mp.pi / 2)))
    n = max(n, 1)
    if n > 1 and z0 - (n - 1) * mp.pi / 2 <= mpf("1e-9") * z0:
        raise Domain("no state exactly at the top of the well")
    energies = [V0 * state_root(k, z0) ** 2 / C.eV for k in range(n)]
    return {"n_bound": n, "E1_eV": energies[0], "energies_eV": energies, "z0": z0}


# ----- steps, barriers and field emission ---------------------------------------

def step_potential_inputs(rng):
    while True:
        yield {"E": any_magnitude(rng), "V0": any_magnitude(rng)}
        V0 = any_magnitude(rng)
        yield {"E": finite(V0 * rng.log_uniform(1.0, 1e300)), "V0": V0}
        yield {"E": rng.above(V0), "V0": V0}
        yield {"E": rng.choice((V0, rng.below(V0))), "V0": V0}
        yield {"E": rng.choice((not_positive(rng), 1.0)), "V0": rng.choice((not_positive(rng), 1.0))}


def step_potential(x):
    E, V0 = x["E"], x["V0"]
    if not positive(E, V0):
        raise Domain("E > 0, V0 > 0")
    if E <= V0:
        return {"R": 1, "T": 0, "k2_over_k1": 0, "regime": "total reflection (E <= V0)"}
    r = mp.sqrt((E - V0) / E)
    # 1 - r = (V0/E)/(1 + r): no difference of nearly equal numbers
    return {"R": (V0 / E) ** 2 / (1 + r) ** 4, "T": 4 * r / (1 + r) ** 2, "k2_over_k1": r,
            "regime": "partial transmission (E > V0)"}


EV = "1.602176634e-19"


def just_above_typed(rng):
    """E typed in eV a decimal hair (down to 1e-40 of it) above V0, or below
    it: E - V0 cancels to the hair, which their doubles lose."""
    with decimal.localcontext() as context:
        context.prec = 60
        V0 = decimal.Decimal(rng.choice(("1", "0.5", "4.3", "10", "2.296", "1e-3")))
        E = V0 * (1 + rng.choice((1, 1, 1, -1)) * rng.randint(1, 99) * decimal.Decimal(10) ** -rng.randint(3, 40))
        return {"E": Typed(decimal_text(E), "eV", EV), "V0": Typed(decimal_text(V0), "eV", EV)}


def step_inputs_and_just_above(rng):
    draws = step_potential_inputs(rng)
    while True:
        yield next(draws)
        if rng.random() < 0.3:
            yield just_above_typed(rng)


def barrier_inputs_and_just_above(rng):
    draws = barrier_transmission_inputs(rng)
    while True:
        yield next(draws)
        if rng.random() < 0.2:
            yield {**just_above_typed(rng), "a": typed(rng.choice(("1 nm", "0.5 nm", "2 nm", "10 nm"))),
                   "m": rng.choice((9.1093837139e-31, typed("9.1093837139e-31 kg")))}


def barrier_transmission_inputs(rng):
    while True:
        yield {"E": any_magnitude(rng), "V0": any_magnitude(rng), "a": any_magnitude(rng), "m": any_magnitude(rng)}
        V0 = rng.log_uniform(1e-21, 1e-17)
        a, m = rng.log_uniform(1e-12, 1e-7), rng.log_uniform(1e-31, 1e-26)
        yield {"E": V0 * rng.log_uniform(1e-6, 1e2), "V0": V0, "a": a, "m": m}
        yield {"E": rng.choice((V0, rng.below(V0), rng.above(V0))), "V0": V0, "a": a, "m": m}
        yield {"E": V0 * rng.log_uniform(1e-300, 1e300), "V0": V0, "a": any_magnitude(rng), "m": m}
        V0 = any_magnitude(rng)
        yield {"E": rng.choice((V0, rng.below(V0), rng.above(V0), finite(V0 * rng.log_uniform(1e-20, 1e20)))), "V0": V0,
               "a": any_magnitude(rng), "m": any_magnitude(rng)}
        yield {"E": rng.choice((not_positive(rng), 1e-19)), "V0": rng.choice((not_positive(rng), 2e-19)),
               "a": rng.choice((not_positive(rng), 5e-10)), "m": rng.choice((not_positive(rng), 9.1e-31))}


LONG_PHASE = 2 ** 16          # from here on the program forms k a from the inputs as typed


def barrier_transmission(x):
    E, V0, a, m = x["E"], x["V0"], x["a"], x["m"]
    if not positive(E, V0, a, m):
        raise Domain("E, V0, a, m > 0")
    if E == V0:
        u = m * a ** 2 * V0 / (2 * C.hbar ** 2)
        return {"T": 1 / (1 + u), "R": u / (1 + u), "kappa_a": 0, "regime": "E = V0"}
    x_ = mp.sqrt(2 * m * abs(V0 - E)) / C.hbar * a
    if E < V0:
        regime, kappa_a = "tunnelling (E < V0)", x_
        if x_ > 10 ** 5:
            return {"T": mpf(0), "R": mpf(1), "kappa_a": kappa_a, "regime": regime}
        u = V0 ** 2 * mp.sinh(x_) ** 2 / (4 * E * (V0 - E))
    else:
        regime, kappa_a = "over the barrier (E > V0)", 0
        # A phase of which no run of the program's most bits holds a unit:
        # R, where its digits show sin(k a), is refused.
        if x_ > MOST_PHASE and V0 ** 2 / (4 * E * (E - V0)) > SUBNORMAL:
            raise NeedsMoreDigits("a phase k a beyond the most bits")
        # sin(k a) needs k a to its last unit: carry the digits of its size,
        # hbar among them (h is exact), and the inputs as typed.
        with mp.workdps(60 + max(0, int(mp.log10(x_)))):
            E, V0, a, m = [at_digits(v) for v in (E, V0, a, m)]
            hbar = mpf("6.62607015e-34") / (2 * mp.pi)
            x_ = mp.sqrt(2 * m * (E - V0)) / hbar * a
            u = V0 ** 2 * mp.sin(x_) ** 2 / (4 * E * (E - V0))
    return {"T": 1 / (1 + u), "R": u / (1 + u), "kappa_a": kappa_a, "regime": regime}


def wkb_field_emission_inputs(rng):
    while True:
        yield {"W": any_magnitude(rng), "F": any_magnitude(rng)}
        yield {"W": rng.uniform(1.0, 10.0) * 1.602176634e-19, "F": rng.log_uniform(1e6, 1e12)}
        yield {"W": rng.log_uniform(1e-25, 1e-15), "F": rng.log_uniform(1e-300, 1e300)}
        yield {"W": rng.log_uniform(1e200, 1.7e308), "F": rng.log_uniform(1e200, 1.7e308)}
        yield {"W": rng.log_uniform(5e-324, 1e-200), "F": rng.log_uniform(5e-324, 1e-250)}
        yield {"W": rng.choice((not_positive(rng), 7.2e-19)), "F": rng.choice((not_positive(rng), 5e9))}


def wkb_field_emission(x):
    W, F = x["W"], x["F"]
    if not positive(W, F):
        raise Domain("W > 0, F > 0")
    exponent = 4 * mp.sqrt(2 * C.m_e) * W ** mpf(1.5) / (3 * C.e * C.hbar * F)
    T = mp.exp(-exponent) if exponent < 10 ** 5 else mpf(0)
    width = W / (C.e * F)
    return {"exponent": exponent, "T": T, "log10_T": -exponent / mp.log(10), "width": width,
            "width_nm": width * 10 ** 9}


CASES = [
    Case("infinite_well_levels", infinite_well_levels_inputs, infinite_well_levels, pairs=[("m", "L"), ("L", "m")]),
    Case("infinite_well_transition", infinite_well_transition_inputs, infinite_well_transition,
         pairs=[("m", "L"), ("L", "m")]),
    Case("infinite_well_probability", probability_inputs_and_narrow, infinite_well_probability,
         pinned=[{"n": 1, "L": typed("1 nm"), "x1": typed("0.5 nm"),        # a difference of typed inputs
                  "x2": typed("0.5000002 nm")},                             # kept their doubles' rounding
                 {"n": 1, "L": typed("1 nm"), "x1": typed("0 nm"), "x2": typed("0.001 nm")}]),   # a - sin a
    Case("infinite_well_uncertainty", infinite_well_uncertainty_inputs, infinite_well_uncertainty),
    Case("harmonic_oscillator_levels", harmonic_oscillator_levels_inputs, harmonic_oscillator_levels,
         pairs=[("m", "omega"), ("omega", "m")]),
    Case("harmonic_oscillator_forbidden_probability", harmonic_oscillator_forbidden_probability_inputs,
         harmonic_oscillator_forbidden_probability, count=100),
    Case("finite_square_well", finite_square_well_inputs, finite_square_well,
         pairs=[("m", "a"), ("a", "m"), ("V0", "a"), ("a", "V0")]),
    Case("step_potential", step_inputs_and_just_above, step_potential,
         pinned=[{"E": typed("1.0000000000000000001 eV"), "V0": typed("1 eV")}]),   # E - V0 of typed decimals
    Case("barrier_transmission", barrier_inputs_and_just_above, barrier_transmission,
         pinned=[{"E": typed("1.00000000000000000001 eV"), "V0": typed("1 eV"), "a": typed("1 nm"),
                  "m": 9.1093837139e-31}],
         pairs=[("m", "a"), ("a", "m")]),
    Case("wkb_field_emission", wkb_field_emission_inputs, wkb_field_emission),
]


# The worst error, in u12, that a right program shows in each capability's answers:
# each output is its exact value rounded once to 12 digits (0.5); run.py fails a
# capability whose worst error passes its entry.
EXPECTED_U12 = {
    "infinite_well_levels": 0.5,
    "infinite_well_transition": 0.5,
    "infinite_well_probability": 0.5,
    "infinite_well_uncertainty": 0.5,
    "harmonic_oscillator_levels": 0.5,
    "harmonic_oscillator_forbidden_probability": 0.5,
    "finite_square_well": 0.5,
    "step_potential": 0.5,
    "barrier_transmission": 0.5,
    "wkb_field_emission": 0.5,
}
