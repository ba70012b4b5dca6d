/*
 * Adapts an IPlugAPIBase plug-in to VST3 as one reference-counted object that serves as component,
 * audio processor and edit controller at once, deleting itself when its last reference is
 * released. The constructor derives a main input, a sidechain input and one output bus from the
 * plug-in's channel configurations. Bus activation and arrangement calls change those buses and
 * then recompute the plug-in's per-channel connection flags. process first applies the last queued
 * value of each parameter change, then maps host channel pointers into the plug-in's channel order
 * and runs the plug-in through conversion buffers that setupProcessing must have sized, or the
 * output is silenced. Plug-in parameters use their index as ID; one extra bypass parameter follows
 * them and is saved after the plug-in's own state.
 */
#include "platform/formats/vst3/Vst3Effect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "platform/formats/vst3/Vst3Strings.h"

namespace platform::vst3 {
namespace {

// Indexed by input bus number; getBusInfo reads it only after BusAt has accepted the index as an
// input bus.
constexpr const char* kInputBusNames[2] = {"Input", "Sidechain"};
constexpr const char* kOutputBusName = "Output";
constexpr const char* kBypassName = "Bypass";

// Only 1 and 2 channels have an arrangement; any other count, including 0 for a configuration
// without sidechain, reports empty.
SpeakerArrangement ArrangementOf(int channels) {
  switch (channels) {
    case 1:
      return SpeakerArr::kMono;
    case 2:
      return SpeakerArr::kStereo;
    default:
      return SpeakerArr::kEmpty;
  }
}

// The channel count of an arrangement this effect takes (mono or stereo; empty only where allowed), or -1.
int ChannelsOf(SpeakerArrangement arrangement, bool emptyAllowed) {
  if (arrangement == SpeakerArr::kMono) return 1;
  if (arrangement == SpeakerArr::kStereo) return 2;
  if (arrangement == SpeakerArr::kEmpty && emptyAllowed) return 0;
  return -1;
}

// Two-state threshold used for the bypass everywhere: a host value of 0.49 is off, 0.5 is on.
bool IsOn(ParamValue normalized) { return normalized >= 0.5; }

// Only spaces and tabs are stripped, so other leading whitespace still makes a display-text match
// or number parse fail.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A value typed by the user, in the parameter's unit: one of its display texts, or a number (shown with the
// opposite sign for parameters displayed negated). Text after the number, such as a unit, is ignored.
bool ParseParamText(const IParam& param, std::string_view text, double& value) {
  text = Trimmed(text);
  // Display texts are compared exactly, after trimming, before any number is tried, so a text that
  // is also a valid number maps to its listed value.
  for (int i = 0; i < param.DisplayTextCount(); ++i) {
    if (text == param.DisplayText(i)) {
      value = param.DisplayTextValue(i);
      return true;
    }
  }
  // from_chars refuses a leading plus sign, so it is dropped here: "+3 dB" parses as 3.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double number = 0.0;
  // from_chars stops at the first character that cannot continue the number, so "3 dB" gives 3;
  // only text with no number at its start is refused, and the finiteness check refuses "inf" and
  // "nan".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data() || !std::isfinite(number)) return false;
  // Example: typing "6" for a parameter displayed negated yields the internal value -6.
  value = param.HasFlag(NegateDisplayFlag) ? -number : number;
  return true;
}

}  // namespace

SingleComponentEffect::SingleComponentEffect(std::unique_ptr<IPlugAPIBase> plugin) : plugin_(std::move(plugin)) {
  plugin_->SetApiName("VST3");
  // The largest main input count over all configurations; sidechain channels follow it in the
  // plug-in's input channel order.
  int maxMain = 0;
  for (const ChannelIOConfig& io : plugin_->ChannelIOs()) {
    maxMain = std::max(maxMain, io.mainInputs);
    maxSidechainChannels_ = std::max(maxSidechainChannels_, io.sidechainInputs);
  }
  maxInputChannels_ = plugin_->MaxChannelCount(Input);
  maxOutputChannels_ = plugin_->MaxChannelCount(Output);
  // Clamped to the plug-in's input channel count: with a largest main count of 2 and 4 input
  // channels the sidechain starts at channel 2, and with a largest main count of 4 but only 2
  // input channels it also starts at 2.
  sidechainFirstChannel_ = std::min(maxMain, maxInputChannels_);
  // Buses start at most stereo, since only mono and stereo arrangements exist; main and output
  // start active, the sidechain inactive, matching the default-active flags getBusInfo reports.
  inputBuses_[0] = {std::min(maxMain, 2), true};
  inputBuses_[1] = {std::min(maxSidechainChannels_, 2), false};
  outputBus_ = {std::min(maxOutputChannels_, 2), true};
  // Runs after the buses are set so the plug-in's connection flags match them before any host
  // call.
  UpdateConnectedChannels();
  // VST3 views take their keys from the host (onKeyDown), not from the window system.
  plugin_->SetEditorHost(this, EditorKeys::FromHost);
}

SingleComponentEffect::~SingleComponentEffect() {
  // Releases the reference setComponentHandler took, unless terminate already dropped it.
  if (componentHandler_ != nullptr) componentHandler_->release();
}

// ---------------------------------------------------------------------------------------------------------------
// FUnknown, IPluginBase

tresult SingleComponentEffect::queryInterface(const TUID interfaceId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // FUnknown and IPluginBase resolve through the IComponent base, so every request for them yields
  // the same pointer.
  if (FUnknown::iid.Matches(interfaceId) || IPluginBase::iid.Matches(interfaceId) ||
      IComponent::iid.Matches(interfaceId)) {
    *obj = static_cast<IComponent*>(this);
  } else if (IAudioProcessor::iid.Matches(interfaceId)) {
    *obj = static_cast<IAudioProcessor*>(this);
  } else if (IProcessContextRequirements::iid.Matches(interfaceId)) {
    *obj = static_cast<IProcessContextRequirements*>(this);
  } else if (IEditController::iid.Matches(interfaceId)) {
    *obj = static_cast<IEditController*>(this);
  } else {
    return kNoInterface;
  }
  // Each successful query adds a reference the caller must release; a refused one leaves *obj null
  // and the count unchanged.
  addRef();
  return kResultOk;
}

// fetch_add returns the previous count, so adding one gives the new count.
uint32 SingleComponentEffect::addRef() { return refCount_.fetch_add(1) + 1; }

uint32 SingleComponentEffect::release() {
  // The count is kept in a local because the object may be deleted on the next line and must not
  // be read afterwards.
  const uint32 count = refCount_.fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

// Hosts may initialise the component and the controller, which are one object here: both calls succeed.
tresult SingleComponentEffect::initialize(FUnknown*) { return kResultOk; }

tresult SingleComponentEffect::terminate() {
  // Dropping the handler here ends its reference at terminate; the destructor then skips it
  // because the pointer is null.
  if (componentHandler_ != nullptr) componentHandler_->release();
  componentHandler_ = nullptr;
  return kResultOk;
}

// ---------------------------------------------------------------------------------------------------------------
// IComponent

tresult SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult SingleComponentEffect::setIoMode(IoMode) { return kNotImplemented; }

SingleComponentEffect::Bus* SingleComponentEffect::BusAt(MediaType type, BusDirection dir, int32 index) {
  // The single bus lookup: a non-audio type, a negative index or an index past the bus counts
  // gives null, which callers report as kInvalidArgument.
  if (type != kAudio || index < 0) return nullptr;
  if (dir == kInput && index < InputBusCount()) return &inputBuses_[static_cast<std::size_t>(index)];
  if (dir == kOutput && index == 0) return &outputBus_;
  return nullptr;
}

int32 SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
  if (type != kAudio) return 0;
  if (dir == kInput) return InputBusCount();
  return dir == kOutput ? 1 : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  const Bus* state = BusAt(type, dir, index);
  if (state == nullptr) return kInvalidArgument;
  // Zeroed so fields not set below, and the rest of the name, are zero.
  std::memset(&bus, 0, sizeof bus);
  bus.mediaType = kAudio;
  bus.direction = dir;
  bus.channelCount = state->channels;
  CopyUtf8ToUtf16(dir == kInput ? kInputBusNames[index] : kOutputBusName, bus.name);
  const bool sidechain = dir == kInput && index == 1;
  bus.busType = sidechain ? kAux : kMain;
  // Only main buses are default-active; the sidechain stays inactive until the host activates it.
  bus.flags = sidechain ? 0u : static_cast<uint32>(BusInfo::kDefaultActive);
  return kResultOk;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
  Bus* bus = BusAt(type, dir, index);
  if (bus == nullptr) return kInvalidArgument;
  // Any nonzero TBool counts as active.
  bus->active = state != 0;
  UpdateConnectedChannels();
  return kResultOk;
}

tresult SingleComponentEffect::setActive(TBool) { return kResultOk; }

// Example: with the sidechain starting at channel 2, an active stereo main and an active mono
// sidechain, input channels 0, 1 and 2 are connected and 3 onward are not; output channel c is
// connected only while the output is active and c is below its channel count.
void SingleComponentEffect::UpdateConnectedChannels() {
  const Bus& main = inputBuses_[0];
  const Bus& sidechain = inputBuses_[1];
  for (int c = 0; c < IPlugProcessor::kMaxChannels; ++c) {
    const bool mainChannel = c < sidechainFirstChannel_ && main.active && c < main.channels;
    const bool sidechainChannel = c >= sidechainFirstChannel_ && InputBusCount() > 1 && sidechain.active &&
                                  c - sidechainFirstChannel_ < sidechain.channels;
    plugin_->SetChannelConnected(Input, c, mainChannel || sidechainChannel);
    plugin_->SetChannelConnected(Output, c, outputBus_.active && c < outputBus_.channels);
  }
}

// Component state: the plug-in's ParamState, then the host bypass as an int32 flag (little-endian).
tresult SingleComponentEffect::WriteComponentState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  ByteChunk chunk;
  try {
    // A refusal from the plug-in's serializer leaves the stream untouched.
    if (!plugin_->SerializeParams(chunk)) return kResultFalse;
    chunk.PutInt32(bypassed_.load(std::memory_order_relaxed) ? 1 : 0);
  } catch (...) {
    // An allocation failure while building the chunk is reported before anything reaches the
    // stream.
    return kOutOfMemory;
  }
  // A stream that takes fewer bytes than given has not stored the state, and the host must hear of it.
  int32 written = 0;
  const tresult result = state->write(const_cast<std::uint8_t*>(chunk.Data()), chunk.Size(), &written);
  return result == kResultOk && written == chunk.Size() ? kResultOk : kResultFalse;
}

