#!/usr/bin/env python3
"""The bounds on hostile input, measured on the program itself: its time and
its peak memory (the most it held, from the system's accounting) for

  paragraphs   two one-paragraph documents of N words each, no word in common
  blocks       two documents of N one-line paragraphs each, no paragraph in common
  bomb         a package of about 1 MB whose four entries inflate to 255 MB
               each, compared and sanitized

and, for the first two, that the redline is right: accepting its changes
gives the revised text, rejecting them the original.

  bench/bench_bounds.py build/vantorel [--words 200000] [--paragraphs 150000]

Run it on a build without the sanitizers, which multiply both figures.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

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


def document(paragraphs):
    body = "".join(f'<w:p><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>' for text in paragraphs)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}">'
            f'<w:body>{body}<w:sectPr/></w:body></w:document>')


def write_docx(path, paragraphs):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", document(paragraphs))


def words(count, prefix):
    return [f"{prefix}{i:x}" for i in range(count)]


def run(program, args):
    """Wall seconds, peak KiB and exit status of one run. GNU time starts
    the program and tells its peak: a child forked from this script would
    count this script's pages as its own."""
    with tempfile.NamedTemporaryFile("r") as peak:
        started = time.monotonic()
        ran = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, program, *args],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.monotonic() - started
        kib = int(peak.read().strip().splitlines()[-1])
    return seconds, kib, ran.returncode, ran.stderr.decode(errors="replace")


def text_of(xml, keep):
    """The paragraphs' text with the redline's changes accepted (keep='ins')
    or rejected (keep='del')."""
    drop = "del" if keep == "ins" else "ins"
    xml = re.sub(rf"<w:{drop}\b[^>]*/>", "", xml)
    xml = re.sub(rf"<w:{drop}\b[^>]*>.*?</w:{drop}>", "", xml, flags=re.S)
    if keep == "del":
        xml = xml.replace("<w:delText", "<w:t").replace("</w:delText>", "</w:t>")
    out = []
    for paragraph in re.findall(r"<w:p\b.*?</w:p>", xml, flags=re.S):
        # A paragraph mark deleted (accepted) or inserted (rejected) joins the next.
        mark = re.search(r"<w:pPr>.*?<w:rPr>.*?<w:(ins|del)\b", paragraph, flags=re.S)
        pieces = "".join(re.findall(r"<w:t(?:\s[^>]*)?>([^<]*)</w:t>", paragraph))
        out.append((pieces, bool(mark and mark.group(1) == drop)))
    joined, text = "", []
    for pieces, joins in out:
        joined += pieces
        if not joins:
            text.append(joined)
            joined = ""
    if joined:
        text.append(joined)
    return text


def redline_case(program, folder, name, original, revised):
    a, b, red = (os.path.join(folder, f"{name}-{x}.docx") for x in ("a", "b", "red"))
    write_docx(a, original)
    write_docx(b, revised)
    seconds, kib, status, err = run(program, ["compare", a, b, "-o", red])
    right = "-"
    if status == 0:
        with zipfile.ZipFile(red) as z:
            xml = z.read("word/document.xml").decode()
        accepted, rejected = text_of(xml, "ins"), text_of(xml, "del")
        right = "yes" if ([t for t in accepted if t] == [t for t in revised if t] and
                          [t for t in rejected if t] == [t for t in original if t]) else "NO"
    print(f"{name:<12} {seconds:8.2f} s {kib / 1024:9.0f} MiB  exit {status}  accept/reject right: {right}"
          + (f"\n  {err.strip()}" if status else ""))


def bomb(folder, names, mib):
    """A one-line document beside four entries of `mib` MiB of one byte
    each, deflated to a thousandth."""
    path = os.path.join(folder, f"bomb-{names[0].split('/')[1]}-{mib}.docx")
    chunk = b"<" * (1 << 20)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", TYPES)
        z.writestr("_rels/.rels", RELS)
        if "word/document.xml" not in names:
            z.writestr("word/document.xml", document(["a line"]))
        for name in names:
            with z.open(name, "w", force_zip64=True) as entry:
                for _ in range(mib):
                    entry.write(chunk)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--words", type=int, default=200_000)
    parser.add_argument("--paragraphs", type=int, default=150_000)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    with tempfile.TemporaryDirectory() as folder:
        redline_case(program, folder, "paragraphs", [" ".join(words(options.words, "a"))],
                     [" ".join(words(options.words, "b"))])
        redline_case(program, folder, "blocks", [f"first {w}" for w in words(options.paragraphs, "a")],
                     [f"second {w}" for w in words(options.paragraphs, "b")])
        good = os.path.join(folder, "good.docx")
        write_docx(good, ["a line"])
        # XML parts the reader parses, media it only carries, and the
        # largest package of media it takes (four entries of 95 MiB).
        media = tuple(f"word/media/image{i}.png" for i in range(1, 5))
        for names, mib in ((("word/document.xml", "word/styles.xml", "word/numbering.xml", "word/settings.xml"), 255),
                           (media, 255), (media, 95)):
            path = bomb(folder, names, mib)
            print(f"bomb of {names[0]} ...: {os.path.getsize(path) / 1e6:.2f} MB, 4 entries of {mib} MiB")
            for name, args in (("compare", ["compare", good, path, "-o", os.path.join(folder, "x.docx")]),
                               ("sanitize", ["sanitize", path, "-o", os.path.join(folder, "y.docx")])):
                seconds, kib, status, err = run(program, args)
                print(f"  {name:<8} {seconds:7.2f} s {kib / 1024:9.0f} MiB  exit {status}  {err.strip()[:150]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
