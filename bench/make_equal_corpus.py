#!/usr/bin/python3
"""Writes a corpus for measuring changes listed that no one made
(bench/score_equal_corpus.py):

  bench/make_equal_corpus.py OUT [EDITED]    (EDITED: 150 pairs by default)

OUT/saved/: pairs NAME.original.docx, NAME.revised.docx whose revised is the
original saved again by other means, with no edit: its XML parts
re-serialised by lxml, the document opened and saved by python-docx, the
attributes of every element in reverse order, the parts pretty-printed (white
space between elements), the namespaces bound to other prefixes, every run
of text split at every character into runs of the same formatting, empty
runs with run properties added beside every run, the children of every
property element (w:rPr, w:pPr, ...) in reverse order, runs given directly
the size and bold their styles already give them, every paragraph and
character style renamed with its properties kept. The originals are the
project's own .docx fixtures (tests/) and documents built here: those of
bench/make_edit_corpus.py and one with the texts Word splits into runs
between editing sessions ("2,000", "Program\u2019s", CJK text).

OUT/edited/: pairs with known edits, as bench/make_edit_corpus.py writes
them, and of more kinds: a heading moved past two paragraphs, a word made
bold, a paragraph inserted beside a deleted one, a table row deleted, a word
replaced in the header. OUT/edited/edits.json lists each pair's edits with
the changes a comparison that lists exactly what changed gives for each.
The same arguments give the same documents on every run.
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
from lxml import etree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_edit_corpus as edit_corpus  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
XML_NS = "http://www.w3.org/XML/1998/namespace"


def q(local):
    return "{%s}%s" % (W, local)


# ---- the sources ----

def fixture_documents():
    """(name, bytes) of every .docx under tests/ that is a sound package."""
    found = []
    for folder, _, files in os.walk(os.path.join(ROOT, "tests")):
        for name in sorted(files):
            if not name.endswith(".docx"):
                continue
            path = os.path.join(folder, name)
            try:
                with zipfile.ZipFile(path) as z:
                    if "word/document.xml" not in z.namelist():
                        continue
                    etree.fromstring(z.read("word/document.xml"))
            except Exception:  # a fixture that is broken on purpose
                continue
            rel = os.path.relpath(path, ROOT)
            found.append((re.sub(r"[^A-Za-z0-9]+", "_", rel[len("tests/"):-len(".docx")]), open(path, "rb").read()))
    return sorted(found)


def split_texts_document():
    """Texts that Word keeps in one run until an editing session splits them."""
    document = docx.Document()
    document.add_heading("Payment terms", 1)
    document.add_paragraph("The fee of $2,000 is due on signature; the Program\u2019s budget is fixed.")
    document.add_paragraph("\u8fd9\u662f\u4e8e\u4e1c\u7684\u5408\u540c\uff0c\u7531\u53cc\u65b9\u7b7e\u7f72\u3002")
    document.add_paragraph("A well-known (and long-standing) rule: pay within 30 days.")
    p = document.add_paragraph("Signed by ")
    p.add_run("the Supplier").bold = True
    p.add_run(", on behalf of itself.")
    table = document.add_table(rows=2, cols=2)
    table.style = "Table Grid"
    for r, row in enumerate((("Item", "Price"), ("Licence, annual", "1,250.00"))):
        for c, text in enumerate(row):
            table.cell(r, c).text = text
    document.sections[0].header.paragraphs[0].text = "Confidential \u2013 draft of 3 May"
    buffer = io.BytesIO()
    document.save(buffer)
    return buffer.getvalue()


def built_documents(count):
    out = [("split_texts", split_texts_document())]
    for number in range(count):
        rng = random.Random(9100 + number)
        kind, make = edit_corpus.KINDS[number % len(edit_corpus.KINDS)]
        out.append(("built_%02d_%s" % (number, kind), edit_corpus.render(make(edit_corpus.Maker(rng)))))
    return out


# ---- saving again by other means ----

def is_xml(name):
    return name.endswith(".xml") or name.endswith(".rels")


def map_parts(data, change):
    """The package with every XML part passed through change(name, root) -> bytes."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            body = source.read(info.filename)
            if is_xml(info.filename):
                body = change(info.filename, etree.fromstring(body))
            target.writestr(info.filename, body)
    return out.getvalue()


