#!/usr/bin/python3
"""Sanitizes every .docx of a folder the way a user would, and checks with
LibreOffice (one session) that each copy opens and shows the text its
document shows: LibreOffice's text export, the headers and footers of the
page styles in use, and the notes.

  /usr/bin/python3 bench/sanitize_real_check.py [--keep FOLDER] DOCUMENTS VANTOREL

Prints, per document that LibreOffice opens: refused (the sanitizer's first
line of error), a copy that does not open, or text that differs (with the
first difference); then the totals and the warnings of the kinds this
round's rules give (by their opening words), to see what they say of real
documents. Exits 1 when a copy does not open or its text differs.
"""

import collections
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sanitize_kit  # noqa: E402


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i, a[max(0, i - 40):i + 60], b[max(0, i - 40):i + 60]
    return min(len(a), len(b)), a[-60:], b[-60:]


def main():
    args = sys.argv[1:]
    keep = None
    if args[:1] == ["--keep"]:
        keep, args = args[1], args[2:]
    if len(args) != 2:
        print(__doc__)
        return 2
    documents, program = os.path.abspath(args[0]), os.path.abspath(args[1])
    folder = keep or tempfile.mkdtemp(prefix="vantorel-real-")
    os.makedirs(folder, exist_ok=True)
    pairs, refused = [], {}
    kinds = collections.Counter()
    for name in sorted(os.listdir(documents)):
        if not name.endswith(".docx"):
            continue
        source = os.path.join(documents, name)
        target = os.path.join(folder, name[:-5] + "-sanitized.docx")
        report, error = sanitize_kit.sanitize(program, source, target, False)
        if report is None:
            refused[name] = error.splitlines()[-1] if error else "failed"
            continue
        pairs.append((source, target))
        for warning in report["warnings"]:
            kinds[" ".join(warning.split()[:4])] += 1
    texts = sanitize_kit.libreoffice_texts([p for pair in pairs for p in pair])
    opened = differ = unopened = 0
    for source, target in pairs:
        before, after = texts[source], texts[target]
        if before["error"]:
            continue  # LibreOffice cannot open the document itself
        opened += 1
        if after["error"]:
            unopened += 1
            print("%s: the copy does not open: %s" % (os.path.basename(source), after["error"][:200]))
            continue
        a = before["export"] + "\n".join(before["stories"])
        b = after["export"] + "\n".join(after["stories"])
        if a != b:
            differ += 1
            at, was, now = first_difference(a, b)
            print("%s: the text differs at %d:\n  before: %r\n  after:  %r" % (os.path.basename(source), at, was, now))
    for name, error in refused.items():
        print("%s: refused: %s" % (name, error[:200]))
    print("documents: %d sanitized, %d refused; of the %d LibreOffice opens, %d copies do not open and %d show "
          "other text" % (len(pairs), len(refused), opened, unopened, differ))
    print("warnings by their opening words:")
    for kind, count in kinds.most_common():
        print("  %4d  %s" % (count, kind))
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if unopened or differ else 0


if __name__ == "__main__":
    sys.exit(main())
