"""The editor background ("background.jpg"): the faceplate with every printed name, scale and window.

Controls draw over it: the knob caps and switches over their places, captions and readouts over the plain plates
kept for them. The Printer refuses any text or mark that would lie under such a control.
"""

import math

import cairo

import geometry as g
from paint import Printer, linear, new_picture, noise_image, paint_mask, radial, rgb, rounded_rect, soft_mask, texture

W, H = g.WIDTH, g.HEIGHT
PX_W, PX_H = W * g.SCALE, H * g.SCALE

INK = rgb(224, 224, 219)        # names and ticks
INK_DIM = rgb(168, 168, 164)    # numbers, units and legends
INK_FAINT = rgb(120, 120, 118)  # rules and small print
METER_INK = rgb(46, 36, 26)
METER_RED = rgb(178, 34, 24)

NAME_SIZE, NAME_TRACK = 8.2, 0.9
SMALL_SIZE, SMALL_TRACK = 6.3, 0.6
NUMBER_SIZE = 6.6

PRODUCT = "QEB OXLEN"
MAKER = "TELLMARSH"
PARTNERS = ["NORTHFOLD RECORDING COMPANY", "VERROWICK AUDIO"]

SECTIONS = [(5, 30, 301, 476), (305, 30, 594, 476), (598, 30, 894, 476)]


def _bevel_rect(ctx, x0, y0, x1, y1, r, fill, depth=1.0):
    """A recessed area: dark edge above, light edge below."""
    rounded_rect(ctx, x0, y0, x1, y1, r)
    ctx.set_source_rgba(*fill) if isinstance(fill, tuple) else ctx.set_source(fill)
    ctx.fill()
    rounded_rect(ctx, x0 + 0.25, y0 + 0.25, x1 - 0.25, y1 - 0.25, r)
    ctx.set_line_width(0.5 * depth)
    ctx.set_source(linear(0, y0, 0, y1, [(0, rgb(0, 0, 0, 0.85)), (0.5, rgb(0, 0, 0, 0.3)),
                                         (1, rgb(255, 255, 255, 0.13))]))
    ctx.stroke()


def _plate(ctx, rect, margin=1.0, r=2.0, fill=rgb(20, 20, 22)):
    """A plain recessed plate for a caption or readout to be drawn on."""
    l, t, rr, b = rect
    _bevel_rect(ctx, l - margin, t - margin, rr + margin, b + margin, r, fill)


def _base(ctx):
    ctx.rectangle(0, 0, W, H)
    ctx.set_source(linear(0, 0, 0, H, [(0, rgb(50, 51, 54)), (0.5, rgb(40, 41, 44)), (1, rgb(31, 32, 34))]))
    ctx.fill()
    texture(ctx, noise_image(PX_W, PX_H, seed=1, streak_px=160, sigma=0.5), 0.05)
    texture(ctx, noise_image(PX_W, PX_H, seed=2, streak_px=1, sigma=0.0), 0.02)
    # Sections: slightly raised plates separated by grooves.
    for (l, t, r, b) in SECTIONS:
        shadow = soft_mask(PX_W, PX_H, lambda m: (rounded_rect(m, l, t + 1.2, r, b + 1.2, 4), m.fill()), 4)
        paint_mask(ctx, shadow, rgb(0, 0, 0, 0.45))
        rounded_rect(ctx, l, t, r, b, 4)
        ctx.set_source(linear(0, t, 0, b, [(0, rgb(58, 59, 62)), (1, rgb(38, 39, 42))]))
        ctx.fill()
        texture(ctx, noise_image(PX_W, PX_H, seed=3 + int(l), streak_px=240, sigma=0.5), 0.055,
                region=lambda c: rounded_rect(c, l, t, r, b, 4))
        rounded_rect(ctx, l + 0.25, t + 0.25, r - 0.25, b - 0.25, 4)
        ctx.set_line_width(0.5)
        ctx.set_source(linear(0, t, 0, b, [(0, rgb(255, 255, 255, 0.22)), (0.2, rgb(255, 255, 255, 0.05)),
                                           (1, rgb(0, 0, 0, 0.4))]))
        ctx.stroke()
    # Header and footer rails.
    for (t, b) in ((0, 26), (478, H)):
        ctx.rectangle(0, t, W, b - t)
        ctx.set_source(linear(0, t, 0, b, [(0, rgb(24, 24, 26)), (1, rgb(18, 18, 20))]))
        ctx.fill()
        ctx.move_to(0, b - 0.25 if t == 0 else t + 0.25)
        ctx.line_to(W, b - 0.25 if t == 0 else t + 0.25)
        ctx.set_line_width(0.5)
        ctx.set_source_rgba(1, 1, 1, 0.10 if t == 0 else 0.06)
        ctx.stroke()
    texture(ctx, noise_image(PX_W, PX_H, seed=9, streak_px=1, sigma=0.0), 0.02,
            region=lambda c: (c.rectangle(0, 0, W, 26), c.rectangle(0, 478, W, 22)))


