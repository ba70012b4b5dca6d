#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/IControl.h"

namespace platform {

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
