#pragma once

// The gain computer of one channel: the mean of 1 / (1 + envelope) over F interpolated sub-steps, pulled to 1
// near the threshold.

#include "engine/BlockValues.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

struct GainComputer {
  double previousLevel = kTiny;  // the detector level of the previous sample the gain computer ran
  double feedbackKey = kTiny;    // the key of a feedback detector in the next sample: the key times the gain

  // A bypassed or powered-off channel.
  void Clear() { feedbackKey = kTiny; }
};

// One sample of the gain computer on the detector level; returns the gain. Draws factor noise words.
inline double RunGainComputer(GainComputer& g, double level, const ChannelSettings& s, const BlockValues& block,
                              int factor, NoiseState& noise) {
  const double o = block.subStepWeight;
  double sum = kTiny;
  const double slope = (level - g.previousLevel) * o;
  const double mid = g.previousLevel * 0.5 + level * 0.5;
  const double rampGain = block.oversamplingGain;
  for (int k = 0; k < factor; ++k) {
    const double ramp = block.subSteps.gainRamp[NoiseBitIndex(noise)][k];
    sum += 1.0 / (ramp * slope * rampGain + (slope * k + mid) + 1.0);
  }
  g.previousLevel = level;
  const double gain = o * sum;
  return SmoothCrossfade(gain, 1.0, LimitWeight(gain + s.gainThreshold));
}

}  // namespace oxlen::engine
