#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/hosts/Vst3Host.h"

// Third-party modules leave allocations behind when they are unloaded; the leak check of a sanitizer build would
// blame them on this binary. Our own code's leaks are checked by the other test binaries.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// A third-party mono compressor whose edit controller is a class of its own, rendered by our host side alone.
constexpr const char* kThirdPartyCompressor = "/usr/lib/vst3/ZamComp.vst3";
constexpr int kThresholdParam = 7;  // its threshold: normalised 0 to 1 spans -80 to 0 dB
constexpr double kRate = 48000.0;

std::vector<double> Sine(double peak, double hz, int frames) {
  std::vector<double> channel(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    channel[static_cast<std::size_t>(n)] = peak * std::sin(2.0 * std::numbers::pi * hz * n / kRate);
  }
  return channel;
}

double PeakOfSecondHalf(const std::vector<double>& channel) {
  double peak = 0.0;
  for (std::size_t n = channel.size() / 2; n < channel.size(); ++n) peak = std::max(peak, std::fabs(channel[n]));
  return peak;
}

TEST(Vst3HostTest, IsVst3ModuleTellsBundlesFromOtherFiles) {
  EXPECT_TRUE(hosts::IsVst3Module(kThirdPartyCompressor));
  EXPECT_TRUE(hosts::IsVst3Module(OXLEN_VST3_BUNDLE));
  EXPECT_FALSE(hosts::IsVst3Module("/usr/lib/x86_64-linux-gnu/libm.so.6"));
  EXPECT_FALSE(hosts::IsVst3Module("/nonexistent/Plugin.vst3"));
}

TEST(Vst3HostTest, RendersAThirdPartyCompressor) {
  const std::vector<std::vector<double>> input{Sine(0.5, 1000.0, 48000)};
  hosts::Vst3RenderSettings settings;
  settings.sampleRate = kRate;
  settings.blockSize = 256;
  std::vector<std::vector<double>> output;
  std::string error;
  ASSERT_TRUE(hosts::RenderVst3(kThirdPartyCompressor, settings, input, output, error)) << error;
  ASSERT_EQ(output.size(), 1u);
  ASSERT_EQ(output[0].size(), input[0].size());
  // Its default threshold is 0 dB: a sine peaking at -6 dB passes untouched.
  EXPECT_NEAR(PeakOfSecondHalf(output[0]), 0.5, 1e-3);

  // Threshold -20 dB at its default ratio of 4: the sine's level lies 11 (RMS) to 14 (peak) dB above it, of which
  // three quarters are taken away, 8.2 to 10.5 dB, whichever level its detector follows.
  settings.normalized = {{kThresholdParam, 0.75}};
  ASSERT_TRUE(hosts::RenderVst3(kThirdPartyCompressor, settings, input, output, error)) << error;
  const double reductionDb = 20.0 * std::log10(0.5 / PeakOfSecondHalf(output[0]));
  EXPECT_GT(reductionDb, 8.0);
  EXPECT_LT(reductionDb, 10.6);
}

TEST(Vst3HostTest, ProgramsOnlyForClassesThatOfferThem) {
  const std::vector<std::vector<double>> input{Sine(0.5, 1000.0, 4800), Sine(0.5, 1000.0, 4800)};
  hosts::Vst3RenderSettings settings;
  settings.program = 1;
  std::vector<std::vector<double>> output;
  std::string error;
  EXPECT_TRUE(hosts::RenderVst3(kThirdPartyCompressor, settings, input, output, error)) << error;
  EXPECT_FALSE(hosts::RenderVst3(OXLEN_VST3_BUNDLE, settings, input, output, error));
  EXPECT_NE(error.find("programs"), std::string::npos) << error;
}

TEST(Vst3HostTest, RendersOurBundleBypassedUnchanged) {
  const std::vector<std::vector<double>> input{Sine(0.5, 1000.0, 3000), Sine(0.25, 300.0, 3000)};
  hosts::Vst3RenderSettings settings;
  settings.blockSize = 512;
  settings.normalized = {{44, 1.0}};  // the host bypass, after the 44 parameters
  std::vector<std::vector<double>> output;
  std::string error;
  ASSERT_TRUE(hosts::RenderVst3(OXLEN_VST3_BUNDLE, settings, input, output, error)) << error;
  EXPECT_EQ(output, input);
}

TEST(Vst3HostTest, ReportsModulesItCannotRender) {
  const std::vector<std::vector<double>> input{Sine(0.5, 100.0, 64)};
  std::vector<std::vector<double>> output;
  for (const char* path : {"/nonexistent/Plugin.vst3", "/usr/lib/x86_64-linux-gnu/libm.so.6"}) {
    std::string error;
    EXPECT_FALSE(hosts::RenderVst3(path, {}, input, output, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
  hosts::Vst3RenderSettings settings;
  settings.normalized = {{45, 0.5}};  // beyond the parameter list
  std::string error;
  EXPECT_FALSE(hosts::RenderVst3(OXLEN_VST3_BUNDLE, settings, input, output, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
