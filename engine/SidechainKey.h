#pragma once

// The detector key of both channels: blend of side-chain source and input, feed-forward or feedback source,
// tilted by the side-chain filter and gain, compensated and calibrated.

#include "engine/BlockValues.h"
#include "engine/Lanes.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

// The samples the channels hand from stage to stage within a sample, one channel per lane.
struct ChannelSignals {
  Lanes work{kTiny};          // encoded input, then detector key, then gained, then processed output
  Lanes blendedKey{kTiny};    // input-gained blend of side-chain source and input; scales the feedback key
  Lanes gainedInput{kTiny};   // input times the input gain: the wet path's input
  Lanes dry{kTiny};           // the raw main input of the channel
  Lanes encodedInput{kTiny};  // left/right or mid/side before any gain: what the bypass branch plays
  Lanes listen{kTiny};        // what "Sidechain Listen" plays
  Lanes sidechain{kTiny};     // the channel's side-chain source sample
};

struct SidechainKeyStage {
  Biquad<Lanes> highPass;  // redesigned every block from each channel's filter frequency

  void ResetRunningState() {
    highPass.z1 = kTiny;
    highPass.z2 = kTiny;
  }
};

inline constexpr double kSidechainHighPassQ = 0.6071;

// The key's settings of both channels for a block.
struct KeyLanes {
  Lanes blendWeight;
  Lanes boostTiltWeight;
  Lanes cutTiltWeight;
  Lanes compensationGain;
  LaneMask feedbackDetector;  // keyed from the previous sample's output
  LaneMask boosted;           // side-chain gain above 0 dB
  LaneMask cut;               // side-chain gain below 0 dB
  LaneMask compensated;
};

inline KeyLanes KeyLanesFor(const PerChannel<ChannelSettings>& c) {
  const auto lanes = [&](double ChannelSettings::*field) { return Lanes(c[0].*field, c[1].*field); };
  return {lanes(&ChannelSettings::blendWeight),
          lanes(&ChannelSettings::boostTiltWeight),
          lanes(&ChannelSettings::cutTiltWeight),
          lanes(&ChannelSettings::compensationGain),
          MaskOf(c[0].feedForward == 0, c[1].feedForward == 0),
          MaskOf(c[0].sidechainGainDb > 0.0, c[1].sidechainGainDb > 0.0),
          MaskOf(c[0].sidechainGainDb < 0.0, c[1].sidechainGainDb < 0.0),
          MaskOf(c[0].compensationOn == 1, c[1].compensationOn == 1)};
}

// Turns signals.work (the encoded input) into the detector input; feedbackKey is the key the gain computer left
// for a feedback detector.
inline void RunSidechainKey(SidechainKeyStage& stage, ChannelSignals& signals, Lanes feedbackKey, const KeyLanes& k,
                            const BlockValues& block) {
  const double inputGain = block.inputGain;
  Lanes work = signals.work;
  signals.gainedInput = inputGain * work;
  const Lanes blend = k.blendWeight;
  const Lanes key = signals.sidechain * inputGain * blend + (1.0 - blend) * (inputGain * work);
  signals.blendedKey = key;
  const Lanes source = Select(k.feedbackDetector, feedbackKey, key);
  work = source;
  const Lanes highPassed = RunBiquad(stage.highPass, source);
  // A boost adds the band below the filter frequency back, up to three times at +12 dB.
  const Lanes boostedKey = k.boostTiltWeight * ((work - highPassed) * 3.0) + work;
  const Lanes cutKey = (1.0 - k.cutTiltWeight) * highPassed + k.cutTiltWeight * work;
  work = Select(k.boosted, boostedKey, Select(k.cut, cutKey, work));
  signals.listen = Select(k.boosted, k.compensationGain * work, work);
  work = Select(k.compensated, k.compensationGain * work, work);
  signals.work = block.calibrationGain * work + kTiny;
}

}  // namespace oxlen::engine
