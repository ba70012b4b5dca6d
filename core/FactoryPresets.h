#pragma once

#include <array>

#include "platform/IPluginBase.h"

namespace oxlen {

// The plug-in's preset slots: the factory presets first, the rest empty until the user stores one.
inline constexpr int PresetSlotCount = 40;
// "Factory default" and the 31 named presets, slots 0 to 31.
inline constexpr int FactoryPresetCount = 32;
inline constexpr int NamedFactoryPresetCount = FactoryPresetCount - 1;

// The preset names in slot order.
const std::array<const char*, FactoryPresetCount>& FactoryPresetNames();

// Constructing thread. Makes "Factory default" in the first slot without content (slot 0 in the constructor).
// Parameters it does not list keep their current values in it.
void MakeFactoryDefaultPreset(platform::IPluginBase& plugin);
// Constructing thread. Makes the 31 named presets one after the other in the next slots without content (1 to
// 31 in the constructor).
void MakeNamedFactoryPresets(platform::IPluginBase& plugin);

}  // namespace oxlen
