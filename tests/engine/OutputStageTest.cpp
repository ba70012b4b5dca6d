// Output stage, modes and meters: Power off, bypass, mid/side, delta, listen, dry blend, wet gain and the meter
// values.
//
// Expected output levels of the processed path include the character network: without gain reduction and with
// "Vari Gain" 0 it passes the signal (but for the offsets of its filters' 1e-15 guard terms), and for a constant
// input its settled result is worked out in CharacterSteadyState.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "tests/engine/CharacterSteadyState.h"
#include "tests/engine/EngineHarness.h"
#include "tests/engine/SteadyState.h"

namespace oxlen::engine::test {
namespace {

// Every channel in `s.channels` is filled, the side-chain inputs too, from one generator with a
// fixed seed. The same seed gives the same signals on every run, and each channel gets its own
// stretch of the sequence.
Signals NoiseSignals(int frames, double amplitude, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  Signals s(frames);
  for (auto& channel : s.channels) {
    for (double& x : channel) {
      x = uniform(generator);
    }
  }
  return s;
}

// Settings under which every stage has work to do.
ParamValues BusyParams() {
  ParamValues v = DefaultParamValues();
  v[LThreshold] = 24;
  v[RThreshold] = 18;
  v[InputGain] = 6;
  v[OutputGain] = -4;
  v[MidSideMode] = 1;
  v[ChannelLink] = 1;
  v[LSidechainBlend] = 50;
  v[LSidechainGain] = 6;
  v[VariGain] = 40;
  v[MuDiff] = 30;
  // DryBlendMixesDryAndCompressed shows DryBlend 40 giving 0.6 dry and 0.4 processed, so 70 here
  // weights the processed path 0.7 and the dry input 0.3.
  v[DryBlend] = 70;
  return v;
}

// Both listen settings are tried. ASSERT_EQ demands bit-exact samples, so with Power 0 no gain,
// filter or blend may touch the input on its way out.
TEST(Modes, PowerOffGivesTheDryInputExactly) {
  for (int listen : {0, 1}) {
    EngineHarness h(48000.0, BusyParams());
    h.params[Power] = 0;
    h.params[SidechainListen] = listen;
    const Signals in = NoiseSignals(2000, 0.9, 7);
    const Outputs out = h.Run(in, 333);
    for (std::size_t i = 0; i < out.left.size(); ++i) {
      ASSERT_EQ(out.left[i], in[kMainLeft][i]) << i;
      ASSERT_EQ(out.right[i], in[kMainRight][i]) << i;
    }
  }
}

// Delta plays the output less the dry input. With Power 0 the output is the dry input itself, so
// the difference is exactly zero on both channels.
TEST(Modes, PowerOffWithDeltaIsSilent) {
  EngineHarness h(48000.0, BusyParams());
  h.params[Power] = 0;
  h.params[Delta] = 1;
  const Outputs out = h.Run(NoiseSignals(1000, 0.9, 3));
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_EQ(out.left[i], 0.0);
    ASSERT_EQ(out.right[i], 0.0);
  }
}

TEST(Modes, DeltaPlaysTheClampedDifference) {
  // No gain reduction (threshold 0 dB): the processed signal is the input times the output gain.
  EngineHarness h;
  h.params[OutputGain] = 12;
  h.params[Delta] = 1;
  // Left: 0.1 times 12 dB (about 3.981) less 0.1 gives about 0.298. Right: -0.95 times 3.981 is
  // about -3.78, less -0.95 gives about -2.83, which is clamped to -1.
  const Outputs out = h.Run(ConstantSignals(16, 0.1, -0.95));
  const double outputGain = DbToAmplitude(12);
  EXPECT_NEAR(out.left.back(), 0.1 * (outputGain - 1.0), 1e-12);
  EXPECT_EQ(out.right.back(), -1.0);
}

TEST(Modes, ListenWithDeltaPlaysListenMinusDry) {
  EngineHarness h;
  h.params[SidechainListen] = 1;
  h.params[Delta] = 1;
  h.params[LSidechainBlend] = 100;
  // The third input value is 0.5. With LSidechainBlend 100, both outputs expect 0.5 less their own
  // dry input: 0.3 on the left and 0.4 on the right.
  const Outputs out = h.Run(ConstantSignals(16, 0.2, 0.1, 0.5, 0.0));
  EXPECT_NEAR(out.left.back(), 0.5 - 0.2, 1e-12);
  EXPECT_NEAR(out.right.back(), 0.5 - 0.1, 1e-12);
}

// With dry blend 0, each sample must equal the dry input times the output gain alone (-6 dB, about
// 0.501) to within 1e-14. No processed signal may leak in.
TEST(Modes, DryBlendZeroGivesTheDryInputThroughTheOutputGain) {
  EngineHarness h(48000.0, QuietParamValues());
  h.params[DryBlend] = 0;
  h.params[OutputGain] = -6;
  h.params[LThreshold] = 30;
  const Signals in = NoiseSignals(4800, 0.9, 11);
  const Outputs out = h.Run(in);
  const double outputGain = DbToAmplitude(-6);
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_NEAR(out.left[i], in[kMainLeft][i] * outputGain, 1e-14) << i;
  }
}

