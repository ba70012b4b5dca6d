/*
 * Checks a fresh Oxlen instance's factory preset table against expected value rows and names, then
 * checks what recalling a slot does. With linking on, each right control takes its left partner's
 * clamped value. A recall made while comparison slot B is active leaves the same values as one
 * made under A. Each test builds its own plug-in instances, so no state carries from one test to
 * the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// The 44 stored values of every factory preset in parameter-index order, written out from the product's preset
// tables (parameters a preset does not list hold their defaults).
constexpr const char* kExpectedValues[] = {
    /*  0 */ "1 0 0 1 20 450 150 0 1 0 0 1 20 450 150 0 1 0 0 0 0 0 0 1 0 0 1 0.3 0 1 1 100 0 0 0 0 0 0 0 0 2 3 0 0",
    /*  1 */
    "1 4.17 4.24 0 4.2 420 420 4.2 1 4.17 4.24 0 4.2 420 420 4.2 1 41.5 1 0 0 0 -4.21 1 4.18 -4.24 1 0 0 0 0 42.4 41.6 "
    "0 0 3 3 0 0 0 2 3 0 0",
    /*  2 */
    "1 -5 8.96 0 11.972 1200 110 1.98 1 -3.67 36 1 40 834.4 175 -2.96 1 21.8 1 1 0 0 3.47 0 0 5.12 1 0.23 0 1 0 100 "
    "45.42 1 1 0 0 0 0 0 2 3 0 0",
    /*  3 */
    "1 0.97 14.49 0 27.46 1050.45 70 -4.03 1 0.97 14.49 0 27.47 1050.45 70 -4.03 1 4.42 0 0 0 0 -9.96 1 -6.03 5.98 1 0 "
    "0 1 1 100 50.79 0 0 3 3 0 0 0 2 3 0 0",
    /*  4 */
    "1 6.87 36 0 0.46 150.34 310 -11.06 1 6.87 36 0 0.46 150.34 310 -11.07 1 5.73 0 0 0 0 4 1 -12.64 6.66 1 0.45 0 1 1 "
    "79.12 6.03 1 1 0 0 0 0 0 2 3 0 0",
    /*  5 */
    "1 3.028 18.08 1 2.95 499.45 79 1.75 1 3.03 18.08 1 2.95 499.45 79 1.75 1 92.09 1 0 0 0 -8.02 1 -8.99 11.99 1 0.3 "
    "0 1 1 18.31 67.25 1 1 1 1 0 0 0 2 3 0 0",
    /*  6 */
    "1 7.71 12.02 0 3.49 179.51 100 -3.28 1 7.71 12.024 0 3.49 179.51 100 -3.28 1 23.59 1 0 0 0 -13.99 1 -2.49 -1.03 1 "
    "0.3 0 1 1 48.68 43.16 1 1 3 3 0 0 0 2 3 0 0",
    /*  7 */
    "1 6.9 15.97 1 30.03 100 70 -3.46 1 6.9 15.97 1 30.033 100 70 -3.46 1 5.49 0 0 0 0 -16.049 1 -5.99 2.01 1 0.45 0 0 "
    "0 44.63 100 1 1 6 6 0 0 0 2 3 0 0",
    /*  8 */
    "1 3.02 9.99 0 0.85 357.85 250 6.96 1 3.02 9.99 0 0.85 357.85 250 6.96 1 20.98 1 0 0 0 -0.03 1 8.45 -6.23 1 0.45 0 "
    "1 1 77.86 74.25 0 0 3 3 0 0 0 2 3 0 0",
    /*  9 */
    "1 8 8.03 1 21.99 465.36 90 2.97 1 8 8.03 1 21.99 465.36 90 2.97 1 39.91 1 0 0 0 -5.92 1 8.97 -9.61 1 0.45 0 1 1 "
    "15.07 45 1 1 2 2 0 0 0 2 3 0 0",
    /* 10 */
    "1 3.99 18 0 9.99 836 250 2.49 1 3.99 18 0 9.99 836 250 2.499 1 69.99 0 0 0 0 -3.99 1 0 0 1 0.3 0 0 0 100 100 0 0 "
    "0 0 0 0 0 2 3 0 0",
    /* 11 */
    "1 0.99 24 0 6.99 100 109 -19.99 1 0.99 24 0 6.99 100 109 -19.99 1 60 0 0 0 0 -3.99 1 2 1 1 0.3 0 1 1 100 80 1 1 2 "
    "2 0 0 0 2 3 0 0",
    /* 12 */
    "1 5 21.99 1 13.1 269.99 149 4 1 5 21.99 1 13.1 269.99 149 4 1 100 0 0 0 0 -6 1 0 2 1 0.3 0 1 1 100 100 0 0 0 0 0 "
    "0 0 2 3 0 0",
    /* 13 */
    "1 0.99 21.19 1 40 100 70 -48 1 0.99 21.19 1 40 100 70 -48 1 50 0 0 0 0 -6 1 0 0 1 0.3 0 1 1 100 89.99 0 0 0 0 0 0 "
    "0 2 3 0 0",
    /* 14 */
    "1 5 18 0 13.99 159.99 390 5.99 1 5 18 0 13.99 159.99 390 5.99 1 40 0 0 0 0 2.38 1 8 -6 1 0.3 0 1 1 100 60 0 0 0 0 "
    "0 0 0 2 3 0 0",
    /* 15 */
    "1 3 25.9 0 5.5 190 70 4.99 1 3 25.9 0 5.5 190 70 4.99 1 50 0 0 0 0 -3 1 7 -2 1 0.3 0 1 1 100 50 0 0 0 0 0 0 0 2 3 "
    "0 0",
    /* 16 */
    "1 2 18 0 20.99 100 70 -48 1 2 18 0 20.99 100 70 -48 1 50 0 0 0 0 -10 1 0 0 1 1 0 1 1 100 80 0 0 0 0 0 0 0 2 3 0 0",
    /* 17 */
    "1 2.49 17.49 1 19.99 164.99 220 3 1 2.49 17.49 1 19.99 164.99 220 3 1 69.99 0 0 0 0 -3 1 0 0 1 0 0 0 0 100 80 0 0 "
    "0 0 0 0 0 2 3 0 0",
    /* 18 */
    "1 0.99 12.009 0 19.7 290 90 1.99 1 2 14 1 14 502.99 290 1.99 1 100 1 1 0 0 -6 0 0 0 1 0 0 0 1 100 69.99 0 0 0 0 0 "
    "0 0 2 3 0 0",
    /* 19 */
    "1 2 19 1 20.99 309.99 75 -14 1 2 14 1 20.99 309.99 75 -14 1 50 0 0 0 0 -6.99 1 0 0 1 0 0 0 0 50 80 0 0 0 0 0 0 0 "
    "2 3 0 0",
    /* 20 */
    "1 2 18.7 0 27 240 270 1.39 1 2 18.7 0 27 240 270 1.39 1 89.99 0 0 0 0 -3.99 1 5 -4 1 0 0 0 0 100 94.99 0 0 0 0 0 "
    "0 0 2 3 0 0",
    /* 21 */
    "1 3 14.009 0 5.5 100 520 5.99 1 3 14 0 5.5 100 520 5.999 1 50 0 0 0 0 -13.99 1 6 3 1 1 0 0 0 100 40 1 1 2 2 0 0 0 "
    "2 3 0 0",
    /* 22 */
    "1 1.5 16.99 1 4 100 100 -18 1 1.5 16.99 1 4 100 100 -18 1 100 0 0 0 0 -3.99 1 0 0.89 1 0 0 0 0 50 100 1 1 6 6 0 0 "
    "0 2 3 0 0",
    /* 23 */
    "1 3 12.09 0 6 249.99 375 4 1 3 12.09 0 6 249.99 375 4 1 80 0 0 0 0 -13.99 1 3 2 1 0 0 0 0 100 89.99 0 0 0 0 0 0 0 "
    "2 3 0 0",
    /* 24 */
    "1 3 10 1 17.99 249.99 280 7 1 3 10 1 17.99 249.99 280 7 1 30 0 0 0 0 -11.99 1 2 3 1 1 0 0 0 100 50 0 0 0 0 0 0 0 "
    "2 3 0 0",
    /* 25 */
    "1 2.49 10.99 1 6.99 279.99 1000 0.99 1 2.49 10.99 1 6.99 279.99 100 0.99 1 50 0 0 0 0 -6 1 4 0 1 0.3 0 0 0 100 80 "
    "0 0 0 0 0 0 0 2 3 0 0",
    /* 26 */
    "1 2 14 0 5 100 1000 4 1 2 14 0 5 100 1000 4 1 50 0 0 0 0 -3.99 1 2 0 1 0 0 0 0 100 69.99 1 1 4 4 0 0 0 2 3 0 0",
    /* 27 */
    "1 3.46 7.61 0 15.29 280.05 510 -47.89 1 3.46 6.46 0 15.29 280.05 510 -47.89 1 0 0 0 0 0 -10.04 1 0 0 1 1 0 1 1 "
    "100 30.38 1 0 0 0 0 1 1 2 3 0 0",
    /* 28 */
    "1 8 16.84 1 22.1 641.99 342 -33.46 1 5.5 20.3 0 2.13 232.52 320 -29.34 1 100 1 1 0 0 -10.04 0 0 0 1 0.3 0 1 0 "
    "49.87 65.06 0 1 0 0 0 1 1 2 3 0 0",
    /* 29 */
    "1 1.69 4.1 1 20 226.74 15 0 1 1.69 4.1 1 20 226.74 150 0 1 63.37 0 0 0 0 -14 1 0 0 1 0.3 0 1 1 100 41.42 1 1 0 0 "
    "0 0 0 2 3 0 0",
    /* 30 */
    "1 3.5 7.06 0 3.8 165.18 340 -33.46 1 2.94 5.01 0 3.07 168.54 320 -29.34 1 100 1 1 0 0 -15.97 0 0 0 1 0.3 0 0 1 "
    "82.85 29.22 0 0 0 0 0 1 1 2 3 0 0",
    /* 31 */
    "1 4.95 7.82 1 28.48 390.27 187 -10.92 1 3.82 6.58 1 28.48 390.27 1710 5.7 1 80.25 1 1 0 0 -18.04 0 0 0 1 0.3 0 0 "
    "0 100 100 1 1 0 0 0 0 1 2 3 0 0",
};

