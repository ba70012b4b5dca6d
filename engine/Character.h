#pragma once

// The triode/pentode character stage of the processed channels, one per lane: two tube band filters whose centre
// follows the meter readout, designed at every sample before the gain computer, and the character network that
// colours the channel's working sample after the meter update.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/BlockValues.h"
#include "engine/Lanes.h"
#include "engine/Meters.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

// Frequency ranges (Hz) of a band filter whose centre moves between a lower and an upper frequency.
struct BandRanges {
  double lowerFrom, lowerTo;  // moved by the attack and release positions
  double upperFrom, upperTo;  // moved by the release position
};

struct TubeConstants {
  BandRanges band;
  double bandPassQ;      // the tube band filter
  double wideBandPassQ;  // the wide tube band filter (heard in triode only)
  double cosineFactor;   // weights of the tube harmonics
  double highPassFactor;
  double lowBandFactor;
};

// Indexed by the channel's tube mode: 0 triode, 1 pentode.
inline constexpr std::array<TubeConstants, 2> kTubeConstants{{
    {.band = {.lowerFrom = 843.0, .lowerTo = 1172.0, .upperFrom = 1861.0, .upperTo = 2042.0},
     .bandPassQ = 0.23,
     .wideBandPassQ = 0.04,
     .cosineFactor = 1.13,
     .highPassFactor = 0.00348,
     .lowBandFactor = 0.229},
    {.band = {.lowerFrom = 376.0, .lowerTo = 780.0, .upperFrom = 2023.0, .upperTo = 2587.0},
     .bandPassQ = 0.77,
     .wideBandPassQ = 0.06,
     .cosineFactor = 0.47,
     .highPassFactor = 0.00888,
     .lowBandFactor = -0.101},
}};

// What a band filter designed at every sample was last designed for, per lane: the same request again would write
// the same coefficients, so it is skipped.
struct BandDesign {
  Lanes frequency{std::numeric_limits<double>::quiet_NaN()};
  Lanes q{std::numeric_limits<double>::quiet_NaN()};
  Lanes sampleRate{std::numeric_limits<double>::quiet_NaN()};
};

// The fixed filters of the character network, designed when the set-up is rebuilt.
struct CharacterFilters {
  Biquad<Lanes> reductionLowPass320;
  Biquad<Lanes> lowBandLowPass2100;
  Biquad<Lanes> reductionLowPass160;
  Biquad<Lanes> reductionHighPass9274;  // runs twice per sample below kDoubleRateBelow
  Biquad<Lanes> harmonicHighPass;
  Biquad<Lanes> harmonicHighPass2;  // second stage of the cascade; the vari-gain stage runs it too (VariGain.h)
  Biquad<Lanes> inputLowPass50;
  Biquad<Lanes> inputBand60;
  Biquad<Lanes> band203;
  Biquad<Lanes> band10893;
  Biquad<Lanes> dryBand1034;
  Biquad<Lanes> dryBand2981;
  Biquad<Lanes> dryHighPass6509;
};

enum class FilterDesign { LowPass, HighPass, BandPass };

// A fixed filter: its design, frequency (a single-precision constant: the ratio to the rate is formed in single
// precision) and Q.
struct FixedFilterDesign {
  FilterDesign design;
  float frequency;
  double q;
  friend constexpr bool operator==(const FixedFilterDesign&, const FixedFilterDesign&) = default;
};

template <typename Filters>
struct FixedFilter {
  Biquad<Lanes> Filters::*filter;
  FixedFilterDesign design;
};

