// Single steps of the character network and of the vari-gain saturation on a hand-built state in which every
// filter passes nothing (or passes its input unchanged) unless the test gives it a design, so that the terms
// can be worked out by hand one at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/Character.h"
#include "engine/EngineState.h"
#include "engine/VariGain.h"

namespace oxlen::engine {
namespace {

constexpr BiquadSlot kSilent{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
constexpr BiquadSlot kPassThrough{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

// A filter of both channels set to one design.
void SetFilter(Biquad<Lanes>& filter, const BiquadSlot& design) {
  filter = {design.b0, design.b1, design.b2, design.a1, design.a2, design.z1, design.z2};
}

// Every filter of the character stage set to one design.
void SetCharacterFilters(CharacterStage& stage, const BiquadSlot& design) {
  SetFilter(stage.tube.band, design);
  SetFilter(stage.tube.wideBand, design);
  for (const auto& row : kCharacterFilterDesigns) {
    SetFilter(stage.filters.*row.filter, design);
  }
}

// Every filter silent, the slow tracker standing still, no envelope.
EngineState IsolatedState(double sampleRate) {
  EngineState s;
  s.engineSampleRate = static_cast<float>(sampleRate);
  s.channelCount = 2;
  SetCharacterFilters(s.character, kSilent);
  s.detector.level = 0.0;
  SetFilter(s.vari.band, kSilent);
  s.vari.sideBand = kSilent;
  s.slowTrackerRate = 0.0;
  s.slowTrackerRetain = 1.0;
  return s;
}

// The network of both channels on the signals and detector values held in the state, as the engine runs it.
void RunNetwork(EngineState& s, const BlockValues& b, double readoutDb, double readoutWeight) {
  const CharacterInputs in{s.signals.gainedInput,      s.signals.dry, s.detector.level,
                           s.detector.previousAverage, readoutDb,     readoutWeight};
  s.signals.work =
      RunCharacterNetwork(s.character, s.signals.work, in, CharacterLanesFor(b.channels, 2), b,
                          static_cast<double>(s.engineSampleRate), {s.slowTrackerRate, s.slowTrackerRetain});
}

// The vari-gain stage on the channels' working samples, as the engine runs it.
void RunVari(EngineState& s, const BlockValues& b, const Lanes& readoutsDb) {
  const VariBandConstants& constants = kVariBandConstants[TubeRow(b.channels[1].tubeMode)];
  RunVariGainStage(s.vari, s.character.filters, s.signals.work, b, constants, VariBandRangeFor(constants, b.channels),
                   readoutsDb, static_cast<double>(s.engineSampleRate));
}

// "Vari Gain" 0, 0 dB wet gain, rate weight 1, and the slope term switched off (its rate factor 0).
BlockValues IsolatedBlock() {
  BlockValues b;
  for (ChannelSettings& c : b.channels) {
    c.wetGain = 1.0;
    c.tubeMode = 0;
  }
  b.variAmount = 1e-15;
  b.variCurve = 0.0F;
  b.muDiff = 1e-15;
  b.rateWeight = 1.0;
  b.sampleRateNormFactor = 0.0;
  return b;
}

// Transposed direct form II with the engine's 1e-15 guard terms.
struct ReferenceBiquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0.0;
  double z2 = 0.0;
  double Run(double x) {
    const double y = b0 * x + z1 + 1e-15;
    z1 = b1 * x + z2 - a1 * y + 1e-15;
    z2 = b2 * x - a2 * y + 1e-15;
    return y;
  }
};

// The bilinear high-pass section for K = tan(pi f / fs).
ReferenceBiquad HighPass(double k, double q) {
  const double n = 1.0 / (1.0 + k / q + k * k);
  return {n, -2.0 * n, n, 2.0 * (k * k - 1.0) * n, (1.0 - k / q + k * k) * n};
}

TEST(CharacterNetwork, DifferenceHighPassRunsTwiceAndHalvesBelow88200Hz) {
  for (const double rate : {44100.0, 48000.0, 88199.0, 88200.0, 96000.0}) {
    const bool twice = rate < 88200.0;
    EngineState state = IsolatedState(rate);
    const BlockValues block = IsolatedBlock();
    ReferenceBiquad reference = HighPass(std::tan(std::numbers::pi * 9274.0 / (twice ? 2.0 * rate : rate)), 0.5071);
    Biquad<Lanes>& slot = state.character.filters.reductionHighPass9274;
    SetFilter(slot, {reference.b0, reference.b1, reference.b2, reference.a1, reference.a2, 0.0, 0.0});
    for (int n = 0; n < 64; ++n) {
      // With the gain computer's output at 0 the difference M is the input itself; with all other filters
      // silent the network's result is 0.4 times the high-passed term.
      const double m = 0.7 * std::sin(0.9 * n) + 0.2;
      state.signals.gainedInput = m;
      state.signals.work = 0.0;
      state.signals.dry = 0.0;
      RunNetwork(state, block, 0.0, 0.0);
      double expected = reference.Run(m);
      if (twice) {
        expected = reference.Run(m) * 0.5;
      }
      for (int ch = 0; ch < 2; ++ch) {
        ASSERT_NEAR(state.signals.work[ch], 0.4 * expected, 1e-13) << rate << " Hz, sample " << n;
        ASSERT_NEAR(slot.z1[ch], reference.z1, 1e-15);
        ASSERT_NEAR(slot.z2[ch], reference.z2, 1e-15);
      }
    }
  }
}

// With every filter of the network passing its input unchanged the network is a function of its inputs alone;
// worked out here step by step with the weights of each step, so that every constant and every connection shows.
TEST(CharacterNetwork, WithTransparentFiltersFollowsEveryStep) {
  struct Tube {
    int mode;
    double cosineFactor, highPassFactor, lowBandFactor;
  };
  const Tube triode{0, 1.13, 0.00348, 0.229};
  const Tube pentode{1, 0.47, 0.00888, -0.101};
  // Each channel in its own mode, then the other way round.
  for (const auto& [first, second] : {std::pair{triode, pentode}, std::pair{pentode, triode}}) {
    SCOPED_TRACE(first.mode);
    EngineState state = IsolatedState(48000.0);
    CharacterStage& stage = state.character;
    SetCharacterFilters(stage, kPassThrough);
    // The three bands of the dry difference get gains of their own, so that each one's weight shows.
    stage.filters.dryBand1034.b0 = 0.5;
    stage.filters.dryBand2981.b0 = 2.0;
    stage.filters.dryHighPass6509.b0 = 3.0;
    BlockValues block = IsolatedBlock();
    block.channels[0].tubeMode = first.mode;
    block.channels[1].tubeMode = second.mode;
    block.channels[0].wetGain = 1.3;
    block.channels[1].wetGain = 1.3;
    block.variAmount = 0.6;
    block.variCurve = 0.8F;
    block.muDiff = 0.5;
    block.sampleRateNormFactor = 0.9;
    state.signals.gainedInput = 0.5;
    state.signals.work = 0.3;
    state.signals.dry = 0.45;
    state.detector.level = 0.7;
    state.detector.previousAverage = 0.6;
    stage.history = 0.15;
    stage.trackerLevel = 0.0;  // with rate 0 the tracker gives 0
    stage.trackerShape = 0.0;

    RunNetwork(state, block, -10.0, 0.4);

    const auto worked = [](const Tube& tube) {
      const auto clip = [](double x) { return std::clamp(x - 0.1481495 * x * x * x, -1.0, 1.0); };
      const double curve = static_cast<double>(0.8F);
      const double slow = 0.009999999776482582;
      const double h = 0.2 + 0.6 * 0.15;  // (1.3 - 1) / 1.5 + amount * 0.15
      const double m = 0.2;               // 0.5 - 0.3
      const double q = curve * 0.5 + 0.5;
      double c = (0.5 - 0.5 * 0.25 * curve - 0.5 * 0.07742857284 * curve - m) + q * m * 0.24;
      const double t = 26.9 / 36.9;                    // readout -10 dB in -36.9 .. 0
      c = c - t * m * 0.3 * q * 0.15 + 0.5 * m * 0.4;  // the high-pass term is half of its second run
      const double band = clip(c);
      const double triodeBand = clip((1 - tube.mode) * c) * 0.25;
      const double s = std::sqrt(1.0 - t);
      const double d = (triodeBand + band) * (3 * s * s - 2 * s * s * s);
      c -= d;
      const double g = m - 0.15;
      const double muWeight = 0.5 * 0.9;
      c -= 0.9 * ((1 - muWeight) * t * h * g * 0.25 + muWeight * -0.4 * g);
      const double lo = (tube.mode + 1) * d + c;
      c -= lo * 0.6 * 0.5;
      const double w = lo * 0.5;
      const double k = -std::cos(2 * w) * (1 - slow);
      const double l0 = w * std::cos(w) * std::cos(w);
      c += clip(3 * (l0 * tube.cosineFactor + k * tube.highPassFactor - lo * tube.lowBandFactor)) * 0.5 * 0.6;
      const double e = 0.45 - c;
      const double level = slow * clip(0.6 * 0.6);
      c = (level * 2.0 * e * 0.42903641004 + 3.0 * e * 0.30874906186 * level) - clip(level) * 0.5 * e * 0.16 + c;
      c += c * 0.04500741397 * curve;
      c -= c * 0.08798916064 * curve * 0.4;
      return c;
    };
    EXPECT_NEAR(state.signals.work[0], worked(first), 1e-12);
    EXPECT_NEAR(state.signals.work[1], worked(second), 1e-12);
    EXPECT_NEAR(stage.history[0], 0.2, 1e-14);
    EXPECT_NEAR(stage.history[1], 0.2, 1e-14);
  }
}

struct SlopeCase {
  double muDiff;  // block value: "μ-Diff" / 110
  double rateWeight;
  double rateFactor;  // 1 - sampleRateNorm
};

TEST(CharacterNetwork, SlopeTermAndSlowTracker) {
  const SlopeCase cases[] = {
      {1e-15, 1.0, 1.0},
      {100.0 / 110.0, 1.0, 1.0},
      {50.0 / 110.0, 0.5, 0.75},
  };
  for (const SlopeCase& c : cases) {
    EngineState state = IsolatedState(48000.0);
    BlockValues block = IsolatedBlock();
    block.muDiff = c.muDiff;
    block.rateWeight = c.rateWeight;
    block.sampleRateNormFactor = c.rateFactor;
    block.channels[1].wetGain = 1.75;  // the level weight h: (1.75 - 1) / 1.5 = 0.5
    state.slowTrackerRate = 0.25;
    state.slowTrackerRetain = 0.75;
    // Channel 1's lane.
    state.character.trackerLevel.Set(1, 0.2);
    state.character.trackerShape.Set(1, 0.5);
    state.detector.level.Set(1, 0.8);
    state.character.history.Set(1, 0.1);
    state.signals.gainedInput.Set(1, 1.0);
    state.signals.work.Set(1, 0.625);
    state.signals.dry.Set(1, 0.0);

    RunNetwork(state, block, -18.45, 0.0);  // readout half way down its range: t = 0.5

    // M = 0.375, slope g = (M - 0.1) / rate weight, u = crossfade from t h g / 4 to -0.4 g by 0.9 μ-Diff.
    const double g = 0.275 / c.rateWeight;
    const double weight = c.muDiff * 0.9;
    const double u = (1.0 - weight) * (0.5 * 0.5 * g * 0.25) + weight * (-0.4 * g);
    // Tracker: level 0.75 * 0.2 + 0.25 * 0.375 = 0.24375, times (1 - previous shape 0.5), soft-clipped, times
    // the envelope level 0.8.
    const double v = 0.24375 * 0.5;
    const double expected = 0.625 - c.rateFactor * u + (v - 0.1481495 * v * v * v) * 0.8;
    EXPECT_NEAR(state.signals.work[1], expected, 1e-13) << "μ-Diff weight " << weight;
    // The history kept for the next sample is M smoothed with the weight (rate weight + 1) / 2.
    const double smoothing = (c.rateWeight + 1.0) * 0.5;
    EXPECT_NEAR(state.character.history[1], (1.0 - smoothing) * 1e-15 + smoothing * 0.375, 1e-14);
    EXPECT_NEAR(state.character.trackerLevel[1], 0.24375, 1e-15);
  }
}

TEST(CharacterNetwork, SlowTrackerHearsUpTo1e7AndNeverNotANumber) {
  // At 8 kHz, the lowest rate and so the fastest tracker. After n samples of a constant difference M from a level
  // of 0 the tracker's level is M (1 - (1 - r)^n); a difference beyond 1e7 (140 dB above full scale) counts as
  // 1e7, and one that is not a number as 0. Its shape stays within 0..1.
  const double rate = static_cast<double>(static_cast<float>(2.0 / (8000.0 * 1460.0)));
  struct Case {
    double input, heard;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {316.2, 316.2}, {-80.0, -80.0}, {-1e6, -1e6}, {9.9e6, 9.9e6}, {1e30, 1e7}, {-1e300, -1e7}, {nan, 0.0},
  };
  for (const Case c : cases) {
    EngineState state = IsolatedState(8000.0);
    state.slowTrackerRate = rate;
    state.slowTrackerRetain = 1.0 - rate;
    CharacterStage& stage = state.character;
    stage.trackerLevel = 0.0;
    const BlockValues block = IsolatedBlock();
    const int samples = 20000;
    for (int n = 0; n < samples; ++n) {
      state.signals.gainedInput = c.input;
      state.signals.work = 0.0;
      RunNetwork(state, block, 0.0, 0.0);
    }
    const double level = stage.trackerLevel[0];
    const double shape = stage.trackerShape[0];
    EXPECT_NEAR(level, c.heard * (1.0 - std::pow(1.0 - rate, samples)), 1e-8 * std::abs(level) + 1e-15) << c.input;
    EXPECT_TRUE(shape >= 0.0 && shape <= 1.0) << c.input << ": " << shape;
  }
}

TEST(CharacterNetwork, SlowTrackerSettledAtItsLimitStaysBounded) {
  // The worst the limit allows: the level settled at 1e7 at 8 kHz, then the difference swinging between the
  // extremes. The shape stays within 0..1 and the level within the limit.
  const double rate = static_cast<double>(static_cast<float>(2.0 / (8000.0 * 1460.0)));
  EngineState state = IsolatedState(8000.0);
  state.slowTrackerRate = rate;
  state.slowTrackerRetain = 1.0 - rate;
  CharacterStage& stage = state.character;
  stage.trackerLevel = 1e7;
  const BlockValues block = IsolatedBlock();
  for (int n = 0; n < 100000; ++n) {
    state.signals.gainedInput = (n / 5000) % 2 == 0 ? 1e300 : -std::numeric_limits<double>::max();
    state.signals.work = 0.0;
    RunNetwork(state, block, 0.0, 0.0);
    const double level = stage.trackerLevel[0];
    const double shape = stage.trackerShape[0];
    ASSERT_LE(std::fabs(level), 1e7 * (1.0 + 1e-12)) << n;
    ASSERT_TRUE(shape >= 0.0 && shape <= 1.0) << n << ": " << shape;
  }
}

// x^2 / 2 - x ln 2 + pi^2 / 24 + Li2(-exp(-2x)) / 2, the second antiderivative of tanh for x > 0, with the
// dilogarithm's power series (its argument is small here).
double AntiderivativeBySeries(double x) {
  const double u = -std::exp(-2.0 * x);
  double li2 = 0.0;
  double power = u;
  for (int k = 1; k < 60; ++k) {
    li2 += power / (k * k);
    power *= u;
  }
  const double pi = std::numbers::pi;
  return x * x / 2.0 - x * std::numbers::ln2 + pi * pi / 24.0 + li2 / 2.0;
}

TEST(VariSaturation, OneStepWorkedOutByHand) {
  EngineState state = IsolatedState(48000.0);
  BlockValues block = IsolatedBlock();
  block.variAmount = 1.0;
  block.variCurve = 1.0F;
  SetFilter(state.vari.band, kPassThrough);
  SetFilter(state.character.filters.harmonicHighPass2, kPassThrough);
  state.vari.sideBand = kPassThrough;
  // Equal channels: difference 0, sum 2 w; w chosen so that the sum path's input 2.8 s is 1.
  const double w = 1.0 / 5.6;
  Lanes work{w, w};
  const double levelWeight = 0.75;

  RunVariSaturation(state.vari, state.character.filters, work, block, levelWeight);

  // First step of a fresh instance from 0 with input x: y = 2 F(x) / x^2.
  const double sum = 2.0 * (w + 1e-15);
  const double sumOutput = 2.0 * 0.1525800937949;  // 2 F(1)
  const double sumResidue = sumOutput - sum;
  // Difference path: h = 0, cos(0 - pi) = -1 through the two pass-through stages, less its smoothing by
  // single-precision 0.01; input 3 times that.
  const double x = 3.0 * (-1.0 + 0.009999999776482582);
  const double differenceOutput = 2.0 * -AntiderivativeBySeries(-x) / (x * x);
  const auto clip = [](double v) { return v - 0.1481495 * v * v * v; };
  const double mid = w + clip(sumResidue) * levelWeight * 0.3;
  double side = clip(differenceOutput) * levelWeight * 0.3;
  side = side + side * 0.10874906186;  // the 761 Hz band (here passing everything) of the side
  EXPECT_NEAR(work[0], side + mid, 1e-12);
  EXPECT_NEAR(work[1], mid - side, 1e-12);
  // Lane 1 saturates the sum, lane 0 the difference.
  EXPECT_NEAR(state.vari.saturation.previousInput[1], 1.0, 1e-14);
  EXPECT_NEAR(state.vari.saturation.previousInput[0], x, 1e-13);
}

TEST(VariGainStage, BelowOnePercentOnlyDesignsTheBands) {
  for (const double amount : {1e-15, 0.01, 0.01 + 1e-15}) {
    EngineState state = IsolatedState(48000.0);
    BlockValues block = IsolatedBlock();
    block.variAmount = amount;
    block.variCurve = 1.0F;
    state.signals.work = Lanes(0.3, -0.2);
    RunVari(state, block, Lanes(-3.0, -5.0));
    const bool runs = amount > 0.01;
    EXPECT_EQ(state.signals.work[0] != 0.3, runs) << amount;
    EXPECT_EQ(state.vari.saturation.previousInput[1] != 0.0, runs) << amount;
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_NE(state.vari.band.b0[ch], 0.0);  // designed in every case
      EXPECT_EQ(state.vari.band.b1[ch], 0.0);
    }
  }
}

}  // namespace
}  // namespace oxlen::engine
