#!/usr/bin/env python3
"""Times `vantorel compare` on the shared large pair against the library.

  bench/bench_compare_cli.py [BUILD]    (BUILD: a Release build with
  -DVANTOREL_BENCH=ON holding vantorel and bench/bench_compare_and_write;
  build-bench by default)

Prints the median wall time, over rounds that take each in turn, of
  the library's compare_and_write with an output path (BM_CompareAndWrite,
  one call in a fresh process),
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
RUNS = 9


def program_time(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def library_time(bench):
    """Wall time of one call of compare_and_write in a fresh process, as the
    program makes it: a warm loop in one process leaves its page tables,
    heap and caches filled for the next call, and measured that way the
    library seemed 1.9 times faster than a run of the program, though its
    own first call costs what the program does."""
    out = subprocess.run([bench, "--benchmark_filter=^BM_CompareAndWrite$", "--benchmark_format=json",
                          "--benchmark_min_time=0.000001"], check=True, capture_output=True, text=True).stdout
    for entry in json.loads(out)["benchmarks"]:
        assert entry["time_unit"] == "ms"
        return entry["real_time"] / 1000.0
    raise SystemExit("the benchmark printed no result")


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
        # Rounds of the three, one after the other, so that a change in the
        # machine's load falls on all three alike.
        library, redline_only, with_pdf = [], [], []
        for _ in range(RUNS):
            library.append(library_time(bench))
            redline_only.append(program_time(compare))
            with_pdf.append(program_time(compare + ["--pdf", pdf]))
        library = statistics.median(library)
        redline_only = statistics.median(redline_only)
        with_pdf = statistics.median(with_pdf)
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
