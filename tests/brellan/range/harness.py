"""What every range test shares: the constants, reproducible samplers, the numbers
sent as typed text, the rules that judge an answer against its reference, and the
check for ill-conditioned inputs.

A topic script (topic_<name>.py) lists its capabilities as `Case` records. Each
has a generator of inputs and a reference: a function of the inputs that returns
every output by its symbol, computed at 50 digits from the physics alone, or
raises `Domain` when the inputs lie outside the capability's domain. A reference
never calls the model's code. A topic also states, in EXPECTED_U12, the worst
error it expects of each capability's answers (see below).

What the reference is computed from: the input as it was sent. A float is sent as
a JSON number and reaches the reference as its double, exactly (an mpf). A
`Typed` input is sent as text ("0.9999999 c", "4.3e-300 eV", "1e400", "1e-300/1e10")
and reaches the reference as the typed decimal times the unit's exact factor, not
as the double that text rounds to; a `Raw` input is a JSON number written as it is
("1e-400", "1e400", a 1000-digit integer) and reaches the reference as the number
it writes. So the error of an answer is its distance from the answer to the number
as the user typed it, and a digit lost in turning that number into a double is an
error of the program.

An expected output is
- a number (mpf or int): the answer must lie within one unit of the 12th
  significant digit of it (u12: the last digit an answer shows, the 12-digit
  gate); below the normal doubles, where a double holds fewer digits, within one
  u12 or half an ulp of the subnormals, whichever is more (so the answer is the
  nearest double, or its 12 digits where it has more); null only where the value
  is beyond the double range;
- `Near(value, scale)`: a value that is itself a difference of terms of size
  `scale`, within one u12 of the scale;
- a text, a bool or None (null): equal as written;
- a list: element by element;
- `SKIP`: not compared (say why where it is used).

A refusal is right only where the inputs lie outside the domain (INVALID_INPUT
with a reason of the capability's own, not one of the sentences that refuse a
failed computation) or where the asked output (the answer's `solved_for`) is
beyond the doubles (INVALID_INPUT with the range reason). INTERNAL_ERROR is never
right, and neither is a refusal of a finite number as "not a finite number" (kept
for inf and nan, which these tests never send) or as "too close to zero": a number
typed beyond the doubles or below the subnormals is answered from its typed value
where the asked output is a double, refused with the range reason where it is not,
and refused with the domain's reason where it lies outside the domain. An outcome
a few ulps from a domain's edge is judged by the edge, not by conditioning:
conditioning excuses only the values of a solved answer to inputs inside the
domain. An answer that carries "off_route" (the test build's check that a range
flag rose outside the multiprecision route and the 40-digit rerun of the body
answers otherwise) is wrong whatever its values.

Conditioning. An answer outside the gate is still right where the inputs as the
program holds them do not decide it to the digits shown: where its excess over
the gate is within how far the exact answer moves when one input moves a few ulps
(ULPS) either way, over the neighbours inside the domain. The gate is not replaced
but widened by that much: the error is still measured from the reference of the
input as sent (for a typed number, its decimal, whose distance from its double is
within the move), and an answer must lie within one u12 of the answers its
neighbours' inputs have. Only an input the program holds as a double is
moved, by ulps of that double: a float, and a typed number whose SI value is a
normal double (the program computes with that double, as with a float). A
subnormal float moves by as much relative to its size as a normal double does:
the subnormals' coarse spacing is no rounding of the exact input it is. An input
the program must take exactly is never moved, so its loss is never excused:
- a speed (an input of kind "speed", in any form: a fraction of c, m/s, a JSON
  double a few ulps below c): 1 - v/c is the program's own rounding, since
  (c - v)/c is exact for a double v and a typed speed near c is kept as typed;
- a typed number whose SI double is zero, subnormal or infinite, and a `Raw`
  number beyond the doubles or below the subnormals: the program keeps the
  number as typed, so its double's lost digits are no excuse.

The worst error reported for a capability is the largest u12 of its judged
answers (the ill-conditioned ones excused are counted apart): a right program
shows at most half a unit from rounding to 12 digits plus what its doubles lose,
so a capability whose worst passes one unit fails, and the topic's EXPECTED_U12
(what a right program shows there, 0.5 for most) is printed beside it.

Draws reach the ends of the doubles: wherever a range of draws reaches 1e-290 or
1e290, a few draws are subnormal, at the smallest normal double, or within a few
ulps of the largest double. Beside its own draws, each capability gets requests
made from them (`extra_requests`): an input typed so that its SI value is below the
normal doubles ("1e-300 eV", "1.2e-300 fm", "5e-324 kg") or beyond them ("1e400 kg",
a 400-digit integer, "1.7976931348623157e308 Gg"), JSON numbers below the
subnormals or beyond the doubles, speeds typed near c (0.9999 c to
0.999999999999999 c, m/s a little below c, doubles a few ulps below c), and pairs
of extremes (a huge input with a tiny one) wherever the capability's formulas take
their product.
"""
import decimal
import glob
import json
import math
import os
import random
import sys

