/*
 * Gives controls their default behaviour: moving, hiding, disabling, value changes, actions and
 * animation bookkeeping. Each of these sets dirty_ so the editor draws the control again. Calls
 * that need the editor go through ui_; while the control is not attached they are skipped or fall
 * back to a local change. The pointer and key handlers do nothing by default, except the double
 * click, which resets a bound parameter.
 */
#include "platform/graphics/IControl.h"

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"

namespace platform {

void EmptyClickAction(IControl*) {}

IPlugAPIBase* OwningPlugin(const IControl* control) {
  return control != nullptr ? control->GetOwningPlugin() : nullptr;
}

void IControl::SetBounds(const IRECT& bounds) {
  // The old bounds are marked before the move, so the area the control leaves is painted over.
  if (ui_ != nullptr) ui_->MarkAreaDirty(bounds_);
  bounds_ = bounds;
  dirty_ = true;
  OnBoundsChanged();
}

IPlugAPIBase* IControl::GetOwningPlugin() const { return ui_ != nullptr ? ui_->OwningPlugin() : nullptr; }

const IParam* IControl::GetParam() const {
  const IPlugAPIBase* plugin = GetOwningPlugin();
  return plugin != nullptr ? plugin->ParamAt(paramIdx_) : nullptr;
}

void IControl::Hide(bool hide) {
  if (hide == hidden_) return;
  hidden_ = hide;
  dirty_ = true;
  // A hidden control is not drawn, so its area must be repainted from what lies beneath it.
  if (ui_ != nullptr) ui_->MarkAreaDirty(bounds_);
}

void IControl::SetDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  dirty_ = true;
}

void IControl::SetValue(double normalized) {
  value_ = normalized;
  dirty_ = true;
}

void IControl::SetValueFromUserInput(double normalized) {
  if (ui_ != nullptr) {
    ui_->EditParamFromControl(*this, normalized);
  } else {
    // Without an editor there is no plug-in to edit through, so only the shown value changes.
    SetValue(normalized);
  }
}

void IControl::BeginUserEdit() {
  if (ui_ != nullptr) ui_->BeginParamEditFromControl(*this);
}

double IControl::DefaultNormalizedValue() const {
  const IParam* param = GetParam();
  return param != nullptr ? param->ToNormalized(param->Default()) : 0.0;
}

void IControl::RequestRedraw(bool triggerAction) {
  dirty_ = true;
  if (triggerAction) RunAction();
}

void IControl::RunAction() {
  if (!action_) return;
  // A copy: the action may replace itself or remove the control.
  const IActionFunction action = action_;
  action(this);
}

void IControl::SetAnimation(IAnimationFunction func, double durationSeconds) {
  animation_ = std::move(func);
  // Without an editor there is no clock, so the start is 0.
  animationStart_ = ui_ != nullptr ? ui_->Time() : 0.0;
  animationDuration_ = durationSeconds;
  animationProgress_ = 0.0;
  ++animationSerial_;
  dirty_ = true;
}

void IControl::OnAnimationEnd() {
  animation_ = nullptr;
  animationProgress_ = 0.0;
  ++animationSerial_;
  dirty_ = true;
  if (animationEndAction) {
    const IActionFunction action = animationEndAction;
    action(this);
  }
}

void IControl::OnPointerDown(float, float, const IMouseMod&) {}
void IControl::OnPointerUp(float, float, const IMouseMod&) {}
void IControl::OnPointerDrag(float, float, float, float, const IMouseMod&) {}
void IControl::OnPointerOver(float, float, const IMouseMod&) {}
void IControl::OnPointerWheel(float, float, const IMouseMod&, float) {}
bool IControl::OnKeyPressed(float, float, const IKeyPress&) { return false; }

void IControl::OnPointerDblClick(float, float, const IMouseMod&) {
  // Goes through the user-input path so the host hears of the reset like any other edit; a control
  // without a parameter ignores the double click.
  if (GetParam() != nullptr) SetValueFromUserInput(DefaultNormalizedValue());
}

}  // namespace platform
