#pragma once

// Everything the engine remembers between samples and blocks: the set-up, and each stage's own state.

#include "engine/BlockValues.h"
#include "engine/Character.h"
#include "engine/Detector.h"
#include "engine/GainComputer.h"
#include "engine/Meters.h"
#include "engine/Primitives.h"
#include "engine/SidechainKey.h"
#include "engine/VariGain.h"

namespace oxlen::engine {

// The noise generator's fixed seed; only the exact succession of the noise depends on it.
inline constexpr NoiseState kNoiseSeed{0x9E3779B97F4A7C15ULL, 0xD1B54A32D192ED03ULL};

// The stages of one processing channel, in the order a sample passes them.
struct ChannelState {
  ChannelSignals signals;
  SidechainKeyStage key;
  LevelDetector detector;
  GainComputer gain;
  MeterSmoothers meters;
  CharacterStage character;

  // What a reset of the host clears.
  void ResetRunningState() {
    key.ResetRunningState();
    detector.ResetRunningState();
    meters.ResetRunningState();
    character.ResetRunningState();
  }

  // What the bypass branch and Power off clear.
  void Clear() {
    detector.Clear();
    gain.Clear();
    character.Clear();
    signals.blendedKey = kTiny;
    signals.gainedInput = kTiny;
  }
};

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

  PerChannel<ChannelState> channels{};
  VariGainStage vari;
};

}  // namespace oxlen::engine
