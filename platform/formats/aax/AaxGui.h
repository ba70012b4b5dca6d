#pragma once

#include "platform/formats/aax/AaxEffect.h"
#include "platform/formats/aax/AaxInterfaces.h"
#include "platform/formats/aax/AaxModule.h"

namespace platform::aax {

// The GUI object of one instance, through which the host opens and closes the plug-in's editor. Editor thread.
class AaxGui final : public AaxHostedObject<IAaxEffectGui> {
 public:
  ~AaxGui() override;

  // effect: an effect-parameters object of this module; the GUI holds a reference to it until destroyed.
  AAX_Result Initialize(IAaxEffectParameters* effect) override;
  AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) override;
  AAX_Result CreateViewContents(void* parentWindow) override;
  AAX_Result DeleteViewContents() override;
  AAX_Result TimerWakeup() override;

 private:
  AaxEffect* effect_ = nullptr;
};

}  // namespace platform::aax
