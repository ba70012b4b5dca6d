#include "platform/IPlugAPIBase.h"

namespace platform {

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config)
    : IPluginBase(config), IPlugProcessor(config), info_(info), idleTimer_([this] { OnIdleTimerTick(); }) {
  idleTimer_.Start();
}

IPlugAPIBase::~IPlugAPIBase() { idleTimer_.Stop(); }

void IPlugAPIBase::HandleIdleTick() {}

void IPlugAPIBase::OnIdleTimerTick() { HandleIdleTick(); }

}  // namespace platform
