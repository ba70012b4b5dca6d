"""A rough preview of the editor: the generated pictures put together as the layout places them.

    python3 preview.py --pictures DIR --fonts DIR --out PREFIX [--alternate]

Writes PREFIX-2x.png (1798 x 1000) and PREFIX-1x.png (899 x 500). The knobs stand at the parameters' defaults,
captions and readouts show sample texts, the needles a few dB of reduction; --alternate flips every switch and
turns the knobs elsewhere, to see the other frames. The editor itself draws with the platform, not with this.
"""

import argparse
import math
import os

import fonts


DEFAULTS = {
    "LWetGain": 0.0, "LThreshold": 12.0, "LAttack": 20.0, "LRelease": 450.0, "LSidechainFrequency": 150.0,
    "LSidechainGain": 0.0, "RWetGain": 0.0, "RThreshold": 12.0, "RAttack": 20.0, "RRelease": 450.0,
    "RSidechainFrequency": 150.0, "RSidechainGain": 0.0, "VariGain": 0.0, "DryBlend": 100.0, "MuDiff": 0.0,
}
ALTERNATE = {
    "LWetGain": -16.0, "LThreshold": 36.0, "LAttack": 0.2, "LRelease": 2000.0, "LSidechainFrequency": 1800.0,
    "LSidechainGain": -48.0, "RWetGain": 8.0, "RThreshold": 0.0, "RAttack": 40.0, "RRelease": 100.0,
    "RSidechainFrequency": 5.0, "RSidechainGain": 12.0, "VariGain": 50.0, "DryBlend": 0.0, "MuDiff": 100.0,
}
# Switch frames shown: the defaults, and the other frames.
SWITCH_FRAMES = [1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1]
ALTERNATE_FRAMES = [0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 3, 1, 0]
FRAMES = {"Power": (2, False), "Bypass": (2, False), "FlipperTwoAnim": (2, True), "MiniFlipperVertAnim": (2, False),
          "Oversampling": (5, False), "Delta": (2, False), "CTRLLINK": (2, False)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--alternate", action="store_true")
    args = parser.parse_args()
    fonts.install({"Lato": os.path.join(args.fonts, "Lato-Bold.ttf"),
                   "Roboto": os.path.join(args.fonts, "Roboto-Regular.ttf"),
                   "RobotoMono": os.path.join(args.fonts, "RobotoMono-Bold.ttf")})
    import cairo

    import geometry as g
    from paint import Text

    def picture(name):
        stem, ext = os.path.splitext(name)
        return cairo.ImageSurface.create_from_png(os.path.join(args.pictures, f"{stem}@2x{ext}"))

    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1798, 1000)
    ctx = cairo.Context(surface)
    from PIL import Image
    background = Image.open(os.path.join(args.pictures, "background@2x.jpg")).convert("RGBA")
    r, gr, b, a = background.split()
    bgra = Image.merge("RGBA", (b, gr, r, a)).tobytes()
    bg = cairo.ImageSurface.create_for_data(bytearray(bgra), cairo.FORMAT_ARGB32, 1798, 1000, 1798 * 4)
    ctx.set_source_surface(bg, 0, 0)
    ctx.paint()

    values = ALTERNATE if args.alternate else DEFAULTS

    def rotated(name, left, top, angle):
        pic = picture(name)
        w, h = pic.get_width(), pic.get_height()
        ctx.save()
        ctx.translate(left * 2 + w / 2, top * 2 + h / 2)
        ctx.rotate(math.radians(angle))
        ctx.translate(-w / 2, -h / 2)
        ctx.set_source_surface(pic, 0, 0)
        ctx.get_source().set_filter(cairo.FILTER_BEST)
        ctx.paint()
        ctx.restore()

    def frame(name, left, top, index):
        count, horizontal = FRAMES[name]
        pic = picture(name + ".png")
        w, h = pic.get_width(), pic.get_height()
        fw, fh = (w // count, h) if horizontal else (w, h // count)
        ctx.save()
        ctx.rectangle(left * 2, top * 2, fw, fh)
        ctx.clip()
        ctx.set_source_surface(pic, left * 2 - (fw * index if horizontal else 0),
                               top * 2 - (0 if horizontal else fh * index))
        ctx.paint()
        ctx.restore()

    large = [k for k in g.KNOBS if k.kind == g.LARGE]
    for k in large:
        rotated("NuppiVarjo.png", k.left + 6, k.top + 15, g.pointer_angle(k.parameter, values[k.parameter]))
    for k in large:
        rotated("Nuppi.png", k.left, k.top, g.pointer_angle(k.parameter, values[k.parameter]))
    for k in large:
        rotated("NuppiOverlay.png", k.left, k.top, 0)
    frames = ALTERNATE_FRAMES if args.alternate else SWITCH_FRAMES
    for (name, left, top), index in zip(g.SWITCHES, frames):
        frame(name, left, top, index)
    for k in g.KNOBS:
        if k.kind != g.LARGE:
            rotated(k.picture + ".png", k.left, k.top, g.pointer_angle(k.parameter, values[k.parameter]))

    ctx.scale(2, 2)

    def text(face, size, s, rect, colour):
        l, t, r, b = rect
        Text(ctx, face, size, s).path((l + r) / 2, (t + b) / 2)
        ctx.set_source_rgba(*[c / 255 for c in colour])
        ctx.fill()

    # Captions, readouts and the preset bar with sample texts, in the editor's text styles.
    samples = ["0 %", "100 %", "0 %", "0.0", "-12.0", "20.0", "450", "0.0", "-12.0", "20.0", "450",
               "150", "150", "dB", "dB", "BUS", "BUS", "ext 1", "ext 2", "dB", "0.30", "dB", "dB"]
    for rect, s in zip(g.CAPTIONS, samples):
        size = 13 if s.startswith("ext") else (14 if rect[1] >= 480 or rect[1] == 5 else 15)
        text("Lato", size, s, rect, (211, 211, 211))
    for rect in g.READOUTS:
        text("Lato", 16, "-3.21", rect, (183, 183, 183))
    text("Lato", 16, "Factory default", g.PRESET_NAME, (183, 183, 183))
    text("Lato", 16, "<", (250, 1, 275, 24), (183, 183, 183))
    text("Lato", 16, ">", (275, 1, 300, 24), (183, 183, 183))
    text("Lato", 14, "A", g.AB_TEXTS[0], (183, 183, 183))
    text("Lato", 14, "B", g.AB_TEXTS[1], (183, 183, 183))
    text("Lato", 14, "->       <-", g.AB_TEXTS[2], (183, 183, 183))
    text("Roboto", 10, "v1.0.7 x86-64 VST3", g.VERSION_LINE, (100, 100, 100))
    ctx.rectangle(*g.PRESET_PANEL[:2], 56, 25)
    ctx.set_source_rgba(21 / 255, 21 / 255, 21 / 255, 1)
    ctx.fill()
    for name, x in (("Save.png", 605), ("Trash.png", 627)):
        ctx.set_source_surface(picture(name), 0, 0)
        ctx.save()
        ctx.scale(0.5, 0.5)
        ctx.set_source_surface(picture(name), x * 2, 10)
        ctx.paint()
        ctx.restore()
    # Vector knobs: a grey ring with a pointer at the middle.
    for (l, t, r, b) in g.VECTOR_KNOBS:
        cx, cy, rad = (l + r) / 2, (t + b) / 2, min(r - l, b - t) / 2 - 1
        ctx.arc(cx, cy, rad, math.radians(-225), math.radians(45))
        ctx.set_line_width(1.0)
        ctx.set_source_rgba(151 / 255, 151 / 255, 151 / 255, 1)
        ctx.stroke()
        ctx.move_to(cx, cy)
        ctx.line_to(cx, cy - rad)
        ctx.stroke()
    # Needles at 3 dB of reduction.
    for meter in g.METERS:
        px, py = meter.pivot
        angle = g.needle_angle(3)
        for length, colour in ((meter.needle, (207, 12, 12)), (meter.needle_grey, (206, 206, 206))):
            ctx.move_to(px, py)
            ctx.line_to(*g.polar(px, py, length, angle))
            ctx.set_line_width(1.5)
            ctx.set_source_rgba(*[c / 255 for c in colour], 1)
            ctx.stroke()

    surface.write_to_png(args.out + "-2x.png")
    small = cairo.ImageSurface(cairo.FORMAT_ARGB32, 899, 500)
    sctx = cairo.Context(small)
    sctx.scale(0.5, 0.5)
    sctx.set_source_surface(surface, 0, 0)
    sctx.get_source().set_filter(cairo.FILTER_GOOD)
    sctx.paint()
    small.write_to_png(args.out + "-1x.png")


if __name__ == "__main__":
    main()
