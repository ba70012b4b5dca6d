#include "platform/graphics/drawing/gdiplus/GdiplusWindowSurface.h"

// GDI+ after what it needs, which the lean <windows.h> leaves out.
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <cmath>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/gdiplus/GdiplusDrawContext.h"

namespace platform {

GdiplusWindowSurface::GdiplusWindowSurface(int pixelWidth, int pixelHeight, float scale) {
  Resize(pixelWidth, pixelHeight, scale);
}

GdiplusWindowSurface::~GdiplusWindowSurface() = default;

void GdiplusWindowSurface::Resize(int pixelWidth, int pixelHeight, float scale) {
  bitmap_.reset();
  width_ = std::max(pixelWidth, 1);
  height_ = std::max(pixelHeight, 1);
  scale_ = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  if (!AllocatePixels(pixels_, width_, height_) || !session_.Ok()) return;
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(width_, height_, width_ * 4, PixelFormat32bppPARGB,
                                              reinterpret_cast<BYTE*>(pixels_.data()));
  if (bitmap_->GetLastStatus() != Gdiplus::Ok) bitmap_.reset();
}

void GdiplusWindowSurface::EmptyPixels(const IRECT& area) {
  const auto device = [this](float units, int limit) {
    return std::clamp(static_cast<int>(std::floor(static_cast<double>(units) * static_cast<double>(scale_))), 0, limit);
  };
  const auto deviceEnd = [this](float units, int limit) {
    return std::clamp(static_cast<int>(std::ceil(static_cast<double>(units) * static_cast<double>(scale_))), 0, limit);
  };
  const int right = deviceEnd(area.R, width_);
  const int left = device(area.L, right);
  for (int y = device(area.T, height_); y < deviceEnd(area.B, height_); ++y) {
    const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + left, row + right, 0u);
  }
}

void GdiplusWindowSurface::DrawEditor(IGraphics& editor, const IRECT& area) {
  if (!Ok()) return;
  EmptyPixels(area);
  Gdiplus::Graphics graphics(bitmap_.get());
  GdiplusDrawContext context(graphics, scale_, FindEditorResources(editor));
  context.PushClip(area);
  editor.Draw(context, area);
  context.PopClip();
}

void GdiplusWindowSurface::DrawEditorAreas(IGraphics& editor, std::span<const IRECT> pixelAreas) {
  if (!Ok() || pixelAreas.empty()) return;
  Gdiplus::Graphics graphics(bitmap_.get());
  GdiplusDrawContext context(graphics, scale_, FindEditorResources(editor));
  for (const IRECT& pixels : pixelAreas) {
    const IRECT area = LayoutAreaOf(pixels, scale_);
    EmptyPixels(area);
    editor.Draw(context, area);  // which clips to the area itself
  }
}

void GdiplusWindowSurface::Present(void* deviceContext, int left, int top, int right, int bottom) const {
  if (!Ok()) return;  // the window keeps what it showed
  left = std::clamp(left, 0, width_);
  right = std::clamp(right, 0, width_);
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, 0, height_);
  if (deviceContext == nullptr || right <= left || bottom <= top) return;
  // The whole buffer described top-down; the rows and columns asked for are copied (no GDI object is made, so
  // none can be left behind).
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // For a bottom-up source the start scan is counted from the bottom; top-down, as here, it is the first row.
  SetDIBitsToDevice(static_cast<HDC>(deviceContext), left, top, static_cast<DWORD>(right - left),
                    static_cast<DWORD>(bottom - top), left, top, 0, static_cast<UINT>(height_), pixels_.data(), &info,
                    DIB_RGB_COLORS);
}

}  // namespace platform