inline constexpr std::array<FixedFilter<CharacterFilters>, 13> kCharacterFilterDesigns{{
    {&CharacterFilters::reductionLowPass320, {FilterDesign::LowPass, 320.0F, 0.1371}},
    {&CharacterFilters::reductionLowPass160, {FilterDesign::LowPass, 160.0F, 0.1571}},
    {&CharacterFilters::lowBandLowPass2100, {FilterDesign::LowPass, 2100.0F, 0.707}},
    {&CharacterFilters::reductionHighPass9274, {FilterDesign::HighPass, 9274.0F, 0.5071}},
    {&CharacterFilters::harmonicHighPass, {FilterDesign::HighPass, 80.0F, 0.7071}},
    {&CharacterFilters::harmonicHighPass2, {FilterDesign::HighPass, 80.0F, 0.7071}},
    {&CharacterFilters::inputLowPass50, {FilterDesign::LowPass, 50.0F, 0.7071}},
    {&CharacterFilters::inputBand60, {FilterDesign::BandPass, 60.0F, 0.6}},
    {&CharacterFilters::band203, {FilterDesign::BandPass, 203.0F, 0.6}},
    {&CharacterFilters::band10893, {FilterDesign::BandPass, 10893.0F, 0.6}},
    {&CharacterFilters::dryBand1034, {FilterDesign::BandPass, 1034.0F, 0.6}},
    {&CharacterFilters::dryBand2981, {FilterDesign::BandPass, 2981.0F, 0.4}},
    {&CharacterFilters::dryHighPass6509, {FilterDesign::HighPass, 6509.0F, 0.66}},
}};

// The design of one of the character network's fixed filters (compile time).
constexpr FixedFilterDesign CharacterFilterDesign(Biquad<Lanes> CharacterFilters::*filter) {
  for (const auto& row : kCharacterFilterDesigns) {
    if (row.filter == filter) {
      return row.design;
    }
  }
  return {FilterDesign::LowPass, 0.0F, 0.0};
}

// The difference high-pass runs twice per sample below this rate (it is designed for twice the rate there).
inline constexpr double kDoubleRateBelow = 88200.0;

// Weights of the character network's terms, in the order the network adds them.
struct CharacterWeights {
  double wetVari;  // the vari amount's share in the wet weight h
  double reductionLowPass320;
  double reductionLowPass160;
  double doubleRateHighPass;  // the second of the two runs below kDoubleRateBelow
  double inputLowPass50;
  double inputBand60;
  double deepLowPassLevel;
  double reductionHighPass9274;
  double triodeBand;
  double levelSlope;  // the level-weighted slope term
  double fixedSlope;  // the fixed share of the slope that "μ-Diff" moves toward
  double muDiffShare;
  double lowBandVari;
  double harmonicDrive;
  double harmonicVari;
  double dryBand2981;
  double dryHighPass6509;
  double dryBand1034;
  double band203;
  double band10893;
};

inline constexpr CharacterWeights kCharacterWeights{
    .wetVari = 0.15,
    .reductionLowPass320 = 0.24,
    .reductionLowPass160 = 0.3,
    .doubleRateHighPass = 0.5,
    .inputLowPass50 = 0.25,
    .inputBand60 = 0.07742857284,
    .deepLowPassLevel = 0.15,
    .reductionHighPass9274 = 0.4,
    .triodeBand = 0.25,
    .levelSlope = 0.25,
    .fixedSlope = -0.4,
    .muDiffShare = 0.9,
    .lowBandVari = 0.5,
    .harmonicDrive = 3.0,
    .harmonicVari = 0.5,
    .dryBand2981 = 0.42903641004,
    .dryHighPass6509 = 0.30874906186,
    .dryBand1034 = 0.16,
    .band203 = 0.04500741397,
    .band10893 = 0.08798916064,
};

// The readout (dB) below which the character network's level weight is at its floor (the readout's own floor),
// and the readout range over which the tube bands move.
inline constexpr double kCharacterLevelFloorDb = kReadoutFloorDb;
inline constexpr double kTubeReadoutFloorDb = -16.0;

// The slow tracker's rate per sample is 2 / (kSlowTrackerSpan x rate), exactly before its rounding to single
// precision.
inline constexpr double kSlowTrackerSpan = 1460.0;
constexpr double ExactSlowTrackerRate(double sampleRate) { return 2.0 / (sampleRate * kSlowTrackerSpan); }

// The slow tracker remembers for minutes (its rate r is about 3e-8 per sample at 48 kHz, 1.7e-7 at 8 kHz). Its
// shaping parabola maps 0..pi onto 0..1, so the shape stays within 0..1 while r times the level stays below
// pi - 1; from about 5.7 on it grows without bound and overflows into a state that no reset clears (a level of
// about 3e7 at 8 kHz, 2e8 at 48 kHz). Its input, what the gain computer took away, is therefore limited to 1e7,
// 140 dB above full scale: far beyond any program, so that every real input is tracked as it is, and within
// the safe range at 8 kHz, the lowest rate the engine runs at. Like any loud input, a burst near the limit is
// remembered for minutes (until a bypass or power cycle clears the tracker). Not a number counts as 0, since
// nothing else clears the shape.
inline constexpr double kTrackerInputLimit = 1e7;
static_assert(kTrackerInputLimit * ExactSlowTrackerRate(8000.0) < std::numbers::pi - 1.0);