try:
    import mpmath
    from mpmath import mp, mpf
except ImportError:
    sys.exit("needs mpmath (Debian package python3-mpmath)")

mp.dps = 50

HERE = os.path.dirname(os.path.abspath(__file__))
RELATIVE = mpf("1e-11")                     # how near the largest double a refused value may be
GATE_U12 = 1                                # the largest error an answer may show, in u12
DBL_MAX = mpf(sys.float_info.max)
DBL_MIN = mpf(sys.float_info.min)           # smallest normal
SUBNORMAL = mpf(2) ** -1074                # smallest subnormal
ULPS = 4                                    # how far inputs move to test conditioning
EXTREMES = 0.05                             # share of draws at the ends of the doubles
TINY_END, HUGE_END = 1e-290, 1e290          # ranges reaching these reach the ends
EXTRA_SHARE = 0.2                           # requests made from the draws, per draw
SPEED_SHARE = 0.3                           # and speeds near c, per draw

# The sentences that refuse a computation that failed, not inputs outside the
# domain: a refusal of inputs inside the domain with one of them is wrong, and
# so is a domain's refusal with one of them instead of its own reason.
RANGE_REASON = "beyond the range of numbers this program computes with"
FAILED_COMPUTATION = ("the result is " + RANGE_REASON, "these inputs lead to a number beyond range",
                      "these inputs lie outside the domain of ", "these inputs lead to a division by zero")
# Refusals never right for the finite numbers these tests send.
NEVER_RIGHT = ("is not a finite number", "is too close to zero for this program's numbers")


class Constants:
    """The model's physical constants (CODATA values), at 50 digits."""
    c = mpf(299792458)
    h = mpf("6.62607015e-34")
    hbar = h / (2 * mp.pi)
    e = mpf("1.602176634e-19")
    eV = e
    MeV = mpf(10) ** 6 * e
    k_B = mpf("1.380649e-23")
    N_A = mpf("6.02214076e23")
    R = k_B * N_A
    m_e = mpf("9.1093837139e-31")
    m_p = mpf("1.67262192595e-27")
    u = mpf("1.66053906892e-27")
    u_MeV = mpf("931.49410372")
    alpha = mpf("0.0072973525643")
    a0 = mpf("5.29177210544e-11")
    R_inf = mpf("10973731.568157")
    mu_B = mpf("9.2740100657e-24")
    sigma = 2 * mp.pi ** 5 * k_B ** 4 / (15 * h ** 3 * c ** 2)


C = Constants


def positive(*xs):
    """Whether every value is above zero (a domain test of the references)."""
    return all(x > 0 for x in xs)


class Domain(Exception):
    """The inputs lie outside the capability's domain: the answer must refuse."""


class Near:
    def __init__(self, value, scale):
        self.value, self.scale = mpf(value), abs(mpf(scale))

    def __repr__(self):
        return f"Near({mpmath.nstr(self.value, 15)}, scale {mpmath.nstr(self.scale, 3)})"


SKIP = object()


# ----- the capabilities' inputs as the model declares them ----------------------

def _declared_inputs():
    """{key: {symbol: (kind, type)}} from the model's package files."""
    declared = {}
    for path in sorted(glob.glob(os.path.join(HERE, "..", "..", "..", "data", "package", "[1-9]*.json"))):
        with open(path, encoding="utf-8") as f:
            for procedure in json.load(f)["procedures"]:
                declared[procedure["key"]] = {i["symbol"]: (i["kind"], i.get("type")) for i in procedure["inputs"]}
    return declared


