#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/formats/vst2/OxlenVst2Fixture.h"

namespace {

using namespace platform::vst2;
using Bytes = std::vector<std::uint8_t>;

constexpr int kParams = 44;
constexpr std::uint8_t kHeader[] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};

void PutDouble(Bytes& bytes, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

double DoubleAt(const Bytes& bytes, std::size_t pos) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<std::uint64_t>(bytes.at(pos + static_cast<std::size_t>(i))) << (8 * i);
  double value = 0.0;
  std::memcpy(&value, &bits, 8);
  return value;
}

// The values of the 44 parameters as a factory-default object holds them, in their own units.
std::vector<double> DefaultValues() {
  return {1, 0, 0,   1,  20,  450, 150, 0, 1,             // 0-8: "Power" to "L Bypass"
          0, 0, 1,   20, 450, 150, 0,   1,                // 9-16: "R Wet Gain" to "R Bypass"
          0, 0, 0,   0,  0,   0,   1,   0, 0, 1, 0.3, 0,  // 17-28: "Vari Gain" to "Sidechain Listen"
          1, 1, 100, 0,  0,   0,   0,   0, 0, 0, 0,       // 29-39: "Triode / Pentode" to "R Sidechain Compensation"
          2, 3, 0,   0};                                  // 40-43: side-chain inputs and blends
}

class Vst2StateTest : public OxlenVst2Fixture {
 protected:
  static std::array<float, kParams> Normalized(hosts::Vst2Instance& instance) {
    std::array<float, kParams> values{};
    AEffect& effect = instance.Effect();
    for (int i = 0; i < kParams; ++i) values[static_cast<std::size_t>(i)] = effect.getParameter(&effect, i);
    return values;
  }

  static Bytes GetChunk(hosts::Vst2Instance& instance, int index) {
    void* data = nullptr;
    const std::intptr_t size = instance.Dispatch(effGetChunk, index, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* first = static_cast<const std::uint8_t*>(data);
    return Bytes(first, first + size);
  }

  static std::intptr_t SetChunk(hosts::Vst2Instance& instance, int index, Bytes bytes) {
    return instance.Dispatch(effSetChunk, index, static_cast<std::intptr_t>(bytes.size()), bytes.data());
  }

  static void Set(hosts::Vst2Instance& instance, int index, float normalized) {
    instance.Effect().setParameter(&instance.Effect(), index, normalized);
  }
};

TEST_F(Vst2StateTest, SparePresetSlotsAreProgramsNamedEmpty) {
  auto plugin = NewInstance();
  for (int program = 32; program < 40; ++program) EXPECT_EQ(plugin->ProgramName(program), "Empty") << program;
  EXPECT_EQ(plugin->ProgramName(40), "");
  EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 40, 0, nullptr), 0);
  EXPECT_EQ(plugin->Dispatch(effGetProgram), 0);
}

TEST_F(Vst2StateTest, FactoryProgramsCarryTheirNamesWhole) {
  struct Named {
    int program;
    const char* name;
  };
  const Named factory[] = {
      {0, "Factory default"},
      {1, "42 Tq"},
      {18, "Brindle Mid FB TR / Side FF PT"},
      {23, "Brindle Guitar & Synth 7dB GR -14LUFS"},  // the longest
      {30, "DUN-16: Subtle, but much"},
      {31, "DUN-18: Pushed Step"},
  };

  auto plugin = NewInstance();
  for (const Named& named : factory) EXPECT_EQ(plugin->ProgramName(named.program), named.name) << named.program;
  EXPECT_EQ(plugin->Text(effGetProgramName), "Factory default");
}

TEST_F(Vst2StateTest, RecallingAFactoryProgramAppliesItsValues) {
  auto plugin = NewInstance();
  plugin->Dispatch(effSetProgram, 0, 1);  // "42 Tq": release 420 ms, side-chain 420 Hz, attack 4.2 ms
  EXPECT_EQ(plugin->ParamDisplay(5), "420");
  EXPECT_EQ(plugin->ParamDisplay(6), "420");
  EXPECT_EQ(plugin->ParamDisplay(4), "4.2");
  EXPECT_EQ(plugin->Text(effGetProgramName), "42 Tq");
}

TEST_F(Vst2StateTest, RecallingASpareProgramKeepsTheValuesOfCreation) {
  auto plugin = NewInstance();
  const auto created = Normalized(*plugin);
  plugin->Dispatch(effSetProgram, 0, 35);
  EXPECT_EQ(plugin->Dispatch(effGetProgram), 35);
  EXPECT_EQ(Normalized(*plugin), created);
}

