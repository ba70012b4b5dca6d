/*
 * Keeps an editor's drawing in a Cairo ARGB32 image, sized in device pixels from a layout size and
 * scale. Each call that draws or measures makes its own cairo_t and a CairoDrawContext on it, then
 * destroys both, so no drawing state carries over between calls. Pixels are read back
 * unpremultiplied or written out as PNG.
 */
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "platform/graphics/drawing/cairo/CairoDrawContext.h"

namespace platform {
namespace {

class CairoImageSurface final : public ImageSurface {
 public:
  CairoImageSurface(int pixelWidth, int pixelHeight, float scale)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight)), scale_(scale) {}
  ~CairoImageSurface() override { cairo_surface_destroy(surface_); }
  CairoImageSurface(const CairoImageSurface&) = delete;
  CairoImageSurface& operator=(const CairoImageSurface&) = delete;

  // Cairo hands back a surface in an error state rather than null when it cannot make the image;
  // Create drops such surfaces.
  bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }

  int PixelWidth() const override { return cairo_image_surface_get_width(surface_); }
  int PixelHeight() const override { return cairo_image_surface_get_height(surface_); }
  float Scale() const override { return scale_; }

  void DrawEditor(IGraphics& editor, const IRECT& area) override {
    Draw(
        [&](IDrawContext& context) {
          // The clip keeps the editor's drawing inside the area, and PopClip balances it before
          // the context goes.
          context.PushClip(area);
          editor.Draw(context, area);
          context.PopClip();
        },
        FindEditorResources(editor));
  }

  void DrawEditorAreas(IGraphics& editor, std::span<const IRECT> pixelAreas) override {
    platform::DrawEditorAreas(surface_, scale_, editor, pixelAreas);
  }

  void Clear(const IColor& color) override {
    cairo_t* cairo = cairo_create(surface_);
    // SOURCE replaces each pixel, alpha included, so a transparent colour clears the image instead
    // of blending over it.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cairo, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
  }

  void Draw(const std::function<void(IDrawContext&)>& paint, const EditorResources* resources) override {
    cairo_t* cairo = cairo_create(surface_);
    {
      // The context's scope closes before cairo_destroy, so its destructor still restores the
      // cairo_t it was given.
      CairoDrawContext context(cairo, scale_, resources);
      paint(context);
    }
    cairo_destroy(cairo);
    // The flush comes after drawing so that direct reads of the pixel data, as in PixelAt, see the
    // finished image.
    cairo_surface_flush(surface_);
  }

  IRECT MeasureText(const TextStyle& style, std::string_view text, const EditorResources* resources) override {
    cairo_t* cairo = cairo_create(surface_);
    IRECT size;
    {
      CairoDrawContext context(cairo, scale_, resources);
      size = context.MeasureText(style, text);
    }
    cairo_destroy(cairo);
    return size;
  }

  IColor PixelAt(int x, int y) const override {
    if (x < 0 || y < 0 || x >= PixelWidth() || y >= PixelHeight()) return kTransparent;
    // Each ARGB32 pixel is a native-endian 32-bit word with premultiplied colour, read by memcpy.
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t word = 0;
    std::memcpy(&word, row + 4 * x, sizeof word);
    const int a = static_cast<int>(word >> 24);
    if (a == 0) return kTransparent;
    // Rounded to nearest: alpha 128 with a stored red of 64 gives (64*255+64)/128 = 128.
    const auto unpremultiplied = [a](std::uint32_t c) { return static_cast<int>((c * 255 + a / 2) / a); };
    return {a, unpremultiplied((word >> 16) & 0xFF), unpremultiplied((word >> 8) & 0xFF), unpremultiplied(word & 0xFF)};
  }

  bool WritePng(const std::string& path) const override {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

 private:
  cairo_surface_t* surface_;
  float scale_;
};

}  // namespace

std::unique_ptr<ImageSurface> ImageSurface::Create(int width, int height, float scale) {
  if (width < 1 || height < 1 || !std::isfinite(scale) || scale <= 0.0f) return nullptr;
  const auto pixels = [scale](int size) {
    // Rounded up, less 1e-9 so a product that lands a hair above a whole number adds no pixel: 3
    // at 1.25 gives 3.75, so 4 pixels.
    return static_cast<int>(std::ceil(static_cast<double>(size) * static_cast<double>(scale) - 1e-9));
  };
  auto surface = std::make_unique<CairoImageSurface>(pixels(width), pixels(height), scale);
  if (!surface->Ok()) return nullptr;
  return surface;
}

}  // namespace platform
