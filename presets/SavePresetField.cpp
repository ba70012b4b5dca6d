#include "presets/SavePresetField.h"

#include <string>

#include "core/ControlTag.h"
#include "platform/graphics/IGraphics.h"
#include "presets/UserPresetFile.h"

namespace oxlen {

savePresetField::savePresetField(const platform::IRECT& bounds, platform::IVButtonControl* label,
                                 const nlohmann::json& params, const char* text, const platform::TextStyle& style,
                                 std::int32_t slot)
    // Transparent: only the text is drawn, the name button shows through around it.
    : platform::IEditableTextControl(bounds, text, style, platform::kTransparent),
      nameLabel(label),
      targetSlot(slot),
      savedParams(params) {}

bool savePresetField::OnKeyPressed(float, float, const platform::IKeyPress& key) {
  if (key.vk != platform::kVK_ESCAPE) return false;
  // Destroys this field once the editor's key handling returns; nothing of it is touched after this.
  if (platform::IGraphics* ui = GetUI()) ui->RemoveTaggedControl(PresetNameField);
  return true;
}

void savePresetField::OnTextEntered(std::string_view text, int) {
  const std::string name(text);
  // The whole name, empty or not. A name that is not valid UTF-8 is saved, and shown, with its invalid bytes
  // replaced.
  const bool saved = WriteUserPresetFile(targetSlot, savedParams, name);
  if (nameLabel != nullptr) nameLabel->SetLabelText(saved ? SavedPresetName(name) : PresetNotSavedText);
  RequestRedraw(true);  // the action removes the field: the last thing done with it
}

void CloseNameField::operator()(platform::IControl* caller) const {
  if (caller == nullptr) return;
  if (platform::IGraphics* ui = caller->GetUI()) ui->RemoveTaggedControl(PresetNameField);
}

}  // namespace oxlen
