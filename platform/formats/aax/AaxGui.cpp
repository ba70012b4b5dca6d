/*
 * Connects the host's GUI object to one effect-parameters object of this module and to the plug-in
 * editor behind it. Initialize takes a reference on the effect. CreateViewContents makes this GUI
 * the editor's host and opens the editor, and DeleteViewContents closes it and clears that link.
 * The destructor does both and then releases the reference.
 */
#include "platform/formats/aax/AaxGui.h"

namespace platform::aax {

AaxGui::~AaxGui() {
  if (effect_ != nullptr) {
    DeleteViewContents();
    effect_->Release();
  }
}

AAX_Result AaxGui::Initialize(IAaxEffectParameters* effect) {
  // Only this module's AaxEffect is accepted, because the GUI needs its plug-in and its
  // TellHostOfEdit.
  auto* ours = dynamic_cast<AaxEffect*>(effect);
  if (ours == nullptr) return AAX_ERROR_NULL_OBJECT;
  // On a second Initialize, the old effect's editor is closed before its reference is dropped, so
  // its plug-in no longer points at this GUI.
  if (effect_ != nullptr) {
    DeleteViewContents();
    effect_->Release();
  }
  ours->AddRef();
  effect_ = ours;
  return AAX_SUCCESS;
}

AAX_Result AaxGui::GetViewSize(std::int32_t* width, std::int32_t* height) {
  if (effect_ == nullptr || width == nullptr || height == nullptr) return AAX_ERROR_NULL_OBJECT;
  int w = 0;
  int h = 0;
  effect_->Plugin().EditorPixelSize(w, h);
  *width = w;
  *height = h;
  return AAX_SUCCESS;
}

// Without a parent window the editor opens without one (a host that draws it elsewhere, or a test).
AAX_Result AaxGui::CreateViewContents(void* parentWindow) {
  if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
  IPlugAPIBase& plugin = effect_->Plugin();
  if (plugin.Editor() != nullptr) return AaxErrorInvalidArgument;  // one editor per instance
  // The GUI is linked as editor host before the editor opens, so that opening can already send
  // edits and size requests here. If opening fails, the link is cleared again.
  plugin.SetEditorHost(this, EditorKeys::FromWindow);
  if (plugin.OpenEditor(parentWindow) != nullptr) return AAX_SUCCESS;
  plugin.SetEditorHost(nullptr);
  return AaxErrorNotImplemented;
}

AAX_Result AaxGui::DeleteViewContents() {
  if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
  IPlugAPIBase& plugin = effect_->Plugin();
  if (plugin.Editor() == nullptr) return AAX_SUCCESS;
  plugin.CloseEditor();
  plugin.SetEditorHost(nullptr);
  return AAX_SUCCESS;
}

AAX_Result AaxGui::SetViewContainer(IAaxViewContainer* container) {
  container_ = container;
  return AAX_SUCCESS;
}

AAX_Result AaxGui::TimerWakeup() {
  if (effect_ == nullptr) return AAX_ERROR_NULL_OBJECT;
  // While the editor is open, the host's idle call drives the editor. Otherwise it goes to the
  // effect's own TimerWakeup.
  if (effect_->Plugin().Editor() != nullptr) {
    effect_->Plugin().EditorIdle();
    return AAX_SUCCESS;
  }
  return effect_->TimerWakeup();
}

void AaxGui::InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) {
  if (effect_ != nullptr) effect_->TellHostOfEdit(step, paramIdx, normalized);
}

bool AaxGui::ResizeHostWindow(int pixelWidth, int pixelHeight) {
  // Fails when no container is set, when the host cleared it with null, or when the host refuses
  // the size.
  return container_ != nullptr && container_->SetViewSize(pixelWidth, pixelHeight) == AAX_SUCCESS;
}

}  // namespace platform::aax
