#!/usr/bin/python3
"""The sanitizer's planting kit: small Word documents, one for each place a
document can carry something of its author's, each place holding a marker
of its own ("Kit" and the place's id), and a run that sanitizes every one
the way a user would and tells, place by place, whether the marker was
removed, named in the report, or kept without a word.

  /usr/bin/python3 bench/sanitize_kit.py [--keep FOLDER] [--no-libreoffice] VANTOREL

VANTOREL is the program (build-release/vantorel, say). Each document is
sanitized twice: as given, and with --accept-changes --remove-comments. A
marker counts as removed when no byte of the copy holds it (the archive,
its entries, archives inside them, compressed picture chunks, UTF-16 text);
as named when a warning of the report quotes it, or, for a part kept whole
that is no XML, names that part. LibreOffice (one session) then opens every
document and every copy: each copy must open, and show the text its
document shows (LibreOffice's text export, the texts of the headers and
footers of the page styles in use, and the notes).

Prints one line per place and the totals; exits 1 when a place is kept
silently, a copy does not open or its text differs, or sanitizing fails.
"""

import base64
import io
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "tools"))

DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships/"
MS_REL = "http://schemas.microsoft.com/office/"
WML = "application/vnd.openxmlformats-officedocument.wordprocessingml."
DML = "application/vnd.openxmlformats-officedocument.drawingml."

NAMESPACES = {
    "w": "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "w14": "http://schemas.microsoft.com/office/word/2010/wordml",
    "w15": "http://schemas.microsoft.com/office/word/2012/wordml",
    "wp": "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "wp14": "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "a14": "http://schemas.microsoft.com/office/drawing/2010/main",
    "pic": "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "wps": "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "v": "urn:schemas-microsoft-com:vml",
    "o": "urn:schemas-microsoft-com:office:office",
    "w10": "urn:schemas-microsoft-com:office:word",
    "m": "http://schemas.openxmlformats.org/officeDocument/2006/math",
}
JPEG_8x8 = (
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikxMC4pLSwzOko+MzZGNywtQFdBRkxOUlNSMj5aYVpQ"
    "YEpRUk//2wBDAQ4ODhMREyYVFSZPNS01T09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT0//wAARCAAIAAgD"
    "ASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKB"
    "kaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZ"
    "mqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQF"
    "BgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5"
    "OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX"
    "2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDGooorgPrj/9k=")


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


# ---- pictures, written byte by byte ----

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(extra=b"", after=b"", colour=(200, 40, 40)):
    """A 4 x 4 PNG of one colour; `extra` goes before the picture data."""
    rows = b"".join(b"\x00" + bytes(colour) * 4 for _ in range(4))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) + extra +
            png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b"") + after)


def icc_profile(description, copyright_text="No copyright"):
    """A small display profile whose description and copyright are texts."""
    def text_tag(kind, text):
        if kind == b"desc":
            data = b"desc" + b"\0" * 4 + struct.pack(">I", len(text) + 1) + text.encode() + b"\0" + b"\0" * 8 + \
                b"\0" * 70
        else:
            data = b"text" + b"\0" * 4 + text.encode() + b"\0"
        return data + b"\0" * ((4 - len(data) % 4) % 4)
    tags = [(b"desc", text_tag(b"desc", description)), (b"cprt", text_tag(b"text", copyright_text))]
    table = struct.pack(">I", len(tags))
    offset = 128 + 4 + 12 * len(tags)
    data = b""
    for signature, tag in tags:
        table += signature + struct.pack(">II", offset + len(data), len(tag))
        data += tag
    header = bytearray(128)
    header[4:8] = b"none"
    header[8:12] = b"\x02\x10\x00\x00"
    header[12:24] = b"mntrRGB XYZ "
    header[36:40] = b"acsp"
    profile = bytes(header) + table + data
    return struct.pack(">I", len(profile)) + profile[4:]


def jpeg_segment(marker, payload):
    return b"\xFF" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg(insert=b"", after=b""):
    """The 8 x 8 JPEG with segments inserted after its JFIF segment."""
    data = base64.b64decode(JPEG_8x8)
    return data[:20] + insert + data[20:] + after


def pillow_picture(kind, **options):
    from PIL import Image
    picture = Image.new("RGB", (16, 16), (30, 120, 200))
    for x in range(16):
        picture.putpixel((x, x), (250, 250, 0))
    out = io.BytesIO()
    picture.save(out, kind, **options)
    return out.getvalue()


def progressive_jpeg(comment):
    """A progressive JPEG with a comment segment after its first scan."""
    data = pillow_picture("JPEG", progressive=True, quality=90)
    first_scan = data.find(b"\xFF\xDA")
    second = data.find(b"\xFF\xC4", first_scan + 2)
    if second < 0:
        second = data.find(b"\xFF\xDA", first_scan + 2)
    return data[:second] + jpeg_segment(0xFE, comment) + data[second:]


def utf16(text):
    return text.encode("utf-16-le")


def emf(description=b"", comment=None):
    """A one-rectangle EMF; `comment` adds a private EMR_COMMENT record."""
    desc = utf16(description) + b"\0\0" if description else b""
    header_size = 108 + len(desc) + ((4 - len(desc) % 4) % 4)
    records = b""
    if comment is not None:
        data = b"PRIV" + comment
        data += b"\0" * ((4 - len(data) % 4) % 4)
        records += struct.pack("<III", 70, 12 + len(data), len(data)) + data
    records += struct.pack("<II4i", 43, 24, 10, 10, 90, 90)  # EMR_RECTANGLE
    records += struct.pack("<IIIII", 14, 20, 0, 16, 20)  # EMR_EOF
    total = header_size + len(records)
    header = struct.pack("<II4i4i", 1, header_size, 0, 0, 100, 100, 0, 0, 2540, 2540)
    header += b" EMF" + struct.pack("<IIIHH", 0x10000, total, 3 if comment is not None else 2, 1, 0)
    header += struct.pack("<II", len(description) + 1 if description else 0, 108 if description else 0)
    header += struct.pack("<I", 0) + struct.pack("<ii", 1024, 768) + struct.pack("<ii", 320, 240)
    header += struct.pack("<III", 0, 0, 0)
    header = header[:108]
    header += desc + b"\0" * (header_size - 108 - len(desc))
    return header + records


