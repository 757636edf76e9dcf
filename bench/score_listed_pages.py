#!/usr/bin/python3
"""Scores the pages the report's list of changes gives against LibreOffice's
layout of the same revised document.

  bench/score_listed_pages.py VANTOREL FOLDER [--verbose]

FOLDER holds original.docx and revised.docx of bench/make_long_document.py,
whose every change inserts a word "markNNN". Writes the report with
`VANTOREL compare ... --pdf`, converts the revised document to PDF with
LibreOffice, and finds each word's page in both: the page the list gives in
its row and the page LibreOffice prints it on. Prints how many changes are
listed on LibreOffice's page, within one page of it, and without a page
("–"), and the largest difference; with --verbose every change off by more
than one page. Exits 1 when a step fails.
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
    """The page column of the row each mark's word stands in, from the list
    of changes (the report's last section)."""
    found = {}
    in_list = False
    for page in pages_of(pdf):
        if "List of changes" in page and "in document order" in page:
            in_list = True
        if not in_list:
            continue
        row_page = None
        for line in page.split("\n"):
            row = ROW.match(line)
            if row:
                row_page = row.group(2)
            for mark in MARK.findall(line):
                if row_page is not None:
                    found.setdefault(mark, row_page)
    return found


def main(argv):
    verbose = "--verbose" in argv
    args = [a for a in argv[1:] if a != "--verbose"]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program, folder = args
    original = os.path.join(folder, "original.docx")
    revised = os.path.join(folder, "revised.docx")
    with tempfile.TemporaryDirectory(prefix="listed-pages-") as scratch:
        report = os.path.join(scratch, "report.pdf")
        ran = subprocess.run([program, "compare", original, revised, "--pdf", report, "--date",
                              "2024-01-01T00:00:00Z"], capture_output=True, text=True)
        if ran.returncode != 0:
            print("the comparison failed: " + ran.stderr.strip(), file=sys.stderr)
            return 1
        converted = subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", scratch, revised],
                                   capture_output=True, text=True)
        lo_pdf = os.path.join(scratch, "revised.pdf")
        if converted.returncode != 0 or not os.path.exists(lo_pdf):
            print("LibreOffice did not convert the revised document", file=sys.stderr)
            return 1
        lo = libreoffice_pages(lo_pdf)
        listed = listed_pages(report)
        lo_count = len(pages_of(lo_pdf)) - 1
    marks = sorted(lo)
    exact = within = unknown = missing = 0
    largest = 0
    off = []
    for mark in marks:
        page = listed.get(mark)
        if page is None:
            missing += 1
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
    total = len(marks)
    print("%d changes on %d pages (LibreOffice)" % (total, lo_count))
    print("listed on LibreOffice's page: %d (%.1f%%)" % (exact, 100.0 * exact / max(total, 1)))
    print("within one page: %d (%.1f%%)" % (within, 100.0 * within / max(total, 1)))
    print("without a page: %d; not found in the list: %d; largest difference: %d %s"
          % (unknown, missing, largest, "page" if largest == 1 else "pages"))
    if verbose:
        for mark, page, lo_page in off:
            print("  mark%s: listed %d, LibreOffice %d" % (mark, page, lo_page))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
