"""Spin, qubits and gates over their whole accepted range.

Gate lists are drawn at random in both gate languages (and broken on
purpose), read here by their grammar and simulated with 50-digit complex
matrices written from the gates' definitions. Every amplitude, probability,
Bloch component, concurrence and angle is judged on its own 12 digits: the
program computes them from the gates as written. The only noise is the
reference's own rounding (`gate_noise`, far below any digit shown), which
decides an amplitude that is exactly zero: its `Near` scale is that noise's.
The zeros the program shows are the exact value's: an output it chops is 0
where its exact value is at most the double 1e-12, one it shows as 0 within
the rounding of its inputs is 0 under that rule (`zero_within_rounding`), and
either is skipped where the reference's noise straddles the bound.
"""
import fractions
import math
import re
from decimal import Decimal

import mpmath

import harness
from harness import (DBL_MAX, MOST_PHASE, SKIP, SUBNORMAL, Case, Domain, Near, NeedsMoreDigits, Raw, TypedList, at_digits,
                     mp, mpf, typed, typed_list)

PI_DOUBLE = mpf(math.pi)
EPS = mpf(2) ** -52
MAX_TEXT = 4000


def digits_above_one(angle):
    """The decimal digits of an angle's whole part: what a reference carries
    beyond its own digits to keep the turns of an angle typed beyond the
    doubles."""
    return max(0, int(mp.log10(abs(angle))) + 1) if angle else 0


# The phases the program cannot bound (harness.MOST_PHASE): no run of its
# most bits holds a unit of them, and it refuses them as needing more digits
# than it has. A gate's phase is carried through every later gate of the
# list alike.


def far_exponent(rng, scale):
    """A decimal exponent K for a phase of scale * 1eK rad, from 300 to 20,000
    (log-uniformly), clear of the step's edge (MOST_PHASE) by 2^48 either way."""
    edge = float(mp.log10(MOST_PHASE))
    while True:
        k = int(rng.log_uniform(300, 20000))
        if abs(k + math.log10(scale) - edge) > 15:
            return k


def beyond_phases(*phases):
    """NeedsMoreDigits where a phase, as the program forms it, is beyond MOST_PHASE."""
    if any(abs(p) > MOST_PHASE for p in phases):
        raise NeedsMoreDigits("a phase beyond the largest double")


def phase_digits(phase):
    """The working digits that keep 60 after the point of a phase of many radians."""
    return 60 + digits_above_one(phase)


TURN_UNITS = ("deg", "\u00b0", "rev")