// 96000 frames are 2 s at 48 kHz, long enough for the steady case. The processed level is known
// only within the range from SteadyCharacterRange, so the tolerance is 0.4 times its half width.
TEST(Modes, DryBlendMixesDryAndCompressed) {
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  h.params[LThreshold] = steady.thresholdDb;
  h.params[LAttack] = steady.attackMs;
  h.params[LRelease] = steady.releaseMs;
  h.params[DryBlend] = 40;
  const double x = 0.5;
  const Outputs out = h.Run(ConstantSignals(96000, x, x));
  const double gain = SteadyGain(x, steady);
  const OutputRange processed =
      SteadyCharacterRange(x, gain, SteadyEnvelope(x, steady), CharacterCase{1, 0.0, 2.0, 48000.0});
  EXPECT_NEAR(out.left.back(), 0.6 * x + 0.4 * processed.Middle(), 0.4 * processed.HalfWidth() + 1e-9);
}

// `expectedFactor` is the amplitude the wet path multiplies the signal by; the output is 0.5 times
// it.
struct WetCase {
  double wetDb;
  double expectedFactor;
};

// From -16 to -15 dB the dB amplitude is scaled by a linear ramp in amplitude. At -15.5 dB:
// (0.16788 - 0.15849) / (0.17783 - 0.15849) is about 0.486, which gives a factor of about 0.0815.
// At -16 dB the output is silent. From -15 dB up the plain dB amplitude holds.
TEST(Modes, WetGainFadesInFromMinusSixteenDb) {
  const double bottom = DbToAmplitude(-16);
  const double top = DbToAmplitude(-15);
  const double half = DbToAmplitude(-15.5);
  const WetCase cases[] = {
      {-16.0, 0.0},
      {-15.5, half * (half - bottom) / (top - bottom)},
      {-15.0, top},
      {-6.0, DbToAmplitude(-6)},
      {8.0, DbToAmplitude(8)},
  };
  for (const WetCase& c : cases) {
    EngineHarness h;
    h.params[LWetGain] = c.wetDb;
    const Outputs out = h.Run(ConstantSignals(16, 0.5, 0.5));
    EXPECT_NEAR(out.left.back(), 0.5 * c.expectedFactor, 1e-12) << c.wetDb;
  }
}

// LBypass 0 is the bypassed state here. The 10 dB input gain and the dry blend 30 must leave no
// trace: each left sample is the input times -3 dB (about 0.708).
TEST(Modes, BypassedChannelPassesItsInputThroughTheOutputGainWhateverTheDryBlend) {
  EngineHarness h;
  h.params[LBypass] = 0;
  h.params[ChannelLink] = 1;
  h.params[LThreshold] = 30;
  h.params[DryBlend] = 30;
  h.params[OutputGain] = -3;
  h.params[InputGain] = 10;
  const Signals in = NoiseSignals(4800, 0.9, 5);
  const Outputs out = h.Run(in);
  const double outputGain = DbToAmplitude(-3);
  for (std::size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_NEAR(out.left[i], in[kMainLeft][i] * outputGain, 1e-14) << i;
  }
}

