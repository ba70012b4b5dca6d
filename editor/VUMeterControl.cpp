#include "editor/VUMeterControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "plugin/MeterQueue.h"

namespace oxlen {

VUMeterControl::VUMeterControl(const platform::IRECT& bounds, float startAngle, float endAngle)
    : platform::IControl(bounds, platform::kNoParameter),
      needleStartAngle(startAngle),
      needleEndAngle(endAngle),
      pivotX(static_cast<float>(static_cast<double>(bounds.L) + static_cast<double>(bounds.W()) * 0.5)),
      // A quarter of the height, less 2, below the bottom edge: the needle rises into the rectangle from below.
      pivotY(bounds.B + bounds.H() * 0.25f - 2.0f) {}

void VUMeterControl::OnControlMessage(int messageKind, int dataSize, const void* data) {
  if (IsDisabled() || messageKind != MeterUpdateKind) return;
  MeterMessage message{0, 0, 0, 0.0f};
  if (data != nullptr && dataSize >= static_cast<int>(sizeof message)) std::memcpy(&message, data, sizeof message);
  // Two ordered comparisons: a NaN passes both and is dealt with when drawn.
  float value = 0.0f > message.value ? 0.0f : message.value;
  if (value > 1.0f) value = 1.0f;
  needlePosition = value;
}

namespace {
float NeedleAngle(float startAngle, float endAngle, float position) {
  return startAngle + (endAngle - startAngle) * position;
}
}  // namespace

platform::IRECT VUMeterControl::NeedleBounds(float position) const {
  const float angle = NeedleAngle(needleStartAngle, needleEndAngle, std::isfinite(position) ? position : 0.0f);
  const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
  const double length = static_cast<double>(kNeedleLength * Bounds().W());
  const auto tipX = static_cast<float>(static_cast<double>(pivotX) + length * std::sin(radians));
  const auto tipY = static_cast<float>(static_cast<double>(pivotY) - length * std::cos(radians));
  // A whole stroke's width around the line: half of it is the stroke, the rest room for antialiasing.
  const platform::IRECT line{std::min(pivotX, tipX), std::min(pivotY, tipY), std::max(pivotX, tipX),
                             std::max(pivotY, tipY)};
  return line.Padded(kNeedleThickness).Intersection(Bounds());
}

platform::IRECT VUMeterControl::DirtyBounds() const {
  return drawnNeedleBounds.Intersection(Bounds()).Union(NeedleBounds(needlePosition));
}

void VUMeterControl::DrawControl(platform::IDrawContext& context) {
  if (!std::isfinite(needlePosition)) needlePosition = 0.0f;
  const float angle = NeedleAngle(needleStartAngle, needleEndAngle, needlePosition);
  drawnNeedleBounds = NeedleBounds(needlePosition);
  const float width = Bounds().W();
  // The editor redraws only the rectangles of changed controls, so the needle stays inside its own: what lies
  // between the bottom edge and the pivot is the background's.
  context.PushClip(Bounds());
  context.DrawRadialStroke(kNeedleColor, pivotX, pivotY, angle, 0.0f, kNeedleLength * width, kNeedleThickness);
  context.DrawRadialStroke(kNeedleRootColor, pivotX, pivotY, angle, 0.0f, kNeedleRootLength * width, kNeedleThickness);
  context.PopClip();
  RequestRedraw(false);
}

}  // namespace oxlen
