#pragma once

// The level detector of one channel: a level follower and an envelope, each run in F sub-steps per sample that
// interpolate from the previous value to the current one, their spacing jittered by the noise generator.

#include <cmath>

#include "engine/BlockValues.h"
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
  double previousInput = kTiny;     // the detector input of the previous sample
  double lastSubStepInput = kTiny;  // the change detector's memory: the last interpolated input
  double changeSmoother = kTiny;
  double follower = kTiny;
  double followerAverage = kTiny;
  double ratioSmoother = kTiny;
  double deadZoneAverager = kTiny;
  // Envelope.
  double previousAverage = kTiny;  // the follower's average of the previous sample (the character network's too)
  double levelAverager = kTiny;
  double envelope = 1.0;
  double envelopeAverager = kTiny;
  // The output: the mean envelope of the sample. Linked channels share it; the gain computer reads what the
  // detector last left, also when the detector did not run.
  double level = kTiny;

  // What a reset of the host clears; the previous input and average are kept.
  void ResetRunningState() {
    lastSubStepInput = kTiny;
    changeSmoother = kTiny;
    follower = kTiny;
    followerAverage = kTiny;
    ratioSmoother = kTiny;
    deadZoneAverager = kTiny;
    levelAverager = kTiny;
    envelope = kTiny;
    envelopeAverager = kTiny;
    level = kTiny;
  }

  // A bypassed or powered-off channel: the envelope starts again from full scale.
  void Clear() {
    level = kTiny;
    envelope = 1.0;
  }
};

// One sample of the detector on input; factor is the number of sub-steps. Draws 2 factor noise words.
inline void RunLevelDetector(LevelDetector& d, double input, const ChannelSettings& s, const BlockValues& block,
                             int factor, NoiseState& noise) {
  const double o = block.subStepWeight;
  const SubStepTables& tables = block.subSteps;
  const double threshold = s.detectorThreshold;
  const double current = input;
  const double previous = d.previousInput;
  const double followCoefficient = block.followCoefficient;
  const double settleCoefficient = block.settleCoefficient;
  const double rampGain = block.oversamplingGain;
  const double rateNormFactor = block.sampleRateNormFactor;
  const double fastRelease = block.autoReleaseFastRate;
  const double slowRelease = block.autoReleaseSlowRate;
  const bool programDependent = s.releaseMode == ReleaseMode::ProgramDependent;
  const double rateWeight = block.rateWeight;
  const double changeCoefficient = (rateWeight * o + 1.0) * 0.5;
  const double muDiffWeight = block.detectorMuDiffWeight;
  double sum = kTiny;
  for (int l = 0; l < factor; ++l) {
    const int bit = NoiseBitIndex(noise);
    const double interpolated = tables.currentWeight[bit][l] * current + tables.previousWeight[bit][l] * previous;
    const double change = AbsoluteChange(d.lastSubStepInput, interpolated);
    // Grouped left to right, (change x rate weight) x o: change x (rate weight x o) rounds differently.
    const double changeLevel = OnePoleSmooth(d.changeSmoother, change * rateWeight * o, changeCoefficient);
    double followed = OnePoleSmooth(d.follower, changeLevel, followCoefficient);
    const double stored = d.follower;
    if (!(changeLevel > stored)) {
      followed = (1.0 - settleCoefficient) * stored + settleCoefficient * followed;
    }
    d.follower = followed;
    const double followedAverage = OnePoleSmooth(d.followerAverage, followed, o);
    d.follower = followedAverage;
    const double ratio = NormaliseRange(stored, followedAverage, changeLevel);
    const double smoothedRatio = OnePoleSmooth(d.ratioSmoother, ratio, o);
    const double level = changeLevel + smoothedRatio * interpolated;
    const double levelWeight =
        LimitWeight(CubicSoftClip(NormaliseRange(kDetector.levelWeightFloor, kDetector.levelWeightCeiling, level)));
    const double shapedLevel = SmoothCrossfade(1.0, level, levelWeight);
    const double shaped =
        interpolated * ((shapedLevel + 1.0) * muDiffWeight + (1.0 - muDiffWeight)) * rateNormFactor;
    // Dead zone around the threshold.
    double deadZone = kTiny;
    if (shaped > 0.0) {
      deadZone = shaped - threshold;
      if (deadZone < 0.0) {
        deadZone = kTiny;
      }
    } else if (shaped < 0.0) {
      deadZone = shaped + threshold;
      if (deadZone > 0.0) {
        deadZone = kTiny;
      }
    }
    sum += TwoPointAverage(d.deadZoneAverager, deadZone, 1.0) * kDetector.deadZoneGain;
  }
  d.previousInput = current;

  const double average = o * sum;
  sum = kTiny;
  d.level = kTiny;
  const double slope = (average - d.previousAverage) * o;
  const double mid = d.previousAverage * 0.5 + average * 0.5;
  const double attackStep = s.attackStep;
  double releaseStep = s.releaseStep;
  for (int l = 0; l < factor; ++l) {
    const int bit = NoiseBitIndex(noise);
    const double jitter = tables.jitter[bit];
    const double ramp = tables.envelopeRamp[bit][l];
    const double level =
        TwoPointAverage(d.levelAverager, std::fabs(ramp * slope * rampGain + (slope * l + mid)), 1.0);
    const double levelDb = AmplitudeToDb(level + 1.0);
    if (programDependent) {
      const double releasePosition = LimitWeight(CubicSoftClip(NormaliseRange(0.0, threshold, levelDb)));
      releaseStep = SmoothCrossfade(fastRelease, slowRelease, releasePosition);
    }
    const double envelope = d.envelope;
    const double releaseTarget = (1.0 - releaseStep) * envelope;
    const double attackTarget = (1.0 - attackStep) * envelope + (levelDb + 1.0) * attackStep;
    const double attackWeight = LimitWeight(level * jitter);
    const double next =
        TwoPointAverage(d.envelopeAverager, SmoothCrossfade(releaseTarget, attackTarget, attackWeight), 1.0);
    d.envelope = next;
    sum += next;
  }
  d.previousAverage = average;
  d.level = o * sum;
}

}  // namespace oxlen::engine
