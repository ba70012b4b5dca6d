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

// Input and drawing: entry points to be filled in with the controls' behaviour.
void IGraphics::OnMouseDown(float, float, const IMouseMod&) {}
void IGraphics::OnMouseUp(float, float, const IMouseMod&) {}
void IGraphics::OnMouseDrag(float, float, float, float, const IMouseMod&) {}
void IGraphics::OnMouseOver(float, float, const IMouseMod&) {}
void IGraphics::OnMouseDblClick(float, float, const IMouseMod&) {}
void IGraphics::OnMouseWheel(float, float, const IMouseMod&, float) {}
bool IGraphics::OnKeyDown(float, float, const IKeyPress&) { return false; }
bool IGraphics::OnFrame(double) { return !DirtyArea().Empty(); }

void IGraphics::Draw(IDrawContext& context, const IRECT& area) {
  for (const auto& control : controls_) {
    if (!control->Bounds().Intersects(area)) continue;
    control->DrawControl(context);
    control->SetDirty(false);
  }
}

IRECT IGraphics::DirtyArea() const {
  IRECT area;
  for (const auto& control : controls_) {
    if (control->IsDirty()) area = area.Union(control->Bounds());
  }
  return area;
}

}  // namespace platform
