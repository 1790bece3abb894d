#!/usr/bin/env python3
"""Times two builds of one benchmark program side by side, row by row.

    tools/bench_side_by_side.py OLD NEW [--rounds 8] [--filter REGEX] [--cpu N]

OLD and NEW are the same benchmark program of two builds (for instance
bench_solve_table of an earlier commit and of this one). Each round runs
both, one after the other, in turns (OLD first in even rounds, NEW first in
odd ones), pinned to one processor, so that a machine whose speed drifts
within the hour slows both alike. A row's time is its best of the rounds:
what another program on the machine adds to a run is never negative, so the
best run is the one it disturbed least. The median of the rounds is shown
beside it.

Run it with one program as both OLD and NEW to see how far two runs of the
same code differ on the machine at that hour: a difference between builds
no larger than that is no difference.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def run_once(program, pattern, min_time):
    """The CPU time of each row of one run of `program`, in its own unit."""
    out = subprocess.run(
        [program, '--benchmark_format=json', '--benchmark_filter=' + pattern,
         '--benchmark_min_time=%g' % min_time],
        check=True, capture_output=True, text=True).stdout
    return {row['name']: row['cpu_time'] for row in json.loads(out)['benchmarks']
            if 'error_occurred' not in row}


def percent(old, new):
    return (new / old - 1) * 100


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('old')
    parser.add_argument('new')
    parser.add_argument('--rounds', type=int, default=8)
    parser.add_argument('--filter', default='.', help='the rows to time (a regular expression)')
    parser.add_argument('--cpu', type=int, default=max(os.sched_getaffinity(0)),
                        help='the processor both run on (the last this process may use)')
    parser.add_argument('--min-time', type=float, default=0.05, help='seconds a row runs at least, each round')
    parser.add_argument('--over', type=float, default=5.0, help='list the rows slower by more than this many per cent')
    args = parser.parse_args()

    os.sched_setaffinity(0, {args.cpu})  # the programs inherit it
    old, new = {}, {}  # a row's times, round by round
    for r in range(args.rounds):
        turns = ((args.old, old), (args.new, new))
        for program, times in turns if r % 2 == 0 else reversed(turns):
            for name, t in run_once(program, args.filter, args.min_time).items():
                times.setdefault(name, []).append(t)

    best, middle = [], []
    print('%-48s %10s %10s %8s %8s' % ('row', 'old best', 'new best', 'best', 'median'))
    for name in old:
        if name not in new:
            continue
        b = percent(min(old[name]), min(new[name]))
        m = percent(statistics.median(old[name]), statistics.median(new[name]))
        best.append((b, name))
        middle.append(m)
        print('%-48s %10.3f %10.3f %+7.1f%% %+7.1f%%' % (name, min(old[name]), min(new[name]), b, m))
    if not best:
        sys.exit('no row ran in both programs')
    over = [name for b, name in sorted(best, reverse=True) if b > args.over]
    print('median row: %+.2f%% (best of %d rounds), %+.2f%% (median of them)'
          % (statistics.median(b for b, _ in best), args.rounds, statistics.median(middle)))
    print('rows more than %g%% slower: %d of %d%s' % (args.over, len(over), len(best), (': ' + ', '.join(over)) if over else ''))


if __name__ == '__main__':
    main()
