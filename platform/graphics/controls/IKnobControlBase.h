#pragma once

#include "platform/graphics/IControl.h"

namespace platform {

enum class EDirection { Vertical, Horizontal };

// A knob's default drag gearing, and how much finer a drag becomes while shift or ctrl is held.
inline constexpr double kDefaultGearing = 4.0;
inline constexpr double kFineDragFactor = 10.0;
// What one wheel notch moves a parameter without steps, as a part of its range (a tenth of it when fine).
inline constexpr double kWheelStep = 0.01;

// What knobs share. A drag along the direction over gearing times the control's extent in that direction (its
// height when vertical) takes the value across its whole range: up or right raises it. A larger gearing is
// finer; shift or ctrl held makes the drag kFineDragFactor times finer again. A stepped parameter moves by
// whole steps (the drag accumulates and the parameter keeps the nearest step). The wheel moves a stepped
// parameter by one step a notch, any other by kWheelStep of its range. A double click returns the parameter to
// its default. Each press is one gesture for the host, begun at mouse-down.
class IKnobControlBase : public IControl {
 public:
  IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction = EDirection::Vertical,
                   double gearing = kDefaultGearing)
      : IControl(bounds, paramIdx), direction_(direction), gearing_(gearing) {}

  double Gearing() const { return gearing_; }
  void SetGearing(double gearing) { gearing_ = gearing; }
  EDirection Direction() const { return direction_; }

  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnPointerDrag(float x, float y, float dx, float dy, const IMouseMod& mod) override;
  void OnPointerWheel(float x, float y, const IMouseMod& mod, float delta) override;

 protected:
  // The rectangle whose extent a drag is measured against.
  virtual IRECT DragBounds() const { return Bounds(); }

 private:
  EDirection direction_;
  double gearing_;
  double dragValue_ = 0.0;  // unsnapped, so that small moves add up to whole steps
};

}  // namespace platform
