#pragma once

#include <span>

#include "platform/graphics/GraphicsTypes.h"

namespace platform {

// A device-pixel area in layout units at the scale.
inline IRECT LayoutAreaOf(const IRECT& pixels, float scale) {
  return {pixels.L / scale, pixels.T / scale, pixels.R / scale, pixels.B / scale};
}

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
  // The editor's controls that meet area (layout units), drawn clipped to it at the surface's scale.
  virtual void DrawEditor(IGraphics& editor, const IRECT& area) = 0;
  // One frame: each area, in whole device pixels as IGraphics::TakeDirtyPixelAreas gives them, drawn as DrawEditor
  // draws it, with the drawing set up once for them all.
  virtual void DrawEditorAreas(IGraphics& editor, std::span<const IRECT> pixelAreas) {
    for (const IRECT& pixels : pixelAreas) DrawEditor(editor, LayoutAreaOf(pixels, Scale()));
  }
};

}  // namespace platform