DECLARED = _declared_inputs()


class Case:
    """One capability's range test: `inputs(rng)` yields input dicts (values as
    JSON takes them, or `Typed` and `Raw`), `reference(x)` gives the expected
    outputs; `pinned` inputs, once answered wrongly or named in a report, are
    sent before the draws every time. `pairs` names the (huge, tiny) inputs
    whose product the formulas take; `typed_plain` whether a unitless number
    input may be typed near zero or beyond the doubles (not for quantum
    numbers, whose references read them as doubles)."""

    def __init__(self, key, inputs, reference, count=300, pinned=(), pairs=(), typed_plain=True):
        if key not in DECLARED:
            raise KeyError(f"no capability {key} in the model's package")
        self.key, self.inputs, self.reference, self.count = key, inputs, reference, count
        self.pinned, self.pairs, self.typed_plain = list(pinned), tuple(pairs), typed_plain
        self.declared = DECLARED[key]
        for pair in self.pairs:
            if not all(name in self.declared for name in pair):
                raise KeyError(f"{key}: no input among {pair}")

    def kind(self, name):
        return self.declared.get(name, ("number", None))[0]

    def speeds(self):
        return [s for s, (kind, _) in self.declared.items() if kind == "speed"]

    def typeable(self):
        """The number inputs that may be typed near zero or beyond the doubles."""
        return [s for s, (kind, kind_type) in self.declared.items() if kind_type == "number"
                and (kind in UNITS or (kind == "number" and self.typed_plain))]


# ----- numbers sent as text -----------------------------------------------------

# Units of each kind with their exact factors to SI (as decimal texts). The
# program's factors are doubles of these, a few parts in 1e17 away.
UNITS = {
    "speed": (("m/s", "1"), ("km/s", "1000"), ("c", "299792458")),
    "mass": (("kg", "1"), ("g", "0.001"), ("Gg", "1e6")),
    "length": (("m", "1"), ("fm", "1e-15"), ("nm", "1e-9"), ("km", "1000")),
    "time": (("s", "1"), ("ns", "1e-9"), ("us", "1e-6"), ("yr", "31557600")),
    "energy": (("J", "1"), ("eV", "1.602176634e-19"), ("MeV", "1.602176634e-13")),
    "frequency": (("Hz", "1"), ("GHz", "1e9")),
    "angle": (("rad", "1"),),
    "angular_frequency": (("rad/s", "1"),),
    "magnetic_field": (("T", "1"), ("mT", "0.001")),
    "voltage": (("V", "1"), ("kV", "1000")),
    "temperature": (("K", "1"), ("mK", "0.001")),
    "area": (("m^2", "1"),),
    "number_density": (("m^-3", "1"),),
    "density": (("kg/m^3", "1"),),
    "molar_mass": (("kg/mol", "1"), ("g/mol", "0.001")),
    "electric_field": (("V/m", "1"), ("kV/m", "1000")),
    "momentum": (("kg*m/s", "1"),),
}


def exact_decimal(text):
    """The value a decimal text (or a quotient "a/b" of two) writes, at 50 digits."""
    if "/" in text:
        top, bottom = text.split("/")
        return mpf(top) / mpf(bottom)
    return mpf(text)


class Typed:
    """A number sent as text with a unit ("" for a plain number); the reference
    sees the typed decimal times the unit's exact factor."""

    def __init__(self, number, unit="", factor="1"):
        self.number, self.unit, self.factor = number, unit, factor

    def text(self):
        return f"{self.number} {self.unit}" if self.unit else self.number

    def value(self):
        return exact_decimal(self.number) * mpf(self.factor)

    def held_as_double(self):
        """Whether the program computes with the SI double of this text: its
        value is a normal double's size (not zero, subnormal or beyond)."""
        v = abs(self.value())
        return DBL_MIN <= v <= DBL_MAX

    def __repr__(self):
        return json.dumps(self.text())


class Raw:
    """A JSON number written as it is (beyond the doubles, below the subnormals,
    an integer of many digits); the reference sees the number it writes."""

    def __init__(self, text):
        self.text = text

    def value(self):
        return mpf(self.text)

    def __repr__(self):
        return self.text


