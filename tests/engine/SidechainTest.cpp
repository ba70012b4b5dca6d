// Side-chain path: compensation gains, source choice, blend, tilt and the listen signal.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/EngineHarness.h"

namespace oxlen::engine::test {
namespace {

struct CompensationCase {
  double gainDb;
  double frequency;
  double expected;
};

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

TEST(SidechainCompensation, GainsWorkedOutByHand) {
  const CompensationCase cases[] = {
      // Boost: a cut of 0.95 dB per dB plus 0.2 dB at 1800 Hz.
      {12.0, 1800.0, DbToAmplitude(-0.95 * 12 - 0.2)},
      {6.0, 900.0, DbToAmplitude(-0.95 * 6 - 0.2 * 0.5)},
      // Deep cut: (10 t^0.25 + 1) 0.35 |g| / 16 dB of boost, no extra weight at -48 dB.
      {-48.0, 1800.0, DbToAmplitude(11 * 0.35 * 48 / 16)},
      // -20 dB at 1800 Hz: the weight is 1, so three times the gain.
      {-20.0, 1800.0, 3.0 * DbToAmplitude(11 * 0.35 * 20 / 16)},
      // -10 dB at 450 Hz: t = 0.25, weight (1 - 0.5) x 1 x 0.25 = 0.125.
      {-10.0, 450.0, DbToAmplitude((10 * std::pow(0.25, 0.25) + 1) * 3.5 / 16) * (1.0 + 2.0 * Smooth(0.125))},
      // Within 1 dB of 0 the gain fades toward 1 with the smoothstep of |g|.
      {0.5, 1800.0, 1.0 + (DbToAmplitude(-0.95 * 0.5 - 0.2) - 1.0) * Smooth(0.5)},
      {0.0, 1800.0, 1.0},
  };
  for (const CompensationCase& c : cases) {
    EngineHarness h;
    h.params[LSidechainCompensation] = 1;
    h.params[LSidechainGain] = c.gainDb;
    h.params[LSidechainFrequency] = c.frequency;
    h.SetUpOnly();
    EXPECT_NEAR(h.Block().sides[kLeft].compensationGain, c.expected, 1e-6 * c.expected)
        << c.gainDb << " dB at " << c.frequency << " Hz";
  }
}

TEST(SidechainCompensation, EachSideOnlyItsOwnSwitchAndSettings) {
  EngineHarness h;
  h.params[RSidechainCompensation] = 1;
  h.params[LSidechainGain] = 12;
  h.params[RSidechainGain] = -20;
  h.params[RSidechainFrequency] = 1800;
  h.params[ChannelLink] = 1;
  h.SetUpOnly();
  EXPECT_EQ(h.Block().sides[kLeft].compensationGain, 1.0);
  EXPECT_NEAR(h.Block().sides[kRight].compensationGain, 3.0 * DbToAmplitude(11 * 0.35 * 20 / 16), 1e-5);
  EXPECT_EQ(h.Block().channels[0].compensationGain, 1.0);
  EXPECT_EQ(h.Block().channels[1].compensationGain, h.Block().sides[kRight].compensationGain);
}

// Listen mode plays the key, so a constant input shows the chosen source through the input gain.
TEST(SidechainPath, SourceChoiceFromTheRawInputs) {
  const double inputs[kInputChannelCount] = {0.1, 0.2, 0.3, 0.4};
  struct Case {
    int choice;
    int leftSource;
    int rightSource;
  };
  const Case cases[] = {
      {0, kMainLeft, kMainLeft},
      {1, kMainRight, kMainRight},
      {2, kSidechainLeft, kSidechainLeft},
      {3, kSidechainRight, kSidechainRight},
  };
  const double inputGain = DbToAmplitude(6);
  for (const Case& c : cases) {
    EngineHarness h;
    h.params[InputGain] = 6;
    h.params[ChannelLink] = 1;
    h.params[SidechainListen] = 1;
    h.params[LSidechainBlend] = 100;
    h.params[RSidechainBlend] = 100;
    h.params[LSidechainInput] = c.choice;
    h.params[RSidechainInput] = c.choice;
    h.params[OutputGain] = -10;  // listen ignores it
    h.params[DryBlend] = 30;     // and this
    const Outputs out = h.Run(ConstantSignals(256, inputs[0], inputs[1], inputs[2], inputs[3]));
    EXPECT_NEAR(out.left.back(), inputs[c.leftSource] * inputGain, 1e-12) << c.choice;
    EXPECT_NEAR(out.right.back(), inputs[c.rightSource] * inputGain, 1e-12) << c.choice;
  }
}

TEST(SidechainPath, BlendMixesSourceAndOwnInput) {
  EngineHarness h;
  h.params[SidechainListen] = 1;
  h.params[LSidechainBlend] = 25;
  const Outputs out = h.Run(ConstantSignals(64, 0.8, -0.4, 0.4, 0.0));
  // Linked channels: channel 1 keys from the L source and blend too.
  EXPECT_NEAR(out.left.back(), 0.25 * 0.4 + 0.75 * 0.8, 1e-12);
  EXPECT_NEAR(out.right.back(), 0.25 * 0.4 + 0.75 * -0.4, 1e-12);
}

TEST(SidechainPath, MidSideListenDecodesTheKeys) {
  EngineHarness h;
  h.params[SidechainListen] = 1;
  h.params[MidSideMode] = 1;
  h.params[ChannelLink] = 1;
  h.params[LSidechainBlend] = 100;
  h.params[RSidechainBlend] = 100;
  const Outputs out = h.Run(ConstantSignals(64, 0.9, 0.1, 0.3, 0.2));
  EXPECT_NEAR(out.left.back(), 0.3 + 0.5 * 0.2, 1e-12);
  EXPECT_NEAR(out.right.back(), 0.3 - 0.5 * 0.2, 1e-12);
}

TEST(SidechainPath, MidSideKeysFromTheRawRightInput) {
  EngineHarness h;
  h.params[SidechainListen] = 1;
  h.params[MidSideMode] = 1;
  h.params[LSidechainInput] = 1;  // "ch 2"
  h.params[LSidechainBlend] = 100;
  const Outputs out = h.Run(ConstantSignals(64, 0.1, 0.2));
  // Both linked channels key from the right input 0.2; the decode gives 1.5 and 0.5 times it.
  EXPECT_NEAR(out.left.back(), 0.3, 1e-12);
  EXPECT_NEAR(out.right.back(), 0.1, 1e-12);
}

double Rms(const std::vector<double>& v, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from; i < v.size(); ++i) {
    sum += v[i] * v[i];
  }
  return std::sqrt(sum / static_cast<double>(v.size() - from));
}

TEST(SidechainPath, TiltByTheSidechainGain) {
  const double rate = 48000.0;
  struct Case {
    double gainDb;
    double frequency;
    int compensation;
    bool highTone;  // a 12 kHz tone, far above the filter; otherwise a constant
    double expectedRatio;
  };
  const double compensationAt12 =
      DbToAmplitude(-0.95 * 12 - 0.2 * static_cast<double>(static_cast<float>(1000.0 / 1800.0)));
  const Case cases[] = {
      // +12 dB adds the band below the filter three times: a constant comes out four times as large, the
      // listen signal carrying the boost's compensation when it is on.
      {12.0, 1000, 0, false, 4.0},
      {12.0, 1000, 1, false, 4.0 * compensationAt12},
      // -48 dB keeps only the high-passed key: a constant vanishes, a high tone passes unchanged, and the
      // compensation of a cut is never heard.
      {-48.0, 1000, 0, false, 0.0},
      {-48.0, 50, 1, true, 1.0},
      {12.0, 50, 0, true, 1.0},
  };
  for (const Case& c : cases) {
    EngineHarness h(rate);
    h.params[SidechainListen] = 1;
    h.params[LSidechainGain] = c.gainDb;
    h.params[LSidechainFrequency] = c.frequency;
    h.params[LSidechainCompensation] = c.compensation;
    Signals in(9600);
    in[kMainLeft] = c.highTone ? Sine(9600, 0.5, 12000.0, rate) : std::vector<double>(9600, 0.1);
    const Outputs out = h.Run(in);
    const double level = c.highTone ? Rms(out.left, 4800) / Rms(in[kMainLeft], 4800) : out.left.back() / 0.1;
    EXPECT_NEAR(level, c.expectedRatio, 2e-3 * std::max(1.0, c.expectedRatio))
        << c.gainDb << " dB, compensation " << c.compensation << (c.highTone ? ", tone" : ", constant");
  }
}

TEST(SidechainPath, UnconnectedSidechainKeysSilence) {
  // Full blend from "ext 1" with nothing connected: even at the lowest threshold nothing is compressed.
  EngineHarness h;
  h.params[LSidechainBlend] = 100;
  h.params[LThreshold] = 36;
  Signals in(4800);
  in[kMainLeft] = Sine(4800, 0.9, 440.0, 48000.0);
  in[kMainRight] = in[kMainLeft];
  const Outputs out = h.Run(in);
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_NEAR(out.left[i], in[kMainLeft][i], 1e-12) << i;
  }
}

}  // namespace
}  // namespace oxlen::engine::test
