#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "platform/PluginConfig.h"

namespace platform {

enum ChannelDirection : int { Input = 0, Output = 1 };

// One entry of a channel configuration string such as "2.1-2": main inputs, side-chain inputs, outputs.
struct ChannelIOConfig {
  int mainInputs = 0;
  int sidechainInputs = 0;
  int outputs = 0;
};

// Parses entries separated by blanks; malformed entries are skipped.
std::vector<ChannelIOConfig> ParseChannelIOs(const std::string& text);

// The audio side of a plug-in: channels, sample rate, block size, host tempo, and the block entry that gives the
// engine a buffer behind every channel.
class IPlugProcessor {
 public:
  static constexpr int kMaxChannels = 8;
  static constexpr int kChannelLabelCapacity = 32;  // 31 characters and the terminator
  static constexpr double kDefaultTempo = 120.0;
  // The conditions the engine is made for. A value outside them is refused and the last valid one kept.
  static constexpr double kMinSampleRate = 8000.0;
  static constexpr double kMaxSampleRate = 768000.0;
  static constexpr int kMaxBlockSize = 1 << 18;  // 262,144 frames
  static constexpr double kMaxTempo = 1000.0;    // beats per minute; 0 is taken (the engine reads it as 1)
  static bool IsSupportedSampleRate(double sampleRate) {
    return sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;  // false for NaN
  }
  static bool IsSupportedBlockSize(long long blockSize) { return blockSize >= 0 && blockSize <= kMaxBlockSize; }
  static bool IsSupportedTempo(double bpm) { return bpm >= 0.0 && bpm <= kMaxTempo; }

  explicit IPlugProcessor(const PluginConfig& config);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Audio thread. inputs and outputs hold MaxChannelCount(Input) and MaxChannelCount(Output) valid buffers.
  virtual void ProcessAudioBlock(const double* const* inputs, double* const* outputs, int frames) = 0;
  // Audio thread, never at the same time as ProcessAudioBlock.
  virtual void ResetEngine() = 0;

  const std::vector<ChannelIOConfig>& ChannelIOs() const { return channelIOs_; }
  int MaxChannelCount(ChannelDirection direction) const { return maxChannels_[direction]; }

  // Names a channel. The label is formatted with the 1-based channel number as its only argument ("%d" or
  // "%i" are replaced by it), then cut to 31 characters.
  void LabelChannel(ChannelDirection direction, int channel, const char* label);
  const char* ChannelLabel(ChannelDirection direction, int channel) const;

  // Set by the format glue from what the host connects; read on the audio thread.
  void SetChannelConnected(ChannelDirection direction, int channel, bool connected);
  void SetConnectedChannels(ChannelDirection direction, int count);  // the first count connected, the rest not
  bool IsChannelConnected(ChannelDirection direction, int channel) const;
  int ConnectedChannelCount(ChannelDirection direction) const;

  // Each setter takes only a supported value and says whether it did; a refused value changes nothing.
  bool SetSampleRate(double sampleRate);
  double SampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  // Host thread, never while a block is processed: sizes (and zeroes) the scratch buffers.
  bool SetBlockSize(long long blockSize);
  int BlockSize() const { return blockSize_; }
  bool SetHostTempo(double bpm);
  double HostTempo() const { return hostTempo_.load(std::memory_order_relaxed); }

  // The host's block entry (audio thread). inputs/outputs hold inputCount/outputCount pointers, any of which may
  // be null. A channel that is missing, null or not connected reads (inputs) or writes (outputs) a scratch
  // buffer of the block size, zeroed whenever the block size changes. Blocks longer than the block size are
  // processed in pieces of the block size when a scratch buffer is needed. Never allocates.
  void ProcessBuffers(const double* const* inputs, int inputCount, double* const* outputs, int outputCount, int frames);

 private:
  std::vector<ChannelIOConfig> channelIOs_;
  std::array<int, 2> maxChannels_{};
  std::array<std::array<std::array<char, kChannelLabelCapacity>, kMaxChannels>, 2> labels_{};
  std::array<std::array<std::atomic<bool>, kMaxChannels>, 2> connected_{};
  std::atomic<double> sampleRate_{44100.0};
  std::atomic<double> hostTempo_{kDefaultTempo};
  int blockSize_ = 0;
  std::vector<double> inputScratch_;   // MaxChannelCount(Input) x blockSize
  std::vector<double> outputScratch_;  // MaxChannelCount(Output) x blockSize
};

}  // namespace platform
