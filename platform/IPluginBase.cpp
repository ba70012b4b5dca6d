/*
 * Holds the parameter table and the preset slots and moves values between them, the host and byte
 * chunks. Host setters store a value, then call OnParamChange and ForwardHostChangeToEditor.
 * Preset recall and state loading store every value, then call OnParamChange and OnParamChangeUI
 * for each index. A ParamState is a flat run of doubles in index order, shared by SerializeParams,
 * UnserializeParams and CompareParamState. Preset records are parsed into a copy of the table and
 * committed only when every record reads; the active slot is then recalled.
 */
#include "platform/IPluginBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr const char* kUserPresetName = "user preset";

// A UTF-8 continuation byte (10xxxxxx) cannot start a character.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u; }

}  // namespace

void PresetSlot::SetName(std::string_view text) {
  // The text is cut at the first zero byte, so "ab\0cd" becomes "ab"; without a zero byte, npos
  // keeps the whole text.
  text = text.substr(0, text.find('\0'));
  std::size_t length = std::min(text.size(), kNameCapacity - 1);
  // Only a cut name steps back over continuation bytes. If a two-byte character starts at byte
  // 254, the byte at index 255 is a continuation, so the length drops to 254 and the character is
  // left out whole.
  if (length < text.size()) {
    while (length > 0 && !StartsCharacter(text[length])) --length;
  }
  std::memcpy(name.data(), text.data(), length);
  // The rest is zero-filled, so no tail of an earlier, longer name remains and the name stays
  // terminated.
  std::fill(name.begin() + static_cast<std::ptrdiff_t>(length), name.end(), '\0');
}

IPluginBase::IPluginBase(const PluginConfig& config)
    : presetTable(static_cast<std::size_t>(config.presetCount)),
      paramCount_(config.paramCount),
      paramTable_(std::make_unique<IParam[]>(static_cast<std::size_t>(config.paramCount))),
      pluginName_(config.pluginName),
      productName_(config.productName),
      makerName_(config.makerName),
      version_(config.version),
      uniqueId_(config.uniqueId),
      makerId_(config.makerId),
      latency_(config.latency),
      stateChunks_(config.stateChunks),
      editorWidth_(config.editorWidth),
      editorHeight_(config.editorHeight),
      minEditorWidth_(config.minEditorWidth),
      maxEditorWidth_(config.maxEditorWidth),
      minEditorHeight_(config.minEditorHeight),
      maxEditorHeight_(config.maxEditorHeight),
      hostResize_(config.hostResize),
      pluginType_(config.pluginType),
      midiIn_(config.midiIn),
      midiOut_(config.midiOut) {
  for (int i = 0; i < paramCount_; ++i)
    paramTable_[static_cast<std::size_t>(i)].SetDeclarationCounter(&declarationsMade_);
  // Each slot gets one zero value per parameter and stays without content, which keeps values
  // indexable by parameter index.
  for (PresetSlot& slot : presetTable) slot.values.assign(static_cast<std::size_t>(paramCount_), 0.0);
}

IPluginBase::~IPluginBase() = default;

void IPluginBase::OnParamChange(int, ParamChangeSource, int) {}

void IPluginBase::OnParamChangeUI(int, ParamChangeSource) {}

void IPluginBase::ForwardHostChangeToEditor(int) {}

// Internal loops call this with indices from 0 to paramCount_ - 1 and use the result without a
// null check.
IParam* IPluginBase::ParamAt(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= paramCount_) return nullptr;
  return &paramTable_[static_cast<std::size_t>(paramIdx)];
}

const IParam* IPluginBase::ParamAt(int paramIdx) const {
  if (paramIdx < 0 || paramIdx >= paramCount_) return nullptr;
  return &paramTable_[static_cast<std::size_t>(paramIdx)];
}

void IPluginBase::StoreParamValue(int paramIdx, double value) {
  if (IParam* param = ParamAt(paramIdx)) param->StoreValue(value);
}