// The names are in slot order, so entry n pairs with row n of kExpectedValues.
constexpr const char* kExpectedNames[] = {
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

// Each decimal number as the nearest double.
std::vector<double> ParseValues(const char* text) {
  // EXPECT_EQ later compares doubles exactly, so each number in the table must be the same double
  // that strtod gives for its word here.
  std::vector<double> values;
  std::istringstream words(text);
  std::string word;
  while (words >> word) values.push_back(std::strtod(word.c_str(), nullptr));
  return values;
}

TEST(FactoryPresetsTest, EverySlotHoldsItsNameAndItsValuesAsGiven) {
  Oxlen plugin{platform::InstanceInfo{}};
  // Slots 0 to 31 hold factory presets. Slots 32 to 39 are checked below to be empty and unnamed,
  // which makes 40 slots in all.
  for (int slot = 0; slot < 32; ++slot) {
    const auto& preset = plugin.presetTable[static_cast<std::size_t>(slot)];
    EXPECT_TRUE(preset.initialized) << slot;
    EXPECT_STREQ(plugin.PresetSlotName(slot), kExpectedNames[slot]) << slot;
    const std::vector<double> expected = ParseValues(kExpectedValues[slot]);
    // ASSERT stops the test when a row has the wrong count, before the loop reads 44 entries from
    // it.
    ASSERT_EQ(expected.size(), 44u) << slot;
    for (std::size_t i = 0; i < 44; ++i) EXPECT_EQ(preset.values[i], expected[i]) << "slot " << slot << " index " << i;
  }
  for (int slot = 32; slot < 40; ++slot) {
    EXPECT_FALSE(plugin.presetTable[static_cast<std::size_t>(slot)].initialized) << slot;
    EXPECT_STREQ(plugin.PresetSlotName(slot), "") << slot;
  }
  // A fresh instance starts on slot 0.
  EXPECT_EQ(plugin.activePresetIndex, 0);
}

TEST(FactoryPresetsTest, SlotZeroHoldsEveryDefault) {
  Oxlen plugin{platform::InstanceInfo{}};
  // Slot 0 must match every parameter's own default, so the factory default preset and the
  // parameter definitions cannot drift apart.
  for (int i = 0; i < ParamCount; ++i)
    EXPECT_EQ(plugin.presetTable[0].values[static_cast<std::size_t>(i)], plugin.ParamAt(i)->Default()) << i;
}

// Slots whose "Link Channel Controls" is on.
bool LinkedPreset(int slot) { return ParseValues(kExpectedValues[slot])[LinkChannelControls] == 1.0; }

// Entry p of this array and entry p of kRightOfPair are the left and right controls of one pair.
// There are 13 pairs, the bound of the loop below.
constexpr int kLeftOfPair[] = {LWetGain,       LThreshold,          LFeedBack,      LAttack,
                               LRelease,       LSidechainFrequency, LSidechainGain, LBypass,
                               LTriodePentode, LAutoRelease,        LSyncRelease,   LSidechainCompensation,
                               LSidechainBlend};
constexpr int kRightOfPair[] = {RWetGain,       RThreshold,          RFeedBack,      RAttack,
                                RRelease,       RSidechainFrequency, RSidechainGain, RBypass,
                                RTriodePentode, RAutoRelease,        RSyncRelease,   RSidechainCompensation,
                                RSidechainBlend};

TEST(FactoryPresetsTest, RecallOfALinkedPresetGivesEachRightControlItsLeftPartner) {
  // The rows turn linking off only in slots 2, 18, 28, 30 and 31, so both branches of the
  // right-hand expectation below are used.
  std::vector<int> unlinked;
  for (int slot = 1; slot < 32; ++slot) {
    if (!LinkedPreset(slot)) unlinked.push_back(slot);
  }
  EXPECT_EQ(unlinked, (std::vector<int>{2, 18, 28, 30, 31}));

  for (int slot = 0; slot < 32; ++slot) {
    Oxlen plugin{platform::InstanceInfo{}};
    // Every slot gets a fresh plug-in, so no earlier recall can leave values behind.
    ASSERT_TRUE(plugin.RecallPresetSlot(slot));
    const std::vector<double> stored = ParseValues(kExpectedValues[slot]);
    for (std::size_t p = 0; p < 13; ++p) {
      // The stored left value may lie outside its range. In slot 29, "L Sidechain Frequency" is
      // stored as 15 and clamps to 50.
      const double left =
          plugin.ParamAt(kLeftOfPair[p])->ClampToParamRange(stored[static_cast<std::size_t>(kLeftOfPair[p])]);
      // When linked, the right expects the clamped left value, clamped again to its own range.
      // When unlinked, it expects its own stored value.
      const double right = LinkedPreset(slot) ? left : stored[static_cast<std::size_t>(kRightOfPair[p])];
      EXPECT_EQ(plugin.ParamAt(kLeftOfPair[p])->Value(), left) << "slot " << slot << " pair " << p;
      EXPECT_EQ(plugin.ParamAt(kRightOfPair[p])->Value(), plugin.ParamAt(kRightOfPair[p])->ClampToParamRange(right))
          << "slot " << slot << " pair " << p;
    }
  }
}

TEST(FactoryPresetsTest, RecallEffectsOfLinkingOnNamedValues) {
  Oxlen plugin{platform::InstanceInfo{}};
  plugin.RecallPresetSlot(3);
  // Slot 3 is linked, so the right attack takes the left's 27.46 instead of its own stored 27.47.
  EXPECT_EQ(plugin.ParamAt(RAttack)->Value(), 27.46);  // stored 27.47
  plugin.RecallPresetSlot(29);
  // The right value of 150 would be in range, but linking overrides it with the clamped left
  // value.
  EXPECT_EQ(plugin.ParamAt(LSidechainFrequency)->Value(), 50.0);  // stored 15, below the left range
  EXPECT_EQ(plugin.ParamAt(RSidechainFrequency)->Value(), 50.0);  // stored 150, takes the left value
  // Slot 1 stores 420 on both sides, so linking gives the same result here.
  plugin.RecallPresetSlot(1);
  EXPECT_EQ(plugin.ParamAt(LRelease)->Value(), 420.0);
  EXPECT_EQ(plugin.ParamAt(RRelease)->Value(), 420.0);
  // Slot 28 stores 22.1 as the left attack and 2.13 as the right.
  plugin.RecallPresetSlot(28);  // linking off: each side keeps its own value
  EXPECT_EQ(plugin.ParamAt(LAttack)->Value(), 22.1);
  EXPECT_EQ(plugin.ParamAt(RAttack)->Value(), 2.13);
}

// A recall brings its own values, whichever comparison slot is active: the recalled "Comparison slot" only
// makes its slot the active one. The reference is the same recall with A active, where no switch can happen.
TEST(FactoryPresetsTest, RecallWhileBIsActiveLeavesExactlyTheRecalledValues) {
  // With A active, the recall cannot switch the comparison slot, so this instance gives the
  // expected values.
  Oxlen reference{platform::InstanceInfo{}};
  reference.RecallPresetSlot(4);

  Oxlen plugin{platform::InstanceInfo{}};
  plugin.SetParameterValueFromHost(ComparisonSlot, 1);  // B, first use: a copy of the defaults
  plugin.SetParameterValueFromHost(LThreshold, 12);     // an edit on B (mirrored to the right)
  plugin.RecallPresetSlot(4);                           // stores "Comparison slot" A
  for (int i = 0; i < ParamCount; ++i) {
    EXPECT_EQ(plugin.ParamAt(i)->Value(), reference.ParamAt(i)->Value()) << "parameter " << i;
  }
  // The edit of 12 made on B is gone: the threshold holds slot 4's 36.
  EXPECT_EQ(plugin.ParamAt(LThreshold)->Value(), 36.0);
  // The recalled "Comparison slot" made A the active slot.
  EXPECT_EQ(plugin.activeComparisonSlot, 0);
  // A's stored entries are still the defaults A held when B was chosen.
  EXPECT_EQ(plugin.comparisonSlots[0][LThreshold], 0.0);  // A's entries are untouched by the recall

  // Leaving A saves the recalled values into it and loads B (the defaults); coming back brings them again.
  plugin.SetParameterValueFromHost(ComparisonSlot, 1);
  // B reads 0 here, not the 12 set on it before the recall.
  EXPECT_EQ(plugin.ParamAt(LThreshold)->Value(), 0.0);
  plugin.SetParameterValueFromHost(ComparisonSlot, 0);
  // Returning to A loads the values that were saved into it on leaving, which are exactly the
  // recalled ones.
  for (int i = 0; i < ParamCount; ++i) {
    EXPECT_EQ(plugin.ParamAt(i)->Value(), reference.ParamAt(i)->Value()) << "parameter " << i;
  }
}

}  // namespace
}  // namespace oxlen
