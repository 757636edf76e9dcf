#!/usr/bin/python3
"""Writes a corpus of edited Word documents: pairs whose revised document
differs from the original by a few known edits, for measuring how closely a
comparison lists what changed (bench/score_edit_corpus.py).

  bench/make_edit_corpus.py OUT [COUNT]    (COUNT: 200 by default)

Each pair is one of five kinds of document, in turn: a services agreement
(numbered clauses under headings, defined terms in bold, bullets), an
application form (a table of fields, notes and signature lines), a technical
note (footnotes, superscripts and subscripts), a schedule of charges (a
table of rates between paragraphs) and a notice with a text box (DrawingML
with its VML copy, as Word writes it). The revised document is edited in
one to three places: a word replaced, inserted or deleted (in a paragraph,
a table cell, a text box or a footnote), one of two spaces deleted, a
paragraph deleted, moved, joined with the next or split at a sentence, or a
table row added.

OUT/NNN_KIND.original.docx and OUT/NNN_KIND.revised.docx are written for
each pair, and OUT/edits.json, {NAME: [[EDIT, LISTED], ...]}: each edit with
the number of changes a comparison that lists exactly what changed gives for
it (a replaced word 2, an insertion and a deletion; any other edit 1). The
documents are made with python-docx (python3-docx) and raw WordprocessingML
where it has no API; the same COUNT gives the same documents on every run.
"""
import copy
import io
import json
import os
import random
import re
import sys
import zipfile

import docx

WORDS = ("supplier customer goods services agreement notice payment invoice period term party schedule delivery "
         "price charge fee clause warranty liability loss claim month year day data premises employee contractor "
         "consent approval breach remedy right obligation").split()
ADJECTIVES = "reasonable prompt written prior full proper timely material relevant annual monthly fixed".split()
VERBS = "shall must may will".split()
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
DRAWING_NAMESPACES = {
    "wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "wps": "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "v": "urn:schemas-microsoft-com:vml",
    "o": "urn:schemas-microsoft-com:office:office",
}


# ---- documents ----
#
# A document is a list of blocks, each a dict with an "id" that edits keep:
#   {"kind": "p", "style": name or None, "runs": [[text, format or None]], "note": text or None}
#     (format "b", "sup" or "sub"; a paragraph with a note ends with its reference)
#   {"kind": "table", "rows": [[cell text, ...], ...]}
#   {"kind": "box", "lead": text, "paragraphs": [text, ...]}

class Maker:
    def __init__(self, rng):
        self.rng = rng
        self.next_id = 0

    def block(self, **fields):
        self.next_id += 1
        return dict(fields, id=self.next_id)

    def paragraph(self, text, style=None, runs=None, note=None):
        return self.block(kind="p", style=style, runs=runs or [[text, None]], note=note)

    def sentence(self, words=None):
        rng = self.rng
        count = words or rng.randint(10, 20)
        out = []
        for _ in range(count):
            draw = rng.random()
            out.append(rng.choice(ADJECTIVES) if draw < 0.25 else rng.choice(VERBS) if draw < 0.32
                       else rng.choice(WORDS))
        return "The " + " ".join(out) + "."


def agreement(maker):
    rng = maker.rng
    blocks = [maker.paragraph("Services Agreement", "Title")]
    for heading in rng.sample(["Definitions", "Services", "Charges", "Liability", "Term", "Data", "Notices"],
                              rng.randint(2, 4)):
        blocks.append(maker.paragraph(heading, "Heading 1"))
        for _ in range(rng.randint(2, 4)):
            if rng.random() < 0.3:
                runs = [["\u201cBusiness Day\u201d", "b"], [" means " + maker.sentence()[4:], None]]
                blocks.append(maker.paragraph(None, "List Number", runs=runs))
            else:
                text = maker.sentence()
                if rng.random() < 0.4:
                    text += " " + maker.sentence(rng.randint(6, 10))
                blocks.append(maker.paragraph(text, "List Number"))
        if rng.random() < 0.5:
            for _ in range(rng.randint(2, 3)):
                blocks.append(maker.paragraph(maker.sentence(8), "List Bullet"))
    return blocks


def form(maker):
    rng = maker.rng
    labels = rng.sample(["Name", "Address", "Date of birth", "Reference", "Telephone", "Email", "Employer"],
                        rng.randint(4, 7))
    blocks = [maker.paragraph("Application form", "Heading 1"), maker.paragraph(maker.sentence())]
    blocks.append(maker.block(kind="table", rows=[[label, maker.sentence(4)[:-1]] for label in labels]))
    for lead in rng.sample(["Signed: ", "Declaration: ", "Notes: ", "Office use: "], rng.randint(2, 4)):
        blocks.append(maker.paragraph(lead + maker.sentence()))
    return blocks


