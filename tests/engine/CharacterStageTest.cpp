// The character stage and the vari-gain stage inside the engine: settled outputs for constant inputs worked out
// from the structure of the network, the vari-gain band designs, the stage's switch, the slot that runs at
// twice the rate below 88.2 kHz, what a reset keeps, and the slow tracker on a loud input.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/Character.h"
#include "engine/VariGain.h"
#include "tests/engine/CharacterSteadyState.h"
#include "tests/engine/EngineHarness.h"
#include "tests/engine/FilterResponse.h"
#include "tests/engine/SteadyState.h"

namespace oxlen::engine::test {
namespace {

void SetBoth(EngineHarness& h, ParamIndex left, ParamIndex right, double value) {
  h.params[left] = value;
  h.params[right] = value;
}

// A band-pass designed for this centre and quality: peak 1 at the centre, -3 dB at the edges.
void ExpectBand(const BiquadSlot& slot, double centre, double q, double rate) {
  EXPECT_NEAR(BandCentre(slot, rate), centre, 1e-3);
  EXPECT_NEAR(Magnitude(slot, centre, rate), 1.0, 1e-12);
  const auto [lower, upper] = BandEdges(centre, q, rate);
  EXPECT_NEAR(Magnitude(slot, lower, rate), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(Magnitude(slot, upper, rate), std::sqrt(0.5), 1e-6);
}

Signals ProgramSignals(int frames, double rate) {
  Signals s(frames);
  s[kMainLeft] = Sine(frames, 0.6, 220.0, rate);
  s[kMainRight] = Sine(frames, 0.4, 1300.0, rate);
  return s;
}

struct SettledCase {
  double input;
  double thresholdDb;  // 0: no gain reduction
  int tubeMode;
  double variPercent;
  double sampleRate;
};

TEST(CharacterStage, ConstantInputSettlesAtTheWorkedOutOutput) {
  const SettledCase cases[] = {
      {0.5, 0.0, 0, 0.0, 48000.0},    {0.5, 0.0, 0, 100.0, 48000.0},  {0.5, 0.0, 1, 100.0, 48000.0},
      {0.8, 0.0, 1, 50.0, 96000.0},   {0.5, 20.0, 0, 0.0, 48000.0},   {0.5, 20.0, 1, 0.0, 48000.0},
      {0.5, 20.0, 0, 100.0, 48000.0}, {0.5, 20.0, 1, 100.0, 44100.0}, {0.9, 10.0, 0, 30.0, 96000.0},
      {0.25, 20.0, 1, 10.0, 48000.0},
  };
  for (const SettledCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input << ", threshold -" << c.thresholdDb << " dB, tube "
                                    << c.tubeMode << ", vari " << c.variPercent << " %, " << c.sampleRate);
    const SteadyCase steady{c.thresholdDb, 1.0, 100.0, 2, c.sampleRate};
    EngineHarness h(c.sampleRate);
    SetBoth(h, LThreshold, RThreshold, c.thresholdDb);
    SetBoth(h, LAttack, RAttack, steady.attackMs);
    SetBoth(h, LRelease, RRelease, steady.releaseMs);
    SetBoth(h, LTriodePentode, RTriodePentode, c.tubeMode);
    h.params[VariGain] = c.variPercent;
    h.params[OverSampling] = 0;
    const CharacterCase character{c.tubeMode, c.variPercent, 3.0, c.sampleRate};
    const Outputs out = h.Run(ConstantSignals(static_cast<int>(character.seconds * c.sampleRate), c.input, c.input));
    const double gain = c.thresholdDb == 0.0 ? 1.0 : SteadyGain(c.input, steady);
    const double envelope = c.thresholdDb == 0.0 ? 0.0 : SteadyEnvelope(c.input, steady);
    const OutputRange expected = SteadyCharacterRange(c.input, gain, envelope, character);
    EXPECT_NEAR(out.left.back(), expected.Middle(), expected.HalfWidth() + 1e-9);
    EXPECT_NEAR(out.right.back(), expected.Middle(), expected.HalfWidth() + 1e-9);
  }
}

TEST(CharacterStage, TubeBandsFollowEachChannelsReadoutAndMode) {
  // Independent channels, L triode and R pentode, a steady 20 dB threshold case: the readout settles at the gain
  // change in dB, and each channel's bands sit at smoothstep((readout + 16) / 16) between the low ends of its
  // mode's ranges (the rates' positions are at their floor at 48 kHz).
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  SetBoth(h, LThreshold, RThreshold, steady.thresholdDb);
  SetBoth(h, LAttack, RAttack, steady.attackMs);
  SetBoth(h, LRelease, RRelease, steady.releaseMs);
  h.params[ChannelLink] = 1;
  h.params[LTriodePentode] = 0;
  h.params[RTriodePentode] = 1;
  const double x = 0.5;
  h.Run(ConstantSignals(3 * 48000, x, x));
  const double readout = 20.0 * std::log10(SteadyGain(x, steady));
  ASSERT_NEAR(h.Readout(0), readout, 1e-5);
  const double t = (readout + 16.0) / 16.0;
  const double weight = t * t * (3.0 - 2.0 * t);
  struct Band {
    double lower, upper, q, wideQ;
  };
  const Band bands[] = {{843.0, 1861.0, 0.23, 0.04}, {376.0, 2023.0, 0.77, 0.06}};
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    const Band& b = bands[ch];
    const double centre = b.lower + weight * (b.upper - b.lower);
    ExpectBand(ChannelFilter(h.State().character.tube.band, ch), centre, b.q, 48000.0);
    ExpectBand(ChannelFilter(h.State().character.tube.wideBand, ch), centre, b.wideQ, 48000.0);
  }
}

TEST(VariGainStage, ZeroSkipsTheStageButDesignsItsBands) {
  // The bands take the last channel's mode (R pentode, channels independent): upper range 1011 Hz, Q 0.57,
  // where a readout of 0 or below puts them.
  EngineHarness h;
  SetBoth(h, LThreshold, RThreshold, 20.0);
  h.params[ChannelLink] = 1;
  h.params[LTriodePentode] = 0;
  h.params[RTriodePentode] = 1;
  h.params[VariGain] = 0;
  const Signals in = ProgramSignals(4800, 48000.0);
  h.Run(in);
  const EngineState& s = h.State();
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    ASSERT_LT(h.Readout(ch), 0.0);
    const BiquadSlot band = ChannelFilter(s.vari.band, ch);
    ExpectBand(band, 1011.0, 0.57, 48000.0);
    EXPECT_EQ(band.b1, 0.0);
    EXPECT_EQ(band.z1, 1e-15);  // never run since the reset
    EXPECT_EQ(band.z2, 1e-15);
  }
  EXPECT_EQ(s.vari.saturation.previousInput[0], 0.0);
  EXPECT_EQ(s.vari.saturation.previousInput[1], 0.0);
  EXPECT_EQ(s.vari.sideBand.z1, 1e-15);
  EXPECT_EQ(s.vari.harmonicSmoother, 1e-15);

