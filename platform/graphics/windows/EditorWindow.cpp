/*
 * Reads the editor's pixel size through IGraphics::PixelSize, which fills in both sides at once;
 * each function returns one side.
 */
#include "platform/graphics/windows/EditorWindow.h"

#include "platform/graphics/IGraphics.h"

namespace platform {

int EditorPixelWidth(const IGraphics& editor) {
  int width = 0;
  int height = 0;
  editor.PixelSize(width, height);
  return width;
}

int EditorPixelHeight(const IGraphics& editor) {
  int width = 0;
  int height = 0;
  editor.PixelSize(width, height);
  return height;
}

}  // namespace platform
