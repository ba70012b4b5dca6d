#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/DirectRender.h"
#include "tools/hosts/AaxHost.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kFrames = 10000;  // the last block is shorter

// Main channels and a key channel, each sample a float (what an AAX host carries) held in a double.
testsupport::Planar TestSignal(int channels) {
  return testsupport::TestSignal(channels, kFrames, testsupport::Precision::Float);
}

// The module's samples are the object's, rounded once to the host's float.
TEST(AaxEquivalenceTest, TheModuleRendersTheSameSamplesAsTheObjectItself) {
  const std::vector<std::vector<std::pair<int, double>>> settings = {
      {},
      {{2, 0.6}, {4, 0.05}, {5, 0.3}, {20, 0.5}},                         // threshold, attack, release, oversampling
      {{23, 0.0}, {2, 0.8}, {10, 0.2}, {19, 1.0}, {17, 0.7}, {31, 0.6}},  // unlinked, mid/side, vari gain, dry
      {{40, 2.0 / 3.0}, {41, 2.0 / 3.0}, {42, 1.0}, {43, 1.0}, {2, 0.7}, {10, 0.7}},  // keyed by "ext 1" alone
  };
  for (int channels : {1, 2, 3}) {
    const auto input = TestSignal(channels);
    for (const auto& normalized : settings) {
      SCOPED_TRACE(::testing::Message() << channels << " channels, setting " << &normalized - settings.data());
      EXPECT_TRUE(testsupport::ModuleRendersAsTheObject(OXLEN_AAX_MODULE_PATH, input, kRate, kBlock, normalized,
                                                        testsupport::Precision::Float));
    }
  }
}

// A key input routed by the host reaches the engine as "SideChain L": with both detectors keyed by it alone
// (blend 100 %), the key changes the output of the same main channels.
TEST(AaxEquivalenceTest, TheKeyInputReachesTheEngine) {
  hosts::RenderSettings aax;
  aax.sampleRate = kRate;
  aax.normalized = {{40, 2.0 / 3.0}, {41, 2.0 / 3.0}, {42, 1.0}, {43, 1.0}, {2, 0.7}, {10, 0.7}};
  auto input = TestSignal(3);
  std::vector<std::vector<double>> keyed;
  std::vector<std::vector<double>> unkeyed;
  std::string error;
  ASSERT_TRUE(hosts::RenderAax(OXLEN_AAX_MODULE_PATH, aax, input, keyed, error)) << error;
  input.pop_back();
  ASSERT_TRUE(hosts::RenderAax(OXLEN_AAX_MODULE_PATH, aax, input, unkeyed, error)) << error;
  ASSERT_EQ(keyed.size(), 2u);
  EXPECT_NE(keyed, unkeyed);
}

}  // namespace
