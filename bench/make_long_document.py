#!/usr/bin/env python3
"""Writes a long pair of Word documents for checking listed pages.

  bench/make_long_document.py OUT [CHAPTERS] [--font FAMILY] [--line-grid TWIPS]
      (CHAPTERS: 80 by default; FAMILY: the body's font, Calibri by default;
      TWIPS: every section's grid of lines, none by default)

OUT/original.docx and OUT/revised.docx: about 340 pages of A4 and Letter
(eighty chapters) with no rendered page breaks, as a program that never
laid the document out writes it. It has a header and a footer with the
page number, headings kept with their next paragraph (some on a new page),
widow control, numbered and bulleted paragraphs, tables with a repeated
header row, paragraphs of other spacing and size (exact line heights among
them), empty paragraphs, page breaks in a paragraph's text, a landscape
section, and sections of other page sizes and margins. The fonts are named
as Word's templates name them (Calibri, Cambria, Times New Roman). The
revised document inserts one word "markNNN" in every ninth body paragraph,
so that each change can be found by its word in any rendering of the
revised document. The output is the same on every run.
"""
import os
import random
import sys
import zipfile

WORDS = (
    "agreement party parties shall term notice supplier customer services fees payment invoice period "
    "obligation liability damages termination clause schedule annex confidential information provided "
    "reasonable written consent breach remedy law court jurisdiction dispute resolution within days "
    "following date effective renewal extension delivery acceptance warranty indemnity insurance "
    "records audit subcontractor personnel premises equipment software licence intellectual property "
    "rights assignment change control force majeure governing the of and to in for by with on any all "
    "such other each this that its their be is are may not will from under at as or an"
).split()

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>
<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>
<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>
<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""

DOCUMENT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>
<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>
</Relationships>"""

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'

SETTINGS = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings {W}><w:defaultTabStop w:val="720"/><w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat></w:settings>"""

STYLES = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles {W}>
<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-GB"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/><w:pPr><w:widowControl/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:spacing w:after="240" w:line="240" w:lineRule="auto"/><w:jc w:val="center"/></w:pPr><w:rPr><w:rFonts w:ascii="Cambria" w:hAnsi="Cambria"/><w:sz w:val="56"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="480" w:after="120"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="240" w:after="80"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:b/><w:sz w:val="26"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:before="120" w:after="240" w:line="240" w:lineRule="auto"/><w:ind w:left="864" w:right="864"/><w:jc w:val="both"/></w:pPr><w:rPr><w:rFonts w:ascii="Cambria" w:hAnsi="Cambria"/><w:i/><w:sz w:val="20"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="60"/><w:ind w:left="720"/><w:contextualSpacing/></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Small"><w:name w:val="Small Print"/><w:basedOn w:val="Normal"/><w:pPr><w:spacing w:after="80" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:sz w:val="18"/></w:rPr></w:style>
<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr></w:style>
</w:styles>"""

NUMBERING = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering {W}>
<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>
<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="\u2022"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:rPr><w:rFonts w:ascii="DejaVu Sans" w:hAnsi="DejaVu Sans"/></w:rPr></w:lvl></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>
</w:numbering>"""

R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'

HEADER = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:hdr {W}><w:p><w:pPr><w:jc w:val="right"/><w:spacing w:after="0"/></w:pPr><w:r><w:rPr><w:sz w:val="18"/></w:rPr><w:t>Master Services Handbook</w:t></w:r></w:p></w:hdr>"""

FOOTER = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:ftr {W}><w:p><w:pPr><w:jc w:val="center"/><w:spacing w:after="0"/></w:pPr><w:r><w:t xml:space="preserve">Page </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p><w:p><w:pPr><w:spacing w:after="0"/></w:pPr><w:r><w:rPr><w:sz w:val="16"/></w:rPr><w:t>Confidential: for the parties only.</w:t></w:r></w:p></w:ftr>"""

# (width, height, top, right, bottom, left, orientation) in twips.
PAGE_KINDS = [
    (11906, 16838, 1440, 1440, 1440, 1440, None),       # A4, 1 inch margins
    (12240, 15840, 1440, 1800, 1440, 1800, None),       # Letter, wider sides
    (16838, 11906, 1134, 1134, 1134, 1134, "landscape"),  # A4 landscape
    (11906, 16838, 1701, 1134, 1417, 1701, None),       # A4, uneven margins
]


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def sentence(rng, low, high):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return " ".join(words).capitalize() + "."


def run(text, props=""):
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{esc(text)}</w:t></w:r>'


def paragraph(runs, ppr=""):
    return f"<w:p><w:pPr>{ppr}</w:pPr>{''.join(runs)}</w:p>" if ppr else f"<w:p>{''.join(runs)}</w:p>"


# Every section's w:docGrid (--line-grid); none by default.
LINE_GRID = ""


def section_properties(kind):
    width, height, top, right, bottom, left, orient = PAGE_KINDS[kind]
    orientation = f' w:orient="{orient}"' if orient else ""
    return (f"<w:sectPr {R}><w:headerReference w:type=\"default\" r:id=\"rId4\"/>"
            f"<w:footerReference w:type=\"default\" r:id=\"rId5\"/><w:pgSz w:w=\"{width}\" w:h=\"{height}\"{orientation}/>"
            f"<w:pgMar w:top=\"{top}\" w:right=\"{right}\" w:bottom=\"{bottom}\" w:left=\"{left}\" "
            f"w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/><w:cols w:space=\"708\"/>{LINE_GRID}</w:sectPr>")