def wmf(comment):
    """A placeable WMF drawing a rectangle, with an MFCOMMENT escape."""
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack("<H", placeable[i:i + 2])[0]
    placeable += struct.pack("<H", checksum)
    data = comment + b"\0" * (len(comment) % 2)
    escape = struct.pack("<IHHH", 3 + 2 + len(data) // 2, 0x0626, 0x000F, len(comment)) + data
    rectangle = struct.pack("<IHhhhh", 7, 0x041B, 90, 90, 10, 10)
    eof = struct.pack("<IH", 3, 0)
    records = escape + rectangle + eof
    words = (18 + len(records)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, words, 0, 7 + 2 + len(data) // 2, 0)
    return placeable + header + records


def bmp_with_linked_profile(path):
    """A 2 x 2 BMP with a V5 header whose colour profile is a linked file."""
    pixels = b"\x00\x00\xFF\x00\xFF\x00\x00\x00" * 2
    name = path.encode("latin-1") + b"\0"
    header_size = 124
    offset = 14 + header_size
    profile_at = header_size + len(pixels)
    v5 = struct.pack("<IiiHHIIiiII", header_size, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    v5 += struct.pack("<IIII", 0, 0, 0, 0) + b"KNIL" + b"\0" * 36 + struct.pack("<III", 0, 0, 0)
    v5 += struct.pack("<IIII", 4, profile_at, len(name), 0)
    size = offset + len(pixels) + len(name)
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + v5 + pixels + name


def jpeg_xr(xmp):
    """A JPEG XR (HD Photo) container: its tags, an XMP packet and stand-in
    picture bytes."""
    packet = ("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
              "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator>%s</dc:creator>"
              "</rdf:Description></rdf:RDF></x:xmpmeta>" % xmp).encode()
    image = b"WMPHOTO\0" + b"\x11\x45\xC0\x71\x00\x0F\x00\x0F\x00\x00" + b"\x80" * 16
    entries = []
    data_at = 8 + 2 + 12 * 6 + 4
    xmp_at = data_at
    image_at = xmp_at + len(packet)
    pixel_format = b"\x24\xC3\xDD\x6F\x03\x4E\xFE\x4B\xB1\x85\x3D\x77\x76\x8D\xC9\x0C"
    format_at = image_at + len(image)
    entries.append(struct.pack("<HHII", 0xBC01, 1, 16, format_at))
    entries.append(struct.pack("<HHII", 0xBC80, 4, 1, 16))
    entries.append(struct.pack("<HHII", 0xBC81, 4, 1, 16))
    entries.append(struct.pack("<HHII", 0xBCC0, 4, 1, image_at))
    entries.append(struct.pack("<HHII", 0xBCC1, 4, 1, len(image)))
    entries.append(struct.pack("<HHII", 0x02BC, 1, len(packet), xmp_at))
    entries.sort(key=lambda e: struct.unpack("<H", e[:2])[0])
    return b"II\xBC\x01" + struct.pack("<I", 8) + struct.pack("<H", len(entries)) + b"".join(entries) + \
        struct.pack("<I", 0) + packet + image + pixel_format


# ---- documents ----

class Doc:
    def __init__(self):
        self.body = []
        self.sect_inner = ""
        self.sect_attrs = ""
        self.parts = {}
        self.rels = {"": [], "word/document.xml": []}
        self.overrides = {}
        self.defaults = {"rels": "application/vnd.openxmlformats-package.relationships+xml", "xml": "application/xml",
                         "png": "image/png", "jpeg": "image/jpeg"}
        self.styles = ""
        self.defaults_rpr = ""
        self.settings = ""
        self.settings_root = ""
        self.root_attrs = ""
        self.ignorable = ["w14", "w15", "wp14"]
        self.zip_comment = b""
        self.entry_comments = {}
        self.entry_extra = {}
        self.core = None
        self.app = None
        self.count = 0
        self.next_id = 1
        self.part_namespaces = {}  # part name: (declarations, prefixes made ignorable)

    def declare(self, part, prefix, uri, ignorable=True):
        declarations, prefixes = self.part_namespaces.get(part, ("", []))
        self.part_namespaces[part] = (declarations + ' xmlns:%s="%s"' % (prefix, uri),
                                      prefixes + ([prefix] if ignorable else []))

    def rel(self, source, kind, target, external=False, rel_id=None, extra=""):
        if source not in self.rels:
            self.rels[source] = []
        if rel_id is None:
            self.next_id += 1
            rel_id = "rId%d" % (100 + self.next_id)
        self.rels[source].append((rel_id, kind, target, external, extra))
        return rel_id

    def part(self, name, data, content_type=None):
        self.parts[name] = data
        if content_type:
            self.overrides[name] = content_type

    def para(self, text):
        self.body.append(paragraph(text))

    def header(self, text, kind="default", footer=False, referenced=True, inner=None):
        self.count += 1
        name = "%s%d.xml" % ("footer" if footer else "header", self.count)
        root = "w:ftr" if footer else "w:hdr"
        self.part("word/" + name, word_part(root, inner if inner is not None else paragraph(text)),
                  WML + ("footer+xml" if footer else "header+xml"))
        rel_id = self.rel("word/document.xml", REL + ("footer" if footer else "header"), name)
        if referenced:
            self.sect_inner += '<w:%sReference w:type="%s" r:id="%s"/>' % ("footer" if footer else "header", kind,
                                                                          rel_id)
        return rel_id

    def notes(self, kind, inner):
        root = "w:%ss" % kind
        self.part("word/%ss.xml" % kind, word_part(
            root, '<w:%s w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:%s>'
            '<w:%s w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:%s>'
            % (kind, kind, kind, kind) + inner), WML + "%ss+xml" % kind)
        self.rel("word/document.xml", REL + kind + "s", "%ss.xml" % kind)

    def picture(self, name, data, descr="", rel_id=None, extension="png", blip_inner=""):
        rel_id = self.rel("word/document.xml", REL + "image", "media/" + name, rel_id=rel_id)
        self.parts["word/media/" + name] = data
        self.defaults.setdefault(extension, {"png": "image/png", "jpeg": "image/jpeg", "jpg": "image/jpeg",
                                             "gif": "image/gif", "tif": "image/tiff", "tiff": "image/tiff",
                                             "webp": "image/webp", "emf": "image/x-emf", "wmf": "image/x-wmf",
                                             "bmp": "image/bmp", "svg": "image/svg+xml",
                                             "wdp": "image/vnd.ms-photo"}.get(extension,
                                                                              "application/octet-stream"))
        self.body.append(inline_picture(rel_id, self.next_id, descr, blip_inner))
        return rel_id

    def comment(self, text, author="Reviewer", extra_attrs=""):
        self.part("word/comments.xml", word_part(
            "w:comments", '<w:comment w:id="0" w:author="%s" w:date="2024-05-02T10:00:00Z" w:initials="R"%s>%s'
            '</w:comment>' % (author, extra_attrs, paragraph(text))), WML + "comments+xml")
        self.rel("word/document.xml", REL + "comments", "comments.xml")
        self.body.append('<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Commented words.</w:t></w:r>'
                         '<w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r></w:p>')

    def files(self):
        files = {}
        ns = " ".join('xmlns:%s="%s"' % item for item in NAMESPACES.items())
        ignorable = ' mc:Ignorable="%s"' % " ".join(self.ignorable) if self.ignorable else ""
        files["word/document.xml"] = (
            DECLARATION + '<w:document %s%s%s><w:body>%s%s<w:sectPr%s>%s<w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" '
            'w:gutter="0"/></w:sectPr></w:body></w:document>' % (
                ns, ignorable, self.root_attrs, paragraph("Visible opening words."), "".join(self.body),
                self.sect_attrs, self.sect_inner))
        self.rel("word/document.xml", REL + "styles", "styles.xml", rel_id="rId1")
        self.rel("word/document.xml", REL + "settings", "settings.xml", rel_id="rId2")
        self.rel("", REL + "officeDocument", "word/document.xml", rel_id="rId1")
        files["word/styles.xml"] = word_part(
            "w:styles", "<w:docDefaults><w:rPrDefault><w:rPr>%s</w:rPr></w:rPrDefault></w:docDefaults>"
            '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
            '<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name '
            'w:val="Default Paragraph Font"/></w:style>%s' % (self.defaults_rpr, self.styles))
        files["word/settings.xml"] = word_part("w:settings", '<w:zoom w:percent="100"/>' + self.settings,
                                               extra=self.settings_root)
        self.overrides["word/document.xml"] = WML + "document.main+xml"
        self.overrides["word/styles.xml"] = WML + "styles+xml"
        self.overrides["word/settings.xml"] = WML + "settings+xml"
        if self.core is not None:
            files["docProps/core.xml"] = (
                DECLARATION + '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/'
                'core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/'
                'terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">%s</cp:coreProperties>' % self.core)
            self.overrides["docProps/core.xml"] = "application/vnd.openxmlformats-package.core-properties+xml"
            self.rel("", PKG_REL + "metadata/core-properties", "docProps/core.xml")
        if self.app is not None:
            files["docProps/app.xml"] = (
                DECLARATION + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-'
                'properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
                '<Pages>1</Pages>%s</Properties>' % self.app)
            self.overrides["docProps/app.xml"] = "application/vnd.openxmlformats-officedocument.extended-properties+xml"
            self.rel("", REL + "extended-properties", "docProps/app.xml")
        files.update(self.parts)
        for part, (declarations, prefixes) in self.part_namespaces.items():
            files[part] = files[part].replace(' mc:Ignorable="w14 w15 wp14"', ' mc:Ignorable="%s"%s' % (
                " ".join(["w14", "w15", "wp14"] + prefixes), declarations), 1)
        for source, rels in self.rels.items():
            if not rels:
                continue
            folder, _, file = source.rpartition("/")
            name = (folder + "/" if folder else "") + "_rels/" + file + ".rels"
            files[name] = DECLARATION + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/' \
                'relationships">' + "".join(
                    '<Relationship Id="%s" Type="%s" Target="%s"%s%s/>' % (
                        i, esc(t), esc(target), ' TargetMode="External"' if e else "", x)
                    for i, t, target, e, x in rels) + "</Relationships>"
        files["[Content_Types].xml"] = (
            DECLARATION + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
            "".join('<Default Extension="%s" ContentType="%s"/>' % item for item in self.defaults.items()) +
            "".join('<Override PartName="/%s" ContentType="%s"/>' % item for item in self.overrides.items()) +
            getattr(self, "types_extra", "") + "</Types>")
        return files

    def save(self, path):
        files = self.files()
        order = ["[Content_Types].xml", "_rels/.rels"] + [n for n in files if n not in ("[Content_Types].xml",
                                                                                          "_rels/.rels")]
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            for name in order:
                info = zipfile.ZipInfo(name, (2024, 5, 2, 10, 11, 12))
                info.compress_type = zipfile.ZIP_DEFLATED
                if name in self.entry_comments:
                    info.comment = self.entry_comments[name]
                if name in self.entry_extra:
                    info.extra = self.entry_extra[name]
                data = files[name]
                archive.writestr(info, data.encode() if isinstance(data, str) else data)
            if self.zip_comment:
                archive.comment = self.zip_comment


def word_part(root, inner, extra=""):
    ns = " ".join('xmlns:%s="%s"' % item for item in NAMESPACES.items())
    return DECLARATION + '<%s %s mc:Ignorable="w14 w15 wp14"%s>%s</%s>' % (root, ns, extra, inner, root)


def paragraph(text, rpr="", ppr=""):
    return '<w:p>%s<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r></w:p>' % (
        "<w:pPr>%s</w:pPr>" % ppr if ppr else "", "<w:rPr>%s</w:rPr>" % rpr if rpr else "", esc(text))


def run(text, rpr=""):
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % ("<w:rPr>%s</w:rPr>" % rpr if rpr else "", esc(text))


def field(instruction, result="", begin_inner=""):
    out = '<w:p><w:r><w:t xml:space="preserve">Before </w:t></w:r><w:r><w:fldChar w:fldCharType="begin">%s' \
          '</w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> %s </w:instrText></w:r>' % (
              begin_inner, esc(instruction))
    if result:
        out += '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run(result)
    return out + '<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t xml:space="preserve"> after.</w:t></w:r></w:p>'


def inline_picture(rel_id, number, descr="", blip_inner=""):
    return ('<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="381000" '
            'cy="381000"/><wp:docPr id="%d" name="Picture %d"%s/><a:graphic><a:graphicData '
            'uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="%d" '
            'name="Picture %d"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="%s">%s</a:blip>'
            '<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext '
            'cx="381000" cy="381000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>'
            '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>' % (
                number, number, ' descr="%s"' % esc(descr) if descr else "", number, number, rel_id, blip_inner))


def text_box_anchor(text, x=0, y=0):
    return ('<w:p><w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" '
            'relativeHeight="2" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" '
            'y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>%d</wp:posOffset></wp:positionH><wp:positionV '
            'relativeFrom="page"><wp:posOffset>%d</wp:posOffset></wp:positionV><wp:extent cx="1800000" '
            'cy="400000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr id="40" name="Text Box '
            '40"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/'
            'wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext '
            'cx="1800000" cy="400000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx>'
            '<w:txbxContent>%s</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic>'
            '</wp:anchor></w:drawing></w:r></w:p>' % (x, y, paragraph(text)))


def chart_part(series_name="Sales", extra_chart="", extra_space="", user_shapes_id=None):
    cat = ('<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$3</c:f><c:strCache><c:ptCount val="2"/><c:pt idx="0"><c:v>North'
           '</c:v></c:pt><c:pt idx="1"><c:v>South</c:v></c:pt></c:strCache></c:strRef></c:cat>')
    val = ('<c:val><c:numRef><c:f>Sheet1!$B$2:$B$3</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount '
           'val="2"/><c:pt idx="0"><c:v>3</c:v></c:pt><c:pt idx="1"><c:v>5</c:v></c:pt></c:numCache></c:numRef></c:val>')
    series = ('<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount '
              'val="1"/><c:pt idx="0"><c:v>%s</c:v></c:pt></c:strCache></c:strRef></c:tx>%s%s</c:ser>' % (
                  esc(series_name), cat, val))
    shapes = '<c:userShapes r:id="%s"/>' % user_shapes_id if user_shapes_id else ""
    return (DECLARATION + '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
            'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.'
            'org/officeDocument/2006/relationships" xmlns:c15="http://schemas.microsoft.com/office/drawing/2012/chart" '
            'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">%s<c:chart><c:autoTitleDeleted '
            'val="1"/><c:plotArea><c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>'
            '<c:varyColors val="0"/>%s<c:axId val="1"/><c:axId val="2"/>%s</c:barChart><c:catAx><c:axId val="1"/>'
            '<c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="b"/><c:crossAx '
            'val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling>'
            '<c:delete val="0"/><c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea><c:legend><c:legendPos '
            'val="r"/></c:legend><c:plotVisOnly val="1"/></c:chart>%s</c:chartSpace>' % (
                extra_space, series, extra_chart, shapes))


def add_chart(doc, chart_xml, user_shapes=None):
    rel_id = doc.rel("word/document.xml", REL + "chart", "charts/chart1.xml")
    doc.part("word/charts/chart1.xml", chart_xml, DML + "chart+xml")
    if user_shapes is not None:
        doc.rel("word/charts/chart1.xml", REL + "chartUserShapes", "../drawings/drawing1.xml", rel_id="rIdShapes")
        doc.part("word/drawings/drawing1.xml", user_shapes, DML + "chartshapes+xml")
    doc.body.append(
        '<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="3000000" '
        'cy="2000000"/><wp:docPr id="30" name="Chart 30"/><a:graphic><a:graphicData '
        'uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart xmlns:c="http://schemas.openxmlformats.'
        'org/drawingml/2006/chart" r:id="%s"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>' % rel_id)


PLACES = []


def place(ident, name):
    def register(function):
        PLACES.append((ident, name, function))
        return function
    return register


def mark(ident, suffix=""):
    return "Kit" + ident + suffix


# ---- A: parts, relationships, content types and the archive ----

@place("A01", "custom XML item stored under word/")
def _(doc, m):
    doc.rel("word/document.xml", REL + "customXml", "xmlData/item1.xml")
    doc.part("word/xmlData/item1.xml", DECLARATION + "<client><name>%s</name></client>" % m)
    doc.para("Visible text.")


@place("A02", "custom XML item's properties under word/")
def _(doc, m):
    doc.rel("word/document.xml", REL + "customXml", "store/item1.xml")
    doc.part("word/store/item1.xml", DECLARATION + "<data/>")
    doc.rel("word/store/item1.xml", REL + "customXmlProps", "itemProps1.xml")
    doc.part("word/store/itemProps1.xml", DECLARATION + '<ds:datastoreItem ds:itemID="{1D2C3B4A-0000-4000-8000-'
             '000000000001}" xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"><ds:schemaRefs>'
             '<ds:schemaRef ds:uri="urn:%s"/></ds:schemaRefs></ds:datastoreItem>' % m,
             "application/vnd.openxmlformats-officedocument.customXmlProperties+xml")


@place("A03", "part reached from the package by a relationship of unknown type")
def _(doc, m):
    doc.rel("", "http://example.com/relationships/notes", "extra/notes.xml")
    doc.part("extra/notes.xml", DECLARATION + "<notes>%s</notes>" % m)


@place("A04", "part reached from the document by a relationship of unknown type")
def _(doc, m):
    doc.rel("word/document.xml", "http://example.com/relationships/draft", "draft.xml")
    doc.part("word/draft.xml", DECLARATION + "<draft>%s</draft>" % m)


@place("A05", "external relationship of unknown type (mailto)")
def _(doc, m):
    doc.rel("word/document.xml", "http://example.com/relationships/contact", "mailto:%s@example.com" % m, True)


@place("A06", "content type default naming the user")
def _(doc, m):
    doc.defaults["kitdata"] = "application/x-%s" % m


@place("A07", "content type override of a part that is not there")
def _(doc, m):
    doc.overrides["word/%s.xml" % m] = "application/xml"


@place("A08", "content type naming the user on a part of unknown kind")
def _(doc, m):
    doc.rel("word/document.xml", "http://example.com/relationships/extra", "extra.bin")
    doc.part("word/extra.bin", b"\x00\x01\x02binary", "application/vnd.%s.extra" % m)


@place("A09", "relationship id holding text")
def _(doc, m):
    doc.rel("word/document.xml", REL + "fontTable", "fontTable.xml", rel_id="rId" + m)
    doc.part("word/fontTable.xml", word_part("w:fonts", '<w:font w:name="Calibri"/>'), WML + "fontTable+xml")


@place("A10", "relationship id holding text, referred to by a picture")
def _(doc, m):
    doc.picture("image1.png", png(), rel_id=m + "pic")


@place("A11", "relationship type holding text")
def _(doc, m):
    doc.rel("word/document.xml", REL + m, "note.xml")
    doc.part("word/note.xml", DECLARATION + "<note/>")


@place("A12", "signature blob in the extended properties")
def _(doc, m):
    doc.app = "<DigSig><vt:blob>%sAAAAAAA=</vt:blob></DigSig>" % m


@place("A13", "document tasks with their assignees")
def _(doc, m):
    doc.rel("word/document.xml", MS_REL + "2019/05/relationships/documenttasks", "tasks.xml")
    doc.part("word/tasks.xml", DECLARATION + '<t:Tasks xmlns:t="http://schemas.microsoft.com/office/tasks/2019/'
             'documenttasks"><t:Task id="{A1B2C3D4-0000-4000-8000-000000000001}"><t:Anchor><t:Comment id="{B2C3D4E5-'
             '0000-4000-8000-000000000002}"/></t:Anchor><t:History><t:Event time="2024-05-02T10:00:00Z" '
             'id="{C3D4E5F6-0000-4000-8000-000000000003}"><t:Attribution userId="S::%s@example.com::1234" '
             'userName="%s Person" userProvider="AD"/><t:Assign userId="S::x@example.com::9" userName="Other" '
             'userProvider="AD"/></t:Event></t:History></t:Task></t:Tasks>' % (m, m), "application/vnd.ms-word.tasks+xml")


@place("A14", "key customizations naming macros")
def _(doc, m):
    doc.rel("word/document.xml", MS_REL + "2006/relationships/keyMapCustomizations", "customizations.xml")
    doc.part("word/customizations.xml", DECLARATION + '<wne:tcg xmlns:wne="http://schemas.microsoft.com/office/word/'
             '2006/wordml"><wne:keymaps><wne:keymap wne:kcmPrimary="0441"><wne:macro wne:macroName="PROJECT.%s.MAIN"/>'
             '</wne:keymap></wne:keymaps></wne:tcg>' % m, "application/vnd.ms-word.keyMapCustomizations+xml")


@place("A15", "chart user shape's text")
def _(doc, m):
    add_chart(doc, chart_part(user_shapes_id="rIdShapes"),
              DECLARATION + '<c:userShapes xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
              'xmlns:cdr="http://schemas.openxmlformats.org/drawingml/2006/chartDrawing" xmlns:a="http://schemas.'
              'openxmlformats.org/drawingml/2006/main"><cdr:relSizeAnchor><cdr:from><cdr:x>0.1</cdr:x><cdr:y>0.1'
              '</cdr:y></cdr:from><cdr:to><cdr:x>0.4</cdr:x><cdr:y>0.2</cdr:y></cdr:to><cdr:sp macro="" textlink="">'
              '<cdr:nvSpPr><cdr:cNvPr id="2" name="TextBox 1"/><cdr:cNvSpPr txBox="1"/></cdr:nvSpPr><cdr:spPr>'
              '<a:xfrm><a:off x="0" y="0"/><a:ext cx="900000" cy="200000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>'
              '</a:prstGeom></cdr:spPr><cdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>%s</a:t></a:r></a:p>'
              '</cdr:txBody></cdr:sp></cdr:relSizeAnchor></c:userShapes>' % m)


@place("A16", "chart's cached series name")
def _(doc, m):
    add_chart(doc, chart_part(series_name=m))


@place("A17", "chart's filtered (hidden) series")
def _(doc, m):
    hidden = ('<c:extLst><c:ext uri="{02D57815-91ED-43cb-92C2-25804820EDAC}"><c15:filteredBarSeries><c15:ser><c:idx '
              'val="1"/><c:order val="1"/><c:tx><c:strRef><c:f>Sheet1!$C$1</c:f><c:strCache><c:ptCount val="1"/>'
              '<c:pt idx="0"><c:v>%s</c:v></c:pt></c:strCache></c:strRef></c:tx></c15:ser></c15:filteredBarSeries>'
              '</c:ext></c:extLst>' % m)
    add_chart(doc, chart_part(extra_chart=hidden))


@place("A18", "chart's pivot source naming a workbook's path")
def _(doc, m):
    add_chart(doc, chart_part(extra_space='<c:pivotSource><c:name>[C:\\Users\\%s\\book.xlsx]Sheet1!PivotTable1'
                              '</c:name><c:fmtId val="0"/></c:pivotSource>' % m))


@place("A19", "SmartArt's cached drawing text")
def _(doc, m):
    dgm = 'xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" xmlns:a="%s"' % NAMESPACES["a"]
    ids = {}
    for kind, target, content in (("diagramData", "data1.xml", "diagramData"),
                                  ("diagramLayout", "layout1.xml", "diagramLayout"),
                                  ("diagramQuickStyle", "quickStyle1.xml", "diagramStyle"),
                                  ("diagramColors", "colors1.xml", "diagramColors")):
        ids[kind] = doc.rel("word/document.xml", REL + kind, "diagrams/" + target)
        doc.overrides["word/diagrams/" + target] = DML + content + "+xml"
    drawing_id = doc.rel("word/document.xml", MS_REL + "2007/relationships/diagramDrawing", "diagrams/drawing1.xml")
    doc.overrides["word/diagrams/drawing1.xml"] = "application/vnd.ms-office.drawingml.diagramDrawing+xml"
    doc.parts["word/diagrams/data1.xml"] = (
        DECLARATION + '<dgm:dataModel %s><dgm:ptLst><dgm:pt modelId="{00000000-0000-0000-0000-000000000001}" '
        'type="doc"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:p/></dgm:t></dgm:pt><dgm:pt modelId="{00000000-0000-'
        '0000-0000-000000000002}"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:p><a:r><a:t>Step one</a:t></a:r></a:p>'
        '</dgm:t></dgm:pt></dgm:ptLst><dgm:cxnLst><dgm:cxn modelId="{00000000-0000-0000-0000-000000000003}" '
        'srcId="{00000000-0000-0000-0000-000000000001}" destId="{00000000-0000-0000-0000-000000000002}" srcOrd="0" '
        'destOrd="0"/></dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst><a:ext uri="http://schemas.microsoft.com/office/'
        'drawing/2008/diagram"><dsp:dataModelExt xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" '
        'relId="%s" minVer="http://schemas.openxmlformats.org/drawingml/2006/diagram"/></a:ext></dgm:extLst>'
        '</dgm:dataModel>' % (dgm, drawing_id))
    doc.parts["word/diagrams/layout1.xml"] = (
        DECLARATION + '<dgm:layoutDef %s uniqueId="urn:microsoft.com/office/officeart/2005/8/layout/default">'
        '<dgm:layoutNode name="diagram"/></dgm:layoutDef>' % dgm)
    doc.parts["word/diagrams/quickStyle1.xml"] = (
        DECLARATION + '<dgm:styleDef %s uniqueId="urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1"/>' % dgm)
    doc.parts["word/diagrams/colors1.xml"] = (
        DECLARATION + '<dgm:colorsDef %s uniqueId="urn:microsoft.com/office/officeart/2005/8/colors/accent1_2"/>' % dgm)
    doc.parts["word/diagrams/drawing1.xml"] = (
        DECLARATION + '<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" %s>'
        '<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>'
        '<dsp:sp modelId="{00000000-0000-0000-0000-000000000004}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/>'
        '<dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1000000" cy="500000"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>'
        '<a:t>%s</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>' % (dgm, m))
    doc.body.append(
        '<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="3000000" '
        'cy="1500000"/><wp:docPr id="31" name="Diagram 31"/><a:graphic><a:graphicData '
        'uri="http://schemas.openxmlformats.org/drawingml/2006/diagram"><dgm:relIds xmlns:dgm="http://schemas.'
        'openxmlformats.org/drawingml/2006/diagram" r:dm="%s" r:lo="%s" r:qs="%s" r:cs="%s"/></a:graphicData>'
        '</a:graphic></wp:inline></w:drawing></w:r></w:p>' % (
            ids["diagramData"], ids["diagramLayout"], ids["diagramQuickStyle"], ids["diagramColors"]))


@place("A20", "custom ribbon naming its maker")
def _(doc, m):
    doc.rel("", MS_REL + "2007/relationships/ui/extensibility", "customUI/customUI14.xml")
    doc.part("customUI/customUI14.xml", DECLARATION + '<customUI xmlns="http://schemas.microsoft.com/office/2009/07/'
             'customui"><ribbon><tabs><tab id="kit" label="%s tools"/></tabs></ribbon></customUI>' % m)


@place("A21", "extended property of unknown name")
def _(doc, m):
    doc.app = "<%sOwner>yes</%sOwner>" % (m, m)


@place("A22", "extended property list of hyperlinks")
def _(doc, m):
    doc.app = ('<HLinks><vt:vector size="6" baseType="variant"><vt:variant><vt:i4>1</vt:i4></vt:variant><vt:variant>'
               '<vt:i4>0</vt:i4></vt:variant><vt:variant><vt:i4>0</vt:i4></vt:variant><vt:variant><vt:i4>5</vt:i4>'
               '</vt:variant><vt:variant><vt:lpwstr>file:///C:/Users/%s/old.docx</vt:lpwstr></vt:variant><vt:variant>'
               '<vt:lpwstr></vt:lpwstr></vt:variant></vt:vector></HLinks>' % m)


@place("A23", "core property outside the usual ones")
def _(doc, m):
    doc.core = "<dc:publisher>%s</dc:publisher>" % m


@place("A24", "part no relationship reaches")
def _(doc, m):
    doc.part("word/old/notes.xml", DECLARATION + "<old>%s</old>" % m)


@place("A25", "add-in's stored settings")
def _(doc, m):
    doc.rel("", MS_REL + "2011/relationships/webextensiontaskpanes", "word/webextensions/taskpanes.xml")
    doc.part("word/webextensions/taskpanes.xml", DECLARATION + '<wetp:taskpanes xmlns:wetp="http://schemas.microsoft.'
             'com/office/webextensions/taskpanes/2010/11"><wetp:taskpane dockstate="right" visibility="0" width="350" '
             'row="0"><wetp:webextensionref xmlns:r="%s" r:id="rIdWe"/></wetp:taskpane></wetp:taskpanes>' %
             NAMESPACES["r"], "application/vnd.ms-office.webextensiontaskpanes+xml")
    doc.rel("word/webextensions/taskpanes.xml", MS_REL + "2011/relationships/webextension", "webextension1.xml",
            rel_id="rIdWe")
    doc.part("word/webextensions/webextension1.xml", DECLARATION + '<we:webextension xmlns:we="http://schemas.'
             'microsoft.com/office/webextensions/webextension/2010/11" id="{6A9B8C7D-0000-4000-8000-000000000005}">'
             '<we:reference id="wa000000000" version="1.0.0.0" store="en-US" storeType="OMEX"/><we:alternateReferences/>'
             '<we:properties><we:property name="user" value="&quot;%s&quot;"/></we:properties><we:bindings/>'
             '<we:snapshot xmlns:r="%s"/></we:webextension>' % (m, NAMESPACES["r"]),
             "application/vnd.ms-office.webextension+xml")


@place("A26", "archive comment")
def _(doc, m):
    doc.zip_comment = ("saved by %s" % m).encode()


@place("A27", "archive entry comment")
def _(doc, m):
    doc.entry_comments["word/document.xml"] = ("edited by %s" % m).encode()


@place("A28", "archive entry extra field")
def _(doc, m):
    doc.entry_extra["word/styles.xml"] = struct.pack("<HH", 0x6B69, len(m)) + m.encode()


@place("A29", "relationship attribute of unknown name")
def _(doc, m):
    doc.rel("word/document.xml", REL + "webSettings", "webSettings.xml", extra=' owner="%s"' % m)
    doc.part("word/webSettings.xml", word_part("w:webSettings", "<w:optimizeForBrowser/>"), WML + "webSettings+xml")


@place("A30", "content type attribute of unknown name")
def _(doc, m):
    doc.types_extra = '<Default Extension="txt" ContentType="text/plain" note="%s"/>' % m
    doc.parts["word/notes.txt"] = "plain"
    doc.rel("word/document.xml", REL + "oleObject", "notes.txt")


@place("A31", "processing instruction in a part")
def _(doc, m):
    doc.styles = "<?%s saved-on-desktop?>" % m


@place("A32", "XML comment in a part")
def _(doc, m):
    doc.settings = "<!-- %s -->" % m


@place("A33", "namespace declaration nothing uses")
def _(doc, m):
    doc.root_attrs = ' xmlns:kit="urn:%s:schema"' % m


@place("A34", "hyperlink relationship nothing refers to")
def _(doc, m):
    doc.rel("word/document.xml", REL + "hyperlink", "http://intranet/%s/draft" % m, True)


@place("A35", "picture relationship nothing refers to")
def _(doc, m):
    doc.rel("word/document.xml", REL + "image", "media/image9.png")
    doc.parts["word/media/image9.png"] = png(extra=png_chunk(b"sTER", b"\x00") + png_chunk(b"tEXt", b"Author\0" +
                                                                                       m.encode()))


@place("A36", "relationship to the attached template of a glossary")
def _(doc, m):
    doc.settings = '<w:attachedTemplate r:id="rIdTemplate"/>'
    doc.rel("word/settings.xml", REL + "attachedTemplate", "file:///C:/Users/%s/Templates/Normal.dotm" % m, True,
            rel_id="rIdTemplate")


@place("A37", "header part's file named after its author")
def _(doc, m):
    doc.header("Header text.")
    name = "header%d.xml" % doc.count
    doc.parts["word/%s_header.xml" % m] = doc.parts.pop("word/" + name)
    doc.overrides["word/%s_header.xml" % m] = doc.overrides.pop("word/" + name)
    source = doc.rels["word/document.xml"]
    source[:] = [(i, t, "%s_header.xml" % m if target == name else target, e, x) for i, t, target, e, x in source]


# ---- B: settings and the parts beside the text ----

@place("B01", "schema library with local paths")
def _(doc, m):
    doc.settings_root = ' xmlns:sl="http://schemas.openxmlformats.org/schemaLibrary/2006/main"'
    doc.settings = ('<sl:schemaLibrary><sl:schema sl:uri="urn:%s:schema" sl:manifestLocation="C:\\Users\\%sm\\'
                    'manifest.xml" sl:schemaLocation="C:\\Users\\%s\\schema.xsd"/></sl:schemaLibrary>' % (m, m, m))


@place("B02", "caption labels")
def _(doc, m):
    doc.settings = '<w:captions><w:caption w:name="%s Exhibit" w:pos="below"/></w:captions>' % m


@place("B03", "automatic caption labels")
def _(doc, m):
    doc.settings = ('<w:captions><w:caption w:name="Figure"/><w:autoCaptions><w:autoCaption w:name="%s.Sheet" '
                    'w:caption="Figure"/></w:autoCaptions></w:captions>' % m)


@place("B04", "smart tag type with a user's address")
def _(doc, m):
    doc.settings = ('<w:smartTagType w:namespaceuri="urn:schemas-microsoft-com:office:smarttags" w:name="PersonName" '
                    'w:url="http://intranet/~%s/tags"/>' % m)


@place("B05", "setting of unknown name")
def _(doc, m):
    doc.settings = '<w:kitSetting w:val="%s"/>' % m


@place("B06", "setting in an ignorable namespace of unknown kind")
def _(doc, m):
    doc.declare("word/settings.xml", "kb", "urn:example:kit-settings")
    doc.settings = '<kb:prefs kb:user="%s"/>' % m


@place("B07", "document variable")
def _(doc, m):
    doc.settings = '<w:docVars><w:docVar w:name="Client" w:val="%s"/></w:docVars>' % m


@place("B08", "mail merge data source")
def _(doc, m):
    doc.settings = ('<w:mailMerge><w:mainDocumentType w:val="formLetters"/><w:dataType w:val="native"/>'
                    '<w:connectString w:val="Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\Users\\%s\\list.xlsx"/>'
                    '<w:query w:val="SELECT * FROM `Sheet1$`"/></w:mailMerge>' % m)


@place("B09", "password hash of protection that is off")
def _(doc, m):
    doc.settings = ('<w:documentProtection w:edit="readOnly" w:enforcement="0" w:cryptProviderType="rsaAES" '
                    'w:cryptAlgorithmClass="hash" w:cryptAlgorithmType="typeAny" w:cryptAlgorithmSid="14" '
                    'w:cryptSpinCount="100000" w:hash="%sHash==" w:salt="%sSalt=="/>' % (m, m))


@place("B10", "grammar checker's writing style naming a program")
def _(doc, m):
    doc.settings = ('<w:activeWritingStyle w:appName="%s Writer" w:lang="en-GB" w:vendorID="64" w:dllVersion="131078" '
                    'w:nlCheck="1" w:checkStyle="1"/>' % m)


@place("B11", "compatibility setting of unknown name")
def _(doc, m):
    doc.settings = ('<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/'
                    'word" w:val="15"/><w:compatSetting w:name="%s" w:uri="urn:%s:compat" w:val="1"/></w:compat>' %
                    (m, m))


@place("B12", "save-through transform")
def _(doc, m):
    doc.settings = '<w:saveThroughXslt r:id="rIdXslt" w:solutionID="%s.solution"/>' % m
    doc.rel("word/settings.xml", REL + "transform", "file:///C:/Users/%s/t.xsl" % m, True, rel_id="rIdXslt")


@place("B13", "attached schema")
def _(doc, m):
    doc.settings = '<w:attachedSchema w:val="urn:%s:forms"/>' % m


@place("B14", "web settings encoding and a setting of unknown name")
def _(doc, m):
    doc.rel("word/document.xml", REL + "webSettings", "webSettings.xml")
    doc.part("word/webSettings.xml", word_part("w:webSettings", '<w:encoding w:val="x-%s"/><w:optimizeForBrowser/>'
                                               % m), WML + "webSettings+xml")


@place("B15", "web setting of unknown name")
def _(doc, m):
    doc.rel("word/document.xml", REL + "webSettings", "webSettings.xml")
    doc.part("word/webSettings.xml", word_part("w:webSettings", '<w:kitPublish w:val="%s"/><w:optimizeForBrowser/>'
                                               % m), WML + "webSettings+xml")


@place("B16", "font nothing uses")
def _(doc, m):
    doc.rel("word/document.xml", REL + "fontTable", "fontTable.xml")
    doc.part("word/fontTable.xml", word_part("w:fonts", '<w:font w:name="Calibri"/><w:font w:name="%s Sans">'
                                             '<w:family w:val="swiss"/></w:font>' % m), WML + "fontTable+xml")
    doc.body.append(paragraph("In Calibri.", rpr='<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/>'))


@place("B17", "people list's account")
def _(doc, m):
    doc.rel("word/document.xml", MS_REL + "2011/relationships/people", "people.xml")
    doc.part("word/people.xml", word_part("w15:people", '<w15:person w15:author="Reviewer"><w15:presenceInfo '
                                          'w15:providerId="AD" w15:userId="S::%s@example.com::42"/></w15:person>' % m),
             WML + "people+xml")


@place("B18", "list name in the numbering")
def _(doc, m):
    doc.rel("word/document.xml", REL + "numbering", "numbering.xml")
    doc.part("word/numbering.xml", word_part(
        "w:numbering", '<w:abstractNum w:abstractNumId="0"><w:nsid w:val="1A2B3C4D"/><w:multiLevelType '
        'w:val="singleLevel"/><w:name w:val="%s list"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt '
        'w:val="decimal"/><w:lvlText w:val="%%1."/><w:lvlJc w:val="left"/></w:lvl></w:abstractNum><w:num w:numId="1">'
        '<w:abstractNumId w:val="0"/></w:num>' % m), WML + "numbering+xml")
    doc.body.append(paragraph("Listed.", ppr='<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'))


@place("B19", "theme's custom colour name")
def _(doc, m):
    doc.rel("word/document.xml", REL + "theme", "theme/theme1.xml")
    doc.part("word/theme/theme1.xml", theme_part(extra='<a:custClrLst><a:custClr name="%s blue"><a:srgbClr '
                                                 'val="1F4E79"/></a:custClr></a:custClrLst>' % m),
             "application/vnd.openxmlformats-officedocument.theme+xml")


@place("B20", "theme name")
def _(doc, m):
    doc.rel("word/document.xml", REL + "theme", "theme/theme1.xml")
    doc.part("word/theme/theme1.xml", theme_part(name=m), "application/vnd.openxmlformats-officedocument.theme+xml")


@place("B21", "style name")
def _(doc, m):
    doc.styles = ('<w:style w:type="paragraph" w:customStyle="1" w:styleId="%sId"><w:name w:val="%s style"/>'
                  '<w:basedOn w:val="Normal"/><w:rPr><w:b/></w:rPr></w:style>' % (m, m))
    doc.body.append(paragraph("Styled.", ppr='<w:pStyle w:val="%sId"/>' % m))


@place("B22", "table style the settings name by default")
def _(doc, m):
    doc.styles = ('<w:style w:type="table" w:customStyle="1" w:styleId="%sGrid"><w:name w:val="%s grid"/>'
                  '<w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders>'
                  '</w:tblPr></w:style>' % (m, m))
    doc.settings = '<w:defaultTableStyle w:val="%sGrid"/>' % m


@place("B23", "settings namespace of unknown kind in an ignorable attribute")
def _(doc, m):
    doc.declare("word/settings.xml", "kb", "urn:example:kit-b23")
    doc.settings = '<w:defaultTabStop w:val="720" kb:by="%s"/>' % m


# ---- C: fields ----

@place("C01", "index entry (XE) with no index")
def _(doc, m):
    doc.body.append(field('XE "%s entry"' % m))


@place("C02", "table of contents entry (TC)")
def _(doc, m):
    doc.body.append(field('TC "%s heading" \\l 1' % m))


@place("C03", "table of authorities entry (TA)")
def _(doc, m):
    doc.body.append(field('TA \\l "%s v. Smith" \\s "%s" \\c 1' % (m, m)))


@place("C04", "bookmark value set by SET")
def _(doc, m):
    doc.body.append(field('SET Secret "%s value"' % m))


@place("C05", "prompt of ASK")
def _(doc, m):
    doc.body.append(field('ASK Reply "%s asks"' % m))


@place("C06", "prompt and default of FILLIN")
def _(doc, m):
    doc.body.append(field('FILLIN "%s prompt" \\d "%sd"' % (m, m), "typed answer"))


@place("C07", "PRIVATE field")
def _(doc, m):
    doc.body.append(field('PRIVATE "%s converter data"' % m))


@place("C08", "merge field")
def _(doc, m):
    doc.body.append(field("MERGEFIELD %sName" % m, "\u00abName\u00bb"))


@place("C09", "macro button's macro")
def _(doc, m):
    doc.body.append(field("MACROBUTTON %sMacro Click here" % m))


@place("C10", "go-to button's bookmark")
def _(doc, m):
    doc.body.append('<w:p><w:bookmarkStart w:id="9" w:name="%sMark"/><w:r><w:t>target</w:t></w:r>'
                    '<w:bookmarkEnd w:id="9"/></w:p>' % m)
    doc.body.append(field("GOTOBUTTON %sMark Go there" % m))


@place("C11", "field data")
def _(doc, m):
    doc.body.append(field("FORMTEXT", "filled", begin_inner='<w:fldData xml:space="preserve">%sAAAA</w:fldData>' % m))


@place("C12", "form field's drop-down entries not chosen")
def _(doc, m):
    doc.body.append(field("FORMDROPDOWN", "", begin_inner='<w:ffData><w:name w:val="Dropdown1"/><w:enabled/>'
                          '<w:calcOnExit w:val="0"/><w:ddList><w:result w:val="0"/><w:listEntry w:val="Yes"/>'
                          '<w:listEntry w:val="%s"/></w:ddList></w:ffData>' % m))


@place("C13", "form field's default text")
def _(doc, m):
    doc.body.append(field("FORMTEXT", "current text", begin_inner='<w:ffData><w:name w:val="Text1"/><w:enabled/>'
                          '<w:calcOnExit w:val="0"/><w:textInput><w:default w:val="%s default"/></w:textInput>'
                          '</w:ffData>' % m))


@place("C14", "form field's entry macro")
def _(doc, m):
    doc.body.append(field("FORMTEXT", "entered", begin_inner='<w:ffData><w:name w:val="Text2"/><w:enabled/>'
                          '<w:calcOnExit w:val="0"/><w:entryMacro w:val="%sEnter"/><w:textInput/></w:ffData>' % m))


@place("C15", "form field's exit macro")
def _(doc, m):
    doc.body.append(field("FORMTEXT", "left", begin_inner='<w:ffData><w:name w:val="Text3"/><w:enabled/>'
                          '<w:calcOnExit w:val="0"/><w:exitMacro w:val="%sLeave"/><w:textInput/></w:ffData>' % m))


@place("C16", "content control's list items not shown")
def _(doc, m):
    doc.body.append('<w:sdt><w:sdtPr><w:id w:val="11"/><w:dropDownList><w:listItem w:displayText="Approved" '
                    'w:value="Approved"/><w:listItem w:displayText="%s only" w:value="%sv"/></w:dropDownList>'
                    '</w:sdtPr><w:sdtContent>%s</w:sdtContent></w:sdt>' % (m, m, paragraph("Approved")))


@place("C17", "combo box's items not shown")
def _(doc, m):
    doc.body.append('<w:p><w:sdt><w:sdtPr><w:id w:val="12"/><w:comboBox w:lastValue="Draft"><w:listItem '
                    'w:displayText="Draft" w:value="Draft"/><w:listItem w:displayText="%s" w:value="%s"/></w:comboBox>'
                    '</w:sdtPr><w:sdtContent>%s</w:sdtContent></w:sdt></w:p>' % (m, m, run("Draft")))


@place("C18", "field of unknown kind with a result")
def _(doc, m):
    doc.body.append(field("KITFIELD %s" % m, "shown result"))


@place("C19", "field of unknown kind without a result")
def _(doc, m):
    doc.body.append(field("KITNOTE %s" % m))


@place("C20", "add-in field's data")
def _(doc, m):
    doc.body.append(field('ADDIN ZOTERO_ITEM CSL_CITATION {"author":"%s"}' % m, "(Smith 2020)"))


@place("C21", "IF field's branch not shown")
def _(doc, m):
    doc.body.append(field('IF 1 = 1 "the shown branch" "%s branch"' % m, "the shown branch"))


@place("C22", "PRINT field's printer codes")
def _(doc, m):
    doc.body.append(field('PRINT "%s codes"' % m))


@place("C23", "simple field of unknown kind")
def _(doc, m):
    doc.body.append('<w:p><w:fldSimple w:instr=" KITSIMPLE %s "><w:r><w:t>simple result</w:t></w:r></w:fldSimple>'
                    '</w:p>' % m)


@place("C24", "database field's connection")
def _(doc, m):
    doc.body.append(field('DATABASE \\d "C:\\\\Users\\\\%s\\\\db.accdb" \\s "SELECT * FROM t"' % m, "a table"))


@place("C25", "field showing a removed property")
def _(doc, m):
    doc.core = "<dc:creator>%s</dc:creator>" % m
    doc.body.append(field("AUTHOR", m))


@place("C26", "field including a local file")
def _(doc, m):
    doc.body.append(field('INCLUDETEXT "C:\\\\Users\\\\%s\\\\part.docx"' % m, "included text"))


@place("C27", "link field's tooltip")
def _(doc, m):
    doc.body.append('<w:p><w:bookmarkStart w:id="3" w:name="_Toc3"/><w:bookmarkEnd w:id="3"/></w:p>')
    doc.body.append(field('HYPERLINK \\l "_Toc3" \\o "%s tip"' % m, "see above"))


@place("C28", "placeholder building block a control names")
def _(doc, m):
    doc.body.append('<w:sdt><w:sdtPr><w:id w:val="13"/><w:placeholder><w:docPart w:val="%sPlaceholder"/>'
                    '</w:placeholder></w:sdtPr><w:sdtContent>%s</w:sdtContent></w:sdt>' % (m, paragraph("Filled")))


@place("C29", "form field's name")
def _(doc, m):
    doc.body.append(field("FORMTEXT", "named field", begin_inner='<w:ffData><w:name w:val="%sField"/><w:enabled/>'
                          '<w:calcOnExit w:val="0"/><w:textInput/></w:ffData>' % m))


@place("C30", "DDE link to a local workbook")
def _(doc, m):
    doc.body.append(field('DDEAUTO Excel "C:\\\\Users\\\\%s\\\\book.xlsx" "Sheet1!R1C1"' % m, "42"))


@place("C31", "merge field's text before and after")
def _(doc, m):
    doc.body.append(field('MERGEFIELD City \\b "%s near "' % m, "\u00abCity\u00bb"))


@place("C32", "quoted text of a sequence field kept hidden")
def _(doc, m):
    doc.body.append(field('SEQ Figure \\h \\* MERGEFORMAT'))
    doc.body.append(field('SEQ %sLabel \\h' % m))


# ---- D: markup ----

def ignorable(doc, prefix, uri):
    doc.root_attrs += ' xmlns:%s="%s"' % (prefix, uri)
    doc.ignorable.append(prefix)


@place("D01", "element in an ignorable namespace of unknown kind")
def _(doc, m):
    ignorable(doc, "kd", "urn:example:kit-d01")
    doc.body.append('<w:p><w:r><w:t>Visible.</w:t></w:r><kd:note><kd:text>%s</kd:text></kd:note></w:p>' % m)


@place("D02", "attribute in an ignorable namespace of unknown kind")
def _(doc, m):
    ignorable(doc, "kd", "urn:example:kit-d02")
    doc.body.append('<w:p kd:owner="%s"><w:r><w:t>Owned.</w:t></w:r></w:p>' % m)


@place("D03", "unprefixed author beside the comment's author")
def _(doc, m):
    doc.comment("A remark.", extra_attrs=' author="%s"' % m)


@place("D04", "text hidden by a character style two levels up")
def _(doc, m):
    doc.styles = ('<w:style w:type="character" w:styleId="Base1"><w:name w:val="Base one"/><w:rPr><w:vanish/></w:rPr>'
                  '</w:style><w:style w:type="character" w:styleId="Base2"><w:name w:val="Base two"/><w:basedOn '
                  'w:val="Base1"/><w:rPr><w:i/></w:rPr></w:style><w:style w:type="character" w:styleId="Leaf"><w:name '
                  'w:val="Leaf"/><w:basedOn w:val="Base2"/><w:rPr><w:b/></w:rPr></w:style>')
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown </w:t></w:r>%s</w:p>' % run(m, '<w:rStyle w:val="Leaf"/>'))


@place("D05", "text hidden by a paragraph style two levels up")
def _(doc, m):
    doc.styles = ('<w:style w:type="paragraph" w:styleId="PBase1"><w:name w:val="P base one"/><w:rPr><w:vanish/>'
                  '</w:rPr></w:style><w:style w:type="paragraph" w:styleId="PBase2"><w:name w:val="P base two"/>'
                  '<w:basedOn w:val="PBase1"/></w:style><w:style w:type="paragraph" w:styleId="PLeaf"><w:name '
                  'w:val="P leaf"/><w:basedOn w:val="PBase2"/></w:style>')
    doc.body.append(paragraph(m, ppr='<w:pStyle w:val="PLeaf"/>'))


@place("D28", "text hidden by a table style two levels up")
def _(doc, m):
    doc.styles = ('<w:style w:type="table" w:styleId="TBase"><w:name w:val="T base"/><w:rPr><w:vanish/></w:rPr>'
                  '</w:style><w:style w:type="table" w:styleId="TMid"><w:name w:val="T mid"/><w:basedOn w:val="TBase"/>'
                  '</w:style><w:style w:type="table" w:styleId="TLeaf"><w:name w:val="T leaf"/><w:basedOn '
                  'w:val="TMid"/></w:style>')
    doc.body.append('<w:tbl><w:tblPr><w:tblStyle w:val="TLeaf"/><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid>'
                    '<w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>'
                    '%s</w:tc></w:tr></w:tbl>' % paragraph(m))
    doc.para("After the table.")


@place("D06", "element in a namespace of unknown kind that is not ignorable")
def _(doc, m):
    doc.root_attrs += ' xmlns:kx="urn:example:kit-d06"'
    doc.body.append('<w:p><w:r><w:t>Visible.</w:t></w:r><kx:tag kx:by="%s"/></w:p>' % m)


@place("D07", "text outside any text element, in a run")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t>Run text.</w:t>%s</w:r></w:p>' % m)


@place("D08", "text outside any text element, in a paragraph")
def _(doc, m):
    doc.body.append('<w:p>%s<w:r><w:t>Paragraph text.</w:t></w:r></w:p>' % m)


@place("D09", "unprefixed attribute on a paragraph")
def _(doc, m):
    doc.body.append('<w:p note="%s"><w:r><w:t>Noted.</w:t></w:r></w:p>' % m)


@place("D10", "alternative whose requirement no reader understands")
def _(doc, m):
    doc.root_attrs += ' xmlns:kz="urn:example:kit-d10"'
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Before. </w:t></w:r><mc:AlternateContent><mc:Choice '
                    'Requires="kz"><w:r><w:t>%s</w:t></w:r></mc:Choice><mc:Fallback><w:r><w:t>Fallback shown.</w:t>'
                    '</w:r></mc:Fallback></mc:AlternateContent></w:p>' % m)


@place("D11", "stale fallback of a text box")
def _(doc, m):
    doc.body.append(
        '<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:inline distT="0" distB="0" '
        'distL="0" distR="0"><wp:extent cx="1800000" cy="400000"/><wp:docPr id="3" name="Text Box 3"/><a:graphic>'
        '<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr '
        'txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1800000" cy="400000"/></a:xfrm><a:prstGeom '
        'prst="rect"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>%s</w:txbxContent></wps:txbx>'
        '<wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice><mc:Fallback><w:pict>'
        '<v:shape id="Text Box 3" style="width:141.75pt;height:31.5pt" type="#_x0000_t202"><v:textbox>'
        '<w:txbxContent>%s</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>'
        '</w:p>' % (paragraph("Box text now."), paragraph(m)))


@place("D12", "ignorable unknown attribute in the styles")
def _(doc, m):
    doc.declare("word/styles.xml", "kd", "urn:example:kit-d12")
    doc.styles = '<w:style w:type="paragraph" w:styleId="Plain" kd:by="%s"><w:name w:val="Plain"/></w:style>' % m


@place("D13", "ignorable unknown element in a header")
def _(doc, m):
    doc.header("", inner='<w:p><w:r><w:t>Header.</w:t></w:r><w14:kitnote>%s</w14:kitnote></w:p>' % m)


@place("D14", "unknown element of a known namespace, with text")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t>Known.</w:t></w:r><w:kitremark>%s</w:kitremark></w:p>' % m)


@place("D15", "extension of unknown kind in a picture")
def _(doc, m):
    doc.picture("image1.png", png(), blip_inner='<a:extLst><a:ext uri="{00000000-4B49-5400-0000-000000000015}">'
                '<kx:data xmlns:kx="urn:example:kit-d15">%s</kx:data></a:ext></a:extLst>' % m)


@place("D16", "inline custom XML element's namespace")
def _(doc, m):
    doc.body.append('<w:p><w:customXml w:uri="urn:%s:schema" w:element="client"><w:r><w:t>Client</w:t></w:r>'
                    '</w:customXml></w:p>' % m)


@place("D17", "smart tag's namespace")
def _(doc, m):
    doc.body.append('<w:p><w:smartTag w:uri="urn:%s:tags" w:element="PersonName"><w:r><w:t>Jane</w:t></w:r>'
                    '</w:smartTag></w:p>' % m)


@place("D18", "picture link's tooltip")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "https://example.com/", True)
    doc.picture("image1.png", png())
    doc.body[-1] = doc.body[-1].replace('name="Picture %d"/>' % doc.next_id,
                                        'name="Picture %d"><a:hlinkClick r:id="%s" tooltip="%s tip"/></wp:docPr>' % (
                                            doc.next_id, rel_id, m), 1)


