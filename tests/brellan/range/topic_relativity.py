"""Special relativity over its whole accepted range."""
import decimal
import math

from harness import C, Case, Domain, Typed, mp, mpf, nudged, typed

C_DOUBLE = 299792458.0
V_TOP = math.nextafter(C_DOUBLE, 0.0)     # the fastest speed below c
DBL_MAX = 1.7976931348623157e308


def pick(rng, *draws):
    """One of the draws (functions of no arguments), chosen evenly."""
    return rng.choice(draws)()


def speed(rng):
    """A speed in [0, c): every decade, the approach to c, and fixed points."""
    return pick(rng,
                lambda: rng.log_uniform(1e-300, V_TOP),
                lambda: rng.log_uniform(1e-300, V_TOP),
                lambda: min(rng.below(C_DOUBLE), V_TOP),
                lambda: rng.choice((0.0, V_TOP, 0.6 * C_DOUBLE, 2.99792458, 1.0)))


def bad_speed(rng):
    """A speed outside [0, c)."""
    return pick(rng,
                lambda: -rng.log_uniform(1e-300, 1e300),
                lambda: rng.above(C_DOUBLE, 1e-16, 10.0),
                lambda: C_DOUBLE)


def magnitude(rng, lo=1e-300, hi=1e300):
    return rng.log_uniform(lo, hi)


def beta_of(v):
    return v / C.c


def root_one_minus(beta):
    """sqrt(1 - beta^2) = 1/gamma."""
    return mp.sqrt((1 - beta) * (1 + beta))


def gamma_minus_one(beta):
    s = root_one_minus(beta)
    return beta ** 2 / (s * (1 + s))


def check_speed(v):
    if v < 0 or v >= C.c:
        raise Domain("0 <= v < c")


# ----- Lorentz factor, time dilation, length contraction ------------------------

def lorentz_factor_inputs(rng):
    while True:
        yield {"v": rng.log_uniform(1e-300, 2.99792457e8)}
        yield {"v": rng.below(2.99792458e8)}
        yield {"v": 0.0}
        if rng.random() < 0.1:               # the fastest speeds below c, c itself
            yield {"v": nudged(C_DOUBLE, -rng.randint(0, 4))}
        if rng.random() < 0.3:
            yield {"v": bad_speed(rng)}


def lorentz_factor(x):
    v = x["v"]
    check_speed(v)
    beta = beta_of(v)
    return {"gamma": 1 / root_one_minus(beta), "beta": beta, "gamma_minus_1": gamma_minus_one(beta)}


def proper_inputs(name):
    def inputs(rng):
        while True:
            x = magnitude(rng)
            if rng.random() < 0.05:
                x = rng.choice((DBL_MAX, 1e308, -x, 0.0))
            v = speed(rng) if rng.random() < 0.9 else bad_speed(rng)
            yield {name: x, "v": v}
    return inputs


def proper_and_beta(x, name):
    """The proper time or length `name` and beta = v/c, or Domain."""
    if x[name] <= 0:
        raise Domain(f"{name} > 0")
    check_speed(x["v"])
    return x[name], beta_of(x["v"])


def time_dilation(x):
    t0, beta = proper_and_beta(x, "t0")
    return {"t": t0 / root_one_minus(beta), "gamma": 1 / root_one_minus(beta),
            "difference": t0 * gamma_minus_one(beta)}


def length_contraction(x):
    L0, beta = proper_and_beta(x, "L0")
    s = root_one_minus(beta)
    return {"L": L0 * s, "gamma": 1 / s, "shortening": L0 * beta ** 2 / (1 + s)}


# ----- Rest energy, energy and momentum -------------------------------------------

def mass(rng):
    if rng.random() < 0.05:
        return rng.choice((0.0, -rng.log_uniform(1e-300, 1e300), DBL_MAX))
    return magnitude(rng)


def rest_energy_inputs(rng):
    while True:
        yield {"m": mass(rng)}


