#pragma once

#include "platform/graphics/IControl.h"

namespace oxlen {

// A needle meter: one needle turning about a pivot below the control's rectangle, at the position last sent to
// it as a MeterMessage. It draws nothing else and takes no mouse input of its own. Editor thread.
class VUMeterControl final : public platform::IControl {
 public:
  static constexpr platform::IColor kNeedleColor{255, 207, 12, 12};
  static constexpr platform::IColor kNeedleRootColor{255, 206, 206, 206};
  static constexpr float kNeedleThickness = 1.5f;
  // Lengths from the pivot as parts of the rectangle's width: the red needle, and the grey root drawn over it.
  static constexpr float kNeedleLength = 0.63f;
  static constexpr float kNeedleRootLength = 0.45f;

  // Angles in degrees, 0 up and clockwise positive, at positions 0 and 1. The pivot is fixed from these bounds.
  VUMeterControl(const platform::IRECT& bounds, float startAngle, float endAngle);

  // A MeterMessage of kind MeterUpdateKind moves the needle to its value, limited to 0..1; a message shorter
  // than a record carries 0. Ignored while the control is disabled.
  void OnControlMessage(int messageKind, int dataSize, const void* data) override;
  // Draws the needle (a position that is not finite becomes 0) and asks to be drawn again on the next frame.
  void DrawControl(platform::IDrawContext& context) override;
  // Only the needle changes: where it was last drawn and where it will be drawn next.
  platform::IRECT DirtyBounds() const override;

  float NeedlePosition() const { return needlePosition; }
  // The pixels a needle at the position may touch, within the rectangle (a position that is not finite: 0).
  platform::IRECT NeedleBounds(float position) const;
  float NeedleStartAngle() const { return needleStartAngle; }
  float NeedleEndAngle() const { return needleEndAngle; }
  float PivotX() const { return pivotX; }
  float PivotY() const { return pivotY; }

 private:
  float needleStartAngle;
  float needleEndAngle;
  float needlePosition = 0.0f;
  float pivotX;
  float pivotY;
  platform::IRECT drawnNeedleBounds = Bounds();  // all of it until the needle is first drawn
};

}  // namespace oxlen
