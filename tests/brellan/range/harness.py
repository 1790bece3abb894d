"""What every range test shares: the constants, reproducible samplers, the rules that
judge an answer against its reference, and the check for ill-conditioned inputs.

A topic script (topic_<name>.py) lists its capabilities as `Case` records. Each
has a generator of inputs and a reference: a function of the inputs (floats
arrive as mpf, exactly the double that was sent) that returns every output by
its symbol, computed at 50 digits from the physics alone, or raises `Domain`
when the inputs lie outside the capability's domain. A reference never calls
the model's code.

An expected output is
- a number (mpf or int): the answer must agree to 1e-11 relative (the 12
  digits an answer shows); 0 only where the true value is below the smallest
  subnormal; null only where it is beyond the double range; within a few units
  of the last place for a subnormal;
- `Near(value, scale)`: a value that is itself a difference of terms of size
  `scale`, agreeing within 1e-11 of the scale;
- a text, a bool or None (null): equal as written;
- a list: element by element;
- `SKIP`: not compared (say why where it is used).

A refusal is right only where the inputs lie outside the domain (INVALID_INPUT
with a reason of the capability's own, not one of the sentences that refuse a
failed computation) or where the asked output (the answer's `solved_for`) is
beyond the doubles (INVALID_INPUT with the range reason). INTERNAL_ERROR is
never right. An outcome a few ulps from a domain's edge is judged by the edge,
not by conditioning: conditioning excuses only the values of a solved answer
to inputs inside the domain.

Draws reach the ends of the doubles: wherever a range of draws reaches 1e-290
or 1e290, a few draws are subnormal, at the smallest normal double, or within
a few ulps of the largest double.
"""
import math
import random
import sys

try:
    import mpmath
    from mpmath import mp, mpf
except ImportError:
    sys.exit("needs mpmath (Debian package python3-mpmath)")

mp.dps = 50

RELATIVE = mpf("1e-11")
DBL_MAX = mpf(sys.float_info.max)
DBL_MIN = mpf(sys.float_info.min)           # smallest normal
SUBNORMAL = mpf(2) ** -1074                # smallest subnormal
SUBNORMAL_SLACK = 4 * SUBNORMAL             # what a subnormal result may be off by
ULPS = 4                                    # how far inputs move to test conditioning
EXTREMES = 0.05                             # share of draws at the ends of the doubles
TINY_END, HUGE_END = 1e-290, 1e290          # ranges reaching these reach the ends

# The sentences that refuse a computation that failed, not inputs outside the
# domain: a refusal of inputs inside the domain with one of them is wrong, and
# so is a domain's refusal with one of them instead of its own reason.
RANGE_REASON = "the result is beyond the range of numbers this program computes with"
FAILED_COMPUTATION = (RANGE_REASON, "these inputs lead to a number beyond range",
                      "these inputs lie outside the domain of ", "these inputs lead to a division by zero")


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


class Case:
    """One capability's range test: `inputs(rng)` yields input dicts (values as
    JSON takes them), `reference(x)` gives the expected outputs; `pinned`
    inputs, once answered wrongly, are sent before the draws every time."""

    def __init__(self, key, inputs, reference, count=300, pinned=()):
        self.key, self.inputs, self.reference, self.count = key, inputs, reference, count
        self.pinned = list(pinned)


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


# ----- judging -----------------------------------------------------------------

def beyond_range(want):
    if isinstance(want, Near):
        want = want.value
    if isinstance(want, (mpf, int)) and not isinstance(want, bool):
        return mpmath.isinf(want) or abs(mpf(want)) > DBL_MAX
    if isinstance(want, (list, tuple)):
        return any(beyond_range(w) for w in want)
    return False


def number_agrees(got, want):
    want = mpf(want)
    if abs(want) > DBL_MAX or mpmath.isinf(want):
        return got is None
    if not isinstance(got, (int, float)) or isinstance(got, bool):
        return False
    got = mpf(got)
    if abs(want) < SUBNORMAL:
        return abs(got) <= SUBNORMAL
    slack = RELATIVE * abs(want)
    if abs(want) < DBL_MIN:
        slack = max(slack, SUBNORMAL_SLACK)
    return abs(got - want) <= slack


def agrees(got, want):
    if want is SKIP:
        return True
    if isinstance(want, Near):
        if not isinstance(got, (int, float)) or isinstance(got, bool):
            return False
        return abs(mpf(got) - want.value) <= RELATIVE * want.scale
    if isinstance(want, bool) or want is None or isinstance(want, str):
        return got == want and type(got) is type(want)
    if isinstance(want, (mpf, int)):
        return number_agrees(got, want)
    if isinstance(want, (list, tuple)):
        return (isinstance(got, list) and len(got) == len(want)
                and all(agrees(g, w) for g, w in zip(got, want)))
    raise TypeError(f"reference gave a {type(want).__name__}")


