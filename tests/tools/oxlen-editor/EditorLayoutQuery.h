#pragma once

#include <string>

#include "platform/graphics/GraphicsTypes.h"

namespace editor_test {

// The bounds of the largest control of a parameter in the product's layout (layout units), for the Linux and the
// Windows editor tests. In a file of its own, apart from the tests' Windows code, whose headers' macros (near,
// far, small) the product's headers need not avoid.
platform::IRECT ControlOfParam(int paramIdx);
// The bounds of the layout's control with the tag (layout units); empty when there is none.
platform::IRECT ControlWithTag(int tag);

// Points on the preset bar (layout units): its name button, where the name field lies, and the Save picture,
// which puts the bar in its overwrite mode.
inline constexpr float kPresetBarY = 12.0f;
inline constexpr float kPresetNameX = 451.0f;
inline constexpr float kPresetSaveX = 611.0f;

// Where a slot's item lies in the menu that the name button shows after a click on Save (layout units): the
// clicks a user makes to name a preset for that slot.
platform::IRECT OverwriteMenuItemOfSlot(int slot);

// The text of a slot's user preset file as the product reads it ("nada" when there is none), and its removal.
std::string UserPresetFileText(int slot);
void RemoveUserPresetFile(int slot);

}  // namespace editor_test
