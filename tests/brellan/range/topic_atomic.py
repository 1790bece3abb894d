"""Photons and matter waves, the hydrogen atom and angular momentum over their
whole accepted range."""
import math
from fractions import Fraction

import mpmath

from harness import C, Case, Domain, mp, mpf, positive, typed


def hc():
    """h c at the working precision."""
    return C.h * C.c


C_PI = mp.pi               # the largest scattering angle: pi itself ("180 deg" is pi, its double below it)


# ----- photons and matter waves -----------------------------------------------

def photon_energy_inputs(rng):
    while True:
        yield {"lam": rng.log_uniform(1e-300, 1e300)}
        yield {"lam": rng.log_uniform(1e-12, 1e3)}
        yield {"lam": rng.choice((0.0, -5e-7, -1e300))}


def photon_energy(x):
    lam = x["lam"]
    if not lam > 0:
        raise Domain("lam > 0")
    E = hc() / lam
    return {"E": E, "E_eV": E / C.eV, "f": C.c / lam, "p": C.h / lam}


def photoelectric_inputs(rng):
    while True:
        lam = rng.log_uniform(1e-300, 1e300)
        E = float(hc() / mpf(lam))
        W = E * rng.log_uniform(1e-30, 1.0)
        yield {"lam": lam, "W": W if W > 0 else rng.log_uniform(1e-300, 1e300)}
        lam = rng.log_uniform(1e280, 1e300)                                   # a photon energy below the normal doubles
        yield {"lam": lam, "W": float(hc() / mpf(lam)) * rng.log_uniform(1e-6, 1.0)}
        yield {"lam": lam, "W": rng.log_uniform(1e-300, 1e300)}
        yield {"lam": lam, "W": E * (1.0 - rng.log_uniform(1e-16, 1e-6))}      # just above the threshold
        yield {"lam": lam, "W": E * (1.0 + rng.log_uniform(1e-16, 1e-10))}      # at the emission tolerance
        yield {"lam": rng.log_uniform(1e-9, 1e-6), "W": rng.log_uniform(1, 10) * 1.602176634e-19}
        yield {"lam": rng.choice((0.0, -1e-7, 5e-7)), "W": rng.choice((0.0, -1e-19, 1e-19))}


def threshold_typed(rng):
    """A wavelength typed in nm and a work function typed in eV just below the
    photon's energy: its decimal cut after 4 to 40 digits, so that E - W
    cancels to the digits cut, which the doubles of lam and W lose."""
    lam = rng.choice(("540", "250", "121.6", "1000", "400.5", "3.3"))
    with mp.workdps(80):
        E = hc() / (mpf(lam) * mpf("1e-9")) / C.eV
        digits = rng.randint(4, 40)
        W = mp.floor(E * mpf(10) ** (digits - 1 - int(mp.floor(mp.log10(E))))) / mpf(10) ** (
            digits - 1 - int(mp.floor(mp.log10(E))))
        text = mp.nstr(W, digits + 5, strip_zeros=True, min_fixed=-10, max_fixed=10)
    return {"lam": typed(lam + " nm"), "W": typed(text + " eV")}


def photoelectric_inputs_and_threshold(rng):
    draws = photoelectric_inputs(rng)
    while True:
        yield next(draws)
        if rng.random() < 0.15:
            yield threshold_typed(rng)


def photoelectric(x):
    lam, W = x["lam"], x["W"]
    if not positive(lam, W):
        raise Domain("lam > 0 and W > 0")
    E = hc() / lam
    K = E - W
    if K < -mpf("1e-12") * E:
        raise Domain("photon energy below the work function")
    K = max(K, mpf(0))
    lam0 = hc() / W
    return {"E_photon_eV": E / C.eV, "K_max_eV": K / C.eV, "V_stop": K / C.e,
            "lambda_threshold": lam0, "lambda_threshold_nm": lam0 * 10 ** 9, "f_threshold": W / C.h}


