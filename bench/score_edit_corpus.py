#!/usr/bin/python3
"""Scores a comparison program on a corpus of edited documents
(bench/make_edit_corpus.py): how many pairs list no more changes than the
edits made to them.

  bench/score_edit_corpus.py VANTOREL FOLDER [--verbose]

Runs `VANTOREL compare ORIGINAL REVISED -o REDLINE --json` on every pair of
FOLDER/edits.json and counts a pair as listing what changed when its JSON
lists no more changes than its edits make (a replaced word 2, any other
edit 1). Prints that count against all pairs, how many list fewer (an edit
read as fewer changes, or missed), the edits of the pairs that list more,
and with --verbose each such pair with what it listed. Exits 1 when a
comparison fails.
"""
import collections
import json
import os
import subprocess
import sys
import tempfile


def main(argv):
    verbose = "--verbose" in argv
    args = [a for a in argv[1:] if a != "--verbose"]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder = args
    with open(os.path.join(folder, "edits.json")) as f:
        edits = json.load(f)
    good = 0
    fewer = 0
    failed = False
    over = []  # (name, edits, listed changes)
    kinds_over = collections.Counter()
    kinds_all = collections.Counter()
    with tempfile.TemporaryDirectory(prefix="edit-corpus-") as scratch:
        for name, made in sorted(edits.items()):
            base = os.path.join(folder, name)
            ran = subprocess.run([program, "compare", base + ".original.docx", base + ".revised.docx", "-o",
                                  os.path.join(scratch, "redline.docx"), "--json", "--date", "2024-01-01T00:00:00Z"],
                                 capture_output=True, text=True)
            if ran.returncode != 0:
                print("%s: the comparison failed: %s" % (name, ran.stderr.strip()), file=sys.stderr)
                failed = True
                continue
            listed = json.loads(ran.stdout)["changes"]
            for edit, _ in made:
                kinds_all[edit] += 1
            expected = sum(count for _, count in made)
            if len(listed) <= expected:
                good += 1
                fewer += len(listed) < expected
                continue
            over.append((name, made, listed))
            for edit, _ in made:
                kinds_over[edit] += 1
    total = len(edits)
    print("%d of %d pairs list no more changes than edits (%.1f%%), %d of them fewer"
          % (good, total, 100.0 * good / max(total, 1), fewer))
    if kinds_over:
        print("edits of the pairs that list more:")
        for edit, count in sorted(kinds_over.items()):
            print("  %-32s %3d of %3d" % (edit, count, kinds_all[edit]))
    if verbose:
        for name, made, listed in over:
            print("%s: %d listed for %s" % (name, len(listed), ", ".join(edit for edit, _ in made)))
            for change in listed:
                print("    %s %r" % (change["kind"], change["text"][:70]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
