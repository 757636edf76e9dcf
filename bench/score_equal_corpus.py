#!/usr/bin/python3
"""Scores a comparison program on the corpus of bench/make_equal_corpus.py.

  bench/score_equal_corpus.py VANTOREL FOLDER [--jobs N] [--keep DIR] [--verbose]

Runs `VANTOREL compare ORIGINAL REVISED -o REDLINE --json` on every pair and
prints, for FOLDER/saved (no edit made), how many pairs list no change, by
way of saving; for FOLDER/edited, how many list no more changes than their
edits make (FOLDER/edited/edits.json); and for both how many redlines
resolve exactly: accepting every change gives the revised document's
paragraph texts (body, notes, headers and footers), rejecting every change
the original's (body and notes), each read here from the XML. --keep DIR
keeps each redline as DIR/NAME.redline.docx beside copies of its inputs, for
tests/compare/fixtures/check_redlines.py to read with LibreOffice. Exits 1
when a comparison fails.
"""
import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

from lxml import etree

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
STORY = re.compile(r"word/(document|footnotes|endnotes|header\d*|footer\d*)\.xml$")


def removed(mode):
    """The wrappers whose content a resolution drops."""
    return (W + "del", W + "moveFrom") if mode == "accept" else (W + "ins", W + "moveTo")


def mark_removed(paragraph, mode):
    """Whether the paragraph's mark goes: it joins the next paragraph."""
    properties = paragraph.find(W + "pPr")
    marks = properties.find(W + "rPr") if properties is not None else None
    if marks is None:
        return False
    return any(marks.find(tag) is not None for tag in removed(mode))


def row_removed(row, mode):
    properties = row.find(W + "trPr")
    return properties is not None and any(properties.find(tag) is not None for tag in removed(mode))


def paragraphs(root, mode):
    """The paragraph texts of a story as the resolution leaves them, in order."""
    out = []
    pending = [""]  # the text of a paragraph whose mark went, carried on

    def text_of(element, parts):
        for child in element:
            tag = child.tag
            if not isinstance(tag, str) or tag == MC + "Fallback" or tag in removed(mode):
                continue
            if tag == W + "p":
                visit_paragraph(child)
                continue
            if tag == W + "tr" and row_removed(child, mode):
                continue
            if tag == W + "tc":
                # A cell's last mark stays whatever its revision: nothing
                # joins across the cell's edges.
                flush()
                text_of(child, parts)
                flush()
                continue
            if tag in (W + "pPr", W + "rPr", W + "trPr", W + "tcPr", W + "tblPr", W + "sectPr"):
                continue
            if tag in (W + "t", W + "delText"):
                text = child.text or ""
                # As Word reads it: without xml:space="preserve" the edges go.
                if child.get("{http://www.w3.org/XML/1998/namespace}space") != "preserve":
                    text = text.strip(" \t\r\n")
                parts.append(text)
            elif tag == W + "tab":
                parts.append("\t")
            elif tag in (W + "br", W + "cr"):
                parts.append("\n")
            else:
                text_of(child, parts)

    def flush():
        if pending[0]:
            out.append(pending[0])
            pending[0] = ""

    def visit_paragraph(paragraph):
        parts = []
        text_of(paragraph, parts)
        text = pending[0] + "".join(parts)
        if mark_removed(paragraph, mode):
            pending[0] = text
            return
        pending[0] = ""
        out.append(text)

    text_of(root, [])
    if pending[0]:
        out.append(pending[0])
    return out


def stories(path, mode, headers):
    result = {}
    with zipfile.ZipFile(path) as z:
        for name in sorted(z.namelist()):
            match = STORY.match(name)
            if not match:
                continue
            kind = match.group(1)
            if kind.startswith(("header", "footer")):
                if not headers:
                    continue
                texts = [t for t in paragraphs(etree.fromstring(z.read(name)), mode) if t.strip()]
                if texts:
                    result.setdefault("headers", []).append(texts)
                continue
            result[kind] = paragraphs(etree.fromstring(z.read(name)), mode)
    if "headers" in result:
        result["headers"].sort()
    return result


