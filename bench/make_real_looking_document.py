#!/usr/bin/env python3
"""Writes a long pair of Word documents holding what real documents hold.

  bench/make_real_looking_document.py OUT [CHAPTERS] [--font FAMILY]
      (CHAPTERS: 40 by default; FAMILY: the body's font, Georgia by default)

Like bench/make_long_document.py (no rendered page breaks, a header and a
footer, headings kept with their next paragraph, widow control, sections of
other page sizes), and besides: a body font that is not installed and has no
metric-compatible substitute here (laid out by whatever the system draws it
in), justified paragraphs with kerning, chains of paragraphs kept with the
next, paragraphs whose lines are kept together, space before a paragraph
that comes to stand at a page's top, tables whose rows may not break and
rows taller than the space left on a page, footnotes, inline pictures,
pictures and text boxes anchored beside the text, and a page number in a
frame of the header. The revised document inserts one word "markNNN" in
every seventh body paragraph. The output is the same on every run.
"""
import os
import random
import struct
import sys
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_long_document as long_document  # noqa: E402

from make_long_document import esc, paragraph, run, sentence  # noqa: E402

W = long_document.W
R = long_document.R



def png(width, height):
    """A grey PNG; its drawn size is the extent the document gives it."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\x90\xa0\xb0" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


PICTURE = png(8, 6)

CONTENT_TYPES = long_document.CONTENT_TYPES.replace(
    '<Default Extension="xml" ContentType="application/xml"/>',
    '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
).replace(
    "</Types>",
    '<Override PartName="/word/footnotes.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/></Types>')

DOCUMENT_RELS = long_document.DOCUMENT_RELS.replace(
    "</Relationships>",
    '<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" '
    'Target="footnotes.xml"/>'
    '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" '
    'Target="media/image1.png"/></Relationships>')

STYLES = long_document.STYLES.replace(
    '<w:pPr><w:widowControl/></w:pPr></w:style>',
    '<w:pPr><w:widowControl/></w:pPr><w:rPr><w:kern w:val="22"/></w:rPr></w:style>'
).replace(
    "</w:styles>",
    '<w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/><w:basedOn w:val="Normal"/>'
    '<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:sz w:val="20"/></w:rPr>'
    '</w:style><w:style w:type="character" w:styleId="FootnoteReference"><w:name w:val="footnote reference"/>'
    '<w:rPr><w:vertAlign w:val="superscript"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Caption"><w:name w:val="caption"/><w:basedOn w:val="Normal"/>'
    '<w:pPr><w:keepNext/><w:spacing w:before="240" w:after="60"/></w:pPr><w:rPr><w:i/><w:sz w:val="18"/></w:rPr>'
    '</w:style></w:styles>')

HEADER = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:hdr {W}><w:p><w:pPr><w:framePr w:wrap="around" w:vAnchor="text" w:hAnchor="margin" w:xAlign="right" w:y="1"/></w:pPr><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p><w:p><w:pPr><w:spacing w:after="0"/><w:ind w:right="360"/></w:pPr><w:r><w:rPr><w:sz w:val="18"/></w:rPr><w:t>Operations Manual</w:t></w:r></w:p></w:hdr>"""

DRAWING_NS = ('xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
              'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
              'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
              'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
              'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"')


def graphic(cx, cy, n):
    return (f'<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            f'<pic:pic><pic:nvPicPr><pic:cNvPr id="{n}" name="Picture {n}"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="rId7"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            f'<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>')


def inline_picture(cx, cy, n):
    return (f'<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="{cx}" cy="{cy}"/>'
            f'<wp:docPr id="{n}" name="Picture {n}"/>{graphic(cx, cy, n)}</wp:inline></w:drawing></w:r>')


def anchored_picture(cx, cy, n, wrap):
    return (f'<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
            f'relativeHeight="{n}" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            f'<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:align>right</wp:align></wp:positionH>'
            f'<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
            f'<wp:extent cx="{cx}" cy="{cy}"/><wp:effectExtent l="0" t="0" r="0" b="0"/>{wrap}'
            f'<wp:docPr id="{n}" name="Picture {n}"/>{graphic(cx, cy, n)}</wp:anchor></w:drawing></w:r>')