def rest_energy(x):
    m = x["m"]
    if m <= 0:
        raise Domain("m > 0")
    E = m * C.c ** 2
    return {"E": E, "E_MeV": E / C.MeV, "E_kWh": E / 3600000}


def momentum_energy_inputs(rng):
    while True:
        yield {"m": mass(rng), "v": speed(rng) if rng.random() < 0.9 else bad_speed(rng)}


def relativistic_momentum_energy(x):
    m, v = x["m"], x["v"]
    if m <= 0:
        raise Domain("m > 0")
    check_speed(v)
    beta = beta_of(v)
    gamma = 1 / root_one_minus(beta)
    E0 = m * C.c ** 2
    p = gamma * m * v
    K = gamma_minus_one(beta) * E0
    return {"p": p, "E": gamma * E0, "K": K, "E0": E0, "gamma": gamma,
            "E_MeV": gamma * E0 / C.MeV, "K_MeV": K / C.MeV, "pc_MeV": p * C.c / C.MeV}


def mass_and(name, natural, spread):
    """Inputs of a mass and `name`: every decade, within `spread` of its
    natural size natural(m) either way (m c, m c^2), zero, and negatives."""
    def inputs(rng):
        while True:
            m = mass(rng)
            x = pick(rng,
                     lambda: magnitude(rng),
                     lambda: natural(m) * rng.log_uniform(1 / spread, spread),
                     lambda: 0.0,
                     lambda: -magnitude(rng) if rng.random() < 0.3 else magnitude(rng))
            yield {"m": m, name: x if math.isfinite(x) else DBL_MAX}
    return inputs


def relativistic_energy_from_momentum(x):
    m, p = x["m"], x["p"]
    if m <= 0:
        raise Domain("m > 0")
    if p < 0:
        raise Domain("p >= 0")
    mc2 = m * C.c ** 2
    pc = p * C.c
    E = mp.sqrt(pc ** 2 + mc2 ** 2)
    return {"E": E, "K": pc ** 2 / (E + mc2), "v": pc * C.c / E, "beta": pc / E,
            "gamma": E / mc2, "E_MeV": E / C.MeV, "K_MeV": pc ** 2 / (E + mc2) / C.MeV}




def relativistic_speed_from_kinetic_energy(x):
    m, K = x["m"], x["K"]
    if m <= 0 or K < 0:
        raise Domain("m > 0 and K >= 0")
    mc2 = m * C.c ** 2
    pc = mp.sqrt(K * (K + 2 * mc2))
    beta = pc / (K + mc2)
    return {"v": beta * C.c, "beta": beta, "gamma": 1 + K / mc2, "p": pc / C.c, "pc_MeV": pc / C.MeV}


# ----- Velocity addition, Doppler shift, aberration -----------------------------

def signed_speed(rng, top=V_TOP):
    return rng.choice((-1.0, 1.0)) * pick(rng,
                                          lambda: rng.log_uniform(1e-300, top),
                                          lambda: min(rng.below(C_DOUBLE), top),
                                          lambda: rng.choice((0.0, top, 0.5 * C_DOUBLE)))


def velocity_addition_inputs(rng):
    while True:
        v = signed_speed(rng)
        u = pick(rng,
                 lambda: signed_speed(rng, C_DOUBLE),
                 lambda: rng.choice((-C_DOUBLE, C_DOUBLE)),
                 lambda: -v * (1.0 + rng.choice((-1.0, 1.0)) * rng.log_uniform(1e-16, 1e-1)),  # u' near -v
                 lambda: -v)
        if rng.random() < 0.05:
            u = rng.choice((-1.0, 1.0)) * rng.above(C_DOUBLE, 1e-16, 10.0)
        if rng.random() < 0.05:
            v = rng.choice((-1.0, 1.0)) * rng.choice((C_DOUBLE, rng.above(C_DOUBLE, 1e-16, 10.0)))
        yield {"u_prime": u, "v": v}


