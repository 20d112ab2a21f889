#!/usr/bin/env python3
# Cuts the captions' font at build time: the glyphs of every character the program's own texts use, taken
# from the installed WenQuanYi Micro Hei and renamed "Sonexa Captions", so that the window draws its
# captions from a 0.2 MB font held in memory instead of touching some 3 MB of the 5 MB collection.
# Characters outside it (a preset named by the user, say) still come from the installed font.
#
# usage: caption_font.py COLLECTION OUTPUT SOURCE_DIR...
import logging
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Sonexa Captions"

# Every printable ASCII and Latin-1 character, the general punctuation, arrows and symbols the texts may
# draw, CJK punctuation and full-width forms.
RANGES = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203A), (0x2190, 0x21FF), (0x2200, 0x22FF),
          (0x25A0, 0x25FF), (0x3000, 0x303F), (0xFF01, 0xFF5E)]

# The characters FreeType's auto-hinter measures a CJK font's blue zones and stem widths with: with all of
# them in the cut font, its captions are hinted exactly as they are from the whole collection.
HINTER_CHARACTERS = (
    "个为主些人他以们你來個們军到同和因地大它对對就已席想意愿我既时星是時景會有来民為照现現理生用田當看着置"
    "者能自舰著裡要說说軍过还这进這進過道還那配里開雷露面顾齊")

SOURCE_SUFFIXES = (".cpp", ".h", ".qrc", ".json")
ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})|QChar\(0x([0-9a-fA-F]{2,5})\)")


def source_characters(folders):
    found = set()
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                found.update(c for c in text if ord(c) > 0x7E and c != "\ufffd")
                for match in ESCAPE.finditer(text):
                    found.add(chr(int(next(g for g in match.groups() if g), 16)))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: caption_font.py COLLECTION OUTPUT SOURCE_DIR...")
    collection, output, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    # The subsetter's notes on tables it drops (a font editor's time stamp) are not the build's business.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    unicodes = set(ord(c) for c in source_characters(folders) | set(HINTER_CHARACTERS))
    for first, last in RANGES:
        unicodes.update(range(first, last + 1))

    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    font = subset.load_font(collection, options)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=sorted(unicodes))
    cutter.subset(font)

    # Its own family name, so that it never stands in for the installed font (its copyright and licence
    # entries stay as they are).
    for record in font["name"].names:
        if record.nameID in (1, 4, 16, 18):
            record.string = FAMILY
        elif record.nameID in (3, 6):
            record.string = FAMILY.replace(" ", "")
        elif record.nameID == 17:
            record.string = "Regular"
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    font.save(output)


if __name__ == "__main__":
    main()
