#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/Oxlen.h"
#include "tools/hosts/Vst3Host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kFrames = 10000;  // the last block is shorter

std::vector<std::vector<double>> TestSignal() {
  std::vector<std::vector<double>> channels(2, std::vector<double>(kFrames));
  for (int n = 0; n < kFrames; ++n) {
    const double t = n / kRate;
    const double burst = (n / 2000) % 2 == 0 ? 0.9 : 0.1;  // loud and quiet stretches for the detector
    channels[0][static_cast<std::size_t>(n)] = burst * std::sin(2.0 * std::numbers::pi * 220.0 * t);
    channels[1][static_cast<std::size_t>(n)] = burst * 0.7 * std::sin(2.0 * std::numbers::pi * 330.0 * t + 0.3);
  }
  return channels;
}

// The same object driven directly through the platform, as the built-in render does: sample rate, block size, one
// reset, the host changes in order, then the blocks; the side-chain inputs unconnected.
std::vector<std::vector<double>> RenderDirectly(const std::vector<std::vector<double>>& input,
                                                const std::vector<std::pair<int, double>>& normalized) {
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance(platform::InstanceInfo{}));
  plugin->SetConnectedChannels(platform::Input, 2);
  plugin->SetConnectedChannels(platform::Output, 2);
  plugin->SetSampleRate(kRate);
  plugin->SetBlockSize(kBlock);
  plugin->ResetEngine();
  for (const auto& [index, value] : normalized) plugin->SetParameterNormalizedFromHost(index, value);
  std::vector<std::vector<double>> output(2, std::vector<double>(kFrames));
  for (int done = 0; done < kFrames; done += kBlock) {
    const int count = std::min(kBlock, kFrames - done);
    const double* in[2] = {input[0].data() + done, input[1].data() + done};
    double* out[2] = {output[0].data() + done, output[1].data() + done};
    plugin->ProcessBuffers(in, 2, out, 2, count);
  }
  return output;
}

// The bundle's 64-bit road, with the values as parameter changes of its first process call, gives the samples of
// the direct road, bit for bit.
TEST(Vst3RenderTest, TheBundleRendersTheSameSamplesAsTheObjectItself) {
  const std::vector<std::vector<std::pair<int, double>>> settings = {
      {},
      {{2, 0.6}, {4, 0.05}, {5, 0.3}, {20, 0.5}},                       // threshold, attack, release, oversampling
      {{2, 0.8}, {23, 0.0}, {10, 0.2}, {19, 1.0}, {17, 0.7}, {31, 0.6}},  // linked L, then unlinked R, mid/side
      {{37, 1.0}, {1, 0.9}, {21, 1.0}},                                  // comparison slot B, wet gain, delta
  };
  const auto input = TestSignal();
  for (const auto& normalized : settings) {
    SCOPED_TRACE(::testing::Message() << "setting " << &normalized - settings.data());
    hosts::Vst3RenderSettings vst3;
    vst3.sampleRate = kRate;
    vst3.blockSize = kBlock;
    vst3.normalized = normalized;
    std::vector<std::vector<double>> viaBundle;
    std::string error;
    ASSERT_TRUE(hosts::RenderVst3(OXLEN_VST3_BUNDLE, vst3, input, viaBundle, error)) << error;
    const auto direct = RenderDirectly(input, normalized);
    ASSERT_EQ(viaBundle.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
      ASSERT_EQ(viaBundle[c].size(), direct[c].size());
      for (std::size_t n = 0; n < direct[c].size(); ++n) {
        ASSERT_EQ(viaBundle[c][n], direct[c][n]) << "channel " << c << ", frame " << n;
      }
    }
  }
}

}  // namespace