def relativistic_velocity_addition(x):
    u1, v = x["u_prime"], x["v"]
    if abs(u1) > C.c:
        raise Domain("|u'| <= c")
    if abs(v) >= C.c:
        raise Domain("|v| < c")
    u = (u1 + v) / (1 + u1 * v / C.c ** 2)
    return {"u": u, "beta": u / C.c}


def doppler_inputs(rng):
    while True:
        f = magnitude(rng)
        if rng.random() < 0.05:
            f = rng.choice((0.0, -f, DBL_MAX))
        v = speed(rng) if rng.random() < 0.92 else bad_speed(rng)
        yield {"f": f, "v": v, "motion": rng.choice(("approaching", "receding"))}


def relativistic_doppler(x):
    f, v = x["f"], x["v"]
    if f <= 0:
        raise Domain("f > 0")
    check_speed(v)
    with mp.workdps(700):      # z = 1/ratio - 1 is a difference down to 1e-309
        squared = (C.c + v) / (C.c - v)
        ratio = mp.sqrt(squared if x["motion"] == "approaching" else 1 / squared)
        return {"f_obs": f * ratio, "ratio": ratio, "z": 1 / ratio - 1}


def aberration_inputs(rng):
    while True:
        theta = pick(rng,
                     lambda: rng.uniform(0.0, math.pi),
                     lambda: rng.log_uniform(1e-300, math.pi),
                     lambda: math.pi - rng.log_uniform(1e-16, 1.0),
                     lambda: rng.choice((0.0, math.pi, math.pi / 2)))
        if rng.random() < 0.05:
            theta = rng.choice((-rng.log_uniform(1e-300, 10.0), math.nextafter(math.pi, 4.0), 4.0))
        v = signed_speed(rng)
        if rng.random() < 0.05:
            v = rng.choice((-1.0, 1.0)) * rng.choice((C_DOUBLE, rng.above(C_DOUBLE, 1e-16, 10.0)))
        yield {"theta": theta, "v": v}


def relativistic_aberration(x):
    theta, v = x["theta"], x["v"]
    # The edge is pi itself: "180 deg" is pi exactly, and the double of pi
    # lies below it.
    if theta < 0 or theta > mp.pi:
        raise Domain("0 <= theta <= pi")
    if abs(v) >= C.c:
        raise Domain("|v| < c")
    beta = beta_of(v)
    gamma = 1 / root_one_minus(beta)
    with mp.workdps(700):      # 1 - beta cos(theta) near 0
        # By the half angles, tan(theta'/2) = sqrt((1 + beta)/(1 - beta)) tan(theta/2):
        # for theta in [0, pi] both parts are >= 0, so 180 degrees gives +pi
        # (the sine of pi itself, of either sign at any precision, does not enter).
        half = theta / 2
        prime = 2 * mp.atan2(mp.sqrt(1 + beta) * mp.sin(half), mp.sqrt(1 - beta) * mp.cos(half))
        factor = gamma * (1 - beta * mp.cos(theta))
        return {"theta_prime": prime, "theta_prime_deg": mp.degrees(prime), "doppler_factor": factor}


# ----- Spacetime interval ---------------------------------------------------------

def interval_inputs(rng):
    while True:
        dt = rng.choice((-1.0, 1.0)) * magnitude(rng)
        light = abs(dt) * C_DOUBLE           # dx of a lightlike pair
        dx = pick(rng,
                  lambda: rng.choice((-1.0, 1.0)) * magnitude(rng),
                  lambda: rng.choice((-1.0, 1.0)) * light * (1.0 + rng.signed_log(1e-16, 1.0)),
                  lambda: light,
                  lambda: 0.0)
        if not math.isfinite(dx):
            dx = DBL_MAX
        if rng.random() < 0.1:
            dt = rng.choice((0.0, DBL_MAX, -DBL_MAX))
        if rng.random() < 0.03:
            dt, dx = 0.0, 0.0
        yield {"dt": dt, "dx": dx}


TIME_UNITS = (("s", "1"), ("ms", "0.001"), ("ns", "1e-9"), ("yr", "31557600"))


