"""Drawing helpers shared by the pictures: surfaces, text, soft shadows, textures, files.

Pictures are drawn in layout units on a context scaled by geometry.SCALE. Everything is deterministic: noise
comes from seeded generators, and files carry no time stamps.
"""

import io
import math
import random

import cairo
from PIL import Image, ImageFilter

import fonts
from geometry import SCALE


def rgb(r, g, b, a=1.0):
    return (r / 255.0, g / 255.0, b / 255.0, a)


def new_picture(width_px, height_px):
    """A transparent picture of the given pixel size and a context that draws in layout units."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width_px, height_px)
    ctx = cairo.Context(surface)
    ctx.scale(SCALE, SCALE)
    return surface, ctx


def rounded_rect(ctx, x0, y0, x1, y1, r):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    ctx.new_sub_path()
    ctx.arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
    ctx.arc(x1 - r, y1 - r, r, 0, math.pi / 2)
    ctx.arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
    ctx.arc(x0 + r, y0 + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def linear(x0, y0, x1, y1, stops):
    pattern = cairo.LinearGradient(x0, y0, x1, y1)
    for offset, colour in stops:
        pattern.add_color_stop_rgba(offset, *colour)
    return pattern


def radial(cx0, cy0, r0, cx1, cy1, r1, stops):
    pattern = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for offset, colour in stops:
        pattern.add_color_stop_rgba(offset, *colour)
    return pattern


# Text ------------------------------------------------------------------------------------------------------------

class Text:
    """Measures and draws one line of text with optional letter spacing (tracking, in layout units)."""

    def __init__(self, ctx, face, size, text, tracking=0.0):
        fonts.check_text(face, text)
        self.ctx, self.face, self.size, self.text, self.tracking = ctx, face, size, text, tracking
        fonts.select(ctx, face, size)
        self.advances = [ctx.text_extents(c).x_advance for c in text]
        self.width = sum(self.advances) + tracking * (len(text) - 1)
        extents = ctx.font_extents()
        self.ascent = extents[0]
        caps = ctx.text_extents("H")
        self.cap_height = -caps.y_bearing

    def origin(self, x, y, align):
        """Baseline origin for a text whose cap height is centred on y."""
        if align == "centre":
            x -= self.width / 2
        elif align == "right":
            x -= self.width
        return x, y + self.cap_height / 2

    def box(self, x, y, align="centre"):
        x0, base = self.origin(x, y, align)
        return (x0, base - self.cap_height, x0 + self.width, base + self.size * 0.22)

    def path(self, x, y, align="centre"):
        ctx = self.ctx
        fonts.select(ctx, self.face, self.size)
        pen, base = self.origin(x, y, align)
        for char, advance in zip(self.text, self.advances):
            ctx.move_to(pen, base)
            ctx.text_path(char)
            pen += advance + self.tracking


class Printer:
    """Draws the background's texts and marks, and refuses any that would lie under a control drawing there."""

    def __init__(self, ctx, keep_clear):
        self.ctx = ctx
        self.keep_clear = keep_clear
        self.boxes = []

    def claim(self, box, what):
        x0, y0, x1, y1 = box
        for (l, t, r, b) in self.keep_clear:
            if x0 < r and x1 > l and y0 < b and y1 > t:
                raise ValueError(f"{what!r} at {tuple(round(v, 1) for v in box)} lies under a control at "
                                 f"{(l, t, r, b)}")
        self.boxes.append((box, what))

    def text(self, face, size, text, x, y, colour, align="centre", tracking=0.0, engraved=True):
        """Screen-printed text with a faint shadow below it; y is the middle of its capitals."""
        t = Text(self.ctx, face, size, text, tracking)
        self.claim(t.box(x, y, align), text)
        ctx = self.ctx
        if engraved:
            ctx.save()
            ctx.translate(0, 0.5)
            t.path(x, y, align)
            ctx.set_source_rgba(0, 0, 0, 0.55)
            ctx.fill()
            ctx.restore()
        t.path(x, y, align)
        ctx.set_source_rgba(*colour)
        ctx.fill()
        return t