tresult SingleComponentEffect::ReadComponentState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  // Positions count from where the state starts, which need not be the stream's beginning.
  int64 start = 0;
  // A stream that cannot tell its position is treated as starting at 0.
  if (state->tell(&start) != kResultOk || start < 0) start = 0;

  // Everything from the stream's position to its end, in pieces, up to a bound far above any state of ours.
  ByteChunk chunk;
  try {
    std::uint8_t piece[kStateReadPiece];
    // Reading stops once the bound is reached, so the chunk can exceed it by less than one piece.
    while (chunk.Size() < kMaxStateBytes) {
      int32 got = 0;
      // The first failed or empty read is taken as the end of the stream.
      if (state->read(piece, kStateReadPiece, &got) != kResultOk || got <= 0) break;
      // The min keeps a stream that reports more bytes than asked for from overrunning the piece.
      chunk.PutBytes(piece, static_cast<std::size_t>(std::min(got, kStateReadPiece)));
    }
  } catch (...) {
    return kOutOfMemory;
  }

  // The whole state is checked before anything is applied: a refused state changes nothing. The bypass flag
  // follows the values; a state without it leaves the bypass off, a flag cut short is damage.
  const int valuesEnd = plugin_->ParamStateSize();
  // Example with a value size of 100: a 100-byte chunk has no flag and the bypass stays off; 104
  // or more bytes give a full flag and any later bytes are ignored; 102 bytes give a partial flag
  // and 90 bytes a negative count, both refused.
  const int flagBytes = std::min(chunk.Size() - valuesEnd, 4);
  if (flagBytes < 0 || (flagBytes > 0 && flagBytes < 4)) return kResultFalse;
  std::int32_t bypass = 0;
  if (flagBytes == 4) chunk.GetInt32(bypass, valuesEnd);

  // Values are read from the chunk's start, which is the stream position recorded above.
  plugin_->UnserializeParams(chunk, 0);
  bypassed_.store(bypass != 0, std::memory_order_relaxed);
  // Leaves the stream just after the state, as a host that stores more after it expects.
  const int64 consumed = valuesEnd + flagBytes;
  // Skips the seek rather than overflow start plus consumed; a failed seek does not refuse the
  // state.
  if (start <= std::numeric_limits<int64>::max() - consumed) {
    int64 reached = 0;
    state->seek(start + consumed, IBStream::kIBSeekSet, &reached);
  }
  // Controls are refreshed so the editor shows the loaded values.
  plugin_->RefreshAllParamControls();
  return kResultOk;
}

