// Block set-up and reset: sub-step counts, sample-rate values, fixed filter designs, per-block rates and the
// channel settings.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "tests/engine/EngineHarness.h"

namespace oxlen::engine::test {
namespace {

// Expected sub-step count and ramp gain for one oversampling setting. The gain is compared
// exactly, so the literals must equal the engine's constants.
struct OversamplingCase {
  int setting;
  int subSteps;
  double rampGain;
};

TEST(BlockSetUp, OversamplingSettingGivesSubStepsAndRampGain) {
  // Settings 0 to 4 give 2, 4, 8, 12 and 16 sub-steps.
  const OversamplingCase cases[] = {
      {0, 2, 1.1547}, {1, 4, 0.74196552}, {2, 8, 0.66994188}, {3, 12, 0.65144}, {4, 16, 0.643},
  };
  EngineHarness h;
  for (const OversamplingCase& c : cases) {
    h.params[OverSampling] = c.setting;
    h.SetUpOnly();
    EXPECT_EQ(h.State().oversamplingFactor, c.subSteps) << c.setting;
    EXPECT_EQ(h.Block().oversamplingGain, c.rampGain) << c.setting;
    // Each sub-step weighs 1 / count: for example, 12 sub-steps give 0.0833.
    EXPECT_DOUBLE_EQ(h.Block().subStepWeight, 1.0 / c.subSteps) << c.setting;
    // Every set-up ends with the rebuild flag cleared.
    EXPECT_FALSE(h.engine->coefficientsDirty.load());
  }
}

TEST(BlockSetUp, SettingOutsideTheListKeepsTheSubSteps) {
  EngineHarness h;
  h.params[OverSampling] = 1;
  h.SetUpOnly();
  h.params[OverSampling] = 7;
  h.SetUpOnly();
  // Setting 7 is not in the list, so the factor stays at 4 from setting 1, while the setting
  // itself is still recorded as the last one seen.
  EXPECT_EQ(h.State().oversamplingFactor, 4);
  EXPECT_EQ(h.State().lastOversamplingSetting, 7);
}

TEST(BlockSetUp, FirstBlockRebuildsEvenWithoutFrames) {
  auto engine = std::make_unique<Engine>();
  // A new engine starts with 8 sub-steps, a sample rate of 0 and the rebuild flag set.
  EXPECT_EQ(engine->State().oversamplingFactor, 8);
  EXPECT_EQ(engine->State().engineSampleRate, 0.0F);
  EXPECT_TRUE(engine->coefficientsDirty.load());
  ParamValues params = QuietParamValues();
  params[OverSampling] = 3;
  std::array<const double*, kInputChannelCount> inputs{};
  std::array<double*, kOutputChannelCount> outputs{};
  // A block of zero frames still runs the set-up, so empty pointer arrays are enough: setting 3
  // gives 12 sub-steps and the rate becomes 48000.
  engine->Process(inputs.data(), outputs.data(), 0, EngineSettingsFrom(params), 48000.0, 120.0, 2);
  EXPECT_EQ(engine->State().oversamplingFactor, 12);
  EXPECT_EQ(engine->State().engineSampleRate, 48000.0F);
  EXPECT_FALSE(engine->coefficientsDirty.load());
}

TEST(BlockSetUp, DirtyFlagFromAnotherThreadRebuildsAtTheNextBlock) {
  EngineHarness h;
  h.params[OverSampling] = 2;
  h.SetUpOnly();
  // Setting the atomic flag stands in for a request from another thread; the next set-up rebuilds
  // and clears it.
  h.engine->coefficientsDirty.store(true);
  h.SetUpOnly();
  EXPECT_FALSE(h.engine->coefficientsDirty.load());
}

struct RateCase {
  double rate;
  double ratio;
  double norm;
};

TEST(BlockSetUp, SampleRateRatioAndNorm) {
  // The ratio is rate / 44100, held at 1 below 44100. The norm rises as (rate - 44100) / 723900,
  // for example 3900 / 723900 at 48000, and is held at 1 at 1 MHz. At 22050 it is 1e-15.
  const RateCase cases[] = {
      {22050.0, 1.0, 1e-15},
      {44100.0, 1.0, 0.0},
      {48000.0, 48000.0 / 44100.0, 3900.0 / 723900.0},
      {96000.0, 2.1768707482993195, 51900.0 / 723900.0},
      {1000000.0, 1000000.0 / 44100.0, 1.0},
  };
  for (const RateCase& c : cases) {
    EngineHarness h(c.rate);
    h.SetUpOnly();
    EXPECT_DOUBLE_EQ(h.State().sampleRateRatio, c.ratio) << c.rate;
    EXPECT_EQ(h.State().sampleRateNorm, static_cast<float>(c.norm)) << c.rate;
    // The per-block rate weight is the reciprocal of the ratio.
    EXPECT_DOUBLE_EQ(h.Block().rateWeight, 1.0 / c.ratio) << c.rate;
  }
}

TEST(BlockSetUp, SampleRateChangeRebuildsTheFilters) {
  EngineHarness h(48000.0);
  h.SetUpOnly();
  // Coefficients are read from lane 0 before the rate change and compared after it.
  const double lowPassAt48k = h.State().character.filters.inputLowPass50.b0[0];
  h.sampleRate = 96000.0;
  h.SetUpOnly();
  EXPECT_NE(h.State().character.filters.inputLowPass50.b0[0], lowPassAt48k);
  EXPECT_EQ(h.State().engineSampleRate, 96000.0F);
}

enum class Kind { LowPass, HighPass, BandPass };
struct FilterCase {
  // Pointer to a member of CharacterFilters, so one table can reach each fixed filter through
  // State().character.filters.
  Biquad<Lanes> CharacterFilters::*filter;
  Kind kind;
  double frequency;
  double q;
};

// Response of a designed slot at a frequency, from its coefficients.
double Magnitude(const BiquadSlot& s, double frequency, double rate) {
  // z here is e^(-jω), the delay of the usual notation, so the coefficients multiply its powers
  // directly. At 0 Hz the result is (b0 + b1 + b2) / (1 + a1 + a2).
  const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
  return std::abs((s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z));
}

TEST(BlockSetUp, FixedFilterDesignsAt48And96Kilohertz) {
  // A bilinear low- or high-pass has |H| = Q at its design frequency, a band-pass |H| = 1.
  using F = CharacterFilters;
  const FilterCase filters[] = {
      {&F::reductionLowPass320, Kind::LowPass, 320, 0.1371},
      {&F::reductionLowPass160, Kind::LowPass, 160, 0.1571},
      {&F::lowBandLowPass2100, Kind::LowPass, 2100, 0.707},
      {&F::reductionHighPass9274, Kind::HighPass, 9274, 0.5071},
      {&F::harmonicHighPass, Kind::HighPass, 80, 0.7071},
      {&F::harmonicHighPass2, Kind::HighPass, 80, 0.7071},
      {&F::inputLowPass50, Kind::LowPass, 50, 0.7071},
      {&F::inputBand60, Kind::BandPass, 60, 0.6},
      {&F::band203, Kind::BandPass, 203, 0.6},
      {&F::band10893, Kind::BandPass, 10893, 0.6},
      {&F::dryBand1034, Kind::BandPass, 1034, 0.6},
      {&F::dryBand2981, Kind::BandPass, 2981, 0.4},
      {&F::dryHighPass6509, Kind::HighPass, 6509, 0.66},
  };
  for (double rate : {48000.0, 96000.0}) {
    EngineHarness h(rate);
    h.SetUpOnly();
    // The vari-gain stage's side band: 761 Hz, Q 0.6.
    EXPECT_NEAR(Magnitude(h.State().vari.sideBand, 761.0, rate), 1.0, 1e-5) << rate;
    // A band-pass passes nothing at 0 Hz.
    EXPECT_LT(Magnitude(h.State().vari.sideBand, 0.0, rate), 1e-9) << rate;
    for (int ch = 0; ch < 2; ++ch) {
      for (const FilterCase& f : filters) {
        // Takes one channel's lane of the two-lane filter as a plain slot.
        const BiquadSlot slot = ChannelFilter(h.State().character.filters.*f.filter, ch);
        // The 9274 Hz high-pass runs twice per sample below 88200 Hz: it is designed for 96000 Hz at 48000.
        const bool twice = f.filter == &F::reductionHighPass9274 && rate < 88200.0;
        const double designRate = twice ? 2.0 * rate : rate;
        const double atDesign = Magnitude(slot, f.frequency, designRate);
        SCOPED_TRACE(testing::Message() << "rate " << rate << " filter at " << f.frequency << " Hz");
        switch (f.kind) {
          case Kind::LowPass:
            EXPECT_NEAR(atDesign, f.q, 1e-5 * f.q);
            // A low-pass passes 0 Hz unchanged.
            EXPECT_NEAR(Magnitude(slot, 0.0, designRate), 1.0, 1e-9);
            break;
          case Kind::HighPass:
            EXPECT_NEAR(atDesign, f.q, 1e-5 * f.q);
            // A high-pass passes half its design rate, the Nyquist frequency, unchanged.
            EXPECT_NEAR(Magnitude(slot, designRate / 2, designRate), 1.0, 1e-9);
            break;
          case Kind::BandPass:
            EXPECT_NEAR(atDesign, 1.0, 1e-5);
            EXPECT_LT(Magnitude(slot, 0.0, designRate), 1e-9);
            break;
        }
      }
    }
  }
}

TEST(BlockSetUp, PerBlockRatesAsTimes) {
  const double rate = 48000.0;
  EngineHarness h(rate);
  // Setting 2 gives 8 sub-steps, as in the table above.
  h.params[OverSampling] = 2;  // 8 sub-steps
  h.params[LAttack] = 10;
  h.params[RRelease] = 250;
  h.SetUpOnly();
  const BlockValues& b = h.Block();
  const double subSteps = 8;
  // Per-sample rates are reciprocal times: 10 ms and 250 ms.
  EXPECT_NEAR(b.sides[kLeft].attackRate * rate, 100.0, 1e-4);
  EXPECT_NEAR(b.sides[kRight].releaseRate * rate, 4.0, 1e-5);
  // Program-dependent release between about 40 ms and about 2 s, per sub-step.
  EXPECT_NEAR(1.0 / (b.autoReleaseFastRate * subSteps * rate), 0.04, 1e-8);
  EXPECT_NEAR(1.0 / (b.autoReleaseSlowRate * subSteps * rate), 2.0, 1e-6);
  // Level follower: 330 and 400 per second over two samples' worth of sub-steps.
  EXPECT_NEAR(b.followCoefficient, 2.0 / rate * 330.0 / subSteps, 1e-7 * b.followCoefficient);
  EXPECT_NEAR(b.settleCoefficient, 2.0 / rate * 400.0 / subSteps, 1e-7 * b.settleCoefficient);
  // The follow coefficient survives a round trip through float, so it holds a single-precision
  // value.
  EXPECT_EQ(b.followCoefficient, static_cast<double>(static_cast<float>(b.followCoefficient)));
  // The slow tracker's rate: 2 / (1460 x rate), about 2.85e-8 at 48 kHz.
  EXPECT_NEAR(h.State().slowTrackerRate, 2.854e-8, 0.001e-8);
  EXPECT_EQ(h.State().slowTrackerRetain, 1.0 - h.State().slowTrackerRate);
  // Readout smoothing: a 0.2 s time constant.
  EXPECT_DOUBLE_EQ(b.meterCoefficient, 1.0 / 9600.0);
}

TEST(BlockSetUp, HostTempoZeroCountsAsOne) {
  EngineHarness h;
  h.tempo = 0.0;
  h.SetUpOnly();
  // A tempo of 0 becomes 1; any other tempo passes through unchanged.
  EXPECT_EQ(h.Block().hostTempo, 1.0);
  h.tempo = 98.5;
  h.SetUpOnly();
  EXPECT_EQ(h.Block().hostTempo, 98.5);
}

TEST(BlockSetUp, ParameterMappings) {
  EngineHarness h;
  h.params[Power] = 0;
  h.params[LBypass] = 0;
  h.params[LFeedBack] = 1;
  h.params[RFeedBack] = 0;
  h.params[LThreshold] = 20;
  h.params[LWetGain] = -6;
  h.params[InputGain] = 6;
  h.params[LevelCalibration] = 4;
  h.params[DryBlend] = 25;
  h.params[NoiseAmount] = 0.5;
  h.params[MuDiff] = 55;
  h.params[LSidechainBlend] = 40;
  h.SetUpOnly();
  const BlockValues& b = h.Block();
  // Power 0 mutes the engine, and Power 1 unmutes it at the end of this test.
  EXPECT_EQ(h.State().engineMuted, 1);
  EXPECT_EQ(b.sides[kLeft].bypassed, 1);
  EXPECT_EQ(b.sides[kRight].bypassed, 0);
  EXPECT_EQ(b.sides[kLeft].feedForward, 1);
  EXPECT_EQ(b.sides[kRight].feedForward, 0);
  // A threshold of 20 dB gives the gain 10^(-20/20) = 0.1.
  EXPECT_NEAR(b.sides[kLeft].thresholdGain, 0.1, 1e-12);
  EXPECT_NEAR(b.sides[kLeft].wetGain, DbToAmplitude(-6), 1e-12);
  EXPECT_NEAR(b.inputGain, DbToAmplitude(6), 1e-12);
  // Calibration enters with its sign flipped: 4 gives -4 dB.
  EXPECT_NEAR(b.calibrationGain, DbToAmplitude(-4), 1e-12);
  EXPECT_NEAR(b.dryMix, 0.25, 1e-14);
  EXPECT_NEAR(b.noiseWeight, 0.25, 1e-14);
  // 55 gives 0.5, the parameter divided by 110; dry blend and sidechain blend are divided by 100.
  EXPECT_NEAR(b.muDiff, 0.5, 1e-14);
  EXPECT_EQ(b.sides[kLeft].sidechainBlend, 0.4);

  h.params[Power] = 1;
  h.SetUpOnly();
  EXPECT_EQ(h.State().engineMuted, 0);
}

TEST(BlockSetUp, VariCurveFadesInOverTheFirstTwentyPercent) {
  EngineHarness h;
  // Below 20 the curve is (v / 20) x (v / 100)^0.25: 10 gives 0.5 x 0.1^0.25 ≈ 0.281, and 20 gives
  // 0.2^0.25 ≈ 0.669. At 100 it reaches 1.
  const double cases[][2] = {
      {0.0, 0.0},
      {10.0, 0.5 * std::pow(0.1, 0.25)},
      {20.0, std::pow(0.2, 0.25)},
      {100.0, 1.0},
  };
  for (const auto& c : cases) {
    h.params[VariGain] = c[0];
    h.SetUpOnly();
    EXPECT_NEAR(h.Block().variCurve, c[1], 1e-6) << c[0];
    EXPECT_NEAR(h.Block().variAmount, c[0] / 100.0, 1e-14) << c[0];
  }
}

TEST(BlockSetUp, ChannelOneTakesRightSettingsOnlyWhenIndependent) {
  EngineHarness h;
  h.params[LThreshold] = 10;
  h.params[RThreshold] = 30;
  h.params[LBypass] = 1;
  h.params[RBypass] = 0;
  h.params[RSidechainInput] = 1;
  h.params[ChannelLink] = 0;
  h.SetUpOnly();
  const ChannelSettings& linked = h.Block().channels[1];
  // With the channels linked, channel 1 takes the left threshold of 10 dB and the left sidechain.
  EXPECT_NEAR(linked.thresholdGain, DbToAmplitude(-10), 1e-12);
  EXPECT_EQ(linked.sidechainSource, kSidechainLeft);
  EXPECT_EQ(linked.bypassed, 1);          // processing switched by "R Bypass"
  EXPECT_EQ(linked.detectorBypassed, 0);  // detector by "L Bypass"

  h.params[ChannelLink] = 1;
  h.SetUpOnly();
  const ChannelSettings& independent = h.Block().channels[1];
  // With the channels independent, channel 1 takes its own 30 dB threshold and the main right
  // input.
  EXPECT_NEAR(independent.thresholdGain, DbToAmplitude(-30), 1e-12);
  EXPECT_EQ(independent.sidechainSource, kMainRight);
  EXPECT_EQ(independent.bypassed, 1);
  EXPECT_EQ(independent.detectorBypassed, 1);
}

TEST(Reset, ClearsStatesAndSetsMetersToTheFallback) {
  EngineHarness h;
  h.params[LThreshold] = 20;
  h.params[RThreshold] = 20;
  Signals in = ConstantSignals(4800, 0.5, -0.5);
  // A tenth of a second of signal moves the states away from their reset values first, so the
  // reset below has something to clear.
  h.Run(in);
  const double coefficient = h.State().character.filters.inputLowPass50.b0[1];
  const double feedback = h.State().gain.feedbackKey[0];
  const double previousAverage = h.State().detector.previousAverage[0];
  h.engine->Reset(48000.0, 2);
  const EngineState& s = h.State();
  // Reset marks the coefficients for a rebuild at the next block but leaves the present ones in
  // place.
  EXPECT_TRUE(h.engine->coefficientsDirty.load());
  for (int ch = 0; ch < 2; ++ch) {
    // Cleared states hold the 1e-15 floor, not 0.
    EXPECT_EQ(s.detector.envelope[ch], 1e-15);
    EXPECT_EQ(s.detector.level[ch], 1e-15);
    EXPECT_EQ(s.detector.follower[ch], 1e-15);
    EXPECT_EQ(s.detector.envelopeAverager[ch], 1e-15);
    EXPECT_EQ(s.key.highPass.z1[ch], 1e-15);
    EXPECT_EQ(s.character.filters.inputLowPass50.z2[ch], 1e-15);
    EXPECT_EQ(s.character.tube.band.z1[ch], 1e-15);
    EXPECT_EQ(s.vari.band.z1[ch], 1e-15);
    EXPECT_EQ(s.meters[ch].readout, 1e-15);
    // After a reset the meters hold a fallback of 0.001.
    EXPECT_EQ(h.Readout(ch), 0.001);
    EXPECT_EQ(h.Needle(ch), 0.001);
  }
  EXPECT_EQ(s.vari.harmonicSmoother, 1e-15);
  EXPECT_EQ(s.character.filters.inputLowPass50.b0[1], coefficient);
  EXPECT_EQ(s.gain.feedbackKey[0], feedback);
  // The feedback key and the previous average are not touched by Reset.
  EXPECT_EQ(s.detector.previousAverage[0], previousAverage);
}

TEST(Reset, ConstructionValues) {
  auto engine = std::make_unique<Engine>();
  const EngineState& s = engine->State();
  // At construction the envelope starts at 1, not at the 1e-15 that Reset gives it.
  EXPECT_EQ(s.detector.envelope[0], 1.0);
  EXPECT_EQ(s.detector.envelope[1], 1.0);
  EXPECT_EQ(s.detector.follower[0], 1e-15);
  EXPECT_EQ(s.sampleRateRatio, 1.0);
  EXPECT_EQ(s.noiseRngState, kNoiseSeed);
  EXPECT_EQ(s.vari.saturation.previousInput[0], 0.0);
  EXPECT_EQ(s.vari.saturation.previousSlope[1], 0.0);
  // At construction the meter values start at 0, not at the 0.001 fallback that Reset writes.
  EXPECT_EQ(engine->meterReadoutValues[0].load(), 0.0);
  EXPECT_EQ(engine->meterNeedleValues[1].load(), 0.0);
}

}  // namespace
}  // namespace oxlen::engine::test
