"""What every range test shares: the constants, reproducible samplers, the numbers
sent as typed text, and the rules that judge an answer against its reference and
against the program's own run at 60 digits.

A topic script (topic_<name>.py) lists its capabilities as `Case` records. Each
has a generator of inputs and a reference: a function of the inputs that returns
every output by its symbol, computed at 50 digits (more where a typed number has
more) from the physics alone, or raises `Domain` when the inputs lie outside the
capability's domain. A reference never calls the model's code. A topic also
states, in EXPECTED_U12, the worst error a right program shows in each
capability's answers (see below).

What the reference is computed from: the input as it was sent. A float is sent as
a JSON number and reaches the reference as its double, exactly (an mpf). A
`Typed` input is sent as text ("0.9999999 c", "4.3e-300 eV", "1079252840 km/h",
"1e18 deg", "-273.14 degC", "1e-300/1e10") and reaches the reference as the typed
decimal times its unit's exact factor (a km/h is 1000/3600 m/s, a degree pi/180
rad, an rpm pi/30 rad/s), plus the unit's offset (a degree Celsius adds the
decimal 273.15 K), not as the double that text rounds to; a `TypedList` is a list
sent as one text ("0.99999999999, 0, 0") whose items reach it as their decimals;
a `Raw` input is a JSON number written as it is ("1e-400", "1e400", a 1000-digit
integer) and reaches the reference as the number it writes. So the error of an
answer is its distance from the answer to the number as the user typed it, and a
digit lost in turning that number into a double is an error of the program.

Judging. run.py has the program answer every request as it does and, in the
same call (the test build's --proof-check), once more forced at 200 bits (60
digits) from the exact inputs, each output rounded once to its 12 digits (the
answer's "route" member: whether it settled on doubles, and the forced run's
outputs or the error it ended with). A solved answer is wrong
- where an output lies farther from its reference than the capability's entry
  in EXPECTED_U12 allows, in units of the 12th significant digit of the
  reference (u12: the last digit an answer shows); below the normal doubles,
  where a double holds fewer digits, half an ulp of the subnormals more (the
  program sends the double nearest its 12 digits);
- where an output differs from the forced run's by more than half a unit of its
  12th digit (a list item by item), or the forced run ended in an error; this
  judges the answers that settled at fewer bits than the forced run has (on
  doubles, or on the first run on more bits): one that needed as many or more
  is judged by its reference alone.
No answer is excused by the conditioning of its inputs: the program keeps every
input exact (a typed decimal with its unit's exact factor, a JSON number as its
double exactly), so the digits an answer shows are those of its inputs as sent
however ill-conditioned a formula is there, and the program must find them.

An expected output is
- a number (mpf or int): within the capability's gate of it (above); null only
  where the value is beyond the double range (where it lies a hair above the
  largest double, its 12 digits may be shown);
- `Near(value, scale)`: a value that is itself a difference of terms of size
  `scale`, within the gate measured in u12 of the scale;
- a text, a bool or None (null): equal as written;
- a list: element by element;
- `SKIP`: not compared (say why where it is used).

A refusal is right only where the inputs lie outside the domain (INVALID_INPUT
with a reason of the capability's own, not one of the sentences that refuse a
failed computation), where the asked output (the answer's `solved_for`) is
beyond the doubles (INVALID_INPUT with the range reason), or where the reference
raises `NeedsMoreDigits` (a phase beyond about 2^65472 radians, whose sine
takes more bits than the program gives a step: refused as needing more digits
than the program computes with). INTERNAL_ERROR is never
right, and neither is a refusal of a finite number as "not a finite number" (kept
for inf and nan, which these tests never send) or as "too close to zero", nor
"these inputs need more digits than this program computes with" for inputs inside
the domain: a number typed beyond the doubles or below the subnormals is answered
from its typed value where the asked output is a double, refused with the range
reason where it is not, and refused with the domain's reason where it lies outside
the domain. An outcome a few ulps from a domain's edge is judged by the edge. A
refusal where the forced run answered stands only as the reference's own refusal
or the range reason.

EXPECTED_U12 gates: a capability whose worst error passes its entry fails. An
entry is what a right program shows: 0.5 where each output is its exact value
rounded once to 12 digits; a larger entry only with its reason written beside it.
run.py prints, per capability, its requests, how many settled on doubles and how
many ran again on more bits, its disagreements and its worst error beside its
entry.

Draws reach the ends of the doubles: wherever a range of draws reaches 1e-290 or
1e290, a few draws are subnormal, at the smallest normal double, or within a few
ulps of the largest double. Beside its own draws, each capability gets requests
made from them (`extra_requests`): an input typed so that its SI value is below the
normal doubles ("1e-300 eV", "1.2e-300 fm", "5e-324 kg") or beyond them ("1e400 kg",
a 400-digit integer, "1.7976931348623157e308 Gg"), JSON numbers below the
subnormals or beyond the doubles, pairs of extremes (a huge input with a tiny one)
wherever the capability's formulas take their product; an input typed in a unit
whose factor is a ratio or holds pi (km/h, m/min, rad/min, rpm, deg, the degree
sign, rev), angles of many turns ("1e18 deg", "1e300 deg"), temperatures in degC
down to a hair above absolute zero ("-273.14 degC", "-273.1499999 degC"); a list's
component typed below the normal doubles ("6e-321") or beyond them ("1e400"), and
a list sent as one text of decimals; speeds near c (0.9999 c to 60 nines, m/s and
km/h a little below c down to the 60th digit, doubles a few ulps below c).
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
REFERENCE_DIGITS = 50                       # the digits a reference works with at least
MOST_REFERENCE_DIGITS = 140                 # and at most, for typed numbers of many digits
RELATIVE = mpf("1e-11")                     # how near the largest double a refused value may be
TIE = mpf("1e-9")                           # a reference's own error allowed beside a gate, in u12
DBL_MAX = mpf(sys.float_info.max)
DBL_MIN = mpf(sys.float_info.min)           # smallest normal
SUBNORMAL = mpf(2) ** -1074                # smallest subnormal
EXTREMES = 0.05                             # share of draws at the ends of the doubles
TINY_END, HUGE_END = 1e-290, 1e290          # ranges reaching these reach the ends
EXTRA_SHARE = 0.2                           # requests made from the draws, per draw
SPEED_SHARE = 0.3                           # and speeds near c, per draw
UNIT_SHARE = 0.15                           # and inputs typed in units of ratios, pi or an offset
LIST_SHARE = 0.2                            # and lists with a component typed, or sent as text

# The sentences that refuse a computation that failed, not inputs outside the
# domain: a refusal of inputs inside the domain with one of them is wrong, and
# so is a domain's refusal with one of them instead of its own reason.
RANGE_REASON = "beyond the range of numbers this program computes with"
NEEDS_MORE_DIGITS = "these inputs need more digits than this program computes with"
FAILED_COMPUTATION = ("the result is " + RANGE_REASON, "these inputs lead to a number beyond range",
                      "these inputs lie outside the domain of ", "these inputs lead to a division by zero",
                      NEEDS_MORE_DIGITS)
# Refusals never right for the finite numbers these tests send.
NEVER_RIGHT = ("is not a finite number", "is too close to zero for this program's numbers")


class Constants:
    """The model's physical constants (CODATA values), at the working precision:
    a reference that works with more digits sees them with as many."""
    c = property(lambda self: mpf(299792458))
    h = property(lambda self: mpf("6.62607015e-34"))
    hbar = property(lambda self: self.h / (2 * mp.pi))
    e = property(lambda self: mpf("1.602176634e-19"))
    eV = e
    MeV = property(lambda self: mpf(10) ** 6 * self.e)
    k_B = property(lambda self: mpf("1.380649e-23"))
    N_A = property(lambda self: mpf("6.02214076e23"))
    R = property(lambda self: self.k_B * self.N_A)
    m_e = property(lambda self: mpf("9.1093837139e-31"))
    m_p = property(lambda self: mpf("1.67262192595e-27"))
    u = property(lambda self: mpf("1.66053906892e-27"))
    u_MeV = property(lambda self: mpf("931.49410372"))
    alpha = property(lambda self: mpf("0.0072973525643"))
    a0 = property(lambda self: mpf("5.29177210544e-11"))
    R_inf = property(lambda self: mpf("10973731.568157"))
    mu_B = property(lambda self: mpf("9.2740100657e-24"))
    sigma = property(lambda self: 2 * mp.pi ** 5 * self.k_B ** 4 / (15 * self.h ** 3 * self.c ** 2))


C = Constants()


def positive(*xs):
    """Whether every value is above zero (a domain test of the references)."""
    return all(x > 0 for x in xs)


class Domain(Exception):
    """The inputs lie outside the capability's domain: the answer must refuse."""