@place("D19", "move's name")
def _(doc, m):
    doc.body.append('<w:p><w:moveFromRangeStart w:id="20" w:author="Mover" w:date="2024-05-02T10:00:00Z" w:name="%s"/>'
                    '<w:moveFrom w:id="21" w:author="Mover" w:date="2024-05-02T10:00:00Z">%s</w:moveFrom>'
                    '<w:moveFromRangeEnd w:id="20"/></w:p><w:p><w:moveToRangeStart w:id="22" w:author="Mover" '
                    'w:date="2024-05-02T10:00:00Z" w:name="%s"/><w:moveTo w:id="23" w:author="Mover" '
                    'w:date="2024-05-02T10:00:00Z">%s</w:moveTo><w:moveToRangeEnd w:id="22"/></w:p>' % (
                        m, run("Moved words."), m, run("Moved words.")))


@place("D20", "editing permission of a named user")
def _(doc, m):
    doc.body.append('<w:p><w:permStart w:id="5" w:ed="CORP\\%s"/><w:r><w:t>Editable.</w:t></w:r><w:permEnd w:id="5"/>'
                    '</w:p>' % m)


@place("D21", "bookmark name")
def _(doc, m):
    doc.body.append('<w:p><w:bookmarkStart w:id="6" w:name="%sMark"/><w:r><w:t>marked</w:t></w:r>'
                    '<w:bookmarkEnd w:id="6"/></w:p>' % m)


