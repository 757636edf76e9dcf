#!/usr/bin/env python3
"""The PDF report's time against the redline's own on the two shapes that
make a layout superlinear, measured on the program itself:

  long paragraph   one paragraph of N words (400,000), with E edits (200)
                   spread over it: a word replaced, inserted or deleted
  many changes     P paragraphs (100,000), every one of them changed

For each it times `compare -o` (the redline alone) and `compare --pdf` (the
redline's comparison and the report), each the best of R runs, and prints
both with their ratio (target: at most 5) and the report's size.

  bench/bench_report_scaling.py VANTOREL [--words 400000] [--edits 200]
                                [--paragraphs 100000] [--runs 1]

Run it on a release build: the sanitizers multiply the figures.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/word/document.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
WORDS = ("the supplier shall provide services to customer under this agreement within days of notice "
         "and any fees payable for such work are due on invoice unless the parties agree otherwise").split()


def write_docx(path, paragraphs):
    body = "".join(f'<w:p><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>' for text in paragraphs)
    xml = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}">'
           f'<w:body>{body}<w:sectPr/></w:body></w:document>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", xml)


def long_paragraph(folder, words, edits):
    rng = random.Random(400)
    original = [rng.choice(WORDS) for _ in range(words)]
    revised = list(original)
    for k in sorted(rng.sample(range(10, words - 10), edits), reverse=True):
        kind = k % 3
        if kind == 0:
            revised[k] = "amended"
        elif kind == 1:
            revised.insert(k, "newly")
        else:
            del revised[k]
    write_docx(os.path.join(folder, "original.docx"), [" ".join(original)])
    write_docx(os.path.join(folder, "revised.docx"), [" ".join(revised)])


def many_changes(folder, paragraphs):
    rng = random.Random(100)
    original = [" ".join(rng.choice(WORDS) for _ in range(12)) for _ in range(paragraphs)]
    revised = []
    for n, text in enumerate(original):
        words = text.split(" ")
        words[n % len(words)] = "changed%d" % (n % 97)
        revised.append(" ".join(words))
    write_docx(os.path.join(folder, "original.docx"), original)
    write_docx(os.path.join(folder, "revised.docx"), revised)


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.monotonic()
        ran = subprocess.run(command, capture_output=True, text=True)
        elapsed = time.monotonic() - start
        if ran.returncode != 0:
            raise RuntimeError(" ".join(command) + ": " + ran.stderr.strip())
        best = elapsed if best is None else min(best, elapsed)
    return best


def measure(program, name, folder, runs):
    original = os.path.join(folder, "original.docx")
    revised = os.path.join(folder, "revised.docx")
    redline = os.path.join(folder, "redline.docx")
    report = os.path.join(folder, "report.pdf")
    date = ["--date", "2024-01-01T00:00:00Z"]
    redline_time = best_time([program, "compare", original, revised, "-o", redline] + date, runs)
    report_time = best_time([program, "compare", original, revised, "--pdf", report] + date, runs)
    size = os.path.getsize(report) / 1e6
    print("%-15s redline %7.2f s   report %7.2f s   ratio %5.2f   (report %.1f MB)"
          % (name, redline_time, report_time, report_time / redline_time, size))
    return report_time / redline_time


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--words", type=int, default=400000)
    parser.add_argument("--edits", type=int, default=200)
    parser.add_argument("--paragraphs", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args(argv[1:])
    with tempfile.TemporaryDirectory(prefix="report-scaling-") as scratch:
        one = os.path.join(scratch, "long")
        many = os.path.join(scratch, "many")
        os.makedirs(one)
        os.makedirs(many)
        long_paragraph(one, args.words, args.edits)
        many_changes(many, args.paragraphs)
        try:
            ratios = [measure(args.program, "long paragraph", one, args.runs),
                      measure(args.program, "many changes", many, args.runs)]
        except RuntimeError as error:
            print(str(error), file=sys.stderr)
            return 1
    return 0 if max(ratios) <= 5 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
