// The settings map: which parameter feeds which setting of the engine, and the switches whose host reading says
// the opposite of the setting ("L Bypass" 1 is a processed channel, "Channel Link" 0 linked channels).

#include "core/EngineSettingsMap.h"

#include <gtest/gtest.h>

namespace oxlen {
namespace {

using engine::EngineSettings;
using engine::SidechainInput;
using engine::SyncRelease;
using engine::TubeMode;

// Each test starts from this value-initialized set and overrides only the parameters it checks.
ParamValues Zeros() { return ParamValues{}; }

// The reading is inverted: 0 gives linked and 1 gives unlinked.
TEST(EngineSettingsMap, ChannelLinkZeroMeansLinked) {
  ParamValues v = Zeros();
  v[ChannelLink] = 0;
  EXPECT_TRUE(EngineSettingsFrom(v).linked);
  v[ChannelLink] = 1;
  EXPECT_FALSE(EngineSettingsFrom(v).linked);
}

TEST(EngineSettingsMap, BypassOneMeansActive) {
  struct Case {
    double left, right;
    bool leftActive, rightActive;
  };
  // Each row turns off at most one side. If the two sides' parameters were swapped, the failure
  // would show on the side that was left on.
  for (const Case& c : {Case{1, 1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false}}) {
    ParamValues v = Zeros();
    v[LBypass] = c.left;
    v[RBypass] = c.right;
    const EngineSettings s = EngineSettingsFrom(v);
    // The streamed values name the row that failed.
    EXPECT_EQ(s.sides[0].active, c.leftActive) << c.left << " " << c.right;
    EXPECT_EQ(s.sides[1].active, c.rightActive) << c.left << " " << c.right;
  }
}

// "L FeedBack" 1 is expected to give feedForward true on the left, while the right's 0 gives
// false.
TEST(EngineSettingsMap, PowerAndFeedBack) {
  ParamValues v = Zeros();
  v[Power] = 1;
  v[LFeedBack] = 1;
  v[RFeedBack] = 0;
  EngineSettings s = EngineSettingsFrom(v);
  EXPECT_TRUE(s.power);
  EXPECT_TRUE(s.sides[0].feedForward);
  EXPECT_FALSE(s.sides[1].feedForward);
  // Only Power changes here, so the second reading shows that the power setting follows that
  // parameter alone.
  v[Power] = 0;
  EXPECT_FALSE(EngineSettingsFrom(v).power);
}

TEST(EngineSettingsMap, GlobalSwitchesReadOneAsOn) {
  ParamValues v = Zeros();
  // All zeros turns every global switch off; the second reading then shows that 1 turns each one
  // on.
  EngineSettings s = EngineSettingsFrom(v);
  EXPECT_FALSE(s.delta);
  EXPECT_FALSE(s.sidechainListen);
  EXPECT_FALSE(s.midSide);
  v[Delta] = 1;
  v[SidechainListen] = 1;
  v[MidSideMode] = 1;
  s = EngineSettingsFrom(v);
  EXPECT_TRUE(s.delta);
  EXPECT_TRUE(s.sidechainListen);
  EXPECT_TRUE(s.midSide);
}

// Each side reads its own parameter: the left and right values differ in every row.
TEST(EngineSettingsMap, ListsAndSwitchesPerSide) {
  // The list values map to enum entries by position: 3 on sidechain input gives External2 and 1
  // gives Channel2; 3 on sync release gives Note4 and 6 gives Note32.
  ParamValues v = Zeros();
  v[LTriodePentode] = 0;
  v[RTriodePentode] = 1;
  v[LSidechainInput] = 3;
  v[RSidechainInput] = 1;
  v[LSyncRelease] = 3;
  v[RSyncRelease] = 6;
  v[LAutoRelease] = 1;
  v[RAutoRelease] = 0;
  v[LSidechainCompensation] = 0;
  v[RSidechainCompensation] = 1;
  const EngineSettings s = EngineSettingsFrom(v);
  EXPECT_EQ(s.sides[0].tubeMode, TubeMode::Triode);
  EXPECT_EQ(s.sides[1].tubeMode, TubeMode::Pentode);
  EXPECT_EQ(s.sides[0].sidechainInput, SidechainInput::External2);
  EXPECT_EQ(s.sides[1].sidechainInput, SidechainInput::Channel2);
  EXPECT_EQ(s.sides[0].syncRelease, SyncRelease::Note4);
  EXPECT_EQ(s.sides[1].syncRelease, SyncRelease::Note32);
  EXPECT_TRUE(s.sides[0].autoRelease);
  EXPECT_FALSE(s.sides[1].autoRelease);
  EXPECT_FALSE(s.sides[0].sidechainCompensation);
  EXPECT_TRUE(s.sides[1].sidechainCompensation);
}

// The values pass through unscaled: a threshold of 12.5 becomes 12.5 dB and a release of 900
// becomes 900 ms.
TEST(EngineSettingsMap, ValuesInTheirOwnUnits) {
  ParamValues v = Zeros();
  v[LThreshold] = 12.5;
  v[RThreshold] = 30;
  v[LAttack] = 5;
  v[RRelease] = 900;
  v[LSidechainBlend] = 40;
  v[DryBlend] = 75;
  // OverSampling is left out of user presets but still feeds the engine; 3 reaches it as 3.
  v[OverSampling] = 3;
  const EngineSettings s = EngineSettingsFrom(v);
  EXPECT_EQ(s.sides[0].thresholdDb, 12.5);
  EXPECT_EQ(s.sides[1].thresholdDb, 30.0);
  EXPECT_EQ(s.sides[0].attackMs, 5.0);
  EXPECT_EQ(s.sides[1].releaseMs, 900.0);
  EXPECT_EQ(s.sides[0].sidechainBlendPercent, 40.0);
  EXPECT_EQ(s.dryBlendPercent, 75.0);
  EXPECT_EQ(s.oversampling, 3);
}

}  // namespace
}  // namespace oxlen