def typed(text):
    """The `Typed` of a text as a user writes it ("0.9999999 c", "4.3e-300 eV",
    "1e-300/1e10"), its unit one of UNITS."""
    number, _, unit = text.partition(" ")
    if not unit:
        return Typed(number)
    factors = {u: f for units in UNITS.values() for u, f in units}
    return Typed(number, unit, factors[unit])


def encoded(v):
    """The JSON text of a request's value, `Typed` as its text, `Raw` as written."""
    if isinstance(v, Typed):
        return json.dumps(v.text())
    if isinstance(v, Raw):
        return v.text
    if isinstance(v, dict):
        return "{" + ", ".join(f"{json.dumps(k)}: {encoded(x)}" for k, x in v.items()) + "}"
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(encoded(x) for x in v) + "]"
    return json.dumps(v)


def request_line(key, inputs):
    return '{"key": %s, "inputs": %s}' % (json.dumps(key), encoded(inputs))


class Sampler(random.Random):
    """Seeded draws over the ranges capabilities accept."""

    def log_uniform(self, lo, hi):
        """A float drawn log-uniformly between lo and hi (both > 0); a range
        reaching TINY_END or HUGE_END also reaches the end of the doubles."""
        if lo <= TINY_END and self.random() < EXTREMES:
            return self.tiny_end()
        if hi >= HUGE_END and self.random() < EXTREMES:
            return self.huge_end()
        a, b = math.log10(lo), math.log10(hi)
        return min(max(10.0 ** self.uniform(a, b), lo), hi)

    def tiny_end(self):
        """A subnormal, or a number a few ulps from the smallest normal or the
        smallest subnormal."""
        return self.choice((
            lambda: 10.0 ** self.uniform(-323.3, -307.7),
            lambda: nudged(sys.float_info.min, self.randint(-3, 3)),
            lambda: nudged(5e-324, self.randint(0, 3))))()

    def huge_end(self):
        """The largest double or one a few ulps below it."""
        return nudged(sys.float_info.max, -self.randint(0, 4))

    def signed_log(self, lo, hi):
        """A log-uniform magnitude with a random sign."""
        return self.choice((-1.0, 1.0)) * self.log_uniform(lo, hi)

    def below(self, x, closest=1e-16, farthest=1e-1):
        """x less a log-uniform relative step (a threshold approached from below)."""
        return x * (1.0 - self.log_uniform(closest, farthest))

    def above(self, x, closest=1e-16, farthest=1e-1):
        """x plus a log-uniform relative step (a threshold approached from above)."""
        return x * (1.0 + self.log_uniform(closest, farthest))

    def log_int(self, lo, hi):
        """An integer drawn log-uniformly between lo and hi (lo >= 1)."""
        return int(min(max(round(self.log_uniform(lo, hi)), lo), hi))

    def decimal_text(self, log10_value, negative=False):
        """A decimal text of 1 to 17 significant digits whose value is about
        10^log10_value (the exponent may lie far beyond the doubles)."""
        exponent = math.floor(log10_value)
        digits = self.choice((1, 1, 2, 3, 6, 12, 17))
        mantissa = str(self.randint(10 ** (digits - 1), 10 ** digits - 1))
        text = mantissa[0] + ("." + mantissa[1:] if digits > 1 else "") + f"e{exponent}"
        return "-" + text if negative else text


# ----- requests made from the draws ---------------------------------------------

C_TEXT = "299792458"
C_DOUBLE = 299792458.0


def typed_in_si(rng, kind, log10_si, negative=False):
    """A text of kind `kind` whose SI value is about 10^log10_si, in one of the
    kind's units (a plain number for kind "number")."""
    if kind not in UNITS:
        return Typed(rng.decimal_text(log10_si, negative))
    unit, factor = rng.choice(UNITS[kind])
    return Typed(rng.decimal_text(log10_si - math.log10(float(factor)), negative), unit, factor)


