#pragma once

#include "platform/graphics/GraphicsTypes.h"

namespace platform {

class IGraphics;

// Where an editor's frames are drawn: device pixels at a draw scale, from a window or an image. This and the
// window's input entry points (IGraphics) are all a system's window needs from the drawing side. Editor thread.
class IDrawSurface {
 public:
  virtual ~IDrawSurface() = default;

  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;
  // Device pixels per layout unit.
  virtual float Scale() const = 0;
  // One frame: the editor's controls that meet area (layout units), drawn clipped to it at the surface's scale.
  virtual void DrawEditor(IGraphics& editor, const IRECT& area) = 0;
};

}  // namespace platform
