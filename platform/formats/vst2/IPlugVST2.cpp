/*
 * Adapts one plug-in object to the VST2 calling convention. The constructor fills the AEffect
 * record with static entry points, counts and flags, and stores the instance in the record's
 * object field. Each entry point uses that field to find its instance and forward the call.
 * Dispatcher opcodes run through Dispatch to presets, parameters, chunks, the editor and the
 * channel layout. Audio enters through the float or double process entry; float audio, and double
 * audio processed in place, is copied through conversion_ buffers that SetBlockSize lays out. The
 * instance is also the editor's host side and sends edits and resize requests back through the
 * host callback.
 */
#include "platform/formats/vst2/IPlugVST2.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {
namespace {

using namespace vst2;

// Copies text into a host buffer of the given capacity, always terminated; a cut never splits a UTF-8
// character.
void CopyToHost(void* ptr, const char* text, std::size_t capacity) {
  // Nothing is written without a buffer or with zero capacity. Null text is written as an empty
  // string.
  if (ptr == nullptr || capacity == 0) return;
  if (text == nullptr) text = "";
  // The length is capped at capacity − 1 to leave room for the terminator. The loop that follows
  // backs off UTF-8 continuation bytes. Example: text "ab" followed by the two bytes 0xC3 0xA9
  // with capacity 4 gives length 3. text[3] is 0xA9, a continuation byte, so length drops to 2 and
  // "ab" is written instead of a dangling 0xC3.
  std::size_t length = strnlen(text, capacity - 1);
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  char* out = static_cast<char*>(ptr);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// A layout is accepted when some configuration's main plus side-chain inputs equal the input count
// and its outputs equal the output count. Example: 2 main, 2 side-chain and 2 outputs accepts 4
// inputs and 2 outputs.
bool AcceptsChannelCounts(const std::vector<ChannelIOConfig>& ios, int inputs, int outputs) {
  return std::any_of(ios.begin(), ios.end(), [&](const ChannelIOConfig& io) {
    return io.mainInputs + io.sidechainInputs == inputs && io.outputs == outputs;
  });
}

}  // namespace

// Major is in the upper 16 bits, then minor and patch are one byte each. Example: 0x00010203 gives
// major 1, minor 2, patch 3, and (1·100 + 2)·100 + 3 = 10203.
std::int32_t IPlugVST2::VersionNumber(std::int32_t packedVersion) {
  const std::int32_t major = (packedVersion >> 16) & 0xFFFF;
  const std::int32_t minor = (packedVersion >> 8) & 0xFF;
  const std::int32_t patch = packedVersion & 0xFF;
  return (major * 100 + minor) * 100 + patch;
}

IPlugVST2::IPlugVST2(std::unique_ptr<IPlugAPIBase> plugin, HostCallback host, const PluginConfig& config)
    : plugin_(std::move(plugin)), host_(host) {
  IPlugAPIBase& p = *plugin_;
  p.SetApiName("VST2");
  // All four inputs are connected until the host sets a smaller speaker arrangement.
  p.SetConnectedChannels(Input, p.MaxChannelCount(Input));
  p.SetConnectedChannels(Output, p.MaxChannelCount(Output));

  const auto& ios = p.ChannelIOs();
  // effFlagsCanMono is set when any configuration takes exactly one main input.
  const bool canMono =
      std::any_of(ios.begin(), ios.end(), [](const ChannelIOConfig& io) { return io.mainInputs == 1; });

  effect_.magic = kEffectMagic;
  effect_.dispatcher = &DispatcherEntry;
  effect_.process = &ProcessReplacingEntry;
  effect_.setParameter = &SetParameterEntry;
  effect_.getParameter = &GetParameterEntry;
  // At least one program is reported, even when the plug-in has no presets.
  effect_.numPrograms = std::max(1, p.NPresets());
  effect_.numParams = p.NParams();
  effect_.numInputs = p.MaxChannelCount(Input);
  effect_.numOutputs = p.MaxChannelCount(Output);
  // Both precisions are advertised. ProcessReplacingEntry serves as both the process and the
  // processReplacing entry.
  effect_.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (config.hasEditor) effect_.flags |= effFlagsHasEditor;
  if (canMono) effect_.flags |= effFlagsCanMono;
  if (p.StoresStateInChunks()) effect_.flags |= effFlagsProgramChunks;
  effect_.initialDelay = p.Latency();
  effect_.ioRatio = 1.0f;
  // The entry points get the instance back through this field (FromEffect).
  effect_.object = this;
  effect_.uniqueID = p.UniqueId();
  effect_.version = VersionNumber(p.PluginVersion());
  effect_.processReplacing = &ProcessReplacingEntry;
  effect_.processDoubleReplacing = &ProcessDoubleReplacingEntry;

  // Host changes arrive on the host's threads: they reach the editor through the queue.
  p.SetHostChangesReachEditorThroughQueue(true);
  // The instance is the editor's host side for its whole life. The destructor clears this link.
  p.SetEditorHost(this, EditorKeys::FromWindow);

  // Both pointer arrays stay null until SetBlockSize points them into conversion_.
  inputPointers_.assign(static_cast<std::size_t>(effect_.numInputs), nullptr);
  outputPointers_.assign(static_cast<std::size_t>(effect_.numOutputs), nullptr);
}

IPlugVST2::~IPlugVST2() {
  // A host may close the effect with its editor open; the editor goes while the host can still hear of it.
  plugin_->CloseEditor();
  plugin_->SetEditorHost(nullptr);
}

// Edits made in the editor reach the host as begin, automate, end.
void IPlugVST2::InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) {
  // Begin, Set and End map to the host's begin-edit, automate and end-edit calls. The automate
  // call carries the value narrowed to float, as it takes a float.
  switch (step) {
    case ParamEditStep::Begin:
      HostCall(audioMasterBeginEdit, paramIdx, 0, nullptr, 0.0f);
      break;
    case ParamEditStep::Set:
      HostCall(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalized));
      break;
    case ParamEditStep::End:
      HostCall(audioMasterEndEdit, paramIdx, 0, nullptr, 0.0f);
      break;
  }
}

