// Short stereo renders, one per combination of mode, sub-step count, vari-gain stage, channel link and timing
// noise, compared bit for bit with the outputs stored under tests/engine/golden/ (raw little-endian 64-bit
// samples, left and right interleaved). They guard changes to the engine's structure that must not change a
// single output bit. The input is built from exact arithmetic alone (no sin, no C library) and the engine uses
// no C library function, so the outputs are the same on every system.
//
// To store new outputs (only after a change that is meant to alter them): run this test with
// OXLEN_REMAKE_ENGINE_GOLDEN=1 in the environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/EngineHarness.h"

namespace oxlen::engine::test {
namespace {

constexpr int kGoldenFrames = 4096;
constexpr int kBurstPeriod = 2048;  // loud for the first half of each period, quiet for the second

// A sine-like wave from two parabolas: phase p in [0, 1), peak 1 at p = 1/4.
double ParabolicWave(double cycles) {
  const double p = cycles - std::floor(cycles);
  return p < 0.5 ? 16.0 * p * (0.5 - p) : -16.0 * (p - 0.5) * (1.0 - p);
}

// White noise in [-1, 1) from xorshift64.
struct WhiteNoise {
  std::uint64_t state;
  double Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0;
  }
};

// Bursts of a chord with noise on the main inputs (the gain reduction attacks and releases), a low tone and a
// high tone on the side-chain inputs.
Signals GoldenProgram(double rate) {
  Signals s(kGoldenFrames);
  WhiteNoise noiseLeft{0x2545F4914F6CDD1DULL};
  WhiteNoise noiseRight{0x9E3779B97F4A7C15ULL};
  for (int i = 0; i < kGoldenFrames; ++i) {
    const double t = i / rate;
    const double burst = i % kBurstPeriod < kBurstPeriod / 2 ? 0.9 : 0.05;
    const double low = ParabolicWave(110.0 * t);
    const auto at = static_cast<std::size_t>(i);
    s[kMainLeft][at] = burst * (0.6 * low + 0.3 * ParabolicWave(1000.0 * t) + 0.1 * noiseLeft.Next());
    s[kMainRight][at] = burst * (0.5 * low + 0.3 * ParabolicWave(440.0 * t) + 0.1 * noiseRight.Next());
    s[kSidechainLeft][at] = 0.7 * ParabolicWave(60.0 * t);
    s[kSidechainRight][at] = 0.5 * ParabolicWave(5000.0 * t);
  }
  return s;
}

struct GoldenCase {
  const char* file;
  double rate;
  int oversampling;
  double variGain;
  int channelLink;  // 1: independent, 0: linked
  int midSide;
  double noise;
  void (*more)(ParamValues&);  // the case's other settings
};

void TriodeBothSides(ParamValues& v) {
  v[LTriodePentode] = 0;
  v[RTriodePentode] = 0;
}

void PentodeWithMuDiff(ParamValues& v) { v[MuDiff] = 40; }

void ProgramDependentRelease(ParamValues& v) {
  TriodeBothSides(v);
  v[LAutoRelease] = 1;
  v[LSyncRelease] = 0;
}

void FeedbackDetectorKeyBoosted(ParamValues& v) {
  v[LTriodePentode] = 0;
  v[LFeedBack] = 0;
  v[RFeedBack] = 0;
  v[LSidechainGain] = 6;
  v[RSidechainGain] = 6;
  v[LSidechainCompensation] = 1;
  v[RSidechainFrequency] = 900;
}

void KeyCutTempoSynced(ParamValues& v) {
  v[LSidechainGain] = -20;
  v[RSidechainGain] = -30;
  v[LSidechainCompensation] = 1;
  v[RSidechainCompensation] = 1;
  v[LSidechainBlend] = 30;
  v[RAutoRelease] = 1;
  v[RSyncRelease] = 3;
  v[RTriodePentode] = 0;
}

void RightBypassedDryBlend(ParamValues& v) {
  TriodeBothSides(v);
  v[RBypass] = 0;
  v[DryBlend] = 70;
  v[OutputGain] = -2;
  v[MuDiff] = 100;
}

const GoldenCase kGoldenCases[] = {
    {"stereo-f2-linked-noise", 48000.0, 0, 0.0, 0, 0, 0.3, TriodeBothSides},
    {"stereo-f16-independent-vari50", 48000.0, 4, 50.0, 1, 0, 0.0, PentodeWithMuDiff},
    {"midside-f8-linked-vari100-noise", 44100.0, 2, 100.0, 0, 1, 1.0, ProgramDependentRelease},
    {"stereo-f4-independent-feedback-96k", 96000.0, 1, 0.0, 1, 0, 1.0, FeedbackDetectorKeyBoosted},
    {"midside-f12-independent-vari60-88k", 88200.0, 3, 60.0, 1, 1, 0.3, KeyCutTempoSynced},
    {"stereo-f2-linked-vari30-right-bypassed", 44100.0, 0, 30.0, 0, 0, 0.3, RightBypassedDryBlend},
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.file; }

ParamValues CaseParams(const GoldenCase& c) {
  ParamValues v = DefaultParamValues();
  v[LThreshold] = 18;
  v[RThreshold] = 14;
  v[LAttack] = 2;
  v[RAttack] = 5;
  v[OverSampling] = c.oversampling;
  v[VariGain] = c.variGain;
  v[ChannelLink] = c.channelLink;
  v[MidSideMode] = c.midSide;
  v[NoiseAmount] = c.noise;
  c.more(v);
  return v;
}

std::string GoldenPath(const GoldenCase& c) { return std::string(OXLEN_ENGINE_GOLDEN_DIR "/") + c.file + ".f64"; }

std::vector<double> Interleaved(const Outputs& out) {
  std::vector<double> samples;
  samples.reserve(out.left.size() * 2);
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    samples.push_back(out.left[i]);
    samples.push_back(out.right[i]);
  }
  return samples;
}

