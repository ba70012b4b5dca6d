#include "presets/PresetControllerMenu.h"

#include <memory>
#include <optional>
#include <string>

#include "core/ControlTag.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/controls/IBitmapControls.h"
#include "presets/SavePresetField.h"
#include "presets/UserPresetFile.h"
#include "presets/UserPresetFiles.h"

namespace oxlen {
namespace {

using platform::IRECT;

constexpr const char* kChooseText = "Choose Preset...";
constexpr const char* kOverwritePrompt = "Select preset slot to overwrite";
constexpr const char* kResetPrompt = "Select preset slot to reset";
constexpr const char* kNamePrompt = "Write a name for the preset";
constexpr const char* kUserItemPrefix = "- User: ";
// The longest prompt the bar puts on the name button, in bytes.
constexpr std::size_t kPromptMaxLength = 36;

// Fixed places in the editor; only the arrows follow the bar's own rectangle.
constexpr IRECT kNameButtonBounds{308, 1, 594, 24};
constexpr IRECT kPanelBounds{594, 0, 650, 25};
constexpr float kSaveLeft = 605, kTrashLeft = 627, kPictureTop = 5;
constexpr float kArrowWidth = 25;

// The first bytes of a text, at most maxBytes, ending before a UTF-8 character that would not fit whole: a
// character cut in two is no text to draw.
std::string CutToBytes(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A flat dark rectangle behind the two pictures.
platform::WidgetStyle PanelStyle(const platform::IColor& panelColor) {
  platform::WidgetStyle style;
  style.hideCursor = true;
  style.showLabel = true;
  style.showValue = true;
  style.drawFrame = true;
  style.drawShadows = false;
  style.emboss = false;
  style.roundness = 0.0f;
  style.frameThickness = 2.0f;
  style.shadowOffset = 3.0f;
  style.widgetFraction = 1.0f;
  style.angle = 0.0f;
  for (int role = 0; role < platform::kColorRoleCount; ++role) {
    style.colors.colors[static_cast<std::size_t>(role)] = role < 6 ? panelColor : platform::IColor{255, 0, 0, 0};
  }
  return style;
}

}  // namespace

PresetControllerMenu::PresetControllerMenu(const IRECT& bounds, const platform::WidgetStyle& style)
    : platform::IContainerBase(bounds),
      platform::IVectorBase(style, false, false),
      barTextStyle{16.0f,
                   textColor,
                   "Lato",
                   platform::HorizontalAlign::Center,
                   platform::VerticalAlign::Middle,
                   0.0f,
                   platform::IColor{255, 255, 255, 255},
                   platform::IColor{255, 0, 0, 0}} {
  AttachIControl(this, "");
  SetIgnoreMouse(true);  // its children take the clicks
}

PresetControllerMenu::~PresetControllerMenu() = default;

void PresetControllerMenu::OnAttachedToEditor() {
  platform::IGraphics& ui = *GetUI();
  const platform::IBitmap save = platform::LoadEditorBitmap(ui, "Save.png", 1, false, 2);
  const platform::IBitmap trash = platform::LoadEditorBitmap(ui, "Trash.png", 1, false, 2);
  const platform::WidgetStyle panelStyle = PanelStyle(panelColor);
  const IRECT& b = Bounds();

  // A button whose operation runs when its 100 ms splash ends.
  auto attachSplashButton = [this](const IRECT& bounds, const char* label, platform::IActionFunction operation) {
    auto button = std::make_unique<platform::IVButtonControl>(bounds, platform::SplashClickAction, label, Style(), true,
                                                              true, platform::EVShape::Rectangle);
    auto* attached = static_cast<platform::IVButtonControl*>(AttachChild(std::move(button)));
    if (attached != nullptr) attached->animationEndAction = std::move(operation);
    return attached;
  };
  attachSplashButton({b.L, b.T, b.L + kArrowWidth, b.B}, "<", StepToPreviousPreset{this});
  attachSplashButton({b.L + kArrowWidth, b.T, b.L + 2 * kArrowWidth, b.B}, ">", StepToNextPreset{this});
  nameLabel = attachSplashButton(kNameButtonBounds, kChooseText, BuildPresetMenu{this});
  AttachChild(std::make_unique<platform::IVButtonControl>(kPanelBounds, platform::EmptyClickAction, "", panelStyle));
  // The pictures act as soon as the mouse button goes down on them.
  AttachChild(std::make_unique<platform::IBButtonControl>(kSaveLeft, kPictureTop, save, EnterOverwriteMode{this}));
  AttachChild(std::make_unique<platform::IBButtonControl>(kTrashLeft, kPictureTop, trash, EnterResetMode{this}));
}

void PresetControllerMenu::DrawControl(platform::IDrawContext&) {}

void PresetControllerMenu::LoadPreset(platform::IPlugAPIBase& plugin, int slot) {
  const UserPresetFile file = UserPresetFile::ReadSlot(slot);
  plugin.RecallPresetSlot(slot);
  if (nameLabel != nullptr) nameLabel->SetLabelText(plugin.PresetSlotName(slot));
  // A file that is missing, empty or not JSON leaves the factory content and name.
  if (!file.HoldsPreset()) return;

  if (nameLabel != nullptr) {
    nameLabel->SetLabelText(CutToBytes(file.PresetName(), static_cast<std::size_t>(PresetLabelMaxLength)));
  }
  // Stored as they are: the left/right mirroring of OnParamChange does not apply to a preset's own values.
  for (int i = 0; i < plugin.NParams(); ++i) {
    if (!IsKeptInUserPreset(i)) continue;
    const std::optional<double> value = file.ParamValue(i);
    if (!value) continue;
    const bool continuous = plugin.ParamAt(i)->Kind() == platform::ParamKind::Double;
    plugin.StoreParamValue(i, continuous ? *value : static_cast<double>(TruncateToInt32(*value)));
  }
  plugin.RefreshAllParamControls();
}

void PresetControllerMenu::RemoveNameField() {
  if (platform::IGraphics* ui = GetUI()) ui->RemoveTaggedControl(PresetNameField);
}

void PresetControllerMenu::CancelSlotMode() {
  platform::IPlugAPIBase* plugin = platform::OwningPlugin(this);
  RemoveNameField();
  slotMode = LoadSlot;
  if (plugin != nullptr) LoadPreset(*plugin, plugin->activePresetIndex);
}

nlohmann::json PresetControllerMenu::ParamsToJson() const {
  const platform::IPlugAPIBase* plugin = platform::OwningPlugin(this);
  return plugin != nullptr ? oxlen::ParamsToJson(*plugin) : nlohmann::json();
}

void PresetControllerMenu::StepPreset(platform::IControl* caller, int step) {
  platform::IPlugAPIBase* plugin = platform::OwningPlugin(caller);
  if (plugin == nullptr) return;
  RemoveNameField();
  // The slot mode stays: a pending save or reset still applies to the next slot chosen from the menu.
  const int count = plugin->NPresets();
  int slot = plugin->activePresetIndex + step;
  if (slot < 0) slot = count - 1;
  if (slot >= count) slot = 0;
  LoadPreset(*plugin, slot);
}

void PresetControllerMenu::EnterSlotMode(PresetSlotMode mode, const char* prompt) {
  // Either picture cancels whichever mode is pending, rather than switching to its own.
  if (slotMode != LoadSlot) {
    CancelSlotMode();
    return;
  }
  RemoveNameField();
  if (nameLabel != nullptr) nameLabel->SetLabelText(CutToBytes(prompt, kPromptMaxLength));
  slotMode = mode;
}

void PresetControllerMenu::ShowPresetMenu(platform::IControl* caller) {
  platform::IPlugAPIBase* plugin = platform::OwningPlugin(caller);
  platform::IGraphics* ui = caller != nullptr ? caller->GetUI() : nullptr;
  if (plugin == nullptr || ui == nullptr) return;
  presetMenu.ClearMenuItems();
  const int current = plugin->activePresetIndex;
  const int count = plugin->NPresets();
  // Every opening reads every slot's file, so the menu shows what is on disk now, whoever wrote it.
  for (int slot = 0; slot < count; ++slot) {
    const UserPresetFile file = UserPresetFile::ReadSlot(slot);
    std::string text = file.HoldsPreset() ? kUserItemPrefix + file.PresetName() : plugin->PresetSlotName(slot);
    presetMenu.AddMenuItem(std::move(text),
                           slot == current ? platform::IPopupMenu::kChecked : platform::IPopupMenu::kNoFlags);
  }
  // Item k is slot k; the result comes back to the bar.
  ui->ShowPopupMenu(presetMenu, this, caller->Bounds(), 0);
}

void PresetControllerMenu::OnMenuSelection(platform::IPopupMenu* menu, int) {
  platform::IPlugAPIBase* plugin = platform::OwningPlugin(this);
  if (plugin == nullptr || menu == nullptr) return;
  const int slot = menu->ChosenItemIdx();
  if (slot < 0 || slot >= menu->NItems() || menu->GetItem(slot) == nullptr) return;

  switch (slotMode) {
    case LoadSlot:
      LoadPreset(*plugin, slot);
      break;
    case OverwriteSlot: {
      // The values now are the ones the field saves, whatever changes while it is open.
      auto field = std::make_unique<savePresetField>(kNameButtonBounds, nameLabel, ParamsToJson(), kNamePrompt,
                                                     barTextStyle, slot);
      field->SetAction(CloseNameField{});
      // Every way into this mode removed the field before, so the tag is free.
      AttachChild(std::move(field), PresetNameField, "savePreset");
      if (nameLabel != nullptr) nameLabel->SetLabelText("");
      slotMode = LoadSlot;
      break;
    }
    case ResetSlot:
      DeleteFileIfExists(ExpandAppDataPath(UserPresetPath(slot)));
      LoadPreset(*plugin, slot);
      CancelSlotMode();
      break;
  }
}

void PresetControllerMenu::StepToPreviousPreset::operator()(platform::IControl* caller) const {
  bar->StepPreset(caller, -1);
}

void PresetControllerMenu::StepToNextPreset::operator()(platform::IControl* caller) const {
  bar->StepPreset(caller, +1);
}

void PresetControllerMenu::BuildPresetMenu::operator()(platform::IControl* caller) const {
  bar->ShowPresetMenu(caller);
}

void PresetControllerMenu::EnterOverwriteMode::operator()(platform::IControl*) const {
  bar->EnterSlotMode(OverwriteSlot, kOverwritePrompt);
}

void PresetControllerMenu::EnterResetMode::operator()(platform::IControl*) const {
  bar->EnterSlotMode(ResetSlot, kResetPrompt);
}

}  // namespace oxlen