class NeedsMoreDigits(Exception):
    """The exact answer needs more digits than the program computes with (a
    phase beyond MOST_PHASE radians): the answer must refuse with that
    sentence."""


# The most bits a step of the program may ask for (brellan/route.h): the
# sine of a phase of 2^k rad asks for k + 65 and the bits of the phase's own
# error bound in units of its last place (a few), so that the program
# refuses phases from about 2^65462 rad on. The draws keep clear of the
# phases within a factor 2^48 of this edge, where the bound's own size
# decides.
STEP_BITS = 65536
MOST_PHASE = mpf(2) ** (STEP_BITS - 64)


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

# Units of each kind with their exact factors to SI, as texts: a decimal, a
# quotient of two, or either times pi ("pi/180", "2pi"); a third member is an
# offset added after the factor (a degree Celsius). The program's factors are
# these numbers themselves, not their doubles.
UNITS = {
    "speed": (("m/s", "1"), ("km/s", "1000"), ("c", "299792458"), ("km/h", "1000/3600"), ("m/min", "1/60")),
    "mass": (("kg", "1"), ("g", "0.001"), ("Gg", "1e6")),
    "length": (("m", "1"), ("fm", "1e-15"), ("nm", "1e-9"), ("km", "1000")),
    "time": (("s", "1"), ("ms", "0.001"), ("ns", "1e-9"), ("us", "1e-6"), ("yr", "31557600"), ("min", "60")),
    "energy": (("J", "1"), ("eV", "1.602176634e-19"), ("MeV", "1.602176634e-13")),
    "frequency": (("Hz", "1"), ("GHz", "1e9")),
    "angle": (("rad", "1"), ("deg", "pi/180"), ("\u00b0", "pi/180"), ("rev", "2pi")),
    "angular_frequency": (("rad/s", "1"), ("rad/min", "1/60"), ("rpm", "pi/30")),
    "magnetic_field": (("T", "1"), ("mT", "0.001")),
    "voltage": (("V", "1"), ("kV", "1000")),
    "temperature": (("K", "1"), ("mK", "0.001"), ("degC", "1", "273.15"), ("\u00b0C", "1", "273.15")),
    "area": (("m^2", "1"),),
    "number_density": (("m^-3", "1"),),
    "density": (("kg/m^3", "1"),),
    "molar_mass": (("kg/mol", "1"), ("g/mol", "0.001")),
    "electric_field": (("V/m", "1"), ("kV/m", "1000")),
    "momentum": (("kg*m/s", "1"),),
}
UNIT_FACTORS = {unit[0]: unit[1:] for units in UNITS.values() for unit in units}


