#!/usr/bin/env python3
"""Runs one topic's range test: makes each capability's reproducible requests, has the
model answer them all (through the program named first), judges every answer
against its reference and prints a line per capability: its requests, its
disagreements, the ill-conditioned answers accepted, and the worst error of its
judged answers in units of the 12th significant digit (u12, the last digit an
answer shows) beside the worst the topic expects. Exits 1 on any disagreement
that is not ill-conditioned: an answer more than one u12 from its reference is
one (see harness.py for the rules).

    run.py SOLVE_LINES TOPIC [--only KEY] [--count N] [--series N] [--show N]
"""
import argparse
import importlib
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def requests_of(case, series, count):
    """The pinned requests, `count` draws, and the requests made from them."""
    rng = harness.Sampler(f"{series}:{case.key}")
    draws = []
    for x in case.inputs(rng):
        if not finite(x):       # a draw scaled past the doubles is no request
            continue
        draws.append(x)
        if len(draws) >= count:
            break
    return list(case.pinned) + draws + harness.extra_requests(case, series, draws)


def finite(v):
    if isinstance(v, float):
        return math.isfinite(v)
    if isinstance(v, dict):
        return all(finite(x) for x in v.values())
    if isinstance(v, list):
        return all(finite(x) for x in v)
    return True


def answer_all(program, lines):
    text = "".join(line + "\n" for line in lines)
    # The route check: an answer whose arithmetic left the doubles outside
    # its formulas' route, and which a rerun on 40-digit numbers answers
    # otherwise, carries "off_route".
    done = subprocess.run([program, "--route-check"], input=text, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{program} failed ({done.returncode}): {done.stderr[-2000:]}")
    answers = done.stdout.splitlines()
    if len(answers) != len(lines):
        sys.exit(f"{program} answered {len(answers)} of {len(lines)} requests")
    return [json.loads(a) for a in answers]


def shortened(text, most=400):
    """A request's text cut in the middle when long (integers of hundreds of digits)."""
    return text if len(text) <= most else text[:most - 100] + " ... " + text[-100:]


def judged(case, x, answer):
    """(reason, ill, units): the reason the answer is wrong (None when right),
    whether it is wrong only as far as ill-conditioned inputs excuse, and the
    worst u12 of its outputs (None where none is measured)."""
    route = harness.off_route(answer)
    if route is not None:
        return ("a range flag rose outside the multiprecision route, and its rerun differs: "
                + json.dumps(route), False, None)
    expected = harness.reference_of(case, x)
    why = harness.judge(answer, expected)
    if why is not None and harness.ill_conditioned(case, x, expected, answer):
        return None, True, None
    return why, False, harness.worst_units(answer, expected)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("topic")
    ap.add_argument("--only", help="one capability key")
    ap.add_argument("--count", type=int, help="draws a capability (default: its own)")
    ap.add_argument("--series", type=int, default=1, help="which reproducible series of draws")
    ap.add_argument("--show", type=int, default=5, help="disagreements shown a capability")
    args = ap.parse_args()

    module = importlib.import_module(f"topic_{args.topic}")
    unlisted = [c.key for c in module.CASES if c.key not in module.EXPECTED_U12]
    if unlisted:
        sys.exit(f"topic {args.topic} states no expected worst error for {unlisted}")
    cases = [c for c in module.CASES if not args.only or c.key == args.only]
    if not cases:
        sys.exit(f"no capability {args.only!r} in topic {args.topic}")

    batches = [(c, requests_of(c, args.series, args.count or c.count)) for c in cases]
    lines = [harness.request_line(c.key, x) for c, xs in batches for x in xs]
    answers = iter(answer_all(args.program, lines))

    failed = 0
    for case, xs in batches:
        bad, ill, worst = [], 0, None
        for x in xs:
            why, excused, units = judged(case, x, next(answers))
            ill += excused
            if units and (worst is None or units[0] > worst[0]):
                worst = units
            if why is not None:
                bad.append((x, why))
        failed += len(bad)
        expected = module.EXPECTED_U12[case.key]
        print(f"{case.key}: {len(xs)} requests, {len(bad)} disagreements"
              + (f" ({ill} ill-conditioned accepted)" if ill else "")
              + (f", worst {float(worst[0]):.3g} u12 ({worst[1]})" if worst else ", worst -")
              + f", expected {expected:g}"
              + (" (above it)" if worst and round(float(worst[0]), 3) > expected else ""))
        for x, why in bad[:args.show]:
            print(f"    {shortened(harness.encoded(x))}\n        {why}")
    print(f"range {args.topic}: {sum(len(xs) for _, xs in batches)} requests, {failed} disagreements")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
