/*
 * Hands child attachment on to the editor, and passes the container's hidden and disabled states
 * on to every child it lists.
 */
#include "platform/graphics/controls/IContainerBase.h"

#include "platform/graphics/IGraphics.h"

namespace platform {

IControl* IContainerBase::AttachChild(std::unique_ptr<IControl> control, int tag, const char* group) {
  return GetUI() != nullptr ? GetUI()->AttachChild(*this, std::move(control), tag, group) : nullptr;
}

void IContainerBase::Hide(bool hide) {
  IControl::Hide(hide);
  // The container's own flag is set first, then each child gets the same flag.
  for (IControl* child : children_) child->Hide(hide);
}

void IContainerBase::SetDisabled(bool disabled) {
  IControl::SetDisabled(disabled);
  for (IControl* child : children_) child->SetDisabled(disabled);
}

}  // namespace platform
