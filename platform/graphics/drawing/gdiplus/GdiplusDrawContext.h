#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/IDrawContext.h"

namespace Gdiplus {
class Graphics;
}

namespace platform {

class EditorResources;

// UTF-8 to UTF-16, as Windows takes text and paths; bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The pixels of a 32-bit GDI+ bitmap of width x height, all 0; false (and pixels emptied) when no bitmap can have
// that many (its row length in bytes must fit an int) or memory does not hold them.
bool AllocatePixels(std::vector<std::uint32_t>& pixels, int width, int height);

// IDrawContext on a GDI+ Graphics of any target (a bitmap, a window's back buffer), which GDI+ must have been
// started for (GdiplusSession). Layout units are scaled to device pixels by the scale; shapes and lines are
// antialiased; pictures come from the shared resource cache, fonts from the editor's resources (a private font
// collection made from each embedded file), which also keep the texts drawn lately with their fonts and advances,
// so that a text drawn at every frame is measured once. As with Cairo, text is only ever drawn in those fonts,
// never in the system's: without one nothing is drawn and MeasureText estimates. The Graphics is restored to how
// it was given when the object goes, open clips included. Editor thread.
class GdiplusDrawContext final : public IDrawContext {
 public:
  GdiplusDrawContext(Gdiplus::Graphics& graphics, float scale, const EditorResources* resources);
  ~GdiplusDrawContext() override;
  GdiplusDrawContext(const GdiplusDrawContext&) = delete;
  GdiplusDrawContext& operator=(const GdiplusDrawContext&) = delete;

  void PushClip(const IRECT& bounds) override;
  void PopClip() override;

  void FillRect(const IColor& color, const IRECT& bounds) override;
  void DrawRect(const IColor& color, const IRECT& bounds, float thickness) override;
  void FillRoundRect(const IColor& color, const IRECT& bounds, float corner) override;
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float corner, float thickness) override;
  void FillEllipse(const IColor& color, const IRECT& bounds) override;
  void DrawEllipse(const IColor& color, const IRECT& bounds, float thickness) override;
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) override;
  void DrawArc(const IColor& color, float cx, float cy, float radius, float from, float to, float thickness) override;

  void DrawBitmap(const IBitmap& bitmap, float x, float y, int frame) override;
  void DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, float angle) override;

  void DrawText(const TextStyle& style, std::string_view text, const IRECT& bounds) override;
  IRECT MeasureText(const TextStyle& style, std::string_view text) override;

 private:
  // Draws frame `frame` of the bitmap with its top-left corner at the current origin, in layout units.
  void PaintFrame(const IBitmap& bitmap, int frame);
  // PaintFrame from the editor's copy of the frame at the current scale and placement (made on first use); false
  // when it cannot be drawn so (no editor resources, a turned picture).
  bool PaintScaledFrame(const IBitmap& bitmap, int frame);
  // PaintFrame resampled from the picture's own pixels.
  void PaintResampledFrame(const IBitmap& bitmap, int frame);

  Gdiplus::Graphics& graphics_;
  float scale_;
  const EditorResources* resources_;
  unsigned long initialState_;
  std::vector<unsigned long> clips_;
};

}  // namespace platform
