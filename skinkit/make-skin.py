#!/usr/bin/env python3
"""Writes a skin file in the kit's format from NAME = #RRGGBB lines (see SKIN-FORMAT.md).

Usage: make-skin.py colours.txt out.qskin
"""
import struct
import sys
import zlib

SLOTS = ["windowBack", "windowText", "buttonFace", "buttonHot", "buttonPressed", "buttonText",
         "buttonBorder", "editBack", "editText", "listBack", "listAltRow", "listText",
         "selectionBack", "selectionText", "headerBack", "headerText", "dialogBack", "dialogText"]


def main(source, target):
    colours = {}
    for line in open(source, encoding="utf-8"):
        line = line.split(";")[0].strip()
        if not line:
            continue
        name, value = (part.strip() for part in line.split("="))
        rgb = int(value.lstrip("#"), 16)
        # COLORREF order: red in the low byte.
        colours[name] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)
    missing = [s for s in SLOTS if s not in colours]
    if missing:
        sys.exit("missing colours: " + ", ".join(missing))
    body = b"QSKN" + struct.pack("<HH", 1, len(SLOTS))
    body += b"".join(struct.pack("<I", colours[s]) for s in SLOTS)
    open(target, "wb").write(body + struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
