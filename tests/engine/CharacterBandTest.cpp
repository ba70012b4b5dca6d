#include <gtest/gtest.h>

#include <cmath>

#include "engine/Character.h"
#include "tests/engine/EngineHarness.h"
#include "tests/engine/FilterResponse.h"

namespace oxlen::engine {
namespace {

using test::BandEdges;
using test::Magnitude;

constexpr double kRate = 48000.0;

// Rates as the block set-up derives them from milliseconds: 1000 / ms per second, per sample.
ChannelSettings Rates(double attackMs, double releaseMs, int autoRelease) {
  ChannelSettings s;
  s.attackRate = 1000.0 / attackMs / kRate;
  s.releaseRate = 1000.0 / releaseMs / kRate;
  s.autoRelease = autoRelease;
  return s;
}

struct CentreCase {
  int tubeMode;
  double readoutDb;
  double centre;
};

TEST(TubeBand, CentreFollowsTheReadoutWithManualRelease) {
  // At 48 kHz both rate positions sit at their floor: the band moves from the low end of the lower range at
  // -16 dB and below to the low end of the upper range at 0 dB, half way (smoothstep 0.5) at -8 dB.
  const CentreCase cases[] = {
      {0, 0.0, 1861.0}, {0, -8.0, 1352.0}, {0, -16.0, 843.0}, {0, -30.0, 843.0},
      {1, 0.0, 2023.0}, {1, -8.0, 1199.5}, {1, -16.0, 376.0}, {1, -30.0, 376.0},
  };
  for (const CentreCase& c : cases) {
    const double centre =
        TubeBandCentre(kTubeConstants[TubeRow(c.tubeMode)], Rates(20.0, 450.0, 0), 0.3, TubeReadoutWeight(c.readoutDb));
    EXPECT_NEAR(centre, c.centre, 1e-9) << "mode " << c.tubeMode << " readout " << c.readoutDb;
  }
}

TEST(TubeBand, AutomaticReleaseMovesBothRangesWithTheEnvelope) {
  // Envelope 0.25: release position 0.75, attack position at its floor. Lower frequency
  // trunc(843 + 0.375 * 329) = 966, upper trunc(1861 + 0.75 * 181) = 1996; readout -4 dB gives the weight 0.75,
  // smoothstep 0.84375: 966 + 0.84375 * 1030. Pentode: trunc(527.5) = 527, 2446, 527 + 0.84375 * 1919.
  const ChannelSettings rates = Rates(20.0, 450.0, 1);
  EXPECT_NEAR(TubeBandCentre(kTubeConstants[0], rates, 0.25, TubeReadoutWeight(-4.0)), 1835.0625, 1e-9);
  EXPECT_NEAR(TubeBandCentre(kTubeConstants[1], rates, 0.25, TubeReadoutWeight(-4.0)), 2146.15625, 1e-9);
}

TEST(TubeBand, DesignsBothBandsOfTheChannelsOwnModeWithTheLastChannelsRates) {
  for (const double rate : {48000.0, 96000.0}) {
    TubeBandFilters filters;
    BlockValues block;
    block.channels[0] = Rates(20.0, 450.0, 0);
    block.channels[0].tubeMode = 1;
    block.channels[1] = Rates(20.0, 450.0, 1);  // its automatic release serves channel 0 too
    block.channels[1].tubeMode = 0;
    filters.band.z1 = Lanes(0.125, 0.25);

    // Envelope levels 0.5 and 0.25, readouts -4 dB and -16 dB.
    const Lanes weight = DesignTubeBandFilters(filters, CharacterLanesFor(block.channels, 2), Lanes(0.5, 0.25),
                                               Lanes(-4.0, -16.0), rate, MaskOf(true, true));
    EXPECT_EQ(weight[0], 0.75);
    EXPECT_EQ(weight[1], 0.0);
    // Channel 0, pentode ranges, release position 1 - 0.5: lower trunc(376 + 0.25 * 404) = 477, upper
    // trunc(2023 + 0.5 * 564) = 2305; centre 477 + 0.84375 * 1828. Channel 1, triode, release position 0.75:
    // lower trunc(843 + 0.375 * 329) = 966, where the readout at the floor (weight 0) keeps it.
    const double centres[] = {2019.375, 966.0};
    const double qs[][2] = {{0.77, 0.06}, {0.23, 0.04}};
    for (int ch = 0; ch < 2; ++ch) {
      const double centre = centres[ch];
      for (const auto& [filter, q] : {std::pair{&filters.band, qs[ch][0]}, std::pair{&filters.wideBand, qs[ch][1]}}) {
        const BiquadSlot one = test::ChannelFilter(*filter, ch);
        EXPECT_NEAR(Magnitude(one, centre, rate), 1.0, 1e-12) << rate;
        const auto [lower, upper] = BandEdges(centre, q, rate);
        EXPECT_NEAR(Magnitude(one, lower, rate), std::sqrt(0.5), 1e-12);
        EXPECT_NEAR(Magnitude(one, upper, rate), std::sqrt(0.5), 1e-12);
      }
    }
    EXPECT_EQ(filters.band.z1[0], 0.125);  // the design leaves the running state alone
    EXPECT_EQ(filters.band.z1[1], 0.25);

    // A bypassed channel's band keeps its last design.
    const double kept = filters.band.b0[1];
    DesignTubeBandFilters(filters, CharacterLanesFor(block.channels, 2), Lanes(0.5, 0.25), Lanes(-4.0, -2.0), rate,
                          MaskOf(true, false));
    EXPECT_EQ(filters.band.b0[1], kept);
  }
}

}  // namespace
}  // namespace oxlen::engine
