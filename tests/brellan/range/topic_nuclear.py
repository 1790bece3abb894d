"""Nuclear and particle physics over its whole accepted range."""
from harness import C, Case, Domain, Raw, mp, mpf, typed

LN2 = mp.log(2)
JULIAN_YEAR = mpf(31557600)

# The model's tables, as data: mass (MeV/c^2) and proper lifetime (ns).
PARTICLES = {
    "pi+": ("139.57039", "26.032746280292145"), "K+": ("493.677", "12.379386062646352"),
    "K_S0": ("497.611", "0.0895429010381056"), "K_L0": ("497.611", "51.143120198205644"),
    "mu-": ("105.6583755", "2196.981174899978"), "tau-": ("1776.93", "0.0002903449302827113"),
    "n": ("939.5654219", "878318597479.1921"), "Lambda": ("1115.683", "0.26171449580552947"),
    "Sigma+": ("1189.37", "0.08018174649176595"), "Xi-": ("1321.71", "0.16373431764947924"),
    "Omega-": ("1672.45", "0.08207131632804322"), "D+": ("1869.66", "0.0010332997754331345"),
    "D0": ("1864.84", "0.0004103565816402161"), "B+": ("5279.41", "0.0016369359784901931"),
    "B0": ("5279.72", "0.0015113937013798086"),
}

# Half-lives in seconds.
NUCLIDES = {
    "C-14": "179874478656.0", "H-3": "388781329.30560005", "Co-60": "166346024.445504",
    "Cs-137": "951980944.7479681", "Sr-90": "908523901.8432001", "I-131": "692988.48",
    "Rn-222": "330350.4", "Ra-226": "50491081728.0", "U-238": "1.4099634572544002e+17",
    "U-235": "2.221607596032e+16", "Pu-239": "760837487788.8", "K-40": "3.947771452608e+16",
    "Am-241": "13638903451.776001", "Tc-99m": "21654.0", "F-18": "6586.2", "P-32": "1232323.2",
    "Po-210": "11955686.4", "Th-232": "4.43374811424e+17", "Na-22": "82107965.967552",
    "Ir-192": "6378652.8", "Kr-85": "339426296.91648", "Xe-133": "452995.2", "Tl-201": "262483.2",
    "Ga-67": "281767.68", "In-111": "242326.08", "Pb-210": "700563758.9760001", "Be-7": "4598208.0",
    "Ni-63": "3158848300.608", "Fe-55": "86371306.68096001", "Cl-36": "9498634750080.0",
}

SEMF = {"aV": mpf("15.75"), "aS": mpf("17.8"), "aC": mpf("0.711"), "aA": mpf("23.7"), "aP": mpf("11.18")}
M_H1_U = mpf("1.00782503223")
M_N_U = mpf("1.00866491606")


# ----- two-body decay ---------------------------------------------------------

def two_body_decay_inputs(rng):
    while True:
        M = rng.log_uniform(1e-300, 1e300)
        unit = rng.choice(["MeV", "u", None])
        shape = rng.random()
        if shape < 0.6:    # a decay that is allowed: products share a part of M
            m1 = M * rng.random() * 0.5
            m2 = M * rng.random() * 0.5
        elif shape < 0.75:  # massless products, or one
            m1 = 0.0 if rng.random() < 0.5 else M * rng.random()
            m2 = 0.0
        elif shape < 0.9:  # at the threshold: M just above m1 + m2
            m1 = M * rng.uniform(0, 1)
            m2 = rng.below(M - m1, 1e-15, 1e-2) if M - m1 > 0 else 0.0
        else:               # forbidden or a negative product mass
            m1 = M * rng.uniform(0.5, 2)
            m2 = rng.choice([M, -M * rng.random(), 0.0])
        x = {"M": M, "m1": m1, "m2": m2}
        if unit is not None:
            x["unit"] = unit
        yield x


def two_body_decay(x):
    f = C.u_MeV if x.get("unit") == "u" else mpf(1)
    M, m1, m2 = x["M"] * f, x["m1"] * f, x["m2"] * f
    if m1 < 0 or m2 < 0:
        raise Domain("product masses non-negative")
    # Q exactly, from the masses as sent: their products with f, each rounded at
    # 50 digits, need not cancel where the masses do (3, 2 and 1 subnormal steps
    # in u are a Q of 0, forbidden).
    with mp.workprec(6000):
        Q = +((x["M"] - x["m1"] - x["m2"]) * f)
    if Q <= 0:
        raise Domain("M > m1 + m2")
    # M^2 - (m1 + m2)^2 and M^2 - (m1 - m2)^2 as products whose factors do not
    # cancel, and E - m as p^2 / (E + m): at 50 digits the differences would lose
    # every digit where Q or p is that far below the masses.
    p = mp.sqrt(Q * (M + m1 + m2) * (Q + 2 * m2) * (Q + 2 * m1)) / (2 * M)
    E1, E2 = mp.sqrt(p ** 2 + m1 ** 2), mp.sqrt(p ** 2 + m2 ** 2)
    return {"Q_MeV": Q, "p_MeV": p, "E1_MeV": E1, "E2_MeV": E2,
            "K1_MeV": p ** 2 / (E1 + m1), "K2_MeV": p ** 2 / (E2 + m2)}