def lxml_bytes(root):
    return etree.tostring(root, xml_declaration=True, encoding="UTF-8", standalone=True)


def by_lxml(data):
    return map_parts(data, lambda name, root: lxml_bytes(root))


def by_python_docx(data):
    out = io.BytesIO()
    docx.Document(io.BytesIO(data)).save(out)
    return out.getvalue()


def reversed_attributes(data):
    def change(name, root):
        for element in root.iter():
            items = list(element.attrib.items())
            element.attrib.clear()
            for key, value in reversed(items):
                element.set(key, value)
        return lxml_bytes(root)
    return map_parts(data, change)


def holds_text(element):
    """An element whose text a reader shows (white space in it counts)."""
    return etree.QName(element).localname in ("t", "delText", "instrText", "delInstrText")


def pretty(data):
    """White space between elements, never inside an element that holds text."""
    def change(name, root):
        def indent(element, depth):
            children = [c for c in element if isinstance(c.tag, str)]
            if not children or holds_text(element) or (element.text and element.text.strip()):
                return
            if any(c.tail and c.tail.strip() for c in children):
                return
            element.text = "\n" + "  " * (depth + 1)
            for c in children:
                c.tail = "\n" + "  " * (depth + 1)
                indent(c, depth + 1)
            children[-1].tail = "\n" + "  " * depth
        indent(root, 0)
        return lxml_bytes(root)
    return map_parts(data, change)


def renamed_prefixes(data):
    """Every namespace bound to a prefix of its own ("ns0", "ns1", ...), the
    main part's namespaces declared on its root, the prefixes in
    markup-compatibility attributes renamed with them."""
    def change(name, root):
        uris = []
        declared = {}
        for element in root.iter():
            for prefix, uri in element.nsmap.items():
                declared.setdefault(prefix, uri)
                if uri not in uris and uri != XML_NS:
                    uris.append(uri)
        prefix_of = {uri: "ns%d" % k for k, uri in enumerate(uris)}
        old_prefix = {}
        for prefix, uri in declared.items():
            if prefix:
                old_prefix[prefix] = prefix_of[uri]

        def qname(tag):
            if tag.startswith("{"):
                uri, local = tag[1:].split("}")
                if uri == XML_NS:
                    return "xml:" + local
                return "%s:%s" % (prefix_of[uri], local)
            return tag

        def prefixes(value):
            out = []
            for token in value.split():
                head, sep, tail = token.partition(":")
                out.append(old_prefix.get(head, head) + sep + tail)
            return " ".join(out)

        parts = []

        def write(element, top):
            if not isinstance(element.tag, str):
                return
            parts.append("<" + qname(element.tag))
            if top:
                for uri in uris:
                    parts.append(' xmlns:%s="%s"' % (prefix_of[uri], escape(uri, True)))
            for key, value in element.attrib.items():
                name = qname(key)
                if name.endswith(":Ignorable") or name.endswith(":ProcessContent") or \
                        (key == "Requires" and element.tag == "{%s}Choice" % MC):
                    value = prefixes(value)
                parts.append(' %s="%s"' % (name, escape(value, True)))
            children = list(element)
            if not children and not element.text:
                parts.append("/>")
            else:
                parts.append(">")
                if element.text:
                    parts.append(escape(element.text, False))
                for child in children:
                    write(child, False)
                    if child.tail:
                        parts.append(escape(child.tail, False))
                parts.append("</%s>" % qname(element.tag))

        write(root, True)
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + "".join(parts)).encode("utf-8")
    return map_parts(data, change)


def escape(text, attribute):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    if attribute:
        text = text.replace('"', "&quot;").replace("\t", "&#9;").replace("\n", "&#10;").replace("\r", "&#13;")
    return text.replace("\r", "&#13;")


STORIES = re.compile(r"word/(document|footnotes|endnotes|header\d*|footer\d*)\.xml$")


