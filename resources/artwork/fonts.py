"""The artwork's three typefaces, and nothing else.

Cairo finds fonts through fontconfig. A private configuration that lists only our three files makes a missing or
misnamed font an error here instead of a silent fallback to whatever the machine has; each text is also checked
against the font's character set, since a missing glyph would print as an empty box.
"""

import atexit
import os
import shutil
import subprocess
import tempfile

# Family, bold, and the file name the deliverables embed.
FACES = {
    "Lato": ("Lato", True, "Lato-Bold.ttf"),
    "Roboto": ("Roboto", False, "Roboto-Regular.ttf"),
    "RobotoMono": ("Roboto Mono", True, "RobotoMono-Bold.ttf"),
}

_charsets = {}


class FontError(RuntimeError):
    pass


def _charset(ranges):
    """Code points of fontconfig's charset text ("20-7e a0-36f ...")."""
    points = set()
    for item in ranges.split():
        low, _, high = item.partition("-")
        points.update(range(int(low, 16), int(high or low, 16) + 1))
    return points


def install(files):
    """Makes the font files (face key -> path) the only fonts that Cairo can use in this process.

    Must run before the first text is drawn."""
    folder = tempfile.mkdtemp(prefix="oxlen-fonts-")
    atexit.register(shutil.rmtree, folder, True)
    fonts = os.path.join(folder, "fonts")
    os.mkdir(fonts)
    for key, path in files.items():
        if not os.path.isfile(path):
            raise FontError(f"font file {path} is missing (scripts/setup installs it)")
        shutil.copyfile(path, os.path.join(fonts, FACES[key][2]))
    config = os.path.join(folder, "fonts.conf")
    with open(config, "w", encoding="utf-8") as out:
        out.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>{fonts}</dir>
  <cachedir>{folder}/cache</cachedir>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
  </match>
</fontconfig>
""")
    os.environ["FONTCONFIG_FILE"] = config
    os.environ.pop("FONTCONFIG_PATH", None)
    for key, (family, bold, name) in FACES.items():
        pattern = f"{family}:weight={'bold' if bold else 'regular'}"
        found = subprocess.run(["fc-match", "--format=%{file}\n%{charset}", pattern], check=True,
                               capture_output=True, text=True).stdout
        path, _, charset = found.partition("\n")
        if os.path.basename(path) != name:
            raise FontError(f"font {pattern} resolves to {path or 'nothing'}, not {name}")
        _charsets[key] = _charset(charset)


def check_text(key, text):
    missing = [c for c in text if ord(c) not in _charsets[key]]
    if missing:
        raise FontError(f"{FACES[key][2]} has no glyph for {''.join(missing)!r} in {text!r}")


def select(ctx, key, size):
    """Sets the face and size (in the context's units) for the next text."""
    import cairo
    family, bold, _ = FACES[key]
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(options)
