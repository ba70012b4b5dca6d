/*
 * Builds parameter sets and test signals, and wraps an Engine so that tests can push whole signals
 * through it and then inspect what it left behind. QuietParamValues starts from
 * DefaultParamValues. Signals, ConstantSignals and Sine build the four input channels.
 * EngineHarness::Run cuts the input into blocks, turns params into settings through
 * EngineSettingsFrom at each block, and fills the two outputs. Afterwards State, Block, the meter
 * readers, AppliedGain and AllFilters read the engine's state. The engine is reset only in the
 * constructor, so each later Run call carries on from the state the previous one left.
 */
#pragma once

// Drives an Engine the way the plug-in object does: parameter values read once per block, four inputs and two
// outputs, fixed block size.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/EngineSettingsMap.h"
#include "engine/Engine.h"

namespace oxlen::engine::test {

using oxlen::ParamValues;

// Each parameter at its declared default, in its own unit.
inline ParamValues DefaultParamValues() {
  ParamValues v{};
  v[Power] = 1;
  v[LWetGain] = 0;
  v[LThreshold] = 0;
  v[LFeedBack] = 1;
  v[LAttack] = 20;
  v[LRelease] = 450;
  v[LSidechainFrequency] = 150;
  v[LSidechainGain] = 0;
  v[LBypass] = 1;
  v[RWetGain] = 0;
  v[RThreshold] = 0;
  v[RFeedBack] = 1;
  v[RAttack] = 20;
  v[RRelease] = 450;
  v[RSidechainFrequency] = 150;
  v[RSidechainGain] = 0;
  v[RBypass] = 1;
  v[VariGain] = 0;
  v[ChannelLink] = 0;
  v[MidSideMode] = 0;
  v[OverSampling] = 0;
  v[Delta] = 0;
  v[LevelCalibration] = 0;
  v[LinkChannelControls] = 1;
  v[InputGain] = 0;
  v[OutputGain] = 0;
  v[PluginScale] = 1;
  v[NoiseAmount] = 0.3;
  v[SidechainListen] = 0;
  v[LTriodePentode] = 1;
  v[RTriodePentode] = 1;
  v[DryBlend] = 100;
  v[MuDiff] = 0;
  v[LAutoRelease] = 0;
  v[RAutoRelease] = 0;
  v[LSyncRelease] = 0;
  v[RSyncRelease] = 0;
  v[ComparisonSlot] = 0;
  v[LSidechainCompensation] = 0;
  v[RSidechainCompensation] = 0;
  v[LSidechainInput] = 2;
  v[RSidechainInput] = 3;
  v[LSidechainBlend] = 0;
  v[RSidechainBlend] = 0;
  return v;
}

// Defaults with the timing noise off, so that results can be worked out by hand.
inline ParamValues QuietParamValues() {
  ParamValues v = DefaultParamValues();
  v[NoiseAmount] = 0;
  return v;
}

inline double DbToAmplitude(double db) { return std::pow(10.0, db / 20.0); }

struct Signals {
  // Every one of the kInputChannelCount channels starts as frames zeros. Frames reads only channel
  // 0, and Run offsets every channel by the same start, so all channels need at least that many
  // samples.
  explicit Signals(int frames) : channels{} {
    for (auto& c : channels) {
      c.assign(static_cast<std::size_t>(frames), 0.0);
    }
  }
  int Frames() const { return static_cast<int>(channels[0].size()); }
  std::vector<double>& operator[](int input) { return channels[static_cast<std::size_t>(input)]; }
  const std::vector<double>& operator[](int input) const { return channels[static_cast<std::size_t>(input)]; }
  std::array<std::vector<double>, kInputChannelCount> channels;
};

inline Signals ConstantSignals(int frames, double left, double right, double sidechainLeft = 0.0,
                               double sidechainRight = 0.0) {
  Signals s(frames);
  // The order is left, right, side-chain left, side-chain right, matching channel index c. For
  // example, ConstantSignals(4, 0.5, 0.25) gives mains of 0.5 and 0.25 and silent side-chains.
  const std::array<double, kInputChannelCount> values{left, right, sidechainLeft, sidechainRight};
  for (int c = 0; c < kInputChannelCount; ++c) {
    s[c].assign(static_cast<std::size_t>(frames), values[static_cast<std::size_t>(c)]);
  }
  return s;
}

inline std::vector<double> Sine(int frames, double amplitude, double frequency, double sampleRate) {
  std::vector<double> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    // Phase is zero at i = 0. For example, 1000 Hz at 48000 Hz gives exactly 48 samples per cycle.
    out[static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
  }
  return out;
}

struct Outputs {
  std::vector<double> left, right;
  // Any channel other than 0 reads the right output.
  const std::vector<double>& operator[](int ch) const { return ch == 0 ? left : right; }
};

// One channel's filter of a two-lane filter.
inline BiquadSlot ChannelFilter(const Biquad<Lanes>& f, int ch) {
  // Takes lane ch of each coefficient and state array into a plain slot value, so later engine
  // processing does not move it.
  return {f.b0[ch], f.b1[ch], f.b2[ch], f.a1[ch], f.a2[ch], f.z1[ch], f.z2[ch]};
}

// Every filter of the engine, channel by channel, with a name for messages.
struct NamedFilter {
  std::string name;
  BiquadSlot filter;
};

// Each channel contributes the side-chain high-pass, two tube bands, one filter per
// kCharacterFilterDesigns row, and the vari-gain band. That gives kChannelCapacity × (4 + rows)
// entries, plus one side band.
inline std::vector<NamedFilter> AllFilters(const EngineState& s) {
  std::vector<NamedFilter> filters;
  for (int ch = 0; ch < kChannelCapacity; ++ch) {
    const std::string channel = "channel " + std::to_string(ch) + " ";
    const auto add = [&](const std::string& name, const Biquad<Lanes>& f) {
      filters.push_back({channel + name, ChannelFilter(f, ch)});
    };
    add("side-chain high-pass", s.key.highPass);
    add("tube band", s.character.tube.band);
    add("wide tube band", s.character.tube.wideBand);
    for (const auto& row : kCharacterFilterDesigns) {
      // row.filter is a pointer to a member, so .* picks that row's Biquad out of the filters
      // object.
      add("fixed filter at " + std::to_string(row.design.frequency) + " Hz", s.character.filters.*row.filter);
    }
    add("vari-gain band", s.vari.band);
  }
  // The side band is added once, after the loop, and whole rather than split by lane.
  filters.push_back({"vari-gain side band", s.vari.sideBand});
  return filters;
}

class EngineHarness {
 public:
  explicit EngineHarness(double rate = 48000.0, ParamValues values = QuietParamValues())
      : params(values), sampleRate(rate), engine(std::make_unique<Engine>()) {
    // Reset runs only here, with channel count 2. params and tempo are read again at every block,
    // so a test can change them between Run calls.
    engine->Reset(sampleRate, 2);
  }

