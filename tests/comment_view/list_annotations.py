"""Lists the comments of a document as python-docx and LibreOffice read it, as
JSON.

usage: list_annotations.py DOCUMENT PROFILE_DIR

Prints {"python_docx": ..., "libreoffice": ..., "missing": [...]}:
- "python_docx": the texts of the comments python-docx finds through the
  document's comments relationship (each comment's paragraphs joined by line
  feeds), or null when python-docx is missing;
- "libreoffice": every comment field a headless LibreOffice (with the given
  private profile) shows, with its author, initials, content (paragraphs
  joined by line feeds) and anchor (the text the comment covers), or null
  when python3-uno or soffice is missing;
- "missing": the tools that were not there.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))

COMMENTS_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def python_docx_comments(document):
    try:
        import docx
        from docx.oxml import parse_xml
    except ImportError:
        return None
    opened = docx.Document(document)
    texts = []
    for rel in opened.part.rels.values():
        if rel.reltype != COMMENTS_TYPE or rel.is_external:
            continue
        root = parse_xml(rel.target_part.blob)
        for comment in root.iter(W + "comment"):
            lines = ["".join(t.text or "" for t in p.iter(W + "t")) for p in comment.iter(W + "p")]
            texts.append("\n".join(lines))
    return texts


def libreoffice_comments(document, profile, missing):
    try:
        import lo_session
    except ImportError:
        missing.append("python3-uno")
        return None
    soffice = shutil.which("soffice")
    if not soffice:
        missing.append("LibreOffice (soffice)")
        return None
    pipe = "vantorel_annotations_%d" % os.getpid()
    office = lo_session.start(soffice, profile, pipe)
    try:
        context = lo_session.connect(pipe, seconds=60, interval=0.2, process=office, retry_on=Exception)
        if context is None:
            print("cannot connect to LibreOffice", file=sys.stderr)
            sys.exit(1)
        desktop = lo_session.desktop(context)
        doc = lo_session.load_or_raise(desktop, document)
        listed = []
        fields = doc.getTextFields().createEnumeration()
        while fields.hasMoreElements():
            field = fields.nextElement()
            if not field.supportsService("com.sun.star.text.TextField.Annotation"):
                continue
            anchor = field.getAnchor()
            listed.append({"author": field.Author, "initials": field.Initials, "content": field.Content,
                           "anchor": anchor.getString() if anchor is not None else None})
        doc.close(True)
        lo_session.terminate(desktop)
    finally:
        lo_session.wait(office)
    return listed


def main():
    document, profile = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = []
    by_python_docx = python_docx_comments(document)
    if by_python_docx is None:
        missing.append("python3-docx")
    by_libreoffice = libreoffice_comments(document, profile, missing)
    print(json.dumps({"python_docx": by_python_docx, "libreoffice": by_libreoffice, "missing": missing}))


if __name__ == "__main__":
    main()