def lightlike_typed(rng):
    """A nearly lightlike interval typed: dt a decimal in a unit of time, dx
    the distance light covers in it moved by a hair (down to 1e-40 of it)
    either way, typed to as many digits; c dt - dx cancels to the hair."""
    unit, factor = rng.choice(TIME_UNITS)
    dt = rng.decimal_text(rng.uniform(-3.0, 3.0))
    with decimal.localcontext() as context:
        context.prec = 90
        light = decimal.Decimal(dt) * decimal.Decimal(factor) * 299792458
        hair = rng.choice((-1, 1)) * rng.randint(1, 99) * decimal.Decimal(10) ** -rng.randint(2, 42)
        dx = light * (1 + hair)
        return {"dt": Typed(dt, unit, factor), "dx": Typed(format(dx, "f"), "m", "1")}


def lightlike_doubles(rng):
    """A nearly lightlike interval of two JSON doubles: dx the double nearest
    c dt, or a few ulps from it (the doubles are exact: c dt - dx is a
    number their digits decide)."""
    dt = rng.choice((-1.0, 1.0)) * rng.log_uniform(1e-12, 1e12)
    dx = nudged(float(abs(mpf(dt)) * C.c), rng.randint(-3, 3))
    return {"dt": dt, "dx": dx * rng.choice((-1.0, 1.0))}


def interval_inputs_and_cancelling(rng):
    draws = interval_inputs(rng)
    while True:
        yield next(draws)
        if rng.random() < 0.3:
            yield lightlike_typed(rng)
            yield lightlike_doubles(rng)


def spacetime_interval(x):
    a, b = C.c * abs(x["dt"]), abs(x["dx"])
    if a == 0 and b == 0:
        raise Domain("distinct events")
    if abs(a - b) <= mpf("1e-12") * (a + b):
        return {"s2": 0, "nature": "lightlike", "tau": 0, "proper_length": 0}
    s2 = (a - b) * (a + b)
    if s2 > 0:
        return {"s2": s2, "nature": "timelike", "tau": mp.sqrt(s2) / C.c, "proper_length": 0}
    return {"s2": s2, "nature": "spacelike", "tau": 0, "proper_length": mp.sqrt(-s2)}


# ----- Invariant mass and fixed-target collisions ---------------------------------

def unit(d):
    n = math.hypot(*d)
    return [c / n for c in d]


def direction(rng):
    while True:
        d = [rng.gauss(0.0, 1.0) for _ in range(3)]
        if math.hypot(*d) > 1e-3:
            return unit(d)


def particle(rng, scale, toward=None):
    """(E, p) of a particle with momentum magnitude about `scale`, along `toward` or anywhere."""
    p = scale * rng.log_uniform(1e-3, 1e3)
    m = pick(rng,
             lambda: 0.0,
             lambda: p * rng.log_uniform(1e-20, 1e20),
             lambda: p * rng.log_uniform(1e-3, 1e3))
    d = toward or direction(rng)
    if rng.random() < 0.3:                   # along an axis: exact components
        d = [0.0, 0.0, 0.0]
        d[rng.randrange(3)] = rng.choice((-1.0, 1.0))
    vec = [p * c for c in d]
    E = float(mp.sqrt(mpf(m) ** 2 + sum(mpf(c) ** 2 for c in vec)))
    return E, vec


def invariant_mass_inputs(rng):
    while True:
        scale = magnitude(rng, 1e-200, 1e200) if rng.random() < 0.8 else rng.choice((1e300, 1e-300, 1e307))
        E1, p1 = particle(rng, scale)
        shape = rng.random()
        if shape < 0.3 and any(p1):          # back to back, or exactly opposite
            E2, p2 = particle(rng, scale, unit([-c for c in p1]))
            if rng.random() < 0.5:
                p2 = [-c for c in p1]
                E2 = E1 if rng.random() < 0.5 else max(E2, math.hypot(*p2))
        elif shape < 0.5 and any(p1):        # the same direction
            E2, p2 = particle(rng, scale, unit(p1))
        else:
            E2, p2 = particle(rng, scale)
        if not all(math.isfinite(z) for z in (E1, E2, *p1, *p2)):
            continue
        if rng.random() < 0.05:              # outside the domain
            E1 = rng.choice((0.0, -E1, E1 * 0.5 if any(p1) else -1.0))
        yield {"E1": E1, "p1": p1, "E2": E2, "p2": p2}


