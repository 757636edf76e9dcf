#!/usr/bin/python3
"""Checks with LibreOffice the redlines that bench/score_equal_corpus.py kept
(--keep DIR): Accept All must show the revised document's texts, Reject All
the original's (tests/compare/fixtures/check_redlines.py reads them).

  bench/lo_check_equal_corpus.py DIR [--every N]

--every N checks one pair in N (in name order) of the pairs saved again, and
every edited pair (names starting with a digit). Prints how many pairs
resolve exactly and names those that do not; exits 1 when any does not, 77
when LibreOffice is missing. Run by hand: one LibreOffice session reads
every redline, which takes minutes.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(ROOT, "tests", "compare", "fixtures", "check_redlines.py")


def main(argv):
    args = argv[1:]
    every = 1
    if "--every" in args:
        at = args.index("--every")
        every = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    folder = args[0]
    names = sorted(f[:-len(".redline.docx")] for f in os.listdir(folder) if f.endswith(".redline.docx"))
    saved = [n for n in names if not n[:1].isdigit()]
    chosen = [n for n in names if n[:1].isdigit()] + saved[::every]
    with tempfile.TemporaryDirectory(prefix="equal-lo-") as scratch:
        for name in chosen:
            for side in ("original", "revised", "redline"):
                file = "%s.%s.docx" % (name, side)
                os.symlink(os.path.abspath(os.path.join(folder, file)), os.path.join(scratch, file))
        ran = subprocess.run([sys.executable, CHECK, scratch], capture_output=True, text=True)
        if ran.returncode == 77:
            print("LibreOffice is missing", file=sys.stderr)
            return 77
        if ran.returncode != 0:
            print(ran.stderr, file=sys.stderr)
            return 1
        found = json.loads(ran.stdout)
    wrong = []
    for name in chosen:
        got = found.get(name, {})
        if got.get("lo_error"):
            wrong.append((name, "LibreOffice: " + got["lo_error"][:80]))
            continue
        problems = [what for what, want in (("accept", "revised"), ("reject", "original"))
                    if got.get(what) != got.get(want)]
        if problems:
            wrong.append((name, " and ".join(problems)))
    print("LibreOffice: %d of %d redlines give the revised on Accept All and the original on Reject All"
          % (len(chosen) - len(wrong), len(chosen)))
    for name, problem in wrong:
        print("  %s: %s" % (name, problem))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