def technical_note(maker):
    rng = maker.rng
    blocks = [maker.paragraph("Technical note", "Heading 1")]
    for _ in range(rng.randint(4, 7)):
        draw = rng.random()
        if draw < 0.3:
            runs = [["The tank holds %d.5 m" % rng.randint(2, 9), None], ["3", "sup"],
                    [" of water treated with H", None], ["2", "sub"], ["O", None], ["2", "sub"],
                    [" " + maker.sentence(8), None]]
            blocks.append(maker.paragraph(None, runs=runs))
        elif draw < 0.6:
            blocks.append(maker.paragraph(maker.sentence(), note=maker.sentence(9)))
        else:
            blocks.append(maker.paragraph(maker.sentence()))
    return blocks


def schedule(maker):
    rng = maker.rng
    rows = [["Service", "Rate", "Unit"]]
    for _ in range(rng.randint(3, 6)):
        rows.append([rng.choice(WORDS).title() + " of the " + rng.choice(WORDS), str(rng.randint(50, 400)),
                     rng.choice(["hour", "day", "month"])])
    return [maker.paragraph("Schedule of charges", "Heading 1"), maker.paragraph(maker.sentence()),
            maker.block(kind="table", rows=rows), maker.paragraph(maker.sentence()), maker.paragraph(maker.sentence())]


def notice(maker):
    rng = maker.rng
    blocks = [maker.paragraph("Notice to tenants", "Heading 1"), maker.paragraph(maker.sentence())]
    blocks.append(maker.block(kind="box", lead="Summary: ",
                              paragraphs=[maker.sentence() for _ in range(rng.randint(1, 2))]))
    for _ in range(rng.randint(2, 4)):
        blocks.append(maker.paragraph(maker.sentence()))
    return blocks


KINDS = [("agreement", agreement), ("form", form), ("notes", technical_note), ("schedule", schedule),
         ("notice", notice)]


# ---- edits ----
#
# Each edit changes the revised document (the original too, for a space
# deleted: there the original has two) and gives (edit, changes listed for
# it), or None when the document offers nothing to edit; `used` holds the ids
# of blocks already edited.

def plain_runs(block):
    """The run indices of a paragraph's unformatted runs of six words or more."""
    return [k for k, (text, fmt) in enumerate(block["runs"]) if fmt is None and len(text.split(" ")) >= 6]


def text_targets(blocks, used):
    """(block id, where, description) of every text an edit of words may change."""
    targets = []
    for block in blocks:
        if block["id"] in used:
            continue
        if block["kind"] == "p":
            for k in plain_runs(block):
                targets.append((block["id"], ("run", k), "paragraph"))
            if block.get("note"):
                targets.append((block["id"], ("note",), "footnote"))
        elif block["kind"] == "table":
            for r, row in enumerate(block["rows"]):
                for c, text in enumerate(row):
                    if len(text.split(" ")) >= 4:
                        targets.append((block["id"], ("cell", r, c), "cell"))
        elif block["kind"] == "box":
            for k, text in enumerate(block["paragraphs"]):
                targets.append((block["id"], ("box", k), "text box"))
    return targets


def by_id(blocks, block_id):
    return next(block for block in blocks if block["id"] == block_id)


def get_text(block, where):
    if where[0] == "run":
        return block["runs"][where[1]][0]
    if where[0] == "note":
        return block["note"]
    if where[0] == "cell":
        return block["rows"][where[1]][where[2]]
    return block["paragraphs"][where[1]]


def set_text(block, where, text):
    if where[0] == "run":
        block["runs"][where[1]][0] = text
    elif where[0] == "note":
        block["note"] = text
    elif where[0] == "cell":
        block["rows"][where[1]][where[2]] = text
    else:
        block["paragraphs"][where[1]] = text


def word_edit(rng, original, revised, used, how):
    targets = text_targets(revised, used)
    if not targets:
        return None
    block_id, where, place = rng.choice(targets)
    used.add(block_id)
    block = by_id(revised, block_id)
    words = get_text(block, where).split(" ")
    k = rng.randrange(1, len(words) - 1)
    # A new word unlike its neighbours, so that only one diff reads it.
    fresh = [w for w in WORDS + ADJECTIVES if w not in (words[k - 1], words[k], words[k + 1])]
    if how == "replace":
        words[k] = rng.choice(fresh)
        set_text(block, where, " ".join(words))
        return ("word replaced in a " + place, 2)
    if how == "insert":
        words.insert(k, rng.choice(fresh))
        set_text(block, where, " ".join(words))
        return ("word inserted in a " + place, 1)
    if how == "delete":
        del words[k]
        set_text(block, where, " ".join(words))
        return ("word deleted in a " + place, 1)
    # The original has two spaces where the revised has one.
    old = by_id(original, block_id)
    old_words = get_text(old, where).split(" ")
    old_words[k] += " "
    set_text(old, where, " ".join(old_words))
    return ("space deleted in a " + place, 1)