// ---------------------------------------------------------------------------------------------------------------
// IAudioProcessor

tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                  int32 numOuts) {
  // The host must give exactly the bus counts this effect reports.
  if (numIns != InputBusCount() || numOuts != 1 || inputs == nullptr || outputs == nullptr) return kResultFalse;
  // Main input and output must be mono or stereo; only the sidechain may be empty.
  const int main = ChannelsOf(inputs[0], false);
  const int sidechain = numIns > 1 ? ChannelsOf(inputs[1], true) : 0;
  const int out = ChannelsOf(outputs[0], false);
  if (main < 0 || sidechain < 0 || out < 0) return kResultFalse;
  const auto& ios = plugin_->ChannelIOs();
  // The combination must match one configuration exactly: stereo main, no sidechain and stereo
  // output needs a configuration with 2, 0 and 2.
  const bool supported = std::any_of(ios.begin(), ios.end(), [&](const ChannelIOConfig& io) {
    return io.mainInputs == main && io.sidechainInputs == sidechain && io.outputs == out;
  });
  if (!supported) return kResultFalse;
  // Buses change only for an accepted arrangement, so a refused one leaves the previous layout in
  // force.
  inputBuses_[0].channels = main;
  inputBuses_[1].channels = sidechain;
  outputBus_.channels = out;
  UpdateConnectedChannels();
  return kResultTrue;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
  const Bus* bus = BusAt(kAudio, dir, index);
  if (bus == nullptr) return kInvalidArgument;
  arr = ArrangementOf(bus->channels);
  return kResultOk;
}

