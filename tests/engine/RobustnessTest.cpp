// Hostile input: non-finite samples, huge samples, block sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "tests/engine/EngineHarness.h"

namespace oxlen::engine::test {
namespace {

// Every input feeds the result: side-chain blends from both external inputs, feedback on one side.
ParamValues EveryInputMatters() {
  ParamValues v = DefaultParamValues();
  v[LThreshold] = 20;
  v[RThreshold] = 20;
  v[ChannelLink] = 1;
  v[LSidechainBlend] = 50;
  v[RSidechainBlend] = 50;
  v[RFeedBack] = 0;
  v[DryBlend] = 80;
  v[VariGain] = 100;
  v[MuDiff] = 100;
  return v;
}

// Every value the engine keeps between samples is a finite number.
bool StatesAreFinite(const EngineState& s) {
  const auto finite = [](std::initializer_list<Lanes> values) {
    return std::all_of(values.begin(), values.end(),
                       [](Lanes v) { return std::isfinite(v[0]) && std::isfinite(v[1]); });
  };
  for (const NamedFilter& f : AllFilters(s)) {
    const BiquadSlot& b = f.filter;
    for (const double v : {b.b0, b.b1, b.b2, b.a1, b.a2, b.z1, b.z2}) {
      if (!std::isfinite(v)) {
        return false;
      }
    }
  }
  const ChannelSignals& x = s.signals;
  const LevelDetector& d = s.detector;
  const CharacterStage& t = s.character;
  const TanhAdaaLanes& a = s.vari.saturation;
  return finite({x.work, x.blendedKey, x.gainedInput, x.dry, x.encodedInput, x.listen, x.sidechain}) &&
         finite({d.previousInput, d.lastSubStepInput, d.changeSmoother, d.follower, d.followerAverage, d.ratioSmoother,
                 d.deadZoneAverager, d.previousAverage, d.levelAverager, d.envelope, d.envelopeAverager, d.level}) &&
         finite({s.gain.previousLevel, s.gain.feedbackKey, Lanes(s.meters[0].readout, s.meters[1].readout),
                 Lanes(s.meters[0].bypassReadout, s.meters[1].bypassReadout)}) &&
         finite({t.harmonicSmoother, t.detectorLevelSmoother, t.historySmoother, t.trackerLevel, t.trackerShape,
                 t.history}) &&
         finite({a.previousInput, a.olderInput, a.currentIntegral, a.previousIntegral, a.previousSlope,
                 Lanes(s.vari.harmonicSmoother)});
}

Signals Program(int frames) {
  Signals s(frames);
  s[kMainLeft] = Sine(frames, 0.7, 220.0, 48000.0);
  s[kMainRight] = Sine(frames, 0.6, 330.0, 48000.0);
  s[kSidechainLeft] = Sine(frames, 0.8, 55.0, 48000.0);
  s[kSidechainRight] = Sine(frames, 0.5, 1500.0, 48000.0);
  return s;
}

TEST(Robustness, NonFiniteInputSamplesAreReadAsZero) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  Signals dirty = Program(4096);
  Signals clean = dirty;
  int k = 0;
  for (int input = 0; input < kInputChannelCount; ++input) {
    for (int frame = 100 + input; frame < 4096; frame += 397) {
      dirty[input][static_cast<std::size_t>(frame)] = bad[k++ % 3];
      clean[input][static_cast<std::size_t>(frame)] = 0.0;
    }
  }
  EngineHarness withBad(48000.0, EveryInputMatters());
  EngineHarness withZeros(48000.0, EveryInputMatters());
  const Outputs a = withBad.Run(dirty);
  const Outputs b = withZeros.Run(clean);
  for (std::size_t i = 0; i < a.left.size(); ++i) {
    ASSERT_EQ(a.left[i], b.left[i]) << i;
    ASSERT_EQ(a.right[i], b.right[i]) << i;
  }
  EXPECT_EQ(withBad.Readout(0), withZeros.Readout(0));
}

// Largest magnitude from the middle of a render on: what is left once a second of program has passed.
double SecondHalfPeak(const std::vector<double>& x) {
  double peak = 0;
  for (std::size_t i = x.size() / 2; i < x.size(); ++i) {
    peak = std::max(peak, std::fabs(x[i]));
  }
  return peak;
}

TEST(Robustness, HugeInputRecoversWithinOneSecond) {
  for (int setting : {0, 4}) {
    EngineHarness h(48000.0, EveryInputMatters());
    h.params[OverSampling] = setting;
    h.Run(ConstantSignals(480, 1e30, -1e30, 1e30, -1e30));
    Signals huge = Program(4800);
    for (auto& channel : huge.channels) {
      for (double& x : channel) {
        x *= 1e30;
      }
    }
    h.Run(huge);
    const Outputs after = h.Run(Program(48000));
    for (std::size_t i = 24000; i < after.left.size(); ++i) {
      for (double y : {after.left[i], after.right[i]}) {
        ASSERT_TRUE(std::isfinite(y)) << "setting " << setting << ", sample " << i;
        ASSERT_TRUE(y == 0.0 || std::isnormal(y)) << "setting " << setting << ", sample " << i;
      }
    }
    EXPECT_GT(SecondHalfPeak(after.left), 1e-3) << setting;
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_TRUE(std::isfinite(h.Readout(ch)));
      EXPECT_TRUE(std::isfinite(h.Needle(ch)));
      // The slow tracker remembers for minutes what the gain computer took away, up to 1e7 per sample: this
      // burst leaves it far above any program's level (and its term in the output at up to the envelope level),
      // but within its limit and with its shape within 0..1.
      const double level = h.State().character.trackerLevel[ch];
      const double shape = h.State().character.trackerShape[ch];
      EXPECT_GT(std::fabs(level), 1.0) << setting;
      EXPECT_LT(std::fabs(level), 1e7) << setting;
      EXPECT_TRUE(shape >= 0.0 && shape <= 1.0) << setting;
    }
    EXPECT_TRUE(StatesAreFinite(h.State())) << setting;

    // A power cycle clears the tracker (with the envelope and the feedback key); the filters, smoothers and
    // saturation states that the burst also hit have recovered by themselves.
    h.params[Power] = 0;
    h.Run(Program(1));
    h.params[Power] = 1;
    const Outputs cleared = h.Run(Program(48000));
    EXPECT_GT(SecondHalfPeak(cleared.left), 1e-3) << setting;
    EXPECT_LT(SecondHalfPeak(cleared.left), 1.0) << setting;
    EXPECT_LT(SecondHalfPeak(cleared.right), 1.0) << setting;
  }
}