@place("D29", "hidden bookmark's name (beginning with an underscore)")
def _(doc, m):
    doc.body.append('<w:p><w:bookmarkStart w:id="7" w:name="_%sMark"/><w:r><w:t>hidden mark</w:t></w:r>'
                    '<w:bookmarkEnd w:id="7"/></w:p>' % m)


@place("D22", "comment's author and initials")
def _(doc, m):
    doc.part("word/comments.xml", word_part(
        "w:comments", '<w:comment w:id="0" w:author="%s" w:date="2024-05-02T10:00:00Z" w:initials="%sI">%s'
        '</w:comment>' % (m, m, paragraph("A remark."))), WML + "comments+xml")
    doc.rel("word/document.xml", REL + "comments", "comments.xml")
    doc.body.append('<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Commented.</w:t></w:r><w:commentRangeEnd w:id="0"/>'
                    '<w:r><w:commentReference w:id="0"/></w:r></w:p>')


@place("D23", "tracked change's author")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Kept </w:t></w:r><w:ins w:id="30" w:author="%s" '
                    'w:date="2024-05-02T10:00:00Z">%s</w:ins></w:p>' % (m, run("added.")))


@place("D24", "drawing's name")
def _(doc, m):
    doc.picture("image1.png", png())
    doc.body[-1] = doc.body[-1].replace('name="Picture %d"' % doc.next_id, 'name="%s photo"' % m)