def reduced_angle(x):
    """An angle typed in degrees or turns less its whole multiples of two
    turns, exactly from its decimal (as the program reads it), in radians at
    the working precision; any other angle as it is."""
    written = harness.WRITTEN.get(x)
    if written is None or getattr(written, "unit", "") not in TURN_UNITS or "/" in written.number:
        return at_digits(x)
    units = fractions.Fraction(Decimal(written.number.strip()))
    two_turns = 2 if written.unit == "rev" else 720
    rest = units - two_turns * (units // two_turns)
    per_unit = 2 * mp.pi if written.unit == "rev" else mp.pi / 180
    return mpf(rest.numerator) / rest.denominator * per_unit


def held_angles(x):
    """The values an angle input may have as the program holds it, at the
    working precision: an angle typed in degrees or turns has its whole turns
    dropped first (to within a turn of either sign), any other is as it is."""
    written = harness.WRITTEN.get(x)
    x = at_digits(x)
    if written is None or getattr(written, "unit", "") not in TURN_UNITS:
        return (x,)
    turn = 2 * mp.pi
    return (x, mpmath.fmod(x, turn), x % turn)


# ----- the zeros the program shows ---------------------------------------------

CHOP = mpf(1e-12)                    # chop_small's bound at the scale 1.0: the double 1e-12, exactly
ROUNDING = mpf(4.440892098500626e-16)    # two units of the last place of a double, relative


def value_of(want):
    return want.value if isinstance(want, Near) else mpf(want)


def zero_at_most(want, bound, noise, top=None):
    """0 where the exact output (`want`, a number or a Near, within `noise`
    of the exact value) is at most `bound` in magnitude (the program shows
    it as 0.0), `want` itself where it is above `top` (the bound where it is
    not in doubt); SKIP where the exact value lies within the noise of the
    bound, either side of it being right. A value within its noise of 0 is
    0 to either rule (Near its noise)."""
    top = bound if top is None else top
    size = abs(value_of(want))
    if size <= noise:
        return Near(value_of(want), noise_scale(noise))
    if size + noise <= bound:
        return 0
    if size - noise > top:
        return want
    return SKIP


def chopped(want, noise):
    """chop_small(x, 1.0) of an output: 0.0 where its exact value is at most
    the double 1e-12 in magnitude."""
    return zero_at_most(want, CHOP, noise)


def zero_within_rounding(want, reach, noise, reach_top=None):
    """The program's zero within rounding: 0.0 where the exact value is at
    most 1e-12 and at most 2 eps |reach| (what the rounding of a double input
    could make of a zero; `reach` is x f'(x) of the value and its input x, or
    the sizes of the terms whose difference it is). `reach_top` is the
    largest reach where the program's may be another (an angle whose whole
    turns it drops)."""
    reach = abs(reach)
    top = abs(reach) if reach_top is None else max(reach, abs(reach_top))
    return zero_at_most(want, min(CHOP, ROUNDING * reach), noise, min(CHOP, ROUNDING * top))


def noise_scale(noise):
    """A scale whose half unit of the 12th digit covers `noise` absolute: a
    value is judged on its own digits, or on this scale where it is smaller
    (a zero the reference holds as its rounding)."""
    return 2 * mpf(10) ** 12 * noise


# ----- the single-qubit gate language -------------------------------------------

GATE = re.compile(r"\s*(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)(?:\s*\(([^)]*)\))?\s*(?:,|\s|$)", re.I)
PAIR_GATE = re.compile(r"\s*(?:(CNOT|CX)(01|10)|(CZ)|(SWAP)|(SDG|TDG|RX|RY|RZ|H|X|Y|Z|S|T|I|P)([01])"
                       r"(?:\s*\(([^)]*)\))?)\s*(?:,|\s|$)", re.I)
ANGLE = re.compile(r"\s*([-+]?)\s*(\d+(?:\.\d*)?|\.\d+)?\s*\*?\s*(pi|π)?\s*(?:/\s*(\d+(?:\.\d*)?))?\s*")
ANGLE_GATES = ("RX", "RY", "RZ", "P")


def decimal_value(text):
    """A decimal text as an mpf: exactly when it is a double's expansion."""
    exact = fractions.Fraction(text)
    as_double = float(exact) if exact < fractions.Fraction(10) ** 308 * 2 else math.inf
    if math.isinf(as_double):
        raise Domain("an angle beyond the double range")
    if fractions.Fraction(as_double) == exact:
        return mpf(as_double)
    return mpf(text)


def angle_value(text):
    m = ANGLE.fullmatch(text)
    if not m or (m.group(2) is None and m.group(3) is None):
        raise Domain(f"unreadable angle {text!r}")
    v = decimal_value(m.group(2)) if m.group(2) is not None else mpf(1)
    if m.group(3):
        v *= mp.pi
    if m.group(4) is not None:
        d = decimal_value(m.group(4))
        if d == 0:
            raise Domain("a zero denominator")
        v /= d
    return -v if m.group(1) == "-" else v


R2 = 1 / mp.sqrt(2)
J = mpmath.mpc(0, 1)


def fixed_gate(name):
    t = mpmath.expj(mp.pi / 4)
    return {"I": ((1, 0), (0, 1)), "H": ((R2, R2), (R2, -R2)), "X": ((0, 1), (1, 0)),
            "Y": ((0, -J), (J, 0)), "Z": ((1, 0), (0, -1)), "S": ((1, 0), (0, J)),
            "SDG": ((1, 0), (0, -J)), "T": ((1, 0), (0, t)), "TDG": ((1, 0), (0, mpmath.conj(t)))}[name]


def angle_gate(name, theta):
    c, s = mp.cos(theta / 2), mp.sin(theta / 2)
    if name == "RX":
        return ((c, -J * s), (-J * s, c))
    if name == "RY":
        return ((c, -s), (s, c))
    if name == "RZ":
        return ((mpmath.expj(-theta / 2), 0), (0, mpmath.expj(theta / 2)))
    return ((1, 0), (0, mpmath.expj(theta)))


GATE_PHASES = []    # the phases of the gate list being read: theta/2 of a rotation, theta of P


def one_qubit_gate(name, angle_text):
    name = name.upper()
    if name in ANGLE_GATES:
        if angle_text is None:
            raise Domain(f"{name} needs an angle")
        theta = angle_value(angle_text)
        GATE_PHASES.append(abs(theta) if name == "P" else abs(theta) / 2)
        return angle_gate(name, theta)
    if angle_text is not None:
        raise Domain(f"{name} takes no angle")
    return fixed_gate(name)


def read_gates(text, pattern, record):
    """The gate list's records, or Domain where a reader refuses it."""
    if len(text) > MAX_TEXT:
        raise Domain("a gate list longer than the input allows")
    s = text.strip()
    if not s:
        raise Domain("no gate")
    GATE_PHASES.clear()
    pos, out = 0, []
    while pos < len(s):
        m = pattern.match(s, pos)
        if not m or m.end() == pos:
            raise Domain(f"unreadable at {s[pos:pos + 12]!r}")
        out.append(record(m))
        pos = m.end()
    if len(out) > 500:
        raise Domain("more than 500 gates")
    if any(p > MOST_PHASE for p in GATE_PHASES):
        raise NeedsMoreDigits("a gate's phase beyond the most bits")
    return out


def single_gates(text):
    return read_gates(text, GATE, lambda m: one_qubit_gate(m.group(1), m.group(2)))


def pair_record(m):
    if m.group(1):
        return ("CNOT", int(m.group(2)[0]), int(m.group(2)[1]))
    if m.group(3):
        return ("CZ",)
    if m.group(4):
        return ("SWAP",)
    return ("ONE", int(m.group(6)), one_qubit_gate(m.group(5), m.group(7)))


def pair_gates(text):
    return read_gates(text, PAIR_GATE, pair_record)


# ----- drawing gate lists ---------------------------------------------------------

FIXED_NAMES = ("I", "H", "X", "Y", "Z", "S", "SDG", "T", "TDG")
SPELLINGS = {"SDG": ("SDG", "Sdg", "sdg", "sDG"), "TDG": ("TDG", "Tdg", "tdg"), "RX": ("RX", "Rx", "rx"),
             "RY": ("RY", "Ry", "ry"), "RZ": ("RZ", "Rz", "rz"), "P": ("P", "p")}
SEPARATORS = (" ", " ", " ", ",", ", ", " ,", " , ", "\n", "\t", "  ")


def exact_text(x):
    """The exact decimal expansion of a double (the angle language has no exponent)."""
    return format(Decimal(x), "f")


def angle_text(rng):
    kind = rng.random()
    if kind < 0.3:
        # Now and then a multiple of many turns, whose pi must not scale with it.
        num = rng.randint(1, 64) if rng.random() < 0.8 else rng.randint(65, 10 ** 9)
        den = rng.randint(1, 64)
        sign = rng.choice(("", "", "-", "+"))
        form = rng.choice(("{s}{n}pi/{d}", "{s}{n}*pi/{d}", "{s}{n} pi / {d}", "{s}pi/{d}", "{s}{n}pi",
                           "{s}π/{d}", "{s}{n}π", "{s}pi"))
        return form.format(s=sign, n=num, d=den)
    if kind < 0.45:
        return rng.choice(("0.5", ".5", "3.", "+1", "0", "2 * pi", "3 / 4", "1.25", "0.1", "-0.75", " pi/2 "))
    if kind < 0.9:
        return rng.choice(("", "-")) + exact_text(rng.log_uniform(1e-9, 1e4))
    if kind < 0.97:
        return rng.choice(("", "-")) + exact_text(rng.log_uniform(1e4, 1e300))
    return rng.choice(("", "-")) + exact_text(rng.log_uniform(1e-300, 1e-9))


def spelled(rng, name):
    return rng.choice(SPELLINGS.get(name, (name, name.lower())))


def single_token(rng):
    if rng.random() < 0.6:
        return spelled(rng, rng.choice(FIXED_NAMES))
    name = spelled(rng, rng.choice(ANGLE_GATES))
    return name + rng.choice(("", "", " ")) + "(" + angle_text(rng) + ")"


def pair_token(rng):
    kind = rng.random()
    if kind < 0.25:
        return rng.choice(("CNOT", "cnot", "CX", "cx")) + rng.choice(("01", "10"))
    if kind < 0.32:
        return rng.choice(("CZ", "cz", "SWAP", "swap"))
    q = rng.choice("01")
    if kind < 0.7:
        return spelled(rng, rng.choice(FIXED_NAMES)) + q
    return spelled(rng, rng.choice(ANGLE_GATES)) + q + rng.choice(("", " ")) + "(" + angle_text(rng) + ")"


def gate_list(rng, token, count):
    text = ""
    for i in range(count):
        text += token(rng) + (rng.choice(SEPARATORS) if i + 1 < count else rng.choice(("", "", ",", " ")))
    return rng.choice(("", "", " ", "\n")) + text


BROKEN_SINGLE = ("Q", "HX", "H,,X", "Rx", "p", "H(0.5)", "H()", "Rx()", "Rz(PI/2)", "Rx(1e-3)", "Rx(pi*2)",
                 "Rx(pi/0)", "Ry(-)", "Rx(pi/2pi)", "SX", "Rx(pi/2", "   ", ",H")
BROKEN_PAIR = ("H2", "H 0", "CNOT00", "CNOT 01", "CZ01", "SWAP10", "H0X1", "H0,,X1", ",H0", "Rx0", "p1",
               "H0(pi)", "h0()", "Sdg1(0)", "Rz0()", "Rz0(pi/2", "Rx0(pi/0)", "this is not a gate", "  ")


def gate_lists(rng, token, broken):
    while True:
        yield gate_list(rng, token, rng.log_int(1, 40))
        yield gate_list(rng, token, rng.randint(1, 4))
        if rng.random() < 0.5:
            # a broken token somewhere in a good list
            good = gate_list(rng, token, rng.randint(0, 6))
            yield (good + " " if good else "") + rng.choice(broken) + rng.choice(("", " " + token(rng)))
        else:
            yield gate_list(rng, token, rng.choice((499, 500, 501)))
        if rng.random() < 0.2:
            yield "0." + "0" * 300 + "1"  # no gate at all: a number
        if rng.random() < 0.2:
            yield spelled(rng, "RX") + "(" + "9" * 400 + ")"  # an angle beyond the double range


# ----- the single-qubit circuit ---------------------------------------------------

START = {"0": (1, 0), "1": (0, 1), "+": (R2, R2), "-": (R2, -R2), "+i": (R2, J * R2), "-i": (R2, -J * R2)}


def gate_noise(count):
    """The absolute rounding that `count` gates leave on an amplitude of the
    reference (50 digits)."""
    return mpf(10) ** -45 * (count + 1)


def single_inputs(rng):
    lists = gate_lists(rng, single_token, BROKEN_SINGLE)
    while True:
        yield {"start": rng.choice(tuple(START)), "gates": next(lists)}


def single_qubit_circuit(x):
    steps = single_gates(x["gates"])
    a, b = (mpmath.mpc(v) for v in START[x["start"]])
    for U in steps:
        a, b = U[0][0] * a + U[0][1] * b, U[1][0] * a + U[1][1] * b
    noise = gate_noise(len(steps))
    ref = a if abs(a) > mpf("1e-9") else b if abs(b) > mpf("1e-9") else mpmath.mpc(1)
    if abs(abs(a) - mpf("1e-9")) < 2 * noise or abs(abs(b) - mpf("1e-9")) < 2 * noise:
        return {s: SKIP for s in ("alpha_re", "alpha_im", "beta_re", "beta_im")} | bloch_of(a, b, noise)
    factor = abs(ref) / ref
    own = noise * (1 + 1 / abs(ref))
    a, b = a * factor, b * factor
    # each part of the phased amplitudes is chopped
    parts = {"alpha_re": a.real, "alpha_im": a.imag, "beta_re": b.real, "beta_im": b.imag}
    return {s: chopped(Near(v, noise_scale(own)), own) for s, v in parts.items()} | bloch_of(a, b, noise)


def bloch_of(a, b, noise):
    """The probabilities and Bloch components, each chopped."""
    ab = mpmath.conj(a) * b
    own = 4 * noise
    values = {"p0": abs(a) ** 2, "p1": abs(b) ** 2, "bx": 2 * ab.real, "by": 2 * ab.imag,
              "bz": abs(a) ** 2 - abs(b) ** 2}
    return {s: chopped(Near(v, noise_scale(own)), own) for s, v in values.items()}


# ----- the two-qubit circuit ------------------------------------------------------

def pair_inputs(rng):
    lists = gate_lists(rng, pair_token, BROKEN_PAIR)
    while True:
        yield {"start": rng.choice(("00", "01", "10", "11")), "gates": next(lists)}


def apply_pair(op, s):
    s = list(s)
    if op[0] == "CNOT":
        c, t = op[1], op[2]
        new = list(s)
        for i in range(4):
            b = [(i >> 1) & 1, i & 1]
            if b[c]:
                b[t] ^= 1
                new[2 * b[0] + b[1]] = s[i]
        return new
    if op[0] == "CZ":
        return [s[0], s[1], s[2], -s[3]]
    if op[0] == "SWAP":
        return [s[0], s[2], s[1], s[3]]
    q, M = op[1], op[2]
    new = [mpmath.mpc(0)] * 4
    for i in range(4):
        b = [(i >> 1) & 1, i & 1]
        x = b[q]
        for v in (0, 1):
            b2 = list(b)
            b2[q] = v
            new[2 * b2[0] + b2[1]] += M[v][x] * s[i]
    return new


def two_qubit_circuit(x):
    ops = pair_gates(x["gates"])
    s = [mpmath.mpc(0)] * 4
    s[int(x["start"], 2)] = mpmath.mpc(1)
    for op in ops:
        s = apply_pair(op, s)
    P = [abs(a) ** 2 for a in s]
    own = 4 * gate_noise(len(ops))
    values = {"p00": P[0], "p01": P[1], "p10": P[2], "p11": P[3], "concurrence": 2 * abs(s[0] * s[3] - s[1] * s[2]),
              "p_q0_is_1": P[2] + P[3], "p_q1_is_1": P[1] + P[3]}
    # every output is chopped (the sums of the unchopped probabilities)
    return {k: chopped(Near(v, noise_scale(own)), own) for k, v in values.items()}


# ----- the rotation of a gate list -----------------------------------------------

def rotation_inputs(rng):
    lists = gate_lists(rng, single_token, BROKEN_SINGLE)
    while True:
        yield {"gates": next(lists)}
        # near the identity and near a half turn
        small = exact_text(rng.log_uniform(1e-14, 1e-3))
        yield {"gates": rng.choice(("Rz({})", "Rx({}) H H", "H Ry({}) H", "T Rz({}) Tdg")).format(small)}
        yield {"gates": rng.choice(("Rx({})", "Ry(pi/3) Ry({})", "Rz({}) X")).format(
            exact_text(rng.below(math.pi, 1e-15, 1e-6)))}


def times(M, U):
    return tuple(tuple(M[i][0] * U[0][j] + M[i][1] * U[1][j] for j in (0, 1)) for i in (0, 1))


def gate_rotation_axis(x):
    steps = single_gates(x["gates"])
    U = ((mpmath.mpc(1), mpmath.mpc(0)), (mpmath.mpc(0), mpmath.mpc(1)))
    for M in steps:
        U = times(M, U)
    r = mp.sqrt(U[0][0] * U[1][1] - U[0][1] * U[1][0])
    V = [[U[i][j] / r for j in (0, 1)] for i in (0, 1)]
    a = [((V[0][0] + V[1][1]) / 2).real, (J * (V[0][1] + V[1][0]) / 2).real,
         ((V[1][0] - V[0][1]) / 2).real, ((V[1][1] - V[0][0]) / (2 * J)).real]
    if a[0] < 0:
        a = [-c for c in a]
    noise = gate_noise(len(steps))
    s = mp.sqrt(a[1] ** 2 + a[2] ** 2 + a[3] ** 2)
    angle = Near(2 * mp.atan2(s, a[0]), noise_scale(4 * noise))
    degrees = Near(angle.value * 180 / mp.pi, 60 * angle.scale)
    if s < mpf("1e-12") - 2 * noise:
        # below the identity rule's 1e-12 on sin(angle/2) the rotation is shown as none
        return {"angle": 0, "angle_deg": 0, "nx": 0, "ny": 0, "nz": 1}
    if abs(s - mpf("1e-12")) <= 2 * noise:
        # on the identity rule's edge: the angle (within its scale of 0) or none,
        # whose degrees differ by more than a u12 of theirs
        return {"angle": angle, "angle_deg": SKIP, "nx": SKIP, "ny": SKIP, "nz": SKIP}
    n = [c / s for c in a[1:]]
    axis = noise_scale(4 * noise / s)
    gap = PI_DOUBLE - angle.value
    if abs(gap - mpf("1e-9")) <= 8 * noise or any(abs(abs(c) - mpf("1e-9")) <= 8 * noise / s for c in n):
        return {"angle": angle, "angle_deg": degrees, "nx": SKIP, "ny": SKIP, "nz": SKIP}  # a sign rule's edge
    if gap < mpf("1e-9"):
        first = next(c for c in n if abs(c) > mpf("1e-9"))
        if first < 0:
            n = [-c for c in n]
    # the axis components are chopped
    return {"angle": angle, "angle_deg": degrees, "nx": chopped(Near(n[0], axis), 4 * noise / s),
            "ny": chopped(Near(n[1], axis), 4 * noise / s), "nz": chopped(Near(n[2], axis), 4 * noise / s)}


# ----- Wigner's small-d matrix ----------------------------------------------------

def half_whole(x):
    t = 2 * x
    r = mpmath.nint(t)
    if abs(t - r) > mpf(1e-9):
        raise Domain("not a whole or half-whole number")
    return r / 2


def wigner_inputs(rng):
    while True:
        j2 = rng.randint(0, 40)
        j = j2 / 2
        m = (rng.randint(0, j2) - j2 / 2)
        mp_ = (rng.randint(0, j2) - j2 / 2)
        kind = rng.random()
        if kind < 0.35:
            beta = rng.signed_log(1e-300, 1e300) if rng.random() < 0.3 else rng.uniform(-7, 7)
        elif kind < 0.55:
            beta = rng.signed_log(1e-12, 1e-1)
        elif kind < 0.7:
            beta = rng.below(math.pi, 1e-16, 1e-2) * rng.choice((1, -1))
        elif kind < 0.8:
            beta = rng.choice((0.0, math.pi, math.pi / 2, 2 * math.pi, -math.pi))
        elif kind < 0.9:
            # an element that is a high power of sin(beta/2): tiny but exact
            m, mp_ = rng.choice(((j, -j), (-j, j), (j, j - 1), (0.0, j))) if j2 % 2 == 0 else (j, -j)
            beta = rng.log_uniform(1e-8, 1e-1)
        else:
            j, m, mp_ = rng.choice(((0.3333333333333333, 0.0, 0.0), (20.5, 0.5, 0.5), (25.0, 0.0, 0.0),
                                    (-0.5, 0.5, 0.5), (1.0, 0.5, 0.5), (0.5, 0.5, 1.0), (0.5000000004, 0.5, 0.5),
                                    (0.500000001, 0.5, 0.5), (1.0, 2.0, 0.0), (0.5, 0.79, 0.5),
                                    (20.0, 20.0, 20.0), (19.5, 19.5, -19.5)))
            beta = rng.uniform(-4, 4)
        yield {"j": float(j), "mp": float(mp_), "m": float(m), "beta": beta}


def wigner_d(j, mp_, m, beta):
    """d^j_{m'm}(beta) through Jacobi polynomials (another route than Wigner's sum)."""
    j, mp_, m = (int(2 * v) for v in (j, mp_, m))  # doubled, to stay in integers
    k2 = min(j + m, j - m, j + mp_, j - mp_)
    if k2 == j + m:
        a2, lam2 = mp_ - m, mp_ - m
    elif k2 == j - m:
        a2, lam2 = m - mp_, 0
    elif k2 == j + mp_:
        a2, lam2 = m - mp_, 0
    else:
        a2, lam2 = mp_ - m, mp_ - m
    k, a, lam = k2 // 2, a2 // 2, lam2 // 2
    b = j - 2 * k - a  # 2j - 2k - a with j doubled
    norm = mp.sqrt(mpmath.binomial(j - k, k + a) / mpmath.binomial(k + b, b))
    half = beta / 2
    return ((-1) ** lam * norm * mp.sin(half) ** a * mp.cos(half) ** b
            * mpmath.jacobi(k, a, b, mp.cos(beta)))


def spin_rotation_wigner_d(x):
    j, m, mp_ = half_whole(x["j"]), half_whole(x["m"]), half_whole(x["mp"])
    if j < 0 or j < abs(m) or j < abs(mp_) or (j - m) % 1 or (j - mp_) % 1:
        raise Domain("need j >= 0, |m|, |m'| <= j with j - m and j - m' whole")
    if j > 20:
        raise Domain("j at most 20")
    # An angle typed beyond the doubles is read again with its whole part.
    with mp.workdps(60 + digits_above_one(x["beta"])):
        beta = at_digits(x["beta"])
        d = wigner_d(j, mp_, m, reduced_angle(x["beta"]))   # d has a period of two turns
        if abs(beta) > DBL_MAX or abs(d) > CHOP:
            return {"d": +d, "probability": +d * d}   # an angle beyond the doubles is no double's rounding
        # 0.0 within the rounding of a double beta, which moves d by beta d'(beta) units
        # of its last place; the probability is the square of the d shown
        reaches = [b * mp.diff(lambda t: wigner_d(j, mp_, m, t), b) for b in held_angles(x["beta"])]
    noise = mpf(10) ** -40
    shown = zero_within_rounding(+d, min(map(abs, reaches)), noise, max(map(abs, reaches)))
    if shown is SKIP:
        return {"d": SKIP, "probability": SKIP}
    d = value_of(shown)
    return {"d": shown, "probability": Near(d * d, noise_scale(4 * noise * noise)) if isinstance(shown, Near)
            else d * d}


# ----- spin-1/2 measured along an axis ---------------------------------------------

def polar(rng):
    kind = rng.random()
    if kind < 0.5:
        return rng.uniform(0, math.pi)
    if kind < 0.65:
        return rng.log_uniform(1e-300, 1e-1)
    if kind < 0.8:
        return rng.below(math.pi, 1e-16, 1e-3)
    if kind < 0.9:
        return rng.choice((0.0, math.pi, math.pi / 2))
    return rng.choice((-1e-300, -0.5, math.pi * (1 + 1e-15), 3.5, 1e300))


def azimuth(rng):
    return rng.uniform(-7, 7) if rng.random() < 0.8 else rng.signed_log(1e-300, 1e300)


def spin_measurement_inputs(rng):
    while True:
        x = {"theta": polar(rng), "phi": azimuth(rng), "theta_n": polar(rng), "phi_n": azimuth(rng)}
        yield x
        # nearly along the state, and nearly against it
        step = rng.log_uniform(1e-14, 1e-2)
        yield {**x, "theta_n": min(max(x["theta"] + step * rng.choice((1, -1)), 0.0), math.pi),
               "phi_n": x["phi"] + rng.choice((0.0, step))}
        yield {**x, "theta_n": min(max(math.pi - x["theta"] + step, 0.0), math.pi), "phi_n": x["phi"] + math.pi}
        small = rng.log_uniform(1e-200, 1e-3)
        yield {"theta": small, "phi": 0.0, "theta_n": small * rng.uniform(0.5, 2.0), "phi_n": rng.uniform(-1, 1)}


def unit(theta, phi):
    return (mp.sin(theta) * mp.cos(phi), mp.sin(theta) * mp.sin(phi), mp.cos(theta))


def spin_half_measurement(x):
    for s in ("theta", "theta_n"):
        if not 0 <= x[s] <= mp.pi:      # pi itself: "180 deg" lies inside
            raise Domain("a polar angle outside [0, pi]")
    # An azimuth typed beyond the doubles is read again with its whole part.
    with mp.workdps(120 + max(digits_above_one(x["phi"]), digits_above_one(x["phi_n"]))):
        phi, phi_n = at_digits(x["phi"]), at_digits(x["phi_n"])
        r, n = unit(x["theta"], phi), unit(x["theta_n"], phi_n)
        up = sum((a + b) ** 2 for a, b in zip(r, n)) / 4
        down = sum((a - b) ** 2 for a, b in zip(r, n)) / 4
    with mp.workdps(120):
        noise = mpf(10) ** -90
        # A probability of at most 0.01 is 0.0 where its root is within the
        # rounding of the polar angles (2 eps max(theta, theta_n) / 4), the mean
        # spin where it is within that of the largest angle (2 eps 2 max |angle|).
        low, high = largest_angle(x, ("theta", "theta_n"))
        out = {}
        for name, P in (("P_up", +up), ("P_down", +down)):
            root = zero_within_rounding(mp.sqrt(P), low / 4, mp.sqrt(noise), high / 4)
            out[name] = root if root is SKIP or root == 0 else Near(P, noise_scale(noise)) if isinstance(
                root, Near) else P
        low, high = largest_angle(x, ("theta", "phi", "theta_n", "phi_n"))
        out["expectation"] = zero_within_rounding(+(up - down), 2 * low, noise, 2 * high)
        return out


def largest_angle(x, names):
    """The least and the most max |angle| of the inputs `names` may be as the program holds them."""
    return (max(min(abs(a) for a in held_angles(x[s])) for s in names),
            max(max(abs(a) for a in held_angles(x[s])) for s in names))


# ----- Larmor precession ----------------------------------------------------------

GAMMA = {"electron": "176085962784", "proton": "267522187.08"}   # rad/(s T), read at the working digits


def larmor_inputs(rng):
    while True:
        particle = rng.choice(("electron", "proton"))
        B = rng.log_uniform(1e-300, 1e300)
        yield {"particle": particle, "B": B, "t": rng.log_uniform(1e-300, 1e300)}
        B = rng.log_uniform(1e-6, 1e3)
        omega = float(mpf(GAMMA[particle]) * B)
        # near the zeros of cos(wt) and cos(wt/2)
        t = rng.randint(1, 50) * math.pi / omega * rng.choice((0.5, 1.0)) * (1 + rng.signed_log(1e-16, 1e-5))
        yield {"particle": particle, "B": B, "t": t}
        yield {"particle": particle, "B": B, "t": rng.choice((0.0, rng.log_uniform(1e-300, 1e-9)))}
        yield {"particle": particle, "B": rng.choice((0.0, -1.0, -1e-300, 1.0)), "t": rng.choice((-1.0, 1e-6))}
        # a phase of 1e300 to 1e20000 rad, exact (typed), its cosine decided on
        # the bits it takes, or refused beyond the step's edge
        B = rng.log_uniform(1e-3, 1e3)
        k = far_exponent(rng, float(GAMMA[particle]) * B)
        yield {"particle": particle, "B": B, "t": typed(f"{rng.randint(1, 9)}e{k} s")}


def larmor_precession(x):
    """The phase of many radians is formed again with the digits it takes (the
    inputs are exact, so its cosine is decided however large it is)."""
    if x["B"] <= 0 or x["t"] < 0:
        raise Domain("B > 0, t >= 0")
    omega = mpf(GAMMA[x["particle"]]) * x["B"]
    beyond_phases(omega * x["t"])
    with mp.workdps(phase_digits(omega * x["t"])):
        phase = mpf(GAMMA[x["particle"]]) * at_digits(x["B"]) * at_digits(x["t"])
        Sx, half = mp.cos(phase), mp.cos(phase / 2)
    # each cosine is 0.0 within the rounding of its phase
    noise = mpf(10) ** -50
    half = zero_within_rounding(+half, phase / 2, noise)
    P = SKIP if half is SKIP else Near(value_of(half) ** 2, noise_scale(noise ** 2)) if isinstance(
        half, Near) else value_of(half) ** 2
    return {"omega_L": omega, "f_L": omega / (2 * mp.pi), "Sx_mean": zero_within_rounding(+Sx, phase, noise),
            "P_plus_x": P}


# ----- qubit states on the Bloch sphere ---------------------------------------------

def amplitude_part(rng):
    kind = rng.random()
    if kind < 0.15:
        return 0.0
    if kind < 0.6:
        return rng.uniform(-2, 2)
    return rng.signed_log(1e-300, 1e300)


def bloch_inputs(rng):
    while True:
        x = {s: amplitude_part(rng) for s in ("a_re", "a_im", "b_re", "b_im")}
        yield x
        size = rng.log_uniform(1e-300, 1e300)
        scaled = {s: v * size for s, v in x.items()}
        if all(math.isfinite(v) for v in scaled.values()):
            yield scaled
        # one amplitude far smaller than the other
        tiny = rng.log_uniform(1e-30, 1e-9)
        yield {"a_re": 1.0, "a_im": 0.0, "b_re": tiny * rng.uniform(-1, 1), "b_im": tiny * rng.uniform(-1, 1)}
        yield {"a_re": 0.0, "a_im": 0.0, "b_re": 0.0, "b_im": rng.choice((0.0, 1e-300, 5e-324, 1e300))}


def exact(v):
    """A sent number as an exact fraction (an mpf through its binary digits)."""
    if isinstance(v, mpf):
        man, exp = v.man_exp           # the magnitude's digits
        return (-1 if v < 0 else 1) * fractions.Fraction(man) * fractions.Fraction(2) ** exp
    return fractions.Fraction(v)


def as_mpf(q):
    return mpf(q.numerator) / q.denominator


def rounded_zero(v, reach):
    """The program's zero within rounding on an exact rational: 0 where |v| is
    at most the double 1e-12 and 2 eps |reach|."""
    return 0 * v if abs(v) <= min(exact(CHOP), exact(ROUNDING) * abs(reach)) else v


def qubit_state_bloch(x):
    """In exact rationals where differences of products meet, then at 50 digits."""
    ar, ai, br, bi = (exact(x[s]) for s in ("a_re", "a_im", "b_re", "b_im"))
    pa, pb = ar * ar + ai * ai, br * br + bi * bi
    if pa + pb == 0:
        raise Domain("no non-zero amplitude")
    re, im = ar * br + ai * bi, ar * bi - ai * br  # conj(alpha) beta
    n2 = pa + pb
    phi = mpf(0)
    if pa != 0 and pb != 0:
        phi = mp.atan2(as_mpf(im), as_mpf(re)) % (2 * mp.pi)
        if phi > 2 * mp.pi - mpf("1e-12"):
            phi = mpf(0)  # on the circle within 1e-12 of 0: shown as 0
    # x, y and z are 0.0 within the rounding of the amplitudes: of at most 1e-12
    # and 2 eps times the sizes of the products whose sum they are (z: 2 eps / 2)
    x_ = rounded_zero(2 * re / n2, (abs(ar * br) + abs(ai * bi)) / n2)
    y_ = rounded_zero(2 * im / n2, (abs(ar * bi) + abs(ai * br)) / n2)
    z_ = rounded_zero((pa - pb) / n2, fractions.Fraction(1, 2))
    out = {"p0": as_mpf(pa / n2), "p1": as_mpf(pb / n2), "x": as_mpf(x_), "y": as_mpf(y_), "z": as_mpf(z_),
           "theta": 2 * mp.atan2(mp.sqrt(as_mpf(pb)), mp.sqrt(as_mpf(pa))), "phi": phi, "norm": mp.sqrt(as_mpf(n2))}
    return out


# ----- fidelity, purity and entropy of Bloch vectors --------------------------------

def bloch_vector(rng):
    kind = rng.random()
    if kind < 0.5:
        v = [rng.gauss(0, 1) for _ in range(3)]
        n = math.sqrt(sum(c * c for c in v)) or 1.0
        length = rng.choice((rng.uniform(0, 1), 1.0, 1.0, rng.below(1.0, 1e-16, 1e-3)))
        return [c / n * length for c in v]
    if kind < 0.7:
        size = rng.log_uniform(1e-300, 1e-1)
        return [rng.uniform(-1, 1) * size for _ in range(3)]
    if kind < 0.85:
        axis = rng.randint(0, 2)
        v = [0.0, 0.0, 0.0]
        v[axis] = rng.choice((1.0, -1.0, 1.000000000001, 1.000000000002, 1 + 5e-13, 1 - 2e-13, 0.6, 0.92))
        return v
    return [rng.signed_log(1e-300, 1e300) for _ in range(3)]


def hair_inside(rng):
    """A Bloch vector typed a hair inside the sphere: along an axis 0.99...9
    (4 to 40 nines), or (0.6, 0.79...9, 0) in some order and signs; 1 - |r|
    cancels to the hair, which no double of the components holds."""
    nines = "9" * rng.randint(4, 40)
    if rng.random() < 0.5:
        items = ["0", "0", "0"]
        items[rng.randrange(3)] = rng.choice(("", "-")) + "0." + nines
    else:
        items = [rng.choice(("", "-")) + "0.6", rng.choice(("", "-")) + "0.7" + nines, "0"]
        rng.shuffle(items)
    return TypedList(items)


def fidelity_inputs(rng):
    while True:
        r, s = bloch_vector(rng), bloch_vector(rng)
        yield {"r": r, "s": s}
        yield {"r": r, "s": [c * rng.choice((-1.0, 1.0)) * (1 - rng.log_uniform(1e-15, 1e-3)) for c in r]}
        if rng.random() < 0.3:
            inside = hair_inside(rng)
            yield {"r": inside, "s": rng.choice((inside, hair_inside(rng), s))}
        if rng.random() < 0.2:
            # a pure state against a state typed along its axis: an exact
            # tie of a half unit in the 12th digit of F, decided exactly
            axis = rng.randrange(3)
            pure, other = ["0", "0", "0"], ["0", "0", "0"]
            pure[axis] = rng.choice(("1", "-1"))
            other[axis] = rng.choice(("", "-")) + f"0.{rng.randint(0, 10 ** 12 - 1):012d}"
            yield {"r": typed_list(", ".join(other)), "s": typed_list(", ".join(pure))}
            yield {"r": tiny_components(rng), "s": rng.choice((typed_list("0, 0, 0.5"), typed_list(", ".join(pure))))}


def within_unit(v):
    """The vector and its length; one longer than 1 by the accepted slack (1e-12) taken as length 1."""
    # compared exactly: a component of 1e-330 beside one at the slack's edge
    # moves the length by 1e-660 of it
    with mp.workprec(4000):
        beyond = sum(c * c for c in v) > mpf(1 + 1e-12) ** 2
    L = mp.sqrt(sum(c * c for c in v))
    if beyond:                        # the runtime's sum of the Int 1 and the Float 1e-12: a double
        raise Domain("a Bloch vector longer than 1")
    if L > 1:
        return [c / L for c in v], mpf(1)
    return v, L


def qubit_fidelity(x):
    (r, nr), (s, ns) = within_unit(x["r"]), within_unit(x["s"])
    F = (1 + sum(a * b for a, b in zip(r, s)) + mp.sqrt((1 - nr ** 2) * (1 - ns ** 2))) / 2
    # F is 0.0 within the rounding of 1 + r.s (2 eps); its root is taken of the exact F
    noise = mpf(10) ** -40
    out = {"F": zero_within_rounding(F, 1, noise), "sqrt_F": zero_at_most(mp.sqrt(max(F, 0)), CHOP, noise),
           "trace_distance": mp.sqrt(sum((a - b) ** 2 for a, b in zip(r, s))) / 2}
    return out


def tiny_components(rng):
    """A Bloch vector with a component from 1e-155 to 1e-330, whose square
    leaves the normal doubles: typed, or as JSON numbers (below the
    subnormals, those write a number no double holds), beside a zero or a
    component of moderate size."""
    tiny = f"{rng.randint(1, 9)}e-{rng.randint(155, 330)}"
    items = [tiny, "0", rng.choice(("0", "0.5", "-0.123456789011"))]
    rng.shuffle(items)
    if rng.random() < 0.5:
        return typed_list(", ".join(items))
    return [Raw(item) if "e" in item else float(item) for item in items]


def entropy_inputs(rng):
    while True:
        yield {"r": bloch_vector(rng)}
        if rng.random() < 0.3:
            yield {"r": hair_inside(rng)}
        if rng.random() < 0.2:
            yield {"r": tiny_components(rng)}


def qubit_entropy_purity(x):
    L = within_unit(x["r"])[1]
    hi, lo = (1 + L) / 2, (1 - L) / 2
    S = -sum(p * mp.log(p, 2) for p in (hi, lo) if p > 0)
    out = {"length": L, "purity": (1 + L * L) / 2, "S_bits": S, "lambda_max": hi, "lambda_min": lo}
    return out


# ----- Grover's search ------------------------------------------------------------

def grover_inputs(rng):
    while True:
        n = rng.randint(1, 60)
        N = 2 ** n
        M = rng.log_int(1, max(1, N // 2 - 1)) if n > 1 else 1
        k = rng.choice((rng.log_int(1, 10 ** 7), rng.randint(0, 30), 10 ** 7, 0))
        yield {"n_qubits": n, "M": M, "k": k}
        yield {"n_qubits": n, "M": rng.choice((N // 2, N // 2 - 1 if N > 2 else 1, M)),
               "k": rng.choice((k, 10 ** 7 + 1, 10 ** 7))}


def grover_search(x):
    n, M, k = x["n_qubits"], x["M"], x["k"]
    if not 1 <= n <= 60:
        raise Domain("1 to 60 qubits")
    N = 2 ** n
    if M < 1 or 2 * M >= N:
        raise Domain("1 <= M < N/2")
    if not 0 <= k <= 10 ** 7:
        raise Domain("0 <= k <= 10^7")
    with mp.workdps(80):
        theta = mp.asin(mp.sqrt(mpf(M) / N))
        k_opt = int(mp.floor(mp.pi / (4 * theta)))
        return {"P_success": +mp.sin((2 * k + 1) * theta) ** 2, "k_opt": k_opt,
                "P_at_k_opt": +mp.sin((2 * k_opt + 1) * theta) ** 2, "theta": +theta}


# ----- the CHSH test --------------------------------------------------------------

def chsh_inputs(rng):
    while True:
        yield {s: rng.uniform(-7, 7) for s in ("a", "a2", "b", "b2")}
        yield {s: rng.signed_log(1e-300, 1e300) for s in ("a", "a2", "b", "b2")}
        # near the largest violation and near |S| = 2
        a = rng.uniform(-3, 3)
        d = rng.choice((math.pi / 4, rng.uniform(0, math.pi / 2)))
        yield {"a": a, "b": a + d, "a2": a + 2 * d, "b2": a + 3 * d}
        yield {"a": a, "a2": a, "b": a, "b2": a + rng.choice((0.0, rng.log_uniform(1e-12, 1e-3)))}
        # settings at right angles (a correlation and S near 0) and beyond the double range
        right = a + math.pi / 2 * rng.choice((1, -1, 3))
        yield {"a": a, "a2": a, "b": rng.choice((right, math.nextafter(right, 0), right + rng.signed_log(1e-15, 1e-9))),
               "b2": right}
        yield {"a": rng.choice((1.7e308, 1e308)), "a2": 0.0, "b": rng.choice((-1.7e308, -1e308)), "b2": 1.0}
        # |S| = 3 cos t - cos 3t, about 2 + 3 t^2: around the margin of 2 + 1e-9
        t = math.sqrt(rng.log_uniform(1e-12, 1e-6) / 3)
        yield {"a": 0.0, "a2": 2 * t, "b": t, "b2": 3 * t}


def chsh_bell_test(x):
    """Settings of many radians are read again with the digits they take."""
    pairs = (("a", "b"), ("a", "b2"), ("a2", "b"), ("a2", "b2"))
    with mp.workdps(phase_digits(max(abs(x[s]) for s in ("a", "a2", "b", "b2")))):
        # the phases as the program forms them: x - y of the angles as held
        # (a difference of two exact angles is exact on a run of enough bits,
        # so no phase of chsh is beyond the program, however long)
        held = {s: held_angles(x[s]) for s in ("a", "a2", "b", "b2")}
        spans = [sorted(abs(u - v) for u in held[p] for v in held[q]) for p, q in pairs]
        a = {s: at_digits(x[s]) for s in ("a", "a2", "b", "b2")}
        L = [-mp.cos(a[p] - a[q]) for p, q in pairs]
        S = L[0] - L[1] + L[2] + L[3]
        violates = "yes" if abs(S) > mpf(2 + 1e-9) else "no"   # the runtime's sum: a double
        # 0.0 within the rounding of the angles: of each pair for a correlation,
        # of the widest pair for S and |S|
        noise = mpf(10) ** -50
        E = [zero_within_rounding(+e, span[0] / 2, noise, span[-1] / 2) for e, span in zip(L, spans)]
        low, high = max(span[0] for span in spans) / 2, max(span[-1] for span in spans) / 2
        out = {"S": zero_within_rounding(+S, low, noise, high),
               "abs_S": zero_within_rounding(+abs(S), low, noise, high),
               "E_ab": E[0], "E_ab2": E[1], "E_a2b": E[2], "E_a2b2": E[3], "violates": violates}
        return out


# ----- Rabi oscillation -----------------------------------------------------------

def rabi_inputs(rng):
    while True:
        Omega = rng.log_uniform(1e-300, 1e300)
        Delta = rng.choice((0.0, rng.signed_log(1e-300, 1e300)))
        yield {"Omega": Omega, "Delta": Delta, "t": rng.log_uniform(1e-300, 1e300)}
        Omega = rng.log_uniform(1e-3, 1e9)
        Delta = rng.choice((0.0, Omega * rng.signed_log(1e-8, 1e8)))
        W = math.hypot(Omega, Delta)
        yield {"Omega": Omega, "Delta": Delta,
               "t": rng.randint(1, 20) * 2 * math.pi / W * (1 + rng.signed_log(1e-16, 1e-4))}
        yield {"Omega": Omega, "Delta": Delta, "t": rng.choice((0.0, rng.log_uniform(1e-12, 1e-3) / W))}
        yield {"Omega": rng.choice((0.0, -1.0, 1.0)), "Delta": 0.0, "t": rng.choice((-1e-300, 1.0))}
        # a generalised Rabi phase of 1e300 to 1e20000 rad, exact
        t = rng.log_uniform(1e-6, 1e3)
        yield {"Omega": typed(f"1e{far_exponent(rng, t / 2)} rad/s"), "Delta": 0.0, "t": t}


def rabi_oscillation(x):
    Omega, Delta, t = x["Omega"], x["Delta"], x["t"]
    if Omega <= 0 or t < 0:
        raise Domain("Omega > 0, t >= 0")
    W = mp.sqrt(Omega ** 2 + Delta ** 2)
    P_max = Omega ** 2 / W ** 2
    # a P_max below the subnormals shows P as 0 whatever the phase
    shows_no_phase = P_max < SUBNORMAL / 2 and abs(W * t) > MOST_PHASE
    if not shows_no_phase and not (Delta == 0 and getattr(harness.WRITTEN.get(Omega), "unit", "") == "rpm"):
        beyond_phases(W * t)  # formed before it is halved; in rpm undetuned, a multiple of pi
    if shows_no_phase:
        return {"P_excited": mpf(0), "W": W, "P_max": P_max, "period": 2 * mp.pi / W}
    # the phase of many radians formed again with the digits it takes
    with mp.workdps(phase_digits(W * t / 2)):
        O, D, T = at_digits(Omega), at_digits(Delta), at_digits(t)
        Wd = mp.sqrt(O ** 2 + D ** 2)
        phase = Wd * T / 2
        sine = +mp.sin(phase)
        # 0.0 where the sine lies within the rounding of the phase
        noise = mpf(10) ** -50
        shown = zero_within_rounding(sine, phase, noise)
        P = shown if shown is SKIP or shown == 0 else +(O ** 2 / Wd ** 2 * sine ** 2)
        if isinstance(shown, Near):
            P = Near(P, noise_scale(noise ** 2))
    return {"P_excited": P, "W": W, "P_max": P_max, "period": 2 * mp.pi / W}


CASES = [
    Case("single_qubit_circuit", single_inputs, single_qubit_circuit,
         pinned=[{"start": "0", "gates": "Rx(1" + "0" * 1000 + ")"}]),
    Case("two_qubit_circuit", pair_inputs, two_qubit_circuit),
    Case("gate_rotation_axis", rotation_inputs, gate_rotation_axis),
    Case("spin_rotation_wigner_d", wigner_inputs, spin_rotation_wigner_d, typed_plain=False),
    Case("spin_half_measurement", spin_measurement_inputs, spin_half_measurement,
         pinned=[{"theta": typed("90 deg"), "phi": typed("1e18 deg"),       # turned into radians as a double
                  "theta_n": typed("90 deg"), "phi_n": typed("0 deg")},     # before it was reduced: P_up 0.697
                 {"theta": typed("60 deg"), "phi": typed("1e300 deg"), "theta_n": typed("0.25 rev"),
                  "phi_n": typed("-7.5e100 \u00b0")}]),
    Case("larmor_precession", larmor_inputs, larmor_precession,
         pinned=[{"particle": "electron", "B": 1e300, "t": 0.0}], pairs=[("B", "t"), ("t", "B")]),
    Case("qubit_state_bloch", bloch_inputs, qubit_state_bloch,
         pinned=[{"a_re": 1.7e308, "a_im": 1.7e308, "b_re": 0.0, "b_im": 0.0}]),
    Case("qubit_fidelity", fidelity_inputs, qubit_fidelity),
    Case("qubit_entropy_purity", entropy_inputs, qubit_entropy_purity,
         pinned=[{"r": typed_list("0.99999999999, 0, 0")}]),   # 1 - |r| of a component held as a double
    Case("grover_search", grover_inputs, grover_search),
    Case("chsh_bell_test", chsh_inputs, chsh_bell_test),
    Case("rabi_oscillation", rabi_inputs, rabi_oscillation,
         pinned=[{"Omega": typed("1.2e10 rad/min"), "Delta": typed("0 rad/s"),   # rad/min's factor 1/60
                  "t": typed("0.3 s")},                                          # read as a double: P 0.92954723194
                 {"Omega": 1.7e308, "Delta": 1.7e308, "t": 0.0}], pairs=[("Omega", "t"), ("t", "Omega")]),
]


# The worst error, in u12, that a right program shows in each capability's answers:
# each output is its exact value rounded once to 12 digits (0.5); run.py fails a
# capability whose worst error passes its entry.
EXPECTED_U12 = {
    "single_qubit_circuit": 0.5,
    "two_qubit_circuit": 0.5,
    "gate_rotation_axis": 0.5,
    "spin_rotation_wigner_d": 0.5,
    "spin_half_measurement": 0.5,
    "larmor_precession": 0.5,
    "qubit_state_bloch": 0.5,
    "qubit_fidelity": 0.5,
    "qubit_entropy_purity": 0.5,
    "grover_search": 0.5,
    "chsh_bell_test": 0.5,
    "rabi_oscillation": 0.5,
}
