#pragma once

// The triode/pentode character stage of one processed channel: two tube band filters whose centre follows the
// meter readout, designed at every sample before the gain computer, and the character network that colours the
// channel's working sample after the meter update.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "bench/frozen/EngineState.h"
#include "bench/frozen/Primitives.h"

namespace oxlen::frozen {

// Frequency ranges (Hz) of a band filter whose centre moves between a lower and an upper frequency.
struct BandRanges {
  double lowerFrom, lowerTo;  // moved by the attack and release positions
  double upperFrom, upperTo;  // moved by the release position
};

struct TubeConstants {
  BandRanges band;
  double bandPassQ;      // slot kTubeBandPass
  double wideBandPassQ;  // slot kTubeBandPassWide
  double cosineFactor;   // weights of the tube harmonics
  double highPassFactor;
  double lowBandFactor;
};

// Indexed by the channel's tube mode: 0 triode, 1 pentode.
inline constexpr std::array<TubeConstants, 2> kTubeConstants{{
    {{843.0, 1172.0, 1861.0, 2042.0}, 0.23, 0.04, 1.13, 0.00348, 0.229},
    {{376.0, 780.0, 2023.0, 2587.0}, 0.77, 0.06, 0.47, 0.00888, -0.101},
}};

// Slots of biquadBank run by the character network (slot 17 by the vari-gain stage too, on another signal).
enum CharacterBiquadSlot : int {
  kDifferenceLowPass320 = 4,
  kLowBandLowPass2100 = 5,
  kDifferenceLowPass160 = 6,
  kDifferenceHighPass9274 = 7,
  kHarmonicHighPass = 16,
  kSharedHarmonicHighPass = 17,
  kInputLowPass50 = 20,
  kInputBand60 = 21,
  kBand203 = 22,
  kBand10893 = 23,
  kSideBand761 = 24,
  kDryBand1034 = 25,
  kDryBand2981 = 26,
  kDryHighPass6509 = 27,
};

// Slots of onePoleStates of the character and vari-gain stages.
enum CharacterOnePoleSlot : int {
  kHarmonicSmoother = 11,
  kVariHarmonicSmoother = 12,
  kDetectorLevelSmoother = 15,
  kCharacterHistorySmoother = 18,
};

// Entry of the slowTrackerStates arrays that the network uses.
inline constexpr int kCharacterTracker = 0;

// The difference high-pass runs twice per sample below this rate (it is designed for twice the rate there).
inline constexpr double kDoubleRateBelow = 88200.0;

// The slow tracker remembers for minutes (its rate r is about 3e-8 per sample at 48 kHz, 1.7e-7 at 8 kHz). Its
// shaping parabola maps 0..pi onto 0..1, so the shape stays within 0..1 while r times the level stays below
// pi - 1; from about 5.7 on it grows without bound and overflows into a state that no reset clears (a level of
// about 3e7 at 8 kHz, 2e8 at 48 kHz). Its input, what the gain computer took away, is therefore limited to 1e7,
// 140 dB above full scale: far beyond any program, so that every real input is tracked as it is, and within
// the safe range at 8 kHz, the lowest rate the engine runs at. Like any loud input, a burst near the limit is
// remembered for minutes (until a bypass or power cycle clears the tracker). Not a number counts as 0, since
// nothing else clears the shape.
inline constexpr double kTrackerInputLimit = 1e7;
static_assert(kTrackerInputLimit * (2.0 / (8000.0 * 1460.0)) < std::numbers::pi - 1.0);

// 0.01 as single precision holds it: the weight of the slow smoothers of both stages.
inline constexpr double kSlowSmoothing = static_cast<double>(0.01F);

inline int TubeRow(int tubeMode) { return tubeMode == 0 ? 0 : 1; }

// Positions of the attack and release rates in their ranges. The rates are per-sample while the bounds read as
// milliseconds, so above about 25 kHz both positions sit at their floor.
inline double AttackPosition(double attackRate) { return NormaliseRange(0.2, 40.0, attackRate); }
inline double ReleasePosition(double releaseRate) { return NormaliseRange(100.0, 2000.0, releaseRate); }

// Centre frequency: the whole-hertz lower and upper frequencies, crossfaded smoothly by the weight.
inline double BandCentreFrequency(const BandRanges& ranges, double attackPosition, double releasePosition,
                                  double weight) {
  const double lower =
      std::trunc(LinearCrossfade(ranges.lowerFrom, ranges.lowerTo, (attackPosition + releasePosition) * 0.5));
  const double upper = std::trunc(LinearCrossfade(ranges.upperFrom, ranges.upperTo, releasePosition));
  return SmoothCrossfade(lower, upper, weight);
}

// K of the bilinear transform for a band designed at every sample, in double precision throughout.
inline double PrewarpedFrequency(double frequency, double sampleRate) {
  return PrewarpedFraction(frequency / sampleRate);
}

// Whether a band must be designed anew: only when its frequency, Q or rate changed since its last design (the
// tangent is the costly part, and an unchanged design would write the same coefficients).
inline bool NeedsDesign(BandDesign& last, double frequency, double q, double sampleRate) {
  if (frequency == last.frequency && q == last.q && sampleRate == last.sampleRate) {
    return false;
  }
  last = {frequency, q, sampleRate};
  return true;
}

// Weight of the readout in the tube band: 0 at -16 dB and below, 1 at 0 dB.
inline double TubeReadoutWeight(double readoutDb) { return NormaliseRange(-16.0, 0.0, readoutDb); }

// Centre of the tube band of a channel. The rates come from the last channel's settings; with automatic
// release the channel's own envelope level sets the release position.
inline double TubeBandCentre(const TubeConstants& tube, const ChannelSettings& rates, double envelopeLevel,
                             double readoutWeight) {
  const double releasePosition = rates.autoRelease == 1 ? 1.0 - envelopeLevel : ReleasePosition(rates.releaseRate);
  return BandCentreFrequency(tube.band, AttackPosition(rates.attackRate), releasePosition, readoutWeight);
}

// Designs the two tube band filters of a processed channel from the readout before this sample's meter update;
// returns the readout weight, which the character network uses again.
inline double DesignTubeBandFilters(EngineState& state, const BlockValues& block, int ch, double readoutDb) {
  const TubeConstants& tube = kTubeConstants[TubeRow(block.channels[ch].tubeMode)];
  const ChannelSettings& rates = block.channels[state.channelCount - 1];
  const double readoutWeight = TubeReadoutWeight(readoutDb);
  const double centre = TubeBandCentre(tube, rates, state.envelopeLevels[ch], readoutWeight);
  const double sampleRate = static_cast<double>(state.engineSampleRate);
  if (NeedsDesign(state.tubeBandDesigns[ch], centre, tube.bandPassQ, sampleRate)) {
    const double k = PrewarpedFrequency(centre, sampleRate);
    auto& slots = state.biquadBank[ch];
    DesignBandPass(slots[kTubeBandPass], k, tube.bandPassQ);
    DesignBandPass(slots[kTubeBandPassWide], k, tube.wideBandPassQ);
  }
  return readoutWeight;
}

// The character network of a processed channel: transforms workSamples[ch] (the gain computer's output) in
// place. readoutDb is the readout after this sample's meter update, readoutWeight the tube weight of this
// sample's band design. Every filter runs once per sample, in this order; the grouping of the arithmetic is
// part of the result.
inline void RunCharacterNetwork(EngineState& state, const BlockValues& block, int ch, double readoutDb,
                                double readoutWeight) {
  const ChannelSettings& settings = block.channels[ch];
  const TubeConstants& tube = kTubeConstants[TubeRow(settings.tubeMode)];
  const double tubeMode = settings.tubeMode;
  const double variAmount = block.variAmount;
  const double variCurve = static_cast<double>(block.variCurve);
  auto& slots = state.biquadBank[ch];
  auto& smoothers = state.onePoleStates[ch];

  const double input = state.gainedInputSamples[ch];
  double c = state.workSamples[ch];
  const double wetWeight = NormaliseRange(1.0, 2.5, settings.wetGain) + variAmount * 0.15;
  const double reduction = input - c;  // what the gain computer took away

  const double lowPassed = RunBiquad(slots[kDifferenceLowPass320], reduction) * 0.24;
  const double deepLowPassed = RunBiquad(slots[kDifferenceLowPass160], reduction) * 0.3;
  double highPassed = 0.0;
  if (static_cast<double>(state.engineSampleRate) < kDoubleRateBelow) {
    // Two runs on the same input advance the filter like one sample at twice the rate.
    RunBiquad(slots[kDifferenceHighPass9274], reduction);
    highPassed = RunBiquad(slots[kDifferenceHighPass9274], reduction) * 0.5;
  } else {
    highPassed = RunBiquad(slots[kDifferenceHighPass9274], reduction);
  }

  const double lowInput = RunBiquad(slots[kInputLowPass50], input) * 0.25 * variCurve;
  const double bandInput = RunBiquad(slots[kInputBand60], input) * 0.07742857284 * variCurve;
  const double curveWeight = variCurve * 0.5 + 0.5;
  c = (input - lowInput - bandInput - reduction) + curveWeight * lowPassed;

  const double level = NormaliseRange(-36.9, 0.0, readoutDb);  // 1 at no gain reduction
  c = c - level * deepLowPassed * curveWeight * 0.15 + highPassed * 0.4;

  const double band = CubicSoftClip(RunBiquad(slots[kTubeBandPass], c));
  const double wideBand = RunBiquad(slots[kTubeBandPassWide], c);
  const double triodeBand = CubicSoftClip((1.0 - tubeMode) * wideBand) * 0.25;
  const double tubeColour = SmoothCrossfadeUnit(0.0, triodeBand + band, std::pow(1.0 - level, 0.5)) + kTiny;
  c = c - tubeColour;

  const double slope = (reduction - state.characterHistory[ch]) / block.rateWeight;
  state.characterHistory[ch] =
      OnePoleSmooth(smoothers[kCharacterHistorySmoother], reduction, (block.rateWeight + 1.0) * 0.5);
  const double slopeTerm = LinearCrossfade(level * wetWeight * slope * 0.25, -0.4 * slope, block.muDiff * 0.9);
  c = c - block.sampleRateNormFactor * slopeTerm;

  SlowTrackerStates& tracker = state.slowTrackerStates[ch];
  const double trackerInput =
      std::isnan(reduction) ? 0.0 : std::clamp(reduction, -kTrackerInputLimit, kTrackerInputLimit);
  const double tracked = SlowTracker(tracker.level[kCharacterTracker], tracker.shape[kCharacterTracker], trackerInput,
                                     2.0, state.slowTrackerRate, state.slowTrackerRetain);
  c = c + CubicSoftClip(tracked) * state.envelopeLevels[ch];

  const double lowBand = RunBiquad(slots[kLowBandLowPass2100], (tubeMode + 1.0) * tubeColour + c);
  c = c - lowBand * variAmount * 0.5;

  const double halfLowBand = lowBand * 0.5;
  double harmonic =
      RunBiquad(slots[kSharedHarmonicHighPass], RunBiquad(slots[kHarmonicHighPass], ShiftedDoubleCosine(halfLowBand)));
  harmonic = harmonic - OnePoleSmooth(smoothers[kHarmonicSmoother], harmonic, kSlowSmoothing);
  const double cosineTerm = CosineSquaredWeight(halfLowBand) * tube.cosineFactor;
  const double harmonicTerm = harmonic * tube.highPassFactor;
  const double lowBandTerm = lowBand * tube.lowBandFactor;
  c = c + CubicSoftClip(3.0 * (cosineTerm + harmonicTerm - lowBandTerm)) * 0.5 * variAmount;

  const double dryDifference = state.drySamples[ch] - c;
  const double detectorAverage = state.detectorHistory[ch][kPreviousDetectorAverage];
  const double detectorLevel = OnePoleSmooth(smoothers[kDetectorLevelSmoother],
                                             CubicSoftClip(detectorAverage * detectorAverage), kSlowSmoothing);
  const double band1034 = RunBiquad(slots[kDryBand1034], dryDifference);
  const double band2981 = RunBiquad(slots[kDryBand2981], dryDifference);
  const double high6509 = RunBiquad(slots[kDryHighPass6509], dryDifference);
  c = (detectorLevel * band2981 * 0.42903641004 + high6509 * 0.30874906186 * detectorLevel) -
      CubicSoftClip(detectorLevel) * band1034 * 0.16 + c;

  c = c + RunBiquad(slots[kBand203], c) * 0.04500741397 * variCurve;
  c = c - RunBiquad(slots[kBand10893], c) * 0.08798916064 * variCurve * readoutWeight;
  state.workSamples[ch] = c;
}

}  // namespace oxlen::frozen
