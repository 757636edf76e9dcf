#!/usr/bin/env python3
"""Times the desktop program from launch to the comparison applied in its
window, on the shared large pair, against the library comparison.

  bench/bench_window_launch.py [BUILD]    (BUILD: a Release build with
  -DVANTOREL_BENCH=ON holding bench/bench_window_launch; build-bench by
  default)

Each round runs, in fresh processes,
  the library: both packages opened and the redline built, as the window's
  compare job does (`bench_window_launch --library`, its own clock),
  the program: its main routine on the two documents, from the moment the
  process is started until the window has applied the comparison and drawn
  it (the wall clock here, up to the line the program prints then),
  its first frame: the same launch up to the window's first frame, whatever
  it shows (`--first-frame`): the soonest any launch could draw a comparison,
on the offscreen platform with settings, reviews and the instance socket in
a scratch folder. Prints the medians over the rounds and their ratio, with
the targets: the comparison drawn at most 1.5 times the library's
comparison, and at most the first frame plus 1.2 times it. Run it on two
cores (taskset -c 0,1) to see what a small machine sees. Exits 1 when a
target is missed.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "large-pair")
RUNS = 9
TARGET = 1.5
AFTER_FIRST_FRAME = 1.2


def library_time(bench, original, revised, env):
    out = subprocess.run([bench, "--library", original, revised], check=True, capture_output=True, text=True,
                         env=env).stdout
    for line in out.splitlines():
        if line.startswith("library "):
            return float(line.split()[1]) / 1000.0
    raise SystemExit("the library run printed no time")


def window_time(bench, original, revised, env, first_frame=False):
    start = time.perf_counter()
    flags = ["--first-frame"] if first_frame else []
    process = subprocess.Popen([bench] + flags + [original, revised], stdout=subprocess.PIPE, text=True, env=env)
    inside = None
    for line in process.stdout:
        if line.startswith("frame " if first_frame else "applied "):
            elapsed = time.perf_counter() - start
            inside = float(line.split()[1]) / 1000.0
            break
    process.wait(timeout=120)
    if inside is None or process.returncode != 0:
        raise SystemExit("the window did not %s (status %s)" %
                         ("draw a frame" if first_frame else "apply the comparison", process.returncode))
    return elapsed, inside


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-bench")
    bench = os.path.join(build, "bench", "bench_window_launch")
    original = os.path.join(CORPUS, "original.docx")
    revised = os.path.join(CORPUS, "revised.docx")
    with tempfile.TemporaryDirectory(prefix="vantorel-bench-") as scratch:
        run = os.path.join(scratch, "run")
        os.mkdir(run, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=run,
                   VANTOREL_SETTINGS=os.path.join(scratch, "settings.json"),
                   VANTOREL_REVIEWS_DIR=os.path.join(scratch, "reviews"), HOME=scratch)
        library, window, inside, frame = [], [], [], []
        # The two in turn, so that a change in the machine's load falls on both alike.
        for _ in range(RUNS):
            library.append(library_time(bench, original, revised, env))
            wall, own = window_time(bench, original, revised, env)
            window.append(wall)
            inside.append(own)
            frame.append(window_time(bench, original, revised, env, first_frame=True)[0])
    library = statistics.median(library)
    window = statistics.median(window)
    inside = statistics.median(inside)
    frame = statistics.median(frame)
    ratio = window / library
    print("library: open and compare the pair     %8.1f ms" % (library * 1000))
    print("window: launch to comparison applied   %8.1f ms" % (window * 1000))
    print("  of which after main began             %8.1f ms" % (inside * 1000))
    print("window: launch to its first frame      %8.1f ms" % (frame * 1000))
    bound = frame + AFTER_FIRST_FRAME * library
    print("window / library                        %8.2f   (target at most %.1f)" % (ratio, TARGET))
    print("first frame / library                   %8.2f" % (frame / library))
    print("first frame + %.1f x library             %8.1f ms (target: the window within it)" %
          (AFTER_FIRST_FRAME, bound * 1000))
    return 0 if ratio <= TARGET and window <= bound else 1


if __name__ == "__main__":
    sys.exit(main())
