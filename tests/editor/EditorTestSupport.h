#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/Controls.h"
#include "plugin/Oxlen.h"

namespace oxlen::editortest {

// Texts measured at 6 units a character and one text size high, so that bounds fitted to a text can be
// worked out by hand.
inline platform::IRECT MeasureSixPerCharacter(const platform::TextStyle& style, std::string_view text) {
  return {0.0f, 0.0f, 6.0f * static_cast<float>(text.size()), style.size};
}

// The controls the layout attached, in their order: the editor's list without the children that containers
// attach for themselves (the preset bar's), which follow their container.
inline std::vector<platform::IControl*> LayoutControls(const platform::IGraphics& editor) {
  std::vector<platform::IControl*> controls;
  for (int i = 0; i < editor.NControls(); ++i) {
    if (editor.ControlAt(i)->Parent() == nullptr) controls.push_back(editor.ControlAt(i));
  }
  return controls;
}

struct HostEdit {
  platform::ParamEditStep step;
  int paramIdx;
  bool operator==(const HostEdit&) const = default;
};

// A plug-in object whose editor is opened as the format glue opens it (its own editor functions, then a
// refresh), headless, with this object as the host's side of the editor. Every edit the host hears of is
// written down, every window size the editor asks the host for, and every page the editor opens.
class PluginWithEditor : private platform::IEditorHost {
 public:
  PluginWithEditor() : plugin(std::make_unique<Oxlen>(platform::InstanceInfo{})) {
    plugin->SetEditorHost(this);
    // The installed factory, with a text measure of known widths and a recorder in place of the browser.
    auto factory = plugin->editorFactory;
    plugin->editorFactory = [this, factory] {
      std::unique_ptr<platform::IGraphics> made = factory();
      made->textMeasurer = &MeasureSixPerCharacter;
      made->webPageOpener = [this, raw = made.get()](const char* url) {
        openedPages.push_back({raw, url});
        return true;
      };
      return made;
    };
  }

  platform::IGraphics& Open() {
    editor = plugin->OpenEditor();
    EXPECT_NE(editor, nullptr);
    return *editor;
  }
  void Close() {
    plugin->CloseEditor();
    editor = nullptr;
  }

  // The control the layout attached #n (the background picture is #0).
  template <typename Control = platform::IControl>
  Control& At(int n) const {
    auto* control = dynamic_cast<Control*>(LayoutControls(*editor).at(static_cast<std::size_t>(n)));
    EXPECT_NE(control, nullptr) << "control #" << n;
    return *control;
  }
  double Value(int paramIdx) const { return plugin->ParamAt(paramIdx)->Value(); }
  double Normalized(int paramIdx, double value) const { return plugin->ParamAt(paramIdx)->ToNormalized(value); }

  void Click(float x, float y) {
    editor->OnMouseDown(x, y, platform::IMouseMod{});
    editor->OnMouseUp(x, y, platform::IMouseMod{});
  }
  // One frame step of 1/60 s, as the window gives them.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) editor->OnFrame(1.0 / 60.0);
  }

  struct OpenedPage {
    const platform::IGraphics* editor;
    std::string url;
  };

  std::unique_ptr<Oxlen> plugin;
  platform::IGraphics* editor = nullptr;
  std::vector<HostEdit> hostEdits;
  std::vector<OpenedPage> openedPages;
  std::vector<std::pair<int, int>> hostWindowSizes;  // pixels

 private:
  void InformHostOfParamEdit(platform::ParamEditStep step, int paramIdx, double) override {
    hostEdits.push_back({step, paramIdx});
  }
  bool ResizeHostWindow(int pixelWidth, int pixelHeight) override {
    hostWindowSizes.emplace_back(pixelWidth, pixelHeight);
    return true;
  }
};

}  // namespace oxlen::editortest