TEST_F(Vst2StateTest, ChangingProgramKeepsTheEditsOfTheOneLeft) {
  auto plugin = NewInstance();
  const auto created = Normalized(*plugin);
  plugin->Dispatch(effSetProgram, 0, 33);
  Set(*plugin, 1, 0.25f);  // "L Wet Gain" -10 dB
  const auto edited = Normalized(*plugin);
  plugin->Dispatch(effSetProgram, 0, 34);
  EXPECT_EQ(Normalized(*plugin), created);
  plugin->Dispatch(effSetProgram, 0, 33);
  EXPECT_EQ(Normalized(*plugin), edited);
  plugin->Dispatch(effSetProgram, 0, 40);  // no such program: nothing changes
  EXPECT_EQ(plugin->Dispatch(effGetProgram), 33);
  plugin->Dispatch(effSetProgram, 0, -1);
  EXPECT_EQ(plugin->Dispatch(effGetProgram), 33);
}

TEST_F(Vst2StateTest, ProgramNamesAreSetOnTheCurrentProgram) {
  auto plugin = NewInstance();
  plugin->Dispatch(effSetProgram, 0, 36);
  char name[] = "My setting";
  plugin->Dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(plugin->ProgramName(36), "My setting");
  EXPECT_EQ(plugin->Text(effGetProgramName), "My setting");
  // A long name is kept up to what a slot holds and handed out no longer than a host's name buffer.
  std::string longName(300, 'x');
  plugin->Dispatch(effSetProgramName, 0, 0, longName.data());
  EXPECT_EQ(plugin->Text(effGetProgramName), std::string(63, 'x'));
}

TEST_F(Vst2StateTest, ProgramChunkIsTheHeaderAndTheCurrentValues) {
  auto plugin = NewInstance();
  const Bytes chunk = GetChunk(*plugin, 1);
  ASSERT_EQ(chunk.size(), 360u);
  EXPECT_TRUE(std::equal(std::begin(kHeader), std::end(kHeader), chunk.begin()));
  const auto defaults = DefaultValues();
  for (int i = 0; i < kParams; ++i)
    EXPECT_EQ(DoubleAt(chunk, 8 + 8 * static_cast<std::size_t>(i)), defaults[static_cast<std::size_t>(i)]) << i;
}

// Hosts without chunks keep the state as the floats getParameter gives and hand them back through setParameter
// when a project loads: the values come back exactly, not rounded to single precision ("L Sidechain Gain" at 0
// dB would come back as 7.2e-7 dB, and show a number where 0 dB shows its unit).
TEST_F(Vst2StateTest, ValuesHandedBackAsTheHostReadThemStayExact) {
  auto plugin = NewInstance();
  const std::array<float, kParams> read = Normalized(*plugin);
  for (int i = 0; i < kParams; ++i) Set(*plugin, i, read[static_cast<std::size_t>(i)]);
  const Bytes chunk = GetChunk(*plugin, 1);
  ASSERT_EQ(chunk.size(), 360u);
  const auto defaults = DefaultValues();
  for (int i = 0; i < kParams; ++i)
    EXPECT_EQ(DoubleAt(chunk, 8 + 8 * static_cast<std::size_t>(i)), defaults[static_cast<std::size_t>(i)]) << i;
  // A value that differs in single precision is a change.
  Set(*plugin, 7, 0.5f);
  EXPECT_EQ(DoubleAt(GetChunk(*plugin, 1), 8 + 8 * 7), -18.0);
}

TEST_F(Vst2StateTest, ProgramChunkRoundTripsIntoAFreshInstance) {
  auto source = NewInstance();
  Set(*source, 5, 0.8f);   // "L Release"
  Set(*source, 20, 1.0f);  // "OverSampling"
  Set(*source, 40, 0.0f);  // "L Sidechain Input"
  const Bytes chunk = GetChunk(*source, 1);
  auto target = NewInstance();
  EXPECT_EQ(SetChunk(*target, 1, chunk), 1);
  EXPECT_EQ(Normalized(*target), Normalized(*source));
  EXPECT_EQ(GetChunk(*target, 1), chunk);
}

TEST_F(Vst2StateTest, BankChunkRoundTripsNamesAndProgramValues) {
  auto source = NewInstance();
  source->Dispatch(effSetProgram, 0, 37);
  Set(*source, 2, 0.5f);  // "L Threshold" 18
  char name[] = "Kept";
  source->Dispatch(effSetProgramName, 0, 0, name);
  const auto edited = Normalized(*source);
  source->Dispatch(effSetProgram, 0, 0);
  const Bytes bank = GetChunk(*source, 0);
  ASSERT_GT(bank.size(), 8u);
  EXPECT_TRUE(std::equal(std::begin(kHeader), std::end(kHeader), bank.begin()));

  auto target = NewInstance();
  EXPECT_EQ(SetChunk(*target, 0, bank), 1);
  for (int program = 0; program < 40; ++program) EXPECT_EQ(target->ProgramName(program), source->ProgramName(program));
  target->Dispatch(effSetProgram, 0, 37);
  EXPECT_EQ(Normalized(*target), edited);
  EXPECT_EQ(GetChunk(*target, 0).size(), bank.size());
}