def text_box(cx, cy, n, text):
    return (f'<w:r><w:drawing><wp:anchor distT="45720" distB="45720" distL="114300" distR="114300" simplePos="0" '
            f'relativeHeight="{n}" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            f'<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:align>left</wp:align></wp:positionH>'
            f'<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
            f'<wp:extent cx="{cx}" cy="{cy}"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/>'
            f'<wp:docPr id="{n}" name="Text Box {n}"/><a:graphic><a:graphicData '
            f'uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>'
            f'<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm><a:prstGeom prst="rect">'
            f'<a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>{paragraph([run(text)])}</w:txbxContent>'
            f'</wps:txbx><wps:bodyPr rot="0" vert="horz" wrap="square" anchor="t"/></wps:wsp></a:graphicData>'
            f'</a:graphic></wp:anchor></w:drawing></w:r>')


class Body(long_document.Body):
    """Every seventh body paragraph of the revised side carries the inserted word."""

    def __init__(self):
        super().__init__()
        self.footnotes = []
        self.drawings = 0

    def body(self, rng, ppr="", low=3, high=7, extra=None):
        text = " ".join(sentence(rng, 8, 24) for _ in range(rng.randint(low, high)))
        self.body_paragraphs += 1
        after = list(extra or [])
        self.original.append(paragraph([run(text)] + after, ppr))
        if self.body_paragraphs % 7 == 0:
            self.marks += 1
            words = text.split(" ")
            at = min(len(words) // 4, 6)
            changed = " ".join(words[:at] + ["mark%03d" % self.marks] + words[at:])
            self.revised.append(paragraph([run(changed)] + after, ppr))
        else:
            self.revised.append(paragraph([run(text)] + after, ppr))

    def footnote(self, rng):
        n = len(self.footnotes) + 1
        text = " ".join(sentence(rng, 6, 20) for _ in range(rng.randint(1, 4)))
        self.footnotes.append(
            f'<w:footnote w:id="{n}"><w:p><w:pPr><w:pStyle w:val="FootnoteText"/></w:pPr><w:r><w:rPr>'
            f'<w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r>{run(" " + text)}</w:p></w:footnote>')
        return f'<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{n}"/></w:r>'

    def drawing_id(self):
        self.drawings += 1
        return self.drawings

    def table(self, rng, columns, rows, width, cant_split=False, tall=False):
        grid = "".join(f'<w:gridCol w:w="{width // columns}"/>' for _ in range(columns))
        parts = [f'<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="{width}" w:type="dxa"/>'
                 f'<w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>{grid}</w:tblGrid>']
        row_pr = "<w:trPr><w:cantSplit/></w:trPr>" if cant_split else ""
        for r in range(rows):
            cells = []
            for _ in range(columns):
                count = rng.randint(8, 14) if tall and r == rows // 2 else rng.randint(1, 3)
                text = [paragraph([run(sentence(rng, 4, 16))]) for _ in range(count)]
                cells.append(f'<w:tc><w:tcPr><w:tcW w:w="{width // columns}" w:type="dxa"/></w:tcPr>'
                             + "".join(text) + "</w:tc>")
            parts.append(f"<w:tr>{row_pr}{''.join(cells)}</w:tr>")
        parts.append("</w:tbl>")
        self.both("".join(parts))


def build(chapters):
    rng = random.Random(20250214)
    body = Body()
    body.both(paragraph([run("Operations Manual")], '<w:pStyle w:val="Title"/>'))
    kind = 0
    justified = '<w:jc w:val="both"/>'
    for chapter in range(1, chapters + 1):
        heading = '<w:pStyle w:val="Heading1"/>' + ('<w:pageBreakBefore/>' if chapter % 4 == 0 else "")
        body.both(paragraph([run("Chapter %d %s" % (chapter, sentence(rng, 2, 5).rstrip(".")))], heading))
        for part in range(1, rng.randint(4, 7)):
            body.both(paragraph([run("%d.%d %s" % (chapter, part, sentence(rng, 2, 6).rstrip(".")))],
                                '<w:pStyle w:val="Heading2"/>'))
            for _ in range(rng.randint(2, 6)):
                choice = rng.random()
                width, _, _, right, _, left, _ = long_document.PAGE_KINDS[kind]
                if choice < 0.12:
                    body.body(rng, justified, 2, 5, [body.footnote(rng)])
                elif choice < 0.18:
                    # A short chain kept with what follows: a lead-in, its caption, its picture.
                    body.both(paragraph([run(sentence(rng, 3, 8))], '<w:keepNext/><w:spacing w:before="360"/>'))
                    body.both(paragraph([run("Figure %d" % body.drawings)], '<w:pStyle w:val="Caption"/>'))
                    body.both(paragraph([inline_picture(rng.randint(20, 50) * 100000, rng.randint(12, 30) * 100000,
                                                        body.drawing_id())], '<w:jc w:val="center"/>'))
                elif choice < 0.24:
                    wrap = rng.choice(['<wp:wrapSquare wrapText="bothSides"/>', '<wp:wrapTopAndBottom/>'])
                    body.body(rng, justified, 3, 6,
                              [anchored_picture(rng.randint(15, 25) * 100000, rng.randint(10, 25) * 100000,
                                                body.drawing_id(), wrap)])
                elif choice < 0.28:
                    body.body(rng, justified, 3, 6, [text_box(1800000, 900000, body.drawing_id(),
                                                              sentence(rng, 6, 14))])
                elif choice < 0.34:
                    body.body(rng, '<w:keepLines/>' + justified, 4, 8)
                elif choice < 0.38:
                    body.body(rng, '<w:spacing w:before="480" w:after="240"/>', 2, 4)
                elif choice < 0.42:
                    body.table(rng, rng.randint(2, 4), rng.randint(3, 8), width - left - right,
                               cant_split=rng.random() < 0.5, tall=rng.random() < 0.5)
                else:
                    body.body(rng, justified if rng.random() < 0.5 else "")
        if chapter % 6 == 0 and chapter < chapters:
            body.both(paragraph([run(sentence(rng, 6, 12))], long_document.section_properties(kind)))
            kind = (kind + 1) % len(long_document.PAGE_KINDS)
    return body, long_document.section_properties(kind)


def footnotes_xml(notes):
    separator = ('<w:footnote w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:after="0" w:line="240" '
                 'w:lineRule="auto"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>'
                 '<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:pPr><w:spacing w:after="0" '
                 'w:line="240" w:lineRule="auto"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>')
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:footnotes {W} {R}>{separator}'
            + "".join(notes) + "</w:footnotes>")