def below_normal(rng, kind, negative=False):
    """A typed number whose SI value is subnormal or below the subnormals,
    or (for a plain number) a quotient of two ordinary-looking texts there."""
    log10_si = rng.choice((rng.uniform(-323.3, -307.7), rng.uniform(-323.3, -307.7), rng.uniform(-420.0, -323.7)))
    if kind == "number" and rng.random() < 0.3:
        log10_top = rng.uniform(-300.0, -250.0)
        return Typed(f"{rng.decimal_text(log10_top, negative)}/{rng.decimal_text(log10_top - log10_si)}")
    return typed_in_si(rng, kind, log10_si, negative)


def beyond_doubles(rng, kind, negative=False):
    """A typed number whose SI value is beyond the doubles: an exponent past
    308, an integer of hundreds of digits, or the largest double written with
    a unit that multiplies it."""
    form = rng.randrange(3)
    sign = "-" if negative else ""
    if form == 0:
        return typed_in_si(rng, kind, rng.uniform(308.3, 420.0), negative)
    unit, factor = ("", "1") if kind not in UNITS else rng.choice(UNITS[kind])
    if form == 1:
        digits = rng.choice((310, 400, 1000))
        number = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(digits - 1))
        if mpf(number) * mpf(factor) <= DBL_MAX:
            number += "0" * 20
        return Typed(sign + number, unit, factor)
    if kind == "number":
        return Typed(sign + repr(sys.float_info.max) + "/1e-10")
    bigger = [(u, f) for u, f in UNITS[kind] if mpf(f) > 1]
    if bigger:
        unit, factor = rng.choice(bigger)
        return Typed(sign + repr(sys.float_info.max), unit, factor)
    return typed_in_si(rng, kind, rng.uniform(308.3, 420.0), negative)


def raw_tiny(rng, negative=False):
    """A JSON number below the subnormals."""
    return Raw(rng.decimal_text(rng.uniform(-420.0, -324.5), negative))


def raw_huge(rng, negative=False):
    """A JSON number beyond the doubles: an exponent past 308, or an integer of
    hundreds of digits."""
    if rng.random() < 0.5:
        return Raw(rng.decimal_text(rng.uniform(308.3, 420.0), negative))
    return Raw(("-" if negative else "") + "1" + "0" * rng.choice((309, 400, 999)))


def near_c(rng, negative=False):
    """A speed near c: a fraction of c with 4 to 15 nines, m/s or km/s a little
    below c as text, a double a few ulps (or a little) below c, or now and then
    c itself or a little above it."""
    sign = "-" if negative else ""
    form = rng.random()
    if form < 0.35:
        tail = "".join(rng.choice("0123456789") for _ in range(rng.choice((0, 0, 1, 2, 3)))).rstrip("0")
        return Typed(sign + "0." + "9" * rng.randint(4, 15) + tail, "c", C_TEXT)
    if form < 0.65:
        with decimal.localcontext() as context:
            context.prec = 60
            gap = decimal.Decimal(rng.decimal_text(rng.uniform(-10.0, 4.5)).replace("e", "E"))
            v = decimal.Decimal(C_TEXT) - gap
            if form < 0.55:
                return Typed(sign + format(v, "f"), "m/s", "1")
            return Typed(sign + format(v / 1000, "f"), "km/s", "1000")
    if form < 0.95:
        v = rng.choice((nudged(C_DOUBLE, -rng.randint(1, 8)), C_DOUBLE * (1.0 - rng.log_uniform(1e-15, 1e-4))))
        return -v if negative else v
    return rng.choice((Typed(sign + "1", "c", C_TEXT), Typed(sign + "1.000000000001", "c", C_TEXT),
                       Typed(sign + "299792458.0000001", "m/s", "1"), -C_DOUBLE if negative else C_DOUBLE))


def is_negative(v):
    if isinstance(v, (Typed, Raw)):
        return v.value() < 0
    return isinstance(v, (int, float)) and not isinstance(v, bool) and v < 0


def huge_input(rng, kind):
    """A huge value of kind `kind`: a double near the largest, or a number beyond
    the doubles typed or as JSON."""
    form = rng.random()
    if form < 0.15:
        return beyond_doubles(rng, kind)
    if form < 0.3:
        return raw_huge(rng)
    return rng.huge_end() if rng.random() < 0.1 else rng.log_uniform(1e250, 1e308)


