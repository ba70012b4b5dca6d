#pragma once

#include <array>

namespace oxlen::engine {

// Where a side's side-chain sample comes from: its own main inputs or the side-chain inputs ("ch 1" to "ext 2").
// Any other value falls back to the side's own main input.
enum class SidechainInput : int { Channel1 = 0, Channel2, External1, External2 };

// Release synced to the host's beat: "BUS" (the program-dependent release), or one beat divided by the choice's
// position ("1/1" to "1/32").
enum class SyncRelease : int { Bus = 0, Note1, Note2, Note4, Note8, Note16, Note32 };

enum class TubeMode : int { Triode = 0, Pentode };

// What one block is processed with: each control's setting in its own unit, read once per block by the caller, and
// each switch as what is true when it is on. The engine maps them to gains, rates and flags itself.
struct ChannelControls {
  double wetGainDb = 0.0;
  double thresholdDb = 0.0;  // below full scale
  bool feedForward = true;   // false: the feedback detector
  double attackMs = 20.0;
  double releaseMs = 450.0;
  double sidechainFrequencyHz = 150.0;
  double sidechainGainDb = 0.0;
  bool active = true;  // false: the channel is bypassed
  bool autoRelease = false;
  SyncRelease syncRelease = SyncRelease::Bus;
  bool sidechainCompensation = false;
  SidechainInput sidechainInput = SidechainInput::Channel1;
  double sidechainBlendPercent = 0.0;
  TubeMode tubeMode = TubeMode::Triode;
};

struct EngineSettings {
  std::array<ChannelControls, 2> sides{};  // left, right
  bool power = true;
  double levelCalibrationDb = 0.0;
  double inputGainDb = 0.0;
  double outputGainDb = 0.0;
  double variGainPercent = 0.0;
  double muDiffPercent = 0.0;
  double noiseAmount = 0.0;
  double dryBlendPercent = 100.0;
  bool delta = false;
  bool sidechainListen = false;
  bool linked = false;  // both channels take the left settings and one shared level
  bool midSide = false;
  int oversampling = 2;  // the setting 0 to 4, not the factor
};

}  // namespace oxlen::engine