def scaled_units(kind):
    """The units of a kind that only scale (no offset), as (unit, factor)."""
    return [(u[0], u[1]) for u in UNITS.get(kind, ()) if len(u) == 2]


def inexact_units(kind):
    """The units of a kind whose factor no double holds, or that add an offset:
    a ratio (km/h), pi (deg, rpm), an offset (degC)."""
    return [u for u in UNITS.get(kind, ()) if "/" in u[1] or "pi" in u[1] or len(u) == 3]


def times_pi(text):
    """A decimal text, or one followed by "pi" ("2pi", "pi"), at the working precision."""
    if text.endswith("pi"):
        return (mpf(text[:-2]) if text[:-2] else mpf(1)) * mp.pi
    return mpf(text)


def factor_value(text):
    """The factor a unit's text writes ("1000/3600", "pi/180", "2pi", "0.001")."""
    top, _, bottom = text.partition("/")
    return times_pi(top) / times_pi(bottom) if bottom else times_pi(top)


def exact_decimal(text):
    """The value a decimal text (or a quotient "a/b" of two) writes, at the working precision."""
    if "/" in text:
        top, bottom = text.split("/")
        return mpf(top) / mpf(bottom)
    return mpf(text)


def significant_digits(text):
    """How many significant digits a decimal text (or the parts of "a/b") has."""
    digits = 0
    for part in text.split("/"):
        mantissa = part.lower().split("e")[0].lstrip("+-").replace(".", "").lstrip("0").rstrip("0")
        digits = max(digits, len(mantissa))
    return digits


