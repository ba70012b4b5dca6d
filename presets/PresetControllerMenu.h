#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IPopupMenu.h"
#include "platform/graphics/controls/IContainerBase.h"
#include "platform/graphics/controls/IVectorControls.h"

namespace oxlen {

// What a slot chosen from the preset menu does.
enum PresetSlotMode : std::int32_t {
  LoadSlot = 0,       // load it
  OverwriteSlot = 1,  // name a user preset for it (the preset-name field opens)
  ResetSlot = 2,      // delete its user preset and load its factory content
};

// The longest preset name the name button shows after a load, in bytes.
inline constexpr int PresetLabelMaxLength = 38;

// The preset bar at the top of the editor: "<" and ">" step through the preset slots, the name button shows
// the current preset and opens the menu of the 40 slots, and the Save and Trash pictures make the next slot
// chosen from the menu be saved into or reset. A second click on either picture while its choice is pending
// cancels it. The bar draws nothing and lets the mouse through to its children, which it creates when the
// editor attaches it and which the editor owns. Editor thread only; nothing of its state outlives the editor.
class PresetControllerMenu : public platform::IContainerBase, public platform::IVectorBase {
 public:
  PresetControllerMenu(const platform::IRECT& bounds, const platform::WidgetStyle& style);
  ~PresetControllerMenu() override;

  // The children keep their places.
  void OnBoundsChanged() override {}
  // Creates the six children: "<", ">", the name button, the dark panel, Save and Trash.
  void OnAttachedToEditor() override;
  // The preset menu closed: the chosen slot is loaded, named or reset, as the slot mode says.
  void OnMenuSelection(platform::IPopupMenu* menu, int valIdx) override;
  void DrawControl(platform::IDrawContext& context) override;

  // Loads a slot: its factory content, then its user preset file on top when it holds one (values stored
  // without OnParamChange and without telling the host). The name button shows the factory name, or the user
  // preset's name cut to PresetLabelMaxLength bytes.
  void LoadPreset(platform::IPlugAPIBase& plugin, int slot);
  // Leaves any slot mode, closes the preset-name field and loads the current slot again.
  void CancelSlotMode();
  // The "Params" object of a user preset from the current values of the bar's plug-in (null without one).
  nlohmann::json ParamsToJson() const;

  PresetSlotMode SlotMode() const { return slotMode; }
  // The name button; null until the bar is attached.
  platform::IVButtonControl* NameLabel() const { return nameLabel; }
  const platform::IPopupMenu& PresetMenu() const { return presetMenu; }
  // The style the preset-name field is drawn in.
  const platform::TextStyle& BarTextStyle() const { return barTextStyle; }

  // The children's operations. Each holds the bar and receives the child that was clicked.
  struct StepToPreviousPreset {
    PresetControllerMenu* bar;
    void operator()(platform::IControl* caller) const;
  };
  struct StepToNextPreset {
    PresetControllerMenu* bar;
    void operator()(platform::IControl* caller) const;
  };
  struct BuildPresetMenu {
    PresetControllerMenu* bar;
    void operator()(platform::IControl* caller) const;
  };
  struct EnterOverwriteMode {
    PresetControllerMenu* bar;
    void operator()(platform::IControl* caller) const;
  };
  struct EnterResetMode {
    PresetControllerMenu* bar;
    void operator()(platform::IControl* caller) const;
  };

 private:
  void StepPreset(platform::IControl* caller, int step);
  void EnterSlotMode(PresetSlotMode mode, const char* prompt);
  void ShowPresetMenu(platform::IControl* caller);
  void RemoveNameField();

  platform::IColor textColor{255, 183, 183, 183};
  platform::TextStyle barTextStyle;
  platform::IColor panelColor{255, 21, 21, 21};
  // Refilled from the slot files at every opening.
  platform::IPopupMenu presetMenu;
  platform::IVButtonControl* nameLabel = nullptr;
  PresetSlotMode slotMode = LoadSlot;
};

}  // namespace oxlen
