#pragma once

// The stereo vari-gain stage: after the mid/side decode both channels are band-limited, their sum and
// difference pass an anti-aliased tanh, and the saturation residue is mixed back in proportion to the gain
// reduction and to "Vari Gain".

#include <array>

#include "bench/frozen/Character.h"
#include "bench/frozen/EngineState.h"
#include "bench/frozen/Primitives.h"
#include "bench/frozen/TanhAdaa.h"

namespace oxlen::frozen {

struct VariBandConstants {
  BandRanges band;
  double q;
};

// Indexed by the last channel's tube mode: 0 triode, 1 pentode.
inline constexpr std::array<VariBandConstants, 2> kVariBandConstants{{
    {{421.0, 586.0, 930.0, 1021.0}, 0.47},
    {{188.0, 390.0, 1011.0, 1293.0}, 0.57},
}};

// The stage runs from "Vari Gain" 1 % up.
inline constexpr double kVariStageThreshold = 0.01;
inline constexpr double kVariStageGain = 0.3;

// Rows of the anti-aliased tanh instances.
enum VariSaturationRow : int { kDifferenceSaturation = 0, kSumSaturation = 1 };

// Centre of a channel's vari-gain band: the readout weight 1 - readout is 1 (or a hair above) for every readout
// the meters produce, so the band sits at the upper frequency.
inline double VariBandCentre(const BandRanges& band, const ChannelSettings& rates, double readoutDb) {
  return BandCentreFrequency(band, AttackPosition(rates.attackRate), ReleasePosition(rates.releaseRate),
                             1.0 - readoutDb);
}

// Designs the band filter of every channel, processed or bypassed and whatever "Vari Gain" is. Each channel
// takes its own rates; the ranges and Q come from the last channel's tube mode.
inline void DesignVariBandFilters(EngineState& state, const BlockValues& block, const ChannelValues& readoutsDb) {
  const VariBandConstants& constants = kVariBandConstants[TubeRow(block.channels[state.channelCount - 1].tubeMode)];
  const double sampleRate = static_cast<double>(state.engineSampleRate);
  for (int ch = 0; ch < state.channelCount; ++ch) {
    const double centre = VariBandCentre(constants.band, block.channels[ch], readoutsDb[ch]);
    if (NeedsDesign(state.variBandDesigns[ch], centre, constants.q, sampleRate)) {
      BiquadSlot& slot = state.biquadBank[ch][kVariGainBandPass];
      DesignBandPass(slot, PrewarpedFrequency(centre, sampleRate), constants.q);
      slot.b1 = 0.0;  // this band keeps an exact zero in the middle
    }
  }
}

// The saturation of the sum and difference of both channels' bands, mixed back into workSamples[0] and [1]
// with the level weight (0 without gain reduction, 1 from -16 dB of summed readouts down).
inline void RunVariSaturation(EngineState& state, const BlockValues& block, double levelWeight) {
  const double variAmount = block.variAmount;
  const double w0 = state.workSamples[0];
  const double w1 = state.workSamples[1];
  const double y0 = RunBiquad(state.biquadBank[0][kVariGainBandPass], w0);
  const double y1 = RunBiquad(state.biquadBank[1][kVariGainBandPass], w1);
  const double difference = y0 - y1;
  const double sum = y1 + y0;
  const double halfWeighted = CosineSquaredWeight(difference) * 0.5;

  // Channel 0's and then channel 1's slot 17 form a two-stage cascade here.
  double harmonic = ShiftedDoubleCosine(4.0 * halfWeighted);
  harmonic = RunBiquad(state.biquadBank[1][kSharedHarmonicHighPass],
                       RunBiquad(state.biquadBank[0][kSharedHarmonicHighPass], harmonic));
  harmonic = harmonic - OnePoleSmooth(state.onePoleStates[1][kVariHarmonicSmoother], harmonic, kSlowSmoothing);

  double& mid = state.stereoScratch[0];
  double& side = state.stereoScratch[1];
  mid = (w1 + w0) * 0.5;
  side = (w0 - w1) * 0.5;
  const double sumResidue = TanhAdaa2(state.tanhAdaaStates[kSumSaturation], 2.8 * sum) - sum;
  mid = mid + CubicSoftClip(sumResidue) * levelWeight * variAmount * kVariStageGain;
  const double differenceResidue =
      TanhAdaa2(state.tanhAdaaStates[kDifferenceSaturation], 3.0 * (harmonic + halfWeighted)) - difference;
  side = side + CubicSoftClip(differenceResidue) * levelWeight * variAmount * kVariStageGain;
  side =
      side + RunBiquad(state.biquadBank[1][kSideBand761], side) * 0.10874906186 * static_cast<double>(block.variCurve);
  state.workSamples[0] = side + mid;
  state.workSamples[1] = mid - side;
}

// The whole stage for one sample, after the mid/side decode; readoutsDb are the readouts after the channel loop.
inline void RunVariGainStage(EngineState& state, const BlockValues& block, const ChannelValues& readoutsDb) {
  const double levelWeight = 1.0 - NormaliseRange(-16.0, 0.0, readoutsDb[1] + readoutsDb[0]);
  DesignVariBandFilters(state, block, readoutsDb);
  if (block.variAmount > kVariStageThreshold) {
    RunVariSaturation(state, block, levelWeight);
  }
}

}  // namespace oxlen::frozen
