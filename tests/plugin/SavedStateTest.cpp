/*
 * Tests how the plug-in writes and reads its parameter state and its preset bank. The code writes
 * each state into a ByteChunk, reads it into a fresh object, and compares values or bytes. A state
 * holds 44 values read in parameter order. A read returns the position after the data, or -1 when
 * there are too few bytes from the start position; a refused read changes nothing. Values read
 * back are clamped into range. CompareParamState matches values at single precision.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// Collects the current value of every parameter in index order, so that whole settings can be
// compared with one EXPECT_EQ.
std::vector<double> Values(const Oxlen& plugin) {
  std::vector<double> values;
  for (int i = 0; i < ParamCount; ++i) values.push_back(plugin.ParamAt(i)->Value());
  return values;
}

TEST(SavedStateTest, AFreshStateIs352BytesWithPowerAndReleaseWhereExpected) {
  Oxlen plugin{platform::InstanceInfo{}};
  platform::ByteChunk state;
  ASSERT_TRUE(plugin.SerializeParams(state));
  // 44 values of 8 bytes each give 352 bytes.
  ASSERT_EQ(state.Size(), 352);
  const std::vector<unsigned char> one{0, 0, 0, 0, 0, 0, 0xF0, 0x3F};           // 1.0
  const std::vector<unsigned char> fourFifty{0, 0, 0, 0, 0, 0x20, 0x7C, 0x40};  // 450.0
  // The first 8 bytes hold parameter 0, and bytes 40 to 47 hold the value at index 5.
  EXPECT_EQ(std::vector<unsigned char>(state.Data(), state.Data() + 8), one);
  EXPECT_EQ(std::vector<unsigned char>(state.Data() + 40, state.Data() + 48), fourFifty);
}

TEST(SavedStateTest, AStateRoundTripsIntoAFreshObject) {
  Oxlen source{platform::InstanceInfo{}};
  source.RecallPresetSlot(28);  // linking off: left and right differ
  source.StoreParamValue(OverSampling, 3);
  platform::ByteChunk state;
  source.SerializeParams(state);
  Oxlen target{platform::InstanceInfo{}};
  // Reading from position 0 returns the position just past the last byte read: 352.
  EXPECT_EQ(target.UnserializeParams(state, 0), 352);
  EXPECT_EQ(Values(target), Values(source));
  platform::ByteChunk again;
  target.SerializeParams(again);
  // Writing the loaded values again gives the same bytes, so reading and writing undo each other
  // for this state.
  EXPECT_EQ(again, state);
  EXPECT_TRUE(target.CompareParamState(state, 0));
}

// Data too short for all 44 values is refused whole: a state taken in part would mix two settings.
TEST(SavedStateTest, ShortDataChangesNothing) {
  // Every size from empty up to one byte short of 352 must be refused.
  for (const int bytes : {0, 4, 8, 100, 351}) {
    Oxlen plugin{platform::InstanceInfo{}};
    plugin.StoreParamValue(VariGain, 55);
    const std::vector<double> before = Values(plugin);
    platform::ByteChunk state;
    for (int i = 0; i < bytes; ++i) state.PutByte(0);  // zeros: "Power" off if anything were read
    EXPECT_EQ(plugin.UnserializeParams(state, 0), -1) << bytes << " bytes";
    EXPECT_EQ(Values(plugin), before) << bytes << " bytes";
  }
}

TEST(SavedStateTest, AStartBeyondTheDataChangesNothing) {
  Oxlen plugin{platform::InstanceInfo{}};
  platform::ByteChunk state;
  plugin.SerializeParams(state);
  plugin.StoreParamValue(Power, 0);
  const std::vector<double> before = Values(plugin);
  // -1 is negative, 1 and 8 leave fewer than 352 bytes after the start, and 400 lies past the end.
  // Each is refused. The same data still loads from 0 and brings Power back to 1.
  for (const int start : {-1, 1, 8, 400}) {
    EXPECT_EQ(plugin.UnserializeParams(state, start), -1) << start;
    EXPECT_EQ(Values(plugin), before) << start;
  }
  EXPECT_EQ(plugin.UnserializeParams(state, 0), 352);
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 1.0);
}

TEST(SavedStateTest, StoredValuesOutsideTheRangeAreBroughtIntoIt) {
  Oxlen plugin{platform::InstanceInfo{}};
  platform::ByteChunk state;
  plugin.SerializeParams(state);
  std::vector<double> values = Values(plugin);
  values[Power] = 3.4;
  values[LThreshold] = -5.0;
  values[LinkChannelControls] = 0;
  platform::ByteChunk changed;
  for (double v : values) changed.PutDouble(v);
  plugin.UnserializeParams(changed, 0);
  // 3.4 lies above the top of the range, so it is clamped to 1.
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 1.0);
  // -5 lies below the bottom of the range, so it is clamped to 0.
  EXPECT_EQ(plugin.ParamAt(LThreshold)->Value(), 0.0);
}

TEST(SavedStateTest, CompareSeesOnlySinglePrecisionDifferences) {
  Oxlen plugin{platform::InstanceInfo{}};
  std::vector<double> values = Values(plugin);
  // 450.000001 and 450.0 round to the same float, so the compare reports a match. Power 0 against
  // 1 differs at any precision.
  values[LRelease] = 450.000001;
  platform::ByteChunk close;
  for (double v : values) close.PutDouble(v);
  EXPECT_TRUE(plugin.CompareParamState(close, 0));
  values[LRelease] = 450.0;
  values[Power] = 0.0;
  platform::ByteChunk differs;
  for (double v : values) differs.PutDouble(v);
  EXPECT_FALSE(plugin.CompareParamState(differs, 0));
}

TEST(SavedStateTest, ABankRoundTripKeepsEverySlotWhateverItsComparisonSlot) {
  Oxlen source{platform::InstanceInfo{}};
  // Slot 35 stored with "Comparison slot" B and unequal linked partners, slot 36 with A.
  source.StoreParamValue(ComparisonSlot, 1);
  source.StoreParamValue(LAttack, 3);
  source.StoreParamValue(RAttack, 30);
  // The slot needs an index and the initialized flag before ModifyCurrentPreset writes the current
  // values and the name into it.
  source.activePresetIndex = 35;
  source.presetTable[35].initialized = true;
  source.ModifyCurrentPreset("B side");
  source.StoreParamValue(ComparisonSlot, 0);
  source.StoreParamValue(LAttack, 9);
  source.activePresetIndex = 36;
  source.presetTable[36].initialized = true;
  source.ModifyCurrentPreset("A side");
  source.activePresetIndex = 0;
  platform::ByteChunk bank;
  source.SerializePresets(bank);

  Oxlen target{platform::InstanceInfo{}};
  // The return value equals the bank's size, so the whole bank was consumed.
  EXPECT_EQ(target.UnserializePresets(bank, 0), bank.Size());
  for (std::size_t slot = 0; slot < 40; ++slot) {
    EXPECT_EQ(target.presetTable[slot].initialized, source.presetTable[slot].initialized) << slot;
    EXPECT_STREQ(target.PresetSlotName(static_cast<int>(slot)), source.PresetSlotName(static_cast<int>(slot))) << slot;
    // Values are compared only for initialized slots. The expected value is the source value
    // clamped, because reading a bank clamps each value.
    for (int i = 0; i < ParamCount && source.presetTable[slot].initialized; ++i) {
      EXPECT_EQ(target.presetTable[slot].values[static_cast<std::size_t>(i)],
                source.ParamAt(i)->ClampToParamRange(source.presetTable[slot].values[static_cast<std::size_t>(i)]))
          << slot << " " << i;
    }
  }
  EXPECT_EQ(target.presetTable[29].values[LSidechainFrequency], 50.0);  // the factory table's 15, clamped
  // A bank of clamped values comes back byte for byte.
  platform::ByteChunk clamped;
  // A second round trip starts from values that are already clamped, so it must reproduce the
  // bytes exactly.
  target.SerializePresets(clamped);
  Oxlen again{platform::InstanceInfo{}};
  EXPECT_EQ(again.UnserializePresets(clamped, 0), clamped.Size());
  platform::ByteChunk twice;
  again.SerializePresets(twice);
  EXPECT_EQ(twice, clamped);
  EXPECT_EQ(target.presetTable[35].values[RAttack], 30.0);
  EXPECT_EQ(target.presetTable[36].values[LAttack], 9.0);
  EXPECT_STREQ(target.PresetSlotName(35), "B side");
  EXPECT_EQ(Values(target), Values(Oxlen{platform::InstanceInfo{}}));  // slot 0 recalled
}

}  // namespace
}  // namespace oxlen
