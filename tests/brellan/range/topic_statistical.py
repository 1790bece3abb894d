"""Statistical physics over its whole accepted range."""
from harness import C, Case, Domain, mp, mpf, positive, typed

TINY, HUGE = 1e-300, 1e300
PI4_15 = mp.pi ** 4 / 15
ZETA3 = mp.zeta(3)
ZETA3_2 = mp.zeta(mpf(3) / 2)
# The roots of x = 5 (1 - e^-x) and x = 3 (1 - e^-x) other than 0.
WIEN_WAVELENGTH = 5 + mp.lambertw(-5 * mp.exp(-5)).real
WIEN_FREQUENCY = 3 + mp.lambertw(-3 * mp.exp(-3)).real
# Past this reduced energy e^-x is far below every double the outputs scale it by.
NEGLIGIBLE = mpf(10) ** 5


def temperature(rng):
    return rng.log_uniform(TINY, HUGE)


def refused_value(rng):
    """Zero or a negative value, for the refusals."""
    return rng.choice((0.0, -rng.log_uniform(TINY, HUGE), -1.0))


def reduced(energy, T):
    """E/(k T)."""
    return energy / (C.k_B * T)


def bose(x):
    """1/(e^x - 1) for x > 0."""
    return mp.exp(-x) if x > NEGLIGIBLE else 1 / mp.expm1(x)


def fermi(x):
    """1/(e^x + 1)."""
    if x > NEGLIGIBLE:
        return mpf(0)
    if x < -NEGLIGIBLE:
        return mpf(1)
    return 1 / (mp.exp(x) + 1)


# ----- blackbody radiation ---------------------------------------------------------

def at_reduced_energy(x, T):
    """The wavelength at which h c/(lam k T) is x."""
    return float(C.h * C.c / (C.k_B * T * x))


def planck_inputs(rng):
    while True:
        yield {"lam": rng.log_uniform(TINY, HUGE), "T": temperature(rng)}
        T = temperature(rng)
        yield {"lam": at_reduced_energy(mpf(rng.log_uniform(1e-12, 1e3)), T), "T": T}
        yield {"lam": at_reduced_energy(mpf(rng.uniform(690, 3500)), T), "T": T}
        yield {"lam": rng.log_uniform(1e58, 1e64), "T": temperature(rng)}
        yield rng.choice(({"lam": refused_value(rng), "T": T}, {"lam": 5e-7, "T": refused_value(rng)}))


def planck(x):
    lam, T = x["lam"], x["T"]
    if not positive(lam, T):
        raise Domain("lam > 0 and T > 0")
    xr = C.h * C.c / (lam * C.k_B * T)
    occupation = bose(xr)
    B = 2 * C.h * C.c ** 2 / lam ** 5 * occupation
    return {"B_lambda": B, "B_lambda_per_nm": B * mpf("1e-9"), "occupation": occupation, "x": xr}


def wien_inputs(rng):
    while True:
        yield {"T": temperature(rng)}
        yield {"T": temperature(rng)}
        yield {"T": temperature(rng)}
        yield {"T": refused_value(rng)}


def wien(x):
    T = x["T"]
    if not positive(T):
        raise Domain("T > 0")
    b = C.h * C.c / (WIEN_WAVELENGTH * C.k_B)
    return {"lambda_max": b / T, "lambda_max_nm": b / T * 10 ** 9, "nu_max": WIEN_FREQUENCY * C.k_B * T / C.h,
            "b": b}


def stefan_inputs(rng):
    while True:
        yield {"T": temperature(rng), "emissivity": rng.log_uniform(TINY, 1.0), "A": rng.log_uniform(TINY, HUGE)}
        yield {"T": rng.log_uniform(1e50, 1e100), "emissivity": rng.log_uniform(1e-10, 1.0),
               "A": rng.log_uniform(TINY, 1e-100)}
        yield {"T": rng.log_uniform(1e-100, 1e-50), "emissivity": rng.log_uniform(1e-10, 1.0),
               "A": rng.log_uniform(1e100, HUGE)}
        yield {"T": temperature(rng), "emissivity": rng.choice((1.0, rng.above(1.0), 0.0, -0.5)),
               "A": rng.log_uniform(TINY, HUGE)}
        yield {"T": refused_value(rng), "emissivity": 0.5, "A": 1.0}
        yield {"T": 300.0, "emissivity": 0.5, "A": refused_value(rng)}


