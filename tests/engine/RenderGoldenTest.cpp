// Fixed renders at the rates the hosts use, compared bit for bit with the output this engine gave when the
// hashes were taken: a guard for changes that must leave those rates untouched (the limit on design
// frequencies acts only below them). The engine's output depends on no C library, but this test's input is made
// with the C library's sin, so it runs on Linux only (GoldenRenderTest.cpp covers every system).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>

#include "tests/engine/EngineHarness.h"

namespace oxlen::engine::test {
namespace {

// FNV-1a over the bit patterns of both output channels.
std::uint64_t HashOutputs(const Outputs& out) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::vector<double>* channel : {&out.left, &out.right}) {
    for (const double x : *channel) {
      std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
      for (int byte = 0; byte < 8; ++byte) {
        hash ^= bits & 0xFF;
        hash *= 0x100000001b3ULL;
        bits >>= 8;
      }
    }
  }
  return hash;
}

// Bursts of a three-tone chord on the main inputs (loud, then quiet, so the gain reduction attacks and
// releases), a low tone and a high tone on the side-chain inputs.
Signals GoldenProgram(double rate) {
  const int frames = static_cast<int>(0.3 * rate);
  Signals s(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double burst = std::fmod(t, 0.1) < 0.05 ? 0.9 : 0.05;
    const double chord =
        (std::sin(2.0 * std::numbers::pi * 110.0 * t) + 0.6 * std::sin(2.0 * std::numbers::pi * 1000.0 * t) +
         0.3 * std::sin(2.0 * std::numbers::pi * 3000.0 * t)) /
        1.9;
    const auto at = static_cast<std::size_t>(i);
    s[kMainLeft][at] = burst * chord;
    s[kMainRight][at] = burst * (0.8 * chord + 0.2 * std::sin(2.0 * std::numbers::pi * 440.0 * t));
    s[kSidechainLeft][at] = 0.7 * std::sin(2.0 * std::numbers::pi * 60.0 * t);
    s[kSidechainRight][at] = 0.5 * std::sin(2.0 * std::numbers::pi * 5000.0 * t);
  }
  return s;
}

struct Scenario {
  const char* name;
  int oversampling;
  double variGain;
  int leftTube, rightTube;
  double muDiff;
  double sidechainGain;  // dB, both sides
  int channelLink;
  int midSide;
  int autoRelease;
  double noise;
};

// Every oversampling setting, the vari-gain stage at work, both tube modes, the side-chain filter at its
// highest frequency throughout.
constexpr Scenario kScenarios[] = {
    {"F2 triode", 0, 100.0, 0, 0, 40.0, 0.0, 0, 0, 0, 0.0},
    {"F4 pentode, key boosted", 1, 60.0, 1, 1, 0.0, 6.0, 0, 0, 0, 0.3},
    {"F8 triode, mid/side, program release", 2, 100.0, 0, 0, 0.0, 0.0, 0, 1, 1, 0.0},
    {"F12 pentode, noise", 3, 100.0, 1, 1, 0.0, 0.0, 0, 0, 0, 1.0},
    {"F16 independent triode/pentode, key cut", 4, 30.0, 0, 1, 80.0, -20.0, 1, 0, 0, 0.3},
};

ParamValues ScenarioParams(const Scenario& s) {
  ParamValues v = DefaultParamValues();
  for (const auto& [threshold, attack, frequency, gain] :
       {std::tuple{LThreshold, LAttack, LSidechainFrequency, LSidechainGain},
        std::tuple{RThreshold, RAttack, RSidechainFrequency, RSidechainGain}}) {
    v[threshold] = 18.0;
    v[attack] = 2.0;
    v[frequency] = 1800.0;
    v[gain] = s.sidechainGain;
  }
  v[LTriodePentode] = s.leftTube;
  v[RTriodePentode] = s.rightTube;
  v[LSidechainCompensation] = 1;
  v[RSidechainBlend] = 30;
  v[OverSampling] = s.oversampling;
  v[VariGain] = s.variGain;
  v[MuDiff] = s.muDiff;
  v[ChannelLink] = s.channelLink;
  v[MidSideMode] = s.midSide;
  v[LAutoRelease] = s.autoRelease;
  v[NoiseAmount] = s.noise;
  return v;
}

constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

// kGolden[rate][scenario], taken from this engine's output.
constexpr std::uint64_t kGolden[6][5] = {
    {0x9da2ecb40f8ba9f7ULL, 0xeada3b9438f83cddULL, 0x1bd244c256a0e94fULL, 0x790d3a98b27d449dULL, 0x357757b9c6183ec5ULL},
    {0xd22f82bc0ca969a8ULL, 0x848a410a016f0b4cULL, 0x4b6db048f4ae9b3ULL, 0x1079ae4dea155706ULL, 0xf1e84b7b9e783cc5ULL},
    {0xf15826d012cd4ec2ULL, 0x96de6e4792004d99ULL, 0xd54805e30c2d667ULL, 0xac01454dc02119d7ULL, 0xbd75ce4999828d74ULL},
    {0xfb45b839abe623e7ULL, 0xf8feb93f9a6b6ed2ULL, 0x499826e39c55c534ULL, 0x769f2da2d3ac04f6ULL, 0xcbb1b3a5cab751daULL},
    {0xa868be0e878dda4fULL, 0x30bc6dd8af14fe00ULL, 0x3d6132e0a8a7ee1cULL, 0xc02bf1014a2a00eULL, 0x2ad021a7c0cec4faULL},
    {0xf003e20f8acb82a0ULL, 0x68084c9aae787cf0ULL, 0x857257ad2655883bULL, 0xcc8902728ed4ec9eULL, 0x50810311d7ab34b6ULL},
};

TEST(RenderGolden, HostRatesRenderBitForBitAsBefore) {
  for (std::size_t r = 0; r < std::size(kRates); ++r) {
    const Signals in = GoldenProgram(kRates[r]);
    for (std::size_t s = 0; s < std::size(kScenarios); ++s) {
      EngineHarness h(kRates[r], ScenarioParams(kScenarios[s]));
      const std::uint64_t hash = HashOutputs(h.Run(in));
      EXPECT_EQ(hash, kGolden[r][s]) << kRates[r] << " Hz, " << kScenarios[s].name << ": 0x" << std::hex << hash
                                     << "ULL";
    }
  }
}

}  // namespace
}  // namespace oxlen::engine::test
