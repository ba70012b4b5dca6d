/*
 * Presents a format-neutral plug-in to an AAX host through parameter, chunk and render callbacks.
 * The host sees parameters by text id: index 0 is the master bypass, and index i is plug-in
 * parameter i-1, whose id is the decimal text of i. When the host has an automation delegate, set
 * requests are posted to it and come back through UpdateParameterNormalizedValue, which is where
 * values change. State travels as one chunk keyed by the plug-in's unique id. Audio reaches
 * RenderAudio through ProcessAaxInstances, which recovers each instance from the pointer
 * ResetFieldData wrote. Initialize must succeed before parameters or audio are served.
 */
#include "platform/formats/aax/AaxEffect.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ByteChunk.h"
#include "platform/formats/aax/AaxModule.h"

namespace platform::aax {
namespace {

constexpr int kHostParamBytes = 16;  // room for "MasterBypassID" and any index text

// snprintf cuts the text to size-1 characters and always ends it with a terminator; a null buffer
// or a size of zero is refused.
AAX_Result CopyText(const char* text, char* out, std::int32_t size) {
  if (out == nullptr || size <= 0) return AaxErrorInvalidArgument;
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
  return AAX_SUCCESS;
}

// "1" to "count": the decimal text of an index plus 1, without sign or leading zero; -1 for anything else.
int ParamIndexOfId(const char* id, int count) {
  // Refusing a leading '0' gives each index a single id, so "03" and "0" both fail while "3" maps
  // back to index 2. A leading '-' fails as well, because the parsed number is then below 1.
  const std::size_t length = std::strlen(id);
  if (length == 0 || id[0] == '0') return -1;
  int number = 0;
  const auto [end, error] = std::from_chars(id, id + length, number);
  if (error != std::errc() || end != id + length || number < 1 || number > count) return -1;
  return number - 1;
}

// Index 2 gives "3", the inverse of ParamIndexOfId; 16 bytes hold the decimal text of any int.
std::array<char, kHostParamBytes> IdOfParamIndex(int paramIdx) {
  std::array<char, kHostParamBytes> id{};
  std::snprintf(id.data(), id.size(), "%d", paramIdx + 1);
  return id;
}

// The text hosts show for a value: the parameter's own text, then its label.
std::string ValueText(const IParam& param, double value) {
  std::string text = param.FormatParamValue(value);
  // The label is appended only when the parameter has one and DisplayTextFor gives no text for
  // this value, so "12.0" becomes "12.0 dB", while a value shown by its own text carries no label.
  if (param.Label()[0] != '\0' && param.DisplayTextFor(value) == nullptr) text.append(" ").append(param.Label());
  return text;
}

const char* BypassText(bool on) { return on ? "On" : "Off"; }

}  // namespace

// The scratch space is one kRenderPiece slice of doubles per input channel, followed by one slice
// per output channel; RenderPiece places input c at slice c and output c at slice inputCount+c.
AaxEffect::AaxEffect(std::unique_ptr<IPlugAPIBase> plugin)
    : plugin_(std::move(plugin)),
      renderBuffers_(static_cast<std::size_t>((plugin_->MaxChannelCount(Input) + plugin_->MaxChannelCount(Output)) *
                                              kRenderPiece)) {
  // Every channel counts as connected until the host says which ones it feeds.
  plugin_->SetConnectedChannels(Input, plugin_->MaxChannelCount(Input));
  plugin_->SetConnectedChannels(Output, plugin_->MaxChannelCount(Output));
  // The scratch buffers get their full size now, so that the block size set later on the audio thread (a block
  // longer than the current one) never allocates.
  plugin_->SetBlockSize(kRenderPiece);
  // Returning the block size to 0 means the first non-empty block is larger than it, so
  // RenderAudio sets the real size and resets the engine.
  plugin_->SetBlockSize(0);
  plugin_->SetApiName("AAX");
  plugin_->SetHostChangesReachEditorThroughQueue(true);
}

AAX_Result AaxEffect::Initialize(IAaxController* controller) {
  if (controller == nullptr) return AAX_ERROR_NULL_OBJECT;
  double sampleRate = 0.0;
  AaxStemFormat inputStem = AaxStemFormat::None;
  AaxStemFormat outputStem = AaxStemFormat::None;
  AAX_Result err = controller->GetSampleRate(&sampleRate);
  err |= controller->GetInputStemFormat(&inputStem);
  err |= controller->GetOutputStemFormat(&outputStem);
  // The three query results are checked together, so a failed query leaves every member as it was.
  if (err != AAX_SUCCESS) return err;
  if (!IPlugProcessor::IsSupportedSampleRate(sampleRate)) return AaxErrorInvalidArgument;
  // The host's stem is clamped to what the plug-in takes; a 2-channel stem on a plug-in with at
  // most 1 input gives 1.
  inputChannels_ = std::min(StemChannelCount(inputStem), plugin_->MaxChannelCount(Input));
  outputChannels_ = std::min(StemChannelCount(outputStem), plugin_->MaxChannelCount(Output));
  plugin_->SetConnectedChannels(Input, inputChannels_);
  plugin_->SetConnectedChannels(Output, outputChannels_);
  plugin_->SetSampleRate(sampleRate);  // supported, checked above
  automation_ = controller->AutomationDelegate();
  transport_ = controller->Transport();
  // Set before ResetEngine; from here on FindHostParam resolves ids and RenderAudio processes.
  initialized_ = true;
  plugin_->ResetEngine();
  return AAX_SUCCESS;
}

// With the delegates cleared, TellHostOfValue and TellHostOfEdit send nothing and RenderAudio
// returns at once.
AAX_Result AaxEffect::Uninitialize() {
  initialized_ = false;
  automation_ = nullptr;
  transport_ = nullptr;
  return AAX_SUCCESS;
}

// Writes this object's address into the host-owned field declared by DescribeAaxConfiguration.
// ProcessAaxInstances copies it back out the same way, with memcpy, so the field needs no
// particular alignment.
AAX_Result AaxEffect::ResetFieldData(std::int32_t field, void* data, std::int32_t byteSize) {
  if (data == nullptr) return AAX_ERROR_NULL_OBJECT;
  if (field != AaxPrivateDataField || byteSize < static_cast<std::int32_t>(sizeof(AaxEffect*))) {
    return AaxErrorInvalidArgument;
  }
  AaxEffect* self = this;
  std::memcpy(data, &self, sizeof self);
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::TimerWakeup() {
  plugin_->Timer().HostIdle();
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::GetNumberOfChanges(std::int32_t* changes) {
  if (changes == nullptr) return AAX_ERROR_NULL_OBJECT;
  *changes = changeCount_.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}

AaxEffect::HostParam AaxEffect::FindHostParam(const char* id) const {
  HostParam found;
  // Before Initialize, or for a null id, the HostParam is returned as default-constructed.
  if (!initialized_ || id == nullptr) return found;
  if (std::strcmp(id, kBypassId) == 0) {
    found.bypass = true;
  } else {
    found.paramIdx = ParamIndexOfId(id, plugin_->NParams());
  }
  return found;
}

AAX_Result AaxEffect::GetNumberOfParameters(std::int32_t* count) {
  if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
  *count = initialized_ ? plugin_->NParams() + 1 : 0;
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::GetParameterIdFromIndex(std::int32_t index, char* id, std::int32_t size) {
  // Valid indices run from 0 to NParams inclusive; index 3, for example, names parameter 2, whose
  // id is "3".
  if (!initialized_ || index < 0 || index > plugin_->NParams()) return AaxErrorInvalidParameterId;
  return CopyText(index == 0 ? kBypassId : IdOfParamIndex(index - 1).data(), id, size);
}

AAX_Result AaxEffect::GetParameterName(const char* id, char* name, std::int32_t size) {
  const HostParam param = FindHostParam(id);
  if (!param.Known()) return AaxErrorInvalidParameterId;
  return CopyText(param.bypass ? kBypassName : plugin_->ParamAt(param.paramIdx)->Name(), name, size);
}

AAX_Result AaxEffect::GetParameterNormalizedValue(const char* id, double* normalizedValue) {
  const HostParam param = FindHostParam(id);
  if (!param.Known()) return AaxErrorInvalidParameterId;
  if (normalizedValue == nullptr) return AAX_ERROR_NULL_OBJECT;
  *normalizedValue =
      param.bypass ? (masterBypass_.load() ? 1.0 : 0.0) : plugin_->ParamAt(param.paramIdx)->NormalizedValue();
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::SetParameterNormalizedValue(const char* id, double normalizedValue) {
  const HostParam param = FindHostParam(id);
  if (!param.Known()) return AaxErrorInvalidParameterId;
  // With a delegate, the value only changes once the host answers with
  // UpdateParameterNormalizedValue; without one, it is applied here directly.
  if (automation_ != nullptr) return automation_->PostSetValueRequest(id, normalizedValue);
  return UpdateParameterNormalizedValue(id, normalizedValue);
}

AAX_Result AaxEffect::UpdateParameterNormalizedValue(const char* id, double normalizedValue) {
  const HostParam param = FindHostParam(id);
  if (!param.Known()) return AaxErrorInvalidParameterId;
  if (param.bypass) {
    // Any value from 0.5 upward turns the bypass on.
    masterBypass_.store(normalizedValue >= 0.5);
    return AAX_SUCCESS;
  }
  const IParam& target = *plugin_->ParamAt(param.paramIdx);
  // A host that hands back the normalised value it was told (the answer to a set request, a state restore)
  // leaves the value exactly as it is: going through the shape and back could move it by a rounding step.
  const double value =
      normalizedValue == target.NormalizedValue() ? target.Value() : target.FromNormalized(normalizedValue);
  plugin_->SetParameterValueFromHost(param.paramIdx, value);
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::GetParameterValueString(const char* id, char* text, std::int32_t size) {
  const HostParam param = FindHostParam(id);
  if (!param.Known()) return AaxErrorInvalidParameterId;
  if (param.bypass) return CopyText(BypassText(masterBypass_.load()), text, size);
  const IParam& target = *plugin_->ParamAt(param.paramIdx);
  return CopyText(ValueText(target, target.Value()).c_str(), text, size);
}

AAX_Result AaxEffect::GetParameterStringFromValue(const char* id, double normalizedValue, char* text,
                                                  std::int32_t size) {
  const HostParam param = FindHostParam(id);
  if (!param.Known()) return AaxErrorInvalidParameterId;
  if (param.bypass) return CopyText(BypassText(normalizedValue >= 0.5), text, size);
  const IParam& target = *plugin_->ParamAt(param.paramIdx);
  // The host may ask about any normalised value, so the converted value is clamped to the
  // parameter's range before it is formatted.
  const double value = target.ClampToParamRange(target.FromNormalized(normalizedValue));
  return CopyText(ValueText(target, value).c_str(), text, size);
}

void AaxEffect::TellHostOfValue(int paramIdx) {
  if (automation_ == nullptr) return;
  // Reports the parameter's current normalised value under the same id the host uses for it.
  automation_->PostSetValueRequest(IdOfParamIndex(paramIdx).data(), plugin_->ParamAt(paramIdx)->NormalizedValue());
}

// Begin, Set and End become touch, set-value and release requests; without a delegate nothing is
// sent.
void AaxEffect::TellHostOfEdit(ParamEditStep step, int paramIdx, double normalized) {
  if (automation_ == nullptr) return;
  const auto id = IdOfParamIndex(paramIdx);
  switch (step) {
    case ParamEditStep::Begin:
      automation_->PostTouchRequest(id.data());
      break;
    case ParamEditStep::Set:
      automation_->PostSetValueRequest(id.data(), normalized);
      break;
    case ParamEditStep::End:
      automation_->PostReleaseRequest(id.data());
      break;
  }
}

AAX_Result AaxEffect::GetNumberOfChunks(std::int32_t* count) {
  if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
  *count = 1;
  return AAX_SUCCESS;
}

// The only chunk, index 0, is keyed by the plug-in's unique id; any other index gets AaxNoTypeId
// and an error.
AAX_Result AaxEffect::GetChunkIDFromIndex(std::int32_t index, AaxTypeId* chunkId) {
  if (chunkId == nullptr) return AAX_ERROR_NULL_OBJECT;
  if (index != 0) {
    *chunkId = AaxNoTypeId;
    return AAX_ERROR_INVALID_CHUNK_INDEX;
  }
  *chunkId = static_cast<AaxTypeId>(plugin_->UniqueId());
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::GetChunkSize(AaxTypeId chunkId, std::uint32_t* size) {
  if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
  if (chunkId != static_cast<AaxTypeId>(plugin_->UniqueId())) {
    *size = 0;
    return AAX_ERROR_INVALID_CHUNK_ID;
  }
  ByteChunk state;
  // The state is serialised here only to measure it; GetChunk serialises again and writes that
  // many bytes.
  plugin_->SerializeParams(state);
  *size = static_cast<std::uint32_t>(state.Size());
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::GetChunk(AaxTypeId chunkId, AaxPlugInChunk* chunk) {
  if (chunkId != static_cast<AaxTypeId>(plugin_->UniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
  ByteChunk state;
  plugin_->SerializeParams(state);
  chunk->size = state.Size();
  // An empty state copies nothing and reports a size of 0.
  if (!state.Empty()) std::memcpy(ChunkData(chunk), state.Data(), static_cast<std::size_t>(state.Size()));
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::SetChunk(AaxTypeId chunkId, const AaxPlugInChunk* chunk) {
  if (chunkId != static_cast<AaxTypeId>(plugin_->UniqueId())) return AAX_ERROR_INVALID_CHUNK_ID;
  if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
  // A chunk that cannot hold a whole ParamState is refused and changes nothing. Bytes after the ParamState are
  // never read, so no more than it are taken, whatever the size field says.
  if (chunk->size < plugin_->ParamStateSize()) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  const ByteChunk state(ChunkData(chunk), static_cast<std::size_t>(plugin_->ParamStateSize()));
  // A ParamState the plug-in refuses leaves the host unnotified and the change counter as it was.
  if (plugin_->UnserializeParams(state, 0) < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  // After a load, every parameter's new value is posted to the host, the controls are refreshed
  // and the change counter rises.
  for (int i = 0; i < plugin_->NParams(); ++i) TellHostOfValue(i);
  plugin_->RefreshAllParamControls();
  changeCount_.fetch_add(1, std::memory_order_relaxed);
  return AAX_SUCCESS;
}

AAX_Result AaxEffect::CompareActiveChunk(const AaxPlugInChunk* chunk, bool* isEqual) {
  if (chunk == nullptr || isEqual == nullptr) return AAX_ERROR_NULL_OBJECT;
  // A chunk with another id has nothing here to compare against and counts as equal.
  if (chunk->chunkId != static_cast<AaxTypeId>(plugin_->UniqueId())) {
    *isEqual = true;
    return AAX_SUCCESS;
  }
  // Only the bytes the record says it holds are compared; fewer than a whole ParamState compare unequal.
  const int bytes = std::clamp(chunk->size, 0, plugin_->ParamStateSize());
  const ByteChunk stored(ChunkData(chunk), static_cast<std::size_t>(bytes));
  *isEqual = plugin_->CompareParamState(stored, 0);
  return AAX_SUCCESS;
}

void AaxEffect::RenderAudio(const AaxRenderInfo& info) {
  if (!initialized_ || info.audioInputs == nullptr || info.audioOutputs == nullptr || info.numSamples == nullptr) {
    return;
  }
  const int frames = *info.numSamples;
  // The key input comes right after the stem's channels; any other index is not one of the inputs.
  const int routedKey = info.sideChainChannel != nullptr ? *info.sideChainChannel : 0;
  // With 2 stem inputs, a routed key of 2 is used, while a key of 3 or 0 gives no side-chain.
  const int sideChainChannel = routedKey > 0 && routedKey == inputChannels_ ? routedKey : 0;
  plugin_->SetChannelConnected(Input, kSideChainInput, sideChainChannel > 0);
  if (transport_ != nullptr) {
    double tempo = 0.0;
    if (transport_->GetCurrentTempo(&tempo) == AAX_SUCCESS) plugin_->SetHostTempo(tempo);
  }
  // Read once, so the whole block is either bypassed or processed.
  const bool bypass = masterBypass_.load(std::memory_order_relaxed);
  // An empty block still reaches the engine once, as every block does.
  int done = 0;
  do {
    // A block of two and a half pieces runs as two full pieces and one half piece; a block of 0
    // frames makes one pass with a count of 0.
    const int count = std::clamp(frames - done, 0, kRenderPiece);
    // The block size only grows, and each growth resets the engine; the buffers already hold
    // kRenderPiece frames, so no allocation happens.
    if (count > plugin_->BlockSize()) {
      plugin_->SetBlockSize(count);
      plugin_->ResetEngine();
    }
    if (bypass) {
      CopyThrough(info, done, count);
    } else {
      RenderPiece(info, sideChainChannel, done, count);
    }
    done += count;
  } while (done < frames);
}

// An output with no matching input is filled with silence; null outputs are skipped.
void AaxEffect::CopyThrough(const AaxRenderInfo& info, int offset, int frames) {
  for (int c = 0; c < outputChannels_; ++c) {
    float* out = info.audioOutputs[c];
    if (out == nullptr) continue;
    const float* in = c < inputChannels_ ? info.audioInputs[c] : nullptr;
    if (in != nullptr) {
      std::copy_n(in + offset, frames, out + offset);
    } else {
      std::fill_n(out + offset, frames, 0.0f);
    }
  }
}

void AaxEffect::RenderPiece(const AaxRenderInfo& info, int sideChainChannel, int offset, int frames) {
  const int inputCount = plugin_->MaxChannelCount(Input);
  // Slice index times kRenderPiece gives the start of that channel's slice in renderBuffers_.
  const auto buffer = [this](int index) {
    return renderBuffers_.data() + static_cast<std::ptrdiff_t>(index) * kRenderPiece;
  };
  // A null host channel stays null rather than being widened.
  const auto widen = [&](const float* from, int index) -> const double* {
    if (from == nullptr) return nullptr;
    double* to = buffer(index);
    for (int i = 0; i < frames; ++i) to[i] = static_cast<double>(from[offset + i]);
    return to;
  };

  std::array<const double*, IPlugProcessor::kMaxChannels> in{};
  std::array<double*, IPlugProcessor::kMaxChannels> out{};
  for (int c = 0; c < inputChannels_; ++c) in[static_cast<std::size_t>(c)] = widen(info.audioInputs[c], c);
  // The side-channel goes into the plug-in's slot kSideChainInput, but only when the plug-in has
  // that many inputs.
  if (sideChainChannel > 0 && kSideChainInput < inputCount) {
    in[kSideChainInput] = widen(info.audioInputs[sideChainChannel], kSideChainInput);
  }
  for (int c = 0; c < outputChannels_; ++c) {
    out[static_cast<std::size_t>(c)] = info.audioOutputs[c] != nullptr ? buffer(inputCount + c) : nullptr;
  }
  // The plug-in's full input count is passed, so input slots the host does not feed reach it as
  // null.
  plugin_->ProcessBuffers(in.data(), inputCount, out.data(), outputChannels_, frames);
  for (int c = 0; c < outputChannels_; ++c) {
    const double* from = out[static_cast<std::size_t>(c)];
    if (from == nullptr) continue;
    float* to = info.audioOutputs[c] + offset;
    for (int i = 0; i < frames; ++i) to[i] = static_cast<float>(from[i]);
  }
}

// instancesEnd points one past the last entry; entries, or private data, that are null are
// skipped.
void ProcessAaxInstances(AaxRenderInfo* const instancesBegin[], const void* instancesEnd) {
  for (AaxRenderInfo* const* instance = instancesBegin; instance != instancesEnd; ++instance) {
    if (*instance == nullptr || (*instance)->privateData == nullptr) continue;
    AaxEffect* effect = nullptr;
    std::memcpy(&effect, (*instance)->privateData, sizeof effect);
    if (effect != nullptr) effect->RenderAudio(**instance);
  }
}

}  // namespace platform::aax