def invariant_mass(x):
    def norm(p):
        return mp.sqrt(sum(c ** 2 for c in p))
    for E, p in ((x["E1"], x["p1"]), (x["E2"], x["p2"])):
        if E <= 0 or E < norm(p) * (1 - mpf("1e-12")):
            raise Domain("E >= |p| for each particle")
    with mp.workdps(700):      # M^2 = E^2 - P^2 is a difference down to 1e-600 of E^2
        E = x["E1"] + x["E2"]
        P = norm([a + b for a, b in zip(x["p1"], x["p2"])])
        M2 = E ** 2 - P ** 2
        if M2 <= 0:
            raise Domain("a positive invariant mass")
        M = mp.sqrt(M2)
        out = {"M": M, "P": P, "beta_cm": P / E, "gamma_cm": E / M}
    return out


def fixed_target_inputs(rng):
    while True:
        m2 = magnitude(rng)
        m1 = pick(rng, lambda: 0.0, lambda: magnitude(rng), lambda: m2 * rng.log_uniform(1e-10, 1e10))
        E1 = pick(rng,
                  lambda: m1,
                  lambda: m1 * rng.above(1.0, 1e-16, 1e-1) if m1 else magnitude(rng),
                  lambda: m1 + magnitude(rng),
                  lambda: max(m1, magnitude(rng)))
        if not math.isfinite(E1):
            E1 = DBL_MAX
        if rng.random() < 0.05:              # outside the domain
            m1, E1, m2 = rng.choice(((-m1 - 1.0, E1, m2), (m1, E1, 0.0), (m1, E1, -m2), (m1 + 1.0, m1 * 0.5, m2),
                                      (0.0, 0.0, m2)))
        yield {"m1": m1, "E1": E1, "m2": m2}


def fixed_target_cm_energy(x):
    m1, E1, m2 = x["m1"], x["E1"], x["m2"]
    if m1 < 0 or m2 <= 0 or E1 < m1 or E1 <= 0:
        raise Domain("E1 >= m1 >= 0, m2 > 0")
    with mp.workdps(700):      # the available energy is a difference down to 1e-600 of sqrt(s)
        root = mp.sqrt(m1 ** 2 + m2 ** 2 + 2 * E1 * m2)
        p = mp.sqrt(E1 ** 2 - m1 ** 2)
        return {"sqrt_s": root, "available": root - m1 - m2, "beta_cm": p / (E1 + m2),
                "gamma_cm": (E1 + m2) / root}