def split_runs(data):
    """Every run holding only properties and one text becomes one run per character."""
    def change(name, root):
        if not STORIES.match(name):
            return lxml_bytes(root)
        for run in list(root.iter(q("r"))):
            kids = [k for k in run if isinstance(k.tag, str)]
            texts = [k for k in kids if k.tag == q("t")]
            others = [k for k in kids if k.tag not in (q("t"), q("rPr"))]
            if len(texts) != 1 or others or len(texts[0]) or not texts[0].text or len(texts[0].text) < 2:
                continue
            # Edges that Word drops (no xml:space="preserve") would show
            # once each character keeps its white space.
            if texts[0].get("{%s}space" % XML_NS) != "preserve" and texts[0].text != texts[0].text.strip():
                continue
            props = run.find(q("rPr"))
            parent = run.getparent()
            at = parent.index(run)
            for k, character in enumerate(texts[0].text):
                piece = etree.Element(q("r"))
                if props is not None:
                    piece.append(copy.deepcopy(props))
                t = etree.SubElement(piece, q("t"))
                t.text = character
                t.set("{%s}space" % XML_NS, "preserve")
                parent.insert(at + k, piece)
            piece.tail = run.tail
            parent.remove(run)
        return lxml_bytes(root)
    return map_parts(data, change)


def empty_runs(data):
    """An empty run with properties of its own beside every run of text, and
    every empty run and empty paragraph given one with properties."""
    def change(name, root):
        if not STORIES.match(name):
            return lxml_bytes(root)
        for k, run in enumerate(list(root.iter(q("r")))):
            if run.find(q("t")) is None:
                if len([c for c in run if isinstance(c.tag, str)]) == 0:
                    props = etree.SubElement(run, q("rPr"))
                    etree.SubElement(props, q("i"))
                continue
            extra = etree.Element(q("r"))
            props = etree.SubElement(extra, q("rPr"))
            etree.SubElement(props, q("b") if k % 2 else q("u"))
            if k % 3 == 0:
                size = etree.SubElement(props, q("sz"))
                size.set(q("val"), "40")
            run.addnext(extra)
            extra.tail, run.tail = run.tail, None
        # An empty paragraph (a form's blank cell) with an empty run that has properties.
        for k, paragraph in enumerate(list(root.iter(q("p")))):
            if paragraph.find(q("r")) is None:
                run = etree.SubElement(paragraph, q("r"))
                props = etree.SubElement(run, q("rPr"))
                etree.SubElement(props, q("b") if k % 2 else q("i"))
                if k % 3 == 0:
                    etree.SubElement(run, q("t"))
        return lxml_bytes(root)
    return map_parts(data, change)


PROPERTY_ELEMENTS = {q(n) for n in ("rPr", "pPr", "tblPr", "tcPr", "trPr", "sectPr")}


def reordered_properties(data):
    """The children of every property element (w:rPr, w:pPr, w:tblPr,
    w:tcPr, w:trPr, w:sectPr) in reverse order."""
    def change(name, root):
        for element in root.iter():
            if element.tag not in PROPERTY_ELEMENTS:
                continue
            children = [c for c in element if isinstance(c.tag, str)]
            if len(children) < 2:
                continue
            for c in children:
                element.remove(c)
            for c in reversed(children):
                c.tail = None
                element.append(c)
        return lxml_bytes(root)
    return map_parts(data, change)


class Styles:
    """The style chain of a styles part, read as far as these saves need it:
    the document defaults, each style's w:basedOn and w:rPr."""

    def __init__(self, root):
        self.defaults = None
        self.styles = {}
        self.default_paragraph = None
        self.default_character = None
        if root is None:
            return
        defaults = root.find("%s/%s/%s" % (q("docDefaults"), q("rPrDefault"), q("rPr")))
        self.defaults = defaults
        for style in root.iter(q("style")):
            sid = style.get(q("styleId"))
            if sid is None or sid in self.styles:
                continue
            self.styles[sid] = style
            if style.get(q("default")) in ("1", "true", "on"):
                if style.get(q("type")) == "paragraph":
                    self.default_paragraph = sid
                elif style.get(q("type")) == "character":
                    self.default_character = sid

    def chain(self, sid):
        out, seen = [], set()
        while sid in self.styles and sid not in seen:
            seen.add(sid)
            out.append(self.styles[sid])
            based = self.styles[sid].find(q("basedOn"))
            sid = based.get(q("val")) if based is not None else None
        return list(reversed(out))

    def chain_value(self, sid, local):
        """The last w:rPr child named `local` along the chain, or None."""
        found = None
        for style in self.chain(sid):
            rpr = style.find(q("rPr"))
            if rpr is not None and rpr.find(q(local)) is not None:
                found = rpr.find(q(local))
        return found


def switch_on(element):
    return element.get(q("val"), "1") in ("1", "on", "true")