TEST(Modes, MidSideEncodeAndDecodeGiveLeftAndRightBack) {
  for (int bypass : {0, 1}) {
    EngineHarness h;
    h.params[MidSideMode] = 1;
    h.params[LBypass] = bypass;
    h.params[RBypass] = bypass;
    const Signals in = NoiseSignals(4800, 0.45, 13);  // the side stays below full scale
    const Outputs out = h.Run(in);
    for (std::size_t i = 0; i < out.left.size(); ++i) {
      ASSERT_NEAR(out.left[i], in[kMainLeft][i], 1e-12) << i;
      ASSERT_NEAR(out.right[i], in[kMainRight][i], 1e-12) << i;
    }
  }
}

// The outputs of a run of samples are written after the whole run has been read: blocks of any length, the
// outputs in the input buffers, give what one block into separate buffers gives, in every output mode.
TEST(Modes, InPlaceBlocksOfAnyLengthMatchOneBlockIntoSeparateBuffers) {
  constexpr int kFrames = 1500;
  const Signals in = NoiseSignals(kFrames, 0.9, 11);
  // The four modes are: processed, delta, listen, and power off.
  for (const auto& [power, delta, listen] : {std::array{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 0, 0}}) {
    ParamValues params = BusyParams();
    params[Power] = power;
    params[Delta] = delta;
    params[SidechainListen] = listen;
    EngineHarness whole(48000.0, params);
    const Outputs expected = whole.Run(in, kFrames);
    // Neither 31 nor 33 divides 1500, 100 does, and 1024 leaves a short last block of 476. A block
    // size of 1 checks sample-by-sample processing.
    for (int blockSize : {1, 31, 33, 100, 1024}) {
      EngineHarness h(48000.0, params);
      // `buffers` starts as a copy of the input. The outputs below point into its two main
      // channels, so each block overwrites the very samples it reads.
      Signals buffers = in;
      for (int start = 0; start < kFrames; start += blockSize) {
        // Only the last block can be shorter than blockSize. For example, 1500 frames in blocks of
        // 1024 give 1024, then 476.
        const int n = std::min(blockSize, kFrames - start);
        std::array<const double*, kInputChannelCount> inputs{};
        for (int c = 0; c < kInputChannelCount; ++c) {
          inputs[static_cast<std::size_t>(c)] = buffers[c].data() + start;
        }
        std::array<double*, kOutputChannelCount> outputs{buffers[kMainLeft].data() + start,
                                                         buffers[kMainRight].data() + start};
        h.engine->Process(inputs.data(), outputs.data(), n, EngineSettingsFrom(h.params), h.sampleRate, h.tempo, 2);
      }
      for (int ch = 0; ch < kOutputChannelCount; ++ch) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kFrames); ++i) {
          // Exact equality: splitting into blocks and writing in place must not change a single
          // bit.
          ASSERT_EQ(buffers[ch][i], expected[ch][i])
              << "power " << power << ", delta " << delta << ", listen " << listen << ", blocks of " << blockSize
              << ", channel " << ch << ", sample " << i;
        }
      }
    }
  }
}

TEST(Meters, SteadySixDbReductionReadsMinusSixAndNeedleSevenThirtyThree) {
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  // `x` is the constant input whose steady gain is -6 dB. Both channels get it, so both readouts
  // should show -6.
  const double x = InputForSteadyGain(DbToAmplitude(-6.0), steady);
  EngineHarness h;
  h.params[LThreshold] = steady.thresholdDb;
  h.params[LAttack] = steady.attackMs;
  h.params[LRelease] = steady.releaseMs;
  h.Run(ConstantSignals(5 * 48000, x, x));
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_NEAR(h.Readout(ch), -6.0, 1e-4);
    // The expected needle position is 0.26667 + 0.2 + 0.26667, about 0.7333.
    EXPECT_NEAR(h.Needle(ch), 0.26666666666 + 0.2 + 0.53333333334 * 0.5, 1e-5);
  }
}

TEST(Meters, BeyondTenDbTheNeedleStandsAtOne) {
  // The detector hears the input 24 dB louder through the calibration; about 28 dB of reduction.
  const SteadyCase steady{30.0, 0.2, 450.0, 2, 48000.0};
  EngineHarness h;
  h.params[LThreshold] = steady.thresholdDb;
  h.params[LAttack] = steady.attackMs;
  h.params[LevelCalibration] = -24;
  h.params[LWetGain] = -16;  // the meters see the gain computer, not the wet path
  const double x = 0.9;
  h.Run(ConstantSignals(5 * 48000, x, x));
  // The detector hears 0.9 raised by 24 dB, about 14.27. The readout is the steady gain of that
  // level in dB.
  const double expectedDb = 20.0 * std::log10(SteadyGain(x * DbToAmplitude(24), steady));
  ASSERT_LT(expectedDb, -20.0);
  EXPECT_NEAR(h.Readout(0), expectedDb, 1e-4);
  EXPECT_NEAR(h.Needle(0), 1.0, 1e-12);
}