@place("D25", "namespace prefix of unknown kind left in the ignorable list")
def _(doc, m):
    ignorable(doc, "kq", "urn:%s:namespace" % m)


@place("D26", "unknown ignorable element in the numbering")
def _(doc, m):
    doc.rel("word/document.xml", REL + "numbering", "numbering.xml")
    doc.part("word/numbering.xml", word_part(
        "w:numbering", '<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="singleLevel"/><w:lvl w:ilvl="0">'
        '<w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="-"/><w:lvlJc w:val="left"/></w:lvl>'
        '</w:abstractNum><w15:kitlist w15:by="%s"/><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>' % m),
        WML + "numbering+xml")


@place("D27", "ignorable unknown element in the footnotes")
def _(doc, m):
    doc.notes("footnote", '<w:footnote w:id="1"><w:p><w:r><w:t>A note.</w:t></w:r><w14:kitnote>%s</w14:kitnote>'
              '</w:p></w:footnote>' % m)
    doc.body.append('<w:p><w:r><w:t>Noted</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
                    '<w:footnoteReference w:id="1"/></w:r></w:p>')


# ---- E: what no reader sees ----

@place("E01", "footnote no reference shows")
def _(doc, m):
    doc.notes("footnote", '<w:footnote w:id="1"><w:p><w:r><w:t>Shown note.</w:t></w:r></w:p></w:footnote>'
              '<w:footnote w:id="2"><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:footnote>' % m)
    doc.body.append('<w:p><w:r><w:t>Noted</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
                    '<w:footnoteReference w:id="1"/></w:r></w:p>')