tresult SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

// A negative plug-in latency is reported as zero.
uint32 SingleComponentEffect::getLatencySamples() { return static_cast<uint32>(std::max(plugin_->Latency(), 0)); }

uint32 SingleComponentEffect::getTailSamples() { return kNoTail; }

uint32 SingleComponentEffect::getProcessContextRequirements() { return IProcessContextRequirements::kNeedTempo; }

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kInvalidArgument;
  if (!IPlugProcessor::IsSupportedBlockSize(setup.maxSamplesPerBlock) ||
      !IPlugProcessor::IsSupportedSampleRate(setup.sampleRate)) {
    return kInvalidArgument;
  }
  try {
    // One block per plug-in input channel, then one per output channel, channel after channel;
    // ProcessSamples points into it with this layout. Example: 2 inputs, 2 outputs and 512 frames
    // take 2048 doubles.
    const auto channels = static_cast<std::size_t>(maxInputChannels_ + maxOutputChannels_);
    conversionBuffers_.assign(channels * static_cast<std::size_t>(setup.maxSamplesPerBlock), 0.0);
    // Set only after the allocation succeeded; on failure the capacity drops to 0 so process
    // outputs silence.
    conversionCapacity_ = setup.maxSamplesPerBlock;
    plugin_->SetBlockSize(setup.maxSamplesPerBlock);
  } catch (...) {
    conversionBuffers_.clear();
    conversionCapacity_ = 0;
    return kOutOfMemory;
  }
  // Sample rate and engine reset follow only once the buffers are in place.
  plugin_->SetSampleRate(setup.sampleRate);
  plugin_->ResetEngine();
  return kResultOk;
}

