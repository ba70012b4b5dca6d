#pragma once

// The level detector of both channels, one per lane: a level follower and an envelope, each run in F sub-steps
// per sample that interpolate from the previous value to the current one, their spacing jittered by the noise
// generator.

#include <array>
#include <cmath>
#include <limits>

#include "engine/BlockValues.h"
#include "engine/Lanes.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

struct DetectorConstants {
  // Bounds of the follower's level weight, single-precision constants.
  double levelWeightFloor;
  double levelWeightCeiling;
  double deadZoneGain;  // weight of each dead-zone sub-step in the follower's sum
  double muDiffShare;   // share of "μ-Diff" in the follower's level shaping
  // The threshold weight rises from 0 to 1 as the threshold goes from -36 dB to -35 dB.
  double thresholdFadeStart;
  double thresholdFadeWidth;
  double gainThresholdFloor;  // the gain computer's threshold where the detector's fades to 0
};

inline constexpr DetectorConstants kDetector{
    .levelWeightFloor = static_cast<double>(1e-7F),
    .levelWeightCeiling = static_cast<double>(3e-4F),
    .deadZoneGain = 1.2,
    .muDiffShare = 0.4,
    .thresholdFadeStart = 0.015848931924611134,
    .thresholdFadeWidth = 0.001933862175778095,
    .gainThresholdFloor = 1e-5,
};

struct LevelDetector {
  // Level follower.
  Lanes previousInput{kTiny};     // the detector input of the previous sample
  Lanes lastSubStepInput{kTiny};  // the change detector's memory: the last interpolated input
  Lanes changeSmoother{kTiny};
  Lanes follower{kTiny};
  Lanes followerAverage{kTiny};
  Lanes ratioSmoother{kTiny};
  Lanes deadZoneAverager{kTiny};
  // Envelope.
  Lanes previousAverage{kTiny};  // the follower's average of the previous sample (the character network's too)
  Lanes levelAverager{kTiny};
  Lanes envelope{1.0};
  Lanes envelopeAverager{kTiny};
  // The output: the mean envelope of the sample. Linked channels share it; the gain computer reads what the
  // detector last left, also when the detector did not run.
  Lanes level{kTiny};

  // What a reset of the host clears; the previous input and average are kept.
  void ResetRunningState() {
    for (Lanes* cell : {&lastSubStepInput, &changeSmoother, &follower, &followerAverage, &ratioSmoother,
                        &deadZoneAverager, &levelAverager, &envelope, &envelopeAverager, &level}) {
      *cell = kTiny;
    }
  }

  // A bypassed or powered-off channel: the envelope starts again from full scale.
  void Clear(int channel) {
    level.Set(channel, kTiny);
    envelope.Set(channel, 1.0);
  }
};

// The detector's settings of both channels for a block.
struct DetectorLanes {
  Lanes threshold;
  // A shaped level at or above deadZoneAbove is above the dead zone (positive and at least the threshold), one at
  // or below -deadZoneAbove below it.
  Lanes deadZoneAbove;
  Lanes deadZoneBelow;
  Lanes attackStep;
  Lanes releaseStep;
  LaneMask programDependent;  // the release step follows the level
};

inline DetectorLanes DetectorLanesFor(const PerChannel<ChannelSettings>& c) {
  const auto lanes = [&](double ChannelSettings::*field) { return Lanes(c[0].*field, c[1].*field); };
  const auto above = [](double threshold) {
    constexpr double kSmallestPositive = std::numeric_limits<double>::denorm_min();
    return threshold > kSmallestPositive ? threshold : kSmallestPositive;
  };
  const Lanes deadZoneAbove(above(c[0].detectorThreshold), above(c[1].detectorThreshold));
  return {lanes(&ChannelSettings::detectorThreshold),
          deadZoneAbove,
          -deadZoneAbove,
          lanes(&ChannelSettings::attackStep),
          lanes(&ChannelSettings::releaseStep),
          MaskOf(c[0].releaseMode == ReleaseMode::ProgramDependent, c[1].releaseMode == ReleaseMode::ProgramDependent)};
}

