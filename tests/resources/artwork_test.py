"""Tests of the generated artwork: sizes and frames, the printed scales against the controls that turn over them,
the fonts, and that the generator gives the same bytes every time.

    artwork_test.py RESOURCE_DIR GENERATOR [RESOURCE_FILE ...]

The expected values are written out here from the product's tables, not taken from the generator.
"""

import cmath
import math
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

RESOURCES = None
GENERATOR = None
LISTED = []

# Picture, pixel size at double resolution, frame count, frames side by side.
PICTURES = [
    ("background.jpg", 1798, 1000, 1, False),
    ("Bypass.png", 92, 184, 2, False),
    ("Delta.png", 174, 48, 2, False),
    ("CTRLLINK.png", 128, 48, 2, False),
    ("MiniFlipperVertAnim.png", 46, 180, 2, False),
    ("FlipperTwoAnim.png", 162, 56, 2, True),
    ("Nuppi.png", 256, 256, 1, False),
    ("NuppiOverlay.png", 256, 260, 1, False),
    ("NuppiVarjo.png", 232, 232, 1, False),
    ("Oversampling.png", 182, 120, 5, False),
    ("Trim.png", 42, 42, 1, False),
    ("Power.png", 104, 208, 2, False),
    ("SCF.png", 34, 48, 2, False),
    ("MiniNuppi.png", 62, 62, 1, False),
    ("Save.png", 26, 30, 1, False),
    ("Trash.png", 26, 30, 1, False),
]
FONTS = {"Roboto-Regular.ttf": ("Roboto", "Regular"), "Lato-Bold.ttf": ("Lato", "Bold"),
         "RobotoMono-Bold.ttf": ("Roboto Mono", "Bold")}


def file_of(picture):
    stem, ext = picture.rsplit(".", 1)
    return os.path.join(RESOURCES, f"{stem}@2x.{ext}")


def luminance(pixel):
    r, g, b = pixel[:3]
    return 0.299 * r + 0.587 * g + 0.114 * b


_background = None


def background():
    global _background
    if _background is None:
        _background = Image.open(file_of("background.jpg")).convert("RGB")
    return _background


