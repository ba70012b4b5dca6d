/*
 * Implements the editor's size-reset and information-menu buttons. The menu is one function-local
 * static popup filled from a fixed item table. After a selection, HandleInfoMenuSelection maps the
 * chosen text back to its page through that same table.
 */
#include "editor/EditorActions.h"

#include <array>
#include <optional>
#include <string_view>

#include "editor/Editor.h"
#include "editor/WebLinks.h"
#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

struct InfoMenuItem {
  const char* text;
  std::optional<WebLink> page;  // none for the heading
};

constexpr const char* kInfoMenuTitle = " ";
constexpr std::array<InfoMenuItem, 4> kInfoMenuItems{{
    {"-- INFO --", std::nullopt},
    {"Product page", WebLink::ProductPage},
    {"Manual", WebLink::Manual},
    {"Read about Ukraine", WebLink::AboutUkraine},
}};

}  // namespace

void ResetEditorSize(Oxlen& plugin, platform::IGraphics& editor, platform::IControl* caller) {
  platform::SplashClickAction(caller);
  editor.ResizeEditorAndHostWindow(kEditorWidth, kEditorHeight, 1.0f);
  // Plugin Scale ranges from 1 to 2, so the clamp returns 1.
  plugin.StoreParamValue(PluginScale, plugin.ParamAt(PluginScale)->ClampToParamRange(1.0));
}

void ShowInfoMenu(platform::IControl* caller) {
  if (caller == nullptr || caller->GetUI() == nullptr) return;
  platform::SplashClickAction(caller);
  // C++ initialises a function-local static exactly once, even when first reached from several
  // threads.
  static platform::IPopupMenu infoMenu = [] {
    platform::IPopupMenu menu(kInfoMenuTitle);
    for (const InfoMenuItem& item : kInfoMenuItems) menu.AddMenuItem(item.text);
    menu.SetFunction(&HandleInfoMenuSelection);
    return menu;
  }();
  platform::IGraphics& editor = *caller->GetUI();
  const float x = editor.LastMouseDownX();
  const float y = editor.LastMouseDownY();
  // A zero-size rectangle at the click point anchors the menu there.
  editor.ShowPopupMenu(infoMenu, caller, platform::IRECT{x, y, x, y}, 0);
}

void HandleInfoMenuSelection(platform::IPopupMenu* menu) {
  if (menu == nullptr) return;
  const platform::IPopupMenu::Item* chosen = menu->ChosenItem();
  platform::IGraphics* editor = menu->ShownBy();
  if (chosen == nullptr || editor == nullptr) return;
  for (const InfoMenuItem& item : kInfoMenuItems) {
    // The heading is skipped because it has no page, even if its text matches.
    if (!item.page || std::string_view(chosen->text) != item.text) continue;
    editor->OpenURL(WebAddress(*item.page));
    editor->ReleaseEditorMouseCapture();
    return;
  }
}

}  // namespace oxlen