def compton_inputs(rng):
    while True:
        lam = rng.log_uniform(1e-300, 1e300)
        yield {"lam": lam, "theta": rng.uniform(0.0, math.pi)}
        yield {"lam": lam, "theta": rng.log_uniform(1e-300, math.pi)}
        yield {"lam": rng.log_uniform(1e-15, 1e-9), "theta": rng.choice((0.0, math.pi, rng.below(math.pi)))}
        yield {"lam": rng.choice((0.0, -1e-12, 1e-12)), "theta": rng.choice((-1e-3, 3.2, 1.0))}


def compton(x):
    lam, theta = x["lam"], x["theta"]
    if not lam > 0 or not 0 <= theta <= C_PI:
        raise Domain("lam > 0, 0 <= theta <= pi")
    lam_C = C.h / (C.m_e * C.c)
    shift = 2 * lam_C * mp.sin(theta / 2) ** 2
    lam2 = lam + shift
    keV = 1000 * C.eV
    E_in, E_out = hc() / lam, hc() / lam2
    # The recoil E_in - E_out as h c shift / (lam lam'), which takes no difference.
    return {"lambda_prime": lam2, "lambda_prime_pm": lam2 * 10 ** 12, "shift_pm": shift * 10 ** 12,
            "E_in_keV": E_in / keV, "E_out_keV": E_out / keV, "K_electron_keV": hc() * shift / (lam * lam2) / keV}


def coherent_inputs(rng):
    while True:
        yield {"alpha": rng.log_uniform(1e-300, 1e300), "n": rng.log_int(1, 10 ** 18)}
        alpha = rng.log_uniform(1e-3, 1e9)
        mu = alpha * alpha
        n = max(0, int(round(mu + rng.gauss(0, 3) * math.sqrt(mu))))   # about the peak
        yield {"alpha": alpha, "n": min(n, 2 ** 62)}
        yield {"alpha": rng.log_uniform(1e-3, 1e3), "n": rng.randint(0, 200)}
        yield {"alpha": rng.choice((0.0, rng.log_uniform(1e-300, 1e300))), "n": rng.choice((0, 1, 5))}
        yield {"alpha": rng.choice((-1.0, 2.0)), "n": rng.choice((-1, 3))}


def coherent(x):
    alpha, n = x["alpha"], x["n"]
    if alpha < 0 or n < 0:
        raise Domain("alpha >= 0, n >= 0")
    mu = alpha ** 2
    if alpha == 0:
        P = mpf(1 if n == 0 else 0)
    else:
        with mp.workdps(45 + len(str(n))):
            P = mp.exp(n * mp.log(mu) - mu - mp.loggamma(n + 1))
    return {"P_n": +P, "mean_n": mu, "variance": mu, "P_0": mp.exp(-mu)}


def de_broglie_mv_inputs(rng):
    while True:
        yield {"m": rng.log_uniform(1e-300, 1e300), "v": rng.log_uniform(1e-300, 2.99792457e8)}
        yield {"m": rng.log_uniform(1e-300, 1e300), "v": rng.below(2.99792458e8)}
        yield {"m": rng.log_uniform(1e-35, 1e3), "v": rng.log_uniform(1e-3, 2.99792457e8)}
        yield {"m": rng.log_uniform(1e-300, 1e-150), "v": rng.log_uniform(1e-170, 1e-5)}   # m v below the normal doubles
        yield {"m": rng.log_uniform(1e260, 1e300), "v": rng.log_uniform(1e-15, 2.99792457e8)}  # h/(m v) below them
        yield {"m": rng.choice((0.0, -1.0, 1.0)), "v": rng.choice((0.0, -1.0, 2.99792458e8, 3e8, 1.0))}


def de_broglie_mv(x):
    m, v = x["m"], x["v"]
    if not m > 0 or not 0 < v < C.c:
        raise Domain("m > 0, 0 < v < c")
    beta = v / C.c
    p = m * v
    gamma = 1 / mp.sqrt(1 - beta ** 2)
    return {"p": p, "lam": C.h / p, "lambda_nm": C.h / p * 10 ** 9,
            "lambda_rel_nm": C.h / (gamma * p) * 10 ** 9, "inv_lambda": p / C.h, "beta": beta}


def de_broglie_accelerated_inputs(rng):
    while True:
        for particle in ("electron", "proton"):
            yield {"V": rng.log_uniform(1e-300, 1e300), "particle": particle}
            yield {"V": rng.log_uniform(1e-3, 1e12), "particle": particle}
        yield {"V": rng.choice((0.0, -5.0)), "particle": "electron"}


