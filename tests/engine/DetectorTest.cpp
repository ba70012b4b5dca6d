// Level detector and gain computer: steady states of constant inputs worked out from the envelope's fixed
// point, release decay rates from the envelope recursion, linking, and the noise draws per frame.
//
// The gain is checked where the gain computer leaves it, and the settled output through the character
// network's result for a constant input (CharacterSteadyState.h); the defaults use the pentode mode and
// "Vari Gain" 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/engine/CharacterSteadyState.h"
#include "tests/engine/EngineHarness.h"
#include "tests/engine/SteadyState.h"

namespace oxlen::engine::test {
namespace {

struct GainCase {
  double input;
  SteadyCase steady;
  int setting;  // "OverSampling"
};

// The output settles where the character network puts a constant gained input after the given time, in the
// defaults' mode; attackMs bounds the time the detector takes to settle.
void ExpectSettledOutput(double output, double gained, double gain, double envelope, double seconds,
                         double sampleRate = 48000.0, double attackMs = 1.0) {
  const double settle = 0.05 + 10.0 * attackMs / 1000.0;
  const OutputRange range =
      SteadyCharacterRange(gained, gain, envelope, CharacterCase{1, 0.0, seconds, sampleRate, settle});
  EXPECT_NEAR(output, range.Middle(), range.HalfWidth() + 1e-9);
}

void ApplySteadyCase(EngineHarness& h, const SteadyCase& c, int setting) {
  for (ParamIndex p : {LThreshold, RThreshold}) {
    h.params[p] = c.thresholdDb;
  }
  for (ParamIndex p : {LAttack, RAttack}) {
    h.params[p] = c.attackMs;
  }
  for (ParamIndex p : {LRelease, RRelease}) {
    h.params[p] = c.releaseMs;
  }
  h.params[OverSampling] = setting;
}

TEST(Detector, ConstantInputSettlesAtTheWorkedOutGain) {
  const int subStepsOf[] = {2, 4, 8, 12, 16};
  const GainCase cases[] = {
      {0.5, {20.0, 1.0, 100.0, 2, 48000.0}, 0},  {0.5, {20.0, 1.0, 100.0, 16, 48000.0}, 4},
      {0.5, {20.0, 1.0, 100.0, 12, 48000.0}, 3}, {0.9, {10.0, 5.0, 300.0, 4, 48000.0}, 1},
      {0.25, {20.0, 1.0, 100.0, 8, 48000.0}, 2}, {0.3, {30.0, 0.2, 2000.0, 2, 44100.0}, 0},
      {0.9, {12.0, 40.0, 100.0, 2, 96000.0}, 0},
  };
  for (const GainCase& c : cases) {
    ASSERT_EQ(subStepsOf[c.setting], c.steady.subSteps);
    EngineHarness h(c.steady.sampleRate);
    ApplySteadyCase(h, c.steady, c.setting);
    const int frames = static_cast<int>(3 * c.steady.sampleRate);
    const Outputs out = h.Run(ConstantSignals(frames, c.input, c.input));
    const double gain = SteadyGain(c.input, c.steady);
    SCOPED_TRACE(testing::Message() << "input " << c.input << " threshold -" << c.steady.thresholdDb << " dB, setting "
                                    << c.setting << ", " << c.steady.sampleRate << " Hz");
    EXPECT_LT(gain, 0.95);  // the case does compress
    EXPECT_NEAR(h.AppliedGain(0), gain, 1e-6 * gain);
    EXPECT_NEAR(h.AppliedGain(1), gain, 1e-6 * gain);
    for (const std::vector<double>* channel : {&out.left, &out.right}) {
      ExpectSettledOutput(channel->back(), c.input, gain, SteadyEnvelope(c.input, c.steady),
                          frames / c.steady.sampleRate, c.steady.sampleRate, c.steady.attackMs);
    }
  }
}

TEST(Detector, InputGainAndCalibrationScaleTheDetectorLevel) {
  // +6 dB input gain and +4 dB calibration: the detector hears x * 2 / 1.58, the output is x * 2 * gain.
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  ApplySteadyCase(h, steady, 0);
  h.params[InputGain] = 6;
  h.params[LevelCalibration] = 4;
  const double x = 0.4;
  const Outputs out = h.Run(ConstantSignals(96000, x, x));
  const double gained = x * DbToAmplitude(6);
  const double heard = gained * DbToAmplitude(-4);
  const double gain = SteadyGain(heard, steady);
  EXPECT_NEAR(h.AppliedGain(0), gain, 1e-6 * gain);
  ExpectSettledOutput(out.left.back(), gained, gain, SteadyEnvelope(heard, steady), 2.0);
}

TEST(Detector, FeedbackDetectorSettlesWhereItHearsItsOwnOutput) {
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  ApplySteadyCase(h, steady, 0);
  h.params[LFeedBack] = 0;
  const double x = 0.8;
  const Outputs out = h.Run(ConstantSignals(144000, x, x));
  const double gain = SteadyFeedbackGain(x, steady);
  EXPECT_NEAR(h.AppliedGain(0), gain, 1e-6 * gain);
  ExpectSettledOutput(out.left.back(), x, gain, SteadyEnvelope(x * gain, steady), 3.0);
  // Its gain reduction is smaller than the feed-forward detector's for the same input.
  EXPECT_GT(gain, SteadyGain(x, steady));
}

TEST(Detector, ThresholdZeroNeverReduces) {
  EngineHarness h;
  h.params[LAttack] = 0.2;
  Signals in(9600);
  in[kMainLeft] = Sine(9600, 0.99, 100.0, 48000.0);
  in[kMainRight] = Sine(9600, -0.99, 3000.0, 48000.0);
  const Outputs out = h.Run(in);
  // Without reduction and with "Vari Gain" 0 the character network passes the signal, but for the offsets of
  // its filters' 1e-15 guard terms.
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_NEAR(out.left[i], in[kMainLeft][i], 1e-12) << i;
    ASSERT_NEAR(out.right[i], in[kMainRight][i], 1e-12) << i;
  }
}

TEST(Detector, LinkedChannelsShareTheAveragedEnvelope) {
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  ApplySteadyCase(h, steady, 0);
  h.params[RThreshold] = 3;  // unused while linked: channel 1 takes the L settings
  const Outputs out = h.Run(ConstantSignals(144000, 0.6, 0.2));
  const double envelope = 0.5 * (SteadyEnvelope(0.6, steady) + SteadyEnvelope(0.2, steady));
  const double gain = GainForEnvelope(envelope, steady);
  EXPECT_NEAR(h.AppliedGain(0), gain, 1e-6);
  EXPECT_NEAR(h.AppliedGain(1), gain, 1e-6);
  ExpectSettledOutput(out.left.back(), 0.6, gain, envelope, 3.0);
  ExpectSettledOutput(out.right.back(), 0.2, gain, envelope, 3.0);
}

TEST(Detector, IndependentChannelsUseTheirOwnSettings) {
  const SteadyCase left{20.0, 1.0, 100.0, 2, 48000.0};
  const SteadyCase right{12.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  ApplySteadyCase(h, left, 0);
  h.params[ChannelLink] = 1;
  h.params[RThreshold] = right.thresholdDb;
  const Outputs out = h.Run(ConstantSignals(144000, 0.6, 0.6));
  int ch = 0;
  for (const SteadyCase& side : {left, right}) {
    const double gain = SteadyGain(0.6, side);
    EXPECT_NEAR(h.AppliedGain(ch), gain, 1e-6);
    ExpectSettledOutput((ch == 0 ? out.left : out.right).back(), 0.6, gain, SteadyEnvelope(0.6, side), 3.0);
    ++ch;
  }
}

TEST(Detector, GainComputerAveragesOverTheInterpolatedSubSteps) {
  // During an attack the envelope moves from sample to sample. The gain of a sample is the mean over the F
  // sub-steps k of 1 / (1 + level), where the level runs from the midpoint of the previous and the current
  // envelope along the slope, plus a circular ramp term weighted by the oversampling gain.
  const double rampGains[] = {1.1547, 0.74196552, 0.66994188, 0.65144, 0.643};
  const int subStepsOf[] = {2, 4, 8, 12, 16};
  for (int setting : {0, 2, 4}) {
    EngineHarness h;
    h.params[LThreshold] = 20;
    h.params[LAttack] = 1;
    h.params[ChannelLink] = 1;
    h.params[OverSampling] = setting;
    h.Run(ConstantSignals(100, 0.0, 0.0));
    const int f = subStepsOf[setting];
    const double o = 1.0 / f;
    const double x = 0.9;
    for (int n = 0; n < 300; ++n) {
      const double previous = h.State().detector.level[0];
      h.Run(ConstantSignals(1, x, x));
      const double current = h.State().detector.level[0];
      const double slope = (current - previous) * o;
      const double mid = 0.5 * (previous + current);
      double sum = 0;
      for (int k = 0; k < f; ++k) {
        const double position = k * o;
        sum += 1.0 / (std::sqrt((2.0 - position) * position) * slope * rampGains[setting] + slope * k + mid + 1.0);
      }
      const double gain = sum * o;
      const double pulled = gain + (1.0 - gain) * SmoothStep(gain + 0.1);
      ASSERT_NEAR(h.AppliedGain(0), pulled, 1e-12) << "setting " << setting << ", sample " << n;
    }
    EXPECT_GT(h.State().detector.level[0], 0.5);
  }
}

TEST(Detector, EnvelopeFollowsTheInterpolatedLevelInSubSteps) {
  // Per sample the envelope runs F sub-steps: the level moves from the midpoint of the previous and the
  // current follower average along the slope (plus the circular ramp term), is averaged with the previous
  // sub-step's level, and pulls the envelope toward 1 + its value in dB with the attack step, weighted by the
  // smoothstep of the level; otherwise the envelope falls by the release step. Each new envelope value is
  // averaged with the previous sub-step's before it is stored. The envelope level is the mean over the sample.
  const double rampGains[] = {1.1547, 0.74196552, 0.66994188, 0.65144, 0.643};
  const int subStepsOf[] = {2, 4, 8, 12, 16};
  for (int setting : {0, 4}) {
    EngineHarness h;
    h.params[LThreshold] = 20;
    h.params[LAttack] = 2;
    h.params[LRelease] = 100;
    h.params[ChannelLink] = 1;
    h.params[OverSampling] = setting;
    const std::vector<double> tone = Sine(500, 0.9, 1000.0, 48000.0);
    h.Run(ConstantSignals(100, 0.0, 0.0));
    const int f = subStepsOf[setting];
    const double o = 1.0 / f;
    const double ev = h.Block().channels[0].attackStep;
    const double ep = h.Block().channels[0].releaseStep;
    for (int n = 0; n < 400; ++n) {
      const EngineState& s = h.State();
      const LevelDetector& d = s.detector;
      const double previousAverage = d.previousAverage[0];
      double envelope = d.envelope[0];
      double previousLevel = d.levelAverager[0];
      double previousTarget = d.envelopeAverager[0];
      const double x = tone[static_cast<std::size_t>(n)];
      h.Run(ConstantSignals(1, x, x));
      const double average = d.previousAverage[0];
      const double slope = (average - previousAverage) * o;
      const double mid = 0.5 * (previousAverage + average);
      double sum = 0;
      for (int l = 0; l < f; ++l) {
        const double position = l * o;
        const double ramp = std::sqrt((2.0 - position) * position);
        const double raw = std::fabs(ramp * slope * rampGains[setting] + slope * l + mid);
        const double level = 0.5 * (raw + previousLevel);
        previousLevel = raw;
        const double levelDb = 20.0 * std::log10(level + 1.0);
        const double release = (1.0 - ep) * envelope;
        const double attack = (1.0 - ev) * envelope + (levelDb + 1.0) * ev;
        const double target = release + (attack - release) * SmoothStep(level);
        envelope = 0.5 * (target + previousTarget);
        previousTarget = target;
        sum += envelope;
      }
      ASSERT_NEAR(d.level[0], sum * o, 1e-12 * (sum * o + 1e-3)) << "setting " << setting << ", sample " << n;
    }
    EXPECT_GT(h.State().detector.level[0], 0.1);
  }
}

TEST(Detector, MuDiffDeepensTheReduction) {
  const auto settle = [](double muDiff) {
    EngineHarness h;
    h.params[LThreshold] = 20;
    h.params[LAttack] = 1;
    h.params[MuDiff] = muDiff;
    return h.Run(ConstantSignals(48000, 0.5, 0.5)).left.back();
  };
  EXPECT_LT(settle(100.0), 0.99 * settle(0.0));
}

// One frame of the level follower of channel 0, worked out from the state before the frame with the products
// grouped left to right as the formulas read: the change c enters as (c rateWeight) o, not c (rateWeight o).
struct FollowerReference {
  double o, rateWeight, followCoefficient, settleCoefficient, noiseWeight, muWeight, rateFactor, threshold;

  // The one-pole smoother, 1e-15 added to the input's share.
  static double Smooth(double& state, double x, double c) {
    state = (1.0 - c) * state + (c * x + 1e-15);
    return state + 1e-15;
  }
  static double Clamped(double v) { return v > 1.0 ? 1.0 : (v < 0.0 ? 1e-15 : v); }
  static double UnitWeight(double t) {
    const double c = std::clamp(t, 0.0, 1.0);
    return (1.0 - (c - 1.0) * (c - 1.0)) * c + c * c * (1.0 - c);
  }

  // Channel 0's follower cells.
  struct Cells {
    double previousInput, lastSubStepInput, changeSmoother, follower, followerAverage, ratioSmoother, deadZoneAverager;
  };
  static Cells ChannelZero(const LevelDetector& d) {
    return {d.previousInput[0],   d.lastSubStepInput[0], d.changeSmoother[0],  d.follower[0],
            d.followerAverage[0], d.ratioSmoother[0],    d.deadZoneAverager[0]};
  }

  // Runs the F sub-steps on the cells before the frame, drawing from `noise`; returns o times the sum of the
  // dead-zone averages and leaves the follower's cells in `d0`.
  double Run(Cells& d0, NoiseState& noise, double x1, int factor) const {
    double sum = 1e-15;
    const double x0 = d0.previousInput;
    for (int l = 0; l < factor; ++l) {
      const double bit = static_cast<double>((NextNoiseWord(noise) % 44100U) / 22050U);
      const double jitter = (1.0 - noiseWeight) * 1.0 + noiseWeight * ((1.0 - bit) * 0.7 + bit * 1.3);
      const double p = l * o;
      const double x = UnitWeight((1.0 - p) * jitter) * x1 + UnitWeight(p * jitter) * x0;
      const double previous = d0.lastSubStepInput;
      d0.lastSubStepInput = x;
      const double c = x > previous ? x - previous : (previous > x ? previous - x : 1e-15);
      const double f5 = Smooth(d0.changeSmoother, c * rateWeight * o, (rateWeight * o + 1.0) * 0.5);
      double f0 = Smooth(d0.follower, f5, followCoefficient);
      const double z = d0.follower;
      if (!(f5 > z)) {
        f0 = (1.0 - settleCoefficient) * z + settleCoefficient * f0;
      }
      d0.follower = f0;
      const double f1 = Smooth(d0.followerAverage, f0, o);
      d0.follower = f1;
      const double u = f1 - z == 0.0 ? 1e-15 : Clamped((f5 - z) / (f1 - z));
      const double f2 = Smooth(d0.ratioSmoother, u, o);
      const double v = f5 + f2 * x;
      const double floor = static_cast<double>(1e-7F);
      const double position = Clamped((v - floor) / (static_cast<double>(3e-4F) - floor));
      double d = std::clamp(position - position * 0.1481495 * position * position, -1.0, 1.0);
      d = d > 1.0 ? 1.0 : (d < 0.0 ? 1e-15 : d);
      const double d2 = d * d;
      const double e = (1.0 - 3.0 * d2 + 2.0 * (d2 * d)) * 1.0 + (3.0 * d2 - 2.0 * (d2 * d)) * v;
      const double shaped = x * ((e + 1.0) * muWeight + (1.0 - muWeight)) * rateFactor;
      double dead = 1e-15;
      if (shaped > 0.0) {
        dead = shaped - threshold < 0.0 ? 1e-15 : shaped - threshold;
      } else if (shaped < 0.0) {
        dead = shaped + threshold > 0.0 ? 1e-15 : shaped + threshold;
      }
      const double older = d0.deadZoneAverager;
      d0.deadZoneAverager = 0.0 * older + 1.0 * dead;
      sum += (dead - (dead - older) * 0.5) * 1.2;
    }
    return o * sum;
  }
};

TEST(Detector, LevelFollowerGroupsItsProductsAsWritten) {
  // 96 kHz (rate weight 44100 / 96000), 12 sub-steps and "μ-Diff" above 0: the cases where the grouping of the
  // change's weights reaches the last bit.
  const double rate = 96000.0;
  const int factor = 12;
  const double muDiff = 60.0;
  const double thresholdDb = 20.0;
  EngineHarness h(rate, DefaultParamValues());
  h.params[LThreshold] = thresholdDb;
  h.params[MuDiff] = muDiff;
  h.params[OverSampling] = 3;
  h.params[ChannelLink] = 1;

  const double thresholdGain = std::exp(-thresholdDb * 0.1151292546497) + 1e-15;
  const double thresholdWeight =
      FollowerReference::Clamped((thresholdGain - 0.015848931924611134) / 0.001933862175778095);
  const double noise = h.params[NoiseAmount];
  const double norm = static_cast<double>(static_cast<float>((rate - 44100.0) / 723900.0));
  const FollowerReference reference{
      1.0 / factor,
      1.0 / (rate * (1.0 / 44100.0)),
      static_cast<double>(static_cast<float>(2.0 / rate * 330.0 / factor)),
      static_cast<double>(static_cast<float>(2.0 / rate * 400.0 / factor)),
      noise * noise + 1e-15,
      std::min(1.0, (muDiff / 110.0 + 1e-15) * 0.4),
      static_cast<double>(1.0F - static_cast<float>(norm)),
      (1.0 - thresholdWeight) * 0.0 + thresholdWeight * thresholdGain,
  };

  const std::vector<double> tone = Sine(3000, 0.8, 700.0, rate);
  int moves = 0;
  for (std::size_t n = 0; n < tone.size(); ++n) {
    FollowerReference::Cells worked = FollowerReference::ChannelZero(h.State().detector);
    const double previousAverage = h.State().detector.previousAverage[0];
    NoiseState generator = h.State().noiseRngState;  // channel 0's follower draws first
    h.Run(ConstantSignals(1, tone[n], 0.0));
    const FollowerReference::Cells d = FollowerReference::ChannelZero(h.State().detector);
    const double average = reference.Run(worked, generator, d.previousInput, factor);
    // The change's smoother exactly; the follower's chain is worked out by the engine as one product and one sum
    // per sub-step (the same value up to the rounding of the regrouped sums), and what follows it with it.
    const auto close = [](double a, double b) { return std::fabs(a - b) <= 1e-13 * std::fabs(b) + 2e-15; };
    ASSERT_EQ(d.changeSmoother, worked.changeSmoother) << "sample " << n;
    if (n == 0) {
      continue;  // the reset leaves follower and average both at 1e-15, where the chain has the one a 1e-15 above
    }
    ASSERT_PRED2(close, d.follower, worked.follower) << "sample " << n;
    ASSERT_PRED2(close, d.followerAverage, worked.followerAverage) << "sample " << n;
    ASSERT_PRED2(close, d.ratioSmoother, worked.ratioSmoother) << "sample " << n;
    ASSERT_PRED2(close, d.deadZoneAverager, worked.deadZoneAverager) << n;
    ASSERT_PRED2(close, h.State().detector.previousAverage[0], average) << "sample " << n;
    moves += average != previousAverage ? 1 : 0;
  }
  EXPECT_GT(moves, 1000);                       // the follower's average moves
  EXPECT_GT(h.State().detector.level[0], 0.5);  // above the threshold: the tone is being compressed
}

// The dominant root of E[n+1] = (1 - ep) (E[n] + E[n-1]) / 2, the envelope's recursion without attack: the
// envelope is averaged over two sub-steps before it is stored.
double ReleaseRoot(double ep) {
  const double r = 1.0 - ep;
  return (r / 2.0 + std::sqrt(r * r / 4.0 + 2.0 * r)) / 2.0;
}

struct ReleaseCase {
  const char* name;
  int autoRelease;
  int syncRelease;
  double tempo;
  double releaseMs;
  double releaseSeconds;  // the time that the per-sub-step release step stands for
};

TEST(Detector, ReleaseDecayManualSyncedAndProgramDependent) {
  const double rate = 48000.0;
  const int subSteps = 4;
  const ReleaseCase cases[] = {
      {"manual 200 ms", 0, 0, 120.0, 200.0, 0.2},
      {"manual 1500 ms", 0, 3, 120.0, 1500.0, 1.5},
      {"1/4 at 120 BPM: a third of a beat", 1, 3, 120.0, 450.0, 1.0 / 6.0},
      {"1/1 at 90 BPM: one beat", 1, 1, 90.0, 450.0, 60.0 / 90.0},
      {"1/32 with tempo 0 read as 1", 1, 6, 0.0, 450.0, 10.0},
      {"BUS below the threshold: the fast rate", 1, 0, 120.0, 450.0, 0.04},
  };
  for (const ReleaseCase& c : cases) {
    EngineHarness h(rate);
    h.params[LThreshold] = 20;
    h.params[LAttack] = 1;
    h.params[LRelease] = c.releaseMs;
    h.params[LAutoRelease] = c.autoRelease;
    h.params[LSyncRelease] = c.syncRelease;
    h.params[OverSampling] = 1;
    h.tempo = c.tempo;
    h.Run(ConstantSignals(9600, 0.9, 0.9));
    h.Run(ConstantSignals(480, 0.0, 0.0));
    const double before = h.State().detector.envelope[0];
    constexpr int kFrames = 960;
    h.Run(ConstantSignals(kFrames, 0.0, 0.0));
    const double after = h.State().detector.envelope[0];
    const double ep = 1.0 / (c.releaseSeconds * rate * subSteps);
    const double expected = std::pow(ReleaseRoot(ep), subSteps * kFrames);
    EXPECT_NEAR(after / before, expected, 1e-5 * expected) << c.name;
  }
}

TEST(Detector, EnvelopeRisesWithTheAttack) {
  // A shorter attack reaches a given envelope sooner.
  double reached[2];
  const double attacks[] = {1.0, 20.0};
  for (int i = 0; i < 2; ++i) {
    EngineHarness h;
    h.params[LThreshold] = 20;
    h.params[LAttack] = attacks[i];
    h.Run(ConstantSignals(480, 0.9, 0.9));
    reached[i] = h.State().detector.level[0];
  }
  EXPECT_GT(reached[0], 3.0 * reached[1]);
}

struct DrawCase {
  const char* name;
  int power, link, leftProcessed, rightProcessed;
  int drawsPerSubStep;  // sub-step loops that run per frame
};

TEST(Detector, NoiseDrawsOnePerSubStepOfEveryLoopThatRuns) {
  const DrawCase cases[] = {
      {"both processed", 1, 1, 1, 1, 6},
      {"channel 0 bypassed", 1, 1, 0, 1, 3},
      {"linked, channel 1 gain computer bypassed", 1, 0, 1, 0, 5},
      {"linked, L bypassed: no detector runs", 1, 0, 0, 1, 1},
      {"power off", 0, 1, 1, 1, 0},
  };
  for (int setting : {0, 3}) {
    for (const DrawCase& c : cases) {
      EngineHarness h(48000.0, DefaultParamValues());
      h.params[Power] = c.power;
      h.params[ChannelLink] = c.link;
      h.params[LBypass] = c.leftProcessed;
      h.params[RBypass] = c.rightProcessed;
      h.params[OverSampling] = setting;
      h.SetUpOnly();
      NoiseState expected = h.State().noiseRngState;
      constexpr int kFrames = 37;
      h.Run(ConstantSignals(kFrames, 0.5, -0.5));
      const int draws = kFrames * c.drawsPerSubStep * h.State().oversamplingFactor;
      for (int i = 0; i < draws; ++i) {
        NextNoiseWord(expected);
      }
      EXPECT_EQ(h.State().noiseRngState, expected) << c.name << ", setting " << setting;
    }
  }
}

TEST(Detector, TimingNoiseChangesTheResultOnlyWhenOn) {
  const auto run = [](double noise) {
    EngineHarness h;
    h.params[LThreshold] = 20;
    h.params[NoiseAmount] = noise;
    Signals in(4800);
    in[kMainLeft] = Sine(4800, 0.8, 200.0, 48000.0);
    in[kMainRight] = in[kMainLeft];
    return h.Run(in).left;
  };
  const std::vector<double> quiet = run(0.0);
  const std::vector<double> noisy = run(1.0);
  double largestDifference = 0;
  for (std::size_t i = 0; i < quiet.size(); ++i) {
    largestDifference = std::max(largestDifference, std::fabs(quiet[i] - noisy[i]));
  }
  EXPECT_GT(largestDifference, 1e-4);
  EXPECT_LT(largestDifference, 0.5);
}

}  // namespace
}  // namespace oxlen::engine::test
