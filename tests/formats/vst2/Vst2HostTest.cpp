#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/hosts/Vst2Host.h"

// Third-party modules leave allocations behind when they are unloaded; the leak check of a sanitizer build would
// blame them on this binary. Our own code's leaks are checked by the other test binaries.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// The stereo compressor of a third-party VST2 package, rendered by our host side alone.
constexpr const char* kThirdPartyCompressor = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
constexpr double kRate = 48000.0;

std::vector<std::vector<double>> StereoSine(double peak, double hz, int frames) {
  std::vector<double> channel(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    channel[static_cast<std::size_t>(n)] = peak * std::sin(2.0 * std::numbers::pi * hz * n / kRate);
  }
  return {channel, channel};
}

double PeakOfSecondHalf(const std::vector<double>& channel) {
  double peak = 0.0;
  for (std::size_t n = channel.size() / 2; n < channel.size(); ++n) peak = std::max(peak, std::fabs(channel[n]));
  return peak;
}

TEST(Vst2HostTest, IsVst2ModuleTellsModulesFromOtherFiles) {
  EXPECT_TRUE(hosts::IsVst2Module(kThirdPartyCompressor));
  EXPECT_TRUE(hosts::IsVst2Module(OXLEN_VST2_PATH));
  EXPECT_FALSE(hosts::IsVst2Module("/usr/lib/x86_64-linux-gnu/libm.so.6"));
  EXPECT_FALSE(hosts::IsVst2Module("/nonexistent/module.so"));
}

TEST(Vst2HostTest, RendersAThirdPartyCompressor) {
  const auto input = StereoSine(0.9, 1000.0, 48000);
  hosts::Vst2RenderSettings settings;
  settings.sampleRate = kRate;
  settings.blockSize = 256;
  std::vector<std::vector<double>> output;
  std::string error;
  ASSERT_TRUE(hosts::RenderVst2(kThirdPartyCompressor, settings, input, output, error)) << error;
  ASSERT_EQ(output.size(), 2u);
  ASSERT_EQ(output[0].size(), input[0].size());
  // Its defaults: RMS detection, threshold -12 dB, ratio 4. The sine's RMS level is 0.9 / sqrt(2), -3.93 dBFS,
  // 8.07 dB over the threshold; ratio 4 leaves 2.02 dB of it, a reduction of 6.05 dB: a peak of 0.448.
  for (const auto& channel : output) EXPECT_NEAR(PeakOfSecondHalf(channel), 0.448, 0.02);

  // Its first parameter is its bypass: set through setParameter, the signal passes unchanged.
  settings.normalized = {{0, 1.0f}};
  ASSERT_TRUE(hosts::RenderVst2(kThirdPartyCompressor, settings, input, output, error)) << error;
  for (const auto& channel : output) EXPECT_NEAR(PeakOfSecondHalf(channel), 0.9, 1e-4);
}

TEST(Vst2HostTest, ReportsModulesItCannotRender) {
  std::vector<std::vector<double>> output;
  std::string error;
  EXPECT_FALSE(hosts::RenderVst2("/nonexistent/module.so", {}, StereoSine(0.5, 100.0, 64), output, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(hosts::RenderVst2("/usr/lib/x86_64-linux-gnu/libm.so.6", {}, StereoSine(0.5, 100.0, 64), output, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
