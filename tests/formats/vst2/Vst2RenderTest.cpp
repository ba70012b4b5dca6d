#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/DirectRender.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kFrames = 10000;  // the last block is shorter

// The deliverable's 64-bit road gives the samples of the direct road, bit for bit. The values are exact in single
// precision, the only precision that VST2's setParameter carries.
TEST(Vst2RenderTest, TheModuleRendersTheSameSamplesAsTheObjectItself) {
  const std::vector<std::vector<std::pair<int, float>>> settings = {
      {},
      {{2, 0.6f}, {4, 0.05f}, {5, 0.3f}, {20, 0.5f}},  // threshold, attack, release, oversampling
      {{23, 0.0f}, {2, 0.8f}, {10, 0.2f}, {19, 1.0f}, {17, 0.7f}, {31, 0.6f}},  // unlinked, mid/side, vari gain, dry
  };
  const auto input = testsupport::TestSignal(2, kFrames);
  for (const auto& singles : settings) {
    SCOPED_TRACE(::testing::Message() << "setting " << &singles - settings.data());
    const std::vector<std::pair<int, double>> normalized(singles.begin(), singles.end());
    EXPECT_TRUE(testsupport::ModuleRendersAsTheObject(OXLEN_VST2_PATH, input, kRate, kBlock, normalized));
  }
}

}  // namespace