def de_broglie_accelerated(x):
    V, particle = x["V"], x["particle"]
    if not V > 0:
        raise Domain("V > 0")
    m = C.m_e if particle == "electron" else C.m_p
    K = C.e * V
    p0 = mp.sqrt(2 * m * K)
    p = mp.sqrt(K * (K + 2 * m * C.c ** 2)) / C.c
    return {"lambda_nonrel": C.h / p0, "lambda_nonrel_nm": C.h / p0 * 10 ** 9,
            "lambda_rel": C.h / p, "lambda_rel_nm": C.h / p * 10 ** 9, "p": p, "K_eV": V}


def heisenberg_inputs(rng):
    while True:
        yield {"dx": rng.log_uniform(1e-300, 1e300), "m": rng.log_uniform(1e-300, 1e300)}
        yield {"dx": rng.log_uniform(1e-15, 1), "m": rng.log_uniform(1e-31, 1e3)}
        yield {"dx": rng.log_uniform(1e250, 1e300), "m": rng.log_uniform(1e-300, 1e3)}      # dp below the normal doubles
        yield {"dx": rng.choice((0.0, -1e-10, 1e-10)), "m": rng.choice((0.0, -1.0, 1.0))}


def heisenberg(x):
    dx, m = x["dx"], x["m"]
    if not positive(dx, m):
        raise Domain("dx > 0, m > 0")
    dp = C.hbar / (2 * dx)
    return {"dp": dp, "dp_eV_per_c": dp * C.c / C.eV, "dv": dp / m}


# ----- the hydrogen atom ------------------------------------------------------

def bohr_inputs(rng):
    while True:
        yield {"Z": rng.randint(1, 137), "n": rng.log_int(1, 1000)}
        yield {"Z": rng.choice((1, 137)), "n": rng.choice((1, 1000))}
        yield {"Z": rng.choice((0, 1, 138)), "n": rng.choice((0, 1, 1001))}


def bohr(x):
    Z, n = x["Z"], x["n"]
    if not (1 <= Z <= 137 and 1 <= n <= 1000):
        raise Domain("1 <= Z <= 137, 1 <= n <= 1000")
    E = -mpf(Z) ** 2 * C.R_inf * hc() / n ** 2
    r = mpf(n) ** 2 * C.a0 / Z
    return {"E_eV": E / C.eV, "E": E, "ionization_eV": -E / C.eV, "r": r, "r_nm": r * 10 ** 9,
            "v": Z * C.alpha * C.c / n}


SERIES = {1: "Lyman", 2: "Balmer", 3: "Paschen", 4: "Brackett", 5: "Pfund", 6: "Humphreys"}


def levels(rng):
    lower = rng.choice((rng.randint(1, 8), rng.log_int(1, 999)))
    upper = rng.choice((lower + 1, rng.randint(lower + 1, min(lower + 10, 1000)), rng.log_int(lower + 1, 1000)))
    return lower, min(upper, 1000)


def transition_inputs(rng):
    while True:
        lower, upper = levels(rng)
        yield {"Z": rng.randint(1, 137), "n_upper": upper, "n_lower": lower}
        yield {"Z": rng.choice((1, 137)), "n_upper": rng.choice((2, 1000)), "n_lower": rng.choice((1, 999))}
        yield {"Z": 1, "n_upper": lower, "n_lower": lower}
        yield {"Z": rng.choice((0, 1, 138)), "n_upper": rng.choice((1, 3, 1001)), "n_lower": rng.choice((0, 2, 1000))}


def transition_photon(Z, upper, lower, ratio):
    if not (1 <= Z <= 137 and 2 <= upper <= 1000 and 1 <= lower <= 999):
        raise Domain("declared limits")
    if upper <= lower:
        raise Domain("n_upper > n_lower")
    sigma = mpf(Z) ** 2 * C.R_inf * ratio * (mpf(upper ** 2 - lower ** 2) / (upper ** 2 * lower ** 2))
    return {"E_photon_eV": hc() * sigma / C.eV, "lam": 1 / sigma, "lambda_nm": 10 ** 9 / sigma,
            "f": C.c * sigma, "series": SERIES.get(lower, f"ending at n = {lower}")}