def stefan(x):
    T, e, A = x["T"], x["emissivity"], x["A"]
    if not (positive(T, A) and 0 < e <= 1):
        raise Domain("T, A > 0 and 0 < emissivity <= 1")
    M = e * C.sigma * T ** 4
    return {"sigma": C.sigma, "M": M, "P": M * A}


def photon_gas_inputs(rng):
    while True:
        yield {"T": temperature(rng)}
        yield {"T": rng.log_uniform(1e-80, 1e-50)}
        yield {"T": rng.log_uniform(1e75, 1e105)}
        yield {"T": refused_value(rng)}


def photon_gas(x):
    T = x["T"]
    if not positive(T):
        raise Domain("T > 0")
    kT = C.k_B * T
    u = mp.pi ** 2 / 15 * kT ** 4 / (C.hbar * C.c) ** 3
    n = 2 * ZETA3 / mp.pi ** 2 * (kT / (C.hbar * C.c)) ** 3
    return {"u": u, "n": n, "mean_E_eV": u / n / C.eV, "mean_E_over_kT": mp.pi ** 4 / (30 * ZETA3), "pressure": u / 3}


def planck_between(a, b):
    """The integral of t^3/(e^t - 1) from a to b (a < b <= inf), by quadrature
    of integrands scaled to order 1 (the quadrature's tolerance is absolute):
    below t = 1 in u = t/s with s = min(b, 1), above it as e^-a a^3 times an
    integral in s = t - a."""
    if b <= a:
        return mpf(0)
    if a < 1:
        s = min(b, 1)
        with mp.workdps(30):
            head = s ** 3 * mp.quad(lambda u: u * u * (s * u / mp.expm1(s * u)), [a / s, 1])
        return head + (planck_between(mpf(1), b) if b > 1 else 0)
    if a > NEGLIGIBLE:
        return mpf(0)
    width = b - a
    edges = sorted({mpf(0)} | {min(width, mpf(s)) for s in (1, 10, 60, 250)})
    with mp.workdps(30):
        scaled = mp.quad(lambda s: (1 + s / a) ** 3 * mp.exp(-s) / -mp.expm1(-a - s), edges)
    return mp.exp(-a) * a ** 3 * scaled


def below_fraction(x):
    """F(0 -> lambda) of the wavelength with h c/(lambda k T) = x."""
    if x < 1:
        return 1 - planck_between(mpf(0), x) / PI4_15
    return planck_between(x, mp.inf) / PI4_15


def band_inputs(rng):
    while True:
        T = temperature(rng)
        lams = sorted([rng.log_uniform(TINY, HUGE), rng.log_uniform(TINY, HUGE)])
        yield {"lam1": lams[0], "lam2": lams[1], "T": T}
        x1 = mpf(rng.log_uniform(1e-12, 1e3))
        lam1 = at_reduced_energy(x1, T)
        yield {"lam1": lam1, "lam2": at_reduced_energy(x1 / rng.log_uniform(1.0 + 1e-15, 1e4), T), "T": T}
        yield {"lam1": lam1, "lam2": rng.above(lam1), "T": T}
        lam1 = at_reduced_energy(mpf(rng.uniform(690, 800)), T)
        yield {"lam1": lam1, "lam2": rng.above(lam1, farthest=1.0), "T": T}
        yield {"lam1": 0.001, "lam2": 0.002, "T": rng.log_uniform(1e3, HUGE)}
        yield {"lam1": lam1, "lam2": rng.choice((lam1, lam1 / 2)), "T": T}
        yield {"lam1": refused_value(rng), "lam2": 1.0, "T": T}
        yield {"lam1": 1e-6, "lam2": 1e-5, "T": refused_value(rng)}


def band(x):
    lam1, lam2, T = x["lam1"], x["lam2"], x["T"]
    if not (0 < lam1 < lam2 and T > 0):
        raise Domain("0 < lam1 < lam2 and T > 0")
    x1 = C.h * C.c / (lam1 * C.k_B * T)
    x2 = C.h * C.c / (lam2 * C.k_B * T)
    F_band = planck_between(x2, x1) / PI4_15
    return {"F_band": F_band, "F_below_lam1": below_fraction(x1), "F_below_lam2": below_fraction(x2),
            "M_band": F_band * C.sigma * T ** 4}


# ----- occupations and levels -------------------------------------------------------------

