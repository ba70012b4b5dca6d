#pragma once

#include <atomic>

#include "platform/formats/aax/AaxEffect.h"
#include "platform/formats/aax/AaxInterfaces.h"

namespace platform::aax {

// The GUI object of one instance, through which the host opens and closes the plug-in's editor. Editor thread.
class AaxGui final : public IAaxEffectGui {
 public:
  AaxGui();
  ~AaxGui();

  std::int32_t AddRef() override;
  std::int32_t Release() override;

  // effect: an effect-parameters object of this module; the GUI holds a reference to it until destroyed.
  AAX_Result Initialize(IAaxEffectParameters* effect) override;
  AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) override;
  AAX_Result CreateViewContents(void* parentWindow) override;
  AAX_Result DeleteViewContents() override;
  AAX_Result TimerWakeup() override;

 private:
  std::atomic<std::int32_t> references_{1};
  AaxEffect* effect_ = nullptr;
};

}  // namespace platform::aax