class Files(unittest.TestCase):
    def test_the_build_lists_every_picture_and_font_under_its_resource_name(self):
        names = sorted(os.path.basename(path) for path in LISTED)
        expected = sorted([os.path.basename(file_of(p[0])) for p in PICTURES] + list(FONTS))
        self.assertEqual(names, expected)
        for path in LISTED:
            self.assertTrue(os.path.isabs(path), path)
            self.assertTrue(os.path.isfile(path), path)
        # The platform asks for "Bypass.png" at scale 2 as "BYPASS@2X.PNG"; the file's name in capitals.
        self.assertIn("BYPASS@2X.PNG", [os.path.basename(p).upper() for p in LISTED])
        self.assertIn("BACKGROUND@2X.JPG", [os.path.basename(p).upper() for p in LISTED])

    def test_pictures_have_the_sizes_of_the_table(self):
        for name, width, height, _, _ in PICTURES:
            with self.subTest(name):
                with Image.open(file_of(name)) as image:
                    self.assertEqual(image.size, (width, height))
                    self.assertEqual(image.format, "JPEG" if name.endswith(".jpg") else "PNG")
                    if image.format == "PNG":
                        self.assertEqual(image.mode, "RGBA")

    def test_files_carry_no_time_or_text_metadata(self):
        for name, *_ in PICTURES:
            with self.subTest(name):
                with open(file_of(name), "rb") as f:
                    data = f.read()
                if name.endswith(".png"):
                    chunks = []
                    at = 8
                    while at < len(data):
                        length = int.from_bytes(data[at:at + 4], "big")
                        chunks.append(data[at + 4:at + 8].decode("ascii"))
                        at += 12 + length
                    self.assertFalse({"tIME", "tEXt", "zTXt", "iTXt", "eXIf"} & set(chunks), chunks)
                else:
                    self.assertNotIn(b"Exif", data)

    def test_fonts_are_the_named_truetype_faces(self):
        for name, (family, style) in FONTS.items():
            with self.subTest(name):
                with open(os.path.join(RESOURCES, name), "rb") as f:
                    data = f.read()
                self.assertEqual(data[:4], b"\x00\x01\x00\x00")
                self.assertEqual(font_names(data), (family, style))

    def test_the_generator_gives_the_same_bytes_again(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([sys.executable, "-B", GENERATOR, "--out", folder,
                            "--lato", os.path.join(RESOURCES, "Lato-Bold.ttf"),
                            "--roboto", os.path.join(RESOURCES, "Roboto-Regular.ttf"),
                            "--roboto-mono", os.path.join(RESOURCES, "RobotoMono-Bold.ttf")], check=True)
            for name, *_ in PICTURES:
                with self.subTest(name):
                    with open(file_of(name), "rb") as a, \
                            open(os.path.join(folder, os.path.basename(file_of(name))), "rb") as b:
                        self.assertTrue(a.read() == b.read(), f"{name} differs between two runs")

    def test_the_generator_refuses_a_missing_font(self):
        with tempfile.TemporaryDirectory() as folder:
            run = subprocess.run([sys.executable, "-B", GENERATOR, "--out", folder,
                                  "--lato", os.path.join(folder, "Lato-Bold.ttf"),
                                  "--roboto", os.path.join(RESOURCES, "Roboto-Regular.ttf"),
                                  "--roboto-mono", os.path.join(RESOURCES, "RobotoMono-Bold.ttf")],
                                 capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("Lato-Bold.ttf", run.stderr)
            self.assertEqual(os.listdir(folder), [])


def font_names(data):
    """The family and subfamily names (name records 1 and 2, Windows English) of a TrueType file."""
    count = int.from_bytes(data[4:6], "big")
    for i in range(count):
        entry = data[12 + 16 * i:28 + 16 * i]
        if entry[:4] == b"name":
            offset = int.from_bytes(entry[8:12], "big")
            break
    else:
        return None
    records = int.from_bytes(data[offset + 2:offset + 4], "big")
    strings = offset + int.from_bytes(data[offset + 4:offset + 6], "big")
    names = {}
    for i in range(records):
        r = data[offset + 6 + 12 * i:offset + 18 + 12 * i]
        platform, encoding, language, name_id, length, at = (int.from_bytes(r[k:k + 2], "big")
                                                             for k in range(0, 12, 2))
        if platform == 3 and encoding == 1 and language == 0x409 and name_id in (1, 2):
            names[name_id] = data[strings + at:strings + at + length].decode("utf-16-be")
    return names.get(1), names.get(2)


class Frames(unittest.TestCase):
    """Switch pictures: one frame per state, in the order of the parameter's values."""

    def frames(self, name):
        entry = next(p for p in PICTURES if p[0] == name)
        _, width, height, count, horizontal = entry
        image = Image.open(file_of(name)).convert("RGBA")
        if horizontal:
            step = width // count
            return [image.crop((i * step, 0, (i + 1) * step, height)) for i in range(count)]
        step = height // count
        return [image.crop((0, i * step, width, (i + 1) * step)) for i in range(count)]

    @staticmethod
    def centroid(frame):
        """Where the frame's visible parts lie, weighted by opacity and brightness."""
        total = sx = sy = 0.0
        w, h = frame.size
        pixels = frame.load()
        for y in range(h):
            for x in range(w):
                p = pixels[x, y]
                weight = p[3] * luminance(p)
                total += weight
                sx += weight * x
                sy += weight * y
        return sx / total, sy / total

    @staticmethod
    def brightness(frame):
        pixels = list(frame.getdata())
        return sum(luminance(p) * p[3] / 255 for p in pixels) / len(pixels)

    def test_every_frame_has_content_and_no_two_are_alike(self):
        for name, _, _, count, _ in PICTURES:
            if count == 1:
                continue
            with self.subTest(name):
                frames = self.frames(name)
                for frame in frames:
                    self.assertIsNotNone(frame.getchannel("A").getbbox(), "an empty frame")
                for i in range(count):
                    for j in range(i + 1, count):
                        self.assertNotEqual(frames[i].tobytes(), frames[j].tobytes(), (i, j))

    def test_lamps_and_lit_buttons_are_dark_then_lit(self):
        for name in ("Bypass.png", "Power.png", "Delta.png", "CTRLLINK.png", "SCF.png"):
            with self.subTest(name):
                off, on = self.frames(name)
                self.assertGreater(self.brightness(on), self.brightness(off) * 1.25)

    def test_levers_stand_down_then_up_and_left_then_right(self):
        down, up = self.frames("MiniFlipperVertAnim.png")
        self.assertLess(self.centroid(up)[1], self.centroid(down)[1] - 6)
        left, right = self.frames("FlipperTwoAnim.png")
        self.assertGreater(self.centroid(right)[0], self.centroid(left)[0] + 6)

    def test_each_oversampling_frame_lights_its_own_factor(self):
        # Factors 2, 4, 8, 12, 16 from left to right; frame k lights the k-th fifth of the width most.
        for k, frame in enumerate(self.frames("Oversampling.png")):
            with self.subTest(frame=k):
                fifth = frame.width / 5
                cells = [self.brightness(frame.crop((round(i * fifth), 0, round((i + 1) * fifth), frame.height)))
                         for i in range(5)]
                self.assertEqual(cells.index(max(cells)), k, cells)


# The rotating controls: (parameter range and shape), the picture's top-left corner and size in layout units,
# a handful of values that the scale marks, and the band of radii in which its ticks are printed.
LINEAR, EXPONENTIAL = "lin", "exp"
LARGE_BAND, TRIM_BAND, MINI_BAND = (45.5, 56.0, 4.0), (9.5, 14.0, 2.0), (10.5, 14.0, 1.6)
KNOBS = [
    ("L Wet Gain", -16, 8, LINEAR, (19, 53, 128), [-16, -8, 0, 4, 8], LARGE_BAND),
    ("L Threshold", 0, 36, LINEAR, (167, 53, 128), [0, 12, 18, 36], LARGE_BAND),
    ("L Attack", 0.2, 40, LINEAR, (19, 259, 128), [0.2, 10, 20, 40], LARGE_BAND),
    ("L Release", 100, 2000, EXPONENTIAL, (167, 259, 128), [100, 200, 500, 1000, 2000], LARGE_BAND),
    ("R Wet Gain", -16, 8, LINEAR, (607, 53, 128), [-16, -4, 0, 8], LARGE_BAND),
    ("R Threshold", 0, 36, LINEAR, (755, 53, 128), [0, 6, 24, 36], LARGE_BAND),
    ("R Attack", 0.2, 40, LINEAR, (607, 259, 128), [0.2, 5, 30, 40], LARGE_BAND),
    ("R Release", 100, 2000, EXPONENTIAL, (755, 259, 128), [100, 150, 300, 700, 2000], LARGE_BAND),
    ("Vari Gain", 0, 100, LINEAR, (354, 305, 21), [0, 50, 100], TRIM_BAND),
    ("Dry Blend", 0, 100, LINEAR, (527, 305, 21), [0, 50, 100], TRIM_BAND),
    ("Mu-Diff", 0, 100, LINEAR, (527, 381, 21), [0, 50, 100], TRIM_BAND),
    ("L Sidechain Gain", -48, 12, LINEAR, (33, 421, 31), [-48, -24, 0, 12], MINI_BAND),
    ("L Sidechain Frequency", 50, 1800, EXPONENTIAL, (105, 421, 31), [50, 100, 500, 1800], MINI_BAND),
    ("R Sidechain Gain", -48, 12, LINEAR, (620, 421, 31), [-48, -12, 0, 12], MINI_BAND),
    ("R Sidechain Frequency", 5, 1800, EXPONENTIAL, (692, 421, 31), [5, 50, 200, 1800], MINI_BAND),
]


def knob_angle(low, high, shape, value):
    """Degrees, clockwise from straight up, at which a rotating control shows its pointer for the value."""
    if shape == EXPONENTIAL:
        position = math.log(value / low) / math.log(high / low)
    else:
        position = (value - low) / (high - low)
    return 270.0 * position - 135.0


def ray(centre, degrees, radius):
    """A point at radius from centre in layout units, degrees clockwise from up, on a screen with y down."""
    return centre + radius * cmath.exp(1j * math.radians(degrees - 90.0))


def run_along(picture, centre, degrees, r0, r1, is_mark):
    """The longest stretch, in layout units, of marked pixels along the ray between the radii."""
    step = 0.125
    longest = current = 0.0
    r = r0
    pixels = picture.load()
    while r <= r1:
        p = ray(centre, degrees, r)
        if is_mark(pixels[int(p.real * 2), int(p.imag * 2)]):
            current += step
            longest = max(longest, current)
        else:
            current = 0.0
        r += step
    return longest


def light(pixel):
    return luminance(pixel) > 150


def dark(pixel):
    return luminance(pixel) < 110


class KnobScales(unittest.TestCase):
    def test_a_tick_is_printed_where_the_pointer_stands_for_each_marked_value(self):
        picture = background()
        for name, low, high, shape, (left, top, size), values, (r0, r1, length) in KNOBS:
            centre = complex(left + size / 2, top + size / 2)
            for value in values:
                with self.subTest(knob=name, value=value):
                    angle = knob_angle(low, high, shape, value)
                    self.assertGreaterEqual(run_along(picture, centre, angle, r0, r1, light), length)

    def test_nothing_is_printed_in_the_gap_below_a_knob(self):
        picture = background()
        for name, _, _, _, (left, top, size), _, (r0, r1, length) in KNOBS:
            centre = complex(left + size / 2, top + size / 2)
            for angle in (150, 170, 190, 210):
                with self.subTest(knob=name, angle=angle):
                    self.assertLess(run_along(picture, centre, angle, r0, r1, light), length / 2)

    def test_the_angles_of_this_test_match_hand_worked_values(self):
        self.assertAlmostEqual(knob_angle(-16, 8, LINEAR, 0), 45.0)
        self.assertAlmostEqual(knob_angle(100, 2000, EXPONENTIAL, 450), 270 * math.log(4.5) / math.log(20) - 135)
        self.assertAlmostEqual(knob_angle(5, 1800, EXPONENTIAL, 5 * 360 ** 0.5), 0.0)
        p = ray(complex(83, 117), 90, 10)
        self.assertAlmostEqual(p.real, 93)
        self.assertAlmostEqual(p.imag, 117)


def normalise(a, b, x):
    v = (x - a) / (b - a)
    return 1.0 if v > 1 else (1e-15 if v < 0 else v)


def crossfade(a, b, t):
    t = min(t, 1.0)
    if t < 0:
        t = 1e-15
    return a + (b - a) * t


def needle_position(readout):
    g = normalise(0, 10, -readout)
    return (crossfade(0, 0.2, normalise(0.1, 0.2, g)) + crossfade(0, 0.26666666666, normalise(0, 0.1, g))
            + crossfade(0, 0.53333333334, normalise(0.2, 1, g)))


# The two meters' rectangles; the needle turns about a point below each.
METERS = [(325.1, 93, 442, 164), (460, 93, 576.9, 164)]


def pivot(rect):
    left, top, right, bottom = rect
    return complex(left + (right - left) / 2, bottom + (bottom - top) / 4 - 2)


class MeterScales(unittest.TestCase):
    def test_the_needle_positions_of_this_test_match_hand_worked_values(self):
        for db, position in ((0, 0), (1, 0.26666666666), (2, 0.46666666666), (6, 0.73333333333), (10, 1.0)):
            self.assertAlmostEqual(needle_position(-db), position, places=9)
        self.assertAlmostEqual(pivot(METERS[0]).real, 383.55)
        self.assertAlmostEqual(pivot(METERS[0]).imag, 179.75)

    def test_each_gain_reduction_mark_is_printed_where_the_needle_shows_it(self):
        picture = background()
        for meter in METERS:
            for db in (0, 1, 2, 3, 4, 5, 6, 8, 10):
                with self.subTest(meter=meter, db=db):
                    angle = -44 + 88 * needle_position(-db)
                    self.assertGreaterEqual(run_along(picture, pivot(meter), angle, 58, 71, dark), 6.0)

    def test_no_mark_lies_beyond_the_ends_of_the_scale(self):
        picture = background()
        for meter in METERS:
            for angle in (-52, 52):
                with self.subTest(meter=meter, angle=angle):
                    self.assertLess(run_along(picture, pivot(meter), angle, 58, 71, dark), 3.0)

    def test_the_face_is_lit_where_the_needle_swings(self):
        picture = background()
        for meter in METERS:
            for angle in (-30, 0, 30):
                p = ray(pivot(meter), angle, 56)
                self.assertGreater(luminance(picture.getpixel((int(p.real * 2), int(p.imag * 2)))), 170)


# Rectangles of controls that draw text over the background: captions, readouts, the preset bar's name, the
# version line.
TEXT_OVER = [
    (382, 308, 415, 323), (487, 308, 520, 323), (487, 384, 520, 399), (65, 163, 101, 176), (213, 163, 249, 176),
    (65, 369, 101, 382), (213, 369, 249, 382), (653, 163, 689, 176), (801, 163, 837, 176), (653, 369, 689, 382),
    (801, 369, 837, 382), (62, 424, 106, 436), (649, 424, 693, 436), (62, 437, 106, 449), (649, 437, 693, 449),
    (258, 437, 295, 452), (846, 437, 883, 452), (112, 455, 136, 471), (699, 455, 723, 471), (829, 5, 869, 20),
    (675, 480, 704, 495), (67, 480, 107, 495), (210, 480, 250, 495), (359, 131, 408, 151), (494, 131, 543, 151),
    (308, 1, 594, 24), (372, 462, 527, 473),
]


class Plain(unittest.TestCase):
    def test_nothing_is_printed_under_text_that_controls_draw(self):
        picture = background()
        for left, top, right, bottom in TEXT_OVER:
            with self.subTest(rect=(left, top, right, bottom)):
                # One unit in from the edges, where a plate's bevel may lie.
                box = (2 * left + 2, 2 * top + 2, 2 * right - 2, 2 * bottom - 2)
                values = [luminance(p) for p in picture.crop(box).getdata()]
                self.assertLess(max(values) - min(values), 30)


if __name__ == "__main__":
    RESOURCES, GENERATOR, *LISTED = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=1)