class Typed:
    """A number sent as text with a unit ("" for a plain number); the reference
    sees the typed decimal times the unit's exact factor, plus its offset."""

    def __init__(self, number, unit="", factor="1", offset="0"):
        self.number, self.unit, self.factor, self.offset = number, unit, factor, offset

    def text(self):
        return f"{self.number} {self.unit}" if self.unit else self.number

    def value(self):
        """At the working precision, rounded once (so that "180 deg" is mp.pi)."""
        with mp.extradps(20):
            v = exact_decimal(self.number) * factor_value(self.factor) + mpf(self.offset)
        return +v

    def digits(self):
        return significant_digits(self.number)

    def __repr__(self):
        return json.dumps(self.text())


class TypedList:
    """A list sent as one text of decimals ("0.99999999999, 0, 0"); the
    reference sees each item as the decimal it writes."""

    def __init__(self, items):
        self.items = [Typed(item) for item in items]

    def text(self):
        return ", ".join(item.number for item in self.items)

    def digits(self):
        return max(item.digits() for item in self.items)

    def __repr__(self):
        return json.dumps(self.text())


class Raw:
    """A JSON number written as it is (beyond the doubles, below the subnormals,
    an integer of many digits); the reference sees the number it writes."""

    def __init__(self, text):
        self.text = text

    def value(self):
        return mpf(self.text)

    def digits(self):
        return significant_digits(self.text)

    def __repr__(self):
        return self.text


def typed(text):
    """The `Typed` of a text as a user writes it ("0.9999999 c", "4.3e-300 eV",
    "1e-300/1e10", "-273.14 degC"), its unit one of UNITS."""
    number, _, unit = text.partition(" ")
    if not unit:
        return Typed(number)
    return Typed(number, unit, *UNIT_FACTORS[unit])


def typed_list(text):
    """The `TypedList` of a text of comma-separated decimals."""
    return TypedList([item.strip() for item in text.split(",")])


def encoded(v):
    """The JSON text of a request's value, `Typed` as its text, `Raw` as written."""
    if isinstance(v, (Typed, TypedList)):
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


def nudged(x, steps):
    """x moved `steps` ulps (up where positive)."""
    for _ in range(abs(steps)):
        x = math.nextafter(x, math.inf if steps > 0 else -math.inf)
    return x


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
    kind's units that only scale (a plain number for kind "number")."""
    if kind not in UNITS:
        return Typed(rng.decimal_text(log10_si, negative))
    unit, factor = rng.choice(scaled_units(kind))
    return Typed(rng.decimal_text(log10_si - math.log10(float(factor_value(factor))), negative), unit, factor)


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
    unit, factor = ("", "1") if kind not in UNITS else rng.choice(scaled_units(kind))
    if form == 1:
        digits = rng.choice((310, 400, 1000))
        number = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(digits - 1))
        if mpf(number) * factor_value(factor) <= DBL_MAX:
            number += "0" * 20
        return Typed(sign + number, unit, factor)
    if kind == "number":
        return Typed(sign + repr(sys.float_info.max) + "/1e-10")
    bigger = [(u, f) for u, f in scaled_units(kind) if factor_value(f) > 1]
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
    """A speed near c: a fraction of c with 4 to 60 nines, m/s, km/s, km/h or
    m/min a little below c as text down to its 60th digit, a double a few ulps
    (or a little) below c, or now and then c itself or a little above it."""
    sign = "-" if negative else ""
    form = rng.random()
    if form < 0.35:
        nines = rng.randint(4, 15) if rng.random() < 0.6 else rng.randint(16, 60)
        tail = "".join(rng.choice("0123456789") for _ in range(rng.choice((0, 0, 1, 2, 3)))).rstrip("0")
        return Typed(sign + "0." + "9" * nines + tail, "c", C_TEXT)
    if form < 0.65:
        with decimal.localcontext() as context:
            context.prec = 80
            lowest = -10.0 if rng.random() < 0.6 else -51.0
            gap = decimal.Decimal(rng.decimal_text(rng.uniform(lowest, 4.5)))
            v = decimal.Decimal(C_TEXT) - gap
            unit = rng.choice(("m/s", "m/s", "km/s", "km/h", "m/min"))
            per_metre = {"m/s": 1, "km/s": decimal.Decimal("0.001"), "km/h": decimal.Decimal("3.6"), "m/min": 60}
            return Typed(sign + format(v * per_metre[unit], "f"), unit, UNIT_FACTORS[unit][0])
    if form < 0.95:
        v = rng.choice((nudged(C_DOUBLE, -rng.randint(1, 8)), C_DOUBLE * (1.0 - rng.log_uniform(1e-15, 1e-4))))
        return -v if negative else v
    return rng.choice((Typed(sign + "1", "c", C_TEXT), Typed(sign + "1.000000000001", "c", C_TEXT),
                       Typed(sign + "299792458.0000001", "m/s", "1"), Typed(sign + "1079252848.8", "km/h", "1000/3600"),
                       -C_DOUBLE if negative else C_DOUBLE))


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