  // Processes the whole signal in blocks of blockSize frames (the last may be shorter).
  Outputs Run(const Signals& in, int blockSize = 512) {
    const int frames = in.Frames();
    Outputs out;
    out.left.assign(static_cast<std::size_t>(frames), 0.0);
    out.right.assign(static_cast<std::size_t>(frames), 0.0);
    // With 1300 frames and blockSize 512, the blocks start at 0, 512 and 1024 and hold 512, 512
    // and 276 frames.
    for (int start = 0; start < frames; start += blockSize) {
      const int n = std::min(blockSize, frames - start);
      std::array<const double*, kInputChannelCount> inputs{};
      for (int c = 0; c < kInputChannelCount; ++c) {
        inputs[static_cast<std::size_t>(c)] = in[c].data() + start;
      }
      std::array<double*, kOutputChannelCount> outputs{out.left.data() + start, out.right.data() + start};
      engine->Process(inputs.data(), outputs.data(), n, EngineSettingsFrom(params), sampleRate, tempo, 2);
    }
    return out;
  }

  // A block of no frames: only the block set-up runs.
  void SetUpOnly() {
    // Null channel pointers are passed because no frames are read or written.
    std::array<const double*, kInputChannelCount> inputs{};
    std::array<double*, kOutputChannelCount> outputs{};
    engine->Process(inputs.data(), outputs.data(), 0, EngineSettingsFrom(params), sampleRate, tempo, 2);
  }

  const EngineState& State() const { return engine->State(); }
  const BlockValues& Block() const { return engine->Block(); }
  double Readout(int ch) const { return engine->meterReadoutValues[static_cast<std::size_t>(ch)].load(); }
  double Needle(int ch) const { return engine->meterNeedleValues[static_cast<std::size_t>(ch)].load(); }
  // The gain computer's result in the last sample: the feedback key over the key it scaled.
  double AppliedGain(int ch) const { return State().gain.feedbackKey[ch] / State().signals.blendedKey[ch]; }

  ParamValues params;
  double sampleRate;
  double tempo = 120.0;
  std::unique_ptr<Engine> engine;
};

}  // namespace oxlen::engine::test
