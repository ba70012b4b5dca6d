"""Pictures of the controls: knobs, lever switches, lamp buttons, lit selectors and the preset bar's icons.

Turning pictures (knob caps, small knobs) draw their pointer straight up and keep their own shading symmetric
about the centre, so that nothing but the pointer and the grip seems to move when they turn; the large knobs'
fixed top layer carries the light from above.
"""

import math

import cairo

from geometry import LARGE, MINI, SCALES, TRIM
from paint import (Text, linear, new_picture, paint_mask, radial, rgb, rounded_rect, soft_mask, stack)

AMBER = rgb(255, 189, 82)
AMBER_HOT = rgb(255, 228, 170)
LEGEND = rgb(214, 214, 210)
POINTER = rgb(246, 244, 236)


# Knobs ------------------------------------------------------------------------------------------------------------

def _ridges(ctx, cx, cy, r0, r1, count, light, dark):
    """Knurled grip: alternating light and dark slivers between two radii."""
    for i in range(count):
        a0 = 2 * math.pi * i / count
        a1 = a0 + math.pi / count
        for colour, start in ((light, a0), (dark, a1)):
            ctx.move_to(cx + r0 * math.cos(start), cy + r0 * math.sin(start))
            ctx.arc(cx, cy, r1, start, start + math.pi / count * 0.9)
            ctx.arc_negative(cx, cy, r0, start + math.pi / count * 0.9, start)
            ctx.close_path()
            ctx.set_source_rgba(*colour)
            ctx.fill()


def _spun_face(ctx, cx, cy, r, base):
    """A turned metal face: fine concentric rings of slightly varying brightness (symmetric about the centre)."""
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source_rgba(*base)
    ctx.fill()
    ring = 0.25
    k = 0
    rr = r
    while rr > 0.5:
        shade = ((k * 7919) % 13) / 13.0
        ctx.arc(cx, cy, rr, 0, 2 * math.pi)
        ctx.set_line_width(ring)
        ctx.set_source_rgba(1, 1, 1, 0.035 * shade) if k % 2 else ctx.set_source_rgba(0, 0, 0, 0.05 * shade)
        ctx.stroke()
        rr -= ring * 1.3
        k += 1


def _conic(ctx, cx, cy, r, alpha_of_angle, colour, steps=90):
    """Fills a disc with a colour whose alpha depends on the angle (a mesh of thin sectors)."""
    mesh = cairo.MeshPattern()
    for i in range(steps):
        a0 = 2 * math.pi * i / steps
        a1 = 2 * math.pi * (i + 1) / steps
        al0, al1 = alpha_of_angle(a0), alpha_of_angle(a1)
        mesh.begin_patch()
        mesh.move_to(cx, cy)
        mesh.line_to(cx + r * math.cos(a0), cy + r * math.sin(a0))
        # An arc of the sector as one Bezier curve.
        k = 4 / 3 * math.tan((a1 - a0) / 4)
        p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
        p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
        mesh.curve_to(p0[0] - k * r * math.sin(a0), p0[1] + k * r * math.cos(a0),
                      p1[0] + k * r * math.sin(a1), p1[1] - k * r * math.cos(a1), p1[0], p1[1])
        mesh.line_to(cx, cy)
        centre = (al0 + al1) / 2
        mesh.set_corner_color_rgba(0, colour[0], colour[1], colour[2], centre)
        mesh.set_corner_color_rgba(1, colour[0], colour[1], colour[2], al0)
        mesh.set_corner_color_rgba(2, colour[0], colour[1], colour[2], al1)
        mesh.set_corner_color_rgba(3, colour[0], colour[1], colour[2], centre)
        mesh.end_patch()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(mesh)
    ctx.fill()


def _pointer_line(ctx, cx, cy, r0, r1, width, colour):
    ctx.move_to(cx, cy - r0)
    ctx.line_to(cx, cy - r1)
    ctx.set_line_width(width)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(*colour)
    ctx.stroke()