def transition(x):
    return transition_photon(x["Z"], x["n_upper"], x["n_lower"], 1)


def reduced_mass_inputs(rng):
    while True:
        lower, upper = levels(rng)
        yield {"Z": rng.randint(1, 137), "n_upper": upper, "n_lower": lower, "M_u": rng.log_uniform(1e-300, 1e300)}
        yield {"Z": rng.randint(1, 137), "n_upper": upper, "n_lower": lower, "M_u": rng.log_uniform(0.5, 300)}
        yield {"Z": 1, "n_upper": 3, "n_lower": 2, "M_u": rng.choice((0.0, -1.0, 1.00727646688))}
        yield {"Z": 1, "n_upper": 2, "n_lower": 3, "M_u": rng.choice((0.0, 2.013553))}


def reduced_mass(x):
    M_u = x["M_u"]
    if not M_u > 0:
        raise Domain("M_u > 0")
    M = M_u * C.u
    ratio = M / (M + C.m_e)
    out = transition_photon(x["Z"], x["n_upper"], x["n_lower"], ratio)
    out["mu_ratio"] = ratio
    return out


def laguerre(k, a, x):
    """The associated Laguerre polynomial L_k^a(x) by its three-term recurrence."""
    prev, cur = mpf(1), 1 + a - x
    if k == 0:
        return prev
    for i in range(1, k):
        prev, cur = cur, ((2 * i + 1 + a - x) * cur - (i + a) * prev) / (i + 1)
    return cur


_GAUSS_LAGUERRE = []


def gauss_laguerre():
    """Nodes and weights of the 31-point Gauss-Laguerre rule (weight e^-t), exact
    for polynomials up to degree 61, from the eigen-decomposition of its Jacobi
    matrix (Golub-Welsch)."""
    if not _GAUSS_LAGUERRE:
        N = 31
        with mp.workdps(60):
            A = mpmath.zeros(N)
            for i in range(N):
                A[i, i] = 2 * i + 1
                if i + 1 < N:
                    A[i, i + 1] = A[i + 1, i] = i + 1
            E, Q = mp.eigsy(A)
            _GAUSS_LAGUERRE.extend((E[i], Q[0, i] ** 2) for i in range(N))
    return _GAUSS_LAGUERRE


def radial_inputs(rng):
    while True:
        n = rng.randint(1, 30)
        l = rng.randint(0, n - 1)
        Z = rng.choice((1, rng.randint(1, 137)))
        size = n * n * 5.29177210544e-11 / Z
        yield {"n": n, "l": l, "Z": Z, "R": size * rng.log_uniform(1e-2, 20)}
        yield {"n": n, "l": l, "Z": Z, "R": rng.log_uniform(1e-300, 1e300)}
        yield {"n": 30, "l": rng.choice((0, 29)), "Z": Z, "R": size * rng.log_uniform(1e-1, 10)}
        yield {"n": n, "l": rng.choice((n, n + 3, 29)), "Z": 1, "R": rng.choice((1e-10, 0.0, -1e-10))}


def radial(x):
    n, l, Z, R = x["n"], x["l"], x["Z"], x["R"]
    if not (1 <= n <= 30 and 0 <= l <= 29 and 1 <= Z <= 137):
        raise Domain("declared limits")
    if not (l < n and R > 0):
        raise Domain("l < n, R > 0")
    # The density of rho = 2 Z r / (n a0) is rho^s e^-rho L(rho)^2, s = 2l + 2, with
    # L the Laguerre polynomial of degree n - l - 1 and order 2l + 1; its integral
    # over all rho is (n + l)! / (n - l - 1)! * 2n. Beyond X it is e^-X times the
    # integral of e^-t (X + t)^s L(X + t)^2, a polynomial of degree 2n <= 60 in t,
    # which the 31-point Gauss-Laguerre rule integrates exactly. Within X it is
    # X^(s+1) times the integral over [0, 1] of u^s e^(-X u) L(X u)^2 (Gauss-Legendre)
    # while X is small, and the whole less the part beyond once X is larger.
    k, a, s = n - l - 1, 2 * l + 1, 2 * l + 2
    X = 2 * Z * R / (n * C.a0)
    total = mp.factorial(n + l) / mp.factorial(k) * 2 * n
    outside = mp.exp(-X) * mp.fsum(w * (X + t) ** s * laguerre(k, a, X + t) ** 2 for t, w in gauss_laguerre())
    if X <= 50:
        with mp.workdps(30):
            inner = mp.quad(lambda u: u ** s * mp.exp(-X * u) * laguerre(k, a, X * u) ** 2, [0, 1],
                            method="gauss-legendre")
        inside = X ** (s + 1) * inner
    else:
        inside = total - outside
    return {"P_inside": inside / total, "P_outside": outside / total, "R_a0": R / C.a0}


