#!/usr/bin/env python3
"""Figures of desktop/bench/startup.sh from its rounds file.

The rounds file holds one line per round, tab-separated:
  round  first  host_ms  host_rss_kib  host_tree_kib  host_load  bare_ms  bare_rss_kib  bare_tree_kib  bare_load
(first is "desktop" or "bare": which program ran first in that round).

  startup_stats.py ratio ROUNDS
      the ratio of the medians so far (desktop / bare), two decimals
  startup_stats.py settled ROUNDS MIN_ROUNDS WINDOW TOLERANCE
      exit 0 when at least MIN_ROUNDS rounds ran and the ratio of medians, taken after each of the
      last WINDOW rounds, moved by less than TOLERANCE (relative to its latest value); else exit 1
  startup_stats.py summary ROUNDS GOAL
      the closing lines: medians, ratio of medians, spread of the per-round ratios, memory, load,
      and whether the ratio is decided against GOAL (for example 1.15)
"""

import math
import statistics
import sys


def read_rounds(path):
    rounds = []
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.split()
            if len(fields) != 10:
                continue
            rounds.append(
                {
                    "first": fields[1],
                    "host_ms": float(fields[2]),
                    "host_rss": float(fields[3]),
                    "host_tree": float(fields[4]),
                    "host_load": float(fields[5]),
                    "bare_ms": float(fields[6]),
                    "bare_rss": float(fields[7]),
                    "bare_tree": float(fields[8]),
                    "bare_load": float(fields[9]),
                }
            )
    return rounds


def ratio_of_medians(rounds):
    return statistics.median(r["host_ms"] for r in rounds) / statistics.median(r["bare_ms"] for r in rounds)


def median_interval(values, confidence=0.95):
    """Distribution-free interval for the median: the k-th lowest and k-th highest value, with k the
    largest rank for which the binomial tail stays within (1 - confidence) / 2. None below 6 values."""
    ordered = sorted(values)
    n = len(ordered)
    tail = (1 - confidence) / 2
    k = 0
    cumulative = 0.0
    while k < n:
        cumulative += math.comb(n, k) / 2**n
        if cumulative > tail:
            break
        k += 1
    if k == 0:
        return None
    return ordered[k - 1], ordered[n - k]


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def settled(rounds, min_rounds, window, tolerance):
    if len(rounds) < max(min_rounds, window):
        return False
    recent = [ratio_of_medians(rounds[:end]) for end in range(len(rounds) - window + 1, len(rounds) + 1)]
    return (max(recent) - min(recent)) / recent[-1] < tolerance


def summary(rounds, goal):
    n = len(rounds)
    host = [r["host_ms"] for r in rounds]
    bare = [r["bare_ms"] for r in rounds]
    paired = [r["host_ms"] / r["bare_ms"] for r in rounds]
    low, high = quartiles(paired)
    mib = lambda key: statistics.median(r[key] for r in rounds) / 1024
    loads = [r[key] for r in rounds for key in ("host_load", "bare_load")]
    desktop_first = sum(1 for r in rounds if r["first"] == "desktop")
    print(
        f"rounds: {n} ({desktop_first} with quillarby_desktop first, {n - desktop_first} with the bare window first)"
    )
    print(
        f"process start to first paint, median: quillarby_desktop {statistics.median(host):.0f} ms, "
        f"bare WebKitGTK window {statistics.median(bare):.0f} ms"
    )
    print(f"ratio of medians (quillarby_desktop / bare window): {ratio_of_medians(rounds):.2f}")
    print(
        f"per-round ratios: median {statistics.median(paired):.2f}, quartiles {low:.2f}-{high:.2f}, "
        f"range {min(paired):.2f}-{max(paired):.2f}"
    )
    interval = median_interval(paired)
    if interval is None:
        print(f"goal ratio <= {goal:.2f}: undecided (too few rounds for a 95 % interval)")
    else:
        verdict = "met" if interval[1] <= goal else "missed" if interval[0] > goal else "undecided"
        print(
            f"95 % interval of the median per-round ratio: {interval[0]:.2f}-{interval[1]:.2f}; "
            f"goal ratio <= {goal:.2f}: {verdict}"
        )
    print(
        f"resident memory 1 s after first paint, median (MiB): quillarby_desktop {mib('host_rss'):.0f}, "
        f"with its child processes {mib('host_tree'):.0f}; bare window {mib('bare_rss'):.0f}, "
        f"with its child processes {mib('bare_tree'):.0f}"
    )
    print(
        f"load average (1 min) at the runs: median {statistics.median(loads):.2f}, "
        f"range {min(loads):.2f}-{max(loads):.2f}"
    )


def main(argv):
    command, path = argv[1], argv[2]
    rounds = read_rounds(path)
    if command == "ratio":
        print(f"{ratio_of_medians(rounds):.2f}")
        return 0
    if command == "settled":
        return 0 if settled(rounds, int(argv[3]), int(argv[4]), float(argv[5])) else 1
    if command == "summary":
        summary(rounds, float(argv[3]))
        return 0
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
