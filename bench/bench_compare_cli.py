#!/usr/bin/env python3
"""Times `vantorel compare` on the shared large pair against the library.

  bench/bench_compare_cli.py [BUILD]    (BUILD: a Release build with
  -DVANTOREL_BENCH=ON holding vantorel and bench/bench_compare_and_write;
  build-bench by default)

Prints the median wall time of
  the library's compare_and_write with an output path (BM_CompareAndWrite),
  the program `vantorel compare ORIGINAL REVISED -o R.docx`,
  the program with `-o R.docx --pdf R.pdf`,
and the two ratios with their targets: program / library at most 1.2 (the
program's start-up and output cost next to nothing), and with the PDF /
redline alone at most 3. Exits 1 when a target is missed.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "large-pair")
RUNS = 11


def program_median(args):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def library_median(bench):
    out = subprocess.run([bench, "--benchmark_filter=BM_CompareAndWrite$", "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % RUNS, "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            assert entry["time_unit"] == "ms"
            return entry["real_time"] / 1000.0
    raise SystemExit("no median in the benchmark's output")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench")
    program = os.path.join(build, "vantorel")
    bench = os.path.join(build, "bench", "bench_compare_and_write")
    original = os.path.join(CORPUS, "original.docx")
    revised = os.path.join(CORPUS, "revised.docx")
    with tempfile.TemporaryDirectory(prefix="vantorel-bench-") as scratch:
        redline = os.path.join(scratch, "r.docx")
        pdf = os.path.join(scratch, "r.pdf")
        compare = [program, "compare", original, revised, "-o", redline, "--date", "2024-01-01T00:00:00Z",
                   "--author", "Bench"]
        library = library_median(bench)
        redline_only = program_median(compare)
        with_pdf = program_median(compare + ["--pdf", pdf])
    startup = redline_only / library
    report = with_pdf / redline_only
    print("library compare_and_write -o   %8.1f ms" % (library * 1000))
    print("vantorel compare -o            %8.1f ms" % (redline_only * 1000))
    print("vantorel compare -o --pdf      %8.1f ms" % (with_pdf * 1000))
    print("program / library              %8.2f   (target at most 1.2)" % startup)
    print("with PDF / redline alone       %8.2f   (target at most 3)" % report)
    return 0 if startup <= 1.2 and report <= 3 else 1


if __name__ == "__main__":
    sys.exit(main())
