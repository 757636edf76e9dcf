#!/usr/bin/env python3
"""Writes a marked copy of any Word document for checking listed pages.

  bench/mark_document.py DOCUMENT OUT [--marks N]   (N: 60 by default)

OUT/original.docx is DOCUMENT as it is; OUT/revised.docx inserts one word
"markNNN " at the start of the first text of N body paragraphs spread evenly
over the document (none in text boxes), in that text's own run so that it is
set in the paragraph's own font. Everything else of the package is
copied byte for byte, so bench/score_listed_pages.py can score the pages the
report lists for a document of any kind against LibreOffice's layout.
"""
import os
import re
import shutil
import sys
import zipfile

PARAGRAPH = re.compile(rb"<w:p[ >].*?</w:p>", re.S)
TEXT = re.compile(rb"(<w:t(?: [^>]*)?>)([^<]+)(</w:t>)")


def text_box_spans(xml):
    spans = []
    for start in re.finditer(rb"<w:txbxContent[ >]", xml):
        end = xml.find(b"</w:txbxContent>", start.start())
        spans.append((start.start(), len(xml) if end < 0 else end))
    return spans


def mark(xml, count):
    boxes = text_box_spans(xml)
    candidates = []
    for paragraph in PARAGRAPH.finditer(xml):
        if any(a <= paragraph.start() < b for a, b in boxes):
            continue
        # A paragraph holding another (the regex stops at the inner end) is passed over.
        if b"<w:p " in paragraph.group(0)[4:] or b"<w:p>" in paragraph.group(0)[4:]:
            continue
        text = TEXT.search(paragraph.group(0))
        if text and text.group(2).strip():
            candidates.append(paragraph.start() + text.start(2))
    if not candidates:
        return xml, 0
    step = max(1.0, len(candidates) / count)
    chosen = sorted({candidates[int(k * step)] for k in range(min(count, len(candidates)))})
    out = []
    last = 0
    for n, at in enumerate(chosen):
        out.append(xml[last:at])
        out.append(b"mark%03d " % n)
        last = at
    out.append(xml[last:])
    return b"".join(out), len(chosen)


def main(argv):
    args = list(argv[1:])
    count = 60
    if "--marks" in args:
        at = args.index("--marks")
        count = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, folder = args
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(source, os.path.join(folder, "original.docx"))
    with zipfile.ZipFile(source) as package, \
            zipfile.ZipFile(os.path.join(folder, "revised.docx"), "w", zipfile.ZIP_DEFLATED) as out:
        marked = 0
        for info in package.infolist():
            data = package.read(info.filename)
            if info.filename == "word/document.xml":
                data, marked = mark(data, count)
            out.writestr(info, data)
    print("%d marks" % marked)
    return 0 if marked else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