// 0.01 as single precision holds it: the weight of the slow smoothers of both stages.
inline constexpr double kSlowSmoothing = static_cast<double>(0.01F);

// The two tube band filters, redesigned at every processed sample.
struct TubeBandFilters {
  Biquad<Lanes> band;
  Biquad<Lanes> wideBand;
  BandDesign lastDesign;
};

struct CharacterStage {
  TubeBandFilters tube;
  CharacterFilters filters;
  Lanes harmonicSmoother{kTiny};
  Lanes detectorLevelSmoother{kTiny};
  Lanes historySmoother{kTiny};
  Lanes trackerLevel{kTiny};  // the slow tracker
  Lanes trackerShape{kTiny};
  Lanes history{kTiny};  // the smoothed difference between the gain computer's input and output

  // What a reset of the host clears; the history and the tracker's shape are kept.
  void ResetRunningState() {
    for (Biquad<Lanes>* filter : {&tube.band, &tube.wideBand}) {
      filter->z1 = kTiny;
      filter->z2 = kTiny;
    }
    for (const auto& row : kCharacterFilterDesigns) {
      (filters.*row.filter).z1 = kTiny;
      (filters.*row.filter).z2 = kTiny;
    }
    harmonicSmoother = kTiny;
    detectorLevelSmoother = kTiny;
    historySmoother = kTiny;
    trackerLevel = kTiny;
  }

  // A bypassed or powered-off channel: the network starts again without history.
  void Clear(int channel) {
    history.Set(channel, kTiny);
    trackerLevel.Set(channel, kTiny);
    trackerShape.Set(channel, kTiny);
  }
};

// The tube constants of both channels.
struct TubeLanes {
  Lanes lowerFrom, lowerTo, upperFrom, upperTo;
  Lanes bandPassQ;
  Lanes wideBandPassQ;
  Lanes cosineFactor;
  Lanes highPassFactor;
  Lanes lowBandFactor;
};

inline int TubeRow(int tubeMode) { return tubeMode == 0 ? 0 : 1; }

inline TubeLanes TubeLanesFor(const TubeConstants& first, const TubeConstants& second) {
  const auto lanes = [&](double TubeConstants::*field) { return Lanes(first.*field, second.*field); };
  const auto range = [&](double BandRanges::*field) { return Lanes(first.band.*field, second.band.*field); };
  return {
      range(&BandRanges::lowerFrom),       range(&BandRanges::lowerTo),           range(&BandRanges::upperFrom),
      range(&BandRanges::upperTo),         lanes(&TubeConstants::bandPassQ),      lanes(&TubeConstants::wideBandPassQ),
      lanes(&TubeConstants::cosineFactor), lanes(&TubeConstants::highPassFactor), lanes(&TubeConstants::lowBandFactor)};
}

// The character stage's settings of both channels for a block.
struct CharacterLanes {
  Lanes wetGain;
  Lanes tubeMode;  // 0 triode, 1 pentode
  TubeLanes tube;  // by each channel's tube mode
  // The tube bands' rates, those of the last channel for every channel.
  double attackPosition;
  double releasePosition;
  bool autoRelease;  // the release position follows each channel's envelope level instead
  // Without automatic release the band's lower and upper frequencies hold for the block.
  Lanes lower;
  Lanes upper;
};

// Positions of the attack and release rates in their ranges. The rates are per-sample while the bounds read as
// milliseconds, so above about 25 kHz both positions sit at their floor.
inline double AttackPosition(double attackRate) { return NormaliseRange(0.2, 40.0, attackRate); }
inline double ReleasePosition(double releaseRate) { return NormaliseRange(100.0, 2000.0, releaseRate); }

