#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/IDrawContext.h"
#include "platform/graphics/drawing/DrawSurface.h"

namespace platform {

class EditorResources;

// Headless drawing: an image of (width x scale, height x scale) device pixels, rounded up, that starts
// transparent. Editor thread.
class ImageSurface : public IDrawSurface {
 public:
  // Null where this system has no drawing backend yet.
  static std::unique_ptr<ImageSurface> Create(int width, int height, float scale);

  // Fills the whole image with the colour.
  virtual void Clear(const IColor& color) = 0;
  // Draws with paint in layout units at the image's scale; text takes its fonts from resources (none: no text).
  virtual void Draw(const std::function<void(IDrawContext&)>& paint, const EditorResources* resources) = 0;
  // The size of a text as Draw would draw it, in layout units (for the editor's textMeasurer).
  virtual IRECT MeasureText(const TextStyle& style, std::string_view text, const EditorResources* resources) = 0;
  // One device pixel, alpha not premultiplied; transparent outside the image.
  virtual IColor PixelAt(int x, int y) const = 0;
  // False when the file cannot be written.
  virtual bool WritePng(const std::string& path) const = 0;
};

}  // namespace platform
