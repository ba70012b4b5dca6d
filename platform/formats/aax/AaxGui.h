#pragma once

#include "platform/IPlugAPIBase.h"
#include "platform/formats/aax/AaxEffect.h"
#include "platform/formats/aax/AaxInterfaces.h"
#include "platform/formats/aax/AaxModule.h"

namespace platform::aax {

// The GUI object of one instance, through which the host opens and closes the plug-in's editor: its contents
// are the editor in the host's parent window, pumped from the host's TimerWakeup (events, frames and the idle
// timer's tick). While they exist the GUI is the editor's host side: edits go to the host's automation through
// the effect, size requests to the view container. Editor thread.
class AaxGui final : public AaxHostedObject<IAaxEffectGui>, private IEditorHost {
 public:
  ~AaxGui() override;

  // effect: an effect-parameters object of this module; the GUI holds a reference to it until destroyed.
  AAX_Result Initialize(IAaxEffectParameters* effect) override;
  AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) override;
  AAX_Result CreateViewContents(void* parentWindow) override;
  AAX_Result DeleteViewContents() override;
  AAX_Result TimerWakeup() override;
  AAX_Result SetViewContainer(IAaxViewContainer* container) override;

 private:
  void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) override;
  bool ResizeHostWindow(int pixelWidth, int pixelHeight) override;

  AaxEffect* effect_ = nullptr;
  IAaxViewContainer* container_ = nullptr;
};

}  // namespace platform::aax
