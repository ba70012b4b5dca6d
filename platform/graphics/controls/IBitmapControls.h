#pragma once

#include "platform/graphics/IControl.h"
#include "platform/graphics/controls/IKnobControlBase.h"

namespace platform {

// The rectangle of one frame of the bitmap with its top-left corner at (x, y).
inline IRECT BitmapBounds(float x, float y, const IBitmap& bitmap) {
  return {x, y, x + bitmap.width, y + bitmap.height};
}

// What bitmap controls share: the picture and the frame that shows a value.
class IBitmapBase {
 public:
  explicit IBitmapBase(const IBitmap& bitmap) : bitmap_(bitmap) {}

  const IBitmap& Bitmap() const { return bitmap_; }
  void SetBitmap(const IBitmap& bitmap) { bitmap_ = bitmap; }
  // The frame (0 first) nearest to a normalised value: 0 for 0, the last frame for 1.
  int FrameForValue(double normalized) const;

 protected:
  IBitmap bitmap_;
};

// A picture, showing the frame that matches its value (the background picture has one frame).
class IBitmapControl : public IControl, public IBitmapBase {
 public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter)
      : IBitmapControl(BitmapBounds(x, y, bitmap), bitmap, paramIdx) {}
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                 IActionFunction action = nullptr)
      : IControl(bounds, paramIdx, std::move(action)), IBitmapBase(bitmap) {}

  void DrawControl(IDrawContext& context) override;
};

// A switch of as many settings as its bitmap has frames: each click moves the value on by one frame,
// 1 / (frames - 1), and from the last frame back to 0 (a one-frame bitmap toggles between 0 and 1). A double
// click counts as a click.
class IBSwitchControl : public IBitmapControl {
 public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter)
      : IBSwitchControl(BitmapBounds(x, y, bitmap), bitmap, paramIdx) {}
  IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter)
      : IBitmapControl(bounds, bitmap, paramIdx) {
    SetDblAsSingleClick(true);
  }

  // The normalised value a click moves to from the current one.
  double NextValue() const;
  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
};

// A picture button: its action runs when the mouse button goes down on it; it shows its second frame (when
// the bitmap has one) while pressed.
class IBButtonControl : public IBitmapControl {
 public:
  IBButtonControl(float x, float y, const IBitmap& bitmap, IActionFunction action = EmptyClickAction)
      : IBButtonControl(BitmapBounds(x, y, bitmap), bitmap, std::move(action)) {}
  IBButtonControl(const IRECT& bounds, const IBitmap& bitmap, IActionFunction action = EmptyClickAction)
      : IBitmapControl(bounds, bitmap, kNoParameter, std::move(action)) {
    SetDblAsSingleClick(true);
  }

  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnPointerUp(float x, float y, const IMouseMod& mod) override;
};

// A knob drawn as the frame of its bitmap that matches the value (IKnobControlBase for the dragging).
class IBKnobControl : public IKnobControlBase, public IBitmapBase {
 public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction = EDirection::Vertical,
                double gearing = kDefaultGearing)
      : IBKnobControl(BitmapBounds(x, y, bitmap), bitmap, paramIdx, direction, gearing) {}
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction = EDirection::Vertical,
                double gearing = kDefaultGearing)
      : IKnobControlBase(bounds, paramIdx, direction, gearing), IBitmapBase(bitmap) {}

  void DrawControl(IDrawContext& context) override;
};

// A knob drawn as its one-frame bitmap turned about the bitmap's centre, which sits on the centre of the bounds:
// -135 degrees at value 0 to +135 degrees at value 1 (0 up, clockwise positive).
class IBKnobRotaterControl : public IKnobControlBase, public IBitmapBase {
 public:
  static constexpr float kMinAngle = -135.0f;
  static constexpr float kMaxAngle = 135.0f;

  IBKnobRotaterControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                       EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing)
      : IBKnobRotaterControl(BitmapBounds(x, y, bitmap), bitmap, paramIdx, direction, gearing) {}
  IBKnobRotaterControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx,
                       EDirection direction = EDirection::Vertical, double gearing = kDefaultGearing)
      : IKnobControlBase(bounds, paramIdx, direction, gearing), IBitmapBase(bitmap) {}

  static float AngleForValue(double normalized);
  void DrawControl(IDrawContext& context) override;
};

}  // namespace platform
