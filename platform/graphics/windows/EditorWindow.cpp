#include "platform/graphics/windows/EditorWindow.h"

#include <cmath>

#include "platform/graphics/IGraphics.h"

namespace platform {

// As IGraphics::ResizeEditorAndHostWindow asks the host for it.
int EditorPixelWidth(const IGraphics& editor) {
  return static_cast<int>(std::lround(static_cast<double>(editor.Width()) * static_cast<double>(editor.DrawScale())));
}

int EditorPixelHeight(const IGraphics& editor) {
  return static_cast<int>(std::lround(static_cast<double>(editor.Height()) * static_cast<double>(editor.DrawScale())));
}

}  // namespace platform
