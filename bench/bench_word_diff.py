#!/usr/bin/env python3
"""The word diff of long paragraphs, measured on the program itself: for two
one-paragraph documents of N words of which C, here and there, are replaced by
other words of the same vocabulary (never two side by side), its time, its peak
memory, the insertions and deletions the JSON result lists, whether these are
the C of each that a shortest edit script gives or the result says that its
bound cut the word diff ("coarse_paragraphs"), and that the redline is right
(accepting its changes gives the revised text, rejecting them the original).

  bench/bench_word_diff.py build-release/vantorel [--pairs 20000:100,50000:2000,200000:10000]

A last pair of two unrelated texts of 200,000 words over the same vocabulary,
far past any bound, shows the warning on the standard error and in the JSON.
Run it on a build without the sanitizers, which multiply both figures.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_bounds import text_of, write_docx  # noqa: E402


def vocabulary(count, rng):
    """Made-up words, each distinct, drawn as text is: a few often, most seldom."""
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = set()
    while len(words) < count:
        words.add("".join(rng.choice(letters) for _ in range(rng.randint(2, 9))))
    words = sorted(words)
    weights = [1.0 / (rank + 1) for rank in range(count)]
    return words, weights


def edited_pair(words, changed, seed):
    rng = random.Random(seed)
    vocab, weights = vocabulary(5000, rng)
    original = rng.choices(vocab, weights, k=words)
    revised = list(original)
    # Every other place at most, so that no two replaced words touch.
    for place in rng.sample(range(0, words, 2), changed):
        near = {original[place]}
        if place > 0:
            near.add(original[place - 1])
        if place + 1 < words:
            near.add(original[place + 1])
        word = original[place]
        while word in near:
            word = rng.choices(vocab, weights)[0]
        revised[place] = word
    return " ".join(original), " ".join(revised)


def unrelated_pair(words, seed):
    rng = random.Random(seed)
    vocab, weights = vocabulary(5000, rng)
    return " ".join(rng.choices(vocab, weights, k=words)), " ".join(rng.choices(vocab, weights, k=words))


def run(program, args):
    """Wall seconds, peak KiB, exit status, standard output and error of one run."""
    with tempfile.NamedTemporaryFile("r") as peak:
        started = time.monotonic()
        ran = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, program, *args],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        seconds = time.monotonic() - started
        kib = int(peak.read().strip().splitlines()[-1])
    return seconds, kib, ran.returncode, ran.stdout.decode(errors="replace"), ran.stderr.decode(errors="replace")


def measure(program, folder, name, original, revised, changed):
    a, b, red = (os.path.join(folder, f"{name}-{x}.docx") for x in ("a", "b", "red"))
    write_docx(a, [original])
    write_docx(b, [revised])
    seconds, kib, status, out, err = run(program, ["compare", a, b, "-o", red, "--json"])
    if status != 0:
        print(f"{name:<16} exit {status}: {err.strip()[:300]}")
        return
    result = json.loads(out)
    with zipfile.ZipFile(red) as z:
        xml = z.read("word/document.xml").decode()
    right = ([t for t in text_of(xml, "ins") if t] == [revised] and
             [t for t in text_of(xml, "del") if t] == [original])
    coarse = result.get("coarse_paragraphs", [])
    if coarse:
        verdict = f"the bound cut it, told: {coarse}"
    elif changed is None:
        verdict = "no warning"
    else:
        exact = result["insertions"] == changed and result["deletions"] == changed
        verdict = "exact" if exact else f"NOT the {changed} of each a shortest script gives"
    # The plain run prints the warning where a reader sees it.
    _, _, _, _, told = run(program, ["compare", a, b, "-o", red])
    print(f"{name:<16} {seconds:6.2f} s {kib / 1024:7.0f} MiB  insertions {result['insertions']:>6} "
          f"deletions {result['deletions']:>6}  {verdict}; accept/reject right: {'yes' if right else 'NO'}"
          + (f"\n  {told.strip()[:300]}" if told.strip() else ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--pairs", default="20000:100,50000:2000,200000:10000",
                        help="WORDS:CHANGED,... (default %(default)s)")
    parser.add_argument("--unrelated", type=int, default=200_000, help="words of the unrelated pair; 0 leaves it out")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    with tempfile.TemporaryDirectory() as folder:
        for item in options.pairs.split(","):
            words, changed = (int(x) for x in item.split(":"))
            original, revised = edited_pair(words, changed, words + changed)
            measure(program, folder, f"{words}-{changed}", original, revised, changed)
        if options.unrelated:
            original, revised = unrelated_pair(options.unrelated, 1)
            measure(program, folder, f"{options.unrelated}-unrelated", original, revised, None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