tresult SingleComponentEffect::setProcessing(TBool state) {
  // Only stopping resets the engine; starting does nothing.
  if (state == 0) plugin_->ResetEngine();
  return kResultOk;
}

void SingleComponentEffect::ApplyParameterChanges(IParameterChanges* changes) {
  if (changes == nullptr) return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    // Only the last point of each queue is used, so a ramp within a block arrives as its final
    // value before the whole block; empty or unreadable queues are skipped.
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
    const ParamID id = queue->getParameterId();
    // The bypass is handled here; IDs that are neither bypass nor a plug-in parameter are ignored.
    if (id == kBypassParamId) {
      bypassed_.store(IsOn(value), std::memory_order_relaxed);
    } else if (ParamFromId(id) != nullptr) {
      plugin_->SetParameterNormalizedFromHost(static_cast<int>(id), value);
    }
  }
}

tresult SingleComponentEffect::process(ProcessData& data) {
  // Parameter changes and tempo are taken even from calls that carry no audio.
  ApplyParameterChanges(data.inputParameterChanges);
  // A refused tempo (not finite, negative or absurd) leaves the last valid one.
  if (data.processContext != nullptr && (data.processContext->state & ProcessContext::kTempoValid) != 0) {
    plugin_->SetHostTempo(data.processContext->tempo);
  }
  if (data.numSamples <= 0 || data.numOutputs < 1 || data.outputs == nullptr) return kResultOk;
  if (data.symbolicSampleSize == kSample64) {
    ProcessSamples<Sample64>(data);
  } else if (data.symbolicSampleSize == kSample32) {
    ProcessSamples<Sample32>(data);
  } else {
    return kInvalidArgument;
  }
  // Every output bus was written or silenced, so none is flagged silent.
  for (int32 bus = 0; bus < data.numOutputs; ++bus) data.outputs[bus].silenceFlags = 0;
  return kResultOk;
}

