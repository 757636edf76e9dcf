"""Lists the comments of a document as LibreOffice shows them, as JSON.

usage: list_comments.py DOCUMENT PROFILE_DIR

Starts its own headless LibreOffice with the given private profile, opens the
document and prints {"threads": bool, "comments": [...]}, one entry per
comment in document order: author, initials, text, resolved and parent (the
index of the comment it answers, or null). "threads" is false when this
LibreOffice has no notion of a comment's parent (7.4 has none). Exit status 77
when python3-uno or soffice is missing.
"""
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
try:
    import lo_session
except ImportError:
    print("python3-uno is not installed", file=sys.stderr)
    sys.exit(77)


def annotations(text):
    """Annotation fields of a text in document order, tables included."""
    found = []
    paragraphs = text.createEnumeration()
    while paragraphs.hasMoreElements():
        element = paragraphs.nextElement()
        if element.supportsService("com.sun.star.text.TextTable"):
            for name in element.getCellNames():
                found.extend(annotations(element.getCellByName(name)))
            continue
        portions = element.createEnumeration()
        while portions.hasMoreElements():
            portion = portions.nextElement()
            if portion.TextPortionType == "Annotation":
                found.append(portion.TextField)
    return found


def main():
    document, profile = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    soffice = shutil.which("soffice")
    if not soffice:
        print("soffice is not installed", file=sys.stderr)
        sys.exit(77)
    pipe = "vantorel_comments_%d" % os.getpid()
    office = lo_session.start(soffice, profile, pipe)
    try:
        context = lo_session.connect(pipe, seconds=60, interval=0.2, process=office, retry_on=Exception)
        if context is None:
            print("cannot connect to LibreOffice", file=sys.stderr)
            sys.exit(1)
        desktop = lo_session.desktop(context)
        doc = lo_session.load(desktop, document)
        fields = annotations(doc.Text)
        threads = bool(fields) and fields[0].PropertySetInfo.hasPropertyByName("ParentName")
        names = [f.Name for f in fields]
        listed = []
        for field in fields:
            parent = None
            if threads and field.ParentName and field.ParentName in names:
                parent = names.index(field.ParentName)
            listed.append({"author": field.Author, "initials": field.Initials, "text": field.Content,
                           "resolved": bool(field.Resolved), "parent": parent})
        doc.close(True)
        print(json.dumps({"threads": threads, "comments": listed}))
        lo_session.terminate(desktop)
    finally:
        lo_session.wait(office)


if __name__ == "__main__":
    main()
