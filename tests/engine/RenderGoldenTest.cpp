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
    {0x2a9a63b1dd35b924ULL, 0xd8969f14c54e084bULL, 0xed2a745e9111d860ULL, 0x7f9d5e9a75249825ULL, 0xf0b69b2a1b20a412ULL},
    {0xdce0dea1f60b5094ULL, 0x3468fe7ec133d4fULL, 0xa65fee29362bd558ULL, 0xcd950b5008164875ULL, 0x50b4a39d87ed535cULL},
    {0x60a7ec7528cd367bULL, 0x280f9ae2ccaf30ffULL, 0x1b5c28983655a5a2ULL, 0x480653b2df0e4405ULL, 0xf193ff67034a14b2ULL},
    {0xa659a2e6501be2bcULL, 0x25ad909346885275ULL, 0x1b945dedc433e8f3ULL, 0x24812d118f82f421ULL, 0xe51640a454d203d2ULL},
    {0xcbba4dd35751187cULL, 0xd7427ec47ebb673dULL, 0x33dba3bb3f4c3aa2ULL, 0x1d01106d8d6bfbcbULL, 0x7faaf418a0aa27d3ULL},
    {0x1b31768399a48ae4ULL, 0x55c165bf9e5e2f13ULL, 0x430868f93f986675ULL, 0x3855e85c5fae9af0ULL, 0x95b3f5483948b57fULL},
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