# ----- reaction threshold -----------------------------------------------------

def nuclear_reaction_threshold_inputs(rng):
    while True:
        scale = rng.log_uniform(1e-300, 1e300)
        masses = [scale * rng.uniform(0.01, 2) for _ in range(4)]
        shape = rng.random()
        if shape < 0.3:    # Q near zero: products' sum close to the reactants'
            masses[2] = masses[0] + masses[1] - masses[3]
            masses[2] = abs(masses[2] * (1 + rng.signed_log(1e-15, 1e-3)))
        elif shape < 0.4:  # a massless light particle
            masses[rng.choice([0, 3])] = 0.0
        elif shape < 0.5:  # outside the domain
            masses[rng.randrange(4)] *= -1
            if rng.random() < 0.3:
                masses[1] = 0.0
        yield dict(zip(["m_a", "m_X", "m_Y", "m_b"], masses))


def nuclear_reaction_threshold(x):
    ma, mX, mY, mb = x["m_a"], x["m_X"], x["m_Y"], x["m_b"]
    if min(ma, mX, mY, mb) < 0 or mX <= 0:
        raise Domain("masses non-negative, target positive")
    Q = (ma + mX - mY - mb) * C.u_MeV
    s_in, s_out = (ma + mX) * C.u_MeV, (mY + mb) * C.u_MeV
    K = mpf(0) if Q >= 0 else (s_out ** 2 - s_in ** 2) / (2 * mX * C.u_MeV)
    return {"Q_MeV": Q, "K_threshold_MeV": K, "endothermic": "yes" if Q < 0 else "no"}


# ----- Coulomb barrier --------------------------------------------------------

def coulomb_barrier_inputs(rng):
    big = 2 ** 63 - 1
    while True:
        Z1, Z2 = rng.log_int(1, 1e6), rng.log_int(1, 1e6)
        A1, A2 = Z1 + rng.log_int(1, 1e6) - 1, Z2 + rng.log_int(1, 1e6) - 1
        if rng.random() < 0.05:
            Z1, A1 = big // 2, big
        if rng.random() < 0.1:
            A2 = max(Z2 - rng.log_int(1, 100), 1) if Z2 > 1 else A2
        r0 = rng.log_uniform(1e-300, 1e300) if rng.random() < 0.9 else rng.choice([0.0, -1e-15])
        yield {"Z1": Z1, "A1": A1, "Z2": Z2, "A2": A2, "r0": r0}


def coulomb_barrier(x):
    Z1, A1, Z2, A2, r0 = x["Z1"], x["A1"], x["Z2"], x["A2"], x["r0"]
    if A1 < Z1 or A2 < Z2:
        raise Domain("Z <= A")
    if r0 <= 0:
        raise Domain("r0 > 0")
    R = r0 * (mp.cbrt(A1) + mp.cbrt(A2))
    V = Z1 * Z2 * C.alpha * C.hbar * C.c / R
    return {"V_MeV": V / C.MeV, "R": R, "R_fm": R * mpf(10) ** 15}


# ----- liquid-drop mass formula -------------------------------------------------

def semi_empirical_mass_formula_inputs(rng):
    while True:
        A = rng.randint(2, 400)
        Z = rng.randint(1, min(A, 130)) if rng.random() < 0.95 else rng.randint(1, 130)
        yield {"Z": Z, "A": A}


def semi_empirical_mass_formula(x):
    Z, A = x["Z"], x["A"]
    if Z > A:
        raise Domain("Z <= A")
    c = SEMF
    A13 = mp.cbrt(A)
    volume = c["aV"] * A
    surface = c["aS"] * A13 ** 2
    coulomb = c["aC"] * Z * (Z - 1) / A13
    asymmetry = c["aA"] * mpf(A - 2 * Z) ** 2 / A
    pairing = mpf(0) if A % 2 else (1 if Z % 2 == 0 else -1) * c["aP"] / mp.sqrt(A)
    B = volume - surface - coulomb - asymmetry + pairing
    Z_stable = (4 * c["aA"] + c["aC"] / A13) / (8 * c["aA"] / A + 2 * c["aC"] / A13)
    return {"B_MeV": B, "B_per_A_MeV": B / A, "mass_u": Z * M_H1_U + (A - Z) * M_N_U - B / C.u_MeV,
            "volume_MeV": volume, "surface_MeV": surface, "coulomb_MeV": coulomb,
            "asymmetry_MeV": asymmetry, "pairing_MeV": pairing, "Z_stable": Z_stable}