TEST(Meters, PowerOffLetsTheReadoutFallWithAPointTwoSecondTimeConstant) {
  const SteadyCase steady{20.0, 1.0, 100.0, 2, 48000.0};
  EngineHarness h;
  h.params[LThreshold] = steady.thresholdDb;
  h.params[LAttack] = steady.attackMs;
  h.Run(ConstantSignals(5 * 48000, 0.6, 0.6));
  const double start = h.Readout(0);
  ASSERT_LT(start, -3.0);
  h.params[Power] = 0;
  constexpr int kFrames = 9600;  // 0.2 s
  h.Run(ConstantSignals(kFrames, 0.6, 0.6));
  // 9600 steps of the factor (1 - 1/9600) come to about e^-1 (0.368). At 48 kHz that is a 0.2 s
  // time constant.
  const double expected = start * std::pow(1.0 - 1.0 / 9600.0, kFrames);  // about start / e
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_NEAR(h.Readout(ch), expected, 1e-9);
    // The needle must equal the float-rounded readout, negated, divided by 10 and rounded to float
    // again. The comparison is exact, so the float roundings matter.
    const double fallen = static_cast<double>(-static_cast<float>(h.Readout(ch)));
    EXPECT_EQ(h.Needle(ch), static_cast<double>(static_cast<float>(fallen / 10.0)));
  }
}

// With the defaults the right channel's readout and needle copy channel 0's, although its input
// (0.2) is quieter than the left's (0.7).
TEST(Meters, LinkedChannelsShowChannelZero) {
  EngineHarness h;
  h.params[LThreshold] = 20;
  h.params[LAttack] = 1;
  h.Run(ConstantSignals(48000, 0.7, 0.2));
  EXPECT_LT(h.Readout(0), -1.0);
  EXPECT_EQ(h.Readout(1), h.Readout(0));
  EXPECT_EQ(h.Needle(1), h.Needle(0));

  // After ChannelLink is set to 1 and RThreshold to 0, channel 1 reads about 0 dB. It is now
  // metered on its own.
  h.params[ChannelLink] = 1;
  h.params[RThreshold] = 0;
  h.Run(ConstantSignals(96000, 0.7, 0.2));
  EXPECT_GT(h.Readout(1), -1e-3);
}

TEST(Meters, BypassedChannelShowsItsOwnFallingReadout) {
  // Linked, channel 0 bypassed, channel 1 processed: channel 0's readout falls through its bypass smoother
  // (from almost 0), channel 1 does no meter update of its own and keeps what Reset left.
  EngineHarness h;
  h.params[LBypass] = 0;
  h.params[LThreshold] = 20;
  h.Run(ConstantSignals(4800, 0.9, 0.9));
  EXPECT_GT(h.Readout(0), 0.0);
  EXPECT_LT(h.Readout(0), 1e-11);
  // The needle of the bypassed channel is exactly the float 1e-15, widened back to double.
  EXPECT_EQ(h.Needle(0), static_cast<double>(1e-15F));
  EXPECT_EQ(h.Readout(1), 0.001);
  EXPECT_EQ(h.Needle(1), 0.001);
}

// With ChannelLink 1, the default threshold and a 0.5 input, there is no reduction. The readouts
// are small positive values, not exactly zero, and the needles stay below 1e-10.
TEST(Meters, NoReductionReadsJustAboveZero) {
  EngineHarness h;
  h.params[ChannelLink] = 1;
  h.Run(ConstantSignals(4800, 0.5, 0.5));
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_GT(h.Readout(ch), 0.0);
    EXPECT_LT(h.Readout(ch), 1e-10);
    EXPECT_LT(h.Needle(ch), 1e-10);
  }
}

}  // namespace
}  // namespace oxlen::engine::test