def energy_pair(rng, T):
    """E and mu whose reduced difference spans small to large, either sign."""
    mu = rng.signed_log(TINY, HUGE)
    gap = rng.signed_log(1e-12, 1e3) * 1.380649e-23 * T
    return mu + gap, mu


def occupation_inputs(rng, above_only):
    while True:
        T = temperature(rng)
        E, mu = rng.signed_log(TINY, HUGE), rng.signed_log(TINY, HUGE)
        if above_only and E < mu:
            E, mu = mu, E
        yield {"E": E, "mu": mu, "T": T}
        E, mu = energy_pair(rng, T)
        if above_only and E < mu:
            E, mu = mu, E
        yield {"E": E, "mu": mu, "T": T}
        E = rng.signed_log(TINY, 1e-280)
        yield {"E": abs(E) if above_only else E, "mu": 0.0, "T": rng.log_uniform(TINY, 1e-280)}
        yield rng.choice(({"E": 1.0, "mu": rng.choice((1.0, 2.0)), "T": T},
                          {"E": 1.0, "mu": 0.0, "T": refused_value(rng)}))


def fermi_dirac(x):
    E, mu, T = x["E"], x["mu"], x["T"]
    if not positive(T):
        raise Domain("T > 0")
    xr = reduced(E - mu, T)
    return {"f": fermi(xr), "one_minus_f": fermi(-xr), "x": xr}


def bose_einstein(x):
    E, mu, T = x["E"], x["mu"], x["T"]
    if not (positive(T) and E > mu):
        raise Domain("T > 0 and E > mu")
    xr = reduced(E - mu, T)
    return {"n": bose(xr), "x": xr, "classical_limit": mp.exp(-xr) if xr < NEGLIGIBLE else mpf(0)}


def degeneracy(rng):
    return rng.choice((1, 1, 2, rng.log_int(1, 1000), rng.log_int(1, 10 ** 18), 2 ** 63 - 1))


def two_level_inputs(rng):
    # kT ln 2 at 300 K, and a gap of 48.5 kT at which Z rounds to 1.
    yield {"dE": 2.870978885078724e-21, "T": 300.0, "g0": 1, "g1": 1}
    yield {"dE": 6.69614765e-22, "T": 1.0, "g0": 1, "g1": 1}
    while True:
        T = temperature(rng)
        yield {"dE": rng.log_uniform(TINY, HUGE), "T": T, "g0": degeneracy(rng), "g1": degeneracy(rng)}
        yield {"dE": rng.log_uniform(1e-12, 800) * 1.380649e-23 * T, "T": T,
               "g0": degeneracy(rng), "g1": degeneracy(rng)}
        yield {"dE": rng.log_uniform(30, 60) * 1.380649e-23 * T, "T": T, "g0": 1, "g1": 1}
        yield {"dE": rng.log_uniform(600, 800) * 1.380649e-23 * T, "T": T,
               "g0": degeneracy(rng), "g1": degeneracy(rng)}
        yield rng.choice(({"dE": refused_value(rng), "T": T, "g0": 1, "g1": 1},
                          {"dE": 1e-21, "T": refused_value(rng), "g0": 1, "g1": 1},
                          {"dE": 1e-21, "T": 300.0, "g0": rng.choice((0, -1)), "g1": 1},
                          {"dE": 1e-21, "T": 300.0, "g0": 1, "g1": 0}))


def two_level(x):
    dE, T, g0, g1 = x["dE"], x["T"], x["g0"], x["g1"]
    if not (positive(dE, T) and g0 >= 1 and g1 >= 1):
        raise Domain("dE, T > 0 and g0, g1 >= 1")
    xr = reduced(dE, T)
    b = mp.exp(-xr) if xr < NEGLIGIBLE else mpf(0)
    Z = g0 + g1 * b
    p1 = g1 * b / Z
    p0 = g0 / Z
    return {"Z": Z, "p0": p0, "p1": p1, "ratio": mpf(g1) / g0 * b, "U_eV": dE * p1 / C.eV,
            "C_over_k": xr ** 2 * p0 * p1, "S_over_k": mp.log(g0) + mp.log1p(g1 * b / g0) + xr * p1}


# ----- gases -----------------------------------------------------------------------------

def thermal_wavelength(m, T):
    return C.h / mp.sqrt(2 * mp.pi * m * C.k_B * T)


