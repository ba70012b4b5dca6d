#pragma once

#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/IPopupMenu.h"

namespace oxlen {

class Oxlen;

// The size-reset button: the editor returns to its design size at scale 1 (the host's window follows) and
// "Plugin Scale" becomes 1, stored without telling the host or refreshing the controls.
void ResetEditorSize(Oxlen& plugin, platform::IGraphics& editor, platform::IControl* caller);

// The information button: shows the module's one information menu where the button was clicked. Built on the
// first click in the process and kept until the module unloads, shared by every plug-in object and editor.
void ShowInfoMenu(platform::IControl* caller);

// The information menu's selection: an item is recognised by its text, and its page is opened through the
// editor that showed the menu this time. "-- INFO --" and a dismissed menu open nothing.
void HandleInfoMenuSelection(platform::IPopupMenu* menu);

}  // namespace oxlen
