/*
 * Builds and reads user preset files. ParamsToJson snapshots the kept parameters,
 * UserPresetDocumentText wraps them with the name into the file's text, and WriteUserPresetFile
 * writes that text to the slot's path, turning every failure into false. Reading goes through
 * ReadSlot to the constructor, which parses the whole text strictly. PresetName and ParamValue
 * then each look up one member and fall back on their own result when it is absent or of another
 * type.
 */
#include "presets/UserPresetFile.h"

#include <cmath>
#include <limits>

#include "core/ParamIndex.h"
#include "presets/UserPresetFiles.h"

namespace oxlen {

bool IsKeptInUserPreset(int paramIdx) {
  return paramIdx != OverSampling && paramIdx != Delta && paramIdx != ComparisonSlot;
}

// The range checks come before the cast because casting a double outside the int32 range is
// undefined. For example, 3.9 gives 3, -3.9 gives -3 and 3e9 gives 2147483647.
std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

nlohmann::json ParamsToJson(const platform::IPluginBase& plugin) {
  nlohmann::json params;
  for (int i = 0; i < plugin.NParams(); ++i) {
    // A skipped index gets no key at all, so a reader finds nothing for it and ParamValue returns
    // nullopt.
    if (!IsKeptInUserPreset(i)) continue;
    const platform::IParam& param = *plugin.ParamAt(i);
    const double value = param.Value();
    // nlohmann writes a double with a decimal point or an exponent (100.0) and an integer without (1).
    if (param.Kind() == platform::ParamKind::Double) {
      params[std::to_string(i)] = value;
    } else {
      // An integer-kind parameter at 2.0 is stored as 2.
      params[std::to_string(i)] = TruncateToInt32(value);
    }
  }
  return params;
}

std::string UserPresetDocumentText(const nlohmann::json& params, const std::string& presetName) {
  nlohmann::json document;
  document["Params"] = params;
  document["PresetName"] = presetName;
  // The arguments are: no indentation, ASCII escaping off, and the replace handler, which writes
  // U+FFFD for invalid UTF-8 where dump would otherwise throw.
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string SavedPresetName(const std::string& presetName) {
  const nlohmann::json name = presetName;
  // Dumps the name as a JSON string with the same replace handler, then parses it back, so the
  // label shows exactly the string the file holds.
  return nlohmann::json::parse(name.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).get<std::string>();
}

bool WriteUserPresetFile(int slot, const nlohmann::json& params, const std::string& presetName) {
  try {
    const std::string path = UserPresetPath(slot);
    if (path.empty()) return false;
    // The path is expanded here and again inside WriteTextFile. The second expansion leaves it as
    // it is, because it no longer holds the token.
    return WriteTextFile(ExpandAppDataPath(path), UserPresetDocumentText(params, presetName));
  } catch (...) {
    return false;
  }
}

UserPresetFile UserPresetFile::ReadSlot(int slot) {
  const std::string path = UserPresetPath(slot);
  // An out-of-range slot passes MissingFileText, so the constructor returns at once and
  // HoldsPreset stays false.
  if (path.empty()) return UserPresetFile(std::string(MissingFileText));
  return UserPresetFile(ReadTextFile(ExpandAppDataPath(path)));
}

UserPresetFile::UserPresetFile(const std::string& text) {
  if (text == MissingFileText) return;
  try {
    // Strict JSON: no comments, nothing after the value.
    document_ = nlohmann::json::parse(text, nullptr, true, false);
    // This is set for any valid JSON, even a bare number; PresetName and ParamValue then fall back
    // because the document is not an object.
    holdsPreset_ = true;
  } catch (...) {
    // Not JSON as a whole: the slot holds no user preset.
    document_ = nullptr;
  }
}

std::string UserPresetFile::PresetName() const {
  try {
    if (document_.is_object()) {
      const auto name = document_.find("PresetName");
      if (name != document_.end() && name->is_string()) return name->get<std::string>();
    }
  } catch (...) {
  }
  return UnnamedUserPresetName;
}

std::optional<double> UserPresetFile::ParamValue(int paramIdx) const {
  try {
    if (!document_.is_object()) return std::nullopt;
    const auto params = document_.find("Params");
    if (params == document_.end() || !params->is_object()) return std::nullopt;
    const auto value = params->find(std::to_string(paramIdx));
    if (value == params->end() || !value->is_number()) return std::nullopt;
    // get<double> also converts integer JSON numbers, so a value stored as 2 reads back as 2.0.
    return value->get<double>();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace oxlen
