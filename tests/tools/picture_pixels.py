#!/usr/bin/python3
"""Prints, as one JSON object {FILE: DIGEST}, a SHA-256 digest of what each
picture shows, whatever else its bytes hold; two files with the same digest
show the same picture. A digest is prefixed with how it was taken:

- "pixels:": the decoded pixels (mode, size and every frame), as Pillow
  decodes them;
- "svg:": the SVG's drawn content: the elements of the SVG namespace but
  the metadata element, with their attributes of no namespace, XLink and
  XML, and their text; whatever a foreignObject holds, whole;
- "emf:": an EMF picture's records, and the fields of its header that say
  how it is drawn (bounds, frame, device sizes), without the description.

A file that is none of these gives null.

Usage: picture_pixels.py FILE...
Exits 77 when Pillow (python3-pil) is missing."""

import hashlib
import json
import struct
import sys
import xml.etree.ElementTree as ElementTree

try:
    from PIL import Image, ImageSequence
except ImportError:
    print("Pillow (python3-pil) is not installed", file=sys.stderr)
    sys.exit(77)

SVG = "{http://www.w3.org/2000/svg}"
DRAWN_ATTRIBUTE_SPACES = ("", "{http://www.w3.org/1999/xlink}", "{http://www.w3.org/XML/1998/namespace}")


def pixels(data, path):
    try:
        with Image.open(path) as image:
            image.load()
            hashed = hashlib.sha256()
            for frame in ImageSequence.Iterator(image):
                hashed.update(("%s %dx%d;" % (frame.mode, frame.width, frame.height)).encode())
                hashed.update(frame.tobytes())
            return "pixels:" + hashed.hexdigest()
    except Exception:  # not a picture Pillow decodes
        return None


def emf(data):
    # The header record: type 1 and " EMF" at 40; its size at 4.
    if len(data) < 88 or struct.unpack_from("<I", data, 0)[0] != 1 or data[40:44] != b" EMF":
        return None
    header_size = struct.unpack_from("<I", data, 4)[0]
    if header_size < 88 or header_size > len(data):
        return None
    hashed = hashlib.sha256()
    # Bounds, frame, signature and version; the record and handle counts;
    # the palette, device and millimetre sizes. Left out: the file's size
    # and the description's length and place.
    hashed.update(data[8:48] + data[52:60] + data[68:88])
    hashed.update(data[header_size:])
    return "emf:" + hashed.hexdigest()


def attribute_space(name):
    return name[: name.index("}") + 1] if name.startswith("{") else ""


def collapsed(text):
    return " ".join((text or "").split())


def drawn(element, out, whole=False):
    """Appends what the element draws to `out`; false when it draws nothing."""
    if not whole and (not element.tag.startswith(SVG) or element.tag == SVG + "metadata"):
        return False
    keep = whole or element.tag == SVG + "foreignObject"
    attributes = sorted((k, v) for k, v in element.attrib.items() if whole or attribute_space(k) in DRAWN_ATTRIBUTE_SPACES)
    out.append(("<", element.tag, attributes))
    text = [element.text]
    for child in element:
        drawn(child, out, keep)
        text.append(child.tail)
    out.append((">", collapsed("".join(t or "" for t in text))))
    return True


def svg(data):
    stripped = data.lstrip(b"\xef\xbb\xbf \t\r\n")
    if not stripped.startswith(b"<"):
        return None
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError:
        return None
    out = []
    if root.tag != SVG + "svg" or not drawn(root, out):
        return None
    return "svg:" + hashlib.sha256(repr(out).encode()).hexdigest()


def digest(path):
    with open(path, "rb") as f:
        data = f.read()
    return emf(data) or svg(data) or pixels(data, path)


print(json.dumps({path: digest(path) for path in sys.argv[1:]}))
