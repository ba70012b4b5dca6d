/*
 * Answers editor-layout questions by building a fresh plug-in instance, opening its editor,
 * reading control or popup-menu bounds, and closing the editor before the instance is destroyed.
 * Because each query uses its own instance, no editor state carries from one call to the next, and
 * an editor that fails to open yields an empty rectangle. The slot helpers read or delete a user
 * preset file by its slot number.
 */
#include "tests/tools/oxlen-editor/EditorLayoutQuery.h"

#include <memory>

#include "platform/graphics/IGraphics.h"
#include "plugin/Oxlen.h"
#include "presets/UserPresetFiles.h"

namespace editor_test {

platform::IRECT ControlOfParam(int paramIdx) {
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance({}));
  platform::IGraphics* editor = plugin->OpenEditor();
  platform::IRECT found{};
  for (int i = 0; editor != nullptr && i < editor->NControls(); ++i) {
    const platform::IControl* control = editor->ControlAt(i);
    // Several controls may share one parameter; the largest by area wins, and a tie keeps the
    // first found.
    if (control->ParamIdx() == paramIdx && control->Bounds().W() * control->Bounds().H() > found.W() * found.H()) {
      found = control->Bounds();
    }
  }
  plugin->CloseEditor();
  return found;
}

platform::IRECT OverwriteMenuItemOfSlot(int slot) {
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance({}));
  platform::IGraphics* editor = plugin->OpenEditor();
  if (editor == nullptr) return {};
  // The bar's buttons act when their click splash ends, a tenth of a second on the editor's clock.
  const auto click = [&](float x, float y) {
    editor->OnMouseDown(x, y, platform::IMouseMod{});
    editor->OnMouseUp(x, y, platform::IMouseMod{});
    // Twelve frames of a sixtieth of a second make 0.2 s, past the splash.
    for (int frame = 0; frame < 12; ++frame) editor->OnFrame(1.0 / 60.0);
  };
  click(kPresetSaveX, kPresetBarY);
  click(kPresetNameX, kPresetBarY);
  const platform::IRECT item = editor->PopupMenuOpen() ? editor->PopupMenuItemBounds(slot) : platform::IRECT{};
  plugin->CloseEditor();
  return item;
}

std::string UserPresetFileText(int slot) { return oxlen::ReadTextFile(oxlen::UserPresetPath(slot)); }

void RemoveUserPresetFile(int slot) { oxlen::DeleteFileIfExists(oxlen::UserPresetPath(slot)); }

platform::IRECT ControlWithTag(int tag) {
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance({}));
  platform::IGraphics* editor = plugin->OpenEditor();
  platform::IRECT bounds{};
  if (editor != nullptr && editor->ControlWithTag(tag) != nullptr) bounds = editor->ControlWithTag(tag)->Bounds();
  plugin->CloseEditor();
  return bounds;
}

}  // namespace editor_test