def expectation_inputs(rng):
    while True:
        n = rng.log_int(1, 1000)
        yield {"n": n, "l": rng.randint(0, n - 1), "Z": rng.randint(1, 137)}
        yield {"n": n, "l": rng.choice((0, n - 1)), "Z": rng.choice((1, 137))}
        yield {"n": 1000, "l": rng.choice((0, 999)), "Z": rng.choice((1, 137))}
        yield {"n": n, "l": rng.choice((n, 999)), "Z": 1}


def expectations(x):
    n, l, Z = x["n"], x["l"], x["Z"]
    if not (1 <= n <= 1000 and 0 <= l <= 999 and 1 <= Z <= 137 and l < n):
        raise Domain("0 <= l < n within the declared limits")
    r = Fraction(3 * n * n - l * (l + 1), 2 * Z)
    r2 = Fraction(n * n * (5 * n * n + 1 - 3 * l * (l + 1)), 2 * Z * Z)
    spread = r2 - r * r
    return {"r_mean_a0": mpf(r.numerator) / r.denominator, "r2_mean_a0sq": mpf(r2.numerator) / r2.denominator,
            "inv_r_mean_per_a0": mpf(Z) / (n * n), "r_mean": mpf(r.numerator) / r.denominator * C.a0,
            "dr_a0": mp.sqrt(mpf(spread.numerator) / spread.denominator)}


def moseley_inputs(rng):
    while True:
        yield {"Z": rng.randint(2, 120)}
        yield {"Z": rng.choice((1, 2, 120, 121))}


def moseley(x):
    Z = x["Z"]
    if not 2 <= Z <= 120:
        raise Domain("2 <= Z <= 120")
    E = mpf(3) / 4 * (Z - 1) ** 2 * C.R_inf * hc()
    lam = hc() / E
    return {"E_keV": E / (1000 * C.eV), "lam": lam, "lambda_nm": lam * 10 ** 9, "lambda_pm": lam * 10 ** 12,
            "f": E / C.h}


# ----- angular momentum -------------------------------------------------------

def half_whole(v):
    """The exact multiple of one half that a sent number stands for, or Domain."""
    twice = 2 * Fraction(float(v))
    nearest = round(twice)
    if abs(twice - nearest) > Fraction(1, 10 ** 9):
        raise Domain("not whole or half-whole")
    return Fraction(nearest, 2)


def in_range(j, m):
    return j >= 0 and abs(m) <= j and (j - m).denominator == 1


def quantum_numbers(x, names):
    q = [half_whole(x[k]) for k in names]
    pairs = [(q[0], q[1]), (q[2], q[3]), (q[4], q[5])]
    if not all(in_range(j, m) for j, m in pairs):
        raise Domain("a (j, m) pair out of range")
    return q


def triangle(j1, j2, j3):
    return abs(j1 - j2) <= j3 <= j1 + j2 and (j1 + j2 - j3).denominator == 1