def resolves(redline, original, revised):
    """'' when accept gives the revised and reject the original, else what differs."""
    problems = []
    if stories(redline, "accept", True) != stories(revised, "accept", True):
        problems.append("accept")
    if stories(redline, "reject", False) != stories(original, "accept", False):
        problems.append("reject")
    return " and ".join(problems)


def run_pair(program, folder, name, scratch, keep):
    base = os.path.join(folder, name)
    redline = os.path.join(scratch, name + ".redline.docx")
    ran = subprocess.run([program, "compare", base + ".original.docx", base + ".revised.docx", "-o", redline,
                          "--json", "--date", "2024-01-01T00:00:00Z"], capture_output=True, text=True)
    if ran.returncode != 0:
        return name, None, ran.stderr.strip(), ""
    listed = json.loads(ran.stdout)["changes"]
    problem = resolves(redline, base + ".original.docx", base + ".revised.docx")
    if keep:
        for side in ("original", "revised"):
            shutil.copyfile(base + ".%s.docx" % side, os.path.join(keep, "%s.%s.docx" % (name, side)))
        shutil.copyfile(redline, os.path.join(keep, name + ".redline.docx"))
    os.remove(redline)
    return name, listed, "", problem


def pairs_in(folder):
    return sorted(f[:-len(".original.docx")] for f in os.listdir(folder) if f.endswith(".original.docx"))


def main(argv):
    args = argv[1:]
    verbose = "--verbose" in args
    args = [a for a in args if a != "--verbose"]
    jobs = 4
    keep = None
    while "--jobs" in args or "--keep" in args:
        for flag in ("--jobs", "--keep"):
            if flag in args:
                at = args.index(flag)
                value = args[at + 1]
                del args[at:at + 2]
                if flag == "--jobs":
                    jobs = int(value)
                else:
                    keep = value
                    os.makedirs(keep, exist_ok=True)
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder = args
    saved = os.path.join(folder, "saved")
    edited = os.path.join(folder, "edited")
    with open(os.path.join(edited, "edits.json")) as f:
        edits = json.load(f)
    failed = False
    with tempfile.TemporaryDirectory(prefix="equal-corpus-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for title, where, names in (("saved again, no edit", saved, pairs_in(saved)),
                                    ("edited", edited, sorted(edits))):
            results = list(pool.map(lambda n: run_pair(program, where, n, scratch, keep), names))
            good = 0
            inexact = []
            over = []
            by_kind = collections.Counter()
            all_kinds = collections.Counter()
            for name, listed, error, problem in results:
                if listed is None:
                    print("%s: the comparison failed: %s" % (name, error), file=sys.stderr)
                    failed = True
                    for kind in ([name.rsplit("__", 1)[1]] if where == saved else [e for e, _ in edits[name]]):
                        all_kinds[kind] += 1
                        by_kind[kind] += 1
                    continue
                if problem:
                    inexact.append((name, problem))
                if where == saved:
                    kind = name.rsplit("__", 1)[1]
                    expected = 0
                else:
                    kind = None
                    expected = sum(count for _, count in edits[name])
                if where == saved:
                    all_kinds[kind] += 1
                else:
                    for edit, _ in edits[name]:
                        all_kinds[edit] += 1
                if len(listed) <= expected:
                    good += 1
                    continue
                over.append((name, listed))
                if where == saved:
                    by_kind[kind] += 1
                else:
                    for edit, _ in edits[name]:
                        by_kind[edit] += 1
            total = len(results)
            print("%s: %d of %d pairs list no more changes than were made (%.1f%%); %d resolve inexactly"
                  % (title, good, total, 100.0 * good / max(total, 1), len(inexact)))
            for kind in sorted(all_kinds):
                print("  %-42s %4d of %4d list more or fail" % (kind, by_kind[kind], all_kinds[kind]))
            if verbose:
                for name, listed in over:
                    print("  over: %s: %d listed" % (name, len(listed)))
                    for change in listed[:6]:
                        print("      %s %r" % (change["kind"], change["text"][:60]))
                for name, problem in inexact:
                    print("  inexact: %s: %s" % (name, problem))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