void WriteSamples(const std::string& path, const std::vector<double>& samples) {
  std::ofstream file(path, std::ios::binary);
  for (const double x : samples) {
    auto bits = std::bit_cast<std::uint64_t>(x);
    for (int byte = 0; byte < 8; ++byte, bits >>= 8) {
      file.put(static_cast<char>(bits & 0xFF));
    }
  }
  ASSERT_TRUE(file.good()) << path;
}

std::vector<double> ReadSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<double> samples(bytes.size() / 8);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::uint64_t bits = 0;
    for (int byte = 7; byte >= 0; --byte) {
      bits = (bits << 8) | bytes[i * 8 + static_cast<std::size_t>(byte)];
    }
    samples[i] = std::bit_cast<double>(bits);
  }
  return samples;
}

bool RemakeRequested() {
  const char* remake = std::getenv("OXLEN_REMAKE_ENGINE_GOLDEN");
  return remake != nullptr && std::string(remake) == "1";
}

class GoldenRender : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRender, MatchesTheStoredOutputBitForBit) {
  const GoldenCase& c = GetParam();
  const Signals in = GoldenProgram(c.rate);
  EngineHarness h(c.rate, CaseParams(c));
  const std::vector<double> rendered = Interleaved(h.Run(in));
  // A render that the stages left untouched would guard nothing.
  ASSERT_NE(rendered, Interleaved(Outputs{in[kMainLeft], in[kMainRight]}));
  if (RemakeRequested()) {
    WriteSamples(GoldenPath(c), rendered);
    GTEST_SKIP() << "stored " << GoldenPath(c);
  }
  const std::vector<double> golden = ReadSamples(GoldenPath(c));
  ASSERT_EQ(golden.size(), rendered.size()) << GoldenPath(c);
  std::size_t mismatches = 0;
  std::size_t first = golden.size();
  double largest = 0.0;
  for (std::size_t i = 0; i < golden.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(golden[i]) != std::bit_cast<std::uint64_t>(rendered[i])) {
      first = std::min(first, i);
      ++mismatches;
      largest = std::max(largest, std::fabs(golden[i] - rendered[i]));
    }
  }
  EXPECT_EQ(mismatches, 0U) << c.file << ": first at frame " << first / 2 << " channel " << first % 2
                            << ", largest difference " << largest;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRender, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           std::string name = param.param.file;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace oxlen::engine::test
