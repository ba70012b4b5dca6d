/*
 * Draws and drives the bitmap controls. The frame-strip pictures, switches and buttons pick a
 * frame from their normalised value through FrameForValue. The rotater turns a single picture by
 * the angle AngleForValue gives. Switch and button clicks set the value first and then run the
 * action.
 */
#include "platform/graphics/controls/IBitmapControls.h"

#include <algorithm>
#include <cmath>

namespace platform {

int IBitmapBase::FrameForValue(double normalized) const {
  if (bitmap_.frames <= 1 || !std::isfinite(normalized)) return 0;
  // Out-of-range values are clamped first, then rounded to the nearest frame: with 5 frames, 0.6
  // gives 0.6 * 4 = 2.4, which is frame 2.
  const double frame = std::round(std::clamp(normalized, 0.0, 1.0) * (bitmap_.frames - 1));
  return static_cast<int>(frame);
}

void IBitmapControl::DrawControl(IDrawContext& context) {
  if (!bitmap_.Valid()) return;
  context.DrawBitmap(bitmap_, Bounds().L, Bounds().T, FrameForValue(Value()));
}

double IBSwitchControl::NextValue() const {
  const int frames = bitmap_.frames;
  if (frames < 2) return Value() < 0.5 ? 1.0 : 0.0;
  // With 3 frames, a value of 0.5 is frame 1, so the next is frame 2, or 1.0. A value of 1 is
  // frame 2, which wraps to frame 0, or 0.0.
  const int next = (FrameForValue(Value()) + 1) % frames;
  return static_cast<double>(next) / (frames - 1);
}

void IBSwitchControl::OnPointerDown(float, float, const IMouseMod&) {
  SetValueFromUserInput(NextValue());
  RunAction();
}

void IBButtonControl::OnPointerDown(float, float, const IMouseMod&) {
  SetValue(1.0);
  RunAction();
}

void IBButtonControl::OnPointerUp(float, float, const IMouseMod&) { SetValue(0.0); }

void IBKnobControl::DrawControl(IDrawContext& context) {
  if (!bitmap_.Valid()) return;
  context.DrawBitmap(bitmap_, Bounds().L, Bounds().T, FrameForValue(Value()));
}

float IBKnobRotaterControl::AngleForValue(double normalized) {
  const double v = std::isfinite(normalized) ? std::clamp(normalized, 0.0, 1.0) : 0.0;
  return static_cast<float>(static_cast<double>(kMinAngle) + static_cast<double>(kMaxAngle - kMinAngle) * v);
}

void IBKnobRotaterControl::DrawControl(IDrawContext& context) {
  if (!bitmap_.Valid()) return;
  context.DrawRotatedBitmap(bitmap_, Bounds().MW(), Bounds().MH(), AngleForValue(Value()));
}

}  // namespace platform
