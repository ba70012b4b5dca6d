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
    {0x773af8b6208b5314ULL, 0xf31a96b55a4cfcd3ULL, 0x7dc98942f0a89e84ULL, 0x6ff0cbafae104475ULL, 0x9fc4f77bdb4e9f03ULL},
    {0x3df8abf984e0286dULL, 0x20b4f361afc14a4bULL, 0x5a14078134e5c7f0ULL, 0x8ac507943a3b7406ULL, 0x433e6792b2fc6ff0ULL},
    {0xeda57ce8da38bef0ULL, 0xd8e64e33be626c96ULL, 0x7eca63de0f8fad16ULL, 0x80622367af0bd741ULL, 0xaa4d0283786364ddULL},
    {0x6cd15bf930b0bd53ULL, 0xef8257bdc5ea77dULL, 0x9c08f960d68493f4ULL, 0x6d193171f268e97aULL, 0x5c64b1eb5ed6509bULL},
    {0x236f8b22f9ce2b3fULL, 0x6159ad538c8ea7f5ULL, 0x508cdacb1a436be9ULL, 0x6a1e1b9cf4bfd85dULL, 0x7cf0e374dc8d9f5bULL},
    {0x984e8a77564392c0ULL, 0xc2581c53a8928094ULL, 0xebb288a81ec262cbULL, 0xbe99256208f8b1bbULL, 0xbbec358753cfe926ULL},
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
