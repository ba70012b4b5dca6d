#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> names DrawTextA or DrawTextW this; here it is the drawing interface's method.
#undef DrawText

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/drawing/gdiplus/GdiplusWindowSurface.h"

// The window's double buffer: frames are drawn into the back buffer and reach a device context only when
// presented, and then only the rectangle asked for.

namespace platform {
namespace {

class FillControl : public IControl {
 public:
  FillControl(const IRECT& bounds, IColor color) : color_(color) { SetBounds(bounds); }
  void DrawControl(IDrawContext& context) override { context.FillRect(color_, Bounds()); }
  void SetColor(IColor color) { color_ = color; }

 private:
  IColor color_;
};

// A memory device context over 32-bit pixels that the test reads, as a window's would be.
class MemoryDc {
 public:
  MemoryDc(int width, int height) : width_(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    std::memset(bits_, 0x11, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  }
  ~MemoryDc() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC Dc() const { return dc_; }
  // 0xRRGGBB of a pixel.
  std::uint32_t Rgb(int x, int y) const {
    return static_cast<const std::uint32_t*>(bits_)[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFFu;
  }

 private:
  int width_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

constexpr std::uint32_t kUntouched = 0x111111u;

TEST(GdiWindowSurfaceTest, OnlyPresentedFramesReachTheWindowAndOnlyTheRectangleAskedFor) {
  IGraphics editor(50, 40);
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{0, 0, 50, 40}, IColor{255, 255, 255, 255}));
  auto* square = new FillControl(IRECT{10, 10, 30, 30}, IColor{255, 255, 0, 0});
  editor.AddEditorControl(std::unique_ptr<IControl>(square));
  GdiplusWindowSurface surface(100, 80, 2.0f);
  ASSERT_TRUE(surface.Ok());
  MemoryDc window(100, 80);

  surface.DrawEditor(editor, {0, 0, 50, 40});
  EXPECT_EQ(window.Rgb(20, 20), kUntouched);  // drawn, not yet shown
  surface.Present(window.Dc(), 0, 0, 60, 80);
  EXPECT_EQ(window.Rgb(0, 0), 0xFFFFFFu);
  EXPECT_EQ(window.Rgb(20, 20), 0xFF0000u);
  EXPECT_EQ(window.Rgb(59, 79), 0xFFFFFFu);
  EXPECT_EQ(window.Rgb(60, 20), kUntouched);  // outside the rectangle presented

  // A dirty area redrawn: the pixels outside it keep the last frame's.
  square->SetColor({255, 0, 0, 255});
  surface.DrawEditor(editor, {10, 10, 20, 30});
  surface.Present(window.Dc(), 0, 0, 100, 80);
  EXPECT_EQ(window.Rgb(20, 20), 0x0000FFu);
  EXPECT_EQ(window.Rgb(45, 20), 0xFF0000u);
  EXPECT_EQ(window.Rgb(80, 20), 0xFFFFFFu);
}

TEST(GdiWindowSurfaceTest, AFramesAreasAreEachEmptiedAndDrawnTogether) {
  IGraphics editor(50, 40);
  auto* back = new FillControl(IRECT{0, 0, 50, 40}, IColor{255, 255, 255, 255});
  editor.AddEditorControl(std::unique_ptr<IControl>(back));
  GdiplusWindowSurface surface(100, 80, 2.0f);
  ASSERT_TRUE(surface.Ok());
  MemoryDc window(100, 80);
  surface.DrawEditor(editor, {0, 0, 50, 40});
  // Half transparent now: what an area held before is emptied, not drawn over.
  back->SetColor({128, 0, 0, 255});
  const std::vector<IRECT> areas{{0, 0, 10, 10}, {60, 40, 100, 80}};
  surface.DrawEditorAreas(editor, areas);
  surface.Present(window.Dc(), 0, 0, 100, 80);
  EXPECT_EQ(window.Rgb(5, 5), 0x000080u);
  EXPECT_EQ(window.Rgb(70, 50), 0x000080u);
  EXPECT_EQ(window.Rgb(99, 79), 0x000080u);
  EXPECT_EQ(window.Rgb(30, 30), 0xFFFFFFu);  // between the areas: the last frame's
  EXPECT_EQ(window.Rgb(10, 5), 0xFFFFFFu);
}

// A back buffer that cannot be had (more pixels than memory can hold) leaves the surface without one: nothing is
// drawn, nothing reaches the window, and a later size that can be had works again.
TEST(GdiWindowSurfaceTest, ABackBufferThatCouldNotBeMadeIsNeverDrawnFromNorPresented) {
  IGraphics editor(50, 40);
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{0, 0, 50, 40}, IColor{255, 255, 0, 0}));
  MemoryDc window(100, 80);
  GdiplusWindowSurface surface(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1.0f);
  EXPECT_FALSE(surface.Ok());
  surface.DrawEditor(editor, {0, 0, 50, 40});
  surface.Present(window.Dc(), 0, 0, 100, 80);
  EXPECT_EQ(window.Rgb(20, 20), kUntouched);

  surface.Resize(100, 80, 2.0f);
  ASSERT_TRUE(surface.Ok());
  surface.DrawEditor(editor, {0, 0, 50, 40});
  surface.Present(window.Dc(), 0, 0, 100, 80);
  EXPECT_EQ(window.Rgb(20, 20), 0xFF0000u);

  surface.Resize(std::numeric_limits<int>::max(), 2, 1.0f);
  EXPECT_FALSE(surface.Ok());
  surface.Present(window.Dc(), 0, 0, 100, 80);
  EXPECT_EQ(window.Rgb(20, 20), 0xFF0000u);  // what the window showed stays
}

TEST(GdiWindowSurfaceTest, AResizedBufferTakesTheNewSizeAndScale) {
  GdiplusWindowSurface surface(10, 10, 1.0f);
  surface.Resize(30, 20, 1.5f);
  EXPECT_EQ(surface.PixelWidth(), 30);
  EXPECT_EQ(surface.PixelHeight(), 20);
  EXPECT_FLOAT_EQ(surface.Scale(), 1.5f);
  EXPECT_TRUE(surface.Ok());
}

}  // namespace
}  // namespace platform
