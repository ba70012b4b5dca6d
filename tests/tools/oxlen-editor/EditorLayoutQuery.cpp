#include "tests/tools/oxlen-editor/EditorLayoutQuery.h"

#include <memory>

#include "core/Oxlen.h"
#include "platform/graphics/IGraphics.h"

namespace editor_test {

platform::IRECT ControlOfParam(int paramIdx) {
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance({}));
  platform::IGraphics* editor = plugin->OpenEditor();
  platform::IRECT found{};
  for (int i = 0; editor != nullptr && i < editor->NControls(); ++i) {
    const platform::IControl* control = editor->ControlAt(i);
    if (control->ParamIdx() == paramIdx && control->Bounds().W() * control->Bounds().H() > found.W() * found.H()) {
      found = control->Bounds();
    }
  }
  plugin->CloseEditor();
  return found;
}

}  // namespace editor_test
