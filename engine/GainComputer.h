#pragma once

// The gain computer of both channels, one per lane: the mean of 1 / (1 + envelope) over F interpolated sub-steps,
// pulled to 1 near the threshold.

#include "engine/BlockValues.h"
#include "engine/Lanes.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

struct GainComputer {
  Lanes previousLevel{kTiny};  // the detector level of the previous sample the gain computer ran
  Lanes feedbackKey{kTiny};    // the key of a feedback detector in the next sample: the key times the gain

  // A bypassed or powered-off channel.
  void Clear(int channel) { feedbackKey.Set(channel, kTiny); }
};

// One sample of both gain computers on the detector levels; returns the gains. gainThreshold is each channel's
// threshold gain as the gain computer uses it, bits the noise bits of the loop.
inline Lanes RunGainComputer(GainComputer& g, Lanes level, Lanes gainThreshold, const BlockValues& block, int factor,
                             LaneNoise bits) {
  const double o = block.subStepWeight;
  Lanes sum = kTiny;
  const Lanes slope = (level - g.previousLevel) * o;
  const Lanes mid = g.previousLevel * 0.5 + level * 0.5;
  const double rampGain = block.oversamplingGain;
  for (int k = 0; k < factor; ++k) {
    const Lanes ramp = block.laneSubSteps.gainRamp[BitsIndex(bits, k)][static_cast<std::size_t>(k)];
    sum += 1.0 / (ramp * slope * rampGain + (slope * static_cast<double>(k) + mid) + 1.0);
  }
  g.previousLevel = level;
  const Lanes gain = o * sum;
  return SmoothCrossfade(gain, 1.0, LimitWeight(gain + gainThreshold));
}

}  // namespace oxlen::engine