TEST_F(Vst2StateTest, A352ByteChunkWithoutHeaderIsOneProgramAlsoAsABank) {
  for (int index : {0, 1}) {
    auto plugin = NewInstance();
    Bytes values;
    auto expected = DefaultValues();
    expected[1] = -10.0;  // "L Wet Gain"
    expected[31] = 50.0;  // "Dry Blend"
    expected[23] = 0.0;   // "Link Channel Controls" off: the hook mirrors nothing
    for (double value : expected) PutDouble(values, value);
    ASSERT_EQ(values.size(), 352u);
    EXPECT_EQ(SetChunk(*plugin, index, values), 1) << index;
    const Bytes now = GetChunk(*plugin, 1);
    ASSERT_EQ(now.size(), 360u);
    EXPECT_TRUE(std::equal(values.begin(), values.end(), now.begin() + 8)) << index;
  }
}

TEST_F(Vst2StateTest, ValuesFromAChunkAreBroughtIntoRange) {
  auto plugin = NewInstance();
  Bytes chunk(std::begin(kHeader), std::end(kHeader));
  auto values = DefaultValues();
  values[0] = 3.4;   // "Power" 0..1
  values[2] = -5.0;  // "L Threshold" 0..36
  values[20] = 2.5;  // "OverSampling" steps: 3
  values[4] = 0.05;  // "L Attack" from 0.2
  for (double value : values) PutDouble(chunk, value);
  EXPECT_EQ(SetChunk(*plugin, 1, chunk), 1);
  const Bytes now = GetChunk(*plugin, 1);
  EXPECT_EQ(DoubleAt(now, 8 + 0), 1.0);
  EXPECT_EQ(DoubleAt(now, 8 + 16), 0.0);
  EXPECT_EQ(DoubleAt(now, 8 + 160), 3.0);
  EXPECT_EQ(DoubleAt(now, 8 + 32), 0.2);
}

Bytes WithHeader(Bytes body) {
  body.insert(body.begin(), std::begin(kHeader), std::end(kHeader));
  return body;
}

Bytes ValueBytes(std::size_t size) {
  auto values = DefaultValues();
  values[0] = 0.0;  // "Power" off: seen at once if anything were read
  Bytes bytes;
  for (double value : values) PutDouble(bytes, value);
  bytes.resize(size, 0);
  return bytes;
}

struct RefusedChunk {
  const char* what;
  int index;  // 0: bank, 1: program
  Bytes data;
};

// A chunk is either read whole or refused with 0, changing no parameter, no program name and no program.
TEST_F(Vst2StateTest, DamagedChunksAreRefusedAndChangeNothing) {
  Bytes flippedMagic = WithHeader(ValueBytes(352));
  flippedMagic[0] ^= 0x01;
  Bytes cutBank = WithHeader({0xFF, 0xFF, 0xFF, 0xFF, 0x01});  // slot 0: no name, then its values
  const Bytes slot0Values = ValueBytes(352);
  cutBank.insert(cutBank.end(), slot0Values.begin(), slot0Values.end());
  cutBank.insert(cutBank.end(), {0x02, 0x00, 0x00, 0x00, 'o', 'k', 0x01});  // slot 1: cut
  const RefusedChunk cases[] = {
      {"program of 100 value bytes", 1, WithHeader(ValueBytes(100))},
      {"program one byte short", 1, WithHeader(ValueBytes(351))},
      {"cut inside the header", 1, Bytes(std::begin(kHeader), std::begin(kHeader) + 6)},
      {"header alone", 1, WithHeader({})},
      {"no header, 4 bytes", 1, ValueBytes(4)},
      {"no header, 351 bytes", 1, ValueBytes(351)},
      {"no header, 353 bytes", 1, ValueBytes(353)},
      {"360 bytes whose magic has one bit flipped", 1, flippedMagic},
      {"bank whose first name claims more bytes than there are", 0, WithHeader({0x00, 0x00, 0x00, 0x40, 'A', 'B'})},
      {"bank cut inside its second record", 0, cutBank},
      {"bank without header, one value short", 0, ValueBytes(351)},
  };
  for (const RefusedChunk& c : cases) {
    SCOPED_TRACE(c.what);
    auto plugin = NewInstance();
    plugin->Dispatch(effSetProgram, 0, 5);
    Set(*plugin, 23, 0.0f);
    const auto before = Normalized(*plugin);
    const std::string name0 = plugin->ProgramName(0);
    EXPECT_EQ(SetChunk(*plugin, c.index, c.data), 0);
    EXPECT_EQ(Normalized(*plugin), before);
    EXPECT_EQ(plugin->ProgramName(0), name0);
    EXPECT_EQ(plugin->Dispatch(effGetProgram, 0, 0), 5);
  }
  // No data at all, and a size no state of ours reaches.
  auto plugin = NewInstance();
  const auto before = Normalized(*plugin);
  EXPECT_EQ(plugin->Dispatch(effSetChunk, 1, 0, nullptr), 0);
  Bytes zeros(8, 0);
  EXPECT_EQ(plugin->Dispatch(effSetChunk, 1, 0, zeros.data()), 0);
  EXPECT_EQ(plugin->Dispatch(effSetChunk, 1, std::intptr_t{1} << 40, zeros.data()), 0);
  EXPECT_EQ(Normalized(*plugin), before);
  void* data = nullptr;
  EXPECT_GT(plugin->Dispatch(effGetChunk, 1, 0, &data), 0) << "the plug-in still answers afterwards";
}