def number_text(v):
    """The shortest decimal text of a float, as a user types it ("1e300", "-2.5e-07")."""
    return repr(v).replace("e+", "e")


MANY_TURNS = ("1e18", "-1e18", "1e300", "123456789012345678", "7.5e100")
NEAR_ABSOLUTE_ZERO = ("-273.14", "-273.1499999", "-273.149999999999", "-273.15", "-273.15000001", "-273.16")


def in_inexact_unit(rng, kind, value):
    """The SI value `value` (an mpf) typed in a unit of `kind` whose factor is a
    ratio or holds pi, or that adds an offset: written with up to 17 digits in
    that unit; for an angle now and then many turns, for a temperature a hair
    above absolute zero (or at it, or below it). None where the value in that
    unit is beyond the doubles or below the normal ones."""
    unit = rng.choice(inexact_units(kind))
    if kind == "angle" and rng.random() < 0.4:
        many = rng.choice(MANY_TURNS + (rng.decimal_text(rng.uniform(10.0, 300.0)),))
        return Typed(many, *unit)
    if len(unit) == 3 and rng.random() < 0.4:
        return Typed(rng.choice(NEAR_ABSOLUTE_ZERO), *unit)
    offset = mpf(unit[2]) if len(unit) == 3 else 0
    number = float((value - offset) / factor_value(unit[1]))
    if not math.isfinite(number) or (number != 0.0 and abs(number) < sys.float_info.min):
        return None
    return Typed(number_text(number), *unit)


def unit_variant(case, rng, x):
    """A request made from the draw x with one input of a kind that has such
    units typed in one of them, or None."""
    names = [s for s in x if inexact_units(case.kind(s)) and is_float(x[s])]
    if not names:
        return None
    name = rng.choice(names)
    typed_value = in_inexact_unit(rng, case.kind(name), mpf(x[name]))
    return None if typed_value is None else {**x, name: typed_value}


