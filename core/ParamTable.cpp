/*
 * Holds the plug-in's 44 parameter declarations as one constant table and hands them out for the
 * constructor to declare on platform parameter objects. ParamDeclarations returns the rows in
 * index order, so row i describes parameter i. ParamCreationOrder returns a separate permutation
 * that fixes the order of declaration. DeclareParam turns one row into the matching platform call.
 * Compile-time checks reject a table whose rows drift from index order, and a creation order that
 * repeats or omits an index.
 */
#include "core/ParamTable.h"

namespace oxlen {
namespace {

using platform::MetaFlag;
using platform::NegateDisplayFlag;
using platform::NoFlags;
// One- and two-letter aliases keep each row of the table below on one aligned line.
constexpr auto kLin = platform::ParamShape::ShapeLinear;
constexpr auto kExp = platform::ParamShape::ShapeExp;
constexpr auto D = DeclKind::Double;
constexpr auto F = DeclKind::Frequency;
constexpr auto I = DeclKind::Int;
constexpr auto E = DeclKind::Enum;
// M marks most rows. None is used by OverSampling, LevelCalibration, InputGain, OutputGain,
// NoiseAmount, ComparisonSlot and the two compensation switches. MN adds the display-negation flag
// and is used only by the two thresholds.
constexpr unsigned M = MetaFlag;
constexpr unsigned MN = MetaFlag | NegateDisplayFlag;
constexpr unsigned None = NoFlags;

// An Enum row's value count is the size of its text array, so these seven texts give values 0 to
// 6, which matches the max column of the sync-release rows.
constexpr std::array<const char*, 7> kSyncReleaseTexts{"BUS", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32"};
constexpr std::array<const char*, 2> kComparisonSlotTexts{"A", "B"};
constexpr std::array<const char*, 4> kSidechainInputTexts{"ch 1", "ch 2", "ext 1", "ext 2"};
// Given to every non-Enum row. DeclareParam reads texts only for Enum rows, so an Enum row holding
// this empty span would declare zero values.
constexpr std::span<const char* const> kNoTexts{};

// clang-format off
constexpr std::array<ParamDeclaration, ParamCount> kDeclarations{{
  // index                  name                         kind default  min    max   step  label shape flags texts
  {Power,                  "Power",                      I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {LWetGain,               "L Wet Gain",                 D,   0,     -16,   8,    0.1,  "",   kLin, M,    kNoTexts},
  {LThreshold,             "L Threshold",                D,   0,     0,     36,   0.1,  "",   kLin, MN,   kNoTexts},
  {LFeedBack,              "L FeedBack",                 I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {LAttack,                "L Attack",                   D,   20,    0.2,   40,   0.1,  "",   kLin, M,    kNoTexts},
  {LRelease,               "L Release",                  D,   450,   100,   2000, 1,    "",   kExp, M,    kNoTexts},
  {LSidechainFrequency,    "L Sidechain Frequency",      F,   150,   50,    1800, 1,    "Hz", kExp, M,    kNoTexts},
  {LSidechainGain,         "L Sidechain Gain",           D,   0,     -48,   12,   0.1,  "dB", kLin, M,    kNoTexts},
  {LBypass,                "L Bypass",                   I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {RWetGain,               "R Wet Gain",                 D,   0,     -16,   8,    0.1,  "",   kLin, M,    kNoTexts},
  {RThreshold,             "R Threshold",                D,   0,     0,     36,   0.1,  "",   kLin, MN,   kNoTexts},
  {RFeedBack,              "R FeedBack",                 I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {RAttack,                "R Attack",                   D,   20,    0.2,   40,   0.1,  "",   kLin, M,    kNoTexts},
  {RRelease,               "R Release",                  D,   450,   100,   2000, 1,    "",   kExp, M,    kNoTexts},
  {RSidechainFrequency,    "R Sidechain Frequency",      F,   150,   5,     1800, 1,    "Hz", kExp, M,    kNoTexts},
  {RSidechainGain,         "R Sidechain Gain",           D,   0,     -48,   12,   0.1,  "dB", kLin, M,    kNoTexts},
  {RBypass,                "R Bypass",                   I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {VariGain,               "Vari Gain",                  D,   0,     0,     100,  1,    "%",  kLin, M,    kNoTexts},
  {ChannelLink,            "Channel Link",               I,   0,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {MidSideMode,            "Mid Side Mode",              I,   0,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {OverSampling,           "OverSampling",               I,   0,     0,     4,    1,    "",   kLin, None, kNoTexts},
  {Delta,                  "Delta",                      I,   0,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {LevelCalibration,       "Level Calibration",          D,   0,     -24,   4,    0.1,  "",   kLin, None, kNoTexts},
  {LinkChannelControls,    "Link Channel Controls",      I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {InputGain,              "Input Gain",                 D,   0,     -16,   16,   0.1,  "",   kLin, None, kNoTexts},
  {OutputGain,             "Output Gain",                D,   0,     -16,   16,   0.1,  "",   kLin, None, kNoTexts},
  {PluginScale,            "Plugin Scale",               D,   1,     1,     2,    0.01, "",   kLin, M,    kNoTexts},
  {NoiseAmount,            "Noise Amount",               D,   0.3,   0,     1,    0.01, "",   kLin, None, kNoTexts},
  {SidechainListen,        "Sidechain Listen",           I,   0,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {LTriodePentode,         "Triode / Pentode",           I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {RTriodePentode,         "Triode / Pentode",           I,   1,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {DryBlend,               "Dry Blend",                  D,   100,   0,     100,  1,    "%",  kLin, M,    kNoTexts},
  {MuDiff,                 "\xCE\xBC-Diff",              D,   0,     0,     100,  1,    "%",  kLin, M,    kNoTexts},
  {LAutoRelease,           "L Auto Release",             I,   0,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {RAutoRelease,           "R Auto Release",             I,   0,     0,     1,    1,    "",   kLin, M,    kNoTexts},
  {LSyncRelease,           "L Sync Release",             E,   0,     0,     6,    1,    "",   kLin, M,    kSyncReleaseTexts},
  {RSyncRelease,           "R Sync Release",             E,   0,     0,     6,    1,    "",   kLin, M,    kSyncReleaseTexts},
  {ComparisonSlot,         "Comparison slot",            E,   0,     0,     1,    1,    "",   kLin, None, kComparisonSlotTexts},
  {LSidechainCompensation, "L Sidechain Compensation",   I,   0,     0,     1,    1,    "",   kLin, None, kNoTexts},
  {RSidechainCompensation, "R Sidechain Compensation",   I,   0,     0,     1,    1,    "",   kLin, None, kNoTexts},
  {LSidechainInput,        "L Sidechain Input",          E,   2,     0,     3,    1,    "",   kLin, M,    kSidechainInputTexts},
  {RSidechainInput,        "R Sidechain Input",          E,   3,     0,     3,    1,    "",   kLin, M,    kSidechainInputTexts},
  {LSidechainBlend,        "L Sidechain blend",          D,   0,     0,     100,  1,    "%",  kLin, M,    kNoTexts},
  {RSidechainBlend,        "R Sidechain blend",          D,   0,     0,     100,  1,    "%",  kLin, M,    kNoTexts},
}};

// "Power" to "Vari Gain", "Dry Blend", "μ-Diff", "Channel Link" to "Sidechain Listen", the compensation
// switches, the character switches, the release pairs, the side-chain input and blend pairs, "Comparison slot".
constexpr std::array<ParamIndex, ParamCount> kCreationOrder{
  Power, LWetGain, LThreshold, LFeedBack, LAttack, LRelease, LSidechainFrequency, LSidechainGain, LBypass,
  RWetGain, RThreshold, RFeedBack, RAttack, RRelease, RSidechainFrequency, RSidechainGain, RBypass, VariGain,
  DryBlend, MuDiff,
  ChannelLink, MidSideMode, OverSampling, Delta, LevelCalibration, LinkChannelControls, InputGain, OutputGain,
  PluginScale, NoiseAmount, SidechainListen,
  LSidechainCompensation, RSidechainCompensation, LTriodePentode, RTriodePentode,
  LAutoRelease, RAutoRelease, LSyncRelease, RSyncRelease,
  LSidechainInput, RSidechainInput, LSidechainBlend, RSidechainBlend,
  ComparisonSlot,
};
// clang-format on

constexpr bool RowsInIndexOrder() {
  // Each row's index field must equal its position, so ParamDeclarations()[i] can be read as
  // parameter i without a search. If a row is left out, the last element is zero-initialised,
  // which puts index Power (0) at position 43, and this check fails.
  for (int i = 0; i < ParamCount; ++i) {
    if (kDeclarations[static_cast<std::size_t>(i)].index != i) return false;
  }
  return true;
}
static_assert(RowsInIndexOrder(), "one row per index, in index order");

constexpr bool CreationOrderNamesEachIndexOnce() {
  // Counts how often each index appears. A repeat leaves some count at 2, an omission leaves
  // another at 0, and either one fails.
  std::array<int, ParamCount> seen{};
  // A row left out of kCreationOrder is zero-initialised to Power, so Power counts 2 and the check
  // fails. Declaration position differs from index: DryBlend (index 31) is the 19th parameter
  // declared, right after VariGain.
  for (ParamIndex index : kCreationOrder) ++seen[static_cast<std::size_t>(index)];
  for (int count : seen) {
    if (count != 1) return false;
  }
  return true;
}
static_assert(CreationOrderNamesEachIndexOnce());

}  // namespace

// Both accessors return references to the namespace-scope constant tables, which live for the
// whole program.
const std::array<ParamDeclaration, ParamCount>& ParamDeclarations() { return kDeclarations; }

const std::array<ParamIndex, ParamCount>& ParamCreationOrder() { return kCreationOrder; }

// Every parameter is declared in the empty group. Each kind passes only the columns its platform
// call takes. Frequency drops label and shape. Int drops step and shape. Enum drops min, max, step
// and shape.
void DeclareParam(platform::IParam& param, const ParamDeclaration& d) {
  const char* const group = "";
  switch (d.kind) {
    case DeclKind::Double:
      // Only Double rows pass a unit, always Custom.
      param.InitDoubleParam(d.name, d.defaultValue, d.minValue, d.maxValue, d.step, d.label, d.flags, group, d.shape,
                            platform::ParamUnit::Custom);
      break;
    case DeclKind::Frequency:
      param.InitFrequencyParam(d.name, d.defaultValue, d.minValue, d.maxValue, d.step, d.flags, group);
      break;
    case DeclKind::Int:
      // The double columns are truncated to int. Every Int row holds whole numbers, for example
      // OverSampling with 0 to 4.
      param.InitIntParam(d.name, static_cast<int>(d.defaultValue), static_cast<int>(d.minValue),
                         static_cast<int>(d.maxValue), d.label, d.flags, group);
      break;
    case DeclKind::Enum:
      // The value count comes from the text array, not from min and max. The four side-chain input
      // texts give values 0 to 3, and the defaults 2 and 3 fall inside that range.
      param.InitEnumParam(d.name, static_cast<int>(d.defaultValue), static_cast<int>(d.valueTexts.size()), d.label,
                          d.flags, group, d.valueTexts.data());
      break;
  }
}

}  // namespace oxlen
