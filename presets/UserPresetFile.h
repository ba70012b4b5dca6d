#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/IPluginBase.h"

namespace oxlen {

// The name a user preset goes by when its file gives none that can be read.
inline constexpr const char* UnnamedUserPresetName = "User Preset";

// "OverSampling", "Delta" and "Comparison slot" belong to the session, not to a preset: no user preset file
// stores them and no reader takes them from one.
bool IsKeptInUserPreset(int paramIdx);

// A value truncated toward zero to a signed 32-bit whole number, limited to that range (NaN gives 0).
std::int32_t TruncateToInt32(double value);

// The "Params" object of a user preset: every kept parameter's current value in its own unit under its index
// in decimal, a whole number for parameters that are not continuous. Null for a plug-in without parameters.
nlohmann::json ParamsToJson(const platform::IPluginBase& plugin);

// The exact text of a slot's file: {"Params":...,"PresetName":...}, members sorted by key, compact, non-ASCII
// as raw UTF-8. Bytes of the name that are not valid UTF-8 become U+FFFD rather than failing the save.
std::string UserPresetDocumentText(const nlohmann::json& params, const std::string& presetName);

// A name as a saved file holds it: bytes that are not valid UTF-8 become U+FFFD, as in UserPresetDocumentText.
std::string SavedPresetName(const std::string& presetName);

// Saves a user preset into the slot's file (0 to 39), creating the folder when needed. False when the file was
// not written; never throws.
bool WriteUserPresetFile(int slot, const nlohmann::json& params, const std::string& presetName);

// One slot's user preset, read by the rules every reader follows. A file that is missing, empty, exactly
// MissingFileText or not valid JSON as a whole holds no user preset. Within a document each member is read on
// its own: one that is missing or of the wrong type is skipped and never affects the others.
class UserPresetFile {
 public:
  // Reads the file of a slot (0 to 39; any other slot holds nothing).
  static UserPresetFile ReadSlot(int slot);

  // The file's text as ReadTextFile gave it.
  explicit UserPresetFile(const std::string& text);

  bool HoldsPreset() const { return holdsPreset_; }

  // "PresetName" when it is a string, else UnnamedUserPresetName.
  std::string PresetName() const;

  // The value stored for a parameter index when it is a JSON number of any kind, else nothing.
  std::optional<double> ParamValue(int paramIdx) const;

 private:
  nlohmann::json document_;
  bool holdsPreset_ = false;
};

}  // namespace oxlen
