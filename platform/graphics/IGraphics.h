#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/IControl.h"
#include "platform/graphics/IDrawContext.h"

namespace platform {

// Modifier keys and buttons of a pointer event.
struct IMouseMod {
  bool left = true;
  bool right = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A key as a window delivers it: a virtual key code (kVK_* below, or the character for printable keys) and the
// UTF-8 text it types, if any.
struct IKeyPress {
  int vk = 0;
  std::string utf8;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

inline constexpr int kVK_BACK = 0x08, kVK_TAB = 0x09, kVK_RETURN = 0x0D, kVK_ESCAPE = 0x1B, kVK_END = 0x23,
                     kVK_HOME = 0x24, kVK_LEFT = 0x25, kVK_UP = 0x26, kVK_RIGHT = 0x27, kVK_DOWN = 0x28,
                     kVK_DELETE = 0x2E;

// The editor: a window of controls, addressed by tag and bound to parameters, drawn at a scale of its design
// size. This part is drawing-neutral; the drawing back-ends derive from it. Editor thread only.
class IGraphics {
 public:
  IGraphics(int width, int height, float drawScale = 1.0f) : width_(width), height_(height), drawScale_(drawScale) {}
  virtual ~IGraphics() = default;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Attaches a control, with a tag or kNoTag, to a group ("" for none). When the tag is already in use the
  // control is not attached (and is destroyed) and the result is null.
  IControl* AddEditorControl(std::unique_ptr<IControl> control, int tag = kNoTag, const char* group = "");
  // Removes and destroys the control with the tag; nothing when there is none.
  void RemoveTaggedControl(int tag);
  IControl* ControlWithTag(int tag) const;
  int NControls() const { return static_cast<int>(controls_.size()); }
  IControl* ControlAt(int i) const { return controls_[static_cast<std::size_t>(i)].get(); }

  // Shows a normalised value on every control bound to the parameter.
  void ShowParamValue(int paramIdx, double normalized);

  // Input as a window delivers it, in layout units of the design size (the window divides device pixels by the
  // draw scale). Editor thread.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& mod);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // True when the editor or one of its controls used the key; otherwise the window hands it back to the host.
  bool OnKeyDown(float x, float y, const IKeyPress& key);

  // One frame step (60 a second, from whoever owns the window or a test): animations advance by the given
  // frame time. True when something needs drawing.
  bool OnFrame(double seconds);
  // Draws every visible control that intersects area, in stacking order, and clears their dirty marks.
  void Draw(IDrawContext& context, const IRECT& area);
  // The union of the bounds of the controls marked for redraw (empty when none).
  IRECT DirtyArea() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 1.0 draws the design size.
  float DrawScale() const { return drawScale_; }
  // Sets the design size and the draw scale.
  virtual void ResizeEditor(int width, int height, float drawScale) {
    width_ = width;
    height_ = height;
    drawScale_ = drawScale;
  }

 private:
  std::vector<std::unique_ptr<IControl>> controls_;
  int width_;
  int height_;
  float drawScale_;
};

}  // namespace platform
