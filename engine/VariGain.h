#pragma once

// The stereo vari-gain stage: after the mid/side decode both channels are band-limited, their sum and
// difference pass an anti-aliased tanh, and the saturation residue is mixed back in proportion to the gain
// reduction and to "Vari Gain".

#include <array>

#include "engine/BlockValues.h"
#include "engine/Character.h"
#include "engine/Lanes.h"
#include "engine/Primitives.h"
#include "engine/TanhAdaa.h"

namespace oxlen::engine {

struct VariBandConstants {
  BandRanges band;
  double q;
};

// Indexed by the last channel's tube mode: 0 triode, 1 pentode.
inline constexpr std::array<VariBandConstants, 2> kVariBandConstants{{
    {.band = {.lowerFrom = 421.0, .lowerTo = 586.0, .upperFrom = 930.0, .upperTo = 1021.0}, .q = 0.47},
    {.band = {.lowerFrom = 188.0, .lowerTo = 390.0, .upperFrom = 1011.0, .upperTo = 1293.0}, .q = 0.57},
}};

struct VariGainConstants {
  double threshold;        // the stage runs from "Vari Gain" 1 % up
  double gain;             // weight of both saturation residues
  double sumDrive;         // input gain of the sum's saturation
  double differenceDrive;  // input gain of the difference's saturation
  double sideBand;         // weight of the side's 761 Hz band
  double levelFloorDb;     // the summed readouts at which the level weight is full
};

inline constexpr VariGainConstants kVariGain{
    .threshold = 0.01,
    .gain = 0.3,
    .sumDrive = 2.8,
    .differenceDrive = 3.0,
    .sideBand = 0.10874906186,
    .levelFloorDb = -16.0,
};

// The stage's own fixed filter: the side's band-pass.
inline constexpr FixedFilterDesign kSideBandDesign{.design = FilterDesign::BandPass, .frequency = 761.0F, .q = 0.6};

// Shared on purpose: the stage runs the character network's second harmonic high-pass of channel 0 and then of
// channel 1 as a two-stage cascade on its own signal, after the channel loop, so both stages advance the same
// filter states in every sample. The cascade is meant as two 80 Hz high-passes; this fails to compile if the
// character network's filter stops being one.
inline constexpr Biquad<Lanes> CharacterFilters::*kSharedHarmonicHighPass = &CharacterFilters::harmonicHighPass2;
static_assert(CharacterFilterDesign(kSharedHarmonicHighPass) ==
                  FixedFilterDesign{FilterDesign::HighPass, 80.0F, 0.7071},
              "the vari-gain stage runs this filter of the character network as its 80 Hz cascade");

struct VariGainStage {
  Biquad<Lanes> band;  // each channel's band, redesigned at every sample
  BandDesign bandDesign;
  BiquadSlot sideBand;  // designed when the set-up is rebuilt
  double harmonicSmoother = kTiny;
  // The anti-aliased tanh instances, lane 0 the difference's and lane 1 the sum's. Nothing resets them: they live
  // as long as the engine, starting at 0.
  TanhAdaaLanes saturation;