# Scales ------------------------------------------------------------------------------------------------------------

def _tick(ctx, printer, cx, cy, r0, r1, angle, width, colour, what):
    x0, y0 = g.polar(cx, cy, r0, angle)
    x1, y1 = g.polar(cx, cy, r1, angle)
    m = width / 2
    printer.claim((min(x0, x1) - m, min(y0, y1) - m, max(x0, x1) + m, max(y0, y1) + m), what)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_source_rgba(*colour)
    ctx.stroke()


def _knob_scale(ctx, printer, knob):
    cx, cy = knob.centre
    s = knob.scale
    major, minor = g.marks(knob.parameter)
    large = knob.kind == g.LARGE
    # The base arc the ticks stand on.
    ctx.arc(cx, cy, s.tick_inner, math.radians(g.SWEEP_START - 90), math.radians(g.SWEEP_END - 90))
    ctx.set_line_width(0.55 if large else 0.4)
    ctx.set_source_rgba(*INK_DIM)
    ctx.stroke()
    for value in minor:
        _tick(ctx, printer, cx, cy, s.tick_inner, s.minor_outer, g.pointer_angle(knob.parameter, value),
              0.7 if large else 0.5, INK_DIM, f"{knob.parameter} {value}")
    for value, number in major:
        angle = g.pointer_angle(knob.parameter, value)
        _tick(ctx, printer, cx, cy, s.tick_inner, s.tick_outer, angle, 1.2 if large else 0.8, INK,
              f"{knob.parameter} {value}")
        if number is not None:
            x, y = g.polar(cx, cy, s.numbers, angle)
            printer.text("Roboto", NUMBER_SIZE if large else 5.4, number, x, y, INK_DIM, engraved=False)


# The meter bridge ---------------------------------------------------------------------------------------------------