  h.params[VariGain] = 1;  // 0.01 + 1e-15: the stage runs
  h.Run(in);
  EXPECT_NE(s.vari.band.z1[0], 1e-15);
  EXPECT_NE(s.vari.sideBand.z1, 1e-15);
  EXPECT_NE(s.vari.saturation.previousInput[0], 0.0);
  EXPECT_NE(s.vari.saturation.previousInput[1], 0.0);

  h.params[RTriodePentode] = 0;  // the last channel turns triode: 930 Hz, Q 0.47
  h.Run(in);
  for (int ch = 0; ch < 2; ++ch) {
    ExpectBand(ChannelFilter(s.vari.band, ch), 930.0, 0.47, 48000.0);
  }
}

TEST(CharacterStage, DifferenceHighPassIsDesignedForTwiceTheRateBelow88200Hz) {
  for (const double rate : {48000.0, 88200.0, 96000.0}) {
    EngineHarness h(rate);
    h.SetUpOnly();
    const double designRate = rate < 88200.0 ? 2.0 * rate : rate;
    const double k = std::tan(std::numbers::pi * static_cast<double>(static_cast<float>(9274.0 / designRate)));
    const double n = 1.0 / (1.0 + k / 0.5071 + k * k);
    const BiquadSlot slot = ChannelFilter(h.State().character.filters.reductionHighPass9274, 0);
    EXPECT_NEAR(slot.b0, n, 1e-15) << rate;
    EXPECT_NEAR(slot.a1, 2.0 * (k * k - 1.0) * n, 1e-15) << rate;
    EXPECT_NEAR(slot.a2, (1.0 - k / 0.5071 + k * k) * n, 1e-15) << rate;
  }
}

