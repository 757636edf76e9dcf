#!/usr/bin/env python3
"""Times this build's `vantorel compare` against another build's on the same
pair, run in turns on two processors, so that a change in the machine's
load falls on both alike.

  bench/bench_paired.py OTHER_BUILD [BUILD] [--pair FOLDER] [--runs 9]
        [--cpus 0,1] [--target 0.8]

OTHER_BUILD and BUILD (build-release by default) are Release builds holding
`vantorel`; FOLDER holds original.docx and revised.docx, by default the
four-times pair that bench/make_scaled_pair.py writes (made in a temporary
folder). Each round runs both once, the other build first on odd rounds;
the ratio of the round is this build's wall time over the other's. Prints
the medians of the wall and processor times of each and of the rounds'
ratios, and exits 1 when the median ratio of wall times is past the target.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def measure(args, cpus):
    """Wall and processor seconds of one run on the given processors."""
    start = time.perf_counter()
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, preexec_fn=lambda: os.sched_setaffinity(0, cpus))
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise SystemExit("%s failed (status %d)" % (args[0], status))
    return wall, usage.ru_utime + usage.ru_stime


def scaled_pair(folder):
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_scaled_pair.py"), folder, "4"], check=True)
    return folder


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("other")
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build-release"))
    parser.add_argument("--pair")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cpus", default="0,1")
    parser.add_argument("--target", type=float, default=0.8)
    options = parser.parse_args()
    cpus = {int(c) for c in options.cpus.split(",")}
    with tempfile.TemporaryDirectory(prefix="vantorel-paired-") as scratch:
        pair = options.pair or scaled_pair(os.path.join(scratch, "pair"))
        out = os.path.join(scratch, "r.docx")

        def compare(build):
            return [os.path.join(build, "vantorel"), "compare", os.path.join(pair, "original.docx"),
                    os.path.join(pair, "revised.docx"), "-o", out, "--date", "2024-01-01T00:00:00Z"]

        mine, theirs, ratios = [], [], []
        for round_ in range(options.runs):
            order = [(compare(options.other), theirs), (compare(options.build), mine)]
            if round_ % 2:
                order.reverse()
            for args, runs in order:
                runs.append(measure(args, cpus))
            ratios.append(mine[-1][0] / theirs[-1][0])

    def medians(runs):
        return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)

    mine_wall, mine_cpu = medians(mine)
    theirs_wall, theirs_cpu = medians(theirs)
    ratio = statistics.median(ratios)
    print("pair %s, %d rounds on processors %s" % (options.pair or "four times the large pair", options.runs,
                                                 options.cpus))
    print("other build   wall %8.1f ms   processor %8.1f ms" % (theirs_wall * 1000, theirs_cpu * 1000))
    print("this build    wall %8.1f ms   processor %8.1f ms" % (mine_wall * 1000, mine_cpu * 1000))
    print("this / other  wall %8.2f (median of the rounds; %.2f to %.2f)   (target at most %.2f)" %
          (ratio, min(ratios), max(ratios), options.target))
    return 0 if ratio <= options.target else 1


if __name__ == "__main__":
    sys.exit(main())
