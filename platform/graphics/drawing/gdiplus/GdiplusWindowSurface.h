#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/drawing/DrawSurface.h"
#include "platform/graphics/drawing/gdiplus/GdiplusSession.h"

namespace Gdiplus {
class Bitmap;
}

namespace platform {

// A window's drawing, double-buffered: frames are drawn with GDI+ into a back buffer of the window's pixel size,
// and only whole frames reach the window, copied to its device context when it paints, so that the user never
// sees a frame half drawn. Editor thread.
class GdiplusWindowSurface final : public IDrawSurface {
 public:
  GdiplusWindowSurface(int pixelWidth, int pixelHeight, float scale);
  ~GdiplusWindowSurface() override;
  GdiplusWindowSurface(const GdiplusWindowSurface&) = delete;
  GdiplusWindowSurface& operator=(const GdiplusWindowSurface&) = delete;

  // False when GDI+ or the back buffer could not be made.
  bool Ok() const { return bitmap_ != nullptr; }

  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }
  float Scale() const override { return scale_; }
  // Into the back buffer: the area is cleared, then the editor's controls that meet it are drawn.
  void DrawEditor(IGraphics& editor, const IRECT& area) override;
  // Each area as DrawEditor draws it, with one GDI+ Graphics for them all.
  void DrawEditorAreas(IGraphics& editor, std::span<const IRECT> pixelAreas) override;

  // The back buffer's pixels inside the device rectangle (left, top, right, bottom) to the device context (an
  // HDC), at the same place; opaque, as a window shows them.
  void Present(void* deviceContext, int left, int top, int right, int bottom) const;
  // A new pixel size or scale: the back buffer starts empty.
  void Resize(int pixelWidth, int pixelHeight, float scale);

 private:
  GdiplusSession session_;  // first in, last out
  int width_ = 0;
  int height_ = 0;
  float scale_ = 1.0f;
  std::vector<std::uint32_t> pixels_;
  // Empties the area's whole device pixels of the last frame.
  void EmptyPixels(const IRECT& area);

  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

}  // namespace platform