// With comparison slot B active, a recalled program and a restored chunk stand as stored. The reference for the
// program is the same recall with A active, where no switch can happen.
TEST_F(Vst2StateTest, RecallsAndRestoresWithBActiveLeaveExactlyTheRecalledValues) {
  constexpr int kComparisonSlot = 37, kLThreshold = 2;
  auto reference = NewInstance();
  reference->Dispatch(effSetProgram, 0, 3);
  const auto recalled = Normalized(*reference);

  auto plugin = NewInstance();
  Set(*plugin, kLThreshold, 0.25f);
  Set(*plugin, kComparisonSlot, 1.0f);
  Set(*plugin, kLThreshold, 0.75f);  // an edit on B
  plugin->Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(Normalized(*plugin), recalled);
  Set(*plugin, kComparisonSlot, 1.0f);  // leaving A saves the recalled values into it
  Set(*plugin, kComparisonSlot, 0.0f);
  EXPECT_EQ(Normalized(*plugin), recalled);

  const Bytes saved = GetChunk(*plugin, 1);  // slot A
  Set(*plugin, kLThreshold, 0.5f);           // A is left with another threshold
  Set(*plugin, kComparisonSlot, 1.0f);
  ASSERT_EQ(SetChunk(*plugin, 1, saved), 1);
  EXPECT_EQ(GetChunk(*plugin, 1), saved);
  EXPECT_EQ(Normalized(*plugin), recalled);
}

// A project saved on comparison slot B and reopened in a new instance: slot A was never stored there, so the
// host's switch to A keeps every restored value ("Power" stays on) and tells the host nothing back.
TEST_F(Vst2StateTest, ABankSavedOnBThenASwitchToAKeepsTheRestoredValues) {
  constexpr int kPower = 0, kLAttack = 4, kComparisonSlot = 37;
  auto source = NewInstance();
  Set(*source, kComparisonSlot, 1.0f);
  Set(*source, kLAttack, 0.5f);
  const Bytes bank = GetChunk(*source, 0);

  auto reopened = NewInstance();
  ASSERT_EQ(SetChunk(*reopened, 0, bank), 1);
  ASSERT_EQ(Normalized(*reopened), Normalized(*source));
  reopened->TakeHostCalls();
  Set(*reopened, kComparisonSlot, 0.0f);

  auto expected = Normalized(*source);
  expected[kComparisonSlot] = 0.0f;
  EXPECT_EQ(Normalized(*reopened), expected);
  EXPECT_EQ(reopened->Effect().getParameter(&reopened->Effect(), kPower), 1.0f);
  EXPECT_TRUE(reopened->TakeHostCalls().empty());
}

TEST_F(Vst2StateTest, AnOlderBankVersionIsReadAsOneProgram) {
  auto plugin = NewInstance();
  Bytes chunk = {0x74, 0x66, 0x66, 0x70, 0xFF, 0xFF, 0x00, 0x00};  // version 0x0000FFFF
  auto values = DefaultValues();
  values[25] = 6.0;  // "Output Gain"
  for (double value : values) PutDouble(chunk, value);
  EXPECT_EQ(SetChunk(*plugin, 0, chunk), 1);
  EXPECT_EQ(DoubleAt(GetChunk(*plugin, 1), 8 + 8 * 25), 6.0);
}

}  // namespace