def large_knob_cap():
    """"Nuppi.png": the turning cap of the large knobs, pointer up."""
    surface, ctx = new_picture(256, 256)
    c = 64.0
    body = SCALES[LARGE].body
    grip = body - 3.5
    face = body - 14.0
    # Skirt: a dark flange with a bevelled edge.
    ctx.arc(c, c, body, 0, 2 * math.pi)
    ctx.set_source(radial(c, c, grip, c, c, body, [(0, rgb(30, 30, 32)), (0.7, rgb(44, 44, 47)),
                                                   (1, rgb(20, 20, 22))]))
    ctx.fill()
    ctx.arc(c, c, body - 0.4, 0, 2 * math.pi)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.stroke()
    # Grip: black anodised knurling.
    ctx.arc(c, c, grip, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(14, 14, 15))
    ctx.fill()
    _ridges(ctx, c, c, face + 1.5, grip - 0.3, 60, rgb(62, 62, 66, 0.9), rgb(6, 6, 7, 0.9))
    ctx.arc(c, c, face + 1.5, 0, 2 * math.pi)
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(*rgb(10, 10, 11))
    ctx.stroke()
    # Face: turned aluminium with a chamfer.
    ctx.arc(c, c, face + 0.9, 0, 2 * math.pi)
    ctx.set_source(radial(c, c, face - 1, c, c, face + 1,
                          [(0, rgb(220, 221, 222)), (1, rgb(120, 121, 124))]))
    ctx.fill()
    _spun_face(ctx, c, c, face - 0.4, rgb(178, 180, 183))
    ctx.arc(c, c, face - 0.4, 0, 2 * math.pi)
    ctx.set_source(radial(c, c, 0, c, c, face, [(0, rgb(255, 255, 255, 0.10)), (0.75, rgb(255, 255, 255, 0.0)),
                                                (1, rgb(0, 0, 0, 0.18))]))
    ctx.fill()
    # Pointer: an engraved black line across the face and a white line across the grip and skirt.
    _pointer_line(ctx, c, c, 5.0, face - 1.6, 3.4, rgb(12, 12, 14))
    _pointer_line(ctx, c, c, 5.0, face - 1.6, 1.2, rgb(52, 52, 55))
    ctx.move_to(c - 1.5, c - face - 1.2)
    ctx.line_to(c + 1.5, c - face - 1.2)
    ctx.line_to(c + 1.5, c - body + 0.8)
    ctx.line_to(c - 1.5, c - body + 0.8)
    ctx.close_path()
    ctx.set_source_rgba(*POINTER)
    ctx.fill()
    return surface


def large_knob_overlay():
    """"NuppiOverlay.png": fixed light and shade over the turning cap (which shows through it)."""
    surface, ctx = new_picture(256, 260)
    c = 64.0
    body = SCALES[LARGE].body
    face = body - 14.0
    # Light from above on the grip and skirt; shade towards the bottom.
    ctx.arc(c, c, body, 0, 2 * math.pi)
    ctx.arc_negative(c, c, face + 1.5, 2 * math.pi, 0)
    ctx.set_source(linear(0, c - body, 0, c + body, [(0, rgb(255, 255, 255, 0.16)), (0.45, rgb(255, 255, 255, 0)),
                                                     (0.6, rgb(0, 0, 0, 0)), (1, rgb(0, 0, 0, 0.42))]))
    ctx.fill()
    # A thin rim light on the upper edge.
    ctx.arc(c, c, body - 0.6, math.radians(200), math.radians(340))
    ctx.set_line_width(1.0)
    ctx.set_source(linear(c - body, 0, c + body, 0, [(0, rgb(255, 255, 255, 0)), (0.5, rgb(255, 255, 255, 0.45)),
                                                     (1, rgb(255, 255, 255, 0))]))
    ctx.stroke()
    # The turned face reflects in two opposite lobes.
    light = math.radians(-120)

    def sheen(a):
        return 0.30 * max(0.0, math.cos(2 * (a - light))) ** 4

    def shade(a):
        return 0.22 * max(0.0, -math.cos(2 * (a - light))) ** 3

    _conic(ctx, c, c, face - 0.4, sheen, (1, 1, 1))
    _conic(ctx, c, c, face - 0.4, shade, (0, 0, 0))
    ctx.arc(c, c, face - 0.4, 0, 2 * math.pi)
    ctx.set_source(radial(c - 8, c - 12, 2, c, c, face, [(0, rgb(255, 255, 255, 0.22)),
                                                        (0.6, rgb(255, 255, 255, 0.0))]))
    ctx.fill()
    return surface


