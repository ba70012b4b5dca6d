// Fixed renders at the rates the hosts use, compared bit for bit with the output this engine gave when the
// hashes were taken: a guard for changes that must leave those rates untouched (the limit on design
// frequencies acts only below them). The hashes depend on the platform's math library (tan, exp, log, pow,
// cos, sin), so this runs on Linux only.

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
    const double chord = (std::sin(2.0 * std::numbers::pi * 110.0 * t) +
                          0.6 * std::sin(2.0 * std::numbers::pi * 1000.0 * t) +
                          0.3 * std::sin(2.0 * std::numbers::pi * 3000.0 * t)) / 1.9;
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
    {0x88bbb19b4cbdbb17ULL, 0x3b0a9825d39a5589ULL, 0x8e2af10a7e575a49ULL, 0x95ba9722b907ceadULL, 0x0949fa401e39470aULL},
    {0x85498f311d701eafULL, 0xc0f25c67676b7533ULL, 0xfdd58d0222e8033cULL, 0x702e8e0bad3b8218ULL, 0x9cd8150f6ce1e58aULL},
    {0xff4b6aa57e4762c7ULL, 0x498e6f238c24fe75ULL, 0x097d34eccb29dbb9ULL, 0x28da68e4af649eb7ULL, 0xb4aee9899bcfdb84ULL},
    {0xca75383dea3c26e0ULL, 0xc30c3610332727b3ULL, 0x2afd034ec37199faULL, 0x5564bca0c4ac1c70ULL, 0x8384fe5f079b9f32ULL},
    {0xa6ada5c31465ebbbULL, 0x60561c37b733d2f6ULL, 0x7e356639bbe02a25ULL, 0xfd96f147acb5cfc2ULL, 0xb13bdb0e83583480ULL},
    {0xa8ff18a24c1bcf05ULL, 0x9b4cff81f391b9d2ULL, 0xb8754a4ed84435a1ULL, 0x1f09cedbf043f1c4ULL, 0x3d808872aa3c8148ULL},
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