def thermal_inputs(rng):
    while True:
        for _ in range(3):
            yield {"m": rng.log_uniform(TINY, HUGE), "T": temperature(rng)}
        yield rng.choice(({"m": refused_value(rng), "T": 300.0}, {"m": 1e-26, "T": refused_value(rng)}))


def thermal(x):
    m, T = x["m"], x["T"]
    if not positive(m, T):
        raise Domain("m > 0 and T > 0")
    lam = thermal_wavelength(m, T)
    return {"lambda_th": lam, "lambda_th_nm": lam * 10 ** 9, "n_Q": lam ** -3}


def fermi_energy(n, m):
    return C.hbar ** 2 * (3 * mp.pi ** 2 * n) ** (mpf(2) / 3) / (2 * m)


def fermi_half(eta, derivative=False):
    """F_1/2(eta), the integral of sqrt(t)/(1 + e^(t - eta)) dt from 0 to
    infinity, or its derivative in eta: for eta <= 0 as Gamma(3/2)
    (-Li_s(-e^eta)) with s = 3/2 or 1/2, above it by quadrature in t = u^2."""
    if eta <= 0:
        order = mpf(1) / 2 if derivative else mpf(3) / 2
        return -mp.gamma(mpf(3) / 2) * mp.re(mp.polylog(order, -mp.exp(eta)))
    if derivative:
        integrand = lambda u: 2 * u * u * fermi(u * u - eta) * fermi(eta - u * u)  # noqa: E731
    else:
        integrand = lambda u: 2 * u * u * fermi(u * u - eta)  # noqa: E731
    return mp.quad(integrand, [0, mp.sqrt(eta), mp.sqrt(eta + 120)])


ETA_LOW = fermi_half(mpf(-59))
ETA_HIGH = fermi_half(mpf(59))


def solve_eta(target):
    """The root of F_1/2(eta) = target: Newton steps at 20 digits from the
    classical or the degenerate limit, then findroot at 50 digits."""
    with mp.workdps(20):
        eta = mp.log(target / mp.gamma(mpf(3) / 2)) if target < 1 else (mpf(3) * target / 2) ** (mpf(2) / 3)
        for _ in range(100):
            step = (fermi_half(eta) - target) / fermi_half(eta, derivative=True)
            eta -= step
            if abs(step) < mpf("1e-12") * max(1, abs(eta)):
                break
    return mp.findroot(lambda e: fermi_half(e) - target, eta)


def degenerate_gas(rng):
    """A gas whose degeneracy n lambda^3 / 2 lies between the classical and
    the degenerate limits of the capability."""
    while True:
        m, T = rng.log_uniform(TINY, HUGE), temperature(rng)
        n = 2 * mpf(rng.log_uniform(1e-27, 300.0)) / thermal_wavelength(mpf(m), mpf(T)) ** 3
        if mpf(TINY) <= n <= mpf(HUGE):
            return {"n": float(n), "T": T, "m": m}


def fermi_gas_inputs(rng):
    while True:
        yield {"n": rng.log_uniform(TINY, HUGE), "T": temperature(rng), "m": rng.log_uniform(TINY, HUGE)}
        yield degenerate_gas(rng)
        yield degenerate_gas(rng)
        yield degenerate_gas(rng)
        yield degenerate_gas(rng)
        yield rng.choice(({"n": refused_value(rng), "T": 300.0, "m": 9.1093837139e-31},
                          {"n": 1e28, "T": refused_value(rng), "m": 9.1093837139e-31},
                          {"n": 1e28, "T": 1e5, "m": refused_value(rng)}))


def fermi_gas(x):
    n, T, m = x["n"], x["T"], x["m"]
    if not positive(n, T, m):
        raise Domain("n, T, m > 0")
    kT = C.k_B * T
    E_F = fermi_energy(n, m)
    if kT < mpf("0.02") * E_F:
        raise Domain("T >= 0.02 T_F")
    target = n * thermal_wavelength(m, T) ** 3 / 2 * mp.sqrt(mp.pi) / 2
    if not ETA_LOW < target < ETA_HIGH:
        raise Domain("|mu/kT| < 59")
    eta = solve_eta(target)
    mu = eta * kT
    return {"mu_eV": mu / C.eV, "eta": eta, "E_F_eV": E_F / C.eV, "mu_over_EF": mu / E_F, "T_over_TF": kT / E_F}


def fermi_sphere_outputs(n):
    k_F = (3 * mp.pi ** 2 * n) ** (mpf(1) / 3)
    E_F = C.hbar ** 2 * k_F ** 2 / (2 * C.m_e)
    return k_F, E_F