def style_equivalent(data):
    """Direct formatting that changes nothing shown: every run of text
    given, as its own properties, the size and the bold its style chain
    already gives it (or the document default size), where it sets neither
    itself."""
    styles_part = zipfile.ZipFile(io.BytesIO(data)).read("word/styles.xml") \
        if "word/styles.xml" in zipfile.ZipFile(io.BytesIO(data)).namelist() else None
    styles = Styles(etree.fromstring(styles_part) if styles_part else None)

    def style_of(properties, local, fallback):
        if properties is not None:
            ref = properties.find(q(local))
            if ref is not None and ref.get(q("val")) in styles.styles:
                return ref.get(q("val"))
        return fallback

    def change(name, root):
        if not STORIES.match(name):
            return lxml_bytes(root)
        for paragraph in root.iter(q("p")):
            pstyle = style_of(paragraph.find(q("pPr")), "pStyle", styles.default_paragraph)
            for run in paragraph.iter(q("r")):
                if run.find(q("t")) is None:
                    continue
                rpr = run.find(q("rPr"))
                if rpr is not None and any(rpr.find(q(k)) is not None for k in ("ins", "del", "rPrChange")):
                    continue
                cstyle = style_of(rpr, "rStyle", styles.default_character)
                added = []
                if rpr is None or rpr.find(q("sz")) is None:
                    size = styles.chain_value(cstyle, "sz") if cstyle else None
                    if size is None and pstyle:
                        size = styles.chain_value(pstyle, "sz")
                    if size is None and styles.defaults is not None:
                        size = styles.defaults.find(q("sz"))
                    if size is not None and size.get(q("val")):
                        added.append(("sz", size.get(q("val"))))
                if rpr is None or rpr.find(q("b")) is None:
                    # Only where one style alone gives bold: a character
                    # style on a paragraph style's bold turns it off.
                    by_paragraph = styles.chain_value(pstyle, "b") if pstyle else None
                    by_character = styles.chain_value(cstyle, "b") if cstyle else None
                    given = [v for v in (by_paragraph, by_character) if v is not None]
                    if len(given) == 1 and switch_on(given[0]):
                        added.append(("b", None))
                if not added:
                    continue
                if rpr is None:
                    rpr = etree.Element(q("rPr"))
                    run.insert(0, rpr)
                for local, value in added:
                    element = etree.SubElement(rpr, q(local))
                    if value is not None:
                        element.set(q("val"), value)
        return lxml_bytes(root)
    return map_parts(data, change)


def renamed_styles(data):
    """Every paragraph and character style given another id and name, its
    properties left as they are, and every reference to it renamed."""
    source = zipfile.ZipFile(io.BytesIO(data))
    if "word/styles.xml" not in source.namelist():
        return data
    styles = etree.fromstring(source.read("word/styles.xml"))
    renamed = {}
    for style in styles.iter(q("style")):
        if style.get(q("type")) in ("paragraph", "character") and style.get(q("styleId")):
            renamed[style.get(q("styleId"))] = style.get(q("styleId")) + "Renamed"
    references = {q(n) for n in ("pStyle", "rStyle", "basedOn", "next", "link")}

    def change(name, root):
        for element in root.iter():
            if element.tag == q("style") and element.get(q("styleId")) in renamed:
                element.set(q("styleId"), renamed[element.get(q("styleId"))])
                label = element.find(q("name"))
                if label is not None:
                    label.set(q("val"), label.get(q("val"), "") + " (renamed)")
            elif element.tag in references and element.get(q("val")) in renamed:
                element.set(q("val"), renamed[element.get(q("val"))])
        return lxml_bytes(root)
    return map_parts(data, change)


SAVES = [("lxml", by_lxml), ("python_docx", by_python_docx), ("attributes", reversed_attributes),
         ("pretty", pretty), ("prefixes", renamed_prefixes), ("split_runs", split_runs), ("empty_runs", empty_runs),
         ("reordered", reordered_properties), ("style_direct", style_equivalent), ("styles_renamed", renamed_styles)]


# ---- more kinds of edits ----

def heading_moved(rng, original, revised, used):
    headings = [i for i, b in enumerate(revised) if b["kind"] == "p" and b["style"] == "Heading 1" and i > 0
                and b["id"] not in used and i + 3 <= len(revised)]
    if not headings:
        return None
    i = rng.choice(headings)
    block = revised.pop(i)
    used.add(block["id"])
    revised.insert(i + 2, block)
    used.update(b["id"] for b in revised[i:i + 2])
    return ("heading moved", 1)


