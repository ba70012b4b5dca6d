// oxlen-render --plugin with our AAX module, run as a program: against the built-in road, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/RenderToolRun.h"

namespace {

using testsupport::Planar;

// Loud and quiet stretches, a different tone per channel, every sample a float.
Planar TestSignal(int channels, int frames) {
  Planar signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      const double level = (i / 3000) % 2 == 0 ? 0.9 : 0.15;
      signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
          static_cast<double>(static_cast<float>(level * std::sin(0.031 * (c + 1) * i)));
    }
  }
  return signal;
}

using AaxRenderToolTest = testsupport::RenderToolRunTest;

// Float files in and out: the module's float samples are the built-in double samples rounded once, which is
// what the built-in road writes into a float file.
TEST_F(AaxRenderToolTest, OurModuleRendersTheBuiltInSamplesBitForBit) {
  const std::string values = "--block 256 --tempo 93 --set-normalized 2=0.6 --set-normalized 4=0.05 "
                             "--set-normalized 23=0 --set-normalized 10=0.3 --set-normalized 20=0.5 "
                             "--set-normalized 40=0.6667";
  for (int channels : {1, 2, 3}) {
    SCOPED_TRACE(channels);
    const Planar input = TestSignal(channels, 9000);
    ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 44100, SF_FORMAT_FLOAT));
    Planar builtIn, viaPlugin;
    ASSERT_NO_FATAL_FAILURE(RenderBothRoads(values, OXLEN_AAX_MODULE_PATH, builtIn, viaPlugin));
    ASSERT_EQ(builtIn.size(), static_cast<std::size_t>(std::min(channels, 2)));
    EXPECT_NE(builtIn[0], input[0]) << "the samples went through unchanged";
    EXPECT_EQ(viaPlugin, builtIn);
  }
}

TEST_F(AaxRenderToolTest, RefusalsLeaveNoOutput) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 1000), 44100));
  ASSERT_TRUE(testsupport::WriteWav(Path("in4.wav"), TestSignal(4, 1000), 44100));
  const std::string module = std::string(" --plugin '") + OXLEN_AAX_MODULE_PATH + "'";
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {Files("in.wav", "out.wav") + " --preset 0" + module, "programs"},
      {Files("in.wav", "out.wav") + " --set-normalized 45=0.5" + module, "45"},
      {Files("in4.wav", "out.wav") + module, "key channel"},
  };
  for (const auto& c : cases) ExpectRefusal(c.arguments, c.says);
}

}  // namespace