void IPluginBase::NotifyAllParamsChanged(ParamChangeSource source) {
  for (int i = 0; i < paramCount_; ++i) {
    OnParamChange(i, source, 0);
    OnParamChangeUI(i, source);
  }
}

void IPluginBase::SetParameterValueFromHost(int paramIdx, double value) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->StoreValue(value);
  // The value is stored before the notification, so OnParamChange already reads the new value.
  OnParamChange(paramIdx, ParamChangeSource::Host, 0);
  ForwardHostChangeToEditor(paramIdx);
}

void IPluginBase::SetParameterNormalizedFromHost(int paramIdx, double normalized) {
  const IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  SetParameterValueFromHost(paramIdx, param->FromNormalized(normalized));
}

bool IPluginBase::MakePresetFromNamedParams(std::string_view name, std::span<const ParamValuePair> listed) {
  const auto slot =
      std::find_if(presetTable.begin(), presetTable.end(), [](const PresetSlot& s) { return !s.initialized; });
  if (slot == presetTable.end()) return false;
  slot->initialized = true;
  slot->SetName(name);
  // Current values are copied first, so parameters that are not listed keep their present value.
  // Listed pairs then overwrite them in order: a duplicate index takes its last value, and an
  // index outside the table is skipped.
  for (int i = 0; i < paramCount_; ++i) slot->values[static_cast<std::size_t>(i)] = ParamAt(i)->Value();
  for (const ParamValuePair& pair : listed) {
    if (ParamAt(pair.paramIdx) != nullptr) slot->values[static_cast<std::size_t>(pair.paramIdx)] = pair.value;
  }
  return true;
}

bool IPluginBase::RecallPresetSlot(int slot) {
  if (slot < 0 || slot >= NPresets()) return false;
  // The slot becomes current even when it has no content.
  activePresetIndex = slot;
  PresetSlot& preset = presetTable[static_cast<std::size_t>(slot)];
  if (!preset.initialized) {
    // Every slot whose name starts with "user preset" is counted; with two such slots, this one is
    // named "user preset 3".
    const auto userNamed = std::count_if(presetTable.begin(), presetTable.end(), [](const PresetSlot& s) {
      return std::string_view(s.name.data()).starts_with(kUserPresetName);
    });
    preset.initialized = true;
    preset.SetName(std::string(kUserPresetName) + " " + std::to_string(userNamed + 1));
    for (int i = 0; i < paramCount_; ++i) preset.values[static_cast<std::size_t>(i)] = ParamAt(i)->Value();
    return true;
  }
  // All values are stored before any notification, so each OnParamChange sees the complete new
  // set.
  for (int i = 0; i < paramCount_; ++i) StoreParamValue(i, preset.values[static_cast<std::size_t>(i)]);
  NotifyAllParamsChanged(ParamChangeSource::Preset);
  return true;
}

const char* IPluginBase::PresetSlotName(int slot) const {
  if (slot < 0 || slot >= NPresets()) return "";
  return presetTable[static_cast<std::size_t>(slot)].name.data();
}

void IPluginBase::ModifyCurrentPreset(std::string_view name) {
  // An out-of-range current index changes nothing.
  if (activePresetIndex < 0 || activePresetIndex >= NPresets()) return;
  PresetSlot& preset = presetTable[static_cast<std::size_t>(activePresetIndex)];
  for (int i = 0; i < paramCount_; ++i) preset.values[static_cast<std::size_t>(i)] = ParamAt(i)->Value();
  if (!name.empty()) preset.SetName(name);
}

bool IPluginBase::SerializeParams(ByteChunk& chunk) const {
  for (int i = 0; i < paramCount_; ++i) chunk.PutDouble(ParamAt(i)->Value());
  return !chunk.Empty();
}