// A band's lower and upper frequencies, whole hertz: the lower moved by the attack and release positions, the
// upper by the release position.
template <typename V, typename A, typename P>
V BandLowerFrequency(V lowerFrom, V lowerTo, A attackPosition, P releasePosition) {
  return math::Trunc(LinearCrossfade(lowerFrom, lowerTo, (attackPosition + releasePosition) * 0.5));
}
template <typename V, typename P>
V BandUpperFrequency(V upperFrom, V upperTo, P releasePosition) {
  return math::Trunc(LinearCrossfade(upperFrom, upperTo, releasePosition));
}

// Centre frequency: the lower and upper frequencies crossfaded smoothly by the weight.
template <typename V, typename A, typename P, typename W>
V BandCentreFrequency(V lowerFrom, V lowerTo, V upperFrom, V upperTo, A attackPosition, P releasePosition, W weight) {
  return SmoothCrossfade(BandLowerFrequency(lowerFrom, lowerTo, attackPosition, releasePosition),
                         BandUpperFrequency(upperFrom, upperTo, releasePosition), weight);
}

inline CharacterLanes CharacterLanesFor(const PerChannel<ChannelSettings>& c, int channelCount) {
  const TubeConstants& first = kTubeConstants[TubeRow(c[0].tubeMode)];
  const TubeConstants& second = kTubeConstants[TubeRow(c[1].tubeMode)];
  const ChannelSettings& rates = c[channelCount - 1];
  CharacterLanes lanes{Lanes(c[0].wetGain, c[1].wetGain),
                       Lanes(c[0].tubeMode, c[1].tubeMode),
                       TubeLanesFor(first, second),
                       AttackPosition(rates.attackRate),
                       ReleasePosition(rates.releaseRate),
                       rates.autoRelease == 1,
                       {},
                       {}};
  lanes.lower =
      BandLowerFrequency(lanes.tube.lowerFrom, lanes.tube.lowerTo, lanes.attackPosition, Lanes(lanes.releasePosition));
  lanes.upper = BandUpperFrequency(lanes.tube.upperFrom, lanes.tube.upperTo, Lanes(lanes.releasePosition));
  return lanes;
}

inline double BandCentreFrequency(const BandRanges& ranges, double attackPosition, double releasePosition,
                                  double weight) {
  return BandCentreFrequency(ranges.lowerFrom, ranges.lowerTo, ranges.upperFrom, ranges.upperTo, attackPosition,
                             releasePosition, weight);
}

// K of the bilinear transform for a band designed at every sample, in double precision throughout.
template <typename V>
V PrewarpedFrequency(V frequency, double sampleRate) {
  return PrewarpedFraction(frequency / sampleRate);
}

// The lanes (among `allowed`) whose band must be designed anew: only those whose frequency, Q or rate changed
// since their last design (the tangent is the costly part, and an unchanged design would write the same
// coefficients). Notes the new request for them.
inline LaneMask NeedsDesign(BandDesign& last, Lanes frequency, Lanes q, double sampleRate, LaneMask allowed) {
  const LaneMask same = frequency == last.frequency && q == last.q && Lanes(sampleRate) == last.sampleRate;
  const LaneMask changed = !same && allowed;
  last.frequency = Select(changed, frequency, last.frequency);
  last.q = Select(changed, q, last.q);
  last.sampleRate = Select(changed, Lanes(sampleRate), last.sampleRate);
  return changed;
}

// The coefficients of `designed` in the lanes of the mask, the running state of `filter` kept.
inline void TakeDesign(Biquad<Lanes>& filter, const Biquad<Lanes>& designed, LaneMask lanes) {
  if (All(lanes)) {
    filter.b0 = designed.b0;
    filter.b1 = designed.b1;
    filter.b2 = designed.b2;
    filter.a1 = designed.a1;
    filter.a2 = designed.a2;
    return;
  }
  filter.b0 = Select(lanes, designed.b0, filter.b0);
  filter.b1 = Select(lanes, designed.b1, filter.b1);
  filter.b2 = Select(lanes, designed.b2, filter.b2);
  filter.a1 = Select(lanes, designed.a1, filter.a1);
  filter.a2 = Select(lanes, designed.a2, filter.a2);
}

// Weight of the readout in the tube band: 0 at -16 dB and below, 1 at 0 dB.
template <typename V>
V TubeReadoutWeight(V readoutDb) {
  return NormaliseRange(kTubeReadoutFloorDb, 0.0, readoutDb);
}