// The detector's per-block constants, each in both lanes (worked out once per block, not at every sample).
struct DetectorConstantsOfBlock {
  Lanes o;  // the sub-step weight, 1 / F
  Lanes rateWeight;
  Lanes changeCoefficient;
  Lanes followCoefficient;
  Lanes followComplement;  // 1 - followCoefficient
  Lanes followRetain;      // the follower chain, written out (see RunLevelFollower)
  Lanes followGain;
  Lanes risingTiny;
  Lanes settledTiny;
  Lanes risingMargin;
  Lanes rampGain;
  Lanes rateNormFactor;
  Lanes muDiffWeight;
  Lanes muDiffComplement;  // 1 - muDiffWeight
};

inline DetectorConstantsOfBlock DetectorConstantsFor(const BlockValues& block) {
  const double o = block.subStepWeight;
  const double fc = block.followCoefficient;
  const double sc = block.settleCoefficient;
  const double rateWeight = block.rateWeight;
  return {o,
          rateWeight,
          (rateWeight * o + 1.0) * 0.5,
          fc,
          1.0 - fc,
          1.0 - o * fc,
          o * fc,
          (o * (1.0 - fc) + o + o + 1.0) * kTiny,
          (o * (1.0 - fc) + o + o * sc + 1.0) * kTiny,
          kTiny * (1.0 + 1.0 / (1.0 - fc)),
          block.oversamplingGain,
          block.sampleRateNormFactor,
          block.detectorMuDiffWeight,
          1.0 - block.detectorMuDiffWeight};
}

// A sample of both channels' detectors runs in two halves: the level follower on the detector input, then the
// envelope on the follower's mean. The follower's cells and the envelope's are apart, so that the followers of
// several samples may run before their envelopes. factor is the number of sub-steps, followerBits and
// envelopeBits the noise bits of the two loops, nextSample the draws of the next sample's bits, made kDraws at a
// time in each sub-step beside the loops' chains. Each loop is split into the chain that carries a state from one
// sub-step to the next and the work that does not depend on it, so that the processor can overlap sub-steps (a
// sub-step's work is a long sequence of dependent operations; run in one piece with its chain, the next sub-step
// could not start before it ends); each value is computed exactly as in one pass. Each half works on copies of the
// cells it uses, which the compiler can keep in registers, and writes back only those.