def body_paragraphs(blocks, used):
    """Positions of plain body paragraphs (no heading, no note, not edited)."""
    return [i for i, block in enumerate(blocks)
            if block["kind"] == "p" and block["style"] not in ("Title", "Heading 1") and not block.get("note")
            and block["id"] not in used and plain_runs(block)]


def paragraph_edit(rng, original, revised, used, how):
    positions = body_paragraphs(revised, used)
    if len(positions) < 3:
        return None
    if how == "delete":
        i = rng.choice(positions)
        used.add(revised[i]["id"])
        del revised[i]
        return ("paragraph deleted", 1)
    if how == "move":
        i = rng.choice(positions)
        used.add(revised[i]["id"])
        block = revised.pop(i)
        choices = [j for j in range(1, len(revised) + 1) if abs(j - i) >= 2]
        revised.insert(rng.choice(choices), block)
        return ("paragraph moved", 1)
    if how == "join":
        pairs = [i for i in positions if i + 1 in positions and revised[i]["style"] == revised[i + 1]["style"]
                 and len(revised[i]["runs"]) == 1 and len(revised[i + 1]["runs"]) == 1]
        if not pairs:
            return None
        i = rng.choice(pairs)
        used.update((revised[i]["id"], revised[i + 1]["id"]))
        revised[i]["runs"][0][0] += " " + revised[i + 1]["runs"][0][0]
        del revised[i + 1]
        return ("paragraphs joined", 1)
    # Split at a sentence: a paragraph of one run holding two sentences.
    splittable = [i for i in positions if len(revised[i]["runs"]) == 1 and ". The " in revised[i]["runs"][0][0]]
    if not splittable:
        return None
    i = rng.choice(splittable)
    block = revised[i]
    used.add(block["id"])
    first, second = block["runs"][0][0].split(". The ", 1)
    block["runs"][0][0] = first + "."
    second_block = dict(copy.deepcopy(block), id=block["id"] * 1000)
    second_block["runs"][0][0] = "The " + second
    used.add(second_block["id"])
    revised.insert(i + 1, second_block)
    return ("paragraph split", 1)


def row_added(rng, original, revised, used):
    tables = [block for block in revised if block["kind"] == "table" and block["id"] not in used]
    if not tables:
        return None
    table = rng.choice(tables)
    used.add(table["id"])
    at = rng.randint(1, len(table["rows"]))
    width = len(table["rows"][0])
    table["rows"].insert(at, [" ".join(rng.sample(WORDS, 3)).capitalize()] +
                         [" ".join(rng.sample(WORDS, 4)) for _ in range(width - 1)])
    return ("table row added", 1)


EDITS = [
    lambda rng, o, r, u: word_edit(rng, o, r, u, "replace"),
    lambda rng, o, r, u: word_edit(rng, o, r, u, "insert"),
    lambda rng, o, r, u: word_edit(rng, o, r, u, "delete"),
    lambda rng, o, r, u: word_edit(rng, o, r, u, "space"),
    lambda rng, o, r, u: paragraph_edit(rng, o, r, u, "delete"),
    lambda rng, o, r, u: paragraph_edit(rng, o, r, u, "move"),
    lambda rng, o, r, u: paragraph_edit(rng, o, r, u, "join"),
    lambda rng, o, r, u: paragraph_edit(rng, o, r, u, "split"),
    row_added,
]


# ---- writing ----