def free_electrons_inputs(rng):
    while True:
        yield {"n": rng.log_uniform(TINY, HUGE)}
        yield {"n": rng.log_uniform(HUGE, 1.7e308)}
        yield {"n": rng.log_uniform(TINY, HUGE)}
        yield {"n": refused_value(rng)}


def free_electrons(x):
    n = x["n"]
    if not positive(n):
        raise Domain("n > 0")
    k_F, E_F = fermi_sphere_outputs(n)
    return {"E_F_eV": E_F / C.eV, "E_F": E_F, "T_F": E_F / C.k_B, "k_F": k_F, "v_F": C.hbar * k_F / C.m_e}


def metal_inputs(rng):
    while True:
        yield {"rho": rng.log_uniform(TINY, HUGE), "M": rng.log_uniform(TINY, HUGE), "z": rng.randint(1, 8)}
        yield {"rho": rng.log_uniform(1e200, HUGE), "M": rng.log_uniform(1e100, HUGE), "z": rng.randint(1, 8)}
        yield {"rho": rng.log_uniform(TINY, 1e-200), "M": rng.log_uniform(TINY, 1e-100), "z": rng.randint(1, 8)}
        yield {"rho": rng.log_uniform(TINY, HUGE), "M": rng.log_uniform(TINY, HUGE), "z": rng.randint(1, 8)}
        yield rng.choice(({"rho": refused_value(rng), "M": 0.063546, "z": 1},
                          {"rho": 8960.0, "M": refused_value(rng), "z": 1},
                          {"rho": 8960.0, "M": 0.063546, "z": rng.choice((0, 9))}))


def metal(x):
    rho, M, z = x["rho"], x["M"], x["z"]
    if not (positive(rho, M) and 1 <= z <= 8):
        raise Domain("rho, M > 0 and 1 <= z <= 8")
    n = z * rho * C.N_A / M
    k_F, E_F = fermi_sphere_outputs(n)
    return {"n": n, "E_F_eV": E_F / C.eV, "T_F": E_F / C.k_B, "v_F": C.hbar * k_F / C.m_e}


def bec_inputs(rng):
    while True:
        yield {"n": rng.log_uniform(TINY, HUGE), "m": rng.log_uniform(TINY, HUGE)}
        yield {"n": rng.log_uniform(TINY, HUGE), "m": rng.log_uniform(TINY, HUGE)}
        yield {"n": rng.log_uniform(TINY, HUGE), "m": rng.log_uniform(TINY, HUGE)}
        yield rng.choice(({"n": refused_value(rng), "m": 1.443e-25}, {"n": 1e20, "m": refused_value(rng)}))


def bec(x):
    n, m = x["n"], x["m"]
    if not positive(n, m):
        raise Domain("n > 0 and m > 0")
    T_c = 2 * mp.pi * C.hbar ** 2 / (m * C.k_B) * (n / ZETA3_2) ** (mpf(2) / 3)
    return {"T_c": T_c, "lambda_c": (ZETA3_2 / n) ** (mpf(1) / 3), "n_lambda3": ZETA3_2}


# ----- solids ------------------------------------------------------------------------------

def solid_inputs(rng, theta, limit):
    while True:
        yield {theta: rng.log_uniform(TINY, HUGE), "T": temperature(rng)}
        T = temperature(rng)
        yield {theta: min(T * rng.log_uniform(1e-12, limit), 1.7e308), "T": T}
        yield {theta: T * rng.choice((1.0, 300.0, 600.0, rng.above(600.0), 709.0, 710.0)), "T": T}
        yield {theta: rng.log_uniform(TINY, HUGE), "T": temperature(rng)}
        yield rng.choice(({theta: refused_value(rng), "T": T}, {theta: 300.0, "T": refused_value(rng)}))


def einstein(x):
    theta, T = x["theta_E"], x["T"]
    if not positive(theta, T):
        raise Domain("theta_E > 0 and T > 0")
    xr = theta / T
    if xr > NEGLIGIBLE:
        n = C_k = S = mpf(0)
    else:
        n = 1 / mp.expm1(xr)
        C_k = xr ** 2 * mp.exp(xr) / mp.expm1(xr) ** 2
        S = xr * n - (mp.log(-mp.expm1(-xr)) if xr < 1 else mp.log1p(-mp.exp(-xr)))
    U = C.k_B * theta * (n + mpf(1) / 2) / C.eV
    return {"n_mean": n, "U_eV": U, "C_over_k": C_k, "C_molar": 3 * C.R * C_k, "S_over_k": S}


