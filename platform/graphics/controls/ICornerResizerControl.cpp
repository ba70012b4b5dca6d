/*
 * Rescales the editor from a drag on its corner. ScaleForPointer turns the pointer into a draw
 * scale, and the drag asks for a resize only when that scale changes. The press and release set
 * dragging_, which picks the colour the grip is drawn in.
 */
#include "platform/graphics/controls/ICornerResizerControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/IGraphics.h"

namespace platform {

ICornerResizerControl::ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(IRECT{editorBounds.R - size + 1.0f, editorBounds.B - size + 1.0f, editorBounds.R - 1.0f,
                     editorBounds.B - 1.0f}),
      color_(color),
      mouseOverColor_(mouseOverColor),
      dragColor_(dragColor) {}

float ICornerResizerControl::ScaleForPointer(float x, float y) const {
  const IGraphics* ui = GetUI();
  if (ui == nullptr || ui->Width() <= 0 || ui->Height() <= 0) return 1.0f;
  const double scale = static_cast<double>(ui->DrawScale());
  // At scale 1 in an 800 x 600 editor, a pointer at (1200, 900) gives 1.5. Taking the smaller
  // ratio keeps both edges inside the pointer. With no editor or a zero size, the scale is 1.
  const double sx = static_cast<double>(x) * scale / ui->Width();
  const double sy = static_cast<double>(y) * scale / ui->Height();
  return std::clamp(static_cast<float>(std::min(sx, sy)), ui->MinScale(), ui->MaxScale());
}

void ICornerResizerControl::OnPointerDown(float, float, const IMouseMod&) {
  dragging_ = true;
  SetDirty(true);
}

void ICornerResizerControl::OnPointerDrag(float x, float y, float, float, const IMouseMod&) {
  IGraphics* ui = GetUI();
  if (ui == nullptr) return;
  const float scale = ScaleForPointer(x, y);
  // Comparing with the current scale stops each drag event from asking the host for the same size
  // again.
  if (scale != ui->DrawScale()) ui->ResizeEditorAndHostWindow(ui->Width(), ui->Height(), scale);
}

void ICornerResizerControl::OnPointerUp(float, float, const IMouseMod&) {
  dragging_ = false;
  SetDirty(true);
}

void ICornerResizerControl::OnPointerDblClick(float, float, const IMouseMod&) {
  IGraphics* ui = GetUI();
  if (ui != nullptr && ui->DrawScale() != 1.0f) ui->ResizeEditorAndHostWindow(ui->Width(), ui->Height(), 1.0f);
}

void ICornerResizerControl::DrawControl(IDrawContext& context) {
  const IColor& color = dragging_ ? dragColor_ : MouseIsOver() ? mouseOverColor_ : color_;
  const IRECT& b = Bounds();
  if (b.Empty()) return;
  // Three diagonal grip lines towards the corner.
  for (int i = 1; i <= 3; ++i) {
    const float inset = b.W() * static_cast<float>(i) / 4.0f;
    context.DrawLine(color, b.R - inset, b.B, b.R, b.B - inset * b.H() / b.W(), 1.0f);
  }
}

}  // namespace platform