// The level follower; returns the follower's mean of the sample.
template <int kDraws>
inline Lanes RunLevelFollower(LevelDetector& detector, Lanes input, const DetectorLanes& s,
                              const DetectorConstantsOfBlock& k, const BlockValues& block, int factor,
                              LaneNoise followerBits, NoiseDraws& draws) {
  struct {
    Lanes previousInput, lastSubStepInput, changeSmoother, followerAverage, ratioSmoother, deadZoneAverager;
  } d{detector.previousInput,   detector.lastSubStepInput, detector.changeSmoother,
      detector.followerAverage, detector.ratioSmoother,    detector.deadZoneAverager};
  NoiseDraws nextSample = draws;
  const Lanes o = k.o;
  const LaneSubStepTables& tables = block.laneSubSteps;
  const Lanes threshold = s.threshold;
  const Lanes current = input;
  const Lanes previous = d.previousInput;

  // Level follower: the change of the interpolated input, smoothed, followed and settled, and the ratio of the
  // change to the follower's movement, smoothed (the chains from sub-step to sub-step)...
  //
  // The follower's chain, written out: with s = a + kTiny the follower and a its average, the followed value
  // n = (1 - fc) s + fc level + kTiny, then n + kTiny, settled to (1 - sc) n + sc (n + kTiny) = n + sc kTiny when
  // the level does not rise above n; and the new average a' = (1 - o) a + o followed + kTiny. Substituted, a' is
  // (1 - o fc) a + o fc level plus a few kTiny, the settled case sc o kTiny less: one product and one sum per
  // sub-step on the chain instead of eleven operations. The level rises above n where a < level - kTiny (1 +
  // 1 / (1 - fc)); the two cases differ by less than kTiny.
  LaneScratch<kMaxSubSteps> interpolated;
  LaneScratch<kMaxSubSteps> changeLevel;
  LaneScratch<kMaxSubSteps> smoothedRatio;
  Lanes average = d.followerAverage;
  const auto followerChain = [&](int l) __attribute__((always_inline)) {
    const auto at = static_cast<std::size_t>(l);
    const std::size_t bits = BitsIndex(followerBits, l);
    const Lanes x = tables.currentWeight[bits][at] * current + tables.previousWeight[bits][at] * previous;
    interpolated[at] = x;
    const Lanes change = AbsoluteChange(d.lastSubStepInput, x);
    // Grouped left to right, (change x rate weight) x o: change x (rate weight x o) rounds differently.
    const Lanes level = OnePoleSmooth(d.changeSmoother, change * k.rateWeight * o, k.changeCoefficient);
    changeLevel[at] = level;
    const Lanes follower = average + kTiny;
    const Lanes pulled = k.followGain * level;
    const Lanes rising = k.followRetain * average + (pulled + k.risingTiny);
    const Lanes settled = k.followRetain * average + (pulled + k.settledTiny);
    average = Select(average < level - k.risingMargin, rising, settled);
    const Lanes followed = k.followComplement * follower + k.followCoefficient * level + kTiny;
    smoothedRatio[at] = OnePoleSmooth(d.ratioSmoother, NormaliseRange(followed, average + kTiny, level), o);
  };
  // ...and the level, shaped by its own size and "μ-Diff", through the dead zone around the threshold, averaged.
  Lanes sum = kTiny;
  const auto followerLevel = [&](int l) __attribute__((always_inline)) {
    const auto at = static_cast<std::size_t>(l);
    const Lanes level = changeLevel[at] + smoothedRatio[at] * interpolated[at];
    // LimitWeight(CubicSoftClip(p)) and then SmoothCrossfade(1, level, weight): p lies in 0..1 (or is not a
    // number), where the soft clip gives 0..0.852 and neither its clamp nor the weights' limits change anything,
    // and the factor 1 is exact; written out without them, the crossfade as 1 + w^2 (3 - 2w) (level - 1), each
    // grouped for the shortest chain of dependent operations.
    const Lanes p = NormaliseRange(kDetector.levelWeightFloor, kDetector.levelWeightCeiling, level);
    const Lanes weight = p - (p * 0.1481495) * (p * p);
    const Lanes attack = (weight * weight) * (3.0 - (weight + weight));
    const Lanes shapedLevel = 1.0 + attack * (level - 1.0);
    const Lanes shaped =
        (interpolated[at] * k.rateNormFactor) * ((shapedLevel + 1.0) * k.muDiffWeight + k.muDiffComplement);
    // Dead zone around the threshold: beyond it on either side the distance to it, else kTiny. (Beyond means
    // shaped > 0 and shaped - threshold not negative, or shaped < 0 and shaped + threshold not positive: the
    // threshold is not negative, and a difference is negative exactly where its first term is the smaller.)
    const Lanes above = shaped - threshold;
    const Lanes below = shaped + threshold;
    const LaneMask useAbove = shaped >= s.deadZoneAbove;
    const LaneMask useBelow = shaped <= s.deadZoneBelow;
    const Lanes deadZone = Select(useAbove, above, Select(useBelow, below, Lanes(kTiny)));
    sum += TwoPointAverage(d.deadZoneAverager, deadZone, 1.0) * kDetector.deadZoneGain;
  };
  // The chain of every sub-step, then their levels; the next sample's draws go half in each loop.
  for (int l = 0; l < factor; ++l) {
    nextSample.Draw<kDraws / 2>();
    followerChain(l);
  }
  for (int l = 0; l < factor; ++l) {
    nextSample.Draw<kDraws - kDraws / 2>();
    followerLevel(l);
  }
  detector.previousInput = current;
  detector.followerAverage = average;
  detector.follower = average + kTiny;
  detector.lastSubStepInput = d.lastSubStepInput;
  detector.changeSmoother = d.changeSmoother;
  detector.ratioSmoother = d.ratioSmoother;
  detector.deadZoneAverager = d.deadZoneAverager;
  draws = nextSample;
  return o * sum;
}