def as_reference_input(v):
    """A sent input as the reference sees it: floats as exact mpf."""
    if isinstance(v, float):
        return mpf(v)
    if isinstance(v, list):
        return [as_reference_input(x) for x in v]
    return v


def reference_of(case, inputs):
    """('domain', reason) or ('values', dict of expected outputs)."""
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
    return beyond_range(asked) or (isinstance(asked, (mpf, int)) and not isinstance(asked, bool)
                                   and abs(mpf(asked)) >= DBL_MAX * (1 - RELATIVE))


def failed_computation(message):
    return any(sentence in message for sentence in FAILED_COMPUTATION)


def judge(answer, expected):
    """None when the answer is right; else the reason it is not."""
    outcome, message = answer.get("outcome"), answer.get("message", "")
    kind, want = expected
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


def shown_digit_units(got, want):
    """How far a solved number lies from its expected value, in units of the
    expected value's 12th significant digit (the last an answer shows); None
    where that is no measure (texts, nulls, zeros, subnormals)."""
    scale = want
    if isinstance(want, Near):
        scale, want = want.scale, want.value
    if (isinstance(want, bool) or not isinstance(want, (mpf, int)) or isinstance(got, bool)
            or not isinstance(got, (int, float)) or beyond_range(want) or abs(mpf(scale)) < DBL_MIN):
        return None
    unit = mpf(10) ** (mpmath.floor(mpmath.log10(abs(mpf(scale)))) - 11)
    return abs(mpf(got) - mpf(want)) / unit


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


def neighbours(inputs):
    """The inputs with each float (or float in a list) moved a few ulps either way."""
    for name, v in inputs.items():
        for steps in (-ULPS, ULPS):
            if isinstance(v, float) and v != 0.0:
                yield {**inputs, name: nudged(v, steps)}
            elif isinstance(v, list):
                for i, item in enumerate(v):
                    if isinstance(item, float) and item != 0.0:
                        yield {**inputs, name: v[:i] + [nudged(item, steps)] + v[i + 1:]}


def distance(got, want):
    """How far an answer's value lies from an expected one, relative to the
    expected value's size (infinite where they cannot be compared)."""
    if want is SKIP:
        return mpf(0)
    if isinstance(want, Near):
        if not isinstance(got, (int, float, mpf)) or isinstance(got, bool):
            return mpmath.inf
        return abs(mpf(got) - want.value) / max(want.scale, SUBNORMAL)
    if isinstance(want, (mpf, int)) and not isinstance(want, bool):
        if beyond_range(want) or got is None or isinstance(got, bool) or not isinstance(got, (int, float, mpf)):
            return mpf(0) if beyond_range(want) and (got is None or beyond_range(got)) else mpmath.inf
        if beyond_range(got):
            return mpmath.inf
        return abs(mpf(got) - mpf(want)) / max(abs(mpf(want)), SUBNORMAL)
    if isinstance(want, (list, tuple)):
        if not isinstance(got, (list, tuple)) or len(got) != len(want):
            return mpmath.inf
        return max((distance(g, w) for g, w in zip(got, want)), default=mpf(0))
    return mpf(0) if got == want else mpmath.inf


def ill_conditioned(case, inputs, expected, answer):
    """Whether the answer's error is within what the exact answer itself does
    when the inputs move a few ulps: there the double inputs do not decide the
    answer to the digits shown, and its error is not the model's fault. Only
    the values of a solved answer inside the domain are excused: an outcome is
    judged by the domain's edge alone (inputs outside refused with their
    reason, inputs inside answered), however near the edge they lie."""
    if expected[0] == "domain" or answer.get("outcome") != "SOLVED":
        return False
    # A neighbour outside the domain says nothing of how far the answer moves
    # within it: an input on the domain's edge is answered exactly.
    others = [want for kind, want in (reference_of(case, near) for near in neighbours(inputs)) if kind == "values"]
    got = {row[0]: row[1] for row in answer.get("values", [])}
    for symbol, want in expected[1].items():
        if agrees(got.get(symbol), want):
            continue
        error = distance(got.get(symbol), want)
        moves = [distance(other[symbol], want) if symbol in other else mpmath.inf for other in others]
        if not moves or max(moves) < error:
            return False
    return True