def large_knob_shadow():
    """"NuppiVarjo.png": the soft shadow the knob casts, centred under it (drawn 9 units lower than the cap)."""
    surface, ctx = new_picture(232, 232)
    body = SCALES[LARGE].body
    mask = soft_mask(232, 232, lambda m: (m.arc(58, 58, body - 1.0, 0, 2 * math.pi), m.fill()), 9)
    paint_mask(ctx, mask, rgb(0, 0, 0, 0.78))
    return surface


def _small_knob(size, kind, cap_colour, grip_count):
    """A one-piece knob: shadow halo, knurled body, a darker cap and a white pointer."""
    px = size * 2
    surface, ctx = new_picture(px, px)
    c = size / 2.0
    body = SCALES[kind].body
    halo = soft_mask(px, px, lambda m: (m.arc(c, c, body + 0.4, 0, 2 * math.pi), m.fill()), 2.5)
    paint_mask(ctx, halo, rgb(0, 0, 0, 0.7))
    ctx.arc(c, c, body, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(16, 16, 17))
    ctx.fill()
    cap = body * 0.66
    _ridges(ctx, c, c, cap, body - 0.25, grip_count, rgb(70, 70, 74, 0.9), rgb(8, 8, 9, 0.9))
    ctx.arc(c, c, body - 0.25, 0, 2 * math.pi)
    ctx.set_line_width(0.5)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.stroke()
    ctx.arc(c, c, cap, 0, 2 * math.pi)
    ctx.set_source(radial(c, c, 0, c, c, cap, [(0, cap_colour), (0.8, cap_colour), (1, rgb(0, 0, 0, 1))]))
    ctx.fill()
    _spun_face(ctx, c, c, cap - 0.6, cap_colour)
    _pointer_line(ctx, c, c, cap * 0.25, body - 0.6, 1.3, POINTER)
    return surface


def trim_knob():
    """"Trim.png": the three small knobs of the centre section."""
    return _small_knob(21, TRIM, rgb(44, 45, 48), 24)


def mini_knob():
    """"MiniNuppi.png": the four side-chain knobs."""
    return _small_knob(31, MINI, rgb(40, 41, 44), 28)


# Lever switches ---------------------------------------------------------------------------------------------------

def _lever(ctx, cx, cy, angle, length):
    """A chrome bat-handle lever in a round bushing, tilted towards angle (0 up, clockwise)."""
    a = math.radians(angle)
    dx, dy = math.sin(a), -math.cos(a)
    nx, ny = -dy, dx
    tip_x, tip_y = cx + dx * length, cy + dy * length

    def body(ctx, grow=0.0):
        base_w, tip_w = 1.6 + grow, 2.5 + grow
        ctx.move_to(cx + nx * base_w, cy + ny * base_w)
        ctx.line_to(tip_x + nx * tip_w, tip_y + ny * tip_w)
        ctx.line_to(tip_x - nx * tip_w, tip_y - ny * tip_w)
        ctx.line_to(cx - nx * base_w, cy - ny * base_w)
        ctx.close_path()
        ctx.arc(tip_x, tip_y, 2.9 + grow, 0, 2 * math.pi)

    # Shadow on the panel, thrown down and right.
    w, h = ctx.get_target().get_width(), ctx.get_target().get_height()
    shadow = soft_mask(w, h, lambda m: (m.translate(1.6, 2.2), body(m, 0.4), m.fill()), 3)
    paint_mask(ctx, shadow, rgb(0, 0, 0, 0.65))
    # Bushing: a knurled nut round a chrome collar.
    ctx.arc(cx, cy, 6.4, 0, 2 * math.pi)
    ctx.set_source(radial(cx - 1.5, cy - 2, 0.5, cx, cy, 6.4, [(0, rgb(205, 206, 208)), (0.75, rgb(120, 121, 124)),
                                                              (1, rgb(45, 45, 48))]))
    ctx.fill()
    for i in range(6):
        t = math.radians(60 * i + 30)
        ctx.move_to(cx + 4.6 * math.cos(t), cy + 4.6 * math.sin(t))
        ctx.line_to(cx + 6.2 * math.cos(t), cy + 6.2 * math.sin(t))
    ctx.set_line_width(0.5)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.stroke()
    ctx.arc(cx, cy, 3.6, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, 0, cx, cy, 3.6, [(0, rgb(10, 10, 10)), (0.8, rgb(30, 30, 32)),
                                                  (1, rgb(150, 150, 154))]))
    ctx.fill()
    # Lever: chrome, lit from the upper left across its width.
    body(ctx)
    ctx.set_source(linear(cx + nx * 2.6, cy + ny * 2.6, cx - nx * 2.6, cy - ny * 2.6,
                          [(0, rgb(70, 70, 74)), (0.3, rgb(236, 237, 240)), (0.55, rgb(150, 151, 155)),
                           (1, rgb(52, 52, 56))]))
    ctx.fill()
    ctx.arc(tip_x, tip_y, 2.9, 0, 2 * math.pi)
    ctx.set_source(radial(tip_x - 1.0, tip_y - 1.1, 0.2, tip_x, tip_y, 2.9,
                          [(0, rgb(255, 255, 255)), (0.45, rgb(185, 186, 190)), (1, rgb(60, 60, 64))]))
    ctx.fill()
    # Where it leaves the bushing.
    ctx.arc(cx, cy, 1.9, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb(200, 200, 204))
    ctx.fill()


