// Sample rates from 8 kHz up to 22.05 kHz, where the fixed bands (up to 10.9 kHz) lie above or close to half the
// rate: every filter stays stable, those below half the rate are designed as asked, and the engine compresses as it
// does at 44.1 kHz.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Character.h"
#include "tests/engine/EngineHarness.h"
#include "tests/engine/FilterResponse.h"

namespace oxlen::engine::test {
namespace {

constexpr double kLowRates[] = {8000.0, 11025.0, 16000.0, 22050.0};

// Every slot the engine designs and runs.
// Poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle.
bool IsStable(const BiquadSlot& s) { return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2; }

double Rms(const std::vector<double>& x, std::size_t from) {
  double sum = 0.0;
  for (std::size_t i = from; i < x.size(); ++i) {
    sum += x[i] * x[i];
  }
  return std::sqrt(sum / static_cast<double>(x.size() - from));
}

struct ToneResult {
  double gainDb;  // output level over input level, settled
  bool finite;
};

// A steady tone on both inputs for three seconds; the level is measured over the last half second.
ToneResult RenderTone(double rate, const ParamValues& params, double amplitude, double frequency) {
  const int frames = static_cast<int>(3.0 * rate);
  Signals in(frames);
  in[kMainLeft] = Sine(frames, amplitude, frequency, rate);
  in[kMainRight] = in[kMainLeft];
  EngineHarness h(rate, params);
  const Outputs out = h.Run(in);
  const bool finite = std::all_of(out.left.begin(), out.left.end(), [](double y) { return std::isfinite(y); }) &&
                      std::all_of(out.right.begin(), out.right.end(), [](double y) { return std::isfinite(y); });
  const auto from = static_cast<std::size_t>(frames - static_cast<int>(0.5 * rate));
  return {20.0 * std::log10(Rms(out.left, from) / Rms(in[kMainLeft], from)), finite};
}

// Defaults, with a threshold that takes about 10 dB off a -6 dBFS tone.
ParamValues CompressingParams() {
  ParamValues v = DefaultParamValues();
  v[LThreshold] = 19.0;
  v[RThreshold] = 19.0;
  return v;
}

TEST(LowSampleRates, EveryFilterStaysStable) {
  // Program that moves the tube bands, with the vari-gain stage at work and the side-chain filter at its top.
  ParamValues v = CompressingParams();
  v[VariGain] = 100;
  v[LAutoRelease] = 1;
  v[LSidechainFrequency] = 1800;
  v[ChannelLink] = 1;
  v[RTriodePentode] = 0;
  for (const double rate : kLowRates) {
    SCOPED_TRACE(rate);
    EngineHarness h(rate, v);
    const int frames = static_cast<int>(0.5 * rate);
    Signals in(frames);
    in[kMainLeft] = Sine(frames, 0.9, 440.0, rate);
    in[kMainRight] = Sine(frames, 0.3, 2500.0, rate);
    h.Run(in);
    for (const NamedFilter& f : AllFilters(h.State())) {
      EXPECT_TRUE(IsStable(f.filter)) << f.name;
    }
  }
}

// What a bilinear design with prewarping keeps exactly at its design frequency: a constant-peak band-pass passes
// it at unity, a second-order low- or high-pass with quality q has the gain q there.
double GainAtDesignFrequency(const FixedFilterDesign& d) { return d.design == FilterDesign::BandPass ? 1.0 : d.q; }

TEST(LowSampleRates, DesignsBelowHalfTheRateAreMadeAsAsked) {
  // At 22.05 kHz the 10893 Hz band lies at 0.494 of the rate, close to half of it but below; nothing is moved.
  for (const double rate : {22050.0, 24000.0, 44100.0}) {
    EngineHarness h(rate);
    h.SetUpOnly();
    for (const auto& row : kCharacterFilterDesigns) {
      const double runRate = row.filter == &CharacterFilters::reductionHighPass9274 ? 2.0 * rate : rate;
      const BiquadSlot f = ChannelFilter(h.State().character.filters.*row.filter, 0);
      const auto frequency = static_cast<double>(row.design.frequency);
      EXPECT_NEAR(Magnitude(f, frequency, runRate), GainAtDesignFrequency(row.design), 1e-6)
          << frequency << " Hz at " << rate << " Hz";
    }
    const BiquadSlot side = h.State().vari.sideBand;
    EXPECT_NEAR(Magnitude(side, static_cast<double>(kSideBandDesign.frequency), rate), 1.0, 1e-6) << rate;
  }
}

TEST(LowSampleRates, BandsFromHalfTheRateOnAreDesignedAtTheFallback) {
  // The 10893 Hz band reaches half the rate below 21.786 kHz; there it sits at 0.45 of the rate.
  for (const double rate : {8000.0, 11025.0, 16000.0, 21700.0}) {
    EngineHarness h(rate);
    h.SetUpOnly();
    const BiquadSlot band = ChannelFilter(h.State().character.filters.band10893, 0);
    EXPECT_NEAR(BandCentre(band, rate), 0.45 * rate, 1e-6 * rate) << rate;
  }
}

TEST(LowSampleRates, QuietInputStaysQuiet) {
  const double amplitude = DbToAmplitude(-60.0);
  for (const double rate : kLowRates) {
    const ToneResult r = RenderTone(rate, DefaultParamValues(), amplitude, 1000.0);
    EXPECT_TRUE(r.finite) << rate;
    EXPECT_NEAR(r.gainDb, 0.0, 0.5) << rate;
  }
}

struct ToneCase {
  double rate;
  double frequency;
};

TEST(LowSampleRates, SteadyToneIsCompressedAsAt44100Hz) {
  // Tones well below half the rate. Closer to it the sub-step interpolation of the detector and the warped
  // responses of the character bands make the difference grow (1 kHz at 8 kHz: about 2 dB less reduction).
  const ToneCase cases[] = {
      {8000.0, 300.0},  {8000.0, 500.0},   {11025.0, 300.0},  {11025.0, 700.0},
      {16000.0, 300.0}, {16000.0, 1000.0}, {22050.0, 1000.0}, {22050.0, 2000.0},
  };
  const double amplitude = DbToAmplitude(-6.0);
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz at " << c.rate << " Hz");
    const ToneResult reference = RenderTone(44100.0, CompressingParams(), amplitude, c.frequency);
    ASSERT_LT(reference.gainDb, -6.0);
    const ToneResult low = RenderTone(c.rate, CompressingParams(), amplitude, c.frequency);
    EXPECT_TRUE(low.finite);
    EXPECT_NEAR(low.gainDb, reference.gainDb, 1.0);
  }
}

}  // namespace
}  // namespace oxlen::engine::test