def debye(x):
    T, theta = x["T"], x["theta_D"]
    if not positive(T, theta):
        raise Domain("T > 0 and theta_D > 0")
    xr = theta / T
    # The exact quotient decides, a hair above 600 whose double is 600 too.
    if theta > 600 * T:
        raise Domain("theta_D/T <= 600")
    # In u = t/x, with the integrand scaled to order 1 (the quadrature's
    # tolerance is absolute): x^3 times the integral of u^2 (x u)^2 e^(x u)/(e^(x u) - 1)^2.
    with mp.workdps(30):
        scaled = mp.quad(lambda u: u * u * (xr * u) ** 2 * mp.exp(xr * u) / mp.expm1(xr * u) ** 2,
                         [0, min(1 / xr, 1), 1])
    integral = xr ** 3 * scaled
    ratio = 3 * (T / theta) ** 3 * integral
    return {"C_molar": 3 * C.R * ratio, "C_over_3R": ratio, "debye_integral": integral}


def debye_inputs(rng):
    for x in solid_inputs(rng, "theta_D", 600.0):
        yield {"T": x["T"], "theta_D": x["theta_D"]}


CASES = [
    Case("planck_spectral_radiance", planck_inputs, planck, pairs=[("lam", "T"), ("T", "lam")]),
    Case("wien_peak", wien_inputs, wien, pinned=[{"T": 5.674786125939867e+307}]),
    Case("stefan_boltzmann", stefan_inputs, stefan,
         pinned=[{"T": 1000.0, "emissivity": 1e-310, "A": 1.0}], pairs=[("A", "emissivity")]),
    Case("photon_gas", photon_gas_inputs, photon_gas),
    Case("blackbody_band_fraction", band_inputs, band),
    Case("fermi_dirac_occupation", lambda rng: occupation_inputs(rng, False), fermi_dirac,
         pinned=[{"E": typed("5.1e-300 eV"), "T": typed("300 K"), "mu": typed("5.0 eV")}]),
    Case("bose_einstein_occupation", lambda rng: occupation_inputs(rng, True), bose_einstein),
    Case("two_level_thermodynamics", two_level_inputs, two_level),
    Case("thermal_de_broglie_wavelength", thermal_inputs, thermal,
         pinned=[{"m": 1e100, "T": 1e100}], pairs=[("m", "T"), ("T", "m")]),
    Case("fermi_gas_chemical_potential", fermi_gas_inputs, fermi_gas, count=150),
    Case("fermi_energy_free_electrons", free_electrons_inputs, free_electrons),
    Case("fermi_energy_metal", metal_inputs, metal),
    Case("bec_critical_temperature", bec_inputs, bec,
         pinned=[{"n": 1e-308, "m": 1.443e-25}]),
    Case("einstein_oscillator", lambda rng: solid_inputs(rng, "theta_E", 1e4), einstein),
    Case("debye_heat_capacity", debye_inputs, debye,
         pinned=[{"T": 1.0240605661470227e+192, "theta_D": 6.144363396882136e+194}]),   # 600 + 5e-15: refused
]


# The worst error, in u12, that a right program shows in each capability's judged
# answers (run.py prints it beside the measured one; the gate is one u12): 0.5 where
# an answer is its value rounded to 12 digits, more where a step the digits shown
# depend on is conditioned (the largest seen over three series, rounded up).
EXPECTED_U12 = {
    "planck_spectral_radiance": 0.6,                    # e^-x with x formed in doubles
    "wien_peak": 0.52,
    "stefan_boltzmann": 0.5,
    "photon_gas": 0.5,
    "blackbody_band_fraction": 0.52,
    "fermi_dirac_occupation": 0.5,
    "bose_einstein_occupation": 0.5,
    "two_level_thermodynamics": 0.56,                   # e^-x with x formed in doubles
    "thermal_de_broglie_wavelength": 0.5,
    "fermi_gas_chemical_potential": 0.52,
    "fermi_energy_free_electrons": 0.52,
    "fermi_energy_metal": 0.52,
    "bec_critical_temperature": 0.52,
    "einstein_oscillator": 0.52,
    "debye_heat_capacity": 0.5,
}
