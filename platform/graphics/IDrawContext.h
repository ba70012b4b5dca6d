#pragma once

#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/graphics/GraphicsTypes.h"

namespace platform {

// What controls draw with: one frame of drawing in layout units. The backend (Cairo on Linux, GDI+ on Windows)
// scales everything by the editor's draw scale, antialiases, and takes pictures from their double-resolution
// pixels. Angles are degrees with 0 pointing up and clockwise positive. Editor thread only.
class IDrawContext {
 public:
  virtual ~IDrawContext() = default;

  // Drawing outside the rectangle is cut off until the matching PopClip.
  virtual void PushClip(const IRECT& bounds) = 0;
  virtual void PopClip() = 0;

  virtual void FillRect(const IColor& color, const IRECT& bounds) = 0;
  virtual void DrawRect(const IColor& color, const IRECT& bounds, float thickness) = 0;
  // corner: radius in layout units
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float corner) = 0;
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float corner, float thickness) = 0;
  virtual void FillEllipse(const IColor& color, const IRECT& bounds) = 0;
  virtual void DrawEllipse(const IColor& color, const IRECT& bounds, float thickness) = 0;
  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) = 0;
  // An arc of the circle about (cx, cy) from angle `from` clockwise to angle `to`.
  virtual void DrawArc(const IColor& color, float cx, float cy, float radius, float from, float to,
                       float thickness) = 0;

  // One frame of a picture with its top-left corner at (x, y), at the picture's layout size.
  virtual void DrawBitmap(const IBitmap& bitmap, float x, float y, int frame) = 0;
  // The picture's first frame turned by angle degrees about its centre, placed centred on (cx, cy).
  virtual void DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, float angle) = 0;

  // UTF-8 text in the style's registered font, aligned inside bounds.
  virtual void DrawText(const TextStyle& style, std::string_view text, const IRECT& bounds) = 0;
  // The width and height the text takes in the style, in layout units.
  virtual IRECT MeasureText(const TextStyle& style, std::string_view text) = 0;

  // A straight line on the ray from (cx, cy) at angle degrees, from radius inner to radius outer.
  void DrawRadialStroke(const IColor& color, float cx, float cy, float angle, float inner, float outer,
                        float thickness) {
    const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
    const auto dx = static_cast<float>(std::sin(radians));
    const auto dy = static_cast<float>(-std::cos(radians));
    DrawLine(color, cx + inner * dx, cy + inner * dy, cx + outer * dx, cy + outer * dy, thickness);
  }
};

}  // namespace platform