// Centre of the tube band of a channel. The rates come from the last channel's settings; with automatic
// release the channel's own envelope level sets the release position.
inline double TubeBandCentre(const TubeConstants& tube, const ChannelSettings& rates, double envelopeLevel,
                             double readoutWeight) {
  const double releasePosition = rates.autoRelease == 1 ? 1.0 - envelopeLevel : ReleasePosition(rates.releaseRate);
  return BandCentreFrequency(tube.band, AttackPosition(rates.attackRate), releasePosition, readoutWeight);
}

// Designs the two tube band filters of the processed channels (the lanes of `processed`) from the readouts before
// this sample's meter update; returns the readout weights, which the character network uses again. The band's
// ranges and Q follow each channel's own tube mode, its rates are those of the last channel.
inline Lanes DesignTubeBandFilters(TubeBandFilters& filters, const CharacterLanes& c, Lanes envelopeLevel,
                                   Lanes readoutDb, double sampleRate, LaneMask processed) {
  const TubeLanes& tube = c.tube;
  const Lanes readoutWeight = TubeReadoutWeight(readoutDb);
  const Lanes centre = c.autoRelease ? BandCentreFrequency(tube.lowerFrom, tube.lowerTo, tube.upperFrom, tube.upperTo,
                                                           c.attackPosition, 1.0 - envelopeLevel, readoutWeight)
                                     : SmoothCrossfade(c.lower, c.upper, readoutWeight);
  const LaneMask changed = NeedsDesign(filters.lastDesign, centre, tube.bandPassQ, sampleRate, processed);
  if (Any(changed)) {
    const Lanes k = PrewarpedFrequency(centre, sampleRate);
    Biquad<Lanes> designed;
    DesignBandPass(designed, k, tube.bandPassQ);
    TakeDesign(filters.band, designed, changed);
    DesignBandPass(designed, k, tube.wideBandPassQ);
    TakeDesign(filters.wideBand, designed, changed);
  }
  return readoutWeight;
}

// What the character network reads besides its own state.
struct CharacterInputs {
  Lanes gainedInput;  // E: the wet path's input
  Lanes dry;
  Lanes envelopeLevel;    // the detector level after linking
  Lanes detectorAverage;  // the follower average the detector stored in this sample
  Lanes readoutDb;        // the readout after this sample's meter update
  Lanes readoutWeight;    // the tube weight of this sample's band design
};

// Per-block values of the slow tracker.
struct TrackerRates {
  double rate;
  double retain;
};

