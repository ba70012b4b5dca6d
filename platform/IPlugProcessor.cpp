/*
 * Parses the channel configuration, keeps a label and a connection flag per channel, and checks
 * sample rate, block size and tempo before storing them. The constructor derives the widest input
 * and output channel counts from the parsed configurations. SetBlockSize sizes scratch buffers to
 * those counts. ProcessBuffers then puts scratch in place of every channel the host leaves out and
 * gives ProcessAudioBlock a full set of pointers. Connection flags, sample rate and tempo are
 * relaxed atomics that the audio thread reads, while blockSize_ and the scratch vectors are plain
 * and must not change during a block.
 */
#include "platform/IPlugProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace platform {

// Each blank-separated token is tried first as main.sidechain-outputs, then as main-outputs:
// "2.1-2" gives 2, 1, 2; "1-1" gives 1, 0, 1; and "stereo" is dropped.
std::vector<ChannelIOConfig> ParseChannelIOs(const std::string& text) {
  std::vector<ChannelIOConfig> result;
  std::istringstream entries(text);
  std::string entry;
  while (entries >> entry) {
    ChannelIOConfig io;
    const bool withSidechain =
        std::sscanf(entry.c_str(), "%d.%d-%d", &io.mainInputs, &io.sidechainInputs, &io.outputs) == 3;
    // A partial match such as "2.1" writes the side-chain field before the scan stops, so that
    // field is cleared before the two-field retry.
    if (!withSidechain) io.sidechainInputs = 0;
    if (withSidechain || std::sscanf(entry.c_str(), "%d-%d", &io.mainInputs, &io.outputs) == 2) {
      result.push_back(io);
    }
  }
  return result;
}

