#include "platform/graphics/IGraphics.h"

#include <algorithm>

namespace platform {

IControl* IGraphics::AddEditorControl(std::unique_ptr<IControl> control, int tag, const char* group) {
  if (!control || (tag != kNoTag && ControlWithTag(tag) != nullptr)) return nullptr;
  control->tag_ = tag;
  control->group_ = group != nullptr ? group : "";
  controls_.push_back(std::move(control));
  return controls_.back().get();
}

void IGraphics::RemoveTaggedControl(int tag) {
  if (tag == kNoTag) return;
  const auto it = std::find_if(controls_.begin(), controls_.end(), [tag](const auto& c) { return c->Tag() == tag; });
  if (it != controls_.end()) controls_.erase(it);
}

IControl* IGraphics::ControlWithTag(int tag) const {
  if (tag == kNoTag) return nullptr;
  for (const auto& control : controls_) {
    if (control->Tag() == tag) return control.get();
  }
  return nullptr;
}

void IGraphics::ShowParamValue(int paramIdx, double normalized) {
  for (const auto& control : controls_) {
    if (control->ParamIdx() == paramIdx) control->SetValueFromDelegate(normalized);
  }
}

}  // namespace platform
