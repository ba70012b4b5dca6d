#pragma once

// The level detector of both channels, one per lane: a level follower and an envelope, each run in F sub-steps
// per sample that interpolate from the previous value to the current one, their spacing jittered by the noise
// generator.

#include <cmath>

#include "engine/BlockValues.h"
#include "engine/Lanes.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

struct DetectorConstants {
  // Bounds of the follower's level weight, single-precision constants.
  double levelWeightFloor;
  double levelWeightCeiling;
  double deadZoneGain;    // weight of each dead-zone sub-step in the follower's sum
  double muDiffShare;     // share of "μ-Diff" in the follower's level shaping
  // The threshold weight rises from 0 to 1 as the threshold goes from -36 dB to -35 dB.
  double thresholdFadeStart;
  double thresholdFadeWidth;
  double gainThresholdFloor;  // the gain computer's threshold where the detector's fades to 0
};

inline constexpr DetectorConstants kDetector{
    static_cast<double>(1e-7F), static_cast<double>(3e-4F), 1.2, 0.4, 0.015848931924611134, 0.001933862175778095,
    1e-5,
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
  Lanes attackStep;
  Lanes releaseStep;
  LaneMask programDependent;  // the release step follows the level
};

inline DetectorLanes DetectorLanesFor(const PerChannel<ChannelSettings>& c) {
  const auto lanes = [&](double ChannelSettings::*field) { return Lanes(c[0].*field, c[1].*field); };
  return {lanes(&ChannelSettings::detectorThreshold), lanes(&ChannelSettings::attackStep),
          lanes(&ChannelSettings::releaseStep),
          MaskOf(c[0].releaseMode == ReleaseMode::ProgramDependent, c[1].releaseMode == ReleaseMode::ProgramDependent)};
}

// One sample of both channels' detectors on their inputs; factor is the number of sub-steps, followerBits and
// envelopeBits the noise bits of the two loops.
inline void RunLevelDetector(LevelDetector& d, Lanes input, const DetectorLanes& s, const BlockValues& block,
                             int factor, const LaneBitsPerSubStep& followerBits,
                             const LaneBitsPerSubStep& envelopeBits) {
  const double o = block.subStepWeight;
  const SubStepTables& tables = block.subSteps;
  const Lanes threshold = s.threshold;
  const Lanes current = input;
  const Lanes previous = d.previousInput;
  const double followCoefficient = block.followCoefficient;
  const double settleCoefficient = block.settleCoefficient;
  const double rampGain = block.oversamplingGain;
  const double rateNormFactor = block.sampleRateNormFactor;
  const double fastRelease = block.autoReleaseFastRate;
  const double slowRelease = block.autoReleaseSlowRate;
  const double rateWeight = block.rateWeight;
  const double changeCoefficient = (rateWeight * o + 1.0) * 0.5;
  const double muDiffWeight = block.detectorMuDiffWeight;
  Lanes sum = kTiny;
  for (int l = 0; l < factor; ++l) {
    const Lanes interpolated =
        Pick(tables.currentWeight, followerBits, l) * current + Pick(tables.previousWeight, followerBits, l) * previous;
    const Lanes change = AbsoluteChange(d.lastSubStepInput, interpolated);
    // Grouped left to right, (change x rate weight) x o: change x (rate weight x o) rounds differently.
    const Lanes changeLevel = OnePoleSmooth(d.changeSmoother, change * rateWeight * o, changeCoefficient);
    Lanes followed = OnePoleSmooth(d.follower, changeLevel, followCoefficient);
    const Lanes stored = d.follower;
    followed = Select(!(changeLevel > stored), (1.0 - settleCoefficient) * stored + settleCoefficient * followed,
                      followed);
    d.follower = followed;
    const Lanes followedAverage = OnePoleSmooth(d.followerAverage, followed, o);
    d.follower = followedAverage;
    const Lanes ratio = NormaliseRange(stored, followedAverage, changeLevel);
    const Lanes smoothedRatio = OnePoleSmooth(d.ratioSmoother, ratio, o);
    const Lanes level = changeLevel + smoothedRatio * interpolated;
    const Lanes levelWeight =
        LimitWeight(CubicSoftClip(NormaliseRange(kDetector.levelWeightFloor, kDetector.levelWeightCeiling, level)));
    const Lanes shapedLevel = SmoothCrossfade(1.0, level, levelWeight);
    const Lanes shaped =
        interpolated * ((shapedLevel + 1.0) * muDiffWeight + (1.0 - muDiffWeight)) * rateNormFactor;
    // Dead zone around the threshold.
    const Lanes above = shaped - threshold;
    const Lanes below = shaped + threshold;
    const Lanes deadZone = Select(shaped > 0.0, Select(above < 0.0, Lanes(kTiny), above),
                                  Select(shaped < 0.0, Select(below > 0.0, Lanes(kTiny), below), Lanes(kTiny)));
    sum += TwoPointAverage(d.deadZoneAverager, deadZone, 1.0) * kDetector.deadZoneGain;
  }
  d.previousInput = current;

  const Lanes average = o * sum;
  sum = kTiny;
  const Lanes slope = (average - d.previousAverage) * o;
  const Lanes mid = d.previousAverage * 0.5 + average * 0.5;
  const Lanes attackStep = s.attackStep;
  Lanes releaseStep = s.releaseStep;
  const bool anyProgramDependent = Any(s.programDependent);
  for (int l = 0; l < factor; ++l) {
    const Lanes jitter = Pick(tables.jitter, envelopeBits, l);
    const Lanes ramp = Pick(tables.envelopeRamp, envelopeBits, l);
    const Lanes level =
        TwoPointAverage(d.levelAverager, Abs(ramp * slope * rampGain + (slope * static_cast<double>(l) + mid)), 1.0);
    const Lanes levelDb = AmplitudeToDb(level + 1.0);
    if (anyProgramDependent) {
      const Lanes releasePosition = LimitWeight(CubicSoftClip(NormaliseRange(0.0, threshold, levelDb)));
      releaseStep = Select(s.programDependent, SmoothCrossfade(fastRelease, slowRelease, releasePosition),
                           releaseStep);
    }
    const Lanes envelope = d.envelope;
    const Lanes releaseTarget = (1.0 - releaseStep) * envelope;
    const Lanes attackTarget = (1.0 - attackStep) * envelope + (levelDb + 1.0) * attackStep;
    const Lanes attackWeight = LimitWeight(level * jitter);
    const Lanes next =
        TwoPointAverage(d.envelopeAverager, SmoothCrossfade(releaseTarget, attackTarget, attackWeight), 1.0);
    d.envelope = next;
    sum += next;
  }
  d.previousAverage = average;
  d.level = o * sum;
}

}  // namespace oxlen::engine