def vertical_lever():
    """"MiniFlipperVertAnim.png": off (lever down), then on (lever up)."""
    frames = []
    for angle in (180, 0):
        surface, ctx = new_picture(46, 90)
        _lever(ctx, 11.5, 22.5, angle, 14.5)
        frames.append(surface)
    return stack(frames, horizontal=False)


def horizontal_lever():
    """"FlipperTwoAnim.png": off (lever left), then on (lever right); frames side by side, 81 pixels each."""
    frames = []
    for angle in (-90, 90):
        surface, ctx = new_picture(81, 56)
        _lever(ctx, 20, 14, angle, 13.5)
        frames.append(surface)
    return stack(frames, horizontal=True)


# Lamp buttons -----------------------------------------------------------------------------------------------

def _glow(ctx, w_px, h_px, draw, blur, colour):
    paint_mask(ctx, soft_mask(w_px, h_px, draw, blur), colour)


def bypass_button():
    """"Bypass.png": a square lamp push-button, dark (channel bypassed), then lit (channel in)."""
    frames = []
    for lit in (False, True):
        surface, ctx = new_picture(92, 92)
        c = 23.0
        if lit:
            _glow(ctx, 92, 92, lambda m: (rounded_rect(m, 6, 6, 40, 40, 5), m.fill()), 7, rgb(255, 170, 60, 0.55))
        _glow(ctx, 92, 92, lambda m: (rounded_rect(m, 6.5, 7.5, 39.5, 41, 5), m.fill()), 3, rgb(0, 0, 0, 0.7))
        # Bezel.
        rounded_rect(ctx, 7, 7, 39, 39, 4.5)
        ctx.set_source(linear(0, 7, 0, 39, [(0, rgb(120, 121, 125)), (0.5, rgb(58, 58, 62)), (1, rgb(24, 24, 26))]))
        ctx.fill()
        rounded_rect(ctx, 9, 9, 37, 37, 3.5)
        ctx.set_source_rgba(*rgb(8, 8, 9))
        ctx.fill()
        # Lens.
        rounded_rect(ctx, 10, 10, 36, 36, 3)
        if lit:
            ctx.set_source(radial(c, c - 2, 1, c, c, 19, [(0, rgb(255, 236, 180)), (0.45, rgb(255, 190, 84)),
                                                          (1, rgb(196, 112, 24))]))
        else:
            ctx.set_source(radial(c, c - 2, 1, c, c, 19, [(0, rgb(92, 66, 34)), (0.6, rgb(58, 40, 20)),
                                                          (1, rgb(30, 21, 12))]))
        ctx.fill()
        t = Text(ctx, "Lato", 9.0, "IN", 0.8)
        t.path(c, c + 0.3)
        ctx.set_source_rgba(*(rgb(120, 56, 6, 0.85) if lit else rgb(150, 118, 78, 0.55)))
        ctx.fill()
        # Glass reflection on the upper half.
        rounded_rect(ctx, 10.5, 10.5, 35.5, 22, 2.5)
        ctx.set_source(linear(0, 10.5, 0, 22, [(0, rgb(255, 255, 255, 0.28 if not lit else 0.35)),
                                               (1, rgb(255, 255, 255, 0.02))]))
        ctx.fill()
        frames.append(surface)
    return stack(frames, horizontal=False)