TEST(Robustness, BlockSizeDoesNotChangeTheResult) {
  const Signals in = Program(5000);
  EngineHarness whole(48000.0, EveryInputMatters());
  const Outputs reference = whole.Run(in, 5000);
  for (int block : {1, 7, 64, 4096}) {
    EngineHarness h(48000.0, EveryInputMatters());
    const Outputs out = h.Run(in, block);
    for (std::size_t i = 0; i < out.left.size(); ++i) {
      ASSERT_EQ(out.left[i], reference.left[i]) << "block " << block << ", sample " << i;
      ASSERT_EQ(out.right[i], reference.right[i]) << "block " << block << ", sample " << i;
    }
  }
}

TEST(Robustness, OutputsMayAliasInputs) {
  const Signals in = Program(2048);
  EngineHarness separate(48000.0, EveryInputMatters());
  const Outputs expected = separate.Run(in);

  EngineHarness inPlace(48000.0, EveryInputMatters());
  Signals buffers = in;
  std::array<const double*, kInputChannelCount> inputs{};
  for (int c = 0; c < kInputChannelCount; ++c) {
    inputs[static_cast<std::size_t>(c)] = buffers[c].data();
  }
  std::array<double*, kOutputChannelCount> outputs{buffers[kMainLeft].data(), buffers[kMainRight].data()};
  inPlace.engine->Process(inputs.data(), outputs.data(), 2048, EngineSettingsFrom(inPlace.params), 48000.0, 120.0, 2);
  EXPECT_EQ(buffers[kMainLeft], expected.left);
  EXPECT_EQ(buffers[kMainRight], expected.right);
}

}  // namespace
}  // namespace oxlen::engine::test
