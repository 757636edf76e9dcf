#!/usr/bin/python3
"""Exports Word documents (and pictures LibreOffice opens as drawings, such
as SVG) as PDF with one LibreOffice, and prints one JSON
object {FILE: PDF} (FILE as given). With --accept, every tracked change of
a document is accepted before it is exported.

Usage: lo_pdfs.py [--accept] FOLDER FILE...   (PDFs: FOLDER/NAME.pdf, NAME
the file's name without its extension)
Exits 77 when soffice or python3-uno is missing, 1 with the cause when
LibreOffice fails."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lo_session  # noqa: E402


def run(argv):
    accept = bool(argv) and argv[0] == "--accept"
    if accept:
        argv = argv[1:]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder, files = argv[0], argv[1:]
    out = {}
    with lo_session.Office() as office:
        for path in files:
            doc = office.load(path)
            try:
                if accept:
                    office.dispatch(doc, ".uno:AcceptAllTrackedChanges")
                pdf = os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".pdf")
                drawing = doc.supportsService("com.sun.star.drawing.DrawingDocument")
                pdf_filter = "draw_pdf_Export" if drawing else "writer_pdf_Export"
                doc.storeToURL(lo_session.file_url(pdf), (lo_session.prop("FilterName", pdf_filter),))
                out[path] = pdf
            finally:
                doc.close(True)
    print(json.dumps(out))
    return 0


if __name__ == "__main__":
    lo_session.main(lambda: run(sys.argv[1:]))