bool IPlugVST2::ResizeHostWindow(int pixelWidth, int pixelHeight) {
  // A nonzero answer means the host resized its window.
  return HostCall(audioMasterSizeWindow, pixelWidth, pixelHeight, nullptr, 0.0f) != 0;
}

std::intptr_t IPlugVST2::EditorKeyDown(std::int32_t character, std::intptr_t virtualKey, float modifiers) {
  IKeyPress key;
  // The host passes the modifier bits inside a float, so they are cast back to an integer. The
  // command key counts as ctrl.
  const auto bits = static_cast<std::int32_t>(modifiers);
  key.shift = (bits & MODIFIER_SHIFT) != 0;
  key.alt = (bits & MODIFIER_ALTERNATE) != 0;
  key.ctrl = (bits & (MODIFIER_CONTROL | MODIFIER_COMMAND)) != 0;
  static constexpr std::pair<std::intptr_t, int> kKeys[] = {
      {VKEY_BACK, kVK_BACK},     {VKEY_TAB, kVK_TAB},     {VKEY_RETURN, kVK_RETURN}, {VKEY_ENTER, kVK_RETURN},
      {VKEY_ESCAPE, kVK_ESCAPE}, {VKEY_END, kVK_END},     {VKEY_HOME, kVK_HOME},     {VKEY_LEFT, kVK_LEFT},
      {VKEY_UP, kVK_UP},         {VKEY_RIGHT, kVK_RIGHT}, {VKEY_DOWN, kVK_DOWN},     {VKEY_DELETE, kVK_DELETE},
  };
  // An unmatched virtual key leaves vk at 0, which marks a character key below. Enter maps to the
  // same key as return.
  for (const auto& [vkey, vk] : kKeys) {
    if (vkey == virtualKey) key.vk = vk;
  }
  // Tab and return also carry their text for the editor.
  if (key.vk == kVK_TAB) key.utf8.push_back('\t');
  if (key.vk == kVK_RETURN) key.utf8.push_back('\r');
  if (key.vk == 0) {
    // A character key: the host gives its ASCII character.
    const int c = virtualKey == VKEY_SPACE ? ' ' : character;
    // Keys outside printable ASCII answer 0, which tells the host the key was not taken.
    if (c < 0x20 || c > 0x7E) return 0;
    key.utf8.push_back(static_cast<char>(c));
    // A character key's vk is its upper-case character, so 'a' becomes 'A'.
    key.vk = std::toupper(c);
  }
  // 1 tells the host the editor used the key.
  return plugin_->OnHostKeyDown(key) ? 1 : 0;
}

