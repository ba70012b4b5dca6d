// No heap allocation on the audio thread: every operator new of the test's thread is counted while blocks and
// resets run.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "plugin/Oxlen.h"
#include "tests/support/AllocationCounter.h"

namespace oxlen {
namespace {

TEST(ProcessAllocationTest, NoAllocationInBlocksOrResetsAfterTheFirstBlock) {
  auto plugin = std::make_unique<Oxlen>(platform::InstanceInfo{});
  plugin->SetSampleRate(44100.0);
  plugin->SetBlockSize(512);
  plugin->SetConnectedChannels(platform::Input, 3);
  plugin->SetConnectedChannels(platform::Output, 2);
  std::array<std::vector<double>, 4> in;
  for (auto& c : in) c.assign(2048, 0.25);
  std::array<std::vector<double>, 2> out;
  for (auto& c : out) c.assign(2048, 0.0);
  std::array<const double*, 4> inputs{in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  std::array<double*, 2> outputs{out[0].data(), out[1].data()};
  // The whole engine: the vari-gain stage and the μ-Diff terms run too.
  plugin->SetParameterValueFromHost(VariGain, 100.0);
  plugin->SetParameterValueFromHost(MuDiff, 100.0);
  plugin->ResetEngine();
  plugin->ProcessBuffers(inputs.data(), 4, outputs.data(), 2, 512);

  const testsupport::AllocationScope allocations;
  // Sizes below, at and above the block size (pieces over scratch buffers), every sub-step setting, a new
  // sample rate, the modes, and resets in between.
  const int sizes[] = {512, 1, 0, 300, 2048};
  for (int setting = 0; setting <= 4; ++setting) {
    plugin->SetParameterValueFromHost(OverSampling, setting);
    plugin->SetParameterValueFromHost(MidSideMode, setting % 2);
    plugin->SetParameterValueFromHost(Power, setting == 3 ? 0.0 : 1.0);
    plugin->SetParameterValueFromHost(LThreshold, 6.0 * setting);
    for (int frames : sizes) {
      plugin->ProcessBuffers(inputs.data(), 4, outputs.data(), 2, frames);
    }
    plugin->SetSampleRate(setting % 2 == 0 ? 48000.0 : 96000.0);
    plugin->ResetEngine();
  }
  EXPECT_EQ(allocations.Count(), 0u);
}

}  // namespace
}  // namespace oxlen