  // What a reset of the host clears.
  void ResetRunningState() {
    band.z1 = kTiny;
    band.z2 = kTiny;
    sideBand.z1 = kTiny;
    sideBand.z2 = kTiny;
    harmonicSmoother = kTiny;
  }
};

// Each channel's band frequencies for a block: its own rates as positions in their ranges, the ranges from the
// last channel's tube mode.
struct VariBandRange {
  Lanes lower;
  Lanes upper;
};

inline VariBandRange VariBandRangeFor(const VariBandConstants& constants, const PerChannel<ChannelSettings>& c) {
  const BandRanges& r = constants.band;
  const Lanes attackPosition(AttackPosition(c[0].attackRate), AttackPosition(c[1].attackRate));
  const Lanes releasePosition(ReleasePosition(c[0].releaseRate), ReleasePosition(c[1].releaseRate));
  return {BandLowerFrequency(Lanes(r.lowerFrom), Lanes(r.lowerTo), attackPosition, releasePosition),
          BandUpperFrequency(Lanes(r.upperFrom), Lanes(r.upperTo), releasePosition)};
}

// Designs the band filter of every channel, processed or bypassed and whatever "Vari Gain" is. The readout weight
// 1 - readout is 1 (or a hair above) for every readout the meters produce, so the band sits at the upper
// frequency.
inline void DesignVariBandFilters(VariGainStage& stage, const VariBandConstants& constants, const VariBandRange& range,
                                  Lanes readoutsDb, double sampleRate) {
  const Lanes centre = SmoothCrossfade(range.lower, range.upper, 1.0 - readoutsDb);
  const LaneMask changed = NeedsDesign(stage.bandDesign, centre, Lanes(constants.q), sampleRate, MaskOf(true, true));
  if (Any(changed)) {
    Biquad<Lanes> designed;
    DesignBandPass(designed, PrewarpedFrequency(centre, sampleRate), constants.q);
    designed.b1 = 0.0;  // this band keeps an exact zero in the middle
    TakeDesign(stage.band, designed, changed);
  }
}

// What the saturation hands from its filters to its tanh: the tanh inputs and the bands they are measured
// against (lane 0 the difference, lane 1 the sum), the channels' side and mid (lane 0 side, lane 1 mid) and the
// level weight. Nothing in the tanh and after it feeds the next sample's filters, so the engine may finish a run of
// samples' saturations together.
struct VariSaturationInputs {
  Lanes drive;
  Lanes bands;
  Lanes sideMid;
  double levelWeight;
};

// The first half of the saturation of the sum and difference of both channels' bands: the band filters, the
// harmonic and its high-passes. character are the character network's filters, whose shared high-passes the stage
// runs.
inline VariSaturationInputs StartVariSaturation(VariGainStage& stage, CharacterFilters& character, Lanes work,
                                                double levelWeight) {
  const double w0 = work[0];
  const double w1 = work[1];
  const Lanes y = RunBiquad(stage.band, work);
  const double difference = y[0] - y[1];
  const double sum = y[1] + y[0];
  const double weighted = CosineSquaredWeight(difference);
  const double halfWeighted = weighted * 0.5;

  // cos(2x - pi) as 1 - 2 cos^2 x: the cosine of a small argument needs no reduction. (4 halfWeighted is
  // weighted + weighted exactly, a step shorter.)
  const double cosine = math::Cos(weighted + weighted);
  double harmonic = 1.0 - 2.0 * cosine * cosine;
  Biquad<Lanes>& shared = character.*kSharedHarmonicHighPass;
  harmonic = RunBiquadLane(shared, 1, RunBiquadLane(shared, 0, harmonic));
  harmonic = harmonic - OnePoleSmooth(stage.harmonicSmoother, harmonic, kSlowSmoothing);

  return {Lanes(kVariGain.differenceDrive * (harmonic + halfWeighted), kVariGain.sumDrive * sum),
          Lanes(difference, sum), Lanes((w0 - w1) * 0.5, (w1 + w0) * 0.5), levelWeight};
}

// The second half: the saturation residues mixed back with the level weight (0 without gain reduction, 1 from
// -16 dB of summed readouts down), the side's band added; returns the channels' work.
inline Lanes FinishVariSaturation(VariGainStage& stage, const VariSaturationInputs& in, const BlockValues& block) {
  const Lanes saturated = TanhAdaa2(stage.saturation, in.drive);
  const Lanes residues = CubicSoftClip(saturated - in.bands);
  const Lanes sideMid = in.sideMid + residues * in.levelWeight * block.variAmount * kVariGain.gain;
  double side = sideMid[0];
  const double mid = sideMid[1];
  side = side + RunBiquad(stage.sideBand, side) * kVariGain.sideBand * static_cast<double>(block.variCurve);
  return Lanes(side + mid, mid - side);
}

// The whole saturation for one sample.
inline void RunVariSaturation(VariGainStage& stage, CharacterFilters& character, Lanes& work, const BlockValues& block,
                              double levelWeight) {
  work = FinishVariSaturation(stage, StartVariSaturation(stage, character, work, levelWeight), block);
}

// The level weight of the saturation residues from the readouts the channel loop left.
inline double VariLevelWeight(Lanes readoutsDb) {
  return 1.0 - NormaliseRange(kVariGain.levelFloorDb, 0.0, readoutsDb[1] + readoutsDb[0]);
}

// The whole stage for one sample, after the mid/side decode, on the readouts the channel loop left.
inline void RunVariGainStage(VariGainStage& stage, CharacterFilters& character, Lanes& work, const BlockValues& block,
                             const VariBandConstants& constants, const VariBandRange& range, Lanes readoutsDb,
                             double sampleRate) {
  const double levelWeight = VariLevelWeight(readoutsDb);
  DesignVariBandFilters(stage, constants, range, readoutsDb, sampleRate);
  if (block.variAmount > kVariGain.threshold) {
    RunVariSaturation(stage, character, work, block, levelWeight);
  }
}

}  // namespace oxlen::engine
