/*
 * Feeds blocks to the VST2 instance's processReplacing and processDoubleReplacing and checks the
 * samples. SetUp puts a sine and cosine pair on the main inputs, leaves the two side-chain inputs
 * silent and prefills both outputs with -99 so an unwritten sample stands out; in_ and out_ point
 * into those buffers, and tests may null or offset them. Prepare sends sample rate, block size and
 * mains on before processing. The tests cover allocation-free processing, long blocks, null
 * buffers, no block size, a mono arrangement, agreement of the 32- and 64-bit paths, in-place
 * processing and ignored host values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/formats/vst2/OxlenVst2Fixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace platform::vst2;

class Vst2ProcessTest : public OxlenVst2Fixture {
 protected:
  void SetUp() override {
    OxlenVst2Fixture::SetUp();
    // Inputs 2 and 3 are the side-chain and stay silent.
    for (auto& channel : inputs_) channel.assign(kFrames, 0.0f);
    // -99 marks samples the plug-in has not written.
    for (auto& channel : outputs_) channel.assign(kFrames, -99.0f);
    for (int n = 0; n < kFrames; ++n) {
      inputs_[0][static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::sin(0.05 * n));
      inputs_[1][static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::cos(0.05 * n));
    }
    // Raw pointers into the vectors above; they stay valid because the vectors are never resized
    // after this.
    for (std::size_t c = 0; c < 4; ++c) in_[c] = inputs_[c].data();
    for (std::size_t c = 0; c < 2; ++c) out_[c] = outputs_[c].data();
  }

  void Prepare(int blockSize) {
    // The rate goes in the float argument, the block size in the value argument, and 1 in the
    // value argument turns mains on.
    plugin_->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin_->Dispatch(effSetBlockSize, 0, blockSize);
    plugin_->Dispatch(effMainsChanged, 0, 1);
  }

  static constexpr int kFrames = 1000;
  std::vector<float> inputs_[4];
  std::vector<float> outputs_[2];
  float* in_[4] = {};
  float* out_[2] = {};
};

TEST_F(Vst2ProcessTest, ProcessingThirtyTwoBitBlocksAllocatesNothing) {
  if (!testsupport::kCountsModuleAllocations) GTEST_SKIP() << testsupport::kModuleAllocationsNotCounted;
  {
    // Preparing must allocate, which shows that the counter can see the module at all.
    testsupport::AllocationScope sizing;
    Prepare(256);
    ASSERT_GT(sizing.Count(), 0u) << "the counter must see the module's allocations";
  }
  AEffect& effect = plugin_->Effect();
  testsupport::AllocationScope processing;
  // One block of the announced size, then a shorter one.
  effect.processReplacing(&effect, in_, out_, 256);
  effect.processReplacing(&effect, in_, out_, 100);
  EXPECT_EQ(processing.Count(), 0u);
}

TEST_F(Vst2ProcessTest, BlocksLongerThanAnnouncedAreProcessedWhole) {
  Prepare(64);
  AEffect& effect = plugin_->Effect();
  // 1000 frames after announcing 64; every output sample must be finite and overwritten.
  effect.processReplacing(&effect, in_, out_, kFrames);
  for (const auto& channel : outputs_) {
    for (float sample : channel) ASSERT_TRUE(std::isfinite(sample) && sample != -99.0f);
  }
}

TEST_F(Vst2ProcessTest, MissingBuffersAndNoBlockSizeAreSurvived) {
  AEffect& effect = plugin_->Effect();
  // The outputs started at -99, so zeros show that the call wrote silence.
  effect.processReplacing(&effect, in_, out_, 32);  // before any block size: silence
  for (int n = 0; n < 32; ++n) EXPECT_EQ(outputs_[0][static_cast<std::size_t>(n)], 0.0f);
  Prepare(64);
  // Side-chain inputs and second output are null; only the first output is checked.
  in_[2] = nullptr;
  in_[3] = nullptr;
  out_[1] = nullptr;
  effect.processReplacing(&effect, in_, out_, 64);
  for (int n = 0; n < 64; ++n) EXPECT_TRUE(std::isfinite(outputs_[0][static_cast<std::size_t>(n)]));
}

TEST_F(Vst2ProcessTest, ASmallerSpeakerArrangementLeavesTheOtherChannelsAlone) {
  VstSpeakerArrangement in{};
  VstSpeakerArrangement out{};
  in.numChannels = 1;
  out.numChannels = 1;
  // 1 in, 1 out is accepted, so only out_[0] may be written.
  ASSERT_EQ(plugin_->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out), 1);
  Prepare(256);
  AEffect& effect = plugin_->Effect();
  effect.processReplacing(&effect, in_, out_, 256);
  for (std::size_t n = 0; n < 256; ++n) {
    ASSERT_NE(outputs_[0][n], -99.0f) << "the mono output is written";
    ASSERT_EQ(outputs_[1][n], -99.0f) << "the second output is not connected";
  }
}

// Two instances with the same settings, one processing 32-bit blocks and one 64-bit blocks of the same samples.
TEST_F(Vst2ProcessTest, ThirtyTwoAndSixtyFourBitPathsGiveTheSameSamples) {
  auto other = NewInstance();
  ASSERT_NE(other, nullptr);
  for (hosts::Vst2Instance* instance : {plugin_.get(), other.get()}) {
    AEffect& effect = instance->Effect();
    instance->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    instance->Dispatch(effSetBlockSize, 0, 128);
    instance->Dispatch(effMainsChanged, 0, 1);
    effect.setParameter(&effect, 2, 0.5f);  // "L Threshold" 18 dB down
    effect.setParameter(&effect, 4, 0.1f);  // "L Attack" fast
  }
  std::vector<double> inputs64[4];
  std::vector<double> outputs64[2];
  double* in64[4] = {};
  double* out64[2] = {};
  for (std::size_t c = 0; c < 4; ++c) {
    // Widening float to double is exact, so both instances see identical values.
    inputs64[c].assign(inputs_[c].begin(), inputs_[c].end());  // the same samples, widened
    in64[c] = inputs64[c].data();
  }
  for (std::size_t c = 0; c < 2; ++c) {
    outputs64[c].assign(kFrames, 0.0);
    out64[c] = outputs64[c].data();
  }
  AEffect& single = plugin_->Effect();
  AEffect& twice = other->Effect();
  // Ten blocks of 100, with both paths at the same offsets.
  for (int done = 0; done < kFrames; done += 100) {
    float* in[4];
    float* out[2];
    double* inD[4];
    double* outD[2];
    for (int c = 0; c < 4; ++c) {
      in[c] = in_[c] + done;
      inD[c] = in64[c] + done;
    }
    for (int c = 0; c < 2; ++c) {
      out[c] = out_[c] + done;
      outD[c] = out64[c] + done;
    }
    single.processReplacing(&single, in, out, 100);
    twice.processDoubleReplacing(&twice, inD, outD, 100);
  }
  for (std::size_t c = 0; c < 2; ++c) {
    for (std::size_t n = 0; n < kFrames; ++n) {
      // The float output must equal the double output rounded to float, exactly.
      ASSERT_EQ(outputs_[c][n], static_cast<float>(outputs64[c][n])) << "channel " << c << ", frame " << n;
    }
  }
}

TEST_F(Vst2ProcessTest, InPlaceSixtyFourBitProcessingReadsTheInputsWhole) {
  auto other = NewInstance();
  ASSERT_NE(other, nullptr);
  std::vector<double> separate[2];
  std::vector<double> shared[4];
  // The second instance's outputs point at shared[0] and shared[1], which are also its inputs.
  for (std::size_t c = 0; c < 4; ++c) shared[c].assign(inputs_[c].begin(), inputs_[c].end());
  for (auto& channel : separate) channel.assign(kFrames, 0.0);
  for (hosts::Vst2Instance* instance : {plugin_.get(), other.get()}) {
    AEffect& effect = instance->Effect();
    instance->Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    instance->Dispatch(effSetBlockSize, 0, kFrames);
    instance->Dispatch(effMainsChanged, 0, 1);
    effect.setParameter(&effect, 2, 0.7f);   // "L Threshold"
    effect.setParameter(&effect, 31, 0.5f);  // "Dry Blend" 50 %: the dry input is read again late
  }
  double* in[4] = {shared[0].data(), shared[1].data(), shared[2].data(), shared[3].data()};
  double* out[2] = {separate[0].data(), separate[1].data()};
  plugin_->Effect().processDoubleReplacing(&plugin_->Effect(), in, out, kFrames);
  double* inPlace[2] = {shared[0].data(), shared[1].data()};
  // If an output sample were written before its input was fully read, the dry part mixed in later
  // would see processed samples, and shared would differ from separate.
  other->Effect().processDoubleReplacing(&other->Effect(), in, inPlace, kFrames);
  for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(shared[c], separate[c]) << c;
}

// What a careless host may hand over. Each is ignored, so the render equals one without it: the last valid
// rate, block size and tempo stay.
struct HostMisuse {
  const char* what;
  float sampleRate = 0.0f;  // sent after the valid set-up when not 0
  bool sendRate = false;
  std::intptr_t blockSize = 0;
  bool sendBlockSize = false;
  double tempo = 120.0;
};

TEST_F(Vst2ProcessTest, UnsupportedRatesBlockSizesAndTemposAreIgnored) {
  constexpr int kBlock = 256;
  constexpr float kSyncQuarter = 0.5f;  // "L Sync Release" "1/4": the release follows the tempo
  // A fresh instance per case, so no case leaves state behind for the next.
  const auto render = [&](const HostMisuse& misuse) {
    auto instance = NewInstance();
    AEffect& effect = instance->Effect();
    instance->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    instance->Dispatch(effSetBlockSize, 0, kBlock);
    // The bad value comes after the valid ones; if it is ignored, 48000 and 256 stay.
    if (misuse.sendRate) instance->Dispatch(effSetSampleRate, 0, 0, nullptr, misuse.sampleRate);
    if (misuse.sendBlockSize) instance->Dispatch(effSetBlockSize, 0, misuse.blockSize);
    instance->Dispatch(effMainsChanged, 0, 1);
    // A tempo-synced release makes the tempo reach the output.
    effect.setParameter(&effect, 35, kSyncQuarter);
    effect.setParameter(&effect, 2, 0.5f);  // "L Threshold" 18 dB: the release is at work
    instance->SetTempo(misuse.tempo);
    // 64-bit road with the side-chain pointers left null: the plug-in reads its own scratch buffers there.
    std::vector<std::vector<double>> in(2), out(2, std::vector<double>(kFrames, 0.0));
    for (std::size_t c = 0; c < 2; ++c) in[c].assign(inputs_[c].begin(), inputs_[c].end());
    double* inPointers[4] = {in[0].data(), in[1].data(), nullptr, nullptr};
    double* outPointers[2] = {out[0].data(), out[1].data()};
    for (int done = 0; done < kFrames; done += kBlock) {
      // 1000 frames in blocks of 256 gives 256, 256, 256, then 232.
      const int count = std::min(kBlock, kFrames - done);
      double* blockIn[4] = {inPointers[0] + done, inPointers[1] + done, nullptr, nullptr};
      double* blockOut[2] = {outPointers[0] + done, outPointers[1] + done};
      effect.processDoubleReplacing(&effect, blockIn, blockOut, count);
    }
    return out;
  };
  // Reference render with no misuse, at tempo 120.
  const auto expected = render(HostMisuse{"nothing"});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Fields in order: what, sampleRate, sendRate, blockSize, sendBlockSize, tempo.
  const HostMisuse cases[] = {
      {"rate 0", 0.0f, true},
      {"negative rate", -48000.0f, true},
      {"rate NaN", nan, true},
      {"rate infinite", inf, true},
      {"rate 1e12", 1e12f, true},
      {"rate subnormal", 1e-40f, true},
      {"rate 4 kHz, below the supported range", 4000.0f, true},
      {"block size 2^29", 0.0f, false, std::intptr_t{1} << 29, true},
      {"block size 2^31 + 64", 0.0f, false, (std::intptr_t{1} << 31) + 64, true},
      {"negative block size", 0.0f, false, -1, true},
      {"tempo 1e30", 0.0f, false, 0, false, 1e30},
      {"tempo 1e308", 0.0f, false, 0, false, 1e308},
      {"tempo infinite", 0.0f, false, 0, false, std::numeric_limits<double>::infinity()},
      {"tempo NaN", 0.0f, false, 0, false, std::nan("")},
  };
  for (const HostMisuse& misuse : cases) {
    // Every double of both channels must match the reference exactly.
    EXPECT_EQ(render(misuse), expected) << misuse.what;
  }
}

}  // namespace