class Body:
    """Builds both bodies at once; every ninth body paragraph of the revised
    one carries an inserted word."""

    def __init__(self):
        self.original = []
        self.revised = []
        self.body_paragraphs = 0
        self.marks = 0

    def both(self, xml):
        self.original.append(xml)
        self.revised.append(xml)

    def body(self, rng, ppr="", low=3, high=7):
        text = " ".join(sentence(rng, 8, 24) for _ in range(rng.randint(low, high)))
        self.body_paragraphs += 1
        self.original.append(paragraph([run(text)], ppr))
        if self.body_paragraphs % 9 == 0:
            self.marks += 1
            words = text.split(" ")
            at = len(words) // 2
            changed = " ".join(words[:at] + ["mark%03d" % self.marks] + words[at:])
            self.revised.append(paragraph([run(changed)], ppr))
        else:
            self.revised.append(paragraph([run(text)], ppr))

    def table(self, rng, columns, rows, width):
        grid = "".join(f'<w:gridCol w:w="{width // columns}"/>' for _ in range(columns))
        parts = [f'<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="{width}" w:type="dxa"/>'
                 f'<w:tblLook w:val="04A0"/></w:tblPr><w:tblGrid>{grid}</w:tblGrid>']
        header = "".join(f'<w:tc><w:tcPr><w:tcW w:w="{width // columns}" w:type="dxa"/></w:tcPr>'
                         f'{paragraph([run("Column %d" % (c + 1), "<w:b/>")])}</w:tc>' for c in range(columns))
        parts.append(f"<w:tr><w:trPr><w:tblHeader/></w:trPr>{header}</w:tr>")
        for _ in range(rows):
            cells = "".join(f'<w:tc><w:tcPr><w:tcW w:w="{width // columns}" w:type="dxa"/></w:tcPr>'
                            f'{paragraph([run(sentence(rng, 2, 14))])}</w:tc>' for _ in range(columns))
            parts.append(f"<w:tr>{cells}</w:tr>")
        parts.append("</w:tbl>")
        self.both("".join(parts))


def build(chapters):
    rng = random.Random(20240611)
    body = Body()
    body.both(paragraph([run("Master Services Handbook")], '<w:pStyle w:val="Title"/>'))
    kind = 0
    for chapter in range(1, chapters + 1):
        heading = '<w:pStyle w:val="Heading1"/>' + ('<w:pageBreakBefore/>' if chapter % 3 == 0 else "")
        body.both(paragraph([run("Chapter %d %s" % (chapter, sentence(rng, 2, 5).rstrip(".")))], heading))
        for part in range(1, rng.randint(4, 7)):
            body.both(paragraph([run("%d.%d %s" % (chapter, part, sentence(rng, 2, 6).rstrip(".")))],
                                '<w:pStyle w:val="Heading2"/>'))
            for _ in range(rng.randint(2, 5)):
                choice = rng.random()
                if choice < 0.08:
                    body.body(rng, '<w:pStyle w:val="Quote"/>', 1, 3)
                elif choice < 0.14:
                    body.body(rng, '<w:pStyle w:val="Small"/>', 4, 9)
                elif choice < 0.17:
                    body.body(rng, '<w:spacing w:after="0" w:line="300" w:lineRule="exact"/>', 2, 4)
                elif choice < 0.19:
                    body.both(paragraph([]))
                elif choice < 0.2:
                    body.both(paragraph([run(sentence(rng, 4, 9)), run(sentence(rng, 3, 6), "<w:b/><w:i/>"),
                                         '<w:r><w:br w:type="page"/></w:r>', run(sentence(rng, 4, 9))]))
                elif choice < 0.26:
                    body.body(rng, '<w:spacing w:before="120" w:after="120" w:line="360" w:lineRule="auto"/>'
                              '<w:jc w:val="both"/>', 2, 5)
                else:
                    body.body(rng)
            if rng.random() < 0.35:
                numbering = rng.choice([1, 2])
                for _ in range(rng.randint(3, 8)):
                    body.body(rng, f'<w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val="0"/>'
                              f'<w:numId w:val="{numbering}"/></w:numPr>', 1, 2)
            if rng.random() < 0.3:
                width, _, _, right, _, left, _ = PAGE_KINDS[kind]
                body.table(rng, rng.randint(2, 4), rng.randint(4, 18), width - left - right)
        # Every fifth chapter ends its section; the next is of another page kind.
        if chapter % 5 == 0 and chapter < chapters:
            body.both(paragraph([run(sentence(rng, 6, 12))], section_properties(kind)))
            kind = (kind + 1) % len(PAGE_KINDS)
    return body, section_properties(kind)


def document_xml(paragraphs, final_section):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {W} {R}><w:body>'
            + "".join(paragraphs) + final_section + "</w:body></w:document>")


def write(path, document):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                           ("word/_rels/document.xml.rels", DOCUMENT_RELS), ("word/styles.xml", STYLES),
                           ("word/numbering.xml", NUMBERING), ("word/settings.xml", SETTINGS),
                           ("word/header1.xml", HEADER), ("word/footer1.xml", FOOTER),
                           ("word/document.xml", document)):
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            z.writestr(info, data, zipfile.ZIP_DEFLATED)


def main():
    global STYLES, LINE_GRID
    args = sys.argv[1:]
    if "--line-grid" in args:
        at = args.index("--line-grid")
        if at + 1 >= len(args) or not args[at + 1].isdigit():
            print(__doc__, file=sys.stderr)
            return 2
        LINE_GRID = f'<w:docGrid w:type="lines" w:linePitch="{args[at + 1]}"/>'
        del args[at:at + 2]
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
    chapters = int(args[1]) if len(args) == 2 else 80
    os.makedirs(out, exist_ok=True)
    body, final = build(chapters)
    write(os.path.join(out, "original.docx"), document_xml(body.original, final))
    write(os.path.join(out, "revised.docx"), document_xml(body.revised, final))
    print("%d changes" % body.marks)
    return 0


if __name__ == "__main__":
    sys.exit(main())
