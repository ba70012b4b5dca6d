/*
 * Gives text controls user input. The editable text opens the editor's text entry and takes
 * whatever is typed. The caption shows a parameter's text. On a click it offers either a popup
 * menu of the parameter's named steps or a text entry, and turns the answer back into a normalised
 * value set as user input.
 */
#include "platform/graphics/controls/IEditableTextControls.h"

#include "platform/IParam.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/controls/ParamText.h"

namespace platform {

// --- IEditableTextControl ---

IEditableTextControl::IEditableTextControl(const IRECT& bounds, const char* text, const TextStyle& style,
                                           const IColor& background)
    : ITextControl(bounds, text, style, background) {
  // The text base ignores the mouse, so this control turns clicks back on.
  SetIgnoreMouse(false);
  SetDblAsSingleClick(true);
}

void IEditableTextControl::OnPointerDown(float, float, const IMouseMod&) {
  if (GetUI() != nullptr) GetUI()->OpenTextEntry(*this, Bounds(), Style(), Text());
}

void IEditableTextControl::OnTextEntered(std::string_view text, int) { SetText(std::string(text)); }

// --- ICaptionControl ---

ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const TextStyle& style, const IColor& background,
                                 bool showParamLabel)
    : ITextControl(bounds, paramIdx, "", style, background, false), showParamLabel_(showParamLabel) {
  SetIgnoreMouse(false);
  SetDblAsSingleClick(true);
}

bool ICaptionControl::PromptsWithMenu() const {
  const IParam* param = GetParam();
  if (param == nullptr || param->StepCount() <= 0) return false;
  for (int i = 0; i <= param->StepCount(); ++i) {
    // Every step value, Min + i * Step clamped to the range, must have display text. A single
    // unnamed step sends the click to the text entry instead.
    if (param->DisplayTextFor(param->ClampToParamRange(param->Min() + i * param->Step())) == nullptr) return false;
  }
  return true;
}

void ICaptionControl::UpdateText() {
  if (const IParam* param = GetParam())
    SetText(ParamValueText(*param, param->FromNormalized(Value()), showParamLabel_));
}

void ICaptionControl::SetValueFromDelegate(double normalized) {
  // Redrawn when its text changes, not its value: two values may read the same.
  StoreValue(normalized);
  UpdateText();
}

void ICaptionControl::OnAttachedToEditor() {
  if (const IParam* param = GetParam()) SetValue(param->NormalizedValue());
  UpdateText();
}

void ICaptionControl::OnPointerDown(float, float, const IMouseMod&) {
  const IParam* param = GetParam();
  IGraphics* ui = GetUI();
  if (param == nullptr || ui == nullptr) return;
  // The current value is kept in parameter units so that each menu step can be compared with it
  // exactly to choose the checked item.
  const double current = param->FromNormalized(Value());
  if (PromptsWithMenu()) {
    menu_.ClearMenuItems();
    menu_.SetTitle(param->Name());
    for (int i = 0; i <= param->StepCount(); ++i) {
      const double value = param->ClampToParamRange(param->Min() + i * param->Step());
      menu_.AddMenuItem(param->DisplayTextFor(value), value == current ? IPopupMenu::kChecked : IPopupMenu::kNoFlags);
    }
    ui->ShowPopupMenu(menu_, this, Bounds());
  } else {
    ui->OpenTextEntry(*this, Bounds(), Style(), ParamValueText(*param, current, false));
  }
}

void ICaptionControl::OnMenuSelection(IPopupMenu* menu, int) {
  const IParam* param = GetParam();
  if (menu == nullptr || param == nullptr || menu->ChosenItem() == nullptr) return;
  // The chosen index maps back to a value the same way the menu was built: item i is Min + i *
  // Step, clamped to the range.
  const double value = param->ClampToParamRange(param->Min() + menu->ChosenItemIdx() * param->Step());
  SetValueFromUserInput(param->ToNormalized(value));
}

void ICaptionControl::OnTextEntered(std::string_view text, int) {
  const IParam* param = GetParam();
  double value = 0.0;
  // Text that does not parse returns here and changes nothing. Parsed values are clamped to the
  // range before they are normalised.
  if (param == nullptr || !ParseParamText(*param, text, value)) return;
  SetValueFromUserInput(param->ToNormalized(param->ClampToParamRange(value)));
}

}  // namespace platform
