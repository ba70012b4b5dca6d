#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/IControl.h"

namespace platform {

// A control that groups others: its children are ordinary controls of the editor (attached after it, so they
// lie over it), made its children by AttachChild. The editor owns them; a removed child leaves the list, and
// removing the container removes its children too. Hiding or disabling the container does the same to them.
class IContainerBase : public IControl {
 public:
  explicit IContainerBase(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr)
      : IControl(bounds, paramIdx, std::move(action)) {}

  // IGraphics::AttachChild on this container's editor; null before the container is attached or when the tag
  // is in use.
  IControl* AttachChild(std::unique_ptr<IControl> control, int tag = kNoTag, const char* group = "");
  int NChildren() const { return static_cast<int>(children_.size()); }
  IControl* GetChild(int i) const { return children_[static_cast<std::size_t>(i)]; }

  void Hide(bool hide) override;
  void SetDisabled(bool disabled) override;

 private:
  friend class IGraphics;
  std::vector<IControl*> children_;
};

}  // namespace platform
