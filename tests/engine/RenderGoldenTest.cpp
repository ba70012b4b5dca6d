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
    {0x9ab88bfd6f9b21f2ULL, 0x40660a82256bf4b8ULL, 0xc6fe442986252c68ULL, 0x9104504560741da0ULL, 0xf5158a98087a2263ULL},
    {0x9e387f81c9c2e6b3ULL, 0xa8fffaa72a3d316cULL, 0xfcf84d62299b8c4bULL, 0xb1e2ce4390b905a7ULL, 0x9f73ff344a4ea12aULL},
    {0xeadac6c6d9dcd5d5ULL, 0x7f7733d05a9703c9ULL, 0x286324529637de8bULL, 0x1db040d2a461d315ULL, 0x430a8894f13bd947ULL},
    {0xaff9a362b4b731c8ULL, 0x1879beddc92c4148ULL, 0x26f62ee41e63440eULL, 0xe1248c5a4819b0f4ULL, 0xeafc0f90a81729acULL},
    {0x3d73c7a3a837c028ULL, 0x389af5efb539c2c7ULL, 0xfa915c215f8e251aULL, 0x750b548524302b44ULL, 0x1a318f4148970339ULL},
    {0xe8357c14c2a8d3a0ULL, 0x3f0ddc8abe51a09cULL, 0x8f0daf8c7cb4d3c7ULL, 0xab4439eb639d7364ULL, 0x50bf08147d9c1131ULL},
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
