#pragma once

#include "platform/graphics/IControl.h"

namespace platform {

// The size grip in the editor's bottom-right corner, in scale mode: dragging it rescales the whole editor (the
// design size and the layout stay; the draw scale changes, the same in both directions) so that the window's
// corner follows the pointer, within the editor's scale limits. A double click returns the scale to 1. Each
// change goes through IGraphics::ResizeEditorAndHostWindow, so the host is asked for the new window size. The
// editor holds it above every control (IGraphics::AttachCornerResizer).
class ICornerResizerControl : public IControl {
 public:
  // A square of size in the bottom-right corner of editorBounds, one unit in from its edges.
  ICornerResizerControl(const IRECT& editorBounds, float size, const IColor& color = IColor{255, 100, 100, 100},
                        const IColor& mouseOverColor = IColor{255, 100, 100, 100},
                        const IColor& dragColor = IColor{255, 100, 100, 100});

  bool Dragging() const { return dragging_; }
  // The draw scale that puts the window's bottom-right corner at the pointer (layout units at the current
  // scale), within the editor's limits.
  float ScaleForPointer(float x, float y) const;

  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnPointerDrag(float x, float y, float dx, float dy, const IMouseMod& mod) override;
  void OnPointerUp(float x, float y, const IMouseMod& mod) override;
  void OnPointerDblClick(float x, float y, const IMouseMod& mod) override;
  void DrawControl(IDrawContext& context) override;

 private:
  IColor color_;
  IColor mouseOverColor_;
  IColor dragColor_;
  bool dragging_ = false;
};

}  // namespace platform