def _meter(ctx, printer, meter, window):
    px, py = meter.pivot
    l, t, r, b = window
    # The lit face, warmest in the middle and falling off to the edges.
    ctx.save()
    rounded_rect(ctx, l, t, r, b, 3)
    ctx.clip()
    ctx.rectangle(l, t, r - l, b - t)
    ctx.set_source(radial(px, py - 40, 5, px, py - 35, 95, [(0, rgb(255, 242, 208)), (0.55, rgb(246, 222, 170)),
                                                            (1, rgb(176, 136, 80))]))
    ctx.fill()
    # Scale: base arc, a red band for heavy reduction, ticks and numbers.
    start, end = math.radians(g.NEEDLE_START - 90), math.radians(g.NEEDLE_END - 90)
    ctx.arc(px, py, g.METER_ARC, start, end)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(*METER_INK)
    ctx.stroke()
    ctx.arc(px, py, g.METER_ARC + 1.6, math.radians(g.needle_angle(6) - 90), end)
    ctx.set_line_width(2.2)
    ctx.set_source_rgba(*METER_RED)
    ctx.stroke()
    for db in g.METER_MINOR:
        _tick(ctx, printer, px, py, g.METER_ARC, g.METER_MINOR_OUTER, g.needle_angle(db), 0.6, METER_INK,
              f"meter {db}")
    for db in g.METER_MARKS:
        angle = g.needle_angle(db)
        _tick(ctx, printer, px, py, g.METER_ARC - 1.0, g.METER_TICK_OUTER, angle, 1.1, METER_INK, f"meter {db}")
        x, y = g.polar(px, py, g.METER_NUMBERS, angle)
        printer.text("Roboto", 6.8, str(db), x, y, METER_RED if db >= 6 else METER_INK, engraved=False)
    printer.text("Lato", 4.6, "GAIN REDUCTION  dB", px, t + 6.0, METER_INK, tracking=0.8, engraved=False)
    # The hood over the needle's root: a dome round the pivot on a dark apron along the bottom.
    apron = b - 7.0

    half = math.sqrt(g.METER_HOOD ** 2 - (py - apron) ** 2)

    def hood_outline(c):
        c.move_to(l, apron)
        c.line_to(px - half, apron)
        c.arc(px, py, g.METER_HOOD, math.atan2(apron - py, -half), math.atan2(apron - py, half))
        c.line_to(r, apron)
        c.line_to(r, b + 1)
        c.line_to(l, b + 1)
        c.close_path()

    shadow = soft_mask(PX_W, PX_H, lambda m: (m.translate(0, -0.8), hood_outline(m), m.fill()), 4)
    paint_mask(ctx, shadow, rgb(40, 22, 0, 0.55))
    hood_outline(ctx)
    ctx.set_source(linear(0, py - g.METER_HOOD, 0, b, [(0, rgb(48, 46, 44)), (1, rgb(14, 13, 12))]))
    ctx.fill()
    hood_outline(ctx)
    ctx.set_line_width(0.6)
    ctx.set_source_rgba(1, 0.9, 0.7, 0.28)
    ctx.stroke()
    ctx.arc(px, py, 3.0, 0, 2 * math.pi)
    ctx.set_source(radial(px - 0.8, py - 0.8, 0.2, px, py, 3.0, [(0, rgb(150, 150, 150)), (1, rgb(30, 30, 30))]))
    ctx.fill()
    # The glass: a soft reflection across the upper left.
    ctx.move_to(l, t)
    ctx.line_to(l + (r - l) * 0.55, t)
    ctx.line_to(l, t + (b - t) * 0.7)
    ctx.close_path()
    ctx.set_source(linear(l, t, l + 30, t + 30, [(0, rgb(255, 255, 255, 0.16)), (1, rgb(255, 255, 255, 0.0))]))
    ctx.fill()
    ctx.restore()
    # Window frame.
    rounded_rect(ctx, l - 0.5, t - 0.5, r + 0.5, b + 0.5, 3.3)
    ctx.set_line_width(1.2)
    ctx.set_source(linear(0, t, 0, b, [(0, rgb(0, 0, 0, 0.95)), (1, rgb(90, 90, 92, 0.9))]))
    ctx.stroke()