// The character network of the processed channels: transforms work (the gain computer's output) and returns it.
// Every filter runs once per sample, in this order; the grouping of the arithmetic is part of the result.
inline Lanes RunCharacterNetwork(CharacterStage& stage, Lanes work, const CharacterInputs& in,
                                 const CharacterLanes& settings, const BlockValues& block, double sampleRate,
                                 TrackerRates trackerRates) {
  const CharacterWeights& weights = kCharacterWeights;
  const TubeLanes& tube = settings.tube;
  const Lanes tubeMode = settings.tubeMode;
  const double variAmount = block.variAmount;
  const double variCurve = static_cast<double>(block.variCurve);
  CharacterFilters& filters = stage.filters;

  const Lanes input = in.gainedInput;
  const Lanes wetWeight = NormaliseRange(1.0, 2.5, settings.wetGain) + variAmount * weights.wetVari;
  const Lanes reduction = input - work;  // what the gain computer took away

  const Lanes lowPassed = RunBiquad(filters.reductionLowPass320, reduction) * weights.reductionLowPass320;
  const Lanes deepLowPassed = RunBiquad(filters.reductionLowPass160, reduction) * weights.reductionLowPass160;
  Lanes highPassed;
  if (sampleRate < kDoubleRateBelow) {
    // Two runs on the same input advance the filter like one sample at twice the rate.
    RunBiquad(filters.reductionHighPass9274, reduction);
    highPassed = RunBiquad(filters.reductionHighPass9274, reduction) * weights.doubleRateHighPass;
  } else {
    highPassed = RunBiquad(filters.reductionHighPass9274, reduction);
  }

  const Lanes lowInput = RunBiquad(filters.inputLowPass50, input) * weights.inputLowPass50 * variCurve;
  const Lanes bandInput = RunBiquad(filters.inputBand60, input) * weights.inputBand60 * variCurve;
  const double curveWeight = variCurve * 0.5 + 0.5;
  work = (input - lowInput - bandInput - reduction) + curveWeight * lowPassed;

  const Lanes level = NormaliseRange(kCharacterLevelFloorDb, 0.0, in.readoutDb);  // 1 at no gain reduction
  work = work - level * deepLowPassed * curveWeight * weights.deepLowPassLevel +
         highPassed * weights.reductionHighPass9274;

  const Lanes band = CubicSoftClip(RunBiquad(stage.tube.band, work));
  const Lanes wideBand = RunBiquad(stage.tube.wideBand, work);
  const Lanes triodeBand = CubicSoftClip((1.0 - tubeMode) * wideBand) * weights.triodeBand;
  const Lanes tubeColour = SmoothCrossfadeUnit(0.0, triodeBand + band, math::Pow(1.0 - level, 0.5)) + kTiny;
  work = work - tubeColour;

  const Lanes slope = (reduction - stage.history) / block.rateWeight;
  stage.history = OnePoleSmooth(stage.historySmoother, reduction, (block.rateWeight + 1.0) * 0.5);
  const Lanes slopeTerm = LinearCrossfade(level * wetWeight * slope * weights.levelSlope, weights.fixedSlope * slope,
                                          block.muDiff * weights.muDiffShare);
  work = work - block.sampleRateNormFactor * slopeTerm;

  const Lanes clamped = Select(reduction < -kTrackerInputLimit, Lanes(-kTrackerInputLimit),
                               Select(reduction > kTrackerInputLimit, Lanes(kTrackerInputLimit), reduction));
  const Lanes trackerInput = Select(IsNan(reduction), Lanes(0.0), clamped);
  const Lanes tracked =
      SlowTracker(stage.trackerLevel, stage.trackerShape, trackerInput, 2.0, trackerRates.rate, trackerRates.retain);
  work = work + CubicSoftClip(tracked) * in.envelopeLevel;

  const Lanes lowBand = RunBiquad(filters.lowBandLowPass2100, (tubeMode + 1.0) * tubeColour + work);
  work = work - lowBand * variAmount * weights.lowBandVari;

  // One cosine serves both harmonic terms: cos(2x - pi) = 1 - 2 cos^2 x, and x cos^2 x.
  const Lanes halfLowBand = lowBand * 0.5;
  const Lanes cosine = math::Cos(halfLowBand);
  const Lanes shiftedDoubleCosine = 1.0 - 2.0 * cosine * cosine;
  Lanes harmonic = RunBiquad(filters.harmonicHighPass2, RunBiquad(filters.harmonicHighPass, shiftedDoubleCosine));
  harmonic = harmonic - OnePoleSmooth(stage.harmonicSmoother, harmonic, kSlowSmoothing);
  const Lanes cosineTerm = 2.0 * cosine * cosine * halfLowBand * 0.5 * tube.cosineFactor;
  const Lanes harmonicTerm = harmonic * tube.highPassFactor;
  const Lanes lowBandTerm = lowBand * tube.lowBandFactor;
  work = work + CubicSoftClip(weights.harmonicDrive * (cosineTerm + harmonicTerm - lowBandTerm)) *
                    weights.harmonicVari * variAmount;

  const Lanes dryDifference = in.dry - work;
  const Lanes detectorAverage = in.detectorAverage;
  const Lanes detectorLevel =
      OnePoleSmooth(stage.detectorLevelSmoother, CubicSoftClip(detectorAverage * detectorAverage), kSlowSmoothing);
  const Lanes band1034 = RunBiquad(filters.dryBand1034, dryDifference);
  const Lanes band2981 = RunBiquad(filters.dryBand2981, dryDifference);
  const Lanes high6509 = RunBiquad(filters.dryHighPass6509, dryDifference);
  work = (detectorLevel * band2981 * weights.dryBand2981 + high6509 * weights.dryHighPass6509 * detectorLevel) -
         CubicSoftClip(detectorLevel) * band1034 * weights.dryBand1034 + work;

  work = work + RunBiquad(filters.band203, work) * weights.band203 * variCurve;
  work = work - RunBiquad(filters.band10893, work) * weights.band10893 * variCurve * in.readoutWeight;
  return work;
}

}  // namespace oxlen::engine
