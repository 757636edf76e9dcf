#!/usr/bin/python3
"""Converts a file with LibreOffice's --convert-to and prints the converted
file's path.

Usage: lo_convert.py FORMAT FOLDER FILE   (FORMAT as soffice takes it: "pdf",
"csv", "docx", "txt:Text (encoded):UTF8")
Exits 77 when soffice is missing, 1 with the cause when the conversion fails."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lo_session  # noqa: E402


def run(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    target, folder, path = argv
    print(lo_session.convert(path, target, folder))
    return 0


if __name__ == "__main__":
    lo_session.main(lambda: run(sys.argv[1:]))
