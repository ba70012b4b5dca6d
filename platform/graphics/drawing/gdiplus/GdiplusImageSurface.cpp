// GDI+ after what it needs, which the lean <windows.h> leaves out.
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "platform/graphics/drawing/gdiplus/GdiplusDrawContext.h"
#include "platform/graphics/drawing/gdiplus/GdiplusSession.h"

namespace platform {
namespace {

// GDI+'s PNG encoder.
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// The image is a GDI+ bitmap over pixels of our own, premultiplied ARGB words as Picture holds them, so that
// reading a pixel never goes through GDI+.
class GdiplusImageSurface final : public ImageSurface {
 public:
  // Allocates the pixels first, then wraps them in a GDI+ bitmap with a row stride of width * 4
  // bytes. If allocation fails or GDI+ did not start, bitmap_ stays null and Ok() is false.
  GdiplusImageSurface(int pixelWidth, int pixelHeight, float scale)
      : width_(pixelWidth), height_(pixelHeight), scale_(scale) {
    if (!AllocatePixels(pixels_, width_, height_) || !session_.Ok()) return;
    // The bitmap only points into pixels_. Members are destroyed in reverse order, so bitmap_ goes
    // before pixels_ and session_.
    bitmap_ = std::make_unique<Gdiplus::Bitmap>(width_, height_, width_ * 4, PixelFormat32bppPARGB,
                                                reinterpret_cast<BYTE*>(pixels_.data()));
    // GDI+ reports a failed construction through its status rather than a null object.
    if (bitmap_->GetLastStatus() != Gdiplus::Ok) bitmap_.reset();
  }
  GdiplusImageSurface(const GdiplusImageSurface&) = delete;
  GdiplusImageSurface& operator=(const GdiplusImageSurface&) = delete;

  bool Ok() const { return bitmap_ != nullptr; }

  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }
  float Scale() const override { return scale_; }

  void DrawEditor(IGraphics& editor, const IRECT& area) override {
    Draw(
        [&](IDrawContext& context) {
          context.PushClip(area);
          editor.Draw(context, area);
          context.PopClip();
        },
        FindEditorResources(editor));
  }

  // Unlike the window surface, the areas are not cleared first, so each area is drawn over what it
  // held.
  void DrawEditorAreas(IGraphics& editor, std::span<const IRECT> pixelAreas) override {
    if (pixelAreas.empty()) return;
    Gdiplus::Graphics graphics(bitmap_.get());
    GdiplusDrawContext context(graphics, scale_, FindEditorResources(editor));
    // Draw clips to each area itself.
    for (const IRECT& pixels : pixelAreas) editor.Draw(context, LayoutAreaOf(pixels, scale_));
  }

  void Clear(const IColor& color) override {
    const auto channel = [](int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); };
    const std::uint32_t a = channel(color.A);
    // Rounds to nearest; for example R = 200 at A = 128 gives (25600 + 127) / 255 = 100.
    const auto premultiplied = [&](int value) { return (channel(value) * a + 127) / 255; };
    const std::uint32_t word =
        a << 24 | premultiplied(color.R) << 16 | premultiplied(color.G) << 8 | premultiplied(color.B);
    // Writes the words straight into the buffer; GDI+ is not involved.
    std::fill(pixels_.begin(), pixels_.end(), word);
  }

  // A new Graphics and context for each call. The context is declared after the Graphics, so it is
  // destroyed first and restores the Graphics state while the Graphics still exists.
  void Draw(const std::function<void(IDrawContext&)>& paint, const EditorResources* resources) override {
    Gdiplus::Graphics graphics(bitmap_.get());
    GdiplusDrawContext context(graphics, scale_, resources);
    paint(context);
  }

  // Needs only a Graphics to measure with, so a 1 x 1 surface is enough for measuring.
  IRECT MeasureText(const TextStyle& style, std::string_view text, const EditorResources* resources) override {
    Gdiplus::Graphics graphics(bitmap_.get());
    GdiplusDrawContext context(graphics, scale_, resources);
    return context.MeasureText(style, text);
  }

  IColor PixelAt(int x, int y) const override {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kTransparent;
    // The index is computed in size_t so that y * width cannot overflow an int.
    const std::uint32_t word = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x];
    const int a = static_cast<int>(word >> 24);
    if (a == 0) return kTransparent;
    // Undoes the premultiplication with rounding, capped at 255; for example c = 100 at a = 128
    // gives (25500 + 64) / 128 = 199, so a round trip may lose one step.
    const auto unpremultiplied = [a](std::uint32_t c) {
      return std::min(255,
                      static_cast<int>((c * 255 + static_cast<std::uint32_t>(a) / 2) / static_cast<std::uint32_t>(a)));
    };
    return {a, unpremultiplied((word >> 16) & 0xFF), unpremultiplied((word >> 8) & 0xFF), unpremultiplied(word & 0xFF)};
  }

  bool WritePng(const std::string& path) const override {
    // The path is converted to UTF-16 for GDI+, and no encoder parameters are passed.
    return bitmap_->Save(WideFromUtf8(path).c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
  }

 private:
  GdiplusSession session_;  // first in, last out: the bitmap goes before GDI+ may stop
  int width_;
  int height_;
  float scale_;
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

}  // namespace

std::unique_ptr<ImageSurface> ImageSurface::Create(int width, int height, float scale) {
  // Rejects empty sizes and scales that are not finite or not positive.
  if (width < 1 || height < 1 || !std::isfinite(scale) || scale <= 0.0f) return nullptr;
  const auto pixels = [scale](int size) {
    // Each side rounds up to whole device pixels; for example 101 at scale 1.5 gives 151.5, which
    // becomes 152.
    return static_cast<int>(std::ceil(static_cast<double>(size) * static_cast<double>(scale) - 1e-9));
  };
  auto surface = std::make_unique<GdiplusImageSurface>(pixels(width), pixels(height), scale);
  // Returns null when the bitmap could not be made, so callers never receive a surface with no
  // bitmap.
  if (!surface->Ok()) return nullptr;
  return surface;
}

}  // namespace platform
