#pragma once

// The stereo vari-gain stage: after the mid/side decode both channels are band-limited, their sum and
// difference pass an anti-aliased tanh, and the saturation residue is mixed back in proportion to the gain
// reduction and to "Vari Gain".

#include <array>

#include "engine/BlockValues.h"
#include "engine/Character.h"
#include "engine/Primitives.h"
#include "engine/TanhAdaa.h"

namespace oxlen::engine {

struct VariBandConstants {
  BandRanges band;
  double q;
};

// Indexed by the last channel's tube mode: 0 triode, 1 pentode.
inline constexpr std::array<VariBandConstants, 2> kVariBandConstants{{
    {{421.0, 586.0, 930.0, 1021.0}, 0.47},
    {{188.0, 390.0, 1011.0, 1293.0}, 0.57},
}};

struct VariGainConstants {
  double threshold;        // the stage runs from "Vari Gain" 1 % up
  double gain;             // weight of both saturation residues
  double sumDrive;         // input gain of the sum's saturation
  double differenceDrive;  // input gain of the difference's saturation
  double sideBand;         // weight of the side's 761 Hz band
  double levelFloorDb;     // the summed readouts at which the level weight is full
};

inline constexpr VariGainConstants kVariGain{0.01, 0.3, 2.8, 3.0, 0.10874906186, -16.0};

// The stage's own fixed filter: the side's band-pass.
inline constexpr FixedFilterDesign kSideBandDesign{FilterDesign::BandPass, 761.0F, 0.6};

// Shared on purpose: the stage runs the character network's second harmonic high-pass of channel 0 and then of
// channel 1 as a two-stage cascade on its own signal, after the channel loop, so both stages advance the same
// filter states in every sample. The cascade is meant as two 80 Hz high-passes; this fails to compile if the
// character network's filter stops being one.
inline constexpr BiquadSlot CharacterFilters::*kSharedHarmonicHighPass = &CharacterFilters::harmonicHighPass2;
static_assert(CharacterFilterDesign(kSharedHarmonicHighPass) ==
                  FixedFilterDesign{FilterDesign::HighPass, 80.0F, 0.7071},
              "the vari-gain stage runs this filter of the character network as its 80 Hz cascade");

struct VariGainStage {
  PerChannel<BiquadSlot> band{};  // redesigned at every sample
  PerChannel<BandDesign> bandDesigns{};
  BiquadSlot sideBand;            // designed when the set-up is rebuilt
  double harmonicSmoother = kTiny;
  // The anti-aliased tanh instances. Nothing resets them: they live as long as the engine, starting at 0.
  TanhAdaaState differenceSaturation;
  TanhAdaaState sumSaturation;

  // What a reset of the host clears.
  void ResetRunningState() {
    for (BiquadSlot* filter : {&band[0], &band[1], &sideBand}) {
      filter->z1 = kTiny;
      filter->z2 = kTiny;
    }
    harmonicSmoother = kTiny;
  }
};

// Centre of a channel's vari-gain band: the readout weight 1 - readout is 1 (or a hair above) for every readout
// the meters produce, so the band sits at the upper frequency.
inline double VariBandCentre(const BandRanges& band, const ChannelSettings& rates, double readoutDb) {
  return BandCentreFrequency(band, AttackPosition(rates.attackRate), ReleasePosition(rates.releaseRate),
                             1.0 - readoutDb);
}

// Designs the band filter of every channel, processed or bypassed and whatever "Vari Gain" is. Each channel
// takes its own rates; the ranges and Q come from the last channel's tube mode.
inline void DesignVariBandFilters(VariGainStage& stage, const BlockValues& block, const ChannelValues& readoutsDb,
                                  int channelCount, double sampleRate) {
  const VariBandConstants& constants = kVariBandConstants[TubeRow(block.channels[channelCount - 1].tubeMode)];
  for (int ch = 0; ch < channelCount; ++ch) {
    const double centre = VariBandCentre(constants.band, block.channels[ch], readoutsDb[ch]);
    if (NeedsDesign(stage.bandDesigns[ch], centre, constants.q, sampleRate)) {
      BiquadSlot& filter = stage.band[ch];
      DesignBandPass(filter, PrewarpedFrequency(centre, sampleRate), constants.q);
      filter.b1 = 0.0;  // this band keeps an exact zero in the middle
    }
  }
}

// The saturation of the sum and difference of both channels' bands, mixed back into work[0] and [1] with the
// level weight (0 without gain reduction, 1 from -16 dB of summed readouts down). character are the character
// networks' filters of channels 0 and 1, whose shared high-passes the stage runs.
inline void RunVariSaturation(VariGainStage& stage, PerChannel<CharacterFilters*> character, ChannelValues& work,
                              const BlockValues& block, double levelWeight) {
  const double variAmount = block.variAmount;
  const double w0 = work[0];
  const double w1 = work[1];
  const double y0 = RunBiquad(stage.band[0], w0);
  const double y1 = RunBiquad(stage.band[1], w1);
  const double difference = y0 - y1;
  const double sum = y1 + y0;
  const double halfWeighted = CosineSquaredWeight(difference) * 0.5;

  double harmonic = ShiftedDoubleCosine(4.0 * halfWeighted);
  harmonic = RunBiquad(character[1]->*kSharedHarmonicHighPass,
                       RunBiquad(character[0]->*kSharedHarmonicHighPass, harmonic));
  harmonic = harmonic - OnePoleSmooth(stage.harmonicSmoother, harmonic, kSlowSmoothing);

  double mid = (w1 + w0) * 0.5;
  double side = (w0 - w1) * 0.5;
  const double sumResidue = TanhAdaa2(stage.sumSaturation, kVariGain.sumDrive * sum) - sum;
  mid = mid + CubicSoftClip(sumResidue) * levelWeight * variAmount * kVariGain.gain;
  const double differenceResidue =
      TanhAdaa2(stage.differenceSaturation, kVariGain.differenceDrive * (harmonic + halfWeighted)) - difference;
  side = side + CubicSoftClip(differenceResidue) * levelWeight * variAmount * kVariGain.gain;
  side = side + RunBiquad(stage.sideBand, side) * kVariGain.sideBand * static_cast<double>(block.variCurve);
  work[0] = side + mid;
  work[1] = mid - side;
}

// The whole stage for one sample, after the mid/side decode, on the readouts the channel loop left.
inline void RunVariGainStage(VariGainStage& stage, PerChannel<CharacterFilters*> character, ChannelValues& work,
                             const BlockValues& block, const ChannelValues& readoutsDb, int channelCount,
                             double sampleRate) {
  const double levelWeight = 1.0 - NormaliseRange(kVariGain.levelFloorDb, 0.0, readoutsDb[1] + readoutsDb[0]);
  DesignVariBandFilters(stage, block, readoutsDb, channelCount, sampleRate);
  if (block.variAmount > kVariGain.threshold) {
    RunVariSaturation(stage, character, work, block, levelWeight);
  }
}

}  // namespace oxlen::engine