IPlugVST2* IPlugVST2::FromEffect(AEffect* effect) {
  return effect != nullptr ? static_cast<IPlugVST2*>(effect->object) : nullptr;
}

std::intptr_t IPlugVST2::DispatcherEntry(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                         void* ptr, float opt) {
  IPlugVST2* glue = FromEffect(effect);
  // An effect record without an instance answers 0 to every opcode.
  if (glue == nullptr) return 0;
  // Nothing may unwind into the host: a failure is an answer of 0.
  try {
    return glue->Dispatch(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void IPlugVST2::SetParameterEntry(AEffect* effect, std::int32_t index, float value) {
  IPlugVST2* glue = FromEffect(effect);
  if (glue == nullptr) return;
  IPlugAPIBase& plugin = *glue->plugin_;
  // An index outside the parameters gives no IParam, and the value is ignored.
  const IParam* param = plugin.ParamAt(index);
  if (param == nullptr) return;
  // A host without chunks hands back the floats getParameter gave it: the value it read stays exact instead of
  // being rounded to single precision.
  if (static_cast<float>(param->NormalizedValue()) == value) {
    plugin.SetParameterValueFromHost(index, param->Value());
    return;
  }
  plugin.SetParameterNormalizedFromHost(index, static_cast<double>(value));
}

float IPlugVST2::GetParameterEntry(AEffect* effect, std::int32_t index) {
  IPlugVST2* glue = FromEffect(effect);
  if (glue == nullptr) return 0.0f;
  const IParam* param = glue->plugin_->ParamAt(index);
  // An unknown index reads as 0.
  return param != nullptr ? static_cast<float>(param->NormalizedValue()) : 0.0f;
}

void IPlugVST2::ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, std::int32_t frames) {
  if (IPlugVST2* glue = FromEffect(effect)) glue->ProcessFloat(inputs, outputs, frames);
}

void IPlugVST2::ProcessDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs, std::int32_t frames) {
  if (IPlugVST2* glue = FromEffect(effect)) glue->ProcessDouble(inputs, outputs, frames);
}

std::intptr_t IPlugVST2::HostCall(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) {
  // Without a host callback every host call answers 0. Callers read that as a refusal or as no
  // time information.
  return host_ != nullptr ? host_(&effect_, opcode, index, value, ptr, opt) : 0;
}

std::intptr_t IPlugVST2::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) {
  IPlugAPIBase& p = *plugin_;
  switch (opcode) {
    case effOpen:
      return 0;
    case effClose:
      // No member is touched after the delete. The return uses none.
      delete this;  // the host never touches the record again
      return 0;

    case effSetProgram:
      // An out-of-range program number is ignored.
      if (value < 0 || value >= p.NPresets()) return 0;
      // ModifyCurrentPreset runs before the new slot is recalled, the same order the bank chunk
      // uses before serializing.
      p.ModifyCurrentPreset();
      p.RecallPresetSlot(static_cast<int>(value));
      return 0;
    case effGetProgram:
      return p.activePresetIndex;
    case effGetProgramName:
      CopyToHost(ptr, p.PresetSlotName(p.activePresetIndex), kProgramNameCapacity);
      return 0;
    case effGetProgramNameIndexed:
      if (index < 0 || index >= p.NPresets()) return 0;
      CopyToHost(ptr, p.PresetSlotName(index), kProgramNameCapacity);
      // Answers 1 only when a buffer was there to receive the name.
      return ptr != nullptr ? 1 : 0;
    case effSetProgramName:
      SetProgramName(static_cast<const char*>(ptr));
      return 0;

    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay: {
      const IParam* param = p.ParamAt(index);
      // Without a parameter or a buffer, nothing is written.
      if (param == nullptr || ptr == nullptr) return 0;
      if (opcode == effGetParamName) CopyToHost(ptr, param->Name(), kParamNameCapacity);
      if (opcode == effGetParamLabel) CopyToHost(ptr, param->Label(), kParamTextCapacity);
      // The display text formats the plain value, not the normalized one.
      if (opcode == effGetParamDisplay)
        param->FormatParamValue(param->Value(), static_cast<char*>(ptr), kParamTextCapacity);
      return 0;
    }
    case effCanBeAutomated:
      // Every existing parameter is reported as automatable.
      return p.ParamAt(index) != nullptr ? 1 : 0;

    // VST2 has no answer for a refused rate or block size: the last valid one stays.
    case effSetSampleRate:
      if (p.SetSampleRate(static_cast<double>(opt))) p.ResetEngine();
      return 0;
    case effSetBlockSize:
      if (SetBlockSize(value)) p.ResetEngine();
      return 0;
    case effMainsChanged:
      // Value 0 is the mains-off call. It resets the engine, and turning mains on does nothing.
      if (value == 0) p.ResetEngine();
      return 0;

    case effGetChunk:
      // Index 0 asks for the whole bank, and any other index asks for the current program.
      return GetChunk(index == 0 ? ChunkKind::Bank : ChunkKind::Program, static_cast<void**>(ptr));
    case effSetChunk:
      // For effSetChunk, value carries the byte count.
      return SetChunk(index == 0 ? ChunkKind::Bank : ChunkKind::Program, ptr, value) ? 1 : 0;

    case effEditGetRect: {
      if (ptr == nullptr) return 0;
      int width = 0;
      int height = 0;
      p.EditorPixelSize(width, height);
      // ERect's fields are top, left, bottom, right, so height goes to bottom and width to right.
      // The record is a member so the pointer handed to the host stays valid after the call.
      editorRect_ = {0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
      *static_cast<ERect**>(ptr) = &editorRect_;
      return 1;
    }
    case effEditOpen:
      if (ptr == nullptr) return 0;
      // Hosts send it again while the editor is open, into another window (the first one perhaps destroyed
      // already): the editor moves there. The answer says whether an editor is open now.
      p.CloseEditor();
      return p.OpenEditor(ptr) != nullptr ? 1 : 0;
    case effEditClose:
      p.CloseEditor();
      // Answers 1 even when no editor was open.
      return 1;
    case effEditIdle:
      p.EditorIdle();
      return 0;
    case effIdle:
      p.HostIdleTick();
      return 0;
    case effEditKeyDown:
      // For this opcode, index carries the character, value the virtual key and opt the modifier
      // bits.
      return EditorKeyDown(index, value, opt);
    case effEditKeyUp:
      return 0;  // the editor acts on presses only

    case effGetInputProperties:
      return FillPinProperties(Input, index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
      return FillPinProperties(Output, index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effSetSpeakerArrangement:
      // value carries the input arrangement's address, and ptr carries the output one.
      return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                   static_cast<const VstSpeakerArrangement*>(ptr))
                 ? 1
                 : 0;

    case effGetPlugCategory:
      return p.IsInstrument() ? kPlugCategSynth : kPlugCategEffect;
    case effGetEffectName:
      CopyToHost(ptr, p.PluginName().c_str(), kEffectNameCapacity);
      return ptr != nullptr ? 1 : 0;
    case effGetProductString:
      CopyToHost(ptr, p.ProductName().c_str(), kProductStringCapacity);
      return ptr != nullptr ? 1 : 0;
    case effGetVendorString:
      CopyToHost(ptr, p.MakerName().c_str(), kVendorStringCapacity);
      return ptr != nullptr ? 1 : 0;
    case effGetVendorVersion:
      return effect_.version;
    case effGetVstVersion:
      return kVstVersion;
    case effCanDo: {
      if (ptr == nullptr) return 0;
      const char* what = static_cast<const char*>(ptr);
      // The answers follow effCanDo's convention: 1 for yes, −1 for no, 0 for unknown.
      if (std::strcmp(what, "receiveVstTimeInfo") == 0) return 1;
      if (std::strcmp(what, "bypass") == 0) return -1;  // no host bypass in this format
      if (std::strcmp(what, "receiveVstEvents") == 0 || std::strcmp(what, "receiveVstMidiEvent") == 0) {
        return p.ReceivesMidi() ? 1 : -1;
      }
      if (std::strcmp(what, "sendVstEvents") == 0 || std::strcmp(what, "sendVstMidiEvent") == 0) {
        return p.SendsMidi() ? 1 : -1;
      }
      return 0;
    }
    case effGetTailSize:
      return 0;
    case effSetProcessPrecision:
      return 1;  // both precisions are processed

    default:
      return 0;
  }
}

void IPlugVST2::SetProgramName(const char* name) {
  const int slot = plugin_->activePresetIndex;
  // A null name, or no valid active slot, leaves the names unchanged.
  if (name == nullptr || slot < 0 || slot >= plugin_->NPresets()) return;
  // The host's text is read no further than the slot's name can hold.
  plugin_->presetTable[static_cast<std::size_t>(slot)].SetName(
      std::string_view(name, strnlen(name, PresetSlot::kNameCapacity - 1)));
}

std::intptr_t IPlugVST2::GetChunk(ChunkKind kind, void** data) {
  if (data == nullptr) return 0;
  // Bank and program use separate buffers, so the pointer handed out for one kind stays valid
  // until the next GetChunk of that same kind.
  ByteChunk& chunk = kind == ChunkKind::Bank ? bankChunk_ : programChunk_;
  // Every chunk written starts with the magic and the version, ahead of the payload.
  chunk.Clear();
  chunk.PutInt32(kChunkMagic);
  chunk.PutInt32(kChunkVersion);
  bool written = false;
  if (kind == ChunkKind::Program) {
    written = plugin_->SerializeParams(chunk);
  } else {
    plugin_->ModifyCurrentPreset();
    written = plugin_->SerializePresets(chunk);
  }
  // 0 tells the host there is no chunk.
  if (!written || chunk.Empty()) return 0;
  *data = const_cast<std::uint8_t*>(chunk.Data());
  return chunk.Size();
}

bool IPlugVST2::SetChunk(ChunkKind kind, const void* data, std::intptr_t size) {
  // Null data, an empty chunk or one above kMaxChunkBytes is refused before anything is copied.
  if (data == nullptr || size <= 0 || size > kMaxChunkBytes) return false;
  ByteChunk& chunk = kind == ChunkKind::Bank ? bankChunk_ : programChunk_;
  chunk.Clear();
  // The host's bytes are copied, so parsing does not depend on the host's buffer.
  chunk.PutBytes(data, static_cast<std::size_t>(size));

  // The header is optional, but then the bytes must be exactly the values of one program: anything else is a
  // damaged header, whose bytes would be read as values.
  std::int32_t version = 0;
  int pos = 0;
  std::int32_t magic = 0;
  // GetInt32 returns the position after the value, or a negative number on failure. The magic is
  // read at 0 and the version at 4. Without the magic, pos stays 0 and version stays 0, so values
  // are read from the first byte.
  if (chunk.GetInt32(magic, 0) >= 0 && magic == kChunkMagic) {
    pos = chunk.GetInt32(version, 4);
  } else if (chunk.Size() != plugin_->ParamStateSize()) {
    return false;
  }
  if (pos < 0) return false;

  // Bank chunks older than kChunkVersion are read as one program's values. That includes
  // headerless ones, whose version stays 0.
  if (kind == ChunkKind::Bank && version >= kChunkVersion) {
    pos = plugin_->UnserializePresets(chunk, pos);
  } else {
    pos = plugin_->UnserializeParams(chunk, pos);
    // Values loaded as a program are then stored through ModifyCurrentPreset.
    if (pos >= 0) plugin_->ModifyCurrentPreset();
  }
  if (pos < 0) return false;
  // Controls are refreshed only after a complete successful read.
  plugin_->RefreshAllParamControls();
  return true;
}

bool IPlugVST2::SetBlockSize(std::intptr_t frames) {
  // If the plug-in refuses the size, the buffers and pointers keep their old layout.
  if (!plugin_->SetBlockSize(frames)) return false;
  const int blockSize = static_cast<int>(frames);
  if (blockSize == conversionFrames_) return true;
  const std::size_t channels = inputPointers_.size() + outputPointers_.size();
  // The buffer holds one block of doubles per channel, inputs first, then outputs. Example: 4
  // inputs, 2 outputs and 512 frames give 3072 doubles. Inputs start at 0, 512, 1024 and 1536;
  // outputs start at 2048 and 2560. assign may move the storage, so every pointer is set again.
  conversion_.assign(channels * static_cast<std::size_t>(blockSize), 0.0);
  conversionFrames_ = blockSize;
  double* next = conversion_.data();
  for (double*& channel : inputPointers_) {
    channel = next;
    next += blockSize;
  }
  for (double*& channel : outputPointers_) {
    channel = next;
    next += blockSize;
  }
  return true;
}

void IPlugVST2::ProcessFloat(float** inputs, float** outputs, int frames) {
  if (conversionFrames_ < 1) {  // the host never set a block size: nothing to convert through
    for (int c = 0; c < effect_.numOutputs && outputs != nullptr; ++c) {
      // Host outputs are filled with silence, and a negative frame count is treated as 0.
      if (outputs[c] != nullptr) std::fill(outputs[c], outputs[c] + std::max(frames, 0), 0.0f);
    }
    return;
  }
  // The host's tempo is read on every block, before processing.
  ReadHostTempo();
  ProcessThroughCopies(inputs, outputs, frames);
}

void IPlugVST2::ProcessDouble(double** inputs, double** outputs, int frames) {
  ReadHostTempo();
  // Hosts may process in place. The engine reads its inputs and writes its outputs as it goes, so an input that
  // shares its buffer with an output is read from a copy.
  bool sharesBuffers = false;
  for (int c = 0; c < effect_.numInputs && inputs != nullptr && outputs != nullptr; ++c) {
    for (int d = 0; d < effect_.numOutputs; ++d) {
      // Any input pointer equal to any output pointer counts as in-place processing.
      sharesBuffers = sharesBuffers || (inputs[c] != nullptr && inputs[c] == outputs[d]);
    }
  }
  // Without a block size there are no copies. In that case even shared buffers go straight to the
  // engine.
  if (sharesBuffers && conversionFrames_ > 0) {
    ProcessThroughCopies(inputs, outputs, frames);
  } else {
    plugin_->ProcessBuffers(inputs, effect_.numInputs, outputs, effect_.numOutputs, frames);
  }
}

template <typename Sample>
void IPlugVST2::ProcessThroughCopies(Sample** inputs, Sample** outputs, int frames) {
  const int inputCount = effect_.numInputs;
  const int outputCount = effect_.numOutputs;
  std::array<const double*, IPlugProcessor::kMaxChannels> in{};
  std::array<double*, IPlugProcessor::kMaxChannels> out{};
  // The host's block is cut into pieces of at most conversionFrames_. Example: 1000 frames with
  // 512 give pieces of 512 and 488.
  for (int done = 0; done < frames;) {
    const int count = std::min(frames - done, conversionFrames_);
    for (int c = 0; c < inputCount; ++c) {
      const auto i = static_cast<std::size_t>(c);
      const Sample* from = inputs != nullptr ? inputs[c] : nullptr;
      // A host input that is null reaches the engine as null. Otherwise the engine reads its copy
      // in the conversion buffer.
      in[i] = from != nullptr ? inputPointers_[i] : nullptr;
      if (from != nullptr) std::copy(from + done, from + done + count, inputPointers_[i]);
    }
    for (int c = 0; c < outputCount; ++c) {
      const auto i = static_cast<std::size_t>(c);
      Sample* to = outputs != nullptr ? outputs[c] : nullptr;
      if constexpr (std::is_same_v<Sample, double>) {
        // Double outputs are written in place at the piece's offset. Float outputs go to the
        // conversion buffers and are narrowed after the engine runs.
        out[i] = to != nullptr ? to + done : nullptr;
      } else {
        out[i] = to != nullptr ? outputPointers_[i] : nullptr;
      }
    }
    plugin_->ProcessBuffers(in.data(), inputCount, out.data(), outputCount, count);
    if constexpr (!std::is_same_v<Sample, double>) {
      for (int c = 0; c < outputCount && outputs != nullptr; ++c) {
        // An output the host did not connect is left alone, as on the 64-bit road.
        if (outputs[c] == nullptr || !plugin_->IsChannelConnected(Output, c)) continue;
        const double* from = outputPointers_[static_cast<std::size_t>(c)];
        std::transform(from, from + count, outputs[c] + done, [](double x) { return static_cast<Sample>(x); });
      }
    }
    done += count;
  }
}

void IPlugVST2::ReadHostTempo() {
  // The host returns the time record's address as an integer. The value field asks for a valid
  // tempo.
  const auto* time =
      reinterpret_cast<const VstTimeInfo*>(HostCall(audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f));
  // A refused tempo (not finite, negative or absurd) leaves the last valid one.
  if (time != nullptr && (time->flags & kVstTempoValid) != 0 && time->tempo > 0.0) plugin_->SetHostTempo(time->tempo);
}

bool IPlugVST2::SetSpeakerArrangement(const VstSpeakerArrangement* inputs, const VstSpeakerArrangement* outputs) {
  if (inputs == nullptr || outputs == nullptr) return false;
  // Both counts must match one configuration. Otherwise the call is refused and the connected
  // counts stay as they were.
  if (!AcceptsChannelCounts(plugin_->ChannelIOs(), inputs->numChannels, outputs->numChannels)) return false;
  plugin_->SetConnectedChannels(Input, inputs->numChannels);
  plugin_->SetConnectedChannels(Output, outputs->numChannels);
  return true;
}

bool IPlugVST2::FillPinProperties(ChannelDirection direction, int index, VstPinProperties* pin) const {
  const int count = plugin_->MaxChannelCount(direction);
  if (pin == nullptr || index < 0 || index >= count) return false;
  // The whole record is zeroed before any field is filled.
  std::memset(pin, 0, sizeof *pin);
  const char* label = plugin_->ChannelLabel(direction, index);
  // An empty label falls back to direction and number, so output index 1 becomes "Output 2".
  if (label[0] != '\0') {
    CopyToHost(pin->label, label, sizeof pin->label);
  } else {
    std::snprintf(pin->label, sizeof pin->label, "%s %d", direction == Input ? "Input" : "Output", index + 1);
  }
  // The short label is the label, cut to its own capacity without splitting a UTF-8 character.
  CopyToHost(pin->shortLabel, pin->label, sizeof pin->shortLabel);
  pin->flags = kVstPinIsActive;
  // Channels pair up as stereo from the first: L/R of the main input, L/R of the side-chain.
  if (index % 2 == 0 && index + 1 < count) pin->flags |= kVstPinIsStereo;
  return true;
}

}  // namespace platform
