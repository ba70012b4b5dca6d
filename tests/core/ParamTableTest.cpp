/*
 * Holds the parameter table of an Oxlen object against an expected text table, then checks what
 * follows from each declaration: declaration order, clamping to range, the mapping to normalised
 * values for the linear and exponential shapes, host writes and the text shown for a value. Each
 * test gets a fresh object from the fixture, so a value set in one test never reaches another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

using platform::IParam;
using platform::ParamKind;
using platform::ParamShape;
using platform::ParamUnit;

// The expected declarations, one row per index:
// name | kind | default | min | max | step | label | shape | flags (M meta, N negate) | value texts (comma list)
constexpr const char* kExpectedRows = R"(
Power|I|1|0|1|1||lin|M|
L Wet Gain|D|0|-16|8|0.1||lin|M|
L Threshold|D|0|0|36|0.1||lin|MN|
L FeedBack|I|1|0|1|1||lin|M|
L Attack|D|20|0.2|40|0.1||lin|M|
L Release|D|450|100|2000|1||exp|M|
L Sidechain Frequency|D|150|50|1800|1|Hz|exp|M|
L Sidechain Gain|D|0|-48|12|0.1|dB|lin|M|
L Bypass|I|1|0|1|1||lin|M|
R Wet Gain|D|0|-16|8|0.1||lin|M|
R Threshold|D|0|0|36|0.1||lin|MN|
R FeedBack|I|1|0|1|1||lin|M|
R Attack|D|20|0.2|40|0.1||lin|M|
R Release|D|450|100|2000|1||exp|M|
R Sidechain Frequency|D|150|5|1800|1|Hz|exp|M|
R Sidechain Gain|D|0|-48|12|0.1|dB|lin|M|
R Bypass|I|1|0|1|1||lin|M|
Vari Gain|D|0|0|100|1|%|lin|M|
Channel Link|I|0|0|1|1||lin|M|
Mid Side Mode|I|0|0|1|1||lin|M|
OverSampling|I|0|0|4|1||lin||
Delta|I|0|0|1|1||lin|M|
Level Calibration|D|0|-24|4|0.1||lin||
Link Channel Controls|I|1|0|1|1||lin|M|
Input Gain|D|0|-16|16|0.1||lin||
Output Gain|D|0|-16|16|0.1||lin||
Plugin Scale|D|1|1|2|0.01||lin|M|
Noise Amount|D|0.3|0|1|0.01||lin||
Sidechain Listen|I|0|0|1|1||lin|M|
Triode / Pentode|I|1|0|1|1||lin|M|
Triode / Pentode|I|1|0|1|1||lin|M|
Dry Blend|D|100|0|100|1|%|lin|M|
μ-Diff|D|0|0|100|1|%|lin|M|
L Auto Release|I|0|0|1|1||lin|M|
R Auto Release|I|0|0|1|1||lin|M|
L Sync Release|E|0|0|6|1||lin|M|BUS,1/1,1/2,1/4,1/8,1/16,1/32
R Sync Release|E|0|0|6|1||lin|M|BUS,1/1,1/2,1/4,1/8,1/16,1/32
Comparison slot|E|0|0|1|1||lin||A,B
L Sidechain Compensation|I|0|0|1|1||lin||
R Sidechain Compensation|I|0|0|1|1||lin||
L Sidechain Input|E|2|0|3|1||lin|M|ch 1,ch 2,ext 1,ext 2
R Sidechain Input|E|3|0|3|1||lin|M|ch 1,ch 2,ext 1,ext 2
L Sidechain blend|D|0|0|100|1|%|lin|M|
R Sidechain blend|D|0|0|100|1|%|lin|M|
)";

// Keeps empty fields. getline drops a trailing empty field, so one is added when the text ends in
// the separator: "a||" gives "a", "" and "", three fields. This keeps every row at ten fields when
// its last column is empty.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!text.empty() && text.back() == separator) fields.emplace_back();
  return fields;
}

class ParamTableTest : public ::testing::Test {
 protected:
  std::unique_ptr<Oxlen> plugin = std::make_unique<Oxlen>(platform::InstanceInfo{});
};

// Rows are read in order, so the Nth non-empty row describes parameter N. The raw string opens
// with a newline, and the empty line this makes is skipped.
TEST_F(ParamTableTest, EveryDeclarationMatchesItsExpectedRow) {
  std::istringstream rows(kExpectedRows);
  std::string row;
  int index = 0;
  while (std::getline(rows, row)) {
    if (row.empty()) continue;
    const std::vector<std::string> f = Split(row, '|');
    ASSERT_EQ(f.size(), 10u) << row;
    const IParam* p = plugin->ParamAt(index);
    ASSERT_NE(p, nullptr);
    SCOPED_TRACE("index " + std::to_string(index) + " " + f[0]);
    EXPECT_EQ(std::string(p->Name()), f[0]);
    const ParamKind kind = f[1] == "D" ? ParamKind::Double : f[1] == "I" ? ParamKind::Int : ParamKind::Enum;
    EXPECT_EQ(p->Kind(), kind);
    EXPECT_EQ(p->Default(), std::stod(f[2]));
    // A freshly built object must hold every parameter at its default, so the value is checked
    // against the same column.
    EXPECT_EQ(p->Value(), std::stod(f[2]));
    EXPECT_EQ(p->Min(), std::stod(f[3]));
    EXPECT_EQ(p->Max(), std::stod(f[4]));
    EXPECT_EQ(p->Step(), std::stod(f[5]));
    EXPECT_EQ(std::string(p->Label()), f[6]);
    EXPECT_EQ(p->Shape(), f[7] == "exp" ? ParamShape::ShapeExp : ParamShape::ShapeLinear);
    EXPECT_EQ(p->HasFlag(platform::MetaFlag), f[8].find('M') != std::string::npos);
    EXPECT_EQ(p->HasFlag(platform::NegateDisplayFlag), f[8].find('N') != std::string::npos);
    // Only Double parameters may lack the stepped flag; every Int and Enum must carry it.
    EXPECT_EQ(p->HasFlag(platform::SteppedFlag), kind != ParamKind::Double);
    // Only the Hz label maps to the frequency unit; an empty, % or dB label gives Custom.
    EXPECT_EQ(p->Unit(), f[6] == "Hz" ? ParamUnit::Frequency : ParamUnit::Custom);
    EXPECT_STREQ(p->Group(), "");
    // An empty last column means no display texts. Otherwise each text belongs to the value equal
    // to its position, so "1/4" is value 3 of Sync Release.
    const std::vector<std::string> texts = f[9].empty() ? std::vector<std::string>{} : Split(f[9], ',');
    ASSERT_EQ(p->DisplayTextCount(), static_cast<int>(texts.size()));
    for (std::size_t v = 0; v < texts.size(); ++v) {
      EXPECT_EQ(p->DisplayTextValue(static_cast<int>(v)), static_cast<double>(v));
      EXPECT_EQ(std::string(p->DisplayText(static_cast<int>(v))), texts[v]);
    }
    ++index;
  }
  // The table must have exactly ParamCount rows, and the indices just outside 0 to ParamCount-1
  // must give null.
  EXPECT_EQ(index, ParamCount);
  EXPECT_EQ(plugin->NParams(), ParamCount);
  EXPECT_EQ(plugin->ParamAt(-1), nullptr);
  EXPECT_EQ(plugin->ParamAt(ParamCount), nullptr);
}

TEST_F(ParamTableTest, MuDiffNameHasTheGreekSmallMuBytes) {
  // The name is compared byte for byte in UTF-8, so the check does not depend on how the source
  // file is encoded.
  EXPECT_STREQ(plugin->ParamAt(MuDiff)->Name(), "\xCE\xBC-Diff");
}

TEST_F(ParamTableTest, ParametersAreDeclaredInCreationOrder) {
  // expected[s] is the index of the parameter declared s-th. Index order and declaration order
  // differ: indices 31 and 32 are declared between 17 and 18.
  const std::vector<int> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                     15, 16, 17, 31, 32, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                     28, 38, 39, 29, 30, 33, 34, 35, 36, 40, 41, 42, 43, 37};
  for (int serial = 0; serial < ParamCount; ++serial) {
    EXPECT_EQ(plugin->ParamAt(expected[static_cast<std::size_t>(serial)])->DeclarationSerial(), serial);
  }
}

struct ParamBehaviour {
  ParamIndex index;
  double in;
  double clamped;
};

TEST_F(ParamTableTest, ClampingFollowsEachParametersStepAndRange) {
  // Int and Enum values round to the nearest step: OverSampling 2.5 gives 3 and Sync Release 5.5
  // gives 6, then 7 clamps to 4. Doubles such as 1234.567 and 1.234 stay unrounded. The two
  // Sidechain Frequency minimums are 5 and 50, so 20 stays on the right and becomes 50 on the
  // left.
  const ParamBehaviour cases[] = {
      {OverSampling, 2.5, 3},
      {OverSampling, 7, 4},
      {LAttack, 0.05, 0.2},
      {LRelease, 1234.567, 1234.567},
      {RSidechainFrequency, 20, 20},
      {LSidechainFrequency, 20, 50},
      {Power, 3.4, 1},
      {LThreshold, -5, 0},
      {LSyncRelease, 5.5, 6},
      {PluginScale, 1.234, 1.234},
      {LSidechainInput, -1, 0},
  };
  for (const ParamBehaviour& c : cases) {
    EXPECT_EQ(plugin->ParamAt(c.index)->ClampToParamRange(c.in), c.clamped) << c.index;
  }
}

TEST_F(ParamTableTest, NormalisedValuesOfBothShapes) {
  // The exponential shape maps v to log(v/min)/log(max/min), so 450 on 100..2000 gives log 4.5 /
  // log 20. The linear shape maps v to (v-min)/(max-min), so 0 on -16..8 gives 16/24.
  EXPECT_NEAR(plugin->ParamAt(LRelease)->ToNormalized(450), std::log(4.5) / std::log(20.0), 1e-12);
  EXPECT_NEAR(plugin->ParamAt(LWetGain)->ToNormalized(0), 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(plugin->ParamAt(LSidechainFrequency)->FromNormalized(0.5), 300.0, 1e-9);  // 50 x 36^0.5
  EXPECT_NEAR(plugin->ParamAt(RSidechainFrequency)->FromNormalized(0.5), 5 * std::sqrt(360.0), 1e-9);
  // The same frequency sits at different normalised values on the two sides.
  EXPECT_NE(plugin->ParamAt(LSidechainFrequency)->ToNormalized(150),
            plugin->ParamAt(RSidechainFrequency)->ToNormalized(150));
}

// A normalised host value is scaled by the range before clamping, so 0.6 over 0..4 is 2.4. A value
// past 1 ends at the maximum.
TEST_F(ParamTableTest, HostChangesAreTurnedBackIntoUnitsAndClamped) {
  plugin->SetParameterNormalizedFromHost(OverSampling, 0.6);  // 2.4 steps to 2
  EXPECT_EQ(plugin->ParamAt(OverSampling)->Value(), 2.0);
  plugin->SetParameterNormalizedFromHost(LRelease, 1.5);  // beyond the range
  EXPECT_EQ(plugin->ParamAt(LRelease)->Value(), 2000.0);
  plugin->SetParameterValueFromHost(LThreshold, 12.5);
  EXPECT_EQ(plugin->ParamAt(LThreshold)->Value(), 12.5);
}

TEST_F(ParamTableTest, ValuesAreShownAsHostsSeeThemBeforeAnyEditorLayout) {
  const std::pair<ParamIndex, std::pair<double, const char*>> cases[] = {
      {LThreshold, {12.5, "-12.5"}},
      {LThreshold, {0, "0.0"}},
      {InputGain, {-3, "-3.0"}},
      {LRelease, {450, "450"}},
      {PluginScale, {1, "1.00"}},
      {LSyncRelease, {3, "1/4"}},
      {Power, {1, "1"}},
      {LWetGain, {-16, "-16.0"}},
      {LSidechainInput, {2, "ext 1"}},
      {ComparisonSlot, {1, "B"}},
      {NoiseAmount, {0.3, "0.30"}},
  };
  // The decimals follow the step: 0.1 shows one, 1 shows none and 0.01 shows two. A negated
  // threshold shows 12.5 as -12.5 but 0 as 0.0, not -0.0. Enum parameters show their display text.
  for (const auto& [index, valueAndText] : cases) {
    EXPECT_EQ(plugin->ParamAt(index)->FormatParamValue(valueAndText.first), valueAndText.second) << index;
  }
}

}  // namespace
}  // namespace oxlen