def power_button():
    """"Power.png": a round lamp button with the power sign, dark (off), then lit red (on)."""
    frames = []
    for lit in (False, True):
        surface, ctx = new_picture(104, 104)
        c = 26.0
        if lit:
            _glow(ctx, 104, 104, lambda m: (m.arc(c, c, 19.5, 0, 2 * math.pi), m.fill()), 9,
                  rgb(255, 70, 30, 0.6))
        _glow(ctx, 104, 104, lambda m: (m.arc(c, c + 1.5, 20.5, 0, 2 * math.pi), m.fill()), 3, rgb(0, 0, 0, 0.75))
        ctx.arc(c, c, 20.5, 0, 2 * math.pi)
        ctx.set_source(linear(0, c - 20, 0, c + 20, [(0, rgb(210, 211, 214)), (0.5, rgb(120, 121, 125)),
                                                     (1, rgb(48, 48, 52))]))
        ctx.fill()
        ctx.arc(c, c, 17.2, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(10, 10, 11))
        ctx.fill()
        ctx.arc(c, c, 16.0, 0, 2 * math.pi)
        if lit:
            ctx.set_source(radial(c, c - 2, 1, c, c, 16, [(0, rgb(255, 214, 170)), (0.35, rgb(255, 96, 48)),
                                                          (1, rgb(150, 20, 8))]))
        else:
            ctx.set_source(radial(c, c - 2, 1, c, c, 16, [(0, rgb(84, 32, 26)), (0.6, rgb(52, 18, 14)),
                                                          (1, rgb(26, 9, 8))]))
        ctx.fill()
        # The power sign.
        ctx.set_line_width(2.0)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.arc(c, c + 0.6, 6.5, math.radians(-60), math.radians(240))
        ctx.move_to(c, c - 8.0)
        ctx.line_to(c, c - 1.0)
        ctx.set_source_rgba(*(rgb(110, 10, 0, 0.85) if lit else rgb(150, 90, 80, 0.6)))
        ctx.stroke()
        ctx.arc(c, c, 15.5, math.radians(200), math.radians(340))
        ctx.arc_negative(c, c - 4, 14, math.radians(340), math.radians(200))
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.16)
        ctx.fill()
        frames.append(surface)
    return stack(frames, horizontal=False)


# Lit selectors ----------------------------------------------------------------------------------------------

def _recess(ctx, x0, y0, x1, y1, r):
    rounded_rect(ctx, x0, y0, x1, y1, r)
    ctx.set_source_rgba(*rgb(10, 10, 11))
    ctx.fill()
    rounded_rect(ctx, x0 + 0.25, y0 + 0.25, x1 - 0.25, y1 - 0.25, r)
    ctx.set_line_width(0.5)
    ctx.set_source(linear(0, y0, 0, y1, [(0, rgb(0, 0, 0, 0.9)), (1, rgb(255, 255, 255, 0.16))]))
    ctx.stroke()


def _lit_text(ctx, w_px, h_px, face, size, text, x, y, lit, tracking=0.4):
    t = Text(ctx, face, size, text, tracking)
    if lit:
        paint_mask(ctx, soft_mask(w_px, h_px, lambda m: (Text(m, face, size, text, tracking).path(x, y), m.fill()),
                                  2.5), rgb(255, 150, 40, 0.85))
        t.path(x, y)
        ctx.set_source_rgba(*AMBER_HOT)
    else:
        t.path(x, y)
        ctx.set_source_rgba(*rgb(112, 112, 112))
    ctx.fill()


def _led(ctx, x, y, lit):
    ctx.arc(x, y, 1.9, 0, 2 * math.pi)
    if lit:
        ctx.set_source(radial(x, y, 0, x, y, 1.9, [(0, rgb(255, 245, 210)), (0.5, AMBER), (1, rgb(200, 110, 20))]))
    else:
        ctx.set_source(radial(x - 0.5, y - 0.5, 0, x, y, 1.9, [(0, rgb(90, 70, 44)), (1, rgb(30, 24, 16))]))
    ctx.fill()


def lit_button(width, label, led=True, size=6.6):
    """A recessed pill with a lamp and a legend, dark then lit; frames stacked vertically."""
    frames = []
    w_px, h_px = width * 2, 24
    for lit in (False, True):
        surface, ctx = new_picture(w_px, h_px)
        _recess(ctx, 0.5, 0.5, width - 0.5, 11.5, 2.5)
        if led:
            if lit:
                paint_mask(ctx, soft_mask(w_px, h_px, lambda m: (m.arc(6, 6, 2, 0, 2 * math.pi), m.fill()), 3),
                           rgb(255, 160, 50, 0.9))
            _led(ctx, 6, 6, lit)
            _lit_text(ctx, w_px, h_px, "Lato", size, label, (width + 9) / 2, 6, lit)
        else:
            _lit_text(ctx, w_px, h_px, "Lato", size, label, width / 2, 6, lit, tracking=0.2)
        frames.append(surface)
    return stack(frames, horizontal=False)