// The envelope, on the follower's mean of the sample.
template <int kDraws>
inline void RunEnvelope(LevelDetector& detector, Lanes followerMean, const DetectorLanes& s,
                        const DetectorConstantsOfBlock& k, const BlockValues& block, int factor, LaneNoise envelopeBits,
                        NoiseDraws& draws) {
  struct {
    Lanes previousAverage, levelAverager, envelope, envelopeAverager;
  } d{detector.previousAverage, detector.levelAverager, detector.envelope, detector.envelopeAverager};
  NoiseDraws nextSample = draws;
  const Lanes o = k.o;
  const LaneSubStepTables& tables = block.laneSubSteps;
  const Lanes threshold = s.threshold;
  const double fastRelease = block.autoReleaseFastRate;
  const double slowRelease = block.autoReleaseSlowRate;
  const Lanes slope = (followerMean - d.previousAverage) * o;
  const Lanes mid = d.previousAverage * 0.5 + followerMean * 0.5;
  const Lanes attackStep = s.attackStep;

  // Envelope: the level at each sub-step, in dB, and the release step it gives (program-dependent release), which
  // do not depend on the envelope, worked out a sub-step ahead of the envelope's own chain. The crossfade between
  // the release and attack targets, (1 - 3w^2 + 2w^3) (1 - release) E + (3w^2 - 2w^3) ((1 - attack) E + (dB + 1)
  // attack), is a E + b with a and b known ahead; the stored envelope is the mean of that target and the previous
  // one, so each target is t = (a / 2) t' + ((a / 2) t'' + b) from the two before it: one product and one sum on
  // the chain.
  LaneScratch<kMaxSubSteps> halfRetains;
  LaneScratch<kMaxSubSteps> pulls;
  Lanes releaseStep = s.releaseStep;
  const bool anyProgramDependent = Any(s.programDependent);
  const auto envelopeLevel = [&](int l) __attribute__((always_inline)) {
    const auto at = static_cast<std::size_t>(l);
    const std::size_t bits = BitsIndex(envelopeBits, l);
    const Lanes ramp = tables.envelopeRamp[bits][at];
    const Lanes level =
        TwoPointAverage(d.levelAverager, Abs(ramp * slope * k.rampGain + (slope * static_cast<double>(l) + mid)), 1.0);
    const Lanes levelDb = AmplitudeToDb(level + 1.0);
    if (anyProgramDependent) {
      const Lanes releasePosition = LimitWeight(CubicSoftClip(NormaliseRange(0.0, threshold, levelDb)));
      releaseStep = Select(s.programDependent, SmoothCrossfade(fastRelease, slowRelease, releasePosition), releaseStep);
    }
    // LimitWeight without its floor: the level is a mean of magnitudes and the jitter positive.
    const Lanes w = AtMost(level * tables.jitter[bits], Lanes(1.0));
    const Lanes w2 = w * w;
    const Lanes w3 = w2 * w;
    const Lanes releaseShare = 1.0 - 3.0 * w2 + 2.0 * w3;
    const Lanes attackShare = 3.0 * w2 - 2.0 * w3;
    halfRetains[at] = (releaseShare * (1.0 - releaseStep) + attackShare * (1.0 - attackStep)) * 0.5;
    pulls[at] = attackShare * ((levelDb + 1.0) * attackStep);
  };
  Lanes sum = kTiny;
  Lanes target = d.envelopeAverager;  // the previous sub-step's target
  Lanes olderTarget;
  const auto envelopeChain = [&](int l) __attribute__((always_inline)) {
    if constexpr (kDraws > 0) {
      nextSample.Draw<kDraws>();
    }
    const auto at = static_cast<std::size_t>(l);
    const Lanes next = l == 0 ? (halfRetains[at] + halfRetains[at]) * d.envelope + pulls[at]
                              : halfRetains[at] * target + (halfRetains[at] * olderTarget + pulls[at]);
    olderTarget = target;
    target = next;
    sum += next - (next - olderTarget) * 0.5;
  };
  envelopeLevel(0);
  for (int l = 0; l < factor; ++l) {
    if (l + 1 < factor) {
      envelopeLevel(l + 1);
    }
    envelopeChain(l);
  }
  detector.envelopeAverager = target;
  detector.envelope = target - (target - olderTarget) * 0.5;
  detector.previousAverage = followerMean;
  detector.level = o * sum;
  detector.levelAverager = d.levelAverager;
  draws = nextSample;
}

}  // namespace oxlen::engine