# Shadows and textures ----------------------------------------------------------------------------------------------

def _to_image(surface):
    w, h = surface.get_width(), surface.get_height()
    surface.flush()
    return Image.frombuffer("L", (w, h), bytes(surface.get_data()), "raw", "L", surface.get_stride(), 1)


def _to_surface(image):
    w, h = image.size
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_A8, w)
    raw = image.tobytes()
    data = bytearray(stride * h)
    for row in range(h):
        data[row * stride:row * stride + w] = raw[row * w:(row + 1) * w]
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_A8, w, h, stride)


def soft_mask(width_px, height_px, draw, blur_px):
    """An alpha mask of the shape that draw(ctx) fills (ctx in layout units), blurred by blur_px pixels."""
    surface = cairo.ImageSurface(cairo.FORMAT_A8, width_px, height_px)
    ctx = cairo.Context(surface)
    ctx.scale(SCALE, SCALE)
    ctx.set_source_rgba(0, 0, 0, 1)
    draw(ctx)
    image = _to_image(surface)
    if blur_px > 0:
        image = image.filter(ImageFilter.GaussianBlur(blur_px))
    return _to_surface(image)


def paint_mask(ctx, mask, colour):
    """Paints colour through a pixel-sized mask onto a context scaled to layout units."""
    ctx.save()
    ctx.identity_matrix()
    ctx.set_source_rgba(*colour)
    ctx.mask_surface(mask, 0, 0)
    ctx.restore()


def noise_image(width_px, height_px, seed, streak_px=1, sigma=1.0):
    """Grey noise centred on 128; streak_px > 1 stretches it horizontally into brushed-metal streaks."""
    rng = random.Random(seed)
    small_w = max(1, width_px // streak_px)
    image = Image.frombytes("L", (small_w, height_px), rng.randbytes(small_w * height_px))
    if streak_px > 1:
        image = image.resize((width_px, height_px), Image.BILINEAR)
    if sigma > 0:
        image = image.filter(ImageFilter.GaussianBlur(sigma))
    return image


def texture(ctx, image, strength, region=None):
    """Lightens and darkens the picture under ctx by the noise image (128 = unchanged), up to strength."""
    w, h = image.size
    light = _to_surface(image.point(lambda v: max(0, v - 128) * 2))
    dark = _to_surface(image.point(lambda v: max(0, 128 - v) * 2))
    ctx.save()
    if region is not None:
        region(ctx)
        ctx.clip()
    ctx.identity_matrix()
    ctx.push_group()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.mask_surface(light, 0, 0)
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(strength)
    ctx.push_group()
    ctx.set_source_rgba(0, 0, 0, 1)
    ctx.mask_surface(dark, 0, 0)
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(strength)
    ctx.restore()


# Files -----------------------------------------------------------------------------------------------------------

def stack(frames, horizontal):
    """One picture holding the frames side by side or one above the other."""
    w = sum(f.get_width() for f in frames) if horizontal else frames[0].get_width()
    h = frames[0].get_height() if horizontal else sum(f.get_height() for f in frames)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    offset = 0
    for frame in frames:
        ctx.set_source_surface(frame, offset if horizontal else 0, 0 if horizontal else offset)
        ctx.paint()
        offset += frame.get_width() if horizontal else frame.get_height()
    return surface


def write_png(surface, path):
    """A PNG with only the image chunks (Cairo writes no time or text chunks)."""
    buffer = io.BytesIO()
    surface.write_to_png(buffer)
    with open(path, "wb") as out:
        out.write(buffer.getvalue())


def write_jpeg(surface, path, quality=94):
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    image = Image.frombuffer("RGB", (w, h), bytes(surface.get_data()), "raw", "BGRX", surface.get_stride(), 1)
    image.save(path, "JPEG", quality=quality, subsampling=0, optimize=True)