def factorials_over(top, lows):
    """top! / low! for each low (all whole, low <= top)."""
    return [math.factorial(top) // math.factorial(low) for low in lows]


def wigner_3j_exact(j1, j2, j3, m1, m2, m3):
    """(j1 j2 j3; m1 m2 m3) as (sign, exact square), by Racah's formula for the 3j
    symbol, the alternating sum brought to one denominator in whole numbers."""
    if m1 + m2 + m3 != 0 or not triangle(j1, j2, j3):
        return 1, Fraction(0)
    i = lambda q: int(q)  # noqa: E731 (whole here)
    t1, t2 = i(j3 - j2 + m1), i(j3 - j1 - m2)
    t3, t4, t5 = i(j1 + j2 - j3), i(j1 - m1), i(j2 + m2)
    k0, k1 = max(0, -t1, -t2), min(t3, t4, t5)
    f = math.factorial
    delta = Fraction(f(i(j1 + j2 - j3)) * f(i(j1 - j2 + j3)) * f(i(-j1 + j2 + j3)), f(i(j1 + j2 + j3 + 1)))
    norm = delta * f(i(j1 + m1)) * f(i(j1 - m1)) * f(i(j2 + m2)) * f(i(j2 - m2)) * f(i(j3 + m3)) * f(i(j3 - m3))
    if k1 < k0:
        return 1, Fraction(0)
    # Common denominator: k1! (t1 + k1)! (t2 + k1)! (t3 - k0)! (t4 - k0)! (t5 - k0)!.
    ks = range(k0, k1 + 1)
    parts = [factorials_over(k1, ks), factorials_over(t1 + k1, [t1 + k for k in ks]),
             factorials_over(t2 + k1, [t2 + k for k in ks]), factorials_over(t3 - k0, [t3 - k for k in ks]),
             factorials_over(t4 - k0, [t4 - k for k in ks]), factorials_over(t5 - k0, [t5 - k for k in ks])]
    # Each term (-1)^k / D_k is (-1)^k (the product of the six quotients) / (the common denominator);
    # the quotients divide the common denominator's factorials by the term's own.
    total = 0
    for idx, k in enumerate(ks):
        term = 1
        for p in parts:
            term *= p[idx]
        total += -term if k % 2 else term
    denominator = f(k1) * f(t1 + k1) * f(t2 + k1) * f(t3 - k0) * f(t4 - k0) * f(t5 - k0)
    S = Fraction(total, denominator)
    phase = -1 if (j1 - j2 - m3) % 2 else 1
    sign = phase * (1 if S >= 0 else -1)
    return sign, norm * S * S


def fraction_text(q):
    return str(q.numerator) if q.denominator == 1 else f"{q.numerator}/{q.denominator}"


def signed_root(sign, square):
    return sign * mp.sqrt(mpf(square.numerator) / square.denominator)


def coupling_inputs(rng, largest, flip):
    """Six quantum numbers; the last projection is flip * (m1 + m2) where the
    selection rule holds (flip -1 for a 3j symbol)."""
    while True:
        j1 = rng.randint(0, 24) / 2
        j2 = rng.randint(0, 24) / 2
        J = abs(j1 - j2) + rng.randint(0, int(j1 + j2 - abs(j1 - j2)))
        m1 = -j1 + rng.randint(0, int(2 * j1))
        m2 = -j2 + rng.randint(0, int(2 * j2))
        yield {"j1": j1, "m1": m1, "j2": j2, "m2": m2, "J": J, "M": flip * (m1 + m2)}
        big1, big2 = rng.log_int(1, 2 * largest) / 2, rng.log_int(1, 2 * largest) / 2
        if (big1 + big2) % 1:
            big2 += 0.5
        Jb = abs(big1 - big2) + rng.randint(0, int(big1 + big2 - abs(big1 - big2)))
        mb1 = -big1 + rng.randint(0, int(2 * big1))
        mb2 = -big2 + rng.randint(0, int(2 * big2))
        if rng.random() < 0.3:
            yield {"j1": big1, "m1": mb1, "j2": big2, "m2": mb2, "J": Jb, "M": flip * (mb1 + mb2)}
        if rng.random() < 0.3:                                                # stretched: the smallest coefficients
            yield {"j1": big1, "m1": big1, "j2": big2, "m2": -big2, "J": big1 + big2 - rng.randint(0, 2),
                   "M": flip * (big1 - big2)}
        yield {"j1": j1, "m1": m1, "j2": j2, "m2": m2, "J": rng.choice((J, j1 + j2 + 1)),
               "M": flip * (m1 + m2) + rng.choice((0, 1))}
        yield {"j1": j1 + rng.choice((1e-10, 0.25, 1 / 3)), "m1": m1, "j2": j2, "m2": m2, "J": J, "M": flip * (m1 + m2)}
        yield {"j1": j1, "m1": m1 + rng.choice((j1 + 1, 0.5)), "j2": j2, "m2": m2, "J": J,
               "M": rng.choice((flip * (m1 + m2), 0.0))}
        yield {"j1": largest + 0.5 * rng.randint(1, 4), "m1": 0.5, "j2": largest, "m2": 0.0,
               "J": largest + 0.5, "M": rng.choice((0.5, 1.5)) * flip}


def cg_inputs(rng):
    return coupling_inputs(rng, 3000, 1)


def threej_inputs(rng):
    return coupling_inputs(rng, 10000, -1)


def clebsch_gordan(x):
    j1, m1, j2, m2, J, M = quantum_numbers(x, ("j1", "m1", "j2", "m2", "J", "M"))
    if m1 + m2 != M or not triangle(j1, j2, J):
        return {"cg": mpf(0), "cg_squared": mpf(0), "cg_squared_exact": "0"}
    if max(j1, j2) > 3000:
        raise Domain("j1, j2 <= 3000 (a stated limit)")
    # <j1 m1; j2 m2 | J M> = (-1)^(j1 - j2 + M) sqrt(2J + 1) (j1 j2 J; m1 m2 -M).
    sign, square = wigner_3j_exact(j1, j2, J, m1, m2, -M)
    sign *= -1 if (j1 - j2 + M) % 2 else 1
    square *= 2 * J + 1
    return {"cg": signed_root(sign, square) if square else mpf(0), "cg_squared": mpf(square.numerator) / square.denominator,
            "cg_squared_exact": fraction_text(square)}


def wigner_3j(x):
    j1, m1, j2, m2, J, M = quantum_numbers(x, ("j1", "m1", "j2", "m2", "J", "M"))
    if m1 + m2 + M != 0 or not triangle(j1, j2, J):
        return {"w3j": mpf(0), "w3j_squared": mpf(0)}
    if max(j1, j2) > 10000:
        raise Domain("j1, j2 <= 10000 (a stated limit)")
    sign, square = wigner_3j_exact(j1, j2, J, m1, m2, M)
    return {"w3j": signed_root(sign, square) if square else mpf(0),
            "w3j_squared": mpf(square.numerator) / square.denominator}


def lande_inputs(rng):
    while True:
        L = rng.randint(0, 12)
        S = rng.randint(0, 10) / 2
        J = abs(L - S) + rng.randint(0, int(L + S - abs(L - S)))
        if J == 0:
            J = L + S
        mJ = -J + rng.randint(0, int(2 * J)) if J > 0 else 0.0
        B = rng.choice((rng.signed_log(1e-300, 1e300), rng.signed_log(1e-6, 1e3), 0.0, rng.signed_log(1e-300, 1e-270)))
        yield {"L": float(L), "S": S, "J": J, "mJ": mJ, "B": B}
        Lb = float(rng.log_int(1, 10 ** 15))
        Sb = rng.log_int(1, 10 ** 15) / 2
        Jb = abs(Lb - Sb) + rng.randint(0, 3)
        yield {"L": Lb, "S": Sb, "J": Jb, "mJ": Jb - rng.randint(0, 3), "B": rng.signed_log(1e-300, 1e300)}
        yield {"L": float(L), "S": S, "J": J + rng.choice((0.0, 1e-10, 0.5, 1 / 3, L + S + 1)),
               "mJ": rng.choice((mJ, J + 1, 0.25)), "B": 1.0}
        yield {"L": rng.choice((-1.0, 0.5, 0.0)), "S": rng.choice((0.0, -0.5, 0.79)), "J": 0.5, "mJ": 0.5, "B": 1.0}


def lande(x):
    L, S, J, mJ = (half_whole(x[k]) for k in ("L", "S", "J", "mJ"))
    B = x["B"]
    if L < 0 or S < 0 or L.denominator != 1:
        raise Domain("L whole >= 0, S >= 0")
    if J <= 0 or not abs(L - S) <= J <= L + S or (L + S - J).denominator != 1:
        raise Domain("|L - S| <= J <= L + S in whole steps, J > 0")
    if abs(mJ) > J or (J - mJ).denominator != 1:
        raise Domain("|mJ| <= J in whole steps")
    g = 1 + (J * (J + 1) + S * (S + 1) - L * (L + 1)) / (2 * J * (J + 1))
    dE = mpf(g.numerator) / g.denominator * mJ.numerator / mJ.denominator * C.mu_B * B
    return {"g_J": mpf(g.numerator) / g.denominator, "dE": dE, "dE_eV": dE / C.eV, "g_J_exact": fraction_text(g)}


CASES = [
    Case("photon_energy", photon_energy_inputs, photon_energy),
    Case("photoelectric_effect", photoelectric_inputs_and_threshold, photoelectric,
         pinned=[{"lam": typed("540 nm"), "W": typed("2.296 eV")},          # just above the threshold:
                                                                            # K_max 3.67468889407e-06 eV
                 {"lam": typed("250 nm"), "W": typed("4.3e-300 eV")}]),     # W a subnormal in joules
    Case("compton_scattering", compton_inputs, compton),
    Case("coherent_state_photon_statistics", coherent_inputs, coherent,
         pinned=[{"alpha": typed("1e-300/1e10"), "n": 0}, {"alpha": typed("1e-310"), "n": 1},
                 {"alpha": 33.21313703575796, "n": 1075},                  # near the peak of P_n
                 {"alpha": 22.665809541264206, "n": 0}]),                  # P_0 with the rounding of alpha^2
    Case("de_broglie_wavelength_mv", de_broglie_mv_inputs, de_broglie_mv,
         pinned=[{"m": typed("9.1093837139e-31 kg"), "v": typed("0.9999999 c")}], pairs=[("m", "v")]),
    Case("de_broglie_accelerated", de_broglie_accelerated_inputs, de_broglie_accelerated),
    Case("heisenberg_minimum_uncertainty", heisenberg_inputs, heisenberg, pairs=[("dx", "m"), ("m", "dx")]),
    Case("bohr_energy_level", bohr_inputs, bohr),
    Case("hydrogen_transition", transition_inputs, transition),
    Case("hydrogen_transition_reduced_mass", reduced_mass_inputs, reduced_mass,
         pinned=[{"Z": 137, "n_upper": 1000, "n_lower": 999, "M_u": 1e-299},
                 {"Z": 1, "n_upper": 3, "n_lower": 2, "M_u": typed("7e-397")}]),   # a mass ratio below the subnormals
    Case("hydrogen_radial_probability", radial_inputs, radial, count=200),
    Case("hydrogen_radial_expectations", expectation_inputs, expectations,
         pinned=[{"n": 997, "l": 996, "Z": 29}]),                          # the spread of l = n - 1
    Case("moseley_k_alpha", moseley_inputs, moseley),
    Case("clebsch_gordan", cg_inputs, clebsch_gordan, typed_plain=False),
    Case("wigner_3j_symbol", threej_inputs, wigner_3j, typed_plain=False),
    Case("lande_g_zeeman", lande_inputs, lande, typed_plain=False),
]


# The worst error, in u12, that a right program shows in each capability's answers:
# each output is its exact value rounded once to 12 digits (0.5); run.py fails a
# capability whose worst error passes its entry.
EXPECTED_U12 = {
    "photon_energy": 0.5,
    "photoelectric_effect": 0.5,
    "compton_scattering": 0.5,
    "coherent_state_photon_statistics": 0.5,
    "de_broglie_wavelength_mv": 0.5,
    "de_broglie_accelerated": 0.5,
    "heisenberg_minimum_uncertainty": 0.5,
    "bohr_energy_level": 0.5,
    "hydrogen_transition": 0.5,
    "hydrogen_transition_reduced_mass": 0.5,
    "hydrogen_radial_probability": 0.5,
    "hydrogen_radial_expectations": 0.5,
    "moseley_k_alpha": 0.5,
    "clebsch_gordan": 0.5,
    "wigner_3j_symbol": 0.5,
    "lande_g_zeeman": 0.5,
}
