#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/IParam.h"
#include "platform/PluginConfig.h"

namespace platform {

// Who made a parameter change; handed to OnParamChange.
enum class ParamChangeSource { Host, UI, Preset, Delegate };

// One preset slot: an initialised flag, a name of at most 255 bytes, and the stored value of every parameter in
// index order, each in the parameter's own unit.
struct PresetSlot {
  static constexpr std::size_t kNameCapacity = 256;  // 255 bytes and the terminator
  bool initialized = false;
  std::array<char, kNameCapacity> name{};
  std::vector<double> values;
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

  int NParams() const { return paramCount_; }
  // The parameter of an index; none outside 0 to NParams() - 1.
  IParam* ParamAt(int paramIdx);
  const IParam* ParamAt(int paramIdx) const;

  // Stores ClampToParamRange(value) into the parameter without calling OnParamChange or telling the host.
  void StoreParamValue(int paramIdx, double value);

  // OnParamChange for every index in order.
  void NotifyAllParamsChanged(ParamChangeSource source);

  // The host entries of a parameter change (host thread, or the audio thread in formats that deliver changes
  // with the audio): clamp, store, then OnParamChange with source Host. Indices outside the table are ignored.
  void SetParameterValueFromHost(int paramIdx, double value);
  void SetParameterNormalizedFromHost(int paramIdx, double normalized);

  int NPresets() const { return static_cast<int>(presetTable.size()); }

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

  std::vector<PresetSlot> presetTable;
  int activePresetIndex = 0;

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
};

}  // namespace platform