int IPluginBase::UnserializeParams(const ByteChunk& chunk, int startPos) {
  // The length is checked before any value is stored, so short data leaves every parameter as it
  // is. For example, 4 parameters need 32 bytes from startPos.
  if (startPos < 0 || chunk.Size() - startPos < ParamStateSize()) return -1;
  int pos = startPos;
  for (int i = 0; i < paramCount_; ++i) {
    double value = 0.0;
    pos = chunk.GetDouble(value, pos);
    StoreParamValue(i, value);
  }
  NotifyAllParamsChanged(ParamChangeSource::Preset);
  return pos;
}

bool IPluginBase::SerializePresets(ByteChunk& chunk) const {
  for (const PresetSlot& preset : presetTable) {
    const auto nameLength = static_cast<std::int32_t>(std::strlen(preset.name.data()));
    chunk.PutInt32(nameLength);
    chunk.PutBytes(preset.name.data(), static_cast<std::size_t>(nameLength));
    chunk.PutByte(preset.initialized ? 1 : 0);
    // A slot without content writes no values, so records vary in length and the reader must
    // follow the flag.
    if (preset.initialized) {
      for (double value : preset.values) chunk.PutDouble(value);
    }
  }
  return !chunk.Empty();
}

int IPluginBase::UnserializePresets(const ByteChunk& chunk, int startPos) {
  std::vector<double> values(static_cast<std::size_t>(paramCount_));
  // Records are read into a copy, and the table is replaced only after every record has been read.
  std::vector<PresetSlot> readTable = presetTable;
  int pos = startPos;
  for (PresetSlot& preset : readTable) {
    // A negative startPos leaves the loop at once and yields -1.
    if (pos < 0) break;
    std::int32_t nameLength = 0;
    pos = chunk.GetInt32(nameLength, pos);
    const int nameStart = pos;
    // The name bytes are skipped only when they fit: a length of 5 with 3 bytes left gives -1, and
    // a length below 1 skips nothing.
    if (nameLength > 0 && pos >= 0) pos = nameLength <= chunk.Size() - pos ? pos + nameLength : -1;
    std::uint8_t initialized = 0;
    pos = chunk.GetByte(initialized, pos);
    for (int i = 0; initialized != 0 && i < paramCount_ && pos >= 0; ++i) {
      pos = chunk.GetDouble(values[static_cast<std::size_t>(i)], pos);
    }
    if (pos < 0) return -1;

    // Every read succeeded at this point, so nameStart is a valid position; a negative length
    // becomes 0 and gives an empty name.
    const auto name = chunk.Bytes().subspan(static_cast<std::size_t>(nameStart),
                                            static_cast<std::size_t>(std::max<std::int32_t>(nameLength, 0)));
    preset.SetName(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
    preset.initialized = initialized != 0;
    if (preset.initialized) {
      for (int i = 0; i < paramCount_; ++i) {
        // Loaded values are clamped here, unlike the values stored by MakePresetFromNamedParams.
        preset.values[static_cast<std::size_t>(i)] = ParamAt(i)->ClampToParamRange(values[static_cast<std::size_t>(i)]);
      }
    }
  }
  if (pos < 0) return -1;
  presetTable = std::move(readTable);
  // Recalling the current slot pushes its values into the parameters and notifies; if that slot
  // has no content, it instead takes the current values and a user preset name.
  RecallPresetSlot(activePresetIndex);
  return pos;
}

bool IPluginBase::CompareParamState(const ByteChunk& stored, int startValue) const {
  // startValue counts doubles, so the bytes start at startValue * 8.
  if (startValue < 0 || startValue > stored.Size() / 8) return false;
  int pos = startValue * 8;
  for (int i = 0; i < paramCount_; ++i) {
    double storedValue = 0.0;
    pos = stored.GetDouble(storedValue, pos);
    if (pos < 0) return false;
    // The comparison is made in single precision: 0.5 and 0.500001 differ by about 1e-6 and
    // compare equal.
    const float difference = std::fabs(static_cast<float>(ParamAt(i)->Value()) - static_cast<float>(storedValue));
    // The negated comparison makes a NaN difference count as unequal.
    if (!(static_cast<double>(difference) < 1e-5)) return false;
  }
  return true;
}

}  // namespace platform
