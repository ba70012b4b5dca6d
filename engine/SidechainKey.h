#pragma once

// The detector key of one channel: blend of side-chain source and input, feed-forward or feedback source,
// tilted by the side-chain filter and gain, compensated and calibrated.

#include "engine/BlockValues.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

// The samples one channel hands from stage to stage within a sample.
struct ChannelSignals {
  double work = kTiny;          // encoded input, then detector key, then gained, then processed output
  double blendedKey = kTiny;    // input-gained blend of side-chain source and input; scales the feedback key
  double gainedInput = kTiny;   // input times the input gain: the wet path's input
  double dry = kTiny;           // the raw main input of the channel
  double encodedInput = kTiny;  // left/right or mid/side before any gain: what the bypass branch plays
  double listen = kTiny;        // what "Sidechain Listen" plays
};

struct SidechainKeyStage {
  BiquadSlot highPass;  // redesigned every block from the side's filter frequency

  void ResetRunningState() {
    highPass.z1 = kTiny;
    highPass.z2 = kTiny;
  }
};

inline constexpr double kSidechainHighPassQ = 0.6071;

// Turns signals.work (the encoded input) into the detector input; feedbackKey is the key the gain computer left
// for a feedback detector.
inline void RunSidechainKey(SidechainKeyStage& stage, ChannelSignals& signals, double feedbackKey,
                            const ChannelSettings& s, const BlockValues& block) {
  double& work = signals.work;
  const double inputGain = block.inputGain;
  signals.gainedInput = inputGain * work;
  const double blend = s.blendWeight;
  const double key = s.sidechainSample * inputGain * blend + (1.0 - blend) * (inputGain * work);
  work = key;
  signals.blendedKey = key;
  double source = key;
  if (s.feedForward == 0) {
    source = feedbackKey;
    work = source;
  }
  const double highPassed = RunBiquad(stage.highPass, source);
  const double gainDb = s.sidechainGainDb;
  if (gainDb > 0.0) {
    // Adds the band below the filter frequency back, up to three times at +12 dB.
    work = s.boostTiltWeight * ((work - highPassed) * 3.0) + work;
  } else if (gainDb < 0.0) {
    work = (1.0 - s.cutTiltWeight) * highPassed + s.cutTiltWeight * work;
  }
  signals.listen = work;
  if (s.compensationOn == 1) {
    work = s.compensationGain * work;
  }
  if (gainDb > 0.0) {
    signals.listen = s.compensationGain * signals.listen;
  }
  work = block.calibrationGain * work + kTiny;
}

}  // namespace oxlen::engine
