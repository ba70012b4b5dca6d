/*
 * Turns pointer drags and wheel notches into normalised value changes for knobs. A drag keeps its
 * own running value, started at mouse-down.
 */
#include "platform/graphics/controls/IKnobControlBase.h"

#include <algorithm>

#include "platform/IParam.h"

namespace platform {

namespace {

bool Fine(const IMouseMod& mod) { return mod.shift || mod.ctrl; }

}  // namespace

void IKnobControlBase::OnPointerDown(float, float, const IMouseMod&) {
  dragValue_ = Value();
  BeginUserEdit();
}

void IKnobControlBase::OnPointerDrag(float, float, float dx, float dy, const IMouseMod& mod) {
  const IRECT bounds = DragBounds();
  const bool vertical = direction_ == EDirection::Vertical;
  const double extent = static_cast<double>(vertical ? bounds.H() : bounds.W());
  const double moved = vertical ? -static_cast<double>(dy) : static_cast<double>(dx);
  double gearing = gearing_ > 0.0 ? gearing_ : kDefaultGearing;
  if (Fine(mod)) gearing *= kFineDragFactor;
  if (moved == 0.0) return;
  // With a vertical extent of 100, gearing 4 and an upward move of 40, the value rises by 40 / 400
  // = 0.1. With shift held it rises by 40 / 4000. Extents below 1 count as 1.
  dragValue_ = std::clamp(dragValue_ + moved / (std::max(extent, 1.0) * gearing), 0.0, 1.0);
  SetValueFromUserInput(dragValue_);
}

void IKnobControlBase::OnPointerWheel(float, float, const IMouseMod& mod, float delta) {
  const IParam* param = GetParam();
  const int steps = param != nullptr ? param->StepCount() : 0;
  // A 4-step parameter moves 0.25 per notch. Without steps the move is 0.01, or 0.001 when fine.
  double step = steps > 0 ? 1.0 / steps : kWheelStep;
  if (steps == 0 && Fine(mod)) step /= kFineDragFactor;
  SetValueFromUserInput(std::clamp(Value() + static_cast<double>(delta) * step, 0.0, 1.0));
}

}  // namespace platform
