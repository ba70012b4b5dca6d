#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteChunk.h"
#include "platform/IParam.h"
#include "platform/PluginConfig.h"

namespace platform {

// Who made a parameter change; handed to OnParamChange.
enum class ParamChangeSource { Host, UI, Preset, Delegate };

// One preset slot: an initialised flag, a name of at most 255 bytes, and the stored value of every parameter in
// index order, each in the parameter's own unit (what a ParamState of the slot holds).
struct PresetSlot {
  static constexpr std::size_t kNameCapacity = 256;  // 255 bytes and the terminator
  bool initialized = false;
  std::array<char, kNameCapacity> name{};
  std::vector<double> values;

  // Takes the text up to its first zero byte, cut to 255 bytes without splitting a UTF-8 character.
  void SetName(std::string_view text);
};

// One listed value of a preset made from named parameters.
struct ParamValuePair {
  int paramIdx;
  double value;
};

// The format-neutral core of a plug-in: identity, parameters and preset slots.
class IPluginBase {
 public:
  explicit IPluginBase(const PluginConfig& config);
  virtual ~IPluginBase();
  IPluginBase(const IPluginBase&) = delete;
  IPluginBase& operator=(const IPluginBase&) = delete;

  // Called after a parameter's value has been stored, on the thread that made the change.
  virtual void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset);
  // The editor-side notification of a change, after OnParamChange; on the thread that made the change.
  virtual void OnParamChangeUI(int paramIdx, ParamChangeSource source);

  int NParams() const { return paramCount_; }
  // The parameter of an index; none outside 0 to NParams() - 1.
  IParam* ParamAt(int paramIdx);
  const IParam* ParamAt(int paramIdx) const;

  // Stores ClampToParamRange(value) into the parameter without calling OnParamChange or telling the host.
  void StoreParamValue(int paramIdx, double value);

  // Thread of the caller: OnParamChange, then OnParamChangeUI, for every index in order.
  void NotifyAllParamsChanged(ParamChangeSource source);

  // The host entries of a parameter change (host thread, or the audio thread in formats that deliver changes
  // with the audio): clamp, store, then OnParamChange with source Host. Indices outside the table are ignored.
  void SetParameterValueFromHost(int paramIdx, double value);
  void SetParameterNormalizedFromHost(int paramIdx, double normalized);

  int NPresets() const { return static_cast<int>(presetTable.size()); }

  // Preset and state operations. The preset table belongs to one thread at a time: the constructing thread,
  // then the editor thread or the host's thread for state and program calls. Values are read and stored
  // atomically one by one, so a block processed meanwhile may see some old and some new values.

  // Constructing thread: fills the first slot without content with the name and every parameter's value, the
  // listed ones taking the listed values, stored as given (neither rounded nor clamped). False when every slot
  // has content (nothing changes).
  bool MakePresetFromNamedParams(std::string_view name, std::span<const ParamValuePair> listed);
  // Editor or host thread: makes the slot current and restores its values (each through ClampToParamRange),
  // then NotifyAllParamsChanged(Preset). A slot without content instead takes the current values and the name
  // "user preset N" (N counting such names), and the parameters stay as they are. False outside the slots.
  bool RecallPresetSlot(int slot);
  // Any thread that owns the preset table: the slot's name; empty outside the slots.
  const char* PresetSlotName(int slot) const;
  // Editor or host thread: the current slot takes the current values, and the name when one is given (not
  // empty); its initialised flag stays as it is.
  void ModifyCurrentPreset(std::string_view name = {});

  // Any thread: appends the ParamState (every parameter's value, 8 bytes little-endian each, in index order).
  // True unless the chunk is empty afterwards.
  bool SerializeParams(ByteChunk& chunk) const;
  // Editor or host thread: reads a whole ParamState from startPos, each value through ClampToParamRange into its
  // parameter, then NotifyAllParamsChanged(Preset). Returns the position after the last value. Data too short
  // for every value changes nothing (no value, no notification) and gives -1: a state taken in part would
  // leave a mix of two settings that nobody stored. Bytes after the values are not looked at.
  int UnserializeParams(const ByteChunk& chunk, int startPos);
  // The bytes of a whole ParamState.
  int ParamStateSize() const { return paramCount_ * static_cast<int>(sizeof(double)); }
  // Any thread that owns the preset table: appends one record per slot: int32 name length, the name bytes, a
  // byte for the initialised flag and, when it is set, the slot's 44 values. True unless the chunk is empty.
  bool SerializePresets(ByteChunk& chunk) const;
  // Editor or host thread: reads one record per slot from startPos into the slots, then recalls the current
  // slot. All or nothing: when any record is cut short no slot and no parameter changes and the result is -1.
  // A name longer than 255 bytes is cut, a length below 1 gives an empty name, stored values are brought into
  // range by ClampToParamRange. Returns the position reached.
  int UnserializePresets(const ByteChunk& chunk, int startPos);
  // Any thread: true when every parameter's current value and the stored value at startValue + index (counted
  // in values) differ by less than 1e-5 in single precision. Data too short for every value, and a NaN on
  // either side, compare unequal.
  bool CompareParamState(const ByteChunk& stored, int startValue) const;

  const std::string& PluginName() const { return pluginName_; }
  const std::string& ProductName() const { return productName_; }
  const std::string& MakerName() const { return makerName_; }
  std::int32_t PluginVersion() const { return version_; }
  std::int32_t UniqueId() const { return uniqueId_; }
  std::int32_t MakerId() const { return makerId_; }
  int Latency() const { return latency_; }
  bool StoresStateInChunks() const { return stateChunks_; }
  int EditorWidth() const { return editorWidth_; }
  int EditorHeight() const { return editorHeight_; }
  // The editor's size limits in pixels, and whether the host may resize it.
  int MinEditorWidth() const { return minEditorWidth_; }
  int MaxEditorWidth() const { return maxEditorWidth_; }
  int MinEditorHeight() const { return minEditorHeight_; }
  int MaxEditorHeight() const { return maxEditorHeight_; }
  bool HostMayResizeEditor() const { return hostResize_; }
  bool IsInstrument() const { return pluginType_ == 1; }
  bool ReceivesMidi() const { return midiIn_; }
  bool SendsMidi() const { return midiOut_; }

  std::vector<PresetSlot> presetTable;
  int activePresetIndex = 0;

 protected:
  // Thread of a host change, after its OnParamChange: hands the change on to the editor where the format
  // wants that (nothing here).
  virtual void ForwardHostChangeToEditor(int paramIdx);

 private:
  int paramCount_;
  std::unique_ptr<IParam[]> paramTable_;
  int declarationsMade_ = 0;
  std::string pluginName_;
  std::string productName_;
  std::string makerName_;
  std::int32_t version_;
  std::int32_t uniqueId_;
  std::int32_t makerId_;
  int latency_;
  bool stateChunks_;
  int editorWidth_;
  int editorHeight_;
  int minEditorWidth_;
  int maxEditorWidth_;
  int minEditorHeight_;
  int maxEditorHeight_;
  bool hostResize_;
  int pluginType_;
  bool midiIn_;
  bool midiOut_;
};

}  // namespace platform
