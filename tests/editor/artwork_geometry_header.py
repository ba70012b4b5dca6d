"""Writes the artwork's geometry (resources/artwork/geometry.py) as a C++ header of one JSON text, so that a test
can hold the editor's control list against what the pictures print around the controls.

usage: artwork_geometry_header.py ARTWORK_FOLDER OUT.h
"""

import json
import os
import sys

sys.path.insert(0, sys.argv[1])
import geometry  # noqa: E402

document = {
    "knobs": [{"parameter": k.parameter, "picture": k.picture, "left": k.left, "top": k.top, "size": k.size}
              for k in geometry.KNOBS],
    "switches": [{"picture": p, "left": x, "top": y} for p, x, y in geometry.SWITCHES],
    "meters": [{"rect": m.rect, "pivot": m.pivot, "needle": m.needle, "needleRoot": m.needle_grey}
               for m in geometry.METERS],
    "needleSweep": [geometry.NEEDLE_START, geometry.NEEDLE_END],
    "needlePositions": [[db, geometry.needle_position(-db)] for db in (0.0, 0.05, 0.5, 1.0, 1.5, 2.0, 4.0, 9.9, 12.0)],
    "captions": geometry.CAPTIONS,
    "vectorKnobs": geometry.VECTOR_KNOBS,
    "compensationToggles": geometry.SC_COMPENSATION,
    "links": [geometry.MAKER_LINK] + geometry.PARTNER_LINKS,
    "infoButton": geometry.INFO_BUTTON,
    "sizeReset": geometry.SIZE_RESET,
}

text = json.dumps(document, separators=(",", ":"))
header = ("#pragma once\n// Generated from the artwork's geometry at build time.\n"
          f"inline constexpr const char* kArtworkGeometryJson = R\"geometry({text})geometry\";\n")
out = sys.argv[2]
os.makedirs(os.path.dirname(out), exist_ok=True)
old = open(out).read() if os.path.exists(out) else None
if old != header:
    with open(out, "w") as f:
        f.write(header)
