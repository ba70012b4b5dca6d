#pragma once

// The engine as it stood before its stages were named and its two channels run side by side, kept unchanged
// (but for its namespace) so that the benchmark measures both in one run. Not part of the product.

#include <array>
#include <atomic>

#include "bench/frozen/EngineState.h"
#include "engine/EngineSettings.h"

namespace oxlen::frozen {

using engine::ChannelControls;
using engine::EngineSettings;

using MeterValues = PerChannel<std::atomic<double>>;

// Inputs of Process, in this order.
enum InputChannel : int { kMainLeft = 0, kMainRight, kSidechainLeft, kSidechainRight, kInputChannelCount };
inline constexpr int kOutputChannelCount = 2;

class Engine {
 public:
  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Audio thread: the host (re)starts processing or changes the sample rate or block size.
  void Reset(double sampleRate, int connectedOutputChannels);

  // Audio thread: one block. Every pointer has a buffer of `frames` samples behind it (unconnected channels
  // read and write scratch buffers); outputs may alias inputs. A frame count below 1 only sets up the block.
  void Process(const double* const* inputs, double* const* outputs, int frames, const EngineSettings& settings,
               double sampleRate, double hostTempo, int connectedOutputChannels);

  // Set by the parameter-change hook on any thread; read and cleared at the start of a block.
  std::atomic<bool> coefficientsDirty{true};

  // Written by the audio thread at every sample, read (and repaired) by the idle tick on another thread: each
  // element is a whole double with relaxed loads and stores. Channel capacity 2 (see kChannelCapacity).
  MeterValues meterReadoutValues{};
  MeterValues meterNeedleValues{};

  // Read-only views for the plug-in object and for tests.
  const EngineState& State() const { return state; }
  const BlockValues& Block() const { return block; }

 private:
  void ReadSettings(const EngineSettings& settings);
  void SetUpBlock(double sampleRate, int connectedOutputChannels);
  void RebuildFixedFilters();
  void ComputeBlockValues(double hostTempo);
  void ComputeSubStepTables();
  void ComputeChannelSettings();
  void DesignSidechainFilters();

  void ProcessFrame(const double* const* inputs, double* const* outputs, int frame);
  void RunInputStage(const std::array<double, kInputChannelCount>& in);
  void RunDetectorKey(int ch);
  void RunLevelDetector(int ch);
  void RunProcessedBranch(int ch);
  void RunGainComputer(int ch);
  void UpdateMeters(int ch);
  void ApplyWetGain(int ch);
  void RunBypassBranch(int ch);
  void DecodeMidSide();
  double RunOutput(int ch);

  void ClearChannel(int ch);
  void WriteFallingMeter(int ch, int smootherSlot);

  EngineState state;
  BlockValues block;
};

}  // namespace oxlen::frozen