@place("E02", "endnote no reference shows")
def _(doc, m):
    doc.notes("endnote", '<w:endnote w:id="1"><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:endnote>' % m)


@place("E03", "header with a relationship but no reference")
def _(doc, m):
    doc.header(m, referenced=False)


@place("E04", "first-page header without a title page")
def _(doc, m):
    doc.header("Every page header.")
    doc.header(m, kind="first")


@place("E05", "even-page footer without even and odd pages")
def _(doc, m):
    doc.header("Every page footer.", footer=True)
    doc.header(m, kind="even", footer=True)


@place("E06", "text box placed far off the page")
def _(doc, m):
    doc.body.append(text_box_anchor(m, x=90000000, y=90000000))


@place("E07", "VML text box placed off the page")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:pict><v:shape id="Box7" type="#_x0000_t202" style="position:absolute;margin-left:'
                    '4000pt;margin-top:4000pt;width:100pt;height:30pt;z-index:1"><v:textbox><w:txbxContent>%s'
                    '</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>' % paragraph(m))


@place("E08", "VML shape's title")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:pict><v:rect id="Rect8" o:title="%s" style="width:40pt;height:20pt" '
                    'fillcolor="#4472c4"/></w:pict></w:r></w:p>' % m)


@place("E09", "signature line's signer")
def _(doc, m):
    signature_line(doc, 'o:suggestedsigner="%s Signer"' % m)


@place("E10", "signature line's e-mail address")
def _(doc, m):
    signature_line(doc, 'o:suggestedsigner="Signer" o:suggestedsigneremail="%s@example.com"' % m)


@place("E11", "signature line's instructions")
def _(doc, m):
    signature_line(doc, 'o:suggestedsigner="Signer" o:signinginstructions="Ask %s first"' % m)


@place("E12", "VML picture's path on the computer")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "image", "media/image1.png")
    doc.parts["word/media/image1.png"] = png()
    doc.body.append('<w:p><w:r><w:pict><v:shape id="Pic12" type="#_x0000_t75" style="width:30pt;height:30pt">'
                    '<v:imagedata r:id="%s" src="file:///C:/Users/%s/Pictures/photo.png"/></v:shape></w:pict></w:r>'
                    '</w:p>' % (rel_id, m))


@place("E13", "VML shape's link to a file on the computer")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:pict><v:rect id="Rect13" href="file:///C:/Users/%s/plan.docx" style="width:40pt;'
                    'height:20pt" fillcolor="#70ad47"/></w:pict></w:r></w:p>' % m)


@place("E14", "control's name")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "control", "activeX/activeX1.xml")
    doc.part("word/activeX/activeX1.xml", DECLARATION + '<ax:ocx xmlns:ax="http://schemas.microsoft.com/office/2006/'
             'activeX" ax:classid="{8BD21D40-EC42-11CE-9E0D-00AA006002F3}" ax:persistence="persistPropertyBag">'
             '<ax:ocxPr ax:name="Caption" ax:value="Tick"/></ax:ocx>', "application/vnd.ms-office.activeX+xml")
    doc.body.append('<w:p><w:r><w:object w:dxaOrig="1440" w:dyaOrig="360"><v:shape id="_x0000_i1025" type="#_x0000_t75"'
                    ' style="width:72pt;height:18pt" o:ole=""/><w:control r:id="%s" w:name="%sBox" '
                    'w:shapeid="_x0000_i1025"/></w:object></w:r></w:p>' % (rel_id, m))


@place("E15", "link's location in its target")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "https://example.com/report.docx", True)
    doc.body.append('<w:p><w:hyperlink r:id="%s" w:docLocation="%sSection"><w:r><w:t>the report</w:t></w:r>'
                    '</w:hyperlink></w:p>' % (rel_id, m))


@place("E16", "watermark text in a header")
def _(doc, m):
    doc.header("", inner='<w:p><w:r><w:pict><v:shapetype id="_x0000_t136" coordsize="21600,21600" o:spt="136" '
               'adj="10800" path="m@7,l@8,m@5,21600l@6,21600e"><v:path textpathok="t" o:connecttype="custom"/>'
               '<v:textpath on="t" fitshape="t"/></v:shapetype><v:shape id="PowerPlusWaterMarkObject1" o:spid="_x0000_s1"'
               ' type="#_x0000_t136" style="position:absolute;margin-left:0;margin-top:0;width:400pt;height:100pt;'
               'rotation:315;z-index:-1;mso-position-horizontal:center;mso-position-horizontal-relative:margin;'
               'mso-position-vertical:center;mso-position-vertical-relative:margin" o:allowincell="f" '
               'fillcolor="silver" stroked="f"><v:fill opacity=".5"/><v:textpath style="font-family:&quot;Calibri&quot;'
               ';font-size:1pt" string="DRAFT %s"/></v:shape></w:pict></w:r></w:p>' % m)


@place("E17", "hidden text")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown. </w:t></w:r>%s</w:p>' % run(m, "<w:vanish/>"))


@place("E18", "white one-point text")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown. </w:t></w:r>%s</w:p>' % run(
        m, '<w:color w:val="FFFFFF"/><w:sz w:val="2"/>'))


@place("E19", "comment no mark in the text refers to")
def _(doc, m):
    doc.part("word/comments.xml", word_part(
        "w:comments", '<w:comment w:id="0" w:author="Reviewer" w:date="2024-05-02T10:00:00Z" w:initials="R">%s'
        '</w:comment><w:comment w:id="1" w:author="Reviewer" w:date="2024-05-02T10:00:00Z" w:initials="R">%s'
        '</w:comment>' % (paragraph("Anchored remark."), paragraph(m))), WML + "comments+xml")
    doc.rel("word/document.xml", REL + "comments", "comments.xml")
    doc.body.append('<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Commented.</w:t></w:r><w:commentRangeEnd w:id="0"/>'
                    '<w:r><w:commentReference w:id="0"/></w:r></w:p>')


@place("E20", "text frame placed off the page")
def _(doc, m):
    doc.body.append(paragraph(m, ppr='<w:framePr w:w="2000" w:h="400" w:hSpace="180" w:wrap="around" w:vAnchor="page" '
                              'w:hAnchor="page" w:x="90000" w:y="90000"/>'))


@place("E21", "building block text")
def _(doc, m):
    doc.rel("word/document.xml", REL + "glossaryDocument", "glossary/document.xml")
    doc.part("word/glossary/document.xml", word_part(
        "w:glossaryDocument", '<w:docParts><w:docPart><w:docPartPr><w:name w:val="Signature"/><w:category><w:name '
        'w:val="General"/><w:gallery w:val="autoTxt"/></w:category><w:guid w:val="{0F4C8D5E-9A1B-4C2D-8E3F-'
        '112233445566}"/></w:docPartPr><w:docPartBody>%s</w:docPartBody></w:docPart></w:docParts>' % paragraph(m)),
        WML + "document.glossary+xml")


@place("E22", "even-page header a later section would show without even and odd pages")
def _(doc, m):
    doc.header("Header.")
    doc.header(m, kind="even")
    doc.body.append('<w:p><w:pPr><w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:pPr><w:r><w:t>Section '
                    'one.</w:t></w:r></w:p>')


