#pragma once

#include <cairo.h>

#include <optional>
#include <span>
#include <string_view>

#include "platform/graphics/IDrawContext.h"

namespace platform {

class EditorResources;
class IGraphics;

// IDrawContext on a Cairo context, for any Cairo surface (an image, a window). Layout units are scaled to
// device pixels by the scale; pictures come from the shared resource cache, fonts from the editor's resources
// (FreeType faces made from the embedded files), which also keep the texts drawn lately laid out, so that a text
// drawn at every frame is shaped once. Text is only ever drawn in those fonts, never in the system's,
// so that the editor looks the same on every machine: without one (no font under the style's identifier and no
// default font registered) nothing is drawn and MeasureText estimates. Drawing outside clips stays balanced: the
// context is restored to how it was given when the object goes. Editor thread.
class CairoDrawContext final : public IDrawContext {
 public:
  CairoDrawContext(cairo_t* cairo, float scale, const EditorResources* resources);
  ~CairoDrawContext() override;
  CairoDrawContext(const CairoDrawContext&) = delete;
  CairoDrawContext& operator=(const CairoDrawContext&) = delete;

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
  void SetColor(const IColor& color);
  void Stroke(const IColor& color, float thickness);
  void RoundRectPath(const IRECT& bounds, float corner);
  void EllipsePath(const IRECT& bounds);
  // Selects the style's font and size; false when the editor has no font for it.
  bool SelectFont(const TextStyle& style);
  // Draws frame `frame` of the bitmap with its top-left corner at the current origin, in layout units.
  void PaintFrame(const IBitmap& bitmap, int frame);
  // PaintFrame from the editor's copy of the frame at the current scale and placement (made on first use); false
  // when it cannot be drawn so (no editor resources, a turned picture), or needs no copy.
  bool PaintScaledFrame(const IBitmap& bitmap, int frame);

  cairo_t* cairo_;
  const EditorResources* resources_;
  int clipDepth_ = 0;
};

// One frame of the editor into a Cairo image: each area (whole device pixels) drawn at the scale, with one drawing
// set-up for them all, then the image flushed. With a backdrop each area is first filled with it, for an image whose
// old pixels would otherwise show through where the editor draws nothing.
void DrawEditorAreas(cairo_surface_t* surface, float scale, IGraphics& editor, std::span<const IRECT> pixelAreas,
                     std::optional<IColor> backdrop = std::nullopt);

}  // namespace platform