def tiny_input(rng, kind):
    """A tiny value of kind `kind`: a double down to the subnormals, or a number
    below the normal doubles typed or as JSON."""
    form = rng.random()
    if form < 0.15:
        return below_normal(rng, kind)
    if form < 0.3:
        return raw_tiny(rng)
    return 10.0 ** rng.uniform(-323.3, -250.0)


def variant(case, rng, x):
    """A request made from the draw x: one input typed below the normal doubles
    or beyond them, a JSON number beyond them, or a pair of extremes."""
    forms = []
    typeable = [s for s in case.typeable() if s in x]
    if typeable:
        forms += ["below", "below", "beyond", "raw tiny", "raw huge"]
    if case.pairs:
        forms += ["pair", "pair", "pair"]
    if not forms:
        return None
    form = rng.choice(forms)
    y = dict(x)
    if form == "pair":
        big, small = rng.choice(case.pairs)
        y[big], y[small] = huge_input(rng, case.kind(big)), tiny_input(rng, case.kind(small))
        return y
    name = rng.choice(typeable)
    negative = is_negative(x[name])
    if form == "below":
        y[name] = below_normal(rng, case.kind(name), negative)
    elif form == "beyond":
        y[name] = beyond_doubles(rng, case.kind(name), negative)
    elif form == "raw tiny":
        y[name] = raw_tiny(rng, negative)
    else:
        y[name] = raw_huge(rng, negative)
    return y


def extra_requests(case, series, draws):
    """Requests made from a capability's draws (drawn with a sampler of their
    own, so the draws themselves stay as they were): EXTRA_SHARE of them with
    an input typed near zero or beyond the doubles or a pair of extremes, and
    SPEED_SHARE more with a speed near c where the capability takes a speed."""
    if not draws:
        return []
    rng = Sampler(f"{series}:{case.key}:typed")
    extra = []
    for _ in range(round(EXTRA_SHARE * len(draws))):
        y = variant(case, rng, rng.choice(draws))
        if y is not None:
            extra.append(y)
    speeds = case.speeds()
    if speeds:
        for _ in range(round(SPEED_SHARE * len(draws))):
            y = dict(rng.choice(draws))
            name = rng.choice([s for s in speeds if s in y] or [None])
            if name is None:
                continue
            y[name] = near_c(rng, is_negative(y[name]))
            extra.append(y)
    return extra


# ----- judging -----------------------------------------------------------------

def is_number(v):
    return isinstance(v, (int, float, mpf)) and not isinstance(v, bool)


def beyond_range(want):
    if isinstance(want, Near):
        want = want.value
    if is_number(want):
        return mpmath.isinf(want) or abs(mpf(want)) > DBL_MAX
    if isinstance(want, (list, tuple)):
        return any(beyond_range(w) for w in want)
    return False


def u12(scale):
    """One unit of the 12th significant digit of `scale` (nonzero)."""
    return mpf(10) ** (mpmath.floor(mpmath.log10(abs(mpf(scale)))) - 11)


def allowed(scale):
    """The largest error allowed a value of size `scale`: one u12, and below
    the normal doubles at least half an ulp of the subnormals (the nearest
    double)."""
    scale = abs(mpf(scale))
    if scale >= DBL_MIN:
        return GATE_U12 * u12(scale)
    return max(GATE_U12 * u12(scale), SUBNORMAL / 2) if scale else SUBNORMAL / 2


def number_excess(got, want, scale=None):
    """How far a sent number lies beyond its allowance from `want` (<= 0
    where it agrees), infinite where it cannot agree."""
    want = mpf(want)
    if beyond_range(want):
        return mpf(0) if got is None else mpmath.inf
    if not is_number(got):
        return mpmath.inf
    return abs(mpf(got) - want) - allowed(want if scale is None else scale)


def excess(got, want):
    """How far an answer's value lies beyond what the gate allows (<= 0 where it
    agrees), infinite where it cannot agree (a wrong text, a missing value)."""
    if want is SKIP:
        return mpf(0)
    if isinstance(want, Near):
        return number_excess(got, want.value, max(want.scale, abs(want.value)))
    if isinstance(want, bool) or want is None or isinstance(want, str):
        return mpf(0) if got == want and type(got) is type(want) else mpmath.inf
    if is_number(want):
        return number_excess(got, want)
    if isinstance(want, (list, tuple)):
        if not isinstance(got, list) or len(got) != len(want):
            return mpmath.inf
        return max((excess(g, w) for g, w in zip(got, want)), default=mpf(0))
    raise TypeError(f"reference gave a {type(want).__name__}")


