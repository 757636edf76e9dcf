#!/usr/bin/env python3
"""The peak memory of the program on documents whose media weigh far more
than the budgets of what is read (384 MiB in all, 256 MiB a part):

  video      a presentation pair carrying a video of 450 MB, compared into
             a PDF report
  pictures   a pair of documents of 200 pictures of 5 MB each (1 GB),
             compared into a redline
  sanitize   the revised document of that pair sanitized

Media that no step reads stay in the input and are copied into the output
as the input stores them; pictures are read one at a time where a step
reads them. Each run must succeed within 1 GB. The inputs are made in a
temporary folder from the repository's own fixtures and removed after.

  bench/bench_big_media.py build-release/vantorel [--video-mib 450] [--pictures 200] [--picture-mib 5]

Run it on a build without the sanitizers, which multiply the figures.
Exits 1 when a run fails or passes 1 GB.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DECKS = os.path.join(ROOT, "tests", "pptx", "fixtures")
LIMIT_KIB = 1 << 20  # 1 GB

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
PIC = "http://schemas.openxmlformats.org/drawingml/2006/picture"
TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Default Extension="png" ContentType="image/png"/>'
         '<Override PartName="/word/document.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
ROOT_RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
IMAGE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"


def png(payload):
    """A PNG of 4 by 4 pixels whose data are the payload (no reader draws
    it; every reader of the package's bytes takes it for a picture)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", payload) + chunk(b"IEND", b""))


def drawing(index):
    emu = 914400
    return (f'<w:r><w:drawing><wp:inline><wp:extent cx="{emu}" cy="{emu}"/><wp:docPr id="{index + 1}" '
            f'name="Picture {index + 1}"/><a:graphic><a:graphicData uri="{PIC}"><pic:pic><pic:nvPicPr>'
            f'<pic:cNvPr id="{index + 1}" name="image{index}.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>'
            f'<a:blip r:embed="rIdP{index}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>'
            f'<a:xfrm><a:off x="0" y="0"/><a:ext cx="{emu}" cy="{emu}"/></a:xfrm><a:prstGeom prst="rect">'
            f'<a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>'
            f'</w:drawing></w:r>')


def pictures_pair(folder, count, size):
    """Two documents of `count` pictures of `size` bytes, a paragraph before
    each: the revised one rewords every 25th paragraph and drops the last
    picture. Both hold the same pictures."""
    paths = []
    pictures = [png(os.urandom(size)) for _ in range(count)]
    for side in ("original", "revised"):
        body, rels = [], []
        for i in range(count):
            text = f"Paragraph {i} tells what the picture below shows."
            if side == "revised" and i % 25 == 3:
                text = f"Paragraph {i} now tells what the picture below shows, reworded."
            body.append(f'<w:p><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>')
            if side == "revised" and i == count - 1:
                continue
            body.append(f"<w:p>{drawing(i)}</w:p>")
            rels.append(f'<Relationship Id="rIdP{i}" Type="{IMAGE}" Target="media/image{i}.png"/>')
        document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{W}" '
                    f'xmlns:r="{R}" xmlns:wp="{WP}" xmlns:a="{A}" xmlns:pic="{PIC}"><w:body>{"".join(body)}'
                    f"<w:sectPr/></w:body></w:document>")
        path = os.path.join(folder, f"pictures-{side}.docx")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
            z.writestr("[Content_Types].xml", TYPES)
            z.writestr("_rels/.rels", ROOT_RELS)
            z.writestr("word/document.xml", document)
            z.writestr("word/_rels/document.xml.rels",
                       '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="'
                       'http://schemas.openxmlformats.org/package/2006/relationships">' + "".join(rels) +
                       "</Relationships>")
            for i, picture in enumerate(pictures):
                if side == "original" or i < count - 1:
                    z.writestr(f"word/media/image{i}.png", picture)
        paths.append(path)
    return paths


def video_pair(folder, size):
    """The fixture deck's two versions, each with the same video on its
    first slide (a poster picture in a shape that links the video)."""
    video = os.urandom(size)
    poster = png(b"poster")
    paths = []
    for side in ("original", "revised"):
        path = os.path.join(folder, f"video-{side}.pptx")
        with zipfile.ZipFile(os.path.join(DECKS, f"bullets-{side}.pptx")) as source, \
                zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
            for info in source.infolist():
                data = source.read(info)
                if info.filename == "[Content_Types].xml":
                    data = data.replace(b"</Types>", b'<Default Extension="mp4" ContentType="video/mp4"/>'
                                        b'<Default Extension="png" ContentType="image/png"/></Types>')
                elif info.filename == "ppt/slides/_rels/slide1.xml.rels":
                    data = data.replace(
                        b"</Relationships>",
                        b'<Relationship Id="rIdV1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                        b'relationships/video" Target="../media/media1.mp4"/><Relationship Id="rIdV2" '
                        b'Type="http://schemas.microsoft.com/office/2007/relationships/media" '
                        b'Target="../media/media1.mp4"/><Relationship Id="rIdV3" Type="' + IMAGE.encode() +
                        b'" Target="../media/image1.png"/></Relationships>')
                elif info.filename == "ppt/slides/slide1.xml":
                    shape = (b'<p:pic><p:nvPicPr><p:cNvPr id="90" name="Video"/><p:cNvPicPr/><p:nvPr>'
                             b'<a:videoFile r:link="rIdV1"/></p:nvPr></p:nvPicPr><p:blipFill><a:blip '
                             b'r:embed="rIdV3"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>'
                             b'<a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>'
                             b'<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>')
                    at = data.rindex(b"</p:spTree>")
                    data = data[:at] + shape + data[at:]
                z.writestr(info.filename, data)
            z.writestr("ppt/media/media1.mp4", video)
            z.writestr("ppt/media/image1.png", poster)
        paths.append(path)
    return paths


def run(program, args):
    """Wall seconds, peak KiB and exit status of one run, from GNU time."""
    with tempfile.NamedTemporaryFile("r") as peak:
        started = time.monotonic()
        ran = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, program, *args],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        seconds = time.monotonic() - started
        kib = int(peak.read().strip().splitlines()[-1])
    return seconds, kib, ran.returncode, ran.stderr.decode(errors="replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--video-mib", type=int, default=450)
    parser.add_argument("--pictures", type=int, default=200)
    parser.add_argument("--picture-mib", type=int, default=5)
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    failed = False
    with tempfile.TemporaryDirectory(prefix="vantorel-media-") as folder:
        deck_a, deck_b = video_pair(folder, options.video_mib << 20)
        doc_a, doc_b = pictures_pair(folder, options.pictures, options.picture_mib << 20)
        cases = [
            ("video", deck_a, ["compare", deck_a, deck_b, "--pdf", os.path.join(folder, "deck.pdf")]),
            ("pictures", doc_a, ["compare", doc_a, doc_b, "-o", os.path.join(folder, "redline.docx")]),
            ("sanitize", doc_b, ["sanitize", doc_b, "-o", os.path.join(folder, "clean.docx")]),
        ]
        for name, given, args in cases:
            seconds, kib, status, err = run(program, args)
            verdict = "failed" if status else "within 1 GB" if kib <= LIMIT_KIB else "PAST 1 GB"
            failed = failed or verdict != "within 1 GB"
            print(f"{name:<10} input {os.path.getsize(given) / 1e6:7.0f} MB  {seconds:6.2f} s  peak "
                  f"{kib / 1024:6.0f} MiB  exit {status}  {verdict}" + (f"\n  {err.strip()}" if status else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
