/*
 * Builds the plug-in's 32 factory presets from constant tables and hands them to the plug-in base,
 * one call per preset. "Factory default" is a fixed list of parameter/value pairs. Each named
 * preset is put together from three parts: five pairs shared by all named presets, one row of the
 * channel table and one row of the global table. The column orders of those rows are given by
 * kChannelColumns and kGlobalColumns. Row i of both tables belongs to name i + 1, so the names and
 * the two tables must keep the same order. The header says each call fills the next empty slot, so
 * MakeFactoryDefaultPreset must run before MakeNamedFactoryPresets for the default to land in slot
 * 0.
 */
#include "core/FactoryPresets.h"

#include <array>

#include "core/ParamIndex.h"

namespace oxlen {
namespace {

using platform::ParamValuePair;

// clang-format off
constexpr std::array<const char*, FactoryPresetCount> kFactoryPresetNames{
  "Factory default",
  "42 Tq",
  "Stereo Width au Naturel Tq",
  "Mixbus - Slow yet Stable Tq",
  "Mixbus - Sweet Tickle Tq",
  "Mixbus - Synced Movement Tq",
  "Drumbus - Chunky Synced Parallel Tq",
  "Drumbus - Smack My Drums Up Tq",
  "Drumbus - Crow Eats Dirth Tq",
  "Drumbus - Subtle Glue and Weight Tq",
  "Brindle Ambient",
  "Brindle Auto Bus Push",
  "Brindle Bass instrumental control",
  "Brindle Classic Pentode 1dB",
  "Brindle Deep Control",
  "Brindle Fast Drums",
  "Brindle Feedback Push",
  "Brindle Low Mid Control",
  "Brindle Mid FB TR / Side FF PT",
  "Brindle Middle Ground",
  "Brindle Touch of Morvane & Quarrow",
  "Brindle Dark Hifi TB 10dB GR -14LUFS",
  "Brindle Fast Grab-14LUFS",
  "Brindle Guitar & Synth 7dB GR -14LUFS",
  "Brindle Synth Control -14LUFS",
  "Brindle Tight & Bright -14LUFS",
  "Brindle Tight Bus Clarity -14LUFS",
  "DUN-10: Bus wobbler",
  "DUN-10: Split exaggeration",
  "DUN-14: Etherial Pressure",
  "DUN-16: Subtle, but much",
  "DUN-18: Pushed Step",
};

// "Factory default": every parameter but OverSampling, Delta, Plugin Scale, Comparison slot and the side-chain
// inputs and blends, each at its default.
constexpr std::array<ParamValuePair, 36> kFactoryDefault{{
  {Power, 1}, {LWetGain, 0}, {LThreshold, 0}, {LFeedBack, 1}, {LAttack, 20}, {LRelease, 450},
  {LSidechainFrequency, 150}, {LSidechainGain, 0}, {LBypass, 1},
  {RWetGain, 0}, {RThreshold, 0}, {RFeedBack, 1}, {RAttack, 20}, {RRelease, 450},
  {RSidechainFrequency, 150}, {RSidechainGain, 0}, {RBypass, 1},
  {VariGain, 0}, {ChannelLink, 0}, {MidSideMode, 0}, {LevelCalibration, 0}, {LinkChannelControls, 1},
  {InputGain, 0}, {OutputGain, 0}, {NoiseAmount, 0.3}, {SidechainListen, 0},
  {LTriodePentode, 1}, {RTriodePentode, 1}, {DryBlend, 100}, {MuDiff, 0},
  {LAutoRelease, 0}, {RAutoRelease, 0}, {LSyncRelease, 0}, {RSyncRelease, 0},
  {LSidechainCompensation, 0}, {RSidechainCompensation, 0},
}};

// The named presets list these five with the same values in every preset.
constexpr std::array<ParamValuePair, 5> kNamedPresetFixedValues{{
  {Power, 1}, {LBypass, 1}, {RBypass, 1}, {SidechainListen, 0}, {ComparisonSlot, 0},
}};

// The channel controls of the named presets, left and right partners side by side.
constexpr std::array<ParamIndex, 14> kChannelColumns{
  LWetGain, RWetGain, LThreshold, RThreshold, LFeedBack, RFeedBack, LAttack, RAttack, LRelease, RRelease,
  LSidechainFrequency, RSidechainFrequency, LSidechainGain, RSidechainGain,
};
constexpr std::array<std::array<double, 14>, NamedFactoryPresetCount> kChannelControls{{
  /*  1 */ { 4.17,  4.17,   4.24,   4.24, 0, 0,    4.2,    4.2,     420,     420,  420,  420,    4.2,    4.2},
  /*  2 */ {   -5, -3.67,   8.96,     36, 0, 1, 11.972,     40,    1200,   834.4,  110,  175,   1.98,  -2.96},
  /*  3 */ { 0.97,  0.97,  14.49,  14.49, 0, 0,  27.46,  27.47, 1050.45, 1050.45,   70,   70,  -4.03,  -4.03},
  /*  4 */ { 6.87,  6.87,     36,     36, 0, 0,   0.46,   0.46,  150.34,  150.34,  310,  310, -11.06, -11.07},
  /*  5 */ {3.028,  3.03,  18.08,  18.08, 1, 1,   2.95,   2.95,  499.45,  499.45,   79,   79,   1.75,   1.75},
  /*  6 */ { 7.71,  7.71,  12.02, 12.024, 0, 0,   3.49,   3.49,  179.51,  179.51,  100,  100,  -3.28,  -3.28},
  /*  7 */ {  6.9,   6.9,  15.97,  15.97, 1, 1,  30.03, 30.033,     100,     100,   70,   70,  -3.46,  -3.46},
  /*  8 */ { 3.02,  3.02,   9.99,   9.99, 0, 0,   0.85,   0.85,  357.85,  357.85,  250,  250,   6.96,   6.96},
  /*  9 */ {    8,     8,   8.03,   8.03, 1, 1,  21.99,  21.99,  465.36,  465.36,   90,   90,   2.97,   2.97},
  /* 10 */ { 3.99,  3.99,     18,     18, 0, 0,   9.99,   9.99,     836,     836,  250,  250,   2.49,  2.499},
  /* 11 */ { 0.99,  0.99,     24,     24, 0, 0,   6.99,   6.99,     100,     100,  109,  109, -19.99, -19.99},
  /* 12 */ {    5,     5,  21.99,  21.99, 1, 1,   13.1,   13.1,  269.99,  269.99,  149,  149,      4,      4},
  /* 13 */ { 0.99,  0.99,  21.19,  21.19, 1, 1,     40,     40,     100,     100,   70,   70,    -48,    -48},
  /* 14 */ {    5,     5,     18,     18, 0, 0,  13.99,  13.99,  159.99,  159.99,  390,  390,   5.99,   5.99},
  /* 15 */ {    3,     3,   25.9,   25.9, 0, 0,    5.5,    5.5,     190,     190,   70,   70,   4.99,   4.99},
  /* 16 */ {    2,     2,     18,     18, 0, 0,  20.99,  20.99,     100,     100,   70,   70,    -48,    -48},
  /* 17 */ { 2.49,  2.49,  17.49,  17.49, 1, 1,  19.99,  19.99,  164.99,  164.99,  220,  220,      3,      3},
  /* 18 */ { 0.99,     2, 12.009,     14, 0, 1,   19.7,     14,     290,  502.99,   90,  290,   1.99,   1.99},
  /* 19 */ {    2,     2,     19,     14, 1, 1,  20.99,  20.99,  309.99,  309.99,   75,   75,    -14,    -14},
  /* 20 */ {    2,     2,   18.7,   18.7, 0, 0,     27,     27,     240,     240,  270,  270,   1.39,   1.39},
  /* 21 */ {    3,     3, 14.009,     14, 0, 0,    5.5,    5.5,     100,     100,  520,  520,   5.99,  5.999},
  /* 22 */ {  1.5,   1.5,  16.99,  16.99, 1, 1,      4,      4,     100,     100,  100,  100,    -18,    -18},
  /* 23 */ {    3,     3,  12.09,  12.09, 0, 0,      6,      6,  249.99,  249.99,  375,  375,      4,      4},
  /* 24 */ {    3,     3,     10,     10, 1, 1,  17.99,  17.99,  249.99,  249.99,  280,  280,      7,      7},
  /* 25 */ { 2.49,  2.49,  10.99,  10.99, 1, 1,   6.99,   6.99,  279.99,  279.99, 1000,  100,   0.99,   0.99},
  /* 26 */ {    2,     2,     14,     14, 0, 0,      5,      5,     100,     100, 1000, 1000,      4,      4},
  /* 27 */ { 3.46,  3.46,   7.61,   6.46, 0, 0,  15.29,  15.29,  280.05,  280.05,  510,  510, -47.89, -47.89},
  /* 28 */ {    8,   5.5,  16.84,   20.3, 1, 0,   22.1,   2.13,  641.99,  232.52,  342,  320, -33.46, -29.34},
  /* 29 */ { 1.69,  1.69,    4.1,    4.1, 1, 1,     20,     20,  226.74,  226.74,   15,  150,      0,      0},
  /* 30 */ {  3.5,  2.94,   7.06,   5.01, 0, 0,    3.8,   3.07,  165.18,  168.54,  340,  320, -33.46, -29.34},
  /* 31 */ { 4.95,  3.82,   7.82,   6.58, 1, 1,  28.48,  28.48,  390.27,  390.27,  187, 1710, -10.92,    5.7},
}};

// The global controls and the remaining pairs of the named presets.
constexpr std::array<ParamIndex, 18> kGlobalColumns{
  VariGain, ChannelLink, MidSideMode, LevelCalibration, LinkChannelControls, InputGain, OutputGain, NoiseAmount,
  LTriodePentode, RTriodePentode, DryBlend, MuDiff, LAutoRelease, RAutoRelease, LSyncRelease, RSyncRelease,
  LSidechainCompensation, RSidechainCompensation,
};
// Column c holds the value for kGlobalColumns[c], in each parameter's own unit. ChannelLink is
// inverted when it is read: 0 means linked and 1 unlinked, so row 1 (ChannelLink 1) runs its
// channels unlinked. The SyncRelease columns, with values 0 to 6 here, and the TriodePentode
// columns are truncated into their enumerations. As with the channel table, a short row is padded
// with zeros by std::array instead of failing to compile.
constexpr std::array<std::array<double, 18>, NamedFactoryPresetCount> kGlobalControls{{
  /*  1 */ { 41.5, 1, 0,   -4.21, 1,   4.18, -4.24,    0, 0, 0,  42.4,  41.6, 0, 0, 3, 3, 0, 0},
  /*  2 */ { 21.8, 1, 1,    3.47, 0,      0,  5.12, 0.23, 1, 0,   100, 45.42, 1, 1, 0, 0, 0, 0},
  /*  3 */ { 4.42, 0, 0,   -9.96, 1,  -6.03,  5.98,    0, 1, 1,   100, 50.79, 0, 0, 3, 3, 0, 0},
  /*  4 */ { 5.73, 0, 0,       4, 1, -12.64,  6.66, 0.45, 1, 1, 79.12,  6.03, 1, 1, 0, 0, 0, 0},
  /*  5 */ {92.09, 1, 0,   -8.02, 1,  -8.99, 11.99,  0.3, 1, 1, 18.31, 67.25, 1, 1, 1, 1, 0, 0},
  /*  6 */ {23.59, 1, 0,  -13.99, 1,  -2.49, -1.03,  0.3, 1, 1, 48.68, 43.16, 1, 1, 3, 3, 0, 0},
  /*  7 */ { 5.49, 0, 0, -16.049, 1,  -5.99,  2.01, 0.45, 0, 0, 44.63,   100, 1, 1, 6, 6, 0, 0},
  /*  8 */ {20.98, 1, 0,   -0.03, 1,   8.45, -6.23, 0.45, 1, 1, 77.86, 74.25, 0, 0, 3, 3, 0, 0},
  /*  9 */ {39.91, 1, 0,   -5.92, 1,   8.97, -9.61, 0.45, 1, 1, 15.07,    45, 1, 1, 2, 2, 0, 0},
  /* 10 */ {69.99, 0, 0,   -3.99, 1,      0,     0,  0.3, 0, 0,   100,   100, 0, 0, 0, 0, 0, 0},
  /* 11 */ {   60, 0, 0,   -3.99, 1,      2,     1,  0.3, 1, 1,   100,    80, 1, 1, 2, 2, 0, 0},
  /* 12 */ {  100, 0, 0,      -6, 1,      0,     2,  0.3, 1, 1,   100,   100, 0, 0, 0, 0, 0, 0},
  /* 13 */ {   50, 0, 0,      -6, 1,      0,     0,  0.3, 1, 1,   100, 89.99, 0, 0, 0, 0, 0, 0},
  /* 14 */ {   40, 0, 0,    2.38, 1,      8,    -6,  0.3, 1, 1,   100,    60, 0, 0, 0, 0, 0, 0},
  /* 15 */ {   50, 0, 0,      -3, 1,      7,    -2,  0.3, 1, 1,   100,    50, 0, 0, 0, 0, 0, 0},
  /* 16 */ {   50, 0, 0,     -10, 1,      0,     0,    1, 1, 1,   100,    80, 0, 0, 0, 0, 0, 0},
  /* 17 */ {69.99, 0, 0,      -3, 1,      0,     0,    0, 0, 0,   100,    80, 0, 0, 0, 0, 0, 0},
  /* 18 */ {  100, 1, 1,      -6, 0,      0,     0,    0, 0, 1,   100, 69.99, 0, 0, 0, 0, 0, 0},
  /* 19 */ {   50, 0, 0,   -6.99, 1,      0,     0,    0, 0, 0,    50,    80, 0, 0, 0, 0, 0, 0},
  /* 20 */ {89.99, 0, 0,   -3.99, 1,      5,    -4,    0, 0, 0,   100, 94.99, 0, 0, 0, 0, 0, 0},
  /* 21 */ {   50, 0, 0,  -13.99, 1,      6,     3,    1, 0, 0,   100,    40, 1, 1, 2, 2, 0, 0},
  /* 22 */ {  100, 0, 0,   -3.99, 1,      0,  0.89,    0, 0, 0,    50,   100, 1, 1, 6, 6, 0, 0},
  /* 23 */ {   80, 0, 0,  -13.99, 1,      3,     2,    0, 0, 0,   100, 89.99, 0, 0, 0, 0, 0, 0},
  /* 24 */ {   30, 0, 0,  -11.99, 1,      2,     3,    1, 0, 0,   100,    50, 0, 0, 0, 0, 0, 0},
  /* 25 */ {   50, 0, 0,      -6, 1,      4,     0,  0.3, 0, 0,   100,    80, 0, 0, 0, 0, 0, 0},
  /* 26 */ {   50, 0, 0,   -3.99, 1,      2,     0,    0, 0, 0,   100, 69.99, 1, 1, 4, 4, 0, 0},
  /* 27 */ {    0, 0, 0,  -10.04, 1,      0,     0,    1, 1, 1,   100, 30.38, 1, 0, 0, 0, 1, 1},
  /* 28 */ {  100, 1, 1,  -10.04, 0,      0,     0,  0.3, 1, 0, 49.87, 65.06, 0, 1, 0, 0, 1, 1},
  /* 29 */ {63.37, 0, 0,     -14, 1,      0,     0,  0.3, 1, 1,   100, 41.42, 1, 1, 0, 0, 0, 0},
  /* 30 */ {  100, 1, 1,  -15.97, 0,      0,     0,  0.3, 0, 1, 82.85, 29.22, 0, 0, 0, 0, 1, 1},
  /* 31 */ {80.25, 1, 1,  -18.04, 0,      0,     0,  0.3, 0, 0,   100,   100, 1, 1, 0, 0, 0, 1},
}};
// clang-format on

}  // namespace

// Returns a reference to a namespace-scope constant, so it stays valid for the whole program.
// Index 0 is "Factory default" and index i + 1 is the named preset that uses table row i.
const std::array<const char*, FactoryPresetCount>& FactoryPresetNames() { return kFactoryPresetNames; }

void MakeFactoryDefaultPreset(platform::IPluginBase& plugin) {
  // The 36 pairs go in as one array, so the preset's pair count is the size of kFactoryDefault.
  // Adding a pair means changing both the size and the list.
  plugin.MakePresetFromNamedParams(kFactoryPresetNames[0], kFactoryDefault);
}

void MakeNamedFactoryPresets(platform::IPluginBase& plugin) {
  // 5 + 14 + 18 = 37 pairs per named preset. Because the value is constexpr, it can size the stack
  // array below.
  constexpr std::size_t kListed = kNamedPresetFixedValues.size() + kChannelColumns.size() + kGlobalColumns.size();
  for (std::size_t preset = 0; preset < NamedFactoryPresetCount; ++preset) {
    // The array is rebuilt from value-initialised pairs for each preset, so nothing carries over
    // from the previous preset.
    std::array<ParamValuePair, kListed> listed{};
    // n is the write position. The three loops add exactly 5, 14 and 18 entries, so n ends at
    // kListed and never runs past the array.
    std::size_t n = 0;
    // The three parameter sets do not overlap, so each parameter appears once per preset.
    for (const ParamValuePair& pair : kNamedPresetFixedValues) listed[n++] = pair;
    // Pairs the parameter of column c with this preset's value in that column. For preset 0 ("42
    // Tq") the first pair is {LWetGain, 4.17}.
    for (std::size_t c = 0; c < kChannelColumns.size(); ++c)
      listed[n++] = {kChannelColumns[c], kChannelControls[preset][c]};
    // The same pairing for the global table. For preset 0 the first pair is {VariGain, 41.5}.
    for (std::size_t c = 0; c < kGlobalColumns.size(); ++c)
      listed[n++] = {kGlobalColumns[c], kGlobalControls[preset][c]};
    // The name index is offset by one because name 0 belongs to "Factory default". Table row 0 is
    // therefore "42 Tq", and the last row, 30, is "DUN-18: Pushed Step".
    plugin.MakePresetFromNamedParams(kFactoryPresetNames[preset + 1], listed);
  }
}

}  // namespace oxlen