def word_made_bold(rng, original, revised, used):
    positions = edit_corpus.body_paragraphs(revised, used)
    if not positions:
        return None
    block = revised[rng.choice(positions)]
    used.add(block["id"])
    k = rng.choice(edit_corpus.plain_runs(block))
    words = block["runs"][k][0].split(" ")
    w = rng.randrange(1, len(words) - 1)
    block["runs"][k:k + 1] = [[" ".join(words[:w]) + " ", None], [words[w], "b"],
                              [" " + " ".join(words[w + 1:]), None]]
    return ("word made bold", 1)


def inserted_beside_deleted(rng, original, revised, used):
    positions = edit_corpus.body_paragraphs(revised, used)
    if len(positions) < 3:
        return None
    i = rng.choice(positions)
    block = revised[i]
    used.add(block["id"])
    text = "Each " + " ".join(rng.sample(edit_corpus.WORDS, 9)) + " applies from the start date."
    revised[i] = dict(block, id=block["id"] * 1000, runs=[[text, None]], note=None)
    used.add(block["id"] * 1000)
    return ("paragraph inserted beside a deleted one", 2)


def row_deleted(rng, original, revised, used):
    tables = [b for b in revised if b["kind"] == "table" and b["id"] not in used and len(b["rows"]) > 3]
    if not tables:
        return None
    table = rng.choice(tables)
    used.add(table["id"])
    del table["rows"][rng.randrange(1, len(table["rows"]))]
    return ("table row deleted", 1)


MORE_EDITS = [heading_moved, word_made_bold, inserted_beside_deleted, row_deleted,
              lambda rng, o, r, u: edit_corpus.word_edit(rng, o, r, u, "replace")]


def with_header(data, text):
    document = docx.Document(io.BytesIO(data))
    document.sections[0].header.paragraphs[0].text = text
    out = io.BytesIO()
    document.save(out)
    return out.getvalue()


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    count = int(argv[2]) if len(argv) == 3 else 150
    saved = os.path.join(folder, "saved")
    edited = os.path.join(folder, "edited")
    os.makedirs(saved, exist_ok=True)
    os.makedirs(edited, exist_ok=True)
    pairs = 0
    for source, data in fixture_documents() + built_documents(10):
        for how, save in SAVES:
            try:
                again = save(data)
            except Exception as error:  # python-docx refuses some fixtures
                print("%s: %s: not saved: %s" % (source, how, str(error)[:80]), file=sys.stderr)
                continue
            name = "%s__%s" % (source, how)
            with open(os.path.join(saved, name + ".original.docx"), "wb") as f:
                f.write(data)
            with open(os.path.join(saved, name + ".revised.docx"), "wb") as f:
                f.write(again)
            pairs += 1
    record = {}
    for number in range(count):
        rng = random.Random(5300 + number)
        kind, make = edit_corpus.KINDS[number % len(edit_corpus.KINDS)]
        original = make(edit_corpus.Maker(rng))
        revised = copy.deepcopy(original)
        used = set()
        edits = []
        kinds = MORE_EDITS if number % 2 else edit_corpus.EDITS
        for _ in range(rng.randint(1, 2)):
            for _ in range(8):
                edit = rng.choice(kinds)(rng, original, revised, used)
                if edit:
                    edits.append(edit)
                    break
        header = None
        if number % 7 == 3:
            words = rng.sample(edit_corpus.WORDS, 6)
            header = [" ".join(words), " ".join(words[:3] + [rng.choice(edit_corpus.ADJECTIVES)] + words[4:])]
            edits.append(("word replaced in the header", 2))
        if not edits:
            continue
        name = "%03d_%s" % (number, kind)
        for side, blocks in (("original", original), ("revised", revised)):
            data = edit_corpus.render(blocks)
            if header:
                data = with_header(data, header[0 if side == "original" else 1])
            with open(os.path.join(edited, "%s.%s.docx" % (name, side)), "wb") as f:
                f.write(data)
        record[name] = edits
    with open(os.path.join(edited, "edits.json"), "w") as f:
        json.dump(record, f, indent=1, sort_keys=True)
    print("%d pairs saved again, %d edited pairs in %s" % (pairs, len(record), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
