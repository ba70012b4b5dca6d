#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"

namespace platform {

// A plug-in with one parameter ("Gain", -10 to 10) and an editor of 200 x 100 that may grow to 600 x 300 (never
// below 200 x 100), opening at openScale. A test installs an editorLayout when it needs controls.
class SizedPlugin : public IPlugAPIBase {
 public:
  static PluginConfig Config() {
    PluginConfig config;
    config.paramCount = 1;
    config.presetCount = 1;
    config.channelIOs = "2-2";
    config.hasEditor = true;
    config.editorWidth = 200;
    config.editorHeight = 100;
    config.minEditorWidth = 200;
    config.minEditorHeight = 100;
    config.maxEditorWidth = 600;
    config.maxEditorHeight = 300;
    return config;
  }
  SizedPlugin() : IPlugAPIBase(InstanceInfo{}, Config()) {
    ParamAt(0)->InitDoubleParam("Gain", 0, -10, 10, 0.1);
    editorFactory = [this] { return std::make_unique<IGraphics>(200, 100, openScale); };
  }
  void HandleIdleTick() override { ++ticks; }
  void ProcessAudioBlock(const double* const*, double* const*, int) override {}
  void ResetEngine() override {}

  float openScale = 1.0f;
  int ticks = 0;
};

// The host side: what the editor asked of it.
class RecordingHost : public IEditorHost {
 public:
  void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) override {
    edits.push_back({step, paramIdx, normalized});
  }
  bool ResizeHostWindow(int width, int height) override {
    sizes.emplace_back(width, height);
    return true;
  }
  struct Edit {
    ParamEditStep step;
    int paramIdx;
    double normalized;
  };
  std::vector<Edit> edits;
  std::vector<std::pair<int, int>> sizes;
};

// A control that records the texts its text entries end with, and whether its editor was still the plug-in's
// open one with its window when each came.
class EntryControl : public IControl {
 public:
  EntryControl(const IRECT& bounds, std::vector<std::string>& entered, bool& editorWhole)
      : IControl(bounds), entered_(entered), editorWhole_(editorWhole) {}
  void OnTextEntered(std::string_view text, int) override {
    entered_.emplace_back(text);
    const IPlugAPIBase* plugin = GetUI() != nullptr ? GetUI()->OwningPlugin() : nullptr;
    editorWhole_ = plugin != nullptr && plugin->Editor() == GetUI() && plugin->EditorWindow() != nullptr;
  }
  void DrawControl(IDrawContext&) override {}

 private:
  std::vector<std::string>& entered_;
  bool& editorWhole_;
};

}  // namespace platform
