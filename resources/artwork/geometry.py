"""Where things sit on the editor, in layout units (899 x 500, y down); pictures are drawn at SCALE times that.

Everything that places a printed tick or mark is here: the rotating controls' centres, the scale radii, the
parameters' ranges and shapes, the pointer angle and the needle meters' pivots and mapping. The artwork and the
tests of the artwork both read it.
"""

import math

SCALE = 2
WIDTH, HEIGHT = 899, 500

# Rotating controls and needles: degrees, 0 pointing up, clockwise positive.
SWEEP_START, SWEEP_END = -135.0, 135.0
NEEDLE_START, NEEDLE_END = -44.0, 44.0


def polar(cx, cy, radius, angle):
    """The point at radius and angle from (cx, cy)."""
    a = math.radians(angle)
    return cx + radius * math.sin(a), cy - radius * math.cos(a)


# Parameters that rotating controls show: minimum, maximum, exponential shape.
PARAMETERS = {
    "LWetGain": (-16.0, 8.0, False),
    "LThreshold": (0.0, 36.0, False),
    "LAttack": (0.2, 40.0, False),
    "LRelease": (100.0, 2000.0, True),
    "LSidechainFrequency": (50.0, 1800.0, True),
    "LSidechainGain": (-48.0, 12.0, False),
    "RWetGain": (-16.0, 8.0, False),
    "RThreshold": (0.0, 36.0, False),
    "RAttack": (0.2, 40.0, False),
    "RRelease": (100.0, 2000.0, True),
    "RSidechainFrequency": (5.0, 1800.0, True),
    "RSidechainGain": (-48.0, 12.0, False),
    "VariGain": (0.0, 100.0, False),
    "DryBlend": (0.0, 100.0, False),
    "MuDiff": (0.0, 100.0, False),
}


def normalised(parameter, value):
    low, high, exponential = PARAMETERS[parameter]
    if exponential:
        return math.log(value / low) / math.log(high / low)
    return (value - low) / (high - low)


def pointer_angle(parameter, value):
    """The angle at which a rotating control draws its picture's pointer for the value."""
    return SWEEP_START + (SWEEP_END - SWEEP_START) * normalised(parameter, value)


def _normalise_range(a, b, x):
    v = (x - a) / (b - a)
    return 1.0 if v > 1 else (1e-15 if v < 0 else v)


def _crossfade(a, b, t):
    d = min(t, 1.0)
    if d < 0:
        d = 1e-15
    return (1 - d) * a + d * b


def needle_position(readout_db):
    """The engine's needle position for a readout value in dB (0 or below)."""
    g = _normalise_range(0, 10, -readout_db)
    return (_crossfade(0, 0.2, _normalise_range(0.1, 0.2, g))
            + _crossfade(0, 0.26666666666, _normalise_range(0, 0.1, g))
            + _crossfade(0, 0.53333333334, _normalise_range(0.2, 1, g)))


def needle_angle(reduction_db):
    return NEEDLE_START + (NEEDLE_END - NEEDLE_START) * needle_position(-reduction_db)


class Knob:
    """A rotating control: its picture's top-left corner and size, and its printed scale."""

    def __init__(self, parameter, picture, left, top, size, kind):
        self.parameter = parameter
        self.picture = picture
        self.left, self.top, self.size = left, top, size
        self.kind = kind

    @property
    def centre(self):
        return self.left + self.size / 2, self.top + self.size / 2

    @property
    def scale(self):
        return SCALES[self.kind]


LARGE, TRIM, MINI = "large", "trim", "mini"