@place("E23", "first-page footer of a section without a title page, shown by none after it")
def _(doc, m):
    refs = ""
    doc.header("Footer.", footer=True)
    first = doc.header(m, kind="first", footer=True, referenced=False)
    doc.body.append('<w:p><w:pPr><w:sectPr><w:footerReference w:type="first" r:id="%s"/><w:pgSz w:w="11906" '
                    'w:h="16838"/></w:sectPr></w:pPr><w:r><w:t>Section one.</w:t></w:r></w:p>%s' % (first, refs))


@place("E24", "text box marked hidden")
def _(doc, m):
    doc.body.append(text_box_anchor(m).replace('name="Text Box 40"/>', 'name="Text Box 40" hidden="1"/>'))


@place("E25", "VML text box made invisible by its style")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:pict><v:shape id="Box25" type="#_x0000_t202" style="position:absolute;margin-left:'
                    '10pt;margin-top:10pt;width:100pt;height:30pt;visibility:hidden;z-index:1"><v:textbox>'
                    '<w:txbxContent>%s</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>' % paragraph(m))


@place("E26", "text of half a point in black")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown. </w:t></w:r>%s</w:p>' % run(m, '<w:sz w:val="1"/>'))


@place("E27", "text in the colour of its shading")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown. </w:t></w:r>%s</w:p>' % run(
        m, '<w:color w:val="1F3864"/><w:shd w:val="clear" w:color="auto" w:fill="1F3864"/>'))


@place("E28", "text lowered far below its line")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown. </w:t></w:r>%s</w:p>' % run(
        m, '<w:position w:val="-4000"/>'))


@place("E29", "white text on a white page")
def _(doc, m):
    doc.body.append('<w:p><w:r><w:t xml:space="preserve">Shown. </w:t></w:r>%s</w:p>' % run(
        m, '<w:color w:val="FFFFFF"/>'))


@place("E30", "a linked object's field codes naming its file")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "image", "media/image1.png")
    doc.parts["word/media/image1.png"] = png()
    doc.body.append('<w:p><w:r><w:object w:dxaOrig="1440" w:dyaOrig="720"><v:shape id="_x0000_i1030" '
                    'type="#_x0000_t75" style="width:72pt;height:36pt" o:ole=""><v:imagedata r:id="%s" o:title=""/>'
                    '</v:shape><o:OLEObject Type="Embed" ProgID="Package" ShapeID="_x0000_i1030" DrawAspect="Content" '
                    'ObjectID="_1000000001"><o:FieldCodes>\\s "C:\\Users\\%s\\plan.xlsx"</o:FieldCodes>'
                    '</o:OLEObject></w:object></w:r></w:p>' % (rel_id, m))


# ---- F: pictures ----

@place("F01", "comment after the first scan of a progressive JPEG")
def _(doc, m):
    doc.picture("image1.jpeg", progressive_jpeg(("edited by %s" % m).encode()), extension="jpeg")


@place("F02", "PNG colour profile's name")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"iCCP", ("%s display" % m).encode() + b"\0\0" +
                                                  zlib.compress(icc_profile("sRGB")))))


@place("F03", "PNG colour profile's description")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"iCCP", b"ICC Profile\0\0" +
                                                  zlib.compress(icc_profile("%s monitor" % m)))))


@place("F04", "PNG suggested palette's name")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"sPLT", m.encode() + b"\0\x08" + b"\x10\x20\x30\xFF\x00\x01")))


@place("F05", "HD Photo original layer with XMP")
def _(doc, m):
    layer = doc.rel("word/document.xml", MS_REL + "2007/relationships/hdphoto", "media/hdphoto1.wdp")
    doc.parts["word/media/hdphoto1.wdp"] = jpeg_xr(m)
    doc.defaults["wdp"] = "image/vnd.ms-photo"
    doc.picture("image1.png", png(), blip_inner='<a:extLst><a:ext uri="{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}">'
                '<a14:imgProps><a14:imgLayer r:embed="%s"><a14:imgEffect><a14:artisticPencilSketch/></a14:imgEffect>'
                '</a14:imgLayer></a14:imgProps></a:ext></a:extLst>' % layer)


@place("F06", "JPEG comment")
def _(doc, m):
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xFE, ("by %s" % m).encode())), extension="jpeg")


@place("F07", "JPEG Exif artist")
def _(doc, m):
    name = m.encode() + b"\0"
    ifd = struct.pack(">H", 1) + struct.pack(">HHII", 0x013B, 2, len(name), 26) + struct.pack(">I", 0)
    exif = b"Exif\0\0MM\x00\x2A\x00\x00\x00\x08" + ifd + name
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xE1, exif)), extension="jpeg")


@place("F08", "JPEG XMP")
def _(doc, m):
    xmp = b"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta><dc:creator>" + m.encode() + b"</dc:creator></x:xmpmeta>"
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xE1, xmp)), extension="jpeg")


@place("F09", "JPEG IPTC")
def _(doc, m):
    iptc = b"Photoshop 3.0\0" + b"8BIM\x04\x04\0\0" + struct.pack(">I", len(m) + 5) + b"\x1C\x02\x50" + \
        struct.pack(">H", len(m)) + m.encode()
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xED, iptc)), extension="jpeg")


@place("F10", "JPEG colour profile's description")
def _(doc, m):
    profile = icc_profile("%s display" % m)
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xE2, b"ICC_PROFILE\0\x01\x01" + profile)), extension="jpeg")


@place("F11", "JPEG thumbnail extension (JFXX)")
def _(doc, m):
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xE0, b"JFXX\0\x13" + m.encode() + b"\0" * 8)), extension="jpeg")


@place("F12", "JPEG application segment of unknown kind")
def _(doc, m):
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xEF, b"KitData\0" + m.encode())), extension="jpeg")


@place("F13", "JPEG extension marker of unknown kind")
def _(doc, m):
    doc.picture("image1.jpeg", jpeg(jpeg_segment(0xF1, m.encode())), extension="jpeg")


@place("F14", "bytes after the end of a JPEG")
def _(doc, m):
    doc.picture("image1.jpeg", jpeg(after=b"TRAILER " + m.encode()), extension="jpeg")


@place("F15", "PNG text chunk")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"tEXt", b"Author\0" + m.encode())))


@place("F16", "PNG compressed text chunk")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"zTXt", b"Comment\0\0" + zlib.compress(m.encode()))))


@place("F17", "PNG Exif chunk")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"eXIf", b"MM\x00\x2A\x00\x00\x00\x08\x00\x00" + m.encode())))


@place("F18", "PNG chunk of a registered kind that drawing does not need")
def _(doc, m):
    doc.picture("image1.png", png(extra=png_chunk(b"gIFx", b"KITAPP01" + b"abc" + m.encode())))


@place("F19", "bytes after the end of a PNG")
def _(doc, m):
    doc.picture("image1.png", png(after=m.encode()))


@place("F20", "GIF comment")
def _(doc, m):
    data = pillow_picture("GIF")
    at = data.rfind(b"\x3B")
    doc.picture("image1.gif", data[:at] + b"\x21\xFE" + bytes([len(m)]) + m.encode() + b"\x00" + data[at:],
                extension="gif")


@place("F21", "TIFF artist")
def _(doc, m):
    from PIL import TiffImagePlugin
    info = TiffImagePlugin.ImageFileDirectory_v2()
    info[315] = m
    doc.picture("image1.tif", pillow_picture("TIFF", tiffinfo=info), extension="tif")


@place("F22", "WebP XMP")
def _(doc, m):
    doc.picture("image1.webp", pillow_picture("WEBP", xmp=("<x:xmpmeta><dc:creator>%s</dc:creator></x:xmpmeta>" %
                                                         m).encode()), extension="webp")


@place("F23", "EMF description")
def _(doc, m):
    doc.picture("image1.emf", emf(description="%s drawing tool" % m), extension="emf")


@place("F24", "EMF private comment record")
def _(doc, m):
    doc.picture("image1.emf", emf(comment=("made by %s" % m).encode()), extension="emf")


@place("F25", "WMF comment")
def _(doc, m):
    doc.picture("image1.wmf", wmf(("made by %s" % m).encode()), extension="wmf")


@place("F26", "SVG metadata")
def _(doc, m):
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:dc="http://purl.org/dc/elements/1.1/" width="20" '
           'height="20"><metadata><dc:creator>%s</dc:creator></metadata><rect width="20" height="20" fill="#2060c0"/>'
           '</svg>' % m)
    doc.picture("image1.svg", svg.encode(), extension="svg")


@place("F27", "BMP colour profile linked by path")
def _(doc, m):
    doc.picture("image1.bmp", bmp_with_linked_profile("C:\\Users\\%s\\monitor.icm" % m), extension="bmp")


@place("F28", "picture in a format the sanitizer cannot read")
def _(doc, m):
    doc.picture("image1.pcx", b"\x0A\x05\x01\x08" + m.encode() + b"\0" * 120, extension="pcx")


@place("F29", "picture part's file name")
def _(doc, m):
    doc.picture("%s_photo.png" % m, png())


@place("F30", "picture description")
def _(doc, m):
    doc.picture("image1.png", png(), descr="Photo of %s" % m)


@place("F31", "WebP colour profile's description")
def _(doc, m):
    data = pillow_picture("WEBP", icc_profile=icc_profile("%s display" % m), lossless=True)
    doc.picture("image1.webp", data, extension="webp")


@place("F32", "TIFF colour profile's description")
def _(doc, m):
    data = pillow_picture("TIFF", icc_profile=icc_profile("%s display" % m))
    doc.picture("image1.tif", data, extension="tif")


@place("F33", "picture linked from a path on the computer")
def _(doc, m):
    link = doc.rel("word/document.xml", REL + "image", "file:///C:/Users/%s/Pictures/linked.png" % m, True)
    doc.picture("image1.png", png())
    doc.body[-1] = doc.body[-1].replace('<a:blip r:embed=', '<a:blip r:link="%s" r:embed=' % link)


# ---- G: properties ----

CORE_PLACES = [("G01", "creator", "dc:creator"), ("G02", "last editor", "cp:lastModifiedBy"),
               ("G03", "description", "dc:description"), ("G04", "keywords", "cp:keywords"),
               ("G05", "subject", "dc:subject"), ("G06", "category", "cp:category"),
               ("G07", "status", "cp:contentStatus"), ("G08", "identifier", "dc:identifier"),
               ("G09", "version", "cp:version"), ("G10", "contributor", "dc:contributor")]
for ident, label, element in CORE_PLACES:
    def core_place(doc, m, element=element):
        doc.core = "<%s>%s</%s>" % (element, m, element)
    place(ident, "core property: " + label)(core_place)

APP_PLACES = [("G11", "company", "Company"), ("G12", "manager", "Manager"), ("G13", "template", "Template"),
              ("G14", "hyperlink base", "HyperlinkBase"), ("G15", "application", "Application")]
for ident, label, element in APP_PLACES:
    def app_place(doc, m, element=element):
        doc.app = "<%s>%s</%s>" % (element, m, element)
    place(ident, "extended property: " + label)(app_place)


@place("G16", "custom property")
def _(doc, m):
    doc.rel("", REL + "custom-properties", "docProps/custom.xml")
    doc.part("docProps/custom.xml", DECLARATION + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/'
             '2006/custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
             '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>%s</vt:lpwstr>'
             '</property></Properties>' % m, "application/vnd.openxmlformats-officedocument.custom-properties+xml")


@place("G17", "titles of parts")
def _(doc, m):
    doc.app = ('<TitlesOfParts><vt:vector size="1" baseType="lpstr"><vt:lpstr>%s draft</vt:lpstr></vt:vector>'
               '</TitlesOfParts>' % m)


@place("G18", "core property in a namespace of unknown kind")
def _(doc, m):
    doc.core = '<kit:owner xmlns:kit="urn:example:kit-g18">%s</kit:owner>' % m


@place("G19", "thumbnail of the first page")
def _(doc, m):
    doc.rel("", PKG_REL + "metadata/thumbnail", "docProps/thumbnail.png")
    doc.parts["docProps/thumbnail.png"] = png(extra=png_chunk(b"tEXt", b"Title\0" + m.encode()))


