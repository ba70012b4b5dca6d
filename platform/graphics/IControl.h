#pragma once

#include <string>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/IDrawContext.h"

namespace platform {

inline constexpr int kNoParameter = -1;
inline constexpr int kNoTag = -1;

// One control of the editor. It may be bound to a parameter, whose value it shows in normalised form, and may
// carry a tag by which code other than the layout addresses it. Editor thread only; the editor owns it once
// attached.
class IControl {
 public:
  explicit IControl(int paramIdx = kNoParameter) : paramIdx_(paramIdx) {}
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  int ParamIdx() const { return paramIdx_; }
  // Where the control lies, in layout units.
  const IRECT& Bounds() const { return bounds_; }
  void SetBounds(const IRECT& bounds) { bounds_ = bounds; }
  // Draws the control; nothing by default.
  virtual void DrawControl(IDrawContext& context) { (void)context; }
  int Tag() const { return tag_; }
  const std::string& Group() const { return group_; }

  // The parameter value shown, 0 to 1.
  double Value() const { return value_; }
  // Shows a value of the bound parameter (0 to 1) and marks the control for redraw.
  virtual void SetValueFromDelegate(double normalized) {
    value_ = normalized;
    dirty_ = true;
  }

  // Data sent to this control by its tag (SendMessageToControl). The data lives only during the call.
  virtual void OnControlMessage(int messageKind, int dataSize, const void* data) {
    (void)messageKind;
    (void)dataSize;
    (void)data;
  }

  bool IsDirty() const { return dirty_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }

 private:
  friend class IGraphics;
  int paramIdx_;
  IRECT bounds_{};
  int tag_ = kNoTag;
  std::string group_;
  double value_ = 0.0;
  bool dirty_ = true;
};

}  // namespace platform