KNOBS = [
    Knob("LWetGain", "Nuppi", 19, 53, 128, LARGE),
    Knob("LThreshold", "Nuppi", 167, 53, 128, LARGE),
    Knob("LAttack", "Nuppi", 19, 259, 128, LARGE),
    Knob("LRelease", "Nuppi", 167, 259, 128, LARGE),
    Knob("RWetGain", "Nuppi", 607, 53, 128, LARGE),
    Knob("RThreshold", "Nuppi", 755, 53, 128, LARGE),
    Knob("RAttack", "Nuppi", 607, 259, 128, LARGE),
    Knob("RRelease", "Nuppi", 755, 259, 128, LARGE),
    Knob("VariGain", "Trim", 354, 305, 21, TRIM),
    Knob("DryBlend", "Trim", 527, 305, 21, TRIM),
    Knob("MuDiff", "Trim", 527, 381, 21, TRIM),
    Knob("LSidechainGain", "MiniNuppi", 33, 421, 31, MINI),
    Knob("LSidechainFrequency", "MiniNuppi", 105, 421, 31, MINI),
    Knob("RSidechainGain", "MiniNuppi", 620, 421, 31, MINI),
    Knob("RSidechainFrequency", "MiniNuppi", 692, 421, 31, MINI),
]


def knob(parameter):
    return next(k for k in KNOBS if k.parameter == parameter)


class Scale:
    """Radii of a knob's printed scale and of the knob picture's parts, in layout units."""

    def __init__(self, body, tick_inner, tick_outer, minor_outer, numbers):
        self.body = body  # radius of the turning cap's outline
        self.tick_inner, self.tick_outer, self.minor_outer = tick_inner, tick_outer, minor_outer
        self.numbers = numbers  # radius of the centres of the printed numbers


SCALES = {
    LARGE: Scale(body=43.0, tick_inner=47.0, tick_outer=53.0, minor_outer=50.5, numbers=60.0),
    TRIM: Scale(body=8.5, tick_inner=10.0, tick_outer=13.0, minor_outer=11.5, numbers=17.5),
    MINI: Scale(body=10.0, tick_inner=11.0, tick_outer=13.2, minor_outer=12.4, numbers=0.0),
}

# Values with a major tick and, where given, a printed number; then values with a minor tick. A number of None
# means a major tick without a number.
MARKS = {
    "WetGain": ([(-16, "-\u221e"), (-12, "-12"), (-8, "-8"), (-4, "-4"), (0, "0"), (4, "+4"), (8, "+8")],
                [-14, -10, -6, -2, 2, 6]),
    "Threshold": ([(0, "0"), (6, "-6"), (12, "-12"), (18, "-18"), (24, "-24"), (30, "-30"), (36, "-\u221e")],
                  [3, 9, 15, 21, 27, 33]),
    "Attack": ([(0.2, "0.2"), (5, "5"), (10, "10"), (15, "15"), (20, "20"), (25, "25"), (30, "30"), (35, "35"),
                (40, "40")],
               [2.5, 7.5, 12.5, 17.5, 22.5, 27.5, 32.5, 37.5]),
    "Release": ([(100, "100"), (150, "150"), (200, "200"), (300, "300"), (500, "500"), (700, "700"),
                 (1000, "1k"), (1400, "1.4k"), (2000, "2k")],
                [120, 250, 400, 600, 850, 1200, 1700]),
    "VariGain": ([(0, "0"), (50, "50"), (100, "100")], [10, 20, 30, 40, 60, 70, 80, 90]),
    "DryBlend": ([(0, "0"), (50, "50"), (100, "100")], [10, 20, 30, 40, 60, 70, 80, 90]),
    "MuDiff": ([(0, "0"), (50, "50"), (100, "100")], [10, 20, 30, 40, 60, 70, 80, 90]),
    "LSidechainGain": ([(-48, None), (-36, None), (-24, None), (-12, None), (0, None), (12, None)],
                       [-42, -30, -18, -6, 6]),
    "RSidechainGain": ([(-48, None), (-36, None), (-24, None), (-12, None), (0, None), (12, None)],
                       [-42, -30, -18, -6, 6]),
    "LSidechainFrequency": ([(50, None), (100, None), (200, None), (500, None), (1000, None), (1800, None)],
                            [70, 150, 300, 700, 1400]),
    "RSidechainFrequency": ([(5, None), (10, None), (20, None), (50, None), (100, None), (200, None),
                             (500, None), (1000, None), (1800, None)],
                            []),
}


def marks(parameter):
    key = parameter[1:] if parameter[0] in "LR" and parameter[1:] in MARKS else parameter
    return MARKS[key]


