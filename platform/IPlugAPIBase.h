#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/IPlugProcessor.h"
#include "platform/IPluginBase.h"
#include "platform/IdleTimer.h"
#include "platform/PluginConfig.h"
#include "platform/graphics/IGraphics.h"

namespace platform {

// The one plug-in base a product derives from: parameters and presets, the processor, the idle timer and the
// editor hooks. Each format's glue wraps an object of it and sets what the format decides (API name,
// connected channels, host tempo).
class IPlugAPIBase : public IPluginBase, public IPlugProcessor {
 public:
  IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAPIBase() override;

  // Runs on every idle-timer tick, on the thread that created the plug-in.
  virtual void HandleIdleTick();

  IdleTimer& Timer() { return idleTimer_; }
  const InstanceInfo& Info() const { return info_; }

  // The format's name as the editor's version line shows it ("VST3", "VST2", "AAX").
  const std::string& ApiName() const { return apiName_; }
  void SetApiName(std::string name) { apiName_ = std::move(name); }

  // Installed by the product's constructor: make a new editor, and lay out its controls.
  std::function<std::unique_ptr<IGraphics>()> editorFactory;
  std::function<void(IGraphics&)> editorLayout;

 protected:
  // One idle-timer tick.
  void OnIdleTimerTick();

 private:
  InstanceInfo info_;
  std::string apiName_;
  IdleTimer idleTimer_;
};

}  // namespace platform
