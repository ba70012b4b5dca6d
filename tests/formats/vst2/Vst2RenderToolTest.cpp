// oxlen-render --plugin with VST2 modules, run as a program: ours against the built-in road, a third-party
// module, programs, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/RenderToolRun.h"

namespace {

using testsupport::Planar;

constexpr const char* kThirdPartyCompressor = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

Planar TestSignal(int channels, int frames) {
  Planar signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      const double level = (i / 2500) % 2 == 0 ? 0.8 : 0.1;
      signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = level * std::sin(0.027 * (c + 1) * i + c);
    }
  }
  return signal;
}

double Peak(const std::vector<double>& channel, std::size_t from, std::size_t to) {
  double peak = 0.0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(channel[i]));
  return peak;
}

using Vst2RenderToolTest = testsupport::RenderToolRunTest;

TEST_F(Vst2RenderToolTest, OurModuleRendersTheBuiltInSamplesBitForBit) {
  // Threshold, attack, unlinked right threshold, oversampling, and an automatic release synced to 1/4 so the
  // tempo counts. The values are exact in single precision, the only precision that VST2's setParameter carries.
  const std::string values = "--set-normalized 2=0.625 --set-normalized 4=0.0625 --set-normalized 23=0 "
                             "--set-normalized 10=0.3125 --set-normalized 20=0.5 --set-normalized 33=1 "
                             "--set-normalized 35=0.5 --tempo 93";
  for (int channels : {1, 2, 4}) {
    SCOPED_TRACE(channels);
    ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(channels, 9000), 44100));
    Planar builtIn, viaPlugin;
    ASSERT_NO_FATAL_FAILURE(RenderBothRoads("--float64 --block 256 " + values, OXLEN_VST2_PATH, builtIn, viaPlugin));
    ASSERT_EQ(builtIn.size(), static_cast<std::size_t>(std::min(channels, 2)));
    EXPECT_GT(Peak(builtIn[0], 1000, 2500), 1e-3) << "a comparison of silence";
    EXPECT_EQ(viaPlugin, builtIn);
  }
}

TEST_F(Vst2RenderToolTest, APresetIsAProgramChange) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 6000), 48000));
  ASSERT_EQ(Run(Files("in.wav", "default.wav") + " --float64 --plugin '" + OXLEN_VST2_PATH + "'"), 0) << errors_;
  ASSERT_EQ(Run(Files("in.wav", "program.wav") + " --float64 --preset 4 --plugin '" + OXLEN_VST2_PATH + "'"), 0) << errors_;
  // "Mixbus - Sweet Tickle Tq": threshold 36 dB down, wet gain +6.87 dB; the defaults leave the sine as it is.
  const Planar input = testsupport::ReadWav(Path("in.wav"));
  const Planar byDefault = testsupport::ReadWav(Path("default.wav"));
  const Planar byProgram = testsupport::ReadWav(Path("program.wav"));
  ASSERT_EQ(byProgram.size(), 2u);
  EXPECT_NE(byProgram, byDefault);
  EXPECT_NEAR(Peak(byDefault[0], 1000, 2500), Peak(input[0], 1000, 2500), 0.05);
}

TEST_F(Vst2RenderToolTest, RendersAThirdPartyModule) {
  // The third-party module leaves allocations behind at unload; a sanitizer build's leak check would blame the
  // tool for them.
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  Planar stereo = TestSignal(2, 24000);
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), stereo, 48000));
  ASSERT_EQ(Run(Files("in.wav", "out.wav") + " --float64 --plugin " + kThirdPartyCompressor), 0) << errors_;
  const Planar output = testsupport::ReadWav(Path("out.wav"));
  ASSERT_EQ(output.size(), 2u);
  ASSERT_EQ(output[0].size(), stereo[0].size());
  // Its defaults (RMS detection, threshold -12 dB, ratio 4) take a 0.8 sine (-5 dB RMS) down by about 5 dB by the
  // end of the loud stretch; the quiet stretch (-20 dB RMS) stays under the threshold.
  const double loudIn = Peak(stereo[0], 2000, 2500);
  const double loudOut = Peak(output[0], 2000, 2500);
  EXPECT_LT(loudOut, loudIn * 0.75);
  EXPECT_GT(loudOut, loudIn * 0.4);
  // Its first parameter is its bypass, set through --set-normalized: the signal passes.
  ASSERT_EQ(Run(Files("in.wav", "bypassed.wav") + " --float64 --set-normalized 0=1 --plugin " + kThirdPartyCompressor), 0)
      << errors_;
  const Planar bypassed = testsupport::ReadWav(Path("bypassed.wav"));
  EXPECT_NEAR(Peak(bypassed[0], 12000, 14500), Peak(stereo[0], 12000, 14500), 1e-4);
}

TEST_F(Vst2RenderToolTest, RefusalsLeaveNoOutput) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 1000), 44100));
  const std::string module = std::string(" --plugin '") + OXLEN_VST2_PATH + "'";
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {Files("in.wav", "out.wav") + " --set 2=12" + module, "--set-normalized"},
      {Files("in.wav", "out.wav") + " --meters '" + Path("m.csv") + "'" + module, "--meters"},
      {Files("in.wav", "out.wav") + " --plugin /nonexistent/module.so", "module.so"},
  };
  for (const auto& c : cases) ExpectRefusal(c.arguments, c.says);
}

}  // namespace
