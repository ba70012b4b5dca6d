#pragma once

// The compressor's audio engine: block set-up and reset, side-chain path, level detector and gain computer,
// output stage, modes and meters. No platform code; the plug-in object owns one Engine and calls it from the
// host's audio thread.

#include <array>
#include <atomic>

#include "engine/BlockValues.h"
#include "engine/EngineSettings.h"
#include "engine/EngineState.h"

namespace oxlen::engine {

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

  // What the control stages of a sample (key, detector, gain computer, meters) hand from one part of the control
  // step to the next and leave for the rest of the sample.
  struct PendingSample {
    // From the input stage and the key.
    Lanes work;  // the detector key; then the gain computer's output, or the encoded input of a bypassed channel
    Lanes gainedInput;
    Lanes dry;
    Lanes listen;
    Lanes encodedInput;
    Lanes blendedKey;
    // From the level detector and the gain stage.
    Lanes followerMean;
    Lanes level;            // the detector level after linking
    Lanes previousAverage;  // the follower average the detector stored
    // From the meters.
    Lanes tubeReadouts;  // the readouts the tube band design reads, before each channel's meter update
    Lanes readouts;      // the readouts after the meter updates
    // Handed between the phases of the rest: the tube band filters' coefficients designed for the sample and the
    // readout weight of their design; the decoded work and listen signals and the saturation's inputs.
    Biquad<Lanes> tubeBand;
    Biquad<Lanes> tubeWideBand;
    Lanes readoutWeight;
    Lanes decodedWork;
    Lanes decodedListen;
    VariSaturationInputs saturation;
  };
  // A block goes in runs of this many samples: the control stages of the run's samples, then the run's character
  // network, vari-gain and output stages (no later sample's control stages depend on these), each part in phases
  // over the run where it can (RunControlStages, FinishRun), so that the processor overlaps the samples' work.
  static constexpr int kRunLength = 32;

  // The parts of a sample's control stages, in their order (ControlStep).
  enum ControlParts : unsigned {
    kKeyAndFollower = 1U << 0U,  // input stage, detector key, level follower
    kEnvelope = 1U << 1U,        // the level detector's envelope
    kGain = 1U << 2U,            // linking of the levels, gain computer
    kMeters = 1U << 3U,          // meter updates or bypass branch; Power off
    kWholeSample = kKeyAndFollower | kEnvelope | kGain | kMeters,
  };
  template <unsigned kParts>
  void ControlStep(const double* const* inputs, int frame, int frames, int index);
  void RunControlStages(const double* const* inputs, int start, int end, int frames);
  void RunInputStage(const std::array<double, kInputChannelCount>& in);
  LaneNoise NoiseOf(const NoiseBits& bits, const PerChannel<int>& offsets) const;
  Lanes RunGainStage(const NoiseBits& bits, const PendingSample& pending);
  void RunMeterStage(PendingSample& pending);
  void UpdateMeters(int ch, double inputDb, double outputDb);
  void RunBypassBranch(int ch, PendingSample& pending);
  void ClearMutedChannels();
  void FinishRun(double* const* outputs, int start, int end);
  void DesignTubeBands(int count);
  void RunCharacterAndDecode(PendingSample& pending);
  Lanes RunCharacterStage(const PendingSample& pending);
  Lanes RunOutputStage(const PendingSample& pending, Lanes work, Lanes listen);

  void WriteFallingMeter(int ch, double& smoother);

  EngineState state;
  BlockValues block;
  StageSettings stages;
  PerChannel<bool> detectorRuns{};  // the channel's level detector runs in this block
  PerChannel<bool> processed{};     // the channel takes the processed branch in this block
  // Both channels are processed with feed-forward detectors: no sample's key depends on the sample before, and
  // the control stages run in phases over a run (RunControlStages).
  bool controlInPhases = false;

  // Where each loop's noise bits lie in a sample's bits (0 for a loop that does not run: any bits serve), and how
  // many bits a sample draws; set per block.
  struct NoiseLayout {
    PerChannel<int> follower{};
    PerChannel<int> envelope{};
    PerChannel<int> gain{};
    int count = 0;
  };
  NoiseLayout noiseLayout;
  std::array<PendingSample, kRunLength> pendingSamples{};
  // The noise bits of each sample of the run and of the one after it; each sample's are drawn while the sample
  // before runs.
  std::array<NoiseBits, kRunLength + 1> runNoiseBits{};
};

}  // namespace oxlen::engine
