#!/usr/bin/env python3
"""Writes the shared large pair scaled up: each document's body repeated.

  bench/make_scaled_pair.py OUT [TIMES]    (TIMES: 4 by default)

OUT/original.docx and OUT/revised.docx hold the large pair's body TIMES
over, one copy after another before the one closing section, every other
part as it is. Four times gives the 400,000-word pair (5 MB of
document.xml each side, about 480 edits) that the comparison's time and
memory are measured on. Bookmark ids and names get a suffix per copy, so
that the scaled documents stay valid ones; the output is the same on every
run.
"""
import os
import re
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "large-pair")
MARKER = re.compile(rb'(<w:bookmark(?:Start|End)\b[^>]*?)\bw:id="(\d+)"')
NAME = re.compile(rb'(<w:bookmarkStart\b[^>]*?)\bw:name="([^"]*)"')


def copy_of(body, index):
    if index == 0:
        return body
    body = MARKER.sub(lambda m: m.group(1) + b'w:id="%d"' % (int(m.group(2)) + 100000 * index), body)
    return NAME.sub(lambda m: m.group(1) + b'w:name="%s_%d"' % (m.group(2), index), body)


def scaled(document, times):
    start = document.index(b"<w:body>") + len(b"<w:body>")
    end = document.rindex(b"<w:sectPr")
    body = document[start:end]
    return document[:start] + b"".join(copy_of(body, i) for i in range(times)) + document[end:]


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    out = sys.argv[1]
    times = int(sys.argv[2]) if len(sys.argv) == 3 else 4
    os.makedirs(out, exist_ok=True)
    for name in ("original.docx", "revised.docx"):
        with zipfile.ZipFile(os.path.join(CORPUS, name)) as source, \
                zipfile.ZipFile(os.path.join(out, name), "w", zipfile.ZIP_DEFLATED) as target:
            for info in source.infolist():
                data = source.read(info)
                if info.filename == "word/document.xml":
                    data = scaled(data, times)
                entry = zipfile.ZipInfo(info.filename, date_time=info.date_time)
                entry.compress_type = zipfile.ZIP_DEFLATED
                target.writestr(entry, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