def is_float(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def list_variant(case, rng, x):
    """A request made from the draw x with one list input changed: a component
    typed below the normal doubles or beyond them (as text or as a JSON
    number), or the whole list sent as one text of decimals; None where the
    capability takes no list."""
    names = [s for s in x if case.declared.get(s, (None, None))[1] == "vector" and isinstance(x[s], list)
             and x[s] and all(is_float(c) for c in x[s])]
    if not names:
        return None
    name = rng.choice(names)
    items = list(x[name])
    i = rng.randrange(len(items))
    negative = items[i] < 0
    form = rng.random()
    if form < 0.3:
        items[i] = rng.choice((Typed(rng.decimal_text(rng.uniform(-323.3, -307.7), negative)),
                               Typed(("-" if negative else "") + "6e-321"), raw_tiny(rng, negative)))
    elif form < 0.5:
        items[i] = rng.choice((Typed(("-" if negative else "") + "1e400"), raw_huge(rng, negative),
                               Typed(rng.decimal_text(rng.uniform(308.3, 420.0), negative))))
    else:
        items = TypedList([number_text(float(c)) for c in items])
    return {**x, name: items}


def extra_requests(case, series, draws):
    """Requests made from a capability's draws (drawn with samplers of their
    own, so the draws themselves stay as they were): EXTRA_SHARE of them with
    an input typed near zero or beyond the doubles or a pair of extremes,
    SPEED_SHARE more with a speed near c where the capability takes a speed,
    UNIT_SHARE with an input typed in a unit of a ratio, of pi or with an
    offset where its kind has one, and LIST_SHARE with a list changed where
    the capability takes one."""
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
    for share, variant_of, stream in ((UNIT_SHARE, unit_variant, "units"), (LIST_SHARE, list_variant, "lists")):
        rng = Sampler(f"{series}:{case.key}:{stream}")
        for _ in range(round(share * len(draws))):
            y = variant_of(case, rng, rng.choice(draws))
            if y is not None:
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


def allowed(scale, gate):
    """The largest error allowed a value of size `scale` under a gate of `gate`
    u12: that many u12 (and the references' own error), and below the normal
    doubles half an ulp of the subnormals more (the double nearest the value
    rounded to 12 digits, which is what the program sends)."""
    scale = abs(mpf(scale))
    if not scale:
        return SUBNORMAL / 2
    within = (gate + TIE) * u12(scale)
    return within if scale >= DBL_MIN else within + SUBNORMAL / 2


def number_excess(got, want, gate, scale=None):
    """How far a sent number lies beyond its allowance from `want` (<= 0
    where it agrees), infinite where it cannot agree."""
    want = mpf(want)
    if beyond_range(want) and not is_number(got):
        # null for a value beyond the doubles; a number only where it lies
        # within the gate (a value a hair above the largest double, shown
        # as its 12 digits)
        return mpf(0) if got is None else mpmath.inf
    if not is_number(got):
        return mpmath.inf
    return abs(mpf(got) - want) - allowed(want if scale is None else scale, gate)


def excess(got, want, gate):
    """How far an answer's value lies beyond what the gate allows (<= 0 where it
    agrees), infinite where it cannot agree (a wrong text, a missing value)."""
    if want is SKIP:
        return mpf(0)
    if isinstance(want, Near):
        return number_excess(got, want.value, gate, max(want.scale, abs(want.value)))
    if isinstance(want, bool) or want is None or isinstance(want, str):
        return mpf(0) if got == want and type(got) is type(want) else mpmath.inf
    if is_number(want):
        return number_excess(got, want, gate)
    if isinstance(want, (list, tuple)):
        if not isinstance(got, list) or len(got) != len(want):
            return mpmath.inf
        return max((excess(g, w, gate) for g, w in zip(got, want)), default=mpf(0))
    raise TypeError(f"reference gave a {type(want).__name__}")


def agrees(got, want, gate):
    return excess(got, want, gate) <= 0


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
    if isinstance(v, TypedList):
        return [as_reference_input(item) for item in v.items]
    if isinstance(v, list):
        return [as_reference_input(x) for x in v]
    return v


def at_digits(x):
    """An input at the working precision: the number a typed text or a raw
    JSON number writes, read again at it (a reference gets them at the digits
    it starts with, which a phase of many radians outgrows); any other input
    as it is."""
    written = WRITTEN.get(x)
    return x if written is None else +written.value()


def typed_digits(inputs):
    """The most significant digits of any number typed or written in the inputs."""
    most = 0
    for v in inputs.values():
        for item in (v if isinstance(v, list) else [v]):
            if isinstance(item, (Typed, TypedList, Raw)):
                most = max(most, item.digits())
    return most


def reference_of(case, inputs):
    """('domain', reason), ('digits', reason) or ('values', dict of expected outputs). The
    reference works with 30 digits beyond the most a typed number has (60
    nines of a speed near c, a 1000-digit integer up to a limit), and at least
    REFERENCE_DIGITS."""
    WRITTEN.clear()
    digits = min(max(REFERENCE_DIGITS, typed_digits(inputs) + 30), MOST_REFERENCE_DIGITS)
    with mp.workdps(digits):
        try:
            return "values", case.reference({k: as_reference_input(v) for k, v in inputs.items()})
        except Domain as why:
            return "domain", str(why)
        except NeedsMoreDigits as why:
            return "digits", str(why)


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


def judge(answer, expected, gate):
    """None when the answer is right by its reference under a gate of `gate`
    u12; else the reason it is not."""
    outcome, message = answer.get("outcome"), answer.get("message", "")
    kind, want = expected
    if outcome != "SOLVED" and any(sentence in message for sentence in NEVER_RIGHT):
        return f"{outcome} of a finite number: {message}"
    if kind == "digits":
        if outcome == "INVALID_INPUT" and NEEDS_MORE_DIGITS in message:
            return None
        return f"{outcome} where the inputs need more digits than the program has ({want}): {message}"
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
    wrong = [s for s, w in want.items() if s not in got or not agrees(got.get(s), w, gate)]
    if wrong:
        return "; ".join(f"{s}: got {show(got.get(s, '(absent)'))}, want {show(want[s])}" for s in wrong)
    return None


# ----- the run forced at 60 digits ---------------------------------------------

FORCED_BITS = 200                           # the forced run's bits: 60 digits
FORCED_GATE = mpf("0.5")                    # how far from the forced run an output may lie, in u12


def answer_number(text):
    """A number of an answer's JSON as the program meant it: the decimal it
    wrote, and below the normal doubles the double that decimal names (a
    subnormal is written with the fewest digits that name it)."""
    value = mpf(text)
    return mpf(float(text)) if value and abs(value) < DBL_MIN else value


def forced_agrees(got, forced):
    """Whether an output agrees with the forced run's: within half a unit of
    the forced value's 12th digit (the nearest double below the normal
    doubles), a list item by item, a text or null equal."""
    if isinstance(forced, list):
        return isinstance(got, list) and len(got) == len(forced) and all(map(forced_agrees, got, forced))
    if is_number(forced):
        return is_number(got) and abs(mpf(got) - mpf(forced)) <= allowed(forced, FORCED_GATE)
    return got == forced and type(got) is type(forced)


def judge_forced(answer, expected):
    """None when the answer agrees with the run forced at 60 digits from its
    exact inputs (the answer's "route" member); else the reason it does not.
    A solved answer must show the forced outputs where its own run stood at
    fewer bits than the forced one (on doubles, or on the first run on more
    bits); one that needed as many bits or more (a speed with 60 nines, an
    angle of 1e300 degrees) is judged by its reference alone, since a run
    with no more digits than it needed proves nothing there. A refusal where
    the forced run answered stands only where the reference refuses too or
    for the range reason (judge() says whether that one is right). An answer
    whose request was refused before any body ran carries no report (null)."""
    if "route" not in answer:
        return "the answer carries no route report (the program must run with --proof-check)"
    route = answer["route"]
    solved = answer.get("outcome") == "SOLVED"
    if route is None:
        return "solved, but no body ran on the route" if solved else None
    forced = route.get("forced")
    if route.get("bits", 0) >= FORCED_BITS:
        return None
    if not solved:
        if isinstance(forced, dict) and expected[0] == "values" and RANGE_REASON not in answer.get("message", ""):
            return f"refused, where the run forced at 60 digits answers {show_forced(forced)}"
        return None
    if not isinstance(forced, dict):
        return f"solved, but the run forced at 60 digits ended in {forced if forced is not None else 'nothing'}"
    wrong = [(s, got) for s, got in ((row[0], row[1]) for row in answer.get("values", []))
             if s not in forced or not forced_agrees(got, forced[s])]
    if wrong:
        return "the run forced at 60 digits differs: " + "; ".join(
            f"{s}: got {show(got)}, forced {show(forced.get(s, '(absent)'))}" for s, got in wrong)
    return None


def show_forced(forced):
    return "{" + ", ".join(f"{s}: {show(v)}" for s, v in forced.items()) + "}"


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