# ----- decay length -------------------------------------------------------------

def particle_decay_length_inputs(rng):
    while True:
        p = rng.log_uniform(1e-300, 1e300) if rng.random() < 0.9 else rng.choice([0.0, -1.0])
        yield {"particle": rng.choice(sorted(PARTICLES)), "p": p}


def particle_decay_length(x):
    p = x["p"]
    if p < 0:
        raise Domain("p >= 0")
    m, tau = (mpf(v) for v in PARTICLES[x["particle"]])
    tau_s = tau * mpf(10) ** -9
    bg = p * 1000 / m
    gamma = mp.sqrt(1 + bg ** 2)
    return {"gamma": gamma, "beta": bg / gamma, "beta_gamma": bg, "lifetime_lab": gamma * tau_s,
            "mean_decay_length": bg * C.c * tau_s, "proper_lifetime": tau_s, "mass_MeV": m}


# ----- decay law, dating, nuclides ----------------------------------------------

def decay_law_inputs(rng):
    while True:
        T = rng.log_uniform(1e-300, 1e300)
        t = T * rng.log_uniform(1e-20, 1e5) if rng.random() < 0.9 else rng.choice([0.0, T * 2000])
        N0 = rng.log_uniform(1e-300, 1e300)
        x = {"T_half": T, "N0": N0, "t": t}
        if rng.random() < 0.05:
            x[rng.choice(["T_half", "N0", "t"])] = rng.choice([0.0, -1.0])
        yield x


def radioactive_decay_law(x):
    T, N0, t = x["T_half"], x["N0"], x["t"]
    if T <= 0 or N0 <= 0 or t < 0:
        raise Domain("T, N0 > 0, t >= 0")
    lam = LN2 / T
    frac = mpf(2) ** (-t / T)
    return {"N": N0 * frac, "fraction": frac, "decay_constant": lam, "mean_life": 1 / lam,
            "A0": lam * N0, "A": lam * N0 * frac, "half_lives": t / T}


def dating_inputs(rng):
    while True:
        f = rng.choice([rng.log_uniform(1e-300, 1.0), 1.0 - rng.log_uniform(1e-16, 0.5), 1.0])
        if rng.random() < 0.05:
            f = rng.choice([0.0, -0.5, 1.5])
        T = rng.log_uniform(1e-300, 1e300) if rng.random() < 0.95 else rng.choice([0.0, -5730.0])
        yield {"fraction": f, "T_half": T}


def radioactive_dating_age(x):
    f, T = x["fraction"], x["T_half"]
    if T <= 0 or not (0 < f <= 1):
        raise Domain("0 < f <= 1, T > 0")
    n = -mp.log(f, 2)
    return {"t": T * n, "half_lives": n, "decay_constant": LN2 / T}


def nuclide_decay_inputs(rng):
    while True:
        t = rng.log_uniform(1e-300, 1e300) if rng.random() < 0.95 else rng.choice([0.0, -1.0])
        yield {"nuclide": rng.choice(sorted(NUCLIDES)), "t": t}


def nuclide_decay(x):
    t = x["t"]
    if t < 0:
        raise Domain("t >= 0")
    hl = mpf(NUCLIDES[x["nuclide"]])
    lam = LN2 / hl
    frac = mpf(2) ** (-t / hl)
    return {"fraction": frac, "half_life": hl, "half_life_years": hl / JULIAN_YEAR,
            "decay_constant": lam, "mean_life": 1 / lam, "specific_activity_per_atom": lam * frac}


def decay_chain_inputs(rng):
    while True:
        TP = rng.log_uniform(1e-300, 1e300)
        TD = TP * rng.choice([1.0, rng.log_uniform(1e-10, 1e10), 1 + rng.signed_log(1e-15, 1e-3)])
        t = min(max(TP, TD) * rng.log_uniform(1e-20, 3e3), 1.7e308)
        N0 = rng.log_uniform(1e-300, 1e300)
        x = {"T_half_P": TP, "T_half_D": TD, "N0": N0, "t": t if rng.random() < 0.95 else 0.0}
        if rng.random() < 0.04:
            x[rng.choice(list(x))] = -1.0
        yield x


