#!/usr/bin/env python3
"""Times `vantorel compare` against the I/O floor on the same pair.

  bench/bench_io_floor.py [BUILD] [PAIR]    (BUILD: a Release build with
  -DVANTOREL_BENCH=ON holding vantorel and bench/bench_io_floor, build-bench
  by default; PAIR: a folder with original.docx and revised.docx, the
  shared large pair by default; bench/make_scaled_pair.py makes larger ones)

Each round runs, in fresh processes one after the other,
  the floor: bench_io_floor, which reads and inflates both packages, parses
  every XML part of both and writes the revised side's parts back as a
  redline (XML written, deflated, saved), its heap set up as the program's,
  the comparison: `vantorel compare ORIGINAL REVISED -o R.docx`,
and takes the wall time and the processor time (user and system) of each.
Prints the medians over the rounds, their peak memory and the ratios of
comparison to floor, with the target: at most 1.8 in processor time. Exits
1 when it is missed.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "large-pair")
# 21 rounds rather than 11: the kernel's zeroing of fresh pages swings either
# program's processor time by up to a third from one run to the next.
RUNS = 21
TARGET = 1.8


def measure(args):
    """Wall seconds, processor seconds and peak resident kilobytes of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise SystemExit("%s failed (status %d)" % (args[0], status))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench")
    pair = sys.argv[2] if len(sys.argv) > 2 else CORPUS
    original = os.path.join(pair, "original.docx")
    revised = os.path.join(pair, "revised.docx")
    floor_program = os.path.join(build, "bench", "bench_io_floor")
    program = os.path.join(build, "vantorel")
    with tempfile.TemporaryDirectory(prefix="vantorel-bench-") as scratch:
        out = os.path.join(scratch, "r.docx")
        floor_args = [floor_program, original, revised, out]
        compare_args = [program, "compare", original, revised, "-o", out, "--date", "2024-01-01T00:00:00Z"]
        # The two in turn, so that a change in the machine's load falls on both alike.
        floor, compare = [], []
        for _ in range(RUNS):
            floor.append(measure(floor_args))
            compare.append(measure(compare_args))

    def medians(runs):
        return [statistics.median(run[i] for run in runs) for i in range(3)]

    floor_wall, floor_cpu, floor_rss = medians(floor)
    compare_wall, compare_cpu, compare_rss = medians(compare)
    print("pair %s" % os.path.abspath(pair))
    print("I/O floor           wall %8.1f ms   processor %8.1f ms   peak %6.1f MB" %
          (floor_wall * 1000, floor_cpu * 1000, floor_rss / 1024))
    print("vantorel compare    wall %8.1f ms   processor %8.1f ms   peak %6.1f MB" %
          (compare_wall * 1000, compare_cpu * 1000, compare_rss / 1024))
    ratio = compare_cpu / floor_cpu
    print("compare / floor     wall %8.2f      processor %8.2f   (target at most %.1f)" %
          (compare_wall / floor_wall, ratio, TARGET))
    return 0 if ratio <= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