template <typename Sample>
void SingleComponentEffect::ProcessSamples(ProcessData& data) {
  constexpr bool kDouble = std::is_same_v<Sample, double>;
  constexpr int kMax = IPlugProcessor::kMaxChannels;
  // Picks the buffer set matching the sample size being processed.
  auto channelsOf = [](const AudioBusBuffers& bus) -> Sample** {
    if constexpr (kDouble) {
      return bus.channelBuffers64;
    } else {
      return bus.channelBuffers32;
    }
  };

  // The host's channels in the plug-in's order; null where the host gives none.
  std::array<Sample*, kMax> hostIn{};
  std::array<Sample*, kMax> hostOut{};
  // Places one host bus's channels into the plug-in's slots from firstChannel on, limited by the
  // host's channel count, the bus's channel count and the slots left. Example: a stereo sidechain
  // starting at 2 fills slots 2 and 3.
  auto gather = [&](const AudioBusBuffers* bus, int busCount, int busIndex, int firstChannel, int channels,
                    std::array<Sample*, kMax>& into) {
    if (bus == nullptr || busIndex >= busCount) return;
    Sample** buffers = channelsOf(bus[busIndex]);
    if (buffers == nullptr) return;
    const int count = std::min({bus[busIndex].numChannels, channels, kMax - firstChannel});
    for (int c = 0; c < count; ++c) into[static_cast<std::size_t>(firstChannel + c)] = buffers[c];
  };
  // Inactive buses leave their slots null.
  if (inputBuses_[0].active) gather(data.inputs, data.numInputs, 0, 0, inputBuses_[0].channels, hostIn);
  if (inputBuses_[1].active) {
    gather(data.inputs, data.numInputs, 1, sidechainFirstChannel_, inputBuses_[1].channels, hostIn);
  }
  if (outputBus_.active) gather(data.outputs, data.numOutputs, 0, 0, outputBus_.channels, hostOut);

  // 32-bit audio is converted; 64-bit audio is used in place except for inputs that share memory with an
  // output, which the plug-in might overwrite before reading them.
  std::array<bool, kMax> copyIn{};
  // 32-bit processing always goes through the scratch buffers, since every channel is converted.
  bool anyCopy = !kDouble;
  for (int c = 0; c < maxInputChannels_; ++c) {
    const Sample* in = hostIn[static_cast<std::size_t>(c)];
    bool copy = in != nullptr && !kDouble;
    // For 64-bit audio an input is copied only if some output starts at the same address, as when
    // the host processes in place.
    for (int o = 0; o < maxOutputChannels_ && in != nullptr && kDouble; ++o) {
      copy = copy || hostOut[static_cast<std::size_t>(o)] == in;
    }
    copyIn[static_cast<std::size_t>(c)] = copy;
    anyCopy = anyCopy || copy;
  }

  const int frames = data.numSamples;
  if (conversionCapacity_ < 1) {
    // Processing was never set up: silence rather than unprocessed memory.
    for (Sample* out : hostOut) {
      if (out != nullptr) std::fill(out, out + frames, Sample(0));
    }
    return;
  }
  double* inBuffers = conversionBuffers_.data();
  // Output scratch follows the input area, as laid out in setupProcessing.
  double* outBuffers = inBuffers + static_cast<std::size_t>(maxInputChannels_ * conversionCapacity_);
  for (int done = 0; done < frames;) {
    // Without copies the host's own memory is used and the whole call runs at once; otherwise it
    // is cut to the scratch size. Example: 1000 frames with capacity 512 run as 512 then 488.
    const int count = anyCopy ? std::min(frames - done, conversionCapacity_) : frames - done;
    std::array<const double*, kMax> in{};
    std::array<double*, kMax> out{};
    for (int c = 0; c < maxInputChannels_; ++c) {
      const auto i = static_cast<std::size_t>(c);
      // Missing host inputs stay null for the plug-in.
      if (hostIn[i] == nullptr) continue;
      if (copyIn[i]) {
        double* copy = inBuffers + static_cast<std::size_t>(c * conversionCapacity_);
        std::copy(hostIn[i] + done, hostIn[i] + done + count, copy);
        in[i] = copy;
      } else if constexpr (kDouble) {
        in[i] = hostIn[i] + done;
      }
    }
    for (int c = 0; c < maxOutputChannels_; ++c) {
      const auto i = static_cast<std::size_t>(c);
      if (hostOut[i] == nullptr) continue;
      if constexpr (kDouble) {
        out[i] = hostOut[i] + done;
      } else {
        // 32-bit outputs are rendered into double scratch and converted to float below.
        out[i] = outBuffers + static_cast<std::size_t>(c * conversionCapacity_);
      }
    }
    RunBlock(in.data(), out.data(), count);
    if constexpr (!kDouble) {
      for (int c = 0; c < maxOutputChannels_; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (hostOut[i] == nullptr) continue;
        for (int s = 0; s < count; ++s) hostOut[i][done + s] = static_cast<float>(out[i][s]);
      }
    }
    done += count;
  }
}