def oversampling_selector():
    """"Oversampling.png": five frames, each lighting one of the factors 2, 4, 8, 12 and 16."""
    factors = ["2x", "4x", "8x", "12x", "16x"]
    frames = []
    width = 91
    cell = (width - 1) / len(factors)
    for chosen in range(len(factors)):
        surface, ctx = new_picture(182, 24)
        _recess(ctx, 0.5, 0.5, width - 0.5, 11.5, 2.5)
        for i, factor in enumerate(factors):
            x = 0.5 + cell * (i + 0.5)
            if i:
                ctx.move_to(0.5 + cell * i, 2.5)
                ctx.line_to(0.5 + cell * i, 9.5)
                ctx.set_line_width(0.5)
                ctx.set_source_rgba(1, 1, 1, 0.10)
                ctx.stroke()
            _lit_text(ctx, 182, 24, "Lato", 6.6, factor, x, 6, i == chosen, tracking=0.2)
        frames.append(surface)
    return stack(frames, horizontal=False)


# Preset bar icons --------------------------------------------------------------------------------------------

ICON = rgb(183, 183, 183)


def save_icon():
    """"Save.png": a diskette, 13 x 15 layout units."""
    surface, ctx = new_picture(26, 30)
    ctx.move_to(1.5, 2.5)
    ctx.line_to(9.5, 2.5)
    ctx.line_to(11.5, 4.5)
    ctx.line_to(11.5, 12.5)
    ctx.line_to(1.5, 12.5)
    ctx.close_path()
    ctx.set_source_rgba(*ICON)
    ctx.fill()
    ctx.rectangle(3.5, 2.5, 5.5, 3.5)
    ctx.set_source_rgba(*rgb(21, 21, 21))
    ctx.fill()
    ctx.rectangle(7.0, 3.0, 1.5, 2.5)
    ctx.set_source_rgba(*ICON)
    ctx.fill()
    ctx.rectangle(3.0, 8.0, 7.0, 4.5)
    ctx.set_source_rgba(*rgb(21, 21, 21))
    ctx.fill()
    ctx.rectangle(4.0, 9.25, 5.0, 0.6)
    ctx.rectangle(4.0, 10.75, 5.0, 0.6)
    ctx.set_source_rgba(*ICON)
    ctx.fill()
    return surface


def trash_icon():
    """"Trash.png": a bin, 13 x 15 layout units."""
    surface, ctx = new_picture(26, 30)
    ctx.set_source_rgba(*ICON)
    ctx.rectangle(1.5, 3.5, 10, 1.3)
    ctx.fill()
    ctx.rectangle(5.0, 2.0, 3, 1.8)
    ctx.fill()
    ctx.move_to(2.6, 5.5)
    ctx.line_to(10.4, 5.5)
    ctx.line_to(9.6, 13.0)
    ctx.line_to(3.4, 13.0)
    ctx.close_path()
    ctx.fill()
    ctx.set_source_rgba(*rgb(21, 21, 21))
    for x in (4.6, 6.5, 8.4):
        ctx.rectangle(x - 0.35, 6.8, 0.7, 4.9)
    ctx.fill()
    return surface


PICTURES = {
    "Bypass.png": bypass_button,
    "Delta.png": lambda: lit_button(87, "DELTA"),
    "CTRLLINK.png": lambda: lit_button(64, "CTRL LINK", size=6.2),
    "MiniFlipperVertAnim.png": vertical_lever,
    "FlipperTwoAnim.png": horizontal_lever,
    "Nuppi.png": large_knob_cap,
    "NuppiOverlay.png": large_knob_overlay,
    "NuppiVarjo.png": large_knob_shadow,
    "Oversampling.png": oversampling_selector,
    "Trim.png": trim_knob,
    "Power.png": power_button,
    "SCF.png": lambda: lit_button(17, "SCF", led=False, size=5.6),
    "MiniNuppi.png": mini_knob,
    "Save.png": save_icon,
    "Trash.png": trash_icon,
}
