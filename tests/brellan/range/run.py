#!/usr/bin/env python3
"""Runs the range tests: makes each capability's reproducible requests, has the
model answer them all (through the program named first, the test build's
brellan_solve_lines, which runs every request also forced at 60 digits from its
exact inputs), judges every answer against its reference and against that forced
run (see harness.py for the rules), and prints a line per capability: its
requests, how many settled on doubles and how many ran again on more bits, its
disagreements, and the worst error of its answers in units of the 12th
significant digit (u12, the last digit an answer shows) beside the worst the
topic allows (EXPECTED_U12). Exits 1 on any disagreement or any capability above
its entry.

    run.py SOLVE_LINES TOPIC... [--series N...] [--jobs N] [--only KEY] [--count N]
           [--show N] [--reference-only]

TOPIC is a topic script's name (relativity for topic_relativity.py) or "all".
Series 1 is the one CTest runs; others draw other requests, as reproducibly:

    run.py build/release/tests/brellan/range/brellan_solve_lines all --series 2 3 --jobs 2

--reference-only judges a program that has no proof check (an older build) by
the references alone.
"""
import argparse
import glob
import importlib
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402

def requests_of(case, series, count):
    """The pinned requests, `count` draws, and the requests made from them."""
    if count == 0:
        return list(case.pinned)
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


def answer_all(program, lines, proof):
    """The answers, their numbers read as the decimals the program wrote."""
    text = "".join(line + "\n" for line in lines)
    command = [program] + (["--proof-check", str(harness.FORCED_BITS)] if proof else [])
    done = subprocess.run(command, input=text, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{program} failed ({done.returncode}): {done.stderr[-2000:]}")
    answers = done.stdout.splitlines()
    if len(answers) != len(lines):
        sys.exit(f"{program} answered {len(answers)} of {len(lines)} requests")
    return [json.loads(a, parse_float=harness.answer_number) for a in answers]


def shortened(text, most=400):
    """A request's text cut in the middle when long (integers of hundreds of digits)."""
    return text if len(text) <= most else text[:most - 100] + " ... " + text[-100:]


def judged(case, x, answer, gate, proof):
    """(reason, units): the reasons the answer is wrong (None when right) and
    the worst u12 of its outputs (None where none is measured)."""
    expected = harness.reference_of(case, x)
    reasons = [harness.judge(answer, expected, gate)]
    if proof:
        reasons.append(harness.judge_forced(answer, expected))
    reasons = [r for r in reasons if r is not None]
    return " | ".join(reasons) or None, harness.worst_units(answer, expected)


def route_counts(answers):
    """(settled on doubles, ran again on more bits) among the answers whose body ran."""
    routes = [a["route"] for a in answers if a.get("route")]
    doubles = sum(1 for r in routes if r.get("doubles"))
    return doubles, len(routes) - doubles


def run_topic(args, topic, series):
    """Judges one topic's series; prints its lines and returns its failures."""
    module = importlib.import_module(f"topic_{topic}")
    unlisted = [c.key for c in module.CASES if c.key not in module.EXPECTED_U12]
    if unlisted:
        sys.exit(f"topic {topic} states no expected worst error for {unlisted}")
    cases = [c for c in module.CASES if not args.only or c.key == args.only]
    if not cases:
        sys.exit(f"no capability {args.only!r} in topic {topic}")

    proof = not args.reference_only
    batches = [(c, requests_of(c, series, c.count if args.count is None else args.count)) for c in cases]
    lines = [harness.request_line(c.key, x) for c, xs in batches for x in xs]
    answers = iter(answer_all(args.program, lines, proof))

    failed = 0
    for case, xs in batches:
        gate = module.EXPECTED_U12[case.key]
        bad, worst, mine = [], None, []
        for x in xs:
            answer = next(answers)
            mine.append(answer)
            why, units = judged(case, x, answer, gate, proof)
            if units and (worst is None or units[0] > worst[0]):
                worst = units
            if why is not None:
                bad.append((x, why))
        above = worst is not None and worst[0] > gate + harness.TIE
        failed += len(bad) + (above and not bad)
        counted = ""
        if proof:
            doubles, rerun = route_counts(mine)
            counted = f" ({doubles} on doubles, {rerun} rerun)"
        print(f"{case.key}: {len(xs)} requests{counted}, {len(bad)} disagreements"
              + (f", worst {float(worst[0]):.3g} u12 ({worst[1]})" if worst else ", worst -")
              + f", expected {gate:g}" + (" (above it)" if above else ""))
        for x, why in bad[:args.show]:
            print(f"    {shortened(harness.encoded(x))}\n        {why}")
    print(f"range {topic} (series {series}): {sum(len(xs) for _, xs in batches)} requests, {failed} disagreements")
    return failed


def topics_named(names):
    if names == ["all"]:
        scripts = glob.glob(os.path.join(HERE, "topic_*.py"))
        return sorted(os.path.basename(p)[len("topic_"):-len(".py")] for p in scripts)
    return names


def run_apart(args, runs):
    """Runs each (topic, series) in a process of its own, `args.jobs` at a
    time, and prints their reports in order; the count of failed runs."""
    failed, running = 0, []
    for topic, series in runs:
        command = [sys.executable, os.path.abspath(__file__), args.program, topic] + own_options(args, series)
        running.append(subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
        if len(running) >= args.jobs:
            failed += finished(running.pop(0))
    while running:
        failed += finished(running.pop(0))
    return failed


def own_options(args, series):
    options = ["--series", str(series), "--show", str(args.show)]
    if args.only:
        options += ["--only", args.only]
    if args.count is not None:
        options += ["--count", str(args.count)]
    if args.reference_only:
        options.append("--reference-only")
    return options


def finished(process):
    out, _ = process.communicate()
    print(out, end="", flush=True)
    return process.returncode != 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("topic", nargs="+", help='topics, or "all"')
    ap.add_argument("--only", help="one capability key")
    ap.add_argument("--count", type=int, help="draws a capability (default: its own; 0: the pinned requests alone)")
    ap.add_argument("--series", type=int, nargs="+", default=[1], help="which reproducible series of draws")
    ap.add_argument("--jobs", type=int, default=1, help="topics and series judged at once")
    ap.add_argument("--show", type=int, default=5, help="disagreements shown a capability")
    ap.add_argument("--reference-only", action="store_true",
                    help="judge by the references alone (a program without --proof-check)")
    args = ap.parse_args()

    runs = [(topic, series) for series in args.series for topic in topics_named(args.topic)]
    if len(runs) == 1:
        return 1 if run_topic(args, *runs[0]) else 0
    failed = run_apart(args, runs)
    print(f"range: {len(runs) - failed} of {len(runs)} topic series pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