def decay_chain_parent_daughter(x):
    TP, TD, N0, t = x["T_half_P"], x["T_half_D"], x["N0"], x["t"]
    if TP <= 0 or TD <= 0 or N0 <= 0 or t < 0:
        raise Domain("half-lives, N0 > 0, t >= 0")
    lP, lD = LN2 / TP, LN2 / TD
    NP = N0 * mp.exp(-lP * t)
    # N0 lP (e^(-lP t) - e^(-lD t)) / (lD - lP) as N0 lP t e^(-l t) (1 - e^(-y)) / y,
    # l the smaller constant and y = |lD - lP| t: the difference of the exponentials
    # cancels every one of the 50 digits where lP t is below 1e-50 (a time typed
    # below the subnormals), and this form cancels nothing.
    y = abs(lD - lP) * t
    ND = N0 * lP * t * mp.exp(-min(lP, lD) * t) * (-mp.expm1(-y) / y if y else 1)
    AP, AD = lP * NP, lD * ND
    ratio = AD / AP if AP != 0 else mpf(0)
    return {"N_parent": NP, "N_daughter": ND, "A_parent": AP, "A_daughter": AD, "activity_ratio": ratio}


CASES = [
    Case("two_body_decay", two_body_decay_inputs, two_body_decay,
         pinned=[{"M": 1.7e308, "m1": 1e308, "m2": 0.0},
                 {"M": 10000000000000002, "m1": 1e16, "m2": 1, "unit": "u"},       # Q of one u
                 {"M": 1.5e-323, "m1": 1e-323, "m2": 5e-324, "unit": "u"}]),       # Q of 0, forbidden
    Case("nuclear_reaction_threshold", nuclear_reaction_threshold_inputs, nuclear_reaction_threshold,
         pinned=[{"m_a": 1.0, "m_X": 1e16, "m_Y": 1e16, "m_b": 0.5},               # Q lost by sums of doubles
                 {"m_a": typed("3e-330"), "m_X": typed("1e-360"), "m_Y": typed("3.0000001e-330"),
                  "m_b": 0.0}]),                                                 # Q below the subnormals
    Case("coulomb_barrier", coulomb_barrier_inputs, coulomb_barrier,
         pinned=[{"Z1": 2, "A1": 4, "Z2": 79, "A2": 197, "r0": typed("1.2e-300 fm")}]),   # r0 a subnormal in m
    Case("semi_empirical_mass_formula", semi_empirical_mass_formula_inputs, semi_empirical_mass_formula),
    Case("particle_decay_length", particle_decay_length_inputs, particle_decay_length,
         pinned=[{"particle": "K_S0", "p": 1.7e308}]),
    Case("radioactive_decay_law", decay_law_inputs, radioactive_decay_law,
         pinned=[{"T_half": 5e-324, "N0": 1e20, "t": 1.0}, {"T_half": 1e-310, "N0": 1e20, "t": 1.0},
                 {"T_half": 1e-310, "N0": 1e10, "t": 0.0}]),
    Case("radioactive_dating_age", dating_inputs, radioactive_dating_age,
         pinned=[{"fraction": typed("6.8e-258/9.7e62"), "T_half": 1.9050547033468014e-279},
                 {"fraction": Raw("8.6e-330"), "T_half": 2.14142544065104e+224}]),   # log2 of the number sent
    Case("nuclide_decay", nuclide_decay_inputs, nuclide_decay),
    Case("decay_chain_parent_daughter", decay_chain_inputs, decay_chain_parent_daughter,
         pinned=[{"T_half_P": 1e-300, "T_half_D": 2e-300, "N0": 1e20, "t": 1e-305},
                 {"T_half_P": 1e-300, "T_half_D": 1.0, "N0": 1.0, "t": 1e200},
                 {"T_half_P": 4.9e-324, "T_half_D": 1.0, "N0": 1.0, "t": 2.0},
                 {"T_half_P": 3.5919138965797505e-231, "T_half_D": 5.705026400149312e-226,
                  "N0": 6.438488923525436e-245, "t": Raw("2.3e-374")},             # A_daughter a normal double
                 {"T_half_P": 1.3085854e-316, "T_half_D": 1.3085854e-316, "N0": 3.658424757441157e+26,
                  "t": typed("1e-307 us")}]),                                    # ln 2 at 40 digits
]


# The worst error, in u12, that a right program shows in each capability's answers:
# each output is its exact value rounded once to 12 digits (0.5); run.py fails a
# capability whose worst error passes its entry.
EXPECTED_U12 = {
    "two_body_decay": 0.5,
    "nuclear_reaction_threshold": 0.5,
    "coulomb_barrier": 0.5,
    "semi_empirical_mass_formula": 0.5,
    "particle_decay_length": 0.5,
    "radioactive_decay_law": 0.5,
    "radioactive_dating_age": 0.5,
    "nuclide_decay": 0.5,
    "decay_chain_parent_daughter": 0.5,
}
