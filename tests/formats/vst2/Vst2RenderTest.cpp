#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DirectRender.h"
#include "tools/hosts/Vst2Host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kFrames = 10000;  // the last block is shorter

std::vector<std::vector<double>> TestSignal() {
  std::vector<std::vector<double>> channels(2, std::vector<double>(kFrames));
  for (int n = 0; n < kFrames; ++n) {
    const double t = n / kRate;
    const double burst = (n / 2000) % 2 == 0 ? 0.9 : 0.1;  // loud and quiet stretches for the detector
    channels[0][static_cast<std::size_t>(n)] = burst * std::sin(2.0 * 3.14159265358979 * 220.0 * t);
    channels[1][static_cast<std::size_t>(n)] = burst * 0.7 * std::sin(2.0 * 3.14159265358979 * 330.0 * t + 0.3);
  }
  return channels;
}

// The deliverable's 64-bit road gives the samples of the direct road, bit for bit.
TEST(Vst2RenderTest, TheModuleRendersTheSameSamplesAsTheObjectItself) {
  const std::vector<std::vector<std::pair<int, float>>> settings = {
      {},
      {{2, 0.6f}, {4, 0.05f}, {5, 0.3f}, {20, 0.5f}},         // threshold, attack, release, oversampling
      {{23, 0.0f}, {2, 0.8f}, {10, 0.2f}, {19, 1.0f}, {17, 0.7f}, {31, 0.6f}},  // unlinked, mid/side, vari gain, dry
  };
  const auto input = TestSignal();
  for (const auto& normalized : settings) {
    hosts::Vst2RenderSettings vst2;
    vst2.sampleRate = kRate;
    vst2.blockSize = kBlock;
    vst2.normalized = normalized;
    std::vector<std::vector<double>> viaModule;
    std::string error;
    ASSERT_TRUE(hosts::RenderVst2(OXLEN_VST2_PATH, vst2, input, viaModule, error)) << error;
    const auto direct = testsupport::RenderDirectly(input, kRate, kBlock, normalized);
    ASSERT_EQ(viaModule.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
      ASSERT_EQ(viaModule[c].size(), direct[c].size());
      for (std::size_t n = 0; n < direct[c].size(); ++n) {
        ASSERT_EQ(viaModule[c][n], direct[c][n]) << "setting " << &normalized - settings.data() << ", channel " << c
                                                 << ", frame " << n;
      }
    }
  }
}

}  // namespace