def _meter_bridge(ctx, printer):
    l, t, r, b = 311, 66, 591, 202
    shadow = soft_mask(PX_W, PX_H, lambda m: (rounded_rect(m, l, t + 1.5, r, b + 1.5, 6), m.fill()), 5)
    paint_mask(ctx, shadow, rgb(0, 0, 0, 0.6))
    rounded_rect(ctx, l, t, r, b, 6)
    ctx.set_source(linear(0, t, 0, b, [(0, rgb(30, 30, 33)), (1, rgb(20, 20, 22))]))
    ctx.fill()
    rounded_rect(ctx, l + 0.25, t + 0.25, r - 0.25, b - 0.25, 6)
    ctx.set_line_width(0.5)
    ctx.set_source(linear(0, t, 0, b, [(0, rgb(255, 255, 255, 0.18)), (1, rgb(0, 0, 0, 0.5))]))
    ctx.stroke()
    for meter, window in zip(g.METERS, g.METER_WINDOWS):
        _meter(ctx, printer, meter, window)
    ml, mt, mr, mb = g.MAKER_LINK
    printer.text("Lato", 8.2, MAKER, (ml + mr) / 2, (mt + mb) / 2, INK, tracking=2.2)
    for (wl, wt, wr, wb), name in zip(g.METER_WINDOWS, ("LEFT  \u00b7  MID", "RIGHT  \u00b7  SIDE")):
        printer.text("Lato", 5.4, name, (wl + wr) / 2, wb + 6, INK_DIM, tracking=0.8)
    for x, y in ((317, 72), (585, 72), (317, 196), (585, 196)):
        _screw_small(ctx, x, y)


def _screw_small(ctx, x, y):
    ctx.arc(x, y, 2.0, 0, 2 * math.pi)
    ctx.set_source(radial(x - 0.6, y - 0.7, 0.2, x, y, 2.0, [(0, rgb(170, 170, 174)), (1, rgb(40, 40, 44))]))
    ctx.fill()
    ctx.move_to(x - 1.4, y + 0.6)
    ctx.line_to(x + 1.4, y - 0.6)
    ctx.set_line_width(0.5)
    ctx.set_source_rgba(*rgb(24, 24, 26))
    ctx.stroke()


# Names and legends ----------------------------------------------------------------------------------------------------

def _name(printer, text, x, y, unit=None, align="centre"):
    """A control's name, with its unit in smaller, dimmer print after it."""
    if unit is None:
        return printer.text("Lato", NAME_SIZE, text, x, y, INK, align=align, tracking=NAME_TRACK)
    from paint import Text
    name = Text(printer.ctx, "Lato", NAME_SIZE, text, NAME_TRACK)
    small = Text(printer.ctx, "Roboto", 6.0, unit)
    gap = 2.4
    total = name.width + gap + small.width
    x0 = x - total / 2 if align == "centre" else x
    printer.text("Lato", NAME_SIZE, text, x0, y, INK, align="left", tracking=NAME_TRACK)
    printer.text("Roboto", 6.0, unit, x0 + name.width + gap, y + 0.2, INK_DIM, align="left")
    return name


def _small(printer, text, x, y, align="centre", colour=INK_DIM, size=SMALL_SIZE):
    return printer.text("Lato", size, text, x, y, colour, align=align, tracking=SMALL_TRACK)


def _rule(ctx, x0, x1, y):
    ctx.move_to(x0, y)
    ctx.line_to(x1, y)
    ctx.set_line_width(0.5)
    ctx.set_source_rgba(*INK_FAINT)
    ctx.stroke()
    ctx.move_to(x0, y + 0.5)
    ctx.line_to(x1, y + 0.5)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.stroke()


def _heading(ctx, printer, text, x0, x1, y):
    """A section heading between two rules."""
    t = _small(printer, text, (x0 + x1) / 2, y, colour=INK)
    half = t.width / 2 + 4
    _rule(ctx, x0, (x0 + x1) / 2 - half, y)
    _rule(ctx, (x0 + x1) / 2 + half, x1, y)


def _vertical_lever_legends(printer, left, top, up, down, side):
    """Legends beside a vertical lever (23 x 45): up and down positions, on the given side."""
    x = left + 26 if side == "right" else left - 3
    align = "left" if side == "right" else "right"
    _small(printer, up, x, top + 8.5, align=align)
    _small(printer, down, x, top + 36.5, align=align)