CASES = [
    Case("lorentz_factor", lorentz_factor_inputs, lorentz_factor,
         pinned=[{"v": typed("1079252840 km/h")},        # km/h's factor 1000/3600 read as its double's decimal
                 {"v": typed("0." + "9" * 36 + " c")},     # 1 - beta formed at 40 digits: gamma 7.0710794167e17
                 {"v": typed("0." + "9" * 42 + " c")},     # refused "division by zero"
                 {"v": typed("0." + "9" * 58 + " c")},     # refused "must be smaller than c"
                 {"v": typed("0." + "9" * 60 + " c")},
                 {"v": typed("299792457." + "9" * 51 + " m/s")},
                 {"v": typed("0.9999999 c")}, {"v": typed("0.999999991 c")}, {"v": typed("299792457.99 m/s")},
                 {"v": 299792457.99999994},               # the double one ulp below c
                 {"v": typed("0.99999999999999999 c")},     # below c, though its double in m/s is c
                 {"v": typed("1e-400 m/s")},
                 {"v": 3.101749919001241e-152}]),           # gamma - 1 below the normal doubles
    Case("time_dilation", proper_inputs("t0"), time_dilation,
         pinned=[{"t0": typed("2.1969811 us"), "v": typed("0.9999999 c")}], pairs=[("t0", "v")]),
    Case("length_contraction", proper_inputs("L0"), length_contraction,
         pinned=[{"L0": typed("1 m"), "v": typed("0.9999999999 c")}], pairs=[("L0", "v")]),
    Case("rest_energy", rest_energy_inputs, rest_energy,
         pinned=[{"m": typed("5e-324 kg")}, {"m": typed("1e400 kg")}, {"m": typed("1.7976931348623157e308 Gg")}]),
    Case("relativistic_momentum_energy", momentum_energy_inputs, relativistic_momentum_energy,
         pinned=[{"m": typed("1 kg"), "v": typed("17987547470 m/min")},   # m/min's factor 1/60 read as a double
                 {"m": 1e-315, "v": 179875474.8},
                 {"m": typed("1.67262192595e-27 kg"), "v": typed("0.999999991 c")},
                 {"m": typed("1.7e308 kg"), "v": typed("1e-306 m/s")}],   # beta below the normal doubles
         pairs=[("m", "v")]),
    Case("relativistic_energy_from_momentum", mass_and("p", lambda m: m * C_DOUBLE, 1e20),
         relativistic_energy_from_momentum, pairs=[("m", "p"), ("p", "m")]),
    Case("relativistic_speed_from_kinetic_energy", mass_and("K", lambda m: m * C_DOUBLE ** 2, 1e30),
         relativistic_speed_from_kinetic_energy, pairs=[("m", "K"), ("K", "m")]),
    Case("relativistic_velocity_addition", velocity_addition_inputs, relativistic_velocity_addition),
    Case("relativistic_doppler", doppler_inputs, relativistic_doppler,
         pinned=[{"f": typed("1e9 Hz"), "v": typed("0.999999999 c"), "motion": "approaching"}]),
    Case("relativistic_aberration", aberration_inputs, relativistic_aberration,
         pinned=[{"theta": 1e-320, "v": 1.5e8}]),
    Case("spacetime_interval", interval_inputs_and_cancelling, spacetime_interval,
         pinned=[{"dt": typed("1 ms"), "dx": typed("299792.4581 m")},      # c dt - dx of two doubles: s2 -59.9584944579
                 {"dt": 0.001, "dx": 299792.458},                           # two exact doubles, nearly lightlike
                 {"dt": typed("1 s"), "dx": typed("5e-324 m")}], pairs=[("dt", "dx"), ("dx", "dt")]),
    Case("invariant_mass", invariant_mass_inputs, invariant_mass,
         pinned=[{"E1": typed("7.5e-321"), "p1": [typed("6e-321"), 0.0, 0.0],   # components below the normals,
                  "E2": typed("7.5e-321"), "p2": [typed("6e-321"), 0.0, 0.0]},  # read as subnormals: beta 0.79973
                 {"E1": typed("1e400"), "p1": [typed("6e399"), 0.0, 0.0],       # and beyond the doubles
                  "E2": typed("1e400"), "p2": [typed("-6e399"), 0.0, 0.0]}]),
    Case("fixed_target_cm_energy", fixed_target_inputs, fixed_target_cm_energy, pairs=[("E1", "m2")]),
]


# The worst error, in u12, that a right program shows in each capability's answers:
# each output is its exact value rounded once to 12 digits. run.py fails a
# capability whose worst error passes its entry.
EXPECTED_U12 = {
    "lorentz_factor": 0.5,
    "time_dilation": 0.5,
    "length_contraction": 0.5,
    "rest_energy": 0.5,
    "relativistic_momentum_energy": 0.5,
    "relativistic_energy_from_momentum": 0.5,
    "relativistic_speed_from_kinetic_energy": 0.5,
    "relativistic_velocity_addition": 0.5,
    "relativistic_doppler": 0.5,
    "relativistic_aberration": 0.5,
    "spacetime_interval": 0.5,
    "invariant_mass": 0.5,
    "fixed_target_cm_energy": 0.5,
}
