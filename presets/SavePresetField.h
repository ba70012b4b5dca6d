#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/graphics/controls/IEditableTextControls.h"
#include "platform/graphics/controls/IVectorControls.h"

namespace oxlen {

// What the name button shows when a user preset could not be written.
inline constexpr const char* PresetNotSavedText = "Preset not saved";

// The preset-name field: lies over the preset bar's name button while the user names a user preset for a
// slot. A click (or a double click) opens the editor's text entry with the field's text; the entered name is
// saved with the parameter values taken when the slot was chosen, shown on the name button, and the field
// closes. Escape over the field closes it without saving. It is attached under the tag PresetNameField, so at
// most one exists; it removes itself through that tag. Editor thread only.
class savePresetField : public platform::IEditableTextControl {
 public:
  // label: the bar's name button (not owned); params: the "Params" object to save; text: the prompt shown.
  savePresetField(const platform::IRECT& bounds, platform::IVButtonControl* label, const nlohmann::json& params,
                  const char* text, const platform::TextStyle& style, std::int32_t slot);

  bool OnKeyPressed(float x, float y, const platform::IKeyPress& key) override;
  // Writes the slot's file, shows the name (or PresetNotSavedText when the file was not written) and runs the
  // field's action, which removes the field.
  void OnTextEntered(std::string_view text, int valIdx) override;

  std::int32_t TargetSlot() const { return targetSlot; }
  const nlohmann::json& SavedParams() const { return savedParams; }

 private:
  platform::IVButtonControl* nameLabel;
  std::int32_t targetSlot;
  nlohmann::json savedParams;
};

// The field's action: removes the control tagged PresetNameField from the caller's editor.
struct CloseNameField {
  void operator()(platform::IControl* caller) const;
};

}  // namespace oxlen
