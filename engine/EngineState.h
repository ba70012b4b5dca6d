#pragma once

// Everything the engine remembers between samples and blocks: the set-up, and each stage's own state. The stages
// that run per channel keep both channels side by side, channel 0 in lane 0 and channel 1 in lane 1.

#include "engine/BlockValues.h"
#include "engine/Character.h"
#include "engine/Detector.h"
#include "engine/GainComputer.h"
#include "engine/Lanes.h"
#include "engine/Meters.h"
#include "engine/Primitives.h"
#include "engine/SidechainKey.h"
#include "engine/VariGain.h"

namespace oxlen::engine {

// The noise generator's fixed seed; only the exact succession of the noise depends on it.
inline constexpr NoiseState kNoiseSeed{0x9E3779B97F4A7C15ULL, 0xD1B54A32D192ED03ULL};

struct EngineState {
  NoiseState noiseRngState = kNoiseSeed;
  double sampleRateRatio = 1.0;
  int engineMuted = 0;
  int oversamplingFactor = 8;
  int lastOversamplingSetting = 0;
  float engineSampleRate = 0.0F;
  float sampleRateNorm = 0.0F;
  double slowTrackerRate = 0.0;
  double slowTrackerRetain = 0.0;
  int channelCount = kChannelCapacity;

  // The stages, in the order a sample passes them.
  ChannelSignals signals;
  SidechainKeyStage key;
  LevelDetector detector;
  GainComputer gain;
  PerChannel<MeterSmoothers> meters{};
  CharacterStage character;
  VariGainStage vari;

  // What a reset of the host clears.
  void ResetRunningState() {
    key.ResetRunningState();
    detector.ResetRunningState();
    for (MeterSmoothers& m : meters) {
      m.ResetRunningState();
    }
    character.ResetRunningState();
    vari.ResetRunningState();
  }

  // What the bypass branch and Power off clear for a channel, but for the character network, which the engine
  // clears where it runs that stage (Engine::RunCharacterAndDecode).
  void ClearChannelControls(int channel) {
    detector.Clear(channel);
    gain.Clear(channel);
    signals.blendedKey.Set(channel, kTiny);
    signals.gainedInput.Set(channel, kTiny);
  }
};

// The stages' settings of both channels for a block, one channel per lane.
struct StageSettings {
  KeyLanes key;
  DetectorLanes detector;
  DetectorConstantsOfBlock detectorConstants;
  Lanes gainThreshold;
  CharacterLanes character;
  Lanes wetFade;
  VariBandConstants variBand;  // by the last channel's tube mode
  VariBandRange variRange;
};

}  // namespace oxlen::engine
