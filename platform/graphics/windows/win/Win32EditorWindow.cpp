// The editor's window on Windows: a Win32 child window drawn with GDI+ comes with its own change. Until then
// no window opens, and the editor opens without one.

#include "platform/graphics/windows/EditorWindow.h"

namespace platform {

std::unique_ptr<IEditorWindow> IEditorWindow::Open(void*, IGraphics&, EditorKeys) { return nullptr; }

}  // namespace platform
