// Random bytes as the user's default preset file: a new plug-in object applies what it can and every
// parameter stays inside its range; the readers of names and values never fail.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "plugin/Oxlen.h"
#include "presets/UserPresetFile.h"

namespace {

std::filesystem::path& DataHome() {
  static std::filesystem::path folder;
  return folder;
}

void RemoveDataHome() {
  std::error_code ignored;
  std::filesystem::remove_all(DataHome(), ignored);
}

void Check(bool condition, const char* what, int paramIdx) {
  if (condition) return;
  std::fprintf(stderr, "parameter %d: %s\n", paramIdx, what);
  std::abort();
}

void CheckInRange(const oxlen::Oxlen& plugin) {
  for (int i = 0; i < oxlen::ParamCount; ++i) {
    const platform::IParam& param = *plugin.ParamAt(i);
    const double value = param.Value();
    Check(std::isfinite(value), "not finite", i);
    Check(value >= param.Min() && value <= param.Max(), "outside its range", i);
    if (param.HasFlag(platform::SteppedFlag)) Check(value == std::floor(value), "not a whole step", i);
    if (!oxlen::IsKeptInUserPreset(i)) Check(value == param.Default(), "session setting changed", i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = "/tmp/oxlen-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  DataHome() = pattern;
  setenv("XDG_DATA_HOME", pattern.c_str(), 1);
  std::filesystem::create_directories(DataHome() / "Tellmarsh" / "Oxlen Presets");
  std::atexit(RemoveDataHome);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An odd first byte wraps the rest as the "Params" member, so that the value paths are reached often.
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && (static_cast<unsigned char>(text[0]) & 1u) != 0) {
    text = "{\"Params\":" + text.substr(1) + "}";
  }
  std::ofstream(DataHome() / "Tellmarsh" / "Oxlen Presets" / "0 User Preset.json", std::ios::binary | std::ios::trunc)
      << text;

  oxlen::Oxlen plugin{platform::InstanceInfo{}};
  CheckInRange(plugin);
  plugin.LoadEditorScaleFromSlot0(oxlen::DefaultPresetSlot);
  CheckInRange(plugin);

  const oxlen::UserPresetFile file(text);
  (void)file.PresetName();
  for (int i = -1; i <= oxlen::ParamCount; ++i) (void)file.ParamValue(i);
  return 0;
}
