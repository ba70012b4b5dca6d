// The two operations of Oxlen that take values from the user preset of slot 0.
#include <optional>

#include "plugin/Oxlen.h"
#include "presets/UserPresetFile.h"

namespace oxlen {

void Oxlen::LoadStartupUserPreset(std::uint32_t slot) noexcept {
  try {
    // Only while the factory default slot is current, whatever the slot asked for.
    if (activePresetIndex != DefaultPresetSlot) return;
    const UserPresetFile file = UserPresetFile::ReadSlot(static_cast<int>(slot));
    if (!file.HoldsPreset()) return;

    // Something (a format's set-up, a restore) already moved a parameter: the user's default must not
    // overwrite it. Every parameter is compared; NaN counts as moved.
    for (int i = 0; i < NParams(); ++i) {
      const platform::IParam& param = *ParamAt(i);
      if (!(param.Value() == param.Default())) startupPresetGuard = StartupPresetBlocked;
    }
    if (startupPresetGuard != 0) return;

    // Whole-number parameters are not truncated here: the store snaps them to the nearest step.
    for (int i = 0; i < NParams(); ++i) {
      if (!IsKeptInUserPreset(i)) continue;
      if (const std::optional<double> value = file.ParamValue(i)) StoreParamValue(i, *value);
    }
    RefreshAllParamControls();
  } catch (...) {
    // Only an exhausted allocation gets here; the object keeps the values it has.
  }
}

void Oxlen::LoadEditorScaleFromSlot0(std::uint32_t slot) noexcept {
  try {
    const UserPresetFile file = UserPresetFile::ReadSlot(static_cast<int>(slot));
    if (!file.HoldsPreset()) return;
    if (const std::optional<double> scale = file.ParamValue(PluginScale)) StoreParamValue(PluginScale, *scale);
    // Also when the file had no usable scale.
    RefreshAllParamControls();
  } catch (...) {
  }
}

}  // namespace oxlen
