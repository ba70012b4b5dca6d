// oxlen-render --plugin with VST3 bundles, run as a program: ours against the built-in road, a third-party
// bundle, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/RenderToolRun.h"

namespace {

using testsupport::Planar;

constexpr const char* kThirdPartyCompressor = "/usr/lib/vst3/ZamComp.vst3";

Planar TestSignal(int channels, int frames) {
  Planar signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      const double level = (i / 3000) % 2 == 0 ? 0.9 : 0.15;
      signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = level * std::sin(0.031 * (c + 1) * i);
    }
  }
  return signal;
}

using Vst3RenderToolTest = testsupport::RenderToolRunTest;

TEST_F(Vst3RenderToolTest, OurBundleRendersTheBuiltInSamplesBitForBit) {
  // Among them a release synced to a quarter note ("L Sync Release" 3 of 6), timed by the tempo.
  const std::string values = "--set-normalized 2=0.6 --set-normalized 4=0.05 --set-normalized 23=0 "
                             "--set-normalized 10=0.3 --set-normalized 20=0.5 --set-normalized 37=1 "
                             "--set-normalized 35=0.5";
  for (int channels : {1, 2, 4}) {
    SCOPED_TRACE(channels);
    ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(channels, 9000), 44100));
    Planar builtIn, viaPlugin;
    ASSERT_NO_FATAL_FAILURE(
        RenderBothRoads("--float64 --block 256 --tempo 93 " + values, OXLEN_VST3_BUNDLE, builtIn, viaPlugin));
    ASSERT_EQ(builtIn.size(), static_cast<std::size_t>(std::min(channels, 2)));
    EXPECT_GT(std::fabs(builtIn[0][2000]) + std::fabs(builtIn[0][2001]), 1e-3) << "a comparison of silence";
    EXPECT_EQ(viaPlugin, builtIn);
  }
}

TEST_F(Vst3RenderToolTest, RendersAThirdPartyBundle) {
  Planar mono{TestSignal(1, 24000)[0]};
  for (double& sample : mono[0]) sample = sample / 0.9 * 0.5;  // loud stretches peak at -6 dB
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), mono, 48000));
  // Its threshold (parameter 7) at -20 dB takes the loud stretches down; at its default of 0 dB nothing happens.
  ASSERT_EQ(Run(Files("in.wav", "out.wav") + " --float64 --set-normalized 7=0.75 --plugin " +
                kThirdPartyCompressor),
            0)
      << errors_;
  const Planar output = testsupport::ReadWav(Path("out.wav"));
  ASSERT_EQ(output.size(), 1u);
  ASSERT_EQ(output[0].size(), mono[0].size());
  double peakIn = 0.0, peakOut = 0.0;
  for (std::size_t i = 1500; i < 3000; ++i) {  // the second half of the first loud stretch
    peakIn = std::max(peakIn, std::fabs(mono[0][i]));
    peakOut = std::max(peakOut, std::fabs(output[0][i]));
  }
  EXPECT_LT(peakOut, peakIn * 0.5);
  EXPECT_GT(peakOut, peakIn * 0.2);
  // Its programs can be chosen; ours has none to offer.
  EXPECT_EQ(Run(Files("in.wav", "prog.wav") + " --preset 1 --plugin " + kThirdPartyCompressor), 0)
      << errors_;
}

TEST_F(Vst3RenderToolTest, RefusalsLeaveNoOutput) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 1000), 44100));
  const std::string bundle = std::string(" --plugin '") + OXLEN_VST3_BUNDLE + "'";
  const std::string files = Files("in.wav", "out.wav");
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {files + " --preset 0" + bundle, "programs"},
      {files + " --set-normalized 45=0.5" + bundle, "45"},
      {files + " --set 2=12" + bundle, "--set-normalized"},
      {files + " --plugin /usr/lib/x86_64-linux-gnu/libm.so.6", "libm"},
  };
  for (const auto& c : cases) ExpectRefusal(c.arguments, c.says);
}

}  // namespace