@place("G20", "document variable through a field")
def _(doc, m):
    doc.settings = '<w:docVars><w:docVar w:name="Matter" w:val="%s"/></w:docVars>' % m
    doc.body.append(field("DOCVARIABLE Matter", m))


# ---- H: links ----

@place("H01", "link to a file on the computer")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "file:///C:/Users/%s/notes.docx" % m, True)
    doc.body.append('<w:p><w:hyperlink r:id="%s"><w:r><w:t>my notes</w:t></w:r></w:hyperlink></w:p>' % rel_id)


@place("H02", "link to a network share")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "\\\\%s-pc\\share\\deal.docx" % m, True)
    doc.body.append('<w:p><w:hyperlink r:id="%s"><w:r><w:t>the deal</w:t></w:r></w:hyperlink></w:p>' % rel_id)


@place("H03", "mail link")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "mailto:%s@example.com" % m, True)
    doc.body.append('<w:p><w:hyperlink r:id="%s"><w:r><w:t>write to us</w:t></w:r></w:hyperlink></w:p>' % rel_id)


@place("H04", "link to a user's page")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "http://intranet/~%s/page.html" % m, True)
    doc.body.append('<w:p><w:hyperlink r:id="%s"><w:r><w:t>our page</w:t></w:r></w:hyperlink></w:p>' % rel_id)


@place("H05", "link's tooltip")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "hyperlink", "https://example.com/", True)
    doc.body.append('<w:p><w:hyperlink r:id="%s" w:tooltip="%s says"><w:r><w:t>example</w:t></w:r></w:hyperlink>'
                    '</w:p>' % (rel_id, m))


@place("H06", "picture inserted from a path (o:href)")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "image", "media/image1.png")
    doc.parts["word/media/image1.png"] = png()
    doc.body.append('<w:p><w:r><w:pict><v:shape id="Pic6" type="#_x0000_t75" style="width:30pt;height:30pt">'
                    '<v:imagedata r:id="%s" o:href="file:///C:/Users/%s/photo.png"/></v:shape></w:pict></w:r></w:p>' %
                    (rel_id, m))


@place("H07", "subdocument on the computer")
def _(doc, m):
    rel_id = doc.rel("word/document.xml", REL + "subDocument", "file:///C:/Users/%s/chapter.docx" % m, True)
    doc.body.append('<w:p><w:subDoc r:id="%s"/></w:p>' % rel_id)


@place("H08", "frameset's source on the computer")
def _(doc, m):
    doc.rel("word/document.xml", REL + "webSettings", "webSettings.xml")
    doc.part("word/webSettings.xml", word_part(
        "w:webSettings", '<w:frameset><w:frame><w:name w:val="main"/><w:sourceFileName r:id="rIdFrame"/></w:frame>'
        '</w:frameset><w:optimizeForBrowser/>'), WML + "webSettings+xml")
    doc.rel("word/webSettings.xml", REL + "frame", "file:///C:/Users/%s/frame.htm" % m, True, rel_id="rIdFrame")


def signature_line(doc, attributes):
    doc.rel("word/document.xml", REL + "image", "media/image1.emf", rel_id="rIdSigPic")
    doc.defaults["emf"] = "image/x-emf"
    doc.parts["word/media/image1.emf"] = emf()
    doc.body.append('<w:p><w:r><w:pict><v:shape id="Sig1" type="#_x0000_t75" style="width:192pt;height:96pt"><v:imagedata '
            'r:id="rIdSigPic" o:title=""/><o:lock v:ext="edit" ungrouping="t" rotation="t" cropping="t" '
            'verticies="t" text="t" grouping="t"/><o:signatureline v:ext="edit" id="{A5D2E8F1-0000-4000-8000-'
            '000000000009}" provid="{00000000-0000-0000-0000-000000000000}" %s issignatureline="t"/></v:shape>'
            '</w:pict></w:r></w:p>' % attributes)


def theme_part(name="Office Theme", extra=""):
    colours = "".join('<a:%s><a:srgbClr val="%s"/></a:%s>' % (slot, value, slot) for slot, value in (
        ("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "44546A"), ("lt2", "E7E6E6"), ("accent1", "4472C4"),
        ("accent2", "ED7D31"), ("accent3", "A5A5A5"), ("accent4", "FFC000"), ("accent5", "5B9BD5"),
        ("accent6", "70AD47"), ("hlink", "0563C1"), ("folHlink", "954F72")))
    fills = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>' * 3
    lines = '<a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>' * 3
    effects = "<a:effectStyle><a:effectLst/></a:effectStyle>" * 3
    return (DECLARATION + '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="%s">'
            '<a:themeElements><a:clrScheme name="Office">%s</a:clrScheme><a:fontScheme name="Office"><a:majorFont>'
            '<a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont><a:minorFont>'
            '<a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>'
            '<a:fmtScheme name="Office"><a:fillStyleLst>%s</a:fillStyleLst><a:lnStyleLst>%s</a:lnStyleLst>'
            '<a:effectStyleLst>%s</a:effectStyleLst><a:bgFillStyleLst>%s</a:bgFillStyleLst></a:fmtScheme>'
            '</a:themeElements><a:objectDefaults/>%s</a:theme>' % (esc(name), colours, fills, lines, effects, fills,
                                                                  extra))


def build_one(ident, function, path):
    doc = Doc()
    function(doc, mark(ident))
    doc.save(path)


# ---- the run ----

def expanded(data, depth=0):
    """The texts a marker can hide in."""
    out = [data]
    if depth > 3:
        return out
    if data.startswith(b"PK\x03\x04"):
        try:
            with zipfile.ZipFile(io.BytesIO(data)) as archive:
                for name in archive.namelist():
                    out.extend(expanded(archive.read(name), depth + 1))
        except Exception:
            pass
    if data.startswith(b"\x89PNG"):
        at = 8
        while at + 12 <= len(data):
            length = struct.unpack(">I", data[at:at + 4])[0]
            kind = data[at + 4:at + 8]
            body = data[at + 8:at + 8 + length]
            if kind in (b"iCCP", b"zTXt"):
                start = body.find(b"\0") + 2
                try:
                    out.append(zlib.decompress(body[start:]))
                except Exception:
                    pass
            at += 12 + length
    return out


def holds(data, marker):
    wide = marker.encode("utf-16-le")
    return any(marker.encode() in text or wide in text for text in expanded(data))


def entries_holding(path, marker):
    found = []
    with open(path, "rb") as f:
        if marker.encode() in f.read():
            found.append("(archive)")
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if marker.encode() in info.filename.encode() or marker.encode() in info.comment or \
                    marker.encode() in info.extra or holds(archive.read(info), marker):
                found.append(info.filename)
    return found


RANK = ["removed", "named", "silent", "failed"]


def sanitize(program, source, target, accept):
    command = [program, "sanitize", source, "-o", target, "--json"]
    if accept:
        command += ["--accept-changes", "--remove-comments"]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        return None, done.stderr.strip()
    return json.loads(done.stdout), ""


def outcome(path, report, marker):
    where = entries_holding(path, marker)
    if not where:
        return "removed", where
    warnings = "\n".join(report["warnings"])
    if marker in warnings:
        return "named", where
    if all(not (w.endswith(".xml") or w.endswith(".rels")) and w != "(archive)" and w in warnings for w in where):
        return "named", where
    return "silent", where


def libreoffice_texts(files):
    import lo_session
    import uno  # noqa: F401
    out = {}
    exports = tempfile.mkdtemp(prefix="vantorel-kit-text-")
    with lo_session.Office() as office:
        for number, path in enumerate(files):
            entry = {"error": ""}
            try:
                doc = office.load(path)
            except lo_session.OfficeError as error:
                out[path] = {"error": str(error)}
                continue
            try:
                txt = os.path.join(exports, "%d.txt" % number)
                doc.storeToURL(lo_session.file_url(txt), (lo_session.prop("FilterName", "Text (encoded)"),
                                                         lo_session.prop("FilterOptions", "UTF8")))
                with open(txt, encoding="utf-8-sig") as f:
                    entry["export"] = f.read()
                stories = []
                styles = doc.getStyleFamilies().getByName("PageStyles")
                for name in styles.getElementNames():
                    style = styles.getByName(name)
                    if not style.isInUse():
                        continue
                    for prefix in ("Header", "Footer"):
                        if not style.getPropertyValue(prefix + "IsOn"):
                            continue
                        for suffix in ("Text", "TextLeft", "TextFirst"):
                            try:
                                text = style.getPropertyValue(prefix + suffix)
                            except Exception:
                                continue
                            # A page style's name and an empty header say nothing a reader reads.
                            if text is not None and text.getString().strip():
                                stories.append("%s: %s" % (prefix, text.getString()))
                for collection in (doc.getFootnotes(), doc.getEndnotes()):
                    for i in range(collection.getCount()):
                        stories.append("note: " + collection.getByIndex(i).getString())
                entry["stories"] = sorted(stories)
            except Exception as error:  # a document LibreOffice reads only in part
                entry["export"] = entry.get("export", "")
                entry["stories"] = ["(not read: %s)" % error]
            finally:
                doc.close(True)
            out[path] = entry
    shutil.rmtree(exports, ignore_errors=True)
    return out


def main():
    args = sys.argv[1:]
    keep = None
    use_lo = True
    if args[:1] == ["--keep"]:
        keep, args = args[1], args[2:]
    if args[:1] == ["--no-libreoffice"]:
        use_lo, args = False, args[1:]
    if len(args) != 1:
        print(__doc__)
        return 2
    program = os.path.abspath(args[0])
    folder = keep or tempfile.mkdtemp(prefix="vantorel-kit-")
    os.makedirs(folder, exist_ok=True)
    rows = []
    counts = {"removed": 0, "named": 0, "silent": 0, "failed": 0}
    files = []
    copies = []
    for ident, name, function in PLACES:
        source = os.path.join(folder, ident + ".docx")
        build_one(ident, function, source)
        files.append(source)
        marker = mark(ident)
        worst = "removed"
        details = []
        for accept in (False, True):
            target = os.path.join(folder, "%s-%s.docx" % (ident, "accepted" if accept else "kept"))
            report, error = sanitize(program, source, target, accept)
            if report is None:
                worst = "failed"
                details.append(error.splitlines()[-1] if error else "failed")
                continue
            files.append(target)
            copies.append((source, target))
            result, where = outcome(target, report, marker)
            worst = max(worst, result, key=RANK.index)
            if result == "silent":
                details.append("in " + ", ".join(where))
        counts[worst] += 1
        rows.append((ident, name, worst, "; ".join(details)))
    for ident, name, worst, details in rows:
        print("%-4s %-72s %-8s %s" % (ident, name[:72], worst, details))
    print("places: %d planted, %d removed, %d named, %d kept silently, %d refused" % (
        len(PLACES), counts["removed"], counts["named"], counts["silent"], counts["failed"]))
    status = 0 if counts["silent"] == 0 and counts["failed"] == 0 else 1
    if use_lo:
        texts = libreoffice_texts(files)
        unopened = [path for path in files if texts[path]["error"]]
        differ = []
        for source, target in copies:
            if texts[target]["error"] or texts[source]["error"]:
                continue
            if target.endswith("-kept.docx") and (texts[target]["export"] != texts[source]["export"] or
                                                   texts[target]["stories"] != texts[source]["stories"]):
                differ.append(target)
        for path in unopened:
            print("does not open in LibreOffice: %s: %s" % (os.path.basename(path), texts[path]["error"][:200]))
        for path in differ:
            source = path.replace("-kept.docx", ".docx")
            print("text differs: %s\n  before: %r\n  after:  %r" % (
                os.path.basename(path), (texts[source]["export"], texts[source]["stories"]),
                (texts[path]["export"], texts[path]["stories"])))
        opened = len([p for p in files if p not in unopened])
        print("LibreOffice: %d of %d documents and copies open; %d of %d copies kept as given show the same text" % (
            opened, len(files), len([c for c in copies if c[1].endswith("-kept.docx")]) - len(differ),
            len([c for c in copies if c[1].endswith("-kept.docx")])))
        if unopened or differ:
            status = 1
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