# The needle meters: the control's rectangle, the pivot below it, and the printed scale around the pivot.
class Meter:
    def __init__(self, left, top, right, bottom):
        self.rect = (left, top, right, bottom)
        self.pivot = (left + (right - left) * 0.5, bottom + (bottom - top) * 0.25 - 2.0)
        self.needle = 0.63 * (right - left)  # length of the needle's red part's tip from the pivot
        self.needle_grey = 0.45 * (right - left)


METERS = [Meter(325.1, 93, 442, 164), Meter(460, 93, 576.9, 164)]
METER_MARKS = [0, 1, 2, 3, 4, 5, 6, 8, 10]
METER_MINOR = [0.5, 1.5, 2.5, 3.5, 4.5, 7, 9]
METER_ARC = 61.0  # radius of the scale's base arc
METER_TICK_OUTER = 68.5
METER_MINOR_OUTER = 65.0
METER_NUMBERS = 78.5  # beyond the needle's tip
METER_HOOD = 22.0  # radius of the dark hood over the needle's root
METER_WINDOWS = [(322, 86, 445, 190), (457, 86, 580, 190)]


# Controls and texts that draw over the background: nothing may be printed under them. (left, top, right, bottom).
CAPTIONS = [
    (382, 308, 415, 323), (487, 308, 520, 323), (487, 384, 520, 399),
    (65, 163, 101, 176), (213, 163, 249, 176), (65, 369, 101, 382), (213, 369, 249, 382),
    (653, 163, 689, 176), (801, 163, 837, 176), (653, 369, 689, 382), (801, 369, 837, 382),
    (62, 424, 106, 436), (649, 424, 693, 436), (62, 437, 106, 449), (649, 437, 693, 449),
    (258, 437, 295, 452), (846, 437, 883, 452), (112, 455, 136, 471), (699, 455, 723, 471),
    (829, 5, 869, 20), (675, 480, 704, 495), (67, 480, 107, 495), (210, 480, 250, 495),
]
# Wider than the readouts' text rectangles: a reading such as "-12.00" in their font runs past them.
READOUTS = [(359, 131, 408, 151), (494, 131, 543, 151)]
VECTOR_KNOBS = [(91, 456, 109, 472), (679, 456, 696, 472), (873, 5, 890, 22), (653, 480, 670, 497),
                (111, 480, 128, 497), (254, 480, 271, 497)]
PRESET_NAME = (308, 1, 594, 24)
PRESET_ARROWS = (250, 1, 300, 24)
PRESET_PANEL = (594, 0, 650, 25)
AB_TEXTS = [(110, 3, 122, 22), (196, 3, 208, 22), (131, 3, 184, 22)]
VERSION_LINE = (372, 462, 527, 473)
SIZE_GRIP = (880, 481, 898, 499)

KEEP_CLEAR = CAPTIONS + READOUTS + VECTOR_KNOBS + [PRESET_NAME, PRESET_ARROWS, PRESET_PANEL, VERSION_LINE,
                                                    SIZE_GRIP] + AB_TEXTS

# Bitmap switches: picture, top-left corner.
SWITCHES = [
    ("Power", 425, 349), ("Bypass", 60, 193), ("Bypass", 796, 193),
    ("FlipperTwoAnim", 211, 425), ("FlipperTwoAnim", 799, 425),
    ("MiniFlipperVertAnim", 145, 197), ("MiniFlipperVertAnim", 734, 197),
    ("FlipperTwoAnim", 211, 207), ("FlipperTwoAnim", 650, 207),
    ("MiniFlipperVertAnim", 353, 221), ("MiniFlipperVertAnim", 526, 221), ("MiniFlipperVertAnim", 353, 371),
    ("Oversampling", 477, 440), ("Delta", 335, 440), ("CTRLLINK", 664, 6),
]

# Texts of the background that links open: the maker's name and two partners' names.
MAKER_LINK = (406, 72, 496, 83)
PARTNER_LINKS = [(333, 484, 572, 491), (746, 484, 860, 491)]
INFO_BUTTON = (7, 5, 22, 20)
SIZE_RESET = (2, 27, 14, 39)
SC_COMPENSATION = [(27, 456, 70, 478), (614, 456, 657, 478)]
AB_GROUP = (98, 3, 247, 22)