void SingleComponentEffect::RunBlock(const double* const* inputs, double* const* outputs, int frames) {
  if (!bypassed_.load(std::memory_order_relaxed)) {
    plugin_->ProcessBuffers(inputs, maxInputChannels_, outputs, maxOutputChannels_, frames);
    return;
  }
  // Bypassed: the main input goes to the output untouched (a mono input to every output channel) and the
  // plug-in does not run.
  const int mainChannels = inputBuses_[0].channels;
  for (int c = 0; c < maxOutputChannels_; ++c) {
    double* out = outputs[c];
    if (out == nullptr) continue;
    // A mono main input feeds every output channel: with one main channel, output 1 reads input 0;
    // with stereo, outputs past 1 repeat input 1.
    const double* in = mainChannels > 0 ? inputs[std::min(c, mainChannels - 1)] : nullptr;
    // No main channels or no host buffer yields silence rather than stale memory.
    if (in == nullptr) {
      std::fill(out, out + frames, 0.0);
    } else if (in != out) {
      std::copy(in, in + frames, out);
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// IEditController

IParam* SingleComponentEffect::ParamFromId(ParamID id) {
  // IDs equal plug-in indices; any ID from NParams upward gives null.
  return id < static_cast<ParamID>(plugin_->NParams()) ? plugin_->ParamAt(static_cast<int>(id)) : nullptr;
}

// One extra for the bypass, which takes the last index.
int32 SingleComponentEffect::getParameterCount() { return plugin_->NParams() + 1; }

tresult SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  if (paramIndex < 0 || paramIndex > plugin_->NParams()) return kInvalidArgument;
  std::memset(&info, 0, sizeof info);
  info.unitId = kRootUnitId;
  if (paramIndex == plugin_->NParams()) {
    info.id = kBypassParamId;
    CopyUtf8ToUtf16(kBypassName, info.title);
    CopyUtf8ToUtf16(kBypassName, info.shortTitle);
    // One step makes the bypass two-state.
    info.stepCount = 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    return kResultOk;
  }
  const IParam& param = *plugin_->ParamAt(paramIndex);
  // ID equals index, which ParamFromId relies on.
  info.id = static_cast<ParamID>(paramIndex);
  CopyUtf8ToUtf16(param.Name(), info.title);
  CopyUtf8ToUtf16(param.Name(), info.shortTitle);
  CopyUtf8ToUtf16(param.Label(), info.units);
  info.stepCount = param.StepCount();
  info.defaultNormalizedValue = param.ToNormalized(param.Default());
  info.flags = ParameterInfo::kCanAutomate | (param.Kind() == ParamKind::Enum ? ParameterInfo::kIsList : 0);
  return kResultOk;
}

tresult SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  if (string == nullptr) return kInvalidArgument;
  if (id == kBypassParamId) {
    CopyUtf8ToUtf16(IsOn(valueNormalized) ? "on" : "off", string, 128);
    return kResultOk;
  }
  const IParam* param = ParamFromId(id);
  if (param == nullptr) return kInvalidArgument;
  char text[128];
  // Clamped before formatting, so an out-of-range value shows as the range limit.
  param->FormatParamValue(param->ClampToParamRange(param->FromNormalized(valueNormalized)), text, sizeof text);
  CopyUtf8ToUtf16(text, string, 128);
  return kResultOk;
}

tresult SingleComponentEffect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  if (string == nullptr) return kInvalidArgument;
  const std::string text = Utf16ToUtf8(string, 128);
  if (id == kBypassParamId) {
    const std::string_view word = Trimmed(text);
    // Only these exact lowercase words are accepted for the bypass; anything else is refused.
    if (word != "on" && word != "off" && word != "1" && word != "0") return kResultFalse;
    valueNormalized = word == "on" || word == "1" ? 1.0 : 0.0;
    return kResultOk;
  }
  const IParam* param = ParamFromId(id);
  if (param == nullptr) return kInvalidArgument;
  double value = 0.0;
  if (!ParseParamText(*param, text, value)) return kResultFalse;
  // The typed value is clamped to the range before normalizing, so too large an entry lands on the
  // maximum.
  valueNormalized = param->ToNormalized(param->ClampToParamRange(value));
  return kResultOk;
}

