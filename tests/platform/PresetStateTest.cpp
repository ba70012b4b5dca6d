/*
 * Checks how parameter state and the preset bank are turned into bytes and read back. ByteChunk
 * stores numbers little-endian and refuses reads that do not fit by returning -1. The test plug-in
 * has four parameters whose defaults are {1, 20, 0, 2} and four preset slots. Reads of state or of
 * a bank are all or nothing: values are clamped and stored first, and notifications follow. Slots
 * keep values as given when made, while values read from a bank or applied by a recall pass
 * through the same clamping, as the worked cases show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/ByteChunk.h"
#include "tests/platform/TestPlugin.h"

namespace platform {
namespace {

ByteChunk ChunkOf(const std::vector<unsigned char>& bytes) { return ByteChunk(bytes.data(), bytes.size()); }

// Each double takes 8 bytes, so the k-th value starts at byte 8k. This is why the comparison start
// below counts values rather than bytes.
ByteChunk ChunkOfDoubles(const std::vector<double>& values) {
  ByteChunk chunk;
  for (double v : values) chunk.PutDouble(v);
  return chunk;
}

// Every change is notified on both the plug-in side and the editor side. Keeping only the plug-in
// side gives each index once, in arrival order, for the given source.
std::vector<int> NotifiedIndices(const TestPlugin& plugin, ParamChangeSource source) {
  std::vector<int> indices;
  for (const auto& n : plugin.notifications) {
    if (!n.editorSide && n.source == source) indices.push_back(n.paramIdx);
  }
  return indices;
}

TEST(ByteChunkTest, NumbersAreLittleEndian) {
  ByteChunk chunk;
  // 1.0 is stored lowest byte first, so its 0x3F F0 exponent bytes come last.
  chunk.PutDouble(1.0);
  chunk.PutInt32(0x70666674);
  // In two's complement, -2 is FE FF FF FF, again lowest byte first.
  chunk.PutInt32(-2);
  const std::vector<unsigned char> expected{0,    0,    0,    0,    0,    0,    0xF0, 0x3F,
                                            0x74, 0x66, 0x66, 0x70, 0xFE, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(chunk.Size(), 16);
  EXPECT_EQ(std::vector<unsigned char>(chunk.Data(), chunk.Data() + 16), expected);
  std::int32_t number = 0;
  // A read returns the position just past what it read: 12 + 4 = 16.
  EXPECT_EQ(chunk.GetInt32(number, 12), 16);
  EXPECT_EQ(number, -2);
}

TEST(ByteChunkTest, ReadsThatDoNotFitGiveMinusOneAndLeaveTheOutput) {
  const ByteChunk chunk = ChunkOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    const char* what;
    int size;
    int pos;
    int expected;
  };
  // The chunk has 9 bytes. A double from position 1 ends exactly at 9 and fits, while one from
  // position 2 would need byte 10. An empty read at the end returns 9. A size of 1 << 30 must be
  // refused without the sum overflowing.
  const Case cases[] = {
      {"a double at the end", 8, 1, 9},     {"a double one byte short", 8, 2, -1}, {"negative position", 1, -1, -1},
      {"position past the end", 1, 10, -1}, {"empty read at the end", 0, 9, 9},    {"huge size", 1 << 30, 0, -1},
  };
  for (const Case& c : cases) {
    // Each refused read gets a one-byte buffer filled with 0xAA, so any write on failure would
    // show as a changed byte.
    std::vector<unsigned char> out(static_cast<std::size_t>(c.expected < 0 ? 1 : std::max(c.size, 1)), 0xAA);
    EXPECT_EQ(chunk.GetBytes(out.data(), c.size, c.pos), c.expected) << c.what;
    if (c.expected < 0) {
      EXPECT_EQ(out[0], 0xAA) << c.what;
    }
  }
  double value = 42.0;
  // A double at position 2 is one byte short, and the output keeps its earlier value.
  EXPECT_EQ(chunk.GetDouble(value, 2), -1);
  EXPECT_EQ(value, 42.0);
}

TEST(ParamStateTest, SerializeAppendsEveryValueInIndexOrder) {
  TestPlugin plugin;
  plugin.SetValues({0, 12.5, -3.25, 1});
  ByteChunk chunk;
  // The leading byte shows that serializing appends after existing content: 1 + 4 * 8 = 33 bytes
  // in total.
  chunk.PutByte(0x55);
  ASSERT_TRUE(plugin.SerializeParams(chunk));
  ASSERT_EQ(chunk.Size(), 1 + 4 * 8);
  for (int i = 0; i < 4; ++i) {
    double value = 0;
    // Value i sits at byte 1 + 8i, and the read returns the position 8 bytes later.
    ASSERT_EQ(chunk.GetDouble(value, 1 + 8 * i), 9 + 8 * i);
    EXPECT_EQ(value, (std::vector<double>{0, 12.5, -3.25, 1})[static_cast<std::size_t>(i)]);
  }
}

struct ReadCase {
  const char* what;
  std::vector<unsigned char> prefix;  // bytes before the start position
  std::vector<double> stored;
  int extraBytes;  // bytes of a cut value (or beyond the state) after the stored doubles
  std::vector<double> expected;
  // A value of -1 means the read is refused. Otherwise it is 8 * 4 bytes past the start, for
  // example 35 after a three-byte prefix.
  int expectedPos;  // counted from the chunk's start
};

TEST(ParamStateTest, ReadingFollowsTheRulesForShortLongAndOutOfRangeData) {
  // Before every read the values are {1, 20, 0, 2}: the defaults.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // "Out of range" shows clamping and rounding: 3.4 becomes 1, 0.05 is raised to 0.2, -40 to -16,
  // and 2.5 rounds to 3. A NaN takes that index's default. A fifth stored value is ignored, since
  // exactly four are read.
  const ReadCase cases[] = {
      {"whole state", {}, {0, 12.5, -3.25, 1}, 0, {0, 12.5, -3.25, 1}, 32},
      {"extra bytes are not looked at", {}, {0, 12.5, -3.25, 1, 99}, 3, {0, 12.5, -3.25, 1}, 32},
      {"from a later start position", {9, 9, 9}, {0, 30, 4, 3}, 0, {0, 30, 4, 3}, 35},
      {"out of range and between steps", {}, {3.4, 0.05, -40, 2.5}, 0, {1, 0.2, -16, 3}, 32},
      {"not a number takes the default", {}, {nan, nan, 7, 0}, 0, {1, 20, 7, 0}, 32},
      // Data too short for every value changes nothing and notifies nothing.
      {"one value and a cut one", {}, {0}, 5, {1, 20, 0, 2}, -1},
      {"nothing at all", {}, {}, 0, {1, 20, 0, 2}, -1},
      {"three values and seven bytes", {}, {0, 5, 5}, 7, {1, 20, 0, 2}, -1},
      {"a start position beyond the data", {9, 9, 9, 9, 9}, {}, 0, {1, 20, 0, 2}, -1},
  };
  for (const ReadCase& c : cases) {
    TestPlugin plugin;
    ByteChunk chunk = ChunkOf(c.prefix);
    for (double v : c.stored) chunk.PutDouble(v);
    for (int i = 0; i < c.extraBytes; ++i) chunk.PutByte(0x11);
    // The start position is the prefix length, so the doubles are read from just after the prefix
    // bytes.
    const int pos = plugin.UnserializeParams(chunk, static_cast<int>(c.prefix.size()));
    EXPECT_EQ(pos, c.expectedPos) << c.what;
    EXPECT_EQ(plugin.Values(), c.expected) << c.what;
    // An accepted read notifies all four indices once on the plug-in side, even where a value did
    // not change. A refused read notifies none.
    const std::vector<int> notified = c.expectedPos < 0 ? std::vector<int>{} : std::vector<int>{0, 1, 2, 3};
    EXPECT_EQ(NotifiedIndices(plugin, ParamChangeSource::Preset), notified) << c.what;
  }
}

TEST(ParamStateTest, EveryValueIsStoredBeforeTheFirstNotification) {
  TestPlugin plugin;
  std::vector<std::vector<double>> seen;
  // Each notification takes a snapshot of all four values.
  plugin.onParamChange = [&](int) { seen.push_back(plugin.Values()); };
  plugin.UnserializeParams(ChunkOfDoubles({0, 10, 5, 1}), 0);
  ASSERT_EQ(seen.size(), 4u);
  // All four snapshots equal the final state. The first notification therefore already sees every
  // value, not just the ones for lower indices.
  for (const auto& values : seen) EXPECT_EQ(values, (std::vector<double>{0, 10, 5, 1}));
  // Each index is notified twice, the plug-in side first.
  ASSERT_EQ(plugin.notifications.size(), 8u);
  EXPECT_FALSE(plugin.notifications[0].editorSide);
  EXPECT_TRUE(plugin.notifications[1].editorSide);
}

TEST(ParamStateTest, CompareAllowsSinglePrecisionDifferencesOnly) {
  TestPlugin plugin;
  plugin.SetValues({1, 20, 0, 2});
  struct Case {
    const char* what;
    std::vector<double> stored;
    int startValue;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Values are compared at single precision. 20.0000001 rounds to the same float as 20, while
  // 20.01 does not. A NaN never equals anything. The start counts whole values, so 1 skips the
  // leading 7. Fewer than four values after the start, or a negative start, compares unequal.
  const Case cases[] = {
      {"same values", {1, 20, 0, 2}, 0, true},
      {"a difference below float resolution", {1, 20.0000001, 0, 2}, 0, true},
      {"a real difference", {1, 20.01, 0, 2}, 0, false},
      {"one value off", {0, 20, 0, 2}, 0, false},
      {"not a number", {1, nan, 0, 2}, 0, false},
      {"counted from a later value", {7, 1, 20, 0, 2}, 1, true},
      {"too few values", {1, 20, 0}, 0, false},
      {"start past the data", {1, 20, 0, 2}, 2, false},
      {"negative start", {1, 20, 0, 2}, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plugin.CompareParamState(ChunkOfDoubles(c.stored), c.startValue), c.equal) << c.what;
  }
}

TEST(PresetSlotTest, MadePresetsTakeTheFirstEmptySlotAndStoreValuesAsGiven) {
  TestPlugin plugin;
  // Sets the current value of index 2. Indices that a made preset does not list take the current
  // values.
  plugin.StoreParamValue(2, -4);
  // Index 17 lies beyond the four parameters and leaves no trace in the slot's values.
  const ParamValuePair listed[] = {{1, 99.0}, {3, 0.0}, {17, 5.0}};  // 99 is outside the range: kept as given
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("first", listed));
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("second", {}));
  EXPECT_TRUE(plugin.presetTable[0].initialized);
  EXPECT_STREQ(plugin.PresetSlotName(0), "first");
  EXPECT_EQ(plugin.presetTable[0].values, (std::vector<double>{1, 99, -4, 0}));
  EXPECT_STREQ(plugin.PresetSlotName(1), "second");
  // An empty list stores the current values unchanged: the defaults, with -4 at index 2.
  EXPECT_EQ(plugin.presetTable[1].values, (std::vector<double>{1, 20, -4, 2}));
  EXPECT_FALSE(plugin.presetTable[2].initialized);
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("third", {}));
  ASSERT_TRUE(plugin.MakePresetFromNamedParams("fourth", {}));
  // All four slots are now filled, so a fifth preset is refused.
  EXPECT_FALSE(plugin.MakePresetFromNamedParams("fifth", {}));
  EXPECT_STREQ(plugin.PresetSlotName(3), "fourth");
  // Names of out-of-range slots read as empty strings.
  EXPECT_STREQ(plugin.PresetSlotName(4), "");
  EXPECT_STREQ(plugin.PresetSlotName(-1), "");
  // Making presets never changes parameters, so nothing is notified.
  EXPECT_TRUE(plugin.notifications.empty());
}

TEST(PresetSlotTest, NamesAreCutTo255BytesWithoutSplittingACharacter) {
  struct Case {
    const char* what;
    std::string name;
    std::string expected;
  };
  const std::string mu = "\xCE\xBC";  // two bytes
  // 254 letters plus the two-byte mu is 256 bytes. Since mu would straddle the 255-byte limit, it
  // is dropped whole and 254 bytes are kept. A zero byte inside the string cuts the name there.
  const Case cases[] = {
      {"255 bytes stay whole", std::string(255, 'a'), std::string(255, 'a')},
      {"256 bytes lose the last", std::string(256, 'a'), std::string(255, 'a')},
      {"a two-byte character across the cut goes whole", std::string(254, 'a') + mu, std::string(254, 'a')},
      {"a zero byte ends the name", std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) {
    PresetSlot slot;
    slot.SetName(c.name);
    EXPECT_EQ(std::string(slot.name.data()), c.expected) << c.what;
  }
}

TEST(PresetSlotTest, RecallClampsStoresAndNotifiesEveryIndex) {
  TestPlugin plugin;
  const ParamValuePair listed[] = {{0, 0.0}, {1, 99.0}, {2, 3.0}, {3, 1.4}};
  plugin.MakePresetFromNamedParams("p", listed);
  ASSERT_TRUE(plugin.RecallPresetSlot(0));
  EXPECT_EQ(plugin.activePresetIndex, 0);
  // The recall applies the same clamping as a state read: 99 becomes 40 and 1.4 becomes 1.
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0, 40, 3, 1}));
  EXPECT_EQ(NotifiedIndices(plugin, ParamChangeSource::Preset), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(plugin.presetTable[0].values, (std::vector<double>{0, 99, 3, 1.4}));  // the slot keeps what it held
}

TEST(PresetSlotTest, RecallOfAnEmptySlotStoresTheCurrentValuesUnderAUserPresetName) {
  TestPlugin plugin;
  plugin.MakePresetFromNamedParams("factory", {});
  plugin.SetValues({0, 7, 1, 0});
  ASSERT_TRUE(plugin.RecallPresetSlot(2));
  EXPECT_EQ(plugin.activePresetIndex, 2);
  EXPECT_TRUE(plugin.presetTable[2].initialized);
  EXPECT_STREQ(plugin.PresetSlotName(2), "user preset 1");
  EXPECT_EQ(plugin.presetTable[2].values, (std::vector<double>{0, 7, 1, 0}));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0, 7, 1, 0}));
  // An empty slot is filled from the current values instead of changing them, so there is nothing
  // to notify.
  EXPECT_TRUE(plugin.notifications.empty());
  ASSERT_TRUE(plugin.RecallPresetSlot(1));
  // Each fill of an empty slot takes the next number: slot 2 got 1, and slot 1 now gets 2.
  EXPECT_STREQ(plugin.PresetSlotName(1), "user preset 2");

  EXPECT_FALSE(plugin.RecallPresetSlot(4));
  EXPECT_FALSE(plugin.RecallPresetSlot(-1));
  // A recall of an out-of-range slot fails and leaves the active index at the last successful
  // recall.
  EXPECT_EQ(plugin.activePresetIndex, 1);
}

TEST(PresetSlotTest, ModifyCurrentPresetTakesTheCurrentValuesAndAGivenName) {
  TestPlugin plugin;
  plugin.MakePresetFromNamedParams("kept", {});
  plugin.activePresetIndex = 0;
  plugin.SetValues({0, 5, 5, 0});
  plugin.ModifyCurrentPreset();
  EXPECT_EQ(plugin.presetTable[0].values, (std::vector<double>{0, 5, 5, 0}));
  EXPECT_STREQ(plugin.PresetSlotName(0), "kept");
  // Without a name the slot keeps its old one. A given name replaces it.
  plugin.ModifyCurrentPreset("renamed");
  EXPECT_STREQ(plugin.PresetSlotName(0), "renamed");

  plugin.activePresetIndex = 3;  // a slot without content keeps its flag clear
  plugin.ModifyCurrentPreset();
  // The values are still written into an empty slot, but its flag stays clear.
  EXPECT_FALSE(plugin.presetTable[3].initialized);
  EXPECT_EQ(plugin.presetTable[3].values, (std::vector<double>{0, 5, 5, 0}));
}

// The bank record of one slot, written out by hand.
void PutRecord(ByteChunk& chunk, const std::string& name, bool initialized, const std::vector<double>& values = {}) {
  // The name length is a 32-bit count of bytes, and the name has no terminator. Values follow only
  // when given, matching how empty slots appear in a serialized bank.
  chunk.PutInt32(static_cast<std::int32_t>(name.size()));
  chunk.PutBytes(name.data(), name.size());
  chunk.PutByte(initialized ? 1 : 0);
  for (double v : values) chunk.PutDouble(v);
}

TEST(PresetBankTest, RecordsHoldNameLengthNameFlagAndValues) {
  TestPlugin plugin;
  const ParamValuePair listed[] = {{1, 5.5}};
  plugin.MakePresetFromNamedParams("Ab", listed);
  ByteChunk bank;
  ASSERT_TRUE(plugin.SerializePresets(bank));
  ByteChunk expected;
  // The unlisted indices take the defaults, so the record holds {1, 5.5, 0, 2}.
  PutRecord(expected, "Ab", true, {1, 5.5, 0, 2});
  // Each empty slot is 4 length bytes plus one flag byte, with no values.
  for (int slot = 1; slot < 4; ++slot) PutRecord(expected, "", false);
  EXPECT_EQ(bank, expected);
}

TEST(PresetBankTest, ARoundTripIntoAFreshObjectGivesIdenticalBytes) {
  TestPlugin source;
  const ParamValuePair listed[] = {{0, 0.0}, {1, 3.3}, {2, -7.5}};
  source.MakePresetFromNamedParams("one", listed);
  // The two-byte character checks that multi-byte names survive the round trip byte for byte.
  source.MakePresetFromNamedParams("two \xCE\xBC", {});
  source.RecallPresetSlot(3);  // becomes "user preset 1" with the current values
  source.activePresetIndex = 0;
  ByteChunk bank;
  source.SerializePresets(bank);

  TestPlugin target;
  target.activePresetIndex = 1;
  // The whole bank is consumed: the returned position equals its size.
  EXPECT_EQ(target.UnserializePresets(bank, 0), bank.Size());
  ByteChunk again;
  target.SerializePresets(again);
  EXPECT_EQ(again, bank);
  // The current slot was recalled at the end.
  EXPECT_EQ(target.Values(), (std::vector<double>{1, 20, 0, 2}));
  EXPECT_EQ(NotifiedIndices(target, ParamChangeSource::Preset), (std::vector<int>{0, 1, 2, 3}));
}

// Three odd records and a plain one.
ByteChunk OddBank(bool cutLastRecord) {
  ByteChunk bank;
  // Out-of-range values here come back clamped as {1, 40, -16, 3} when the bank is read.
  PutRecord(bank, "clamped", true, {5, 1000, -1000, 2.6});
  bank.PutInt32(-7);  // a negative length gives an empty name
  // A negative length consumes no name bytes, so the flag byte follows at once.
  bank.PutByte(0);
  // All 300 name bytes are consumed, but only 255 are kept.
  PutRecord(bank, std::string(300, 'x'), true, {0, 1, 1, 1});
  if (cutLastRecord) {
    PutRecord(bank, "cut", true, {0, 1});  // ends inside its values
  } else {
    PutRecord(bank, "last", false);
  }
  return bank;
}

TEST(PresetBankTest, OddRecordsAreReadWithinBounds) {
  TestPlugin plugin;
  plugin.activePresetIndex = 0;
  const ByteChunk bank = OddBank(false);
  // All bytes are read even with a negative length and an over-long name. The active slot 0 is
  // then recalled.
  EXPECT_EQ(plugin.UnserializePresets(bank, 0), bank.Size());

  EXPECT_STREQ(plugin.PresetSlotName(0), "clamped");
  EXPECT_EQ(plugin.presetTable[0].values, (std::vector<double>{1, 40, -16, 3}));
  EXPECT_STREQ(plugin.PresetSlotName(1), "");
  EXPECT_FALSE(plugin.presetTable[1].initialized);
  EXPECT_EQ(std::string(plugin.PresetSlotName(2)), std::string(255, 'x'));
  EXPECT_EQ(plugin.presetTable[2].values, (std::vector<double>{0, 1, 1, 1}));
  EXPECT_STREQ(plugin.PresetSlotName(3), "last");
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 40, -16, 3}));  // slot 0 recalled
}

// A bank is taken whole or not at all: a record cut short changes no slot and no parameter.
TEST(PresetBankTest, ABankCutInsideARecordChangesNothing) {
  TestPlugin plugin;
  plugin.MakePresetFromNamedParams("before", {});
  plugin.SetValues({0, 30, 4, 3});
  // The earlier records parse correctly, yet a cut record refuses the whole bank. Slot 0 stays
  // "before" and slot 1 stays empty.
  EXPECT_EQ(plugin.UnserializePresets(OddBank(true), 0), -1);
  EXPECT_STREQ(plugin.PresetSlotName(0), "before");
  EXPECT_EQ(plugin.presetTable[0].values, (std::vector<double>{1, 20, 0, 2}));
  EXPECT_FALSE(plugin.presetTable[1].initialized);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0, 30, 4, 3}));
  EXPECT_TRUE(NotifiedIndices(plugin, ParamChangeSource::Preset).empty());
}

TEST(PresetBankTest, ANameLongerThanTheDataStopsReading) {
  TestPlugin plugin;
  plugin.MakePresetFromNamedParams("before", {});
  ByteChunk bank;
  // A huge name length with only three bytes behind it must fail without reading past the data.
  bank.PutInt32(1 << 30);
  bank.PutBytes("abc", 3);
  EXPECT_EQ(plugin.UnserializePresets(bank, 0), -1);
  EXPECT_STREQ(plugin.PresetSlotName(0), "before");
  // A negative start position fails for both bank and state reads.
  EXPECT_EQ(plugin.UnserializePresets(bank, -5), -1);
  EXPECT_EQ(plugin.UnserializeParams(bank, -5), -1);
  EXPECT_EQ(plugin.Values(), (std::vector<double>{1, 20, 0, 2}));  // nothing read
}

}  // namespace
}  // namespace platform
