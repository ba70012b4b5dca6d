/*
 * Checks the state chunk the effect exchanges with an AAX host, through the host-facing interface
 * of a test instance. Each test builds its own instance with MakeInstance and reads or edits state
 * bytes with GetChunk, SetStateValue and StateValue by parameter index. Changed values are handed
 * back through a record built by MakeChunk. The tests cover which chunk identifier and index are
 * accepted, which header fields GetChunk writes, and how SetChunk snaps and clamps values, reports
 * them to the host and counts changes. They also cover how short records and null pointers are
 * refused, how a restore behaves with comparison slot B active, and the single-precision
 * comparison of CompareActiveChunk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AaxTestSupport.h"

namespace oxlen::aaxtest {
namespace {

// Parameter indices the tests touch, with their ranges from the parameter table.
constexpr int kPower = 0;                // 0 to 1, stepped
constexpr int kLThreshold = 2;           // 0 to 36
constexpr int kLAttack = 4;              // 0.2 to 40
constexpr int kLRelease = 5;             // 100 to 2000, exponential
constexpr int kLSidechainFrequency = 6;  // 50 to 1800 Hz, exponential
constexpr int kRRelease = 13;
constexpr int kLinkChannelControls = 23;
constexpr int kInputGain = 24;  // -16 to 16
constexpr int kNoiseAmount = 27;
constexpr int kDryBlend = 31;
constexpr int kLSyncRelease = 35;

// Any identifier other than kQebz, used to check that the effect refuses it.
constexpr aax::AaxTypeId kOtherId = 0x41424344;  // ABCD

// The current state with the left/right linking switched off, so that restoring it leaves every pair as stored.
std::vector<std::uint8_t> UnlinkedState(AaxInstance& instance) {
  std::vector<std::uint8_t> state = instance.GetChunk(kQebz);
  SetStateValue(state, kLinkChannelControls, 0.0);
  return state;
}

// Wraps the state bytes in a record under kQebz and returns the effect's result code as given.
aax::AAX_Result SetChunk(AaxInstance& instance, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint32_t> record = AaxInstance::MakeChunk(kQebz, data);
  return instance.Effect().SetChunk(kQebz, AaxInstance::ChunkHeader(record));
}

TEST(AaxChunkTest, TheOneChunkIsQebzAndOtherIndicesAndIdentifiersAreRefused) {
  auto instance = MakeInstance();
  aax::IAaxEffectParameters& effect = instance->Effect();
  std::int32_t count = 0;
  // The effect reports a single chunk, and the call succeeds with result 0.
  EXPECT_EQ(effect.GetNumberOfChunks(&count), 0);
  EXPECT_EQ(count, 1);

  aax::AaxTypeId id = 0;
  EXPECT_EQ(effect.GetChunkIDFromIndex(0, &id), 0);
  EXPECT_EQ(id, kQebz);
  // The id is preset to 123 so the test can see that a refused index still writes 0 to it.
  for (std::int32_t index : {1, -1, 2}) {
    id = 123;
    EXPECT_EQ(effect.GetChunkIDFromIndex(index, &id), -20006) << index;
    EXPECT_EQ(id, 0u) << index;
  }

  std::uint32_t size = 0;
  EXPECT_EQ(effect.GetChunkSize(kQebz, &size), 0);
  // 352 bytes is room for 44 doubles of 8 bytes each.
  EXPECT_EQ(size, 352u);
  // Preset so the test can see that an unknown identifier writes a size of 0.
  size = 99;
  EXPECT_EQ(effect.GetChunkSize(kOtherId, &size), -20007);
  EXPECT_EQ(size, 0u);

  std::vector<std::uint32_t> record = AaxInstance::MakeChunk(kOtherId, std::vector<std::uint8_t>(352, 0));
  EXPECT_EQ(effect.GetChunk(kOtherId, AaxInstance::ChunkHeader(record)), -20007);
  const std::vector<std::uint8_t> before = instance->GetChunk(kQebz);
  EXPECT_EQ(effect.SetChunk(kOtherId, AaxInstance::ChunkHeader(record)), -20007);
  EXPECT_EQ(instance->GetChunk(kQebz), before);
  // Starts at -1 so a written 0 can be told apart from an untouched value; a refused SetChunk must
  // count no change.
  std::int32_t changes = -1;
  effect.GetNumberOfChanges(&changes);
  EXPECT_EQ(changes, 0);
}

TEST(AaxChunkTest, GetChunkWritesSizeAndDataOnly) {
  auto instance = MakeInstance();
  // The data is filled with 0xEE so any byte GetChunk failed to write would show.
  std::vector<std::uint32_t> record = AaxInstance::MakeChunk(kQebz, std::vector<std::uint8_t>(352, 0xEE));
  aax::AaxPlugInChunk* header = AaxInstance::ChunkHeader(record);
  // The header is filled with marker values; only size may change, to the state's 352 bytes.
  header->size = 7;
  header->version = 77;
  header->manufacturerId = 0x11111111;
  std::strcpy(header->name, "kept");
  ASSERT_EQ(instance->Effect().GetChunk(kQebz, header), 0);
  EXPECT_EQ(header->size, 352);
  EXPECT_EQ(header->version, 77);
  EXPECT_EQ(header->manufacturerId, 0x11111111u);
  EXPECT_STREQ(header->name, "kept");
  const unsigned char* data = aax::ChunkData(header);
  // "Power" 1.0 and "L Release" 450.0 as little-endian doubles.
  const std::vector<std::uint8_t> power(data, data + 8);
  // Offset 40 is index 5 (kLRelease) at 8 bytes per value, and Power at index 0 sits at offset 0.
  const std::vector<std::uint8_t> release(data + 40, data + 48);
  EXPECT_EQ(power, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(release, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0x20, 0x7C, 0x40}));
}

TEST(AaxChunkTest, SetChunkAppliesSnappedClampedValuesAndTellsTheHostOfEveryParameter) {
  auto instance = MakeInstance({.answerSetRequests = false});
  std::vector<std::uint8_t> state = UnlinkedState(*instance);
  SetStateValue(state, kPower, 3.4);
  SetStateValue(state, kLThreshold, -5.0);
  SetStateValue(state, kLRelease, 800.0);
  SetStateValue(state, kInputGain, 99.0);
  // Clears the events so that the count below holds only those raised by the restore.
  instance->automationEvents.clear();

  EXPECT_EQ(SetChunk(*instance, state), 0);

  const std::vector<std::uint8_t> applied = instance->GetChunk(kQebz);
  EXPECT_EQ(StateValue(applied, kPower), 1.0);
  EXPECT_EQ(StateValue(applied, kLThreshold), 0.0);
  EXPECT_EQ(StateValue(applied, kLRelease), 800.0);
  EXPECT_EQ(StateValue(applied, kInputGain), 16.0);
  std::int32_t changes = 0;
  instance->Effect().GetNumberOfChanges(&changes);
  // A whole restore counts as one change, however many values it sets.
  EXPECT_EQ(changes, 1);

  // Each parameter raises one Set event, in index order, under the host id i + 1. For L Release,
  // 800 on the exponential 100..2000 shape is ln(800/100) / ln(2000/100) = ln 8 / ln 20, about
  // 0.694.
  ASSERT_EQ(instance->automationEvents.size(), static_cast<std::size_t>(kParamCount));
  for (int i = 0; i < kParamCount; ++i) {
    EXPECT_EQ(instance->automationEvents[static_cast<std::size_t>(i)].kind, AutomationEvent::Kind::Set);
    EXPECT_EQ(instance->automationEvents[static_cast<std::size_t>(i)].parameterId, std::to_string(i + 1));
  }
  // 800 on the exponential 100..2000 shape; -> and 16 at the top of the input gain's range.
  EXPECT_NEAR(instance->automationEvents[kLRelease].normalizedValue, std::log(8.0) / std::log(20.0), 1e-12);
  EXPECT_EQ(instance->automationEvents[kInputGain].normalizedValue, 1.0);
}

// sizeField is written over the record's size, and expected is the result SetChunk must return.
struct MalformedRecord {
  const char* what;
  std::int32_t sizeField;
  aax::AAX_Result expected;
};

// A chunk either restores every value or is refused with an error and changes nothing.
TEST(AaxChunkTest, RecordsTooShortForTheStateAreRefusedAndChangeNothing) {
  // The cases show that sizes under kStateBytes are refused, while a size field larger than the
  // data is accepted and the full state applied.
  constexpr aax::AAX_Result kIncorrectChunkSize = -20008;
  const MalformedRecord cases[] = {
      {"negative size", -8, kIncorrectChunkSize},
      {"size 0", 0, kIncorrectChunkSize},
      {"size 7", 7, kIncorrectChunkSize},
      {"100 bytes", 100, kIncorrectChunkSize},
      {"one byte short", kStateBytes - 1, kIncorrectChunkSize},
      {"size beyond the data it holds", std::numeric_limits<std::int32_t>::max(), 0},
  };
  // Each case uses a fresh instance, so a restore in one case cannot affect the "before" state of
  // the next.
  for (const MalformedRecord& c : cases) {
    SCOPED_TRACE(c.what);
    auto instance = MakeInstance();
    std::vector<std::uint8_t> state = UnlinkedState(*instance);
    // Power and R Release are changed so that a restore that does take effect differs from the
    // state before it.
    SetStateValue(state, kPower, 0.0);
    SetStateValue(state, kRRelease, 1500.0);
    const std::vector<std::uint8_t> before = instance->GetChunk(kQebz);
    std::vector<std::uint32_t> record = AaxInstance::MakeChunk(kQebz, state);
    AaxInstance::ChunkHeader(record)->size = c.sizeField;
    EXPECT_EQ(instance->Effect().SetChunk(kQebz, AaxInstance::ChunkHeader(record)), c.expected);
    std::int32_t changes = 0;
    instance->Effect().GetNumberOfChanges(&changes);
    if (c.expected == 0) {
      EXPECT_EQ(instance->GetChunk(kQebz), state);
      EXPECT_EQ(changes, 1);
    } else {
      EXPECT_EQ(instance->GetChunk(kQebz), before);
      EXPECT_EQ(changes, 0);
    }
  }
  auto instance = MakeInstance();
  // Both SetChunk and CompareActiveChunk refuse a null chunk with -20004.
  EXPECT_EQ(instance->Effect().SetChunk(kQebz, nullptr), -20004);
  bool equal = false;
  EXPECT_EQ(instance->Effect().CompareActiveChunk(nullptr, &equal), -20004);
}

// With comparison slot B active, a restored chunk stands as stored; leaving its slot and coming back brings the
// same values.
TEST(AaxChunkTest, ARestoreWithBActiveLeavesExactlyTheRestoredValues) {
  auto instance = MakeInstance();
  // Normalized 10/36 on the 0-to-36 threshold range stores threshold 10.
  const std::string threshold = "3", comparisonSlot = "38";  // indices 2 and 37
  instance->SetParameter(threshold, 10.0 / 36.0);
  const std::vector<std::uint8_t> saved = instance->GetChunk(kQebz);  // slot A, threshold 10
  instance->SetParameter(threshold, 20.0 / 36.0);                     // A is left with threshold 20
  instance->SetParameter(comparisonSlot, 1.0);
  ASSERT_EQ(StateValue(instance->GetChunk(kQebz), 37), 1.0);

  // saved holds slot A (index 37 at 0) with threshold 10. Restoring it while B is active must give
  // exactly those bytes, the slot value included.
  ASSERT_EQ(SetChunk(*instance, saved), 0);
  EXPECT_EQ(instance->GetChunk(kQebz), saved);
  // Going to B and back to A must bring back threshold 10 from the restore, not the 20 that A held
  // before it.
  instance->SetParameter(comparisonSlot, 1.0);
  instance->SetParameter(comparisonSlot, 0.0);
  EXPECT_EQ(instance->GetChunk(kQebz), saved);
}

// A project saved on comparison slot B and reopened in a new instance: slot A was never stored there, so the
// host's switch to A keeps every restored value ("Power" stays on) and asks the host for nothing.
TEST(AaxChunkTest, AChunkSavedOnBThenASwitchToAKeepsTheRestoredValues) {
  constexpr int kRAttack = 12, kComparisonSlot = 37;
  auto instance = MakeInstance();
  std::vector<std::uint8_t> onB = instance->GetChunk(kQebz);
  SetStateValue(onB, kComparisonSlot, 1.0);
  SetStateValue(onB, kLAttack, 7.0);
  SetStateValue(onB, kRAttack, 7.0);
  ASSERT_EQ(SetChunk(*instance, onB), 0);
  ASSERT_EQ(instance->GetChunk(kQebz), onB);
  instance->automationEvents.clear();

  instance->SetParameter("38", 0.0);  // index 37

  // The expected state is the restored one with only index 37 turned to 0; the attacks of 7 and
  // Power stay.
  std::vector<std::uint8_t> expected = onB;
  SetStateValue(expected, kComparisonSlot, 0.0);
  EXPECT_EQ(instance->GetChunk(kQebz), expected);
  EXPECT_EQ(StateValue(instance->GetChunk(kQebz), kPower), 1.0);
  EXPECT_TRUE(instance->automationEvents.empty());
}

// paramIdx and storedValue pick one value to change, chunkId and sizeField go into the record's
// header, and equal is the expected verdict.
struct CompareCase {
  const char* what;
  int paramIdx;  // -1: none changed
  double storedValue;
  aax::AaxTypeId chunkId;
  std::int32_t sizeField;
  bool equal;
};

// 450.000001 rounds to the same float as 450, because float spacing near 450 is 2^-15, about 3e-5.
// A NaN compares unequal, the identifier is not checked, sizes below kStateBytes compare unequal,
// and a size field larger than the data compares equal.
TEST(AaxChunkTest, CompareActiveChunkUsesSinglePrecisionAndTheRecordsOwnSize) {
  const CompareCase cases[] = {
      {"same values", -1, 0.0, kQebz, kStateBytes, true},
      {"L Release 450.000001 against 450", kLRelease, 450.000001, kQebz, kStateBytes, true},
      {"Power 0 against 1", kPower, 0.0, kQebz, kStateBytes, false},
      {"NaN", kNoiseAmount, std::nan(""), kQebz, kStateBytes, false},
      {"another identifier compares equal", kPower, 0.0, kOtherId, kStateBytes, true},
      {"one byte short", -1, 0.0, kQebz, kStateBytes - 1, false},
      {"100 bytes", -1, 0.0, kQebz, 100, false},
      {"negative size", -1, 0.0, kQebz, -1, false},
      {"size beyond the data", -1, 0.0, kQebz, std::numeric_limits<std::int32_t>::max(), true},
  };
  // One instance serves every case, and the state is read fresh before each edit.
  auto instance = MakeInstance();
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> state = instance->GetChunk(kQebz);
    if (c.paramIdx >= 0) SetStateValue(state, c.paramIdx, c.storedValue);
    std::vector<std::uint32_t> record = AaxInstance::MakeChunk(c.chunkId, state);
    AaxInstance::ChunkHeader(record)->size = c.sizeField;
    // The flag is preset to the opposite answer so the test can see that CompareActiveChunk wrote
    // it.
    bool equal = !c.equal;
    EXPECT_EQ(instance->Effect().CompareActiveChunk(AaxInstance::ChunkHeader(record), &equal), 0);
    EXPECT_EQ(equal, c.equal);
  }
}

TEST(AaxChunkTest, SaveLoadSaveGivesTheSameBytesWithAHostThatAnswersEverySetRequest) {
  auto first = MakeInstance();
  // Unlinked, so the L values set here are not copied to their R partners on restore.
  std::vector<std::uint8_t> state = UnlinkedState(*first);
  SetStateValue(state, kLAttack, 13.3);
  SetStateValue(state, kLRelease, 1234.0);
  SetStateValue(state, kLSidechainFrequency, 777.0);
  SetStateValue(state, kInputGain, -3.7);
  SetStateValue(state, kNoiseAmount, 0.55);
  SetStateValue(state, kDryBlend, 77.0);
  SetStateValue(state, kLSyncRelease, 3.0);
  ASSERT_EQ(SetChunk(*first, state), 0);
  const std::vector<std::uint8_t> saved = first->GetChunk(kQebz);
  // The bytes read back equal the ones written only if no value was snapped or clamped.
  EXPECT_EQ(saved, state);

  // A second instance must restore the same bytes and then compare equal to them.
  auto second = MakeInstance();
  ASSERT_EQ(SetChunk(*second, saved), 0);
  EXPECT_EQ(second->GetChunk(kQebz), saved);
  bool equal = false;
  std::vector<std::uint32_t> record = AaxInstance::MakeChunk(kQebz, saved);
  EXPECT_EQ(second->Effect().CompareActiveChunk(AaxInstance::ChunkHeader(record), &equal), 0);
  EXPECT_TRUE(equal);
}

}  // namespace
}  // namespace oxlen::aaxtest