def _channel(ctx, printer, dx, bypass_left, triode_left, feedback_left, feedback_side, heading):
    """Names and legends of one channel section; dx shifts the left section's positions to the right one."""
    _small(printer, heading, 157 + dx, 40, colour=INK_DIM)
    _name(printer, "WET GAIN", 83 + dx, 40, "dB")
    _name(printer, "THRESHOLD", 231 + dx, 40, "dB")
    _name(printer, "ATTACK", 83 + dx, 250, "ms")
    _name(printer, "RELEASE", 231 + dx, 250, "ms")
    # Bypass: the lamp lights while the channel is in.
    if bypass_left < 450:
        _small(printer, "ACTIVE", bypass_left - 4, 216, align="right", colour=INK)
    else:
        _small(printer, "ACTIVE", bypass_left + 50, 216, align="left", colour=INK)
    # Detector lever.
    _small(printer, "DETECTOR", feedback_left + 11.5, 190, colour=INK)
    _vertical_lever_legends(printer, feedback_left, 197, "FF", "FB", feedback_side)
    # Tube lever.
    tx = triode_left + 20
    _small(printer, "TUBE", tx, 201, colour=INK)
    _small(printer, "TRIODE", triode_left - 3, 221, align="right")
    _small(printer, "PENTODE", triode_left + 43, 221, align="left")
    # Side-chain strip.
    _heading(ctx, printer, "SIDECHAIN", 14 + dx, 292 + dx, 404)
    _small(printer, "GAIN", 48.5 + dx - (1 if dx else 0), 415, colour=INK)
    _small(printer, "HPF", 120.5 + dx - (1 if dx else 0), 415, colour=INK)
    _small(printer, "BLEND", 100 + dx - (1 if dx else 0), 475.2, size=5.0)
    _small(printer, "SOURCE", 124 + dx - (1 if dx else 0), 475.2, size=5.0)
    _small(printer, "AUTO RELEASE", 231 + dx, 418, colour=INK)
    _small(printer, "OFF", 213 + dx, 459)
    _small(printer, "ON", 249 + dx, 459)
    _small(printer, "SYNC", 276.5 + dx, 430, colour=INK)


def _sc_compensation_button(ctx, printer, rect):
    """The printed key of a side-chain compensation toggle, which tints it when on."""
    l, t, r, b = rect
    _bevel_rect(ctx, l + 1.5, t + 2, r - 1.5, b - 2, 2.5, rgb(30, 30, 33))
    rounded_rect(ctx, l + 2.5, t + 3, r - 2.5, b - 3, 2)
    ctx.set_source(linear(0, t + 3, 0, b - 3, [(0, rgb(64, 64, 68)), (1, rgb(40, 40, 44))]))
    ctx.fill()
    printer.text("Lato", 5.6, "SC COMP", (l + r) / 2, (t + b) / 2, INK, tracking=0.5)


def _centre(ctx, printer):
    printer.text("Lato", 15.0, PRODUCT, 451, 41, INK, tracking=4.0)
    _small(printer, "TWO-CHANNEL TUBE COMPRESSOR", 451, 56.5, colour=INK_DIM, size=5.2)
    # Link and mode levers.
    _small(printer, "CHANNELS", 364.5, 213, colour=INK)
    _vertical_lever_legends(printer, 353, 221, "DUAL", "LINKED", "right")
    _small(printer, "MID / SIDE", 537.5, 213, colour=INK)
    _vertical_lever_legends(printer, 526, 221, "M/S", "L/R", "left")
    # Small knobs.
    _name(printer, "VARI GAIN", 364.5, 287, "%")
    _name(printer, "DRY BLEND", 537.5, 287, "%")
    _name(printer, "\u03bc-DIFF", 537.5, 364, "%")
    # Listen lever and power.
    _small(printer, "SC LISTEN", 364.5, 363, colour=INK)
    _vertical_lever_legends(printer, 353, 371, "ON", "OFF", "right")
    _small(printer, "POWER", 451, 408, colour=INK)
    _small(printer, "OVERSAMPLING", 522.5, 433, colour=INK)
    # The version line sits between two short rules.
    vl, vt, vr, vb = g.VERSION_LINE
    _rule(ctx, vl - 40, vl - 4, (vt + vb) / 2)
    _rule(ctx, vr + 4, vr + 40, (vt + vb) / 2)