ParamValue SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  // The bypass's plain value is always 0 or 1.
  if (id == kBypassParamId) return IsOn(valueNormalized) ? 1.0 : 0.0;
  const IParam* param = ParamFromId(id);
  // IDs that are neither bypass nor a parameter pass through unchanged.
  return param != nullptr ? param->ClampToParamRange(param->FromNormalized(valueNormalized)) : valueNormalized;
}

ParamValue SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (id == kBypassParamId) return plainValue >= 0.5 ? 1.0 : 0.0;
  const IParam* param = ParamFromId(id);
  return param != nullptr ? param->ToNormalized(param->ClampToParamRange(plainValue)) : plainValue;
}

ParamValue SingleComponentEffect::getParamNormalized(ParamID id) {
  if (id == kBypassParamId) return bypassed_.load(std::memory_order_relaxed) ? 1.0 : 0.0;
  const IParam* param = ParamFromId(id);
  return param != nullptr ? param->NormalizedValue() : 0.0;
}

// The host's controller-side value: stored, without the change hook (the same change reaches the hook through
// the next process call).
tresult SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value) {
  if (id == kBypassParamId) {
    bypassed_.store(IsOn(value), std::memory_order_relaxed);
    return kResultOk;
  }
  IParam* param = ParamFromId(id);
  if (param == nullptr) return kInvalidArgument;
  plugin_->StoreParamValue(static_cast<int>(id), param->FromNormalized(value));
  // Controls receive the parameter's value as read back after storing, not the host's raw
  // normalized value.
  plugin_->SendParamValueToControls(static_cast<int>(id), param->Value(), false);
  return kResultOk;
}

void SingleComponentEffect::InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) {
  // Edits are dropped when no handler is set or the index is not a plug-in parameter.
  if (componentHandler_ == nullptr || ParamFromId(static_cast<ParamID>(paramIdx)) == nullptr) return;
  const auto id = static_cast<ParamID>(paramIdx);
  switch (step) {
    case ParamEditStep::Begin:
      componentHandler_->beginEdit(id);
      break;
    case ParamEditStep::Set:
      componentHandler_->performEdit(id, normalized);
      break;
    case ParamEditStep::End:
      componentHandler_->endEdit(id);
      break;
  }
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler) {
  // Setting the same handler again leaves its reference count alone.
  if (handler == componentHandler_) return kResultOk;
  // The new reference is taken before the old one is released and is held until replaced,
  // terminate or destruction.
  if (handler != nullptr) handler->addRef();
  if (componentHandler_ != nullptr) componentHandler_->release();
  componentHandler_ = handler;
  return kResultOk;
}

bool SingleComponentEffect::ResizeHostWindow(int pixelWidth, int pixelHeight) {
  // Fails while no view is open.
  return openView_ != nullptr && openView_->RequestSize(pixelWidth, pixelHeight);
}

IPlugView* SingleComponentEffect::createView(FIDString name) {
  // Only a view named "editor" is made, and only when the plug-in has an editor factory.
  if (name == nullptr || std::strcmp(name, "editor") != 0 || !plugin_->editorFactory) return nullptr;
  // nothrow new returns null on allocation failure instead of throwing into the host.
  return new (std::nothrow) EditorView(*static_cast<IComponent*>(this), *plugin_, openView_);
}

}  // namespace platform::vst3