def document_xml(paragraphs, final_section):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {W} {R} {DRAWING_NS}><w:body>'
            + "".join(paragraphs) + final_section + "</w:body></w:document>")


def write(path, document, footnotes):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", long_document.ROOT_RELS),
                           ("word/_rels/document.xml.rels", DOCUMENT_RELS), ("word/styles.xml", STYLES),
                           ("word/numbering.xml", long_document.NUMBERING), ("word/settings.xml",
                                                                             long_document.SETTINGS),
                           ("word/header1.xml", HEADER), ("word/footer1.xml", long_document.FOOTER),
                           ("word/footnotes.xml", footnotes), ("word/media/image1.png", PICTURE),
                           ("word/document.xml", document)):
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            z.writestr(info, data, zipfile.ZIP_DEFLATED)


def main():
    global STYLES
    args = sys.argv[1:]
    family = "Georgia"
    if "--font" in args:
        at = args.index("--font")
        if at + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        family = esc(args[at + 1])
        del args[at:at + 2]
    STYLES = STYLES.replace('w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"',
                            f'w:ascii="{family}" w:hAnsi="{family}" w:cs="{family}"')
    if len(args) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    out = args[0]
    chapters = int(args[1]) if len(args) == 2 else 40
    os.makedirs(out, exist_ok=True)
    body, final = build(chapters)
    notes = footnotes_xml(body.footnotes)
    write(os.path.join(out, "original.docx"), document_xml(body.original, final), notes)
    write(os.path.join(out, "revised.docx"), document_xml(body.revised, final), notes)
    print("%d changes" % body.marks)
    return 0


if __name__ == "__main__":
    sys.exit(main())
