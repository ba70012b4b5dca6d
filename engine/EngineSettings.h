#pragma once

#include <array>

namespace oxlen::engine {

// What one block is processed with: each control's setting in its own unit, read once per block by the caller.
// The engine maps them to gains, rates and flags itself. Switches and lists hold their whole number.
struct ChannelControls {
  double wetGainDb = 0.0;
  double thresholdDb = 0.0;  // below full scale
  double feedForward = 1.0;  // 1: feed-forward detector, 0: feedback
  double attackMs = 20.0;
  double releaseMs = 450.0;
  double sidechainFrequencyHz = 150.0;
  double sidechainGainDb = 0.0;
  double processed = 1.0;  // 1: processed, 0: bypassed
  double autoRelease = 0.0;
  double syncRelease = 0.0;  // 0: free, 1 to 6: 1/1 to 1/32 of the host's beat
  double sidechainCompensation = 0.0;
  double sidechainInput = 0.0;  // 0: ch 1, 1: ch 2, 2: ext 1, 3: ext 2
  double sidechainBlendPercent = 0.0;
  double pentode = 0.0;  // 0: triode, 1: pentode
};

struct EngineSettings {
  std::array<ChannelControls, 2> sides{};  // left, right
  double power = 1.0;
  double levelCalibrationDb = 0.0;
  double inputGainDb = 0.0;
  double outputGainDb = 0.0;
  double variGainPercent = 0.0;
  double muDiffPercent = 0.0;
  double noiseAmount = 0.0;
  double dryBlendPercent = 100.0;
  double delta = 0.0;
  double sidechainListen = 0.0;
  double independentChannels = 1.0;  // "Channel Link": 1 independent, 0 linked
  double midSide = 0.0;
  double oversampling = 2.0;  // the setting 0 to 4, not the factor
};

}  // namespace oxlen::engine