IPlugProcessor::IPlugProcessor(const PluginConfig& config) : channelIOs_(ParseChannelIOs(config.channelIOs)) {
  for (const ChannelIOConfig& io : channelIOs_) {
    // Side-chain inputs count as inputs, so "2.1-2" needs three input buffers.
    maxChannels_[Input] = std::max(maxChannels_[Input], io.mainInputs + io.sidechainInputs);
    maxChannels_[Output] = std::max(maxChannels_[Output], io.outputs);
  }
  // The label, flag and pointer arrays hold kMaxChannels entries, so "10-2" is capped to 8 inputs.
  maxChannels_[Input] = std::min(maxChannels_[Input], kMaxChannels);
  maxChannels_[Output] = std::min(maxChannels_[Output], kMaxChannels);
  // Every channel starts disconnected and so uses scratch until the format glue connects it.
  for (auto& direction : connected_) {
    for (auto& flag : direction) flag.store(false, std::memory_order_relaxed);
  }
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::LabelChannel(ChannelDirection direction, int channel, const char* label) {
  if (channel < 0 || channel >= kMaxChannels || label == nullptr) return;
  auto& slot = labels_[direction][static_cast<std::size_t>(channel)];
  // Only the first "%d" or "%i" is replaced, and the text is copied through "%s", so no other
  // percent sequence is interpreted. For example, "Input %d" for channel 0 becomes "Input 1", and
  // snprintf cuts the result to 31 characters.
  const char* placeholder = std::strstr(label, "%d");
  if (placeholder == nullptr) placeholder = std::strstr(label, "%i");
  if (placeholder == nullptr) {
    std::snprintf(slot.data(), slot.size(), "%s", label);
  } else {
    std::snprintf(slot.data(), slot.size(), "%.*s%d%s", static_cast<int>(placeholder - label), label, channel + 1,
                  placeholder + 2);
  }
}

const char* IPlugProcessor::ChannelLabel(ChannelDirection direction, int channel) const {
  // A channel that was never labelled gives an empty string because labels_ starts zero-filled.
  if (channel < 0 || channel >= kMaxChannels) return "";
  return labels_[direction][static_cast<std::size_t>(channel)].data();
}

void IPlugProcessor::SetChannelConnected(ChannelDirection direction, int channel, bool connected) {
  if (channel < 0 || channel >= kMaxChannels) return;
  connected_[direction][static_cast<std::size_t>(channel)].store(connected, std::memory_order_relaxed);
}

void IPlugProcessor::SetConnectedChannels(ChannelDirection direction, int count) {
  // A count of 2 connects channels 0 and 1 and disconnects 2 to 7; a count of 0 or less
  // disconnects all of them.
  for (int channel = 0; channel < kMaxChannels; ++channel) SetChannelConnected(direction, channel, channel < count);
}

bool IPlugProcessor::IsChannelConnected(ChannelDirection direction, int channel) const {
  if (channel < 0 || channel >= kMaxChannels) return false;
  return connected_[direction][static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
}

int IPlugProcessor::ConnectedChannelCount(ChannelDirection direction) const {
  int count = 0;
  for (int channel = 0; channel < kMaxChannels; ++channel) count += IsChannelConnected(direction, channel) ? 1 : 0;
  return count;
}

bool IPlugProcessor::SetSampleRate(double sampleRate) {
  if (!IsSupportedSampleRate(sampleRate)) return false;
  sampleRate_.store(sampleRate, std::memory_order_relaxed);
  return true;
}

bool IPlugProcessor::SetBlockSize(long long blockSize) {
  if (!IsSupportedBlockSize(blockSize)) return false;
  const auto frames = static_cast<std::size_t>(blockSize);
  // When the size is unchanged and scratch already exists, the buffers and their contents are
  // kept; any other accepted size reallocates both buffers and zeroes them.
  if (static_cast<int>(blockSize) == blockSize_ && !inputScratch_.empty()) return true;
  inputScratch_.assign(static_cast<std::size_t>(maxChannels_[Input]) * frames, 0.0);
  outputScratch_.assign(static_cast<std::size_t>(maxChannels_[Output]) * frames, 0.0);
  blockSize_ = static_cast<int>(blockSize);
  return true;
}

bool IPlugProcessor::SetHostTempo(double bpm) {
  if (!IsSupportedTempo(bpm)) return false;
  hostTempo_.store(bpm, std::memory_order_relaxed);
  return true;
}

void IPlugProcessor::ProcessBuffers(const double* const* inputs, int inputCount, double* const* outputs,
                                    int outputCount, int frames) {
  std::array<const double*, kMaxChannels> in{};
  std::array<double*, kMaxChannels> out{};
  bool needsScratch = false;
  for (int c = 0; c < maxChannels_[Input]; ++c) {
    const bool given = c < inputCount && inputs != nullptr && inputs[c] != nullptr && IsChannelConnected(Input, c);
    in[static_cast<std::size_t>(c)] = given ? inputs[c] : nullptr;
    needsScratch = needsScratch || !given;
  }
  for (int c = 0; c < maxChannels_[Output]; ++c) {
    const bool given = c < outputCount && outputs != nullptr && outputs[c] != nullptr && IsChannelConnected(Output, c);
    out[static_cast<std::size_t>(c)] = given ? outputs[c] : nullptr;
    needsScratch = needsScratch || !given;
  }

  // When the host supplies every channel, the whole block goes in one call; otherwise pieces are
  // at most blockSize_ frames, because scratch holds only that many frames per channel. For
  // example, 1000 frames with a block size of 256 are processed as 256, 256, 256 and 232.
  const int piece = needsScratch ? blockSize_ : std::max(frames, 0);
  if (needsScratch && piece < 1 && frames > 0) return;  // no scratch: the host never set a block size

  int done = 0;
  // The loop runs at least once, so a call with 0 frames still reaches ProcessAudioBlock with a
  // count of 0.
  do {
    const int count = std::min(std::max(frames - done, 0), std::max(piece, 0));
    std::array<const double*, kMaxChannels> blockIn{};
    std::array<double*, kMaxChannels> blockOut{};
    for (int c = 0; c < maxChannels_[Input]; ++c) {
      const auto i = static_cast<std::size_t>(c);
      // Host buffers move forward by done, but scratch restarts at the start of its channel's
      // region, so every piece reuses the same scratch frames.
      blockIn[i] = in[i] != nullptr ? in[i] + done : inputScratch_.data() + static_cast<std::size_t>(c * blockSize_);
    }
    for (int c = 0; c < maxChannels_[Output]; ++c) {
      const auto i = static_cast<std::size_t>(c);
      blockOut[i] =
          out[i] != nullptr ? out[i] + done : outputScratch_.data() + static_cast<std::size_t>(c * blockSize_);
    }
    // Entries beyond MaxChannelCount stay null.
    ProcessAudioBlock(blockIn.data(), blockOut.data(), count);
    done += count;
  } while (done < frames);
}

}  // namespace platform
