#!/usr/bin/python3
"""Counts the listed changes no reader can see in the pairs a scoring run
compared: entries without text, and deletions and insertions side by side
that read the same (a line struck and put back word for word).

  bench/score_listed_entries.py OUT [--program VANTOREL --originals FOLDER] [--verbose]

OUT holds pairs.jsonl (one record per pair: "key" and "changes", the listed
changes with "kind" and "text"). A scoring run may cut a pair's list short;
with --program and --originals (the folder of KEY.docx originals, beside
which OUT holds KEY.edited.docx) each pair is compared again and its whole
list counted. Also counts the entries that are a paragraph mark alone ("¶"),
which a change beside them should hold. Prints the totals and, with
--verbose, every entry counted. Exits 1 when an entry without text or a pair
reading the same is found.
"""
import json
import os
import subprocess
import sys
import tempfile


def reads(text):
    return " ".join(text.split())


def listed(program, original, revised):
    with tempfile.TemporaryDirectory(prefix="listed-") as scratch:
        run = subprocess.run([program, "compare", original, revised, "-o", os.path.join(scratch, "r.docx"),
                              "--json", "--date", "2026-01-01T00:00:00Z"],
                             capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        return None
    return [{k: c[k] for k in ("kind", "text") if k in c} for c in json.loads(run.stdout)["changes"]]


def main(argv):
    args = argv[1:]
    verbose = "--verbose" in args
    args = [a for a in args if a != "--verbose"]
    options = {}
    while len(args) > 1 and args[-2] in ("--program", "--originals"):
        options[args[-2]] = args[-1]
        args = args[:-2]
    if len(args) != 1 or len(options) == 1:
        print(__doc__, file=sys.stderr)
        return 2
    out = args[0]
    pairs = entries = empty = same = lone_marks = 0
    with open(os.path.join(out, "pairs.jsonl")) as f:
        records = [json.loads(line) for line in f]
    for record in records:
        changes = record.get("changes")
        if changes is None:
            continue
        if options:
            original = os.path.join(options["--originals"], record["key"] + ".docx")
            revised = os.path.join(out, record["key"] + ".edited.docx")
            changes = listed(options["--program"], original, revised) if os.path.exists(revised) else None
            if changes is None:
                continue
        pairs += 1
        entries += len(changes)
        for k, change in enumerate(changes):
            text = reads(change.get("text", ""))
            if not text:
                empty += 1
                if verbose:
                    print("%s: %d %s without text" % (record["key"], k + 1, change["kind"]))
            elif text == "\u00b6":
                lone_marks += 1
                if verbose:
                    print("%s: %d %s of a paragraph mark alone" % (record["key"], k + 1, change["kind"]))
            if k + 1 < len(changes):
                after = changes[k + 1]
                if {change["kind"], after["kind"]} == {"insertion", "deletion"} and text and \
                        text == reads(after.get("text", "")):
                    same += 1
                    if verbose:
                        print("%s: %d and %d read the same: %r" % (record["key"], k + 1, k + 2, text[:80]))
    print("pairs %d, entries %d; without text %d; side by side reading the same %d; paragraph marks alone %d" %
          (pairs, entries, empty, same, lone_marks))
    return 1 if empty or same else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