def text_box_run(paragraphs, number):
    content = "<w:txbxContent>%s</w:txbxContent>" % "".join(
        '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % text for text in paragraphs)
    return (
        '<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing>'
        '<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="%d" '
        'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
        '<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>'
        '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
        '<wp:extent cx="4114800" cy="914400"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
        '<wp:wrapTopAndBottom/><wp:docPr id="%d" name="Text Box %d"/><wp:cNvGraphicFramePr/>'
        '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
        '<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="4114800" cy="914400"/>'
        '</a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:ln w="6350"><a:solidFill>'
        '<a:srgbClr val="000000"/></a:solidFill></a:ln></wps:spPr><wps:txbx>%s</wps:txbx>'
        '<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" '
        'anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp></a:graphicData></a:graphic></wp:anchor>'
        '</w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape id="Text Box %d" o:spid="_x0000_s%d" '
        'type="#_x0000_t202" style="position:absolute;margin-left:0;margin-top:0;width:324pt;height:72pt;'
        'z-index:%d" strokeweight=".5pt"><v:textbox>%s</v:textbox></v:shape></w:pict></mc:Fallback>'
        '</mc:AlternateContent></w:r>'
        % (251659264 + number, number, number, content, number, 1025 + number, 251659264 + number, content))


def render(blocks):
    """The document's bytes."""
    document = docx.Document()
    notes = []  # (number, text)
    boxes = []  # paragraphs of each box
    for block in blocks:
        if block["kind"] == "table":
            table = document.add_table(rows=0, cols=len(block["rows"][0]))
            table.style = "Table Grid"
            for row in block["rows"]:
                for cell, text in zip(table.add_row().cells, row):
                    cell.text = text
            continue
        if block["kind"] == "box":
            boxes.append(block["paragraphs"])
            document.add_paragraph(block["lead"]).add_run("[[BOX%d]]" % len(boxes))
            continue
        paragraph = document.add_paragraph(style=block["style"]) if block["style"] else document.add_paragraph()
        for text, fmt in block["runs"]:
            run = paragraph.add_run(text)
            run.bold = fmt == "b" or None
            run.font.superscript = fmt == "sup" or None
            run.font.subscript = fmt == "sub" or None
        if block.get("note"):
            notes.append((len(notes) + 1, block["note"]))
            paragraph.add_run("[[NOTE%d]]" % len(notes))
    buffer = io.BytesIO()
    document.save(buffer)
    return finish_package(buffer.getvalue(), notes, boxes)


def finish_package(data, notes, boxes):
    """Puts in the footnote references, the footnotes part and the text boxes."""
    source = zipfile.ZipFile(io.BytesIO(data))
    parts = {info.filename: source.read(info.filename) for info in source.infolist()}
    xml = parts["word/document.xml"].decode("utf-8")
    for number, _ in notes:
        xml = xml.replace("<w:r><w:t>[[NOTE%d]]</w:t></w:r>" % number,
                          '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
                          '<w:footnoteReference w:id="%d"/></w:r>' % number)
    for number, paragraphs in enumerate(boxes, 1):
        xml = xml.replace("<w:r><w:t>[[BOX%d]]</w:t></w:r>" % number, text_box_run(paragraphs, number))
    if boxes:
        root = re.search(r"<w:document[^>]*>", xml).group(0)
        declared = root
        for prefix, uri in DRAWING_NAMESPACES.items():
            if "xmlns:%s=" % prefix not in declared:
                declared = declared[:-1] + ' xmlns:%s="%s">' % (prefix, uri)
        xml = xml.replace(root, declared, 1)
    parts["word/document.xml"] = xml.encode("utf-8")
    if notes:
        footnotes = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:footnotes xmlns:w="%s">'
                     '<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
                     '<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/>'
                     '</w:r></w:p></w:footnote>' % W)
        for number, text in notes:
            footnotes += ('<w:footnote w:id="%d"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
                          '<w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> %s</w:t></w:r></w:p></w:footnote>'
                          % (number, text))
        parts["word/footnotes.xml"] = (footnotes + "</w:footnotes>").encode("utf-8")
        relationships = parts["word/_rels/document.xml.rels"].decode("utf-8")
        parts["word/_rels/document.xml.rels"] = relationships.replace(
            "</Relationships>", '<Relationship Id="rIdNotes" Type="http://schemas.openxmlformats.org/officeDocument/'
            '2006/relationships/footnotes" Target="footnotes.xml"/></Relationships>').encode("utf-8")
        types = parts["[Content_Types].xml"].decode("utf-8")
        parts["[Content_Types].xml"] = types.replace(
            "</Types>", '<Override PartName="/word/footnotes.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/></Types>').encode("utf-8")
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for name, content in parts.items():
            target.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), content,
                            compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    count = int(argv[2]) if len(argv) == 3 else 200
    os.makedirs(folder, exist_ok=True)
    record = {}
    for number in range(count):
        rng = random.Random(7300 + number)
        kind, make = KINDS[number % len(KINDS)]
        original = make(Maker(rng))
        revised = copy.deepcopy(original)
        used = set()
        edits = []
        for _ in range(rng.randint(1, 3)):
            # A document that offers nothing for one edit gets another.
            for _ in range(5):
                edit = rng.choice(EDITS)(rng, original, revised, used)
                if edit:
                    edits.append(edit)
                    break
        if not edits:
            continue
        name = "%03d_%s" % (number, kind)
        for side, blocks in (("original", original), ("revised", revised)):
            with open(os.path.join(folder, "%s.%s.docx" % (name, side)), "wb") as f:
                f.write(render(blocks))
        record[name] = edits
    with open(os.path.join(folder, "edits.json"), "w") as f:
        json.dump(record, f, indent=1, sort_keys=True)
    print("%d pairs in %s" % (len(record), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