TEST(CharacterStage, ResetClearsFiltersAndSmoothersButKeepsTheSaturationState) {
  EngineHarness h;
  SetBoth(h, LThreshold, RThreshold, 15.0);
  h.params[VariGain] = 100;
  h.params[MuDiff] = 100;
  h.Run(ProgramSignals(4800, 48000.0));
  const EngineState& s = h.State();
  const TanhAdaaLanes saturation = s.vari.saturation;
  const Lanes history = s.character.history;
  const double shape = s.character.trackerShape[0];
  ASSERT_NE(saturation.previousSlope[0], 0.0);
  ASSERT_NE(s.character.trackerLevel[0], 1e-15);

  h.engine->Reset(48000.0, 2);
  EXPECT_EQ(s.vari.sideBand.z1, 1e-15);
  EXPECT_EQ(s.vari.sideBand.z2, 1e-15);
  EXPECT_EQ(s.vari.harmonicSmoother, 1e-15);
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    const CharacterStage& c = s.character;
    for (const Biquad<Lanes>* filter :
         {&c.tube.band, &c.tube.wideBand, &s.vari.band, &c.filters.harmonicHighPass2, &c.filters.dryHighPass6509}) {
      EXPECT_EQ(filter->z1[ch], 1e-15);
      EXPECT_EQ(filter->z2[ch], 1e-15);
    }
    for (const Lanes smoother : {c.harmonicSmoother, c.detectorLevelSmoother, c.historySmoother}) {
      EXPECT_EQ(smoother[ch], 1e-15);
    }
    EXPECT_EQ(c.trackerLevel[ch], 1e-15);
    const TanhAdaaLanes& kept = s.vari.saturation;
    EXPECT_EQ(kept.previousInput[ch], saturation.previousInput[ch]);
    EXPECT_EQ(kept.olderInput[ch], saturation.olderInput[ch]);
    EXPECT_EQ(kept.currentIntegral[ch], saturation.currentIntegral[ch]);
    EXPECT_EQ(kept.previousIntegral[ch], saturation.previousIntegral[ch]);
    EXPECT_EQ(kept.previousSlope[ch], saturation.previousSlope[ch]);
    EXPECT_EQ(c.history[ch], history[ch]);
  }
  EXPECT_EQ(s.character.trackerShape[0], shape);
}

TEST(CharacterStage, SlowTrackerFollowsALoudDifferenceAsWritten) {
  // +50 dBFS after the input gain, compressed from -20 dB: the gain computer takes away about 300 per sample.
  // The tracker's level and shape follow q = k q + r M, p = parabola(k p + r |q|) exactly, M being input minus
  // gain computer output (here input minus feedback key, the same product), r = single(2 / (rate 1460)).
  const double rate = 48000.0;
  EngineHarness h(rate, DefaultParamValues());
  SetBoth(h, LThreshold, RThreshold, 20.0);
  h.params[InputGain] = 16.0;
  const double amplitude = DbToAmplitude(34.0);
  const double r = static_cast<double>(static_cast<float>(2.0 / (rate * 1460.0)));
  const double k = 1.0 - r;
  const double pi = std::numbers::pi;
  double level[2] = {1e-15, 1e-15};
  double shape[2] = {1e-15, 1e-15};
  double largest = 0.0;
  for (int n = 0; n < 4800; ++n) {
    const double tone = std::sin(2.0 * pi * 200.0 * n / rate);
    h.Run(ConstantSignals(1, amplitude * (0.8 + 0.2 * tone), amplitude * tone));
    const EngineState& s = h.State();
    for (int ch = 0; ch < 2; ++ch) {
      const double taken = s.signals.gainedInput[ch] - s.gain.feedbackKey[ch];
      largest = std::max(largest, std::fabs(taken));
      level[ch] = k * level[ch] + r * taken;
      shape[ch] = k * shape[ch] + r * std::fabs(level[ch]);
      shape[ch] = std::fabs(shape[ch]) * (-4.0 / (pi * pi)) * shape[ch] + 4.0 / pi * shape[ch];
      ASSERT_EQ(s.character.trackerLevel[ch], level[ch]) << "channel " << ch << ", sample " << n;
      ASSERT_EQ(s.character.trackerShape[ch], shape[ch]) << "channel " << ch << ", sample " << n;
    }
  }
  EXPECT_GT(largest, 250.0);
}

}  // namespace
}  // namespace oxlen::engine::test