def agrees(got, want):
    return excess(got, want) <= 0


# The typed texts and raw JSON numbers of the request being judged, by the
# number each gives the reference (see at_digits).
WRITTEN = {}


def as_reference_input(v):
    """A sent input as the reference sees it: floats as exact mpf, typed texts
    and raw JSON numbers as the numbers they write."""
    if isinstance(v, float):
        return mpf(v)
    if isinstance(v, (Typed, Raw)):
        x = v.value()
        WRITTEN[x] = v
        return x
    if isinstance(v, list):
        return [as_reference_input(x) for x in v]
    return v


def at_digits(x):
    """An input at the working precision: the number a typed text or a raw
    JSON number writes, read again at it (a reference gets them at 50 digits,
    which a phase of many radians outgrows); any other input as it is."""
    written = WRITTEN.get(x)
    return x if written is None else +written.value()


def reference_of(case, inputs):
    """('domain', reason) or ('values', dict of expected outputs)."""
    WRITTEN.clear()
    try:
        return "values", case.reference({k: as_reference_input(v) for k, v in inputs.items()})
    except Domain as why:
        return "domain", str(why)


def refused_for_range(answer, want):
    """Whether the answer refuses with the range reason an asked output that
    is beyond the doubles (or within the tolerance of their end)."""
    asked = want.get(answer.get("solved_for"))
    if asked is None or RANGE_REASON not in answer.get("message", ""):
        return False
    if isinstance(asked, Near):
        asked = asked.value
    return beyond_range(asked) or (is_number(asked) and abs(mpf(asked)) >= DBL_MAX * (1 - RELATIVE))


def failed_computation(message):
    return any(sentence in message for sentence in FAILED_COMPUTATION)


def judge(answer, expected):
    """None when the answer is right; else the reason it is not."""
    outcome, message = answer.get("outcome"), answer.get("message", "")
    kind, want = expected
    if outcome != "SOLVED" and any(sentence in message for sentence in NEVER_RIGHT):
        return f"{outcome} of a finite number: {message}"
    if kind == "domain":
        if outcome == "INVALID_INPUT" and not failed_computation(message):
            return None
        if outcome == "SOLVED":
            return f"solved inputs outside the domain ({want})"
        return f"{outcome} for inputs outside the domain ({want}), not their reason: {message}"
    if outcome != "SOLVED":
        if outcome == "INVALID_INPUT" and refused_for_range(answer, want):
            return None
        return f"{outcome}: {message}"
    got = {row[0]: row[1] for row in answer.get("values", [])}
    missing = [s for s in got if s not in want]
    if missing:
        return f"the reference lacks outputs {missing}"
    wrong = [s for s, w in want.items() if s not in got or not agrees(got.get(s), w)]
    if wrong:
        return "; ".join(f"{s}: got {got.get(s, '(absent)')}, want {show(want[s])}" for s in wrong)
    return None


def off_route(answer):
    """The test build's report on an answer whose range flag rose outside the
    multiprecision route and whose forced 40-digit rerun answered otherwise
    (the answer line's "off_route" member), or None. The solve program of the
    range test writes it; an answer that carries it is wrong."""
    return answer.get("off_route")


def shown_digit_units(got, want):
    """How far a solved number lies from its expected value, in units of the
    expected value's 12th significant digit (the last an answer shows); None
    where that is no measure (texts, nulls, zeros, subnormals)."""
    scale = want
    if isinstance(want, Near):
        scale, want = max(want.scale, abs(want.value)), want.value
    if not is_number(want) or not is_number(got) or beyond_range(want) or abs(mpf(scale)) < DBL_MIN:
        return None
    return abs(mpf(got) - mpf(want)) / u12(scale)