def _header(ctx, printer):
    # Information button: a ring with an "i".
    l, t, r, b = g.INFO_BUTTON
    cx, cy = (l + r) / 2, (t + b) / 2
    ctx.arc(cx, cy, 6.0, 0, 2 * math.pi)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(*INK_DIM)
    ctx.stroke()
    printer.text("Lato", 8.0, "i", cx, cy, INK_DIM, engraved=False)
    # Size reset: a small key with a diagonal double arrow.
    l, t, r, b = g.SIZE_RESET
    _bevel_rect(ctx, l + 0.5, t + 0.5, r - 0.5, b - 0.5, 2, rgb(22, 22, 24))
    ctx.move_to(l + 3.5, b - 3.5)
    ctx.line_to(r - 3.5, t + 3.5)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(*INK_DIM)
    ctx.stroke()
    for (x, y, sx, sy) in ((l + 3, b - 3, 1, -1), (r - 3, t + 3, -1, 1)):
        ctx.move_to(x, y)
        ctx.line_to(x + 3 * sx, y)
        ctx.line_to(x, y + 3 * sy)
        ctx.close_path()
        ctx.fill()
    # A/B comparison and preset windows.
    _bevel_rect(ctx, *g.AB_GROUP, 2.5, rgb(16, 16, 18))
    _small(printer, "COMPARE", 94, 12.5, align="right")
    pl, pt, pr, pb = g.PRESET_ARROWS
    _bevel_rect(ctx, pl, pt - 0.5, pr + 1, pb + 1, 2.5, rgb(16, 16, 18))
    nl, nt, nr, nb = g.PRESET_NAME
    _bevel_rect(ctx, nl - 3, nt - 0.5, nr + 3, nb + 1, 2.5,
                linear(0, nt, 0, nb, [(0, rgb(12, 12, 13)), (1, rgb(20, 20, 22))]))
    # Level calibration.
    _small(printer, "LEVEL CAL", 825, 12.5, align="right")


def _footer(ctx, printer):
    _small(printer, "INPUT", 63, 487.5, align="right")
    _small(printer, "OUTPUT", 206, 487.5, align="right")
    _small(printer, "NOISE", 649, 488.5, align="right")
    for (l, t, r, b), name in zip(g.PARTNER_LINKS, PARTNERS):
        printer.text("Lato", 4.8, name, (l + r) / 2, (t + b) / 2, INK_FAINT, tracking=0.8, engraved=False)


def background():
    """The editor's background at double resolution."""
    surface, ctx = new_picture(PX_W, PX_H)
    printer = Printer(ctx, g.KEEP_CLEAR)
    _base(ctx)
    for rect in g.CAPTIONS:
        _plate(ctx, rect)
    _meter_bridge(ctx, printer)
    for rect in g.READOUTS:
        _plate(ctx, rect, margin=1.0, r=2.5, fill=rgb(14, 13, 12))
    for k in g.KNOBS:
        _knob_scale(ctx, printer, k)
    _channel(ctx, printer, 0, bypass_left=60, triode_left=211, feedback_left=145, feedback_side="left",
             heading="CHANNEL 1")
    _channel(ctx, printer, 588, bypass_left=796, triode_left=650, feedback_left=734, feedback_side="right",
             heading="CHANNEL 2")
    for rect in g.SC_COMPENSATION:
        _sc_compensation_button(ctx, printer, rect)
    _centre(ctx, printer)
    _header(ctx, printer)
    _footer(ctx, printer)
    return surface
