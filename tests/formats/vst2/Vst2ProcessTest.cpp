#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/formats/vst2/OxlenVst2Fixture.h"

namespace {

using namespace platform::vst2;

class Vst2ProcessTest : public OxlenVst2Fixture {
 protected:
  void SetUp() override {
    OxlenVst2Fixture::SetUp();
    for (auto& channel : inputs_) channel.assign(kFrames, 0.0f);
    for (auto& channel : outputs_) channel.assign(kFrames, -99.0f);
    for (int n = 0; n < kFrames; ++n) {
      inputs_[0][static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::sin(0.05 * n));
      inputs_[1][static_cast<std::size_t>(n)] = 0.5f * static_cast<float>(std::cos(0.05 * n));
    }
    for (std::size_t c = 0; c < 4; ++c) in_[c] = inputs_[c].data();
    for (std::size_t c = 0; c < 2; ++c) out_[c] = outputs_[c].data();
  }

  void Prepare(int blockSize) {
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
  {
    testsupport::AllocationScope sizing;
    Prepare(256);
    ASSERT_GT(sizing.Count(), 0u) << "the counter must see the module's allocations";
  }
  AEffect& effect = plugin_->Effect();
  testsupport::AllocationScope processing;
  effect.processReplacing(&effect, in_, out_, 256);
  effect.processReplacing(&effect, in_, out_, 100);
  EXPECT_EQ(processing.Count(), 0u);
}

TEST_F(Vst2ProcessTest, BlocksLongerThanAnnouncedAreProcessedWhole) {
  Prepare(64);
  AEffect& effect = plugin_->Effect();
  effect.processReplacing(&effect, in_, out_, kFrames);
  for (const auto& channel : outputs_) {
    for (float sample : channel) ASSERT_TRUE(std::isfinite(sample) && sample != -99.0f);
  }
}

TEST_F(Vst2ProcessTest, MissingBuffersAndNoBlockSizeAreSurvived) {
  AEffect& effect = plugin_->Effect();
  effect.processReplacing(&effect, in_, out_, 32);  // before any block size: silence
  for (int n = 0; n < 32; ++n) EXPECT_EQ(outputs_[0][static_cast<std::size_t>(n)], 0.0f);
  Prepare(64);
  in_[2] = nullptr;
  in_[3] = nullptr;
  out_[1] = nullptr;
  effect.processReplacing(&effect, in_, out_, 64);
  for (int n = 0; n < 64; ++n) EXPECT_TRUE(std::isfinite(outputs_[0][static_cast<std::size_t>(n)]));
}

}  // namespace
