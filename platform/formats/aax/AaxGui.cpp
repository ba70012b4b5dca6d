#include "platform/formats/aax/AaxGui.h"


namespace platform::aax {

AaxGui::~AaxGui() {
  if (effect_ != nullptr) {
    effect_->Plugin().CloseEditor();
    effect_->Release();
  }
}

AAX_Result AaxGui::Initialize(IAaxEffectParameters* effect) {
  auto* ours = dynamic_cast<AaxEffect*>(effect);
  if (ours == nullptr) return AAX_ERROR_NULL_OBJECT;
  if (effect_ != nullptr) effect_->Release();
  ours->AddRef();
  effect_ = ours;
  return AAX_SUCCESS;
}

AAX_Result AaxGui::GetViewSize(std::int32_t* width, std::int32_t* height) {
  if (effect_ == nullptr || width == nullptr || height == nullptr) return AAX_ERROR_NULL_OBJECT;
  *width = effect_->Plugin().EditorWidth();
  *height = effect_->Plugin().EditorHeight();
  return AAX_SUCCESS;
}

AAX_Result AaxGui::CreateViewContents(void*) {
  if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
  return effect_->Plugin().OpenEditor() != nullptr ? AAX_SUCCESS : AaxErrorNotImplemented;
}

AAX_Result AaxGui::DeleteViewContents() {
  if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
  effect_->Plugin().CloseEditor();
  return AAX_SUCCESS;
}

AAX_Result AaxGui::TimerWakeup() {
  if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
  return effect_->TimerWakeup();
}

}  // namespace platform::aax
