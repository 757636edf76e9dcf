#!/usr/bin/python3
"""Prints, as one JSON object {FILE: DIGEST}, the SHA-256 of each picture's
decoded pixels (its mode, size and every frame's pixels, as Pillow decodes
them), or null for a file Pillow cannot decode. Two files with the same
digest show the same picture, whatever else their bytes hold.

Usage: picture_pixels.py FILE...
Exits 77 when Pillow (python3-pil) is missing."""

import hashlib
import json
import sys

try:
    from PIL import Image, ImageSequence
except ImportError:
    print("Pillow (python3-pil) is not installed", file=sys.stderr)
    sys.exit(77)


def digest(path):
    try:
        with Image.open(path) as image:
            image.load()
            hashed = hashlib.sha256()
            for frame in ImageSequence.Iterator(image):
                hashed.update(("%s %dx%d;" % (frame.mode, frame.width, frame.height)).encode())
                hashed.update(frame.tobytes())
            return hashed.hexdigest()
    except Exception:  # not a picture Pillow decodes
        return None


print(json.dumps({path: digest(path) for path in sys.argv[1:]}))
