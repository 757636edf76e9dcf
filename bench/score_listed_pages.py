#!/usr/bin/python3
"""Scores the pages the report's list of changes gives against LibreOffice's
layout of the same revised document.

  bench/score_listed_pages.py VANTOREL FOLDER... [--verbose]

Each FOLDER holds original.docx and revised.docx of bench/make_long_document.py
or bench/mark_document.py, whose every change inserts a word "markNNN". Writes
the report with
`VANTOREL compare ... --pdf`, converts the revised document to PDF with
LibreOffice, and finds each word's page in both: the page the list gives in
its row and the page LibreOffice prints it on. A change holding several
marks (a table row's, a paragraph's) counts once, by its first mark. Prints how many changes are
listed on LibreOffice's page, within one page of it, and without a page
("–"), and the largest difference, for each folder and over them all; with
--verbose every change off by more than one page. Exits 1 when a step fails.
"""
import os
import re
import subprocess
import sys
import tempfile

MARK = re.compile(r"mark(\d{3})")
ROW = re.compile(r"^\s*(\d+)\s+(\d+|–)\s+\S")


def pages_of(pdf):
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return text.split("\f")


def libreoffice_pages(pdf):
    found = {}
    for number, page in enumerate(pages_of(pdf), start=1):
        for mark in MARK.findall(page):
            found.setdefault(mark, number)
    return found


def listed_pages(pdf):
    """The page column of each row of the list of changes (the report's last
    section) that holds a mark's word, by the first mark the row holds: a
    change of several marks (a table row's, a paragraph's several edits)
    counts once, where it begins."""
    found = {}
    in_list = False
    for page in pages_of(pdf):
        if "List of changes" in page and "in document order" in page:
            in_list = True
        if not in_list:
            continue
        row_page = None
        row_marked = False
        for line in page.split("\n"):
            row = ROW.match(line)
            if row:
                row_page = row.group(2)
                row_marked = False
            for mark in MARK.findall(line):
                if row_page is not None and not row_marked:
                    found.setdefault(mark, row_page)
                    row_marked = True
    return found


def score(program, folder):
    """(changes, exact, within, unknown, missing, largest, off, LibreOffice's pages)."""
    original = os.path.join(folder, "original.docx")
    revised = os.path.join(folder, "revised.docx")
    with tempfile.TemporaryDirectory(prefix="listed-pages-") as scratch:
        report = os.path.join(scratch, "report.pdf")
        ran = subprocess.run([program, "compare", original, revised, "--pdf", report, "--date",
                              "2024-01-01T00:00:00Z"], capture_output=True, text=True)
        if ran.returncode != 0:
            raise RuntimeError("the comparison of %s failed: %s" % (folder, ran.stderr.strip()))
        converted = subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(scratch, "profile"),
                                    "--headless", "--convert-to", "pdf", "--outdir", scratch, revised],
                                   capture_output=True, text=True)
        lo_pdf = os.path.join(scratch, "revised.pdf")
        if converted.returncode != 0 or not os.path.exists(lo_pdf):
            raise RuntimeError("LibreOffice did not convert " + revised)
        lo = libreoffice_pages(lo_pdf)
        listed = listed_pages(report)
        listed_text = [line for page in pages_of(report) for line in page.split("\n") if "mark" in line]
        lo_count = len(pages_of(lo_pdf)) - 1
    exact = within = unknown = missing = largest = 0
    off = []
    for mark in sorted(lo):
        page = listed.get(mark)
        if page is None:
            # Inside a change listed by an earlier mark, or left out of the list.
            missing += not any(mark in line for line in listed_text)
            continue
        if page == "–":
            unknown += 1
            continue
        difference = int(page) - lo[mark]
        largest = max(largest, abs(difference))
        exact += difference == 0
        within += abs(difference) <= 1
        if abs(difference) > 1:
            off.append((mark, int(page), lo[mark]))
    return within + len(off) + unknown + missing, exact, within, unknown, missing, largest, off, lo_count


def print_score(name, total, exact, within, unknown, missing, largest, pages):
    print("%s: %d changes on %d pages (LibreOffice)" % (name, total, pages))
    print("  listed on LibreOffice's page: %d (%.1f%%)" % (exact, 100.0 * exact / max(total, 1)))
    print("  within one page: %d (%.1f%%)" % (within, 100.0 * within / max(total, 1)))
    print("  without a page: %d; not found in the list: %d; largest difference: %d %s"
          % (unknown, missing, largest, "page" if largest == 1 else "pages"))


def main(argv):
    verbose = "--verbose" in argv
    args = [a for a in argv[1:] if a != "--verbose"]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, folders = args[0], args[1:]
    sums = [0] * 6
    for folder in folders:
        try:
            total, exact, within, unknown, missing, largest, off, pages = score(program, folder)
        except RuntimeError as error:
            print(str(error), file=sys.stderr)
            return 1
        print_score(folder, total, exact, within, unknown, missing, largest, pages)
        if verbose:
            for mark, page, lo_page in off:
                print("    mark%s: listed %d, LibreOffice %d" % (mark, page, lo_page))
        for k, value in enumerate((total, exact, within, unknown, missing, pages)):
            sums[k] += value
    if len(folders) > 1:
        total, exact, within, unknown, missing, pages = sums
        print("all %d documents: %d changes; on LibreOffice's page %d (%.1f%%); within one page %d (%.1f%%); "
              "without a page %d; not found %d"
              % (len(folders), total, exact, 100.0 * exact / max(total, 1), within, 100.0 * within / max(total, 1),
                 unknown, missing))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