def worst_units(answer, expected):
    """(units, symbol) of the solved answer's output farthest from its
    reference in shown_digit_units, list items included; None when there are
    none to measure."""
    if expected[0] != "values" or answer.get("outcome") != "SOLVED":
        return None
    worst = None
    for symbol, got in ((row[0], row[1]) for row in answer.get("values", [])):
        want = expected[1].get(symbol)
        pairs = zip(got, want) if isinstance(got, list) and isinstance(want, (list, tuple)) else [(got, want)]
        for g, w in pairs:
            units = shown_digit_units(g, w)
            if units is not None and (worst is None or units > worst[0]):
                worst = (units, symbol)
    return worst


def show(want):
    if isinstance(want, mpf):
        return mpmath.nstr(want, 15)
    if isinstance(want, list):
        return "[" + ", ".join(show(w) for w in want) + "]"
    return repr(want)


# ----- conditioning ------------------------------------------------------------

def nudged(x, steps):
    for _ in range(abs(steps)):
        x = math.nextafter(x, math.inf if steps > 0 else -math.inf)
    return x


def movable(case, name, v):
    """The double an input is held as, where moving it by ulps says how far the
    inputs decide the answer; None for an input the program must take exactly
    (a speed, a number beyond the doubles or below the normal ones)."""
    if case.kind(name) == "speed":
        return None
    if isinstance(v, float):
        return v if v != 0.0 else None
    if isinstance(v, Typed) and v.held_as_double():
        return float(v.value())
    return None


def moved(x, steps):
    """x moved `steps` ulps; a subnormal by as much relative to its size as a
    normal double moves (an ulp of the subnormals is a coarse step of an exact
    input, not the rounding of one), as an mpf."""
    if abs(x) < sys.float_info.min:
        return mpf(x) * (1 + steps * mpf(2) ** -52)
    y = nudged(x, steps)
    return y if math.isfinite(y) else None


def neighbours(case, inputs):
    """The inputs with each movable number (or number in a list) moved a few ulps
    either way, within the doubles."""
    for name, v in inputs.items():
        for steps in (-ULPS, ULPS):
            held = movable(case, name, v)
            if held is not None:
                if moved(held, steps) is not None:
                    yield {**inputs, name: moved(held, steps)}
            elif isinstance(v, list):
                for i, item in enumerate(v):
                    if isinstance(item, float) and item != 0.0 and moved(item, steps) is not None:
                        yield {**inputs, name: v[:i] + [moved(item, steps)] + v[i + 1:]}


def movement(other, want):
    """How far a neighbour's expected value lies from the expected one (in the
    values' own units), infinite where they cannot be compared."""
    if want is SKIP:
        return mpf(0)
    if isinstance(want, Near):
        want = want.value
    if isinstance(other, Near):
        other = other.value
    if is_number(want):
        if beyond_range(want) or not is_number(other) or beyond_range(other):
            return mpf(0) if beyond_range(want) and beyond_range(other) else mpmath.inf
        return abs(mpf(other) - mpf(want))
    if isinstance(want, (list, tuple)):
        if not isinstance(other, (list, tuple)) or len(other) != len(want):
            return mpmath.inf
        return max((movement(o, w) for o, w in zip(other, want)), default=mpf(0))
    return mpf(0) if other == want else mpmath.inf


def ill_conditioned(case, inputs, expected, answer):
    """Whether the answer's excess over the gate is within what the exact answer
    itself does when one movable input moves a few ulps: there the inputs as
    the program holds them do not decide the answer to the digits shown, and
    its error is not the model's fault. Only the values of a solved answer
    inside the domain are excused: an outcome is judged by the domain's edge
    alone (inputs outside refused with their reason, inputs inside answered),
    however near the edge they lie."""
    if expected[0] == "domain" or answer.get("outcome") != "SOLVED" or off_route(answer):
        return False
    # A neighbour outside the domain says nothing of how far the answer moves
    # within it: an input on the domain's edge is answered exactly.
    others = [want for kind, want in (reference_of(case, near) for near in neighbours(case, inputs))
              if kind == "values"]
    got = {row[0]: row[1] for row in answer.get("values", [])}
    for symbol, want in expected[1].items():
        over = excess(got.get(symbol), want)
        if over <= 0:
            continue
        moves = [movement(other[symbol], want) if symbol in other else mpmath.inf for other in others]
        if not moves or max(moves) < over:
            return False
    return True
