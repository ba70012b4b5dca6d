#include "platform/graphics/drawing/cairo/CairoDrawContext.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/DrawSurface.h"
#include "platform/graphics/drawing/TextLayoutCache.h"

namespace platform {
namespace {

// A scaled font held by a kept text layout, so that no other font can take its address while the layout is kept.
class ScaledFontRef {
 public:
  ScaledFontRef() = default;
  ScaledFontRef(const ScaledFontRef& other) : font_(other.font_ ? cairo_scaled_font_reference(other.font_) : nullptr) {}
  ScaledFontRef& operator=(const ScaledFontRef& other) { return *this = other.font_; }
  ScaledFontRef& operator=(cairo_scaled_font_t* font) {
    if (font != font_) {
      if (font != nullptr) cairo_scaled_font_reference(font);
      if (font_ != nullptr) cairo_scaled_font_destroy(font_);
      font_ = font;
    }
    return *this;
  }
  ~ScaledFontRef() {
    if (font_ != nullptr) cairo_scaled_font_destroy(font_);
  }
  bool operator==(const cairo_scaled_font_t* font) const { return font_ == font; }

 private:
  cairo_scaled_font_t* font_ = nullptr;
};

// A text shaped in one scaled font (a face at a size through one transform: the glyphs and their advances depend
// on it), in its user space: each glyph with its own advance, the whole text's advance and the font's ascent and
// descent.
struct CairoTextLayout {
  struct Glyph {
    unsigned long index = 0;
    double advanceX = 0.0;
    double advanceY = 0.0;
  };
  std::vector<Glyph> glyphs;
  double advance = 0.0;
  double ascent = 0.0;
  double descent = 0.0;
};

// What an editor keeps of the texts drawn with Cairo: their layouts, and room for the glyphs of the one drawn.
struct CairoTextLayouts {
  TextLayoutCache<ScaledFontRef, CairoTextLayout> layouts;
  std::vector<cairo_glyph_t> placed;
};

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Our angles: 0 up, clockwise positive. Cairo's: 0 along x, positive towards y, which is clockwise on screen.
double CairoAngle(float degrees) { return Radians(static_cast<double>(degrees) - 90.0); }

bool Finite(float value) { return std::isfinite(value); }

double D(float value) { return static_cast<double>(value); }

// What a Cairo font face made from memory keeps alive: its FreeType library (one per face, so that faces used
// by editors on different threads never share one) and the face.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

const cairo_user_data_key_t kFreeTypeFaceKey{};

void DestroyFreeTypeFace(void* data) {
  auto* owned = static_cast<FreeTypeFace*>(data);
  FT_Done_Face(owned->face);
  FT_Done_FreeType(owned->library);
  delete owned;
}

// A Cairo font face for a TrueType file in memory, which must outlive it; null when FreeType refuses the file.
std::shared_ptr<void> MakeCairoFace(std::span<const unsigned char> bytes) {
  auto owned = std::make_unique<FreeTypeFace>();
  if (FT_Init_FreeType(&owned->library) != 0) return nullptr;
  if (FT_New_Memory_Face(owned->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &owned->face) != 0) {
    FT_Done_FreeType(owned->library);
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(owned->face, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, owned.get(), DestroyFreeTypeFace) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    DestroyFreeTypeFace(owned.release());
    return nullptr;
  }
  owned.release();  // now the face's
  return std::shared_ptr<void>(face, [](void* p) { cairo_font_face_destroy(static_cast<cairo_font_face_t*>(p)); });
}

// Draws frame `frame` of the bitmap with its top-left corner at the current origin, in layout units, resampled
// from the picture's own pixels.
void PaintFrameOn(cairo_t* cairo, const IBitmap& bitmap, int frame) {
  const std::shared_ptr<const Picture> picture = ResourceCache::Shared().PictureById(bitmap.id);
  if (!picture || bitmap.scale < 1) return;
  const PictureFrame place = PictureFrameOf(*picture, bitmap, frame);
  if (place.Empty()) return;
  const int frameX = place.x;
  const int frameY = place.y;
  const int frameWidth = place.width;
  const int frameHeight = place.height;

  // Cairo only reads from a source surface; the cache's pixels are in its ARGB32 layout already. The frame alone,
  // read in place with the picture's row length and padded at its edges, so that filtering never takes colour
  // from the next frame (a sub-surface would be copied whole at every draw to be padded).
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(
      picture->pixels.data() + static_cast<std::size_t>(frameY) * static_cast<std::size_t>(picture->width) + frameX));
  cairo_surface_t* frameSurface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, frameWidth,
                                                                      frameHeight, picture->width * 4);
  cairo_save(cairo);
  cairo_scale(cairo, 1.0 / bitmap.scale, 1.0 / bitmap.scale);
  cairo_set_source_surface(cairo, frameSurface, 0.0, 0.0);
  cairo_pattern_t* pattern = cairo_get_source(cairo);
  // Box-filtered when scaled down (the double-resolution pictures at scales below 2), bilinear otherwise.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // A frame of an odd number of pixels (81 at scale 2) is shown at the bitmap's whole-unit size (40), losing its
  // last column rather than being squeezed.
  cairo_rectangle(cairo, 0.0, 0.0, std::min(static_cast<double>(frameWidth), D(bitmap.width) * bitmap.scale),
                  std::min(static_cast<double>(frameHeight), D(bitmap.height) * bitmap.scale));
  cairo_fill(cairo);
  cairo_restore(cairo);
  cairo_surface_destroy(frameSurface);
}

// The Cairo images of a scaled frame whose pixels start at first, rows stride pixels apart: the frame, as RGB24
// when it is opaque all over so that drawing it is a plain copy, and its opaque block alone as RGB24 when it is
// not. owner is kept alive as long as the images that read its pixels. False when Cairo refuses them.
bool MakeFrameImages(const ScaledFrame& frame, const std::uint32_t* first, int stride, std::shared_ptr<const void> owner) {
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(first));
  const auto image = [&](cairo_format_t format, int width, int height) -> std::shared_ptr<void> {
    cairo_surface_t* made = cairo_image_surface_create_for_data(data, format, width, height, stride * 4);
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(made);
      return nullptr;
    }
    return std::shared_ptr<void>(made, [owner](void* p) { cairo_surface_destroy(static_cast<cairo_surface_t*>(p)); });
  };
  frame.backendImage =
      image(frame.Opaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, frame.picture.width, frame.picture.height);
  if (!frame.backendImage) return false;
  if (!frame.Opaque() && frame.opaqueWidth > 0 && frame.opaqueHeight > 0) {
    frame.backendOpaqueBlock = image(CAIRO_FORMAT_RGB24, frame.opaqueWidth, frame.opaqueHeight);
  }
  return true;
}

// The frame as a Cairo image read in place from its picture, for a frame shown at the picture's own density on
// whole device pixels, where a resampled copy would be the same pixels: kept as the editor's scaled frame so that
// drawing it is a plain copy. Null when the picture is gone or too small.
const ScaledFrame* KeepFrameInPlace(const EditorResources& resources, const ScaledFrameKey& key, const IBitmap& bitmap) {
  std::shared_ptr<const Picture> picture = ResourceCache::Shared().PictureById(bitmap.id);
  if (!picture) return nullptr;
  const PictureFrame place = PictureFrameOf(*picture, bitmap, key.frame);
  if (place.Empty()) return nullptr;
  // As the resampling path fills it: a frame of an odd number of pixels loses its last column. A size that ends
  // inside a pixel is left to that path, which covers the pixel in part.
  const double shownWidth = std::min(static_cast<double>(place.width), D(bitmap.width) * bitmap.scale);
  const double shownHeight = std::min(static_cast<double>(place.height), D(bitmap.height) * bitmap.scale);
  if (!(shownWidth >= 1.0) || !(shownHeight >= 1.0) || shownWidth != std::floor(shownWidth) ||
      shownHeight != std::floor(shownHeight)) {
    return nullptr;
  }
  const int width = static_cast<int>(shownWidth);
  const int height = static_cast<int>(shownHeight);
  const std::uint32_t* first =
      picture->pixels.data() + static_cast<std::size_t>(place.y) * static_cast<std::size_t>(picture->width) + place.x;
  auto made = std::make_unique<ScaledFrame>();
  made->picture.width = width;  // no pixels of its own
  made->picture.height = height;
  FindOpaqueBlock(*made, first, width, height, picture->width);
  const int stride = picture->width;
  // The picture lives as long as the images that read it.
  if (!MakeFrameImages(*made, first, stride, std::move(picture))) return nullptr;
  return resources.KeepScaledFrame(key, std::move(made));
}

// Shapes the text in the scaled font as cairo_text_extents and cairo_show_text do (text to glyphs, the advances
// of the glyphs' metrics); false when the font is in error. A text that is not UTF-8 has no glyphs.
bool LayOutText(cairo_scaled_font_t* font, std::string_view text, CairoTextLayout& layout) {
  cairo_font_extents_t fontExtents;
  cairo_scaled_font_extents(font, &fontExtents);
  layout.ascent = fontExtents.ascent;
  layout.descent = fontExtents.descent;
  layout.advance = 0.0;
  layout.glyphs.clear();
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  const cairo_status_t shaped = cairo_scaled_font_text_to_glyphs(
      font, 0.0, 0.0, text.data(), static_cast<int>(text.size()), &glyphs, &count, nullptr, nullptr, nullptr);
  if (shaped == CAIRO_STATUS_SUCCESS && count > 0) {
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, glyphs, count, &extents);
    layout.advance = extents.x_advance;
    layout.glyphs.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      // One glyph at the origin measures as far as its own advance, exactly.
      const cairo_glyph_t alone{glyphs[i].index, 0.0, 0.0};
      cairo_scaled_font_glyph_extents(font, &alone, 1, &extents);
      layout.glyphs[static_cast<std::size_t>(i)] = {glyphs[i].index, extents.x_advance, extents.y_advance};
    }
  }
  cairo_glyph_free(glyphs);
  return cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
}

// The text as a C string shows it: up to its first NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

CairoTextLayouts& TextLayoutsOf(const EditorResources& resources) {
  return *static_cast<CairoTextLayouts*>(
      resources.BackendTextLayouts([] { return std::shared_ptr<void>(std::make_shared<CairoTextLayouts>()); }));
}

// The text laid out in the font selected on cairo at its current transform, from the editor's kept layouts (made on
// first use); null when it cannot be.
const CairoTextLayout* LaidOut(cairo_t* cairo, const EditorResources& resources, std::string_view text) {
  cairo_scaled_font_t* font = cairo_get_scaled_font(cairo);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return nullptr;
  return TextLayoutsOf(resources).layouts.Find(
      font, text, [&](CairoTextLayout& layout) { return LayOutText(font, text, layout); });
}

}  // namespace

CairoDrawContext::CairoDrawContext(cairo_t* cairo, float scale, const EditorResources* resources)
    : cairo_(cairo), resources_(resources) {
  cairo_save(cairo_);
  const double s = Finite(scale) && scale > 0.0f ? D(scale) : 1.0;
  cairo_scale(cairo_, s, s);
  cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_GRAY);
  // Text keeps its proportions at every draw scale: no metrics rounded to device pixels. Made once: contexts are
  // made at every frame, and Cairo copies the options it is given. Freed when the module is unloaded.
  static const std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options = [] {
    cairo_font_options_t* made = cairo_font_options_create();
    cairo_font_options_set_antialias(made, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(made, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(made, CAIRO_HINT_STYLE_SLIGHT);
    return std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)>(made,
                                                                                       &cairo_font_options_destroy);
  }();
  cairo_set_font_options(cairo_, options.get());
}

CairoDrawContext::~CairoDrawContext() {
  while (clipDepth_ > 0) PopClip();
  cairo_restore(cairo_);
}

void CairoDrawContext::PushClip(const IRECT& bounds) {
  cairo_save(cairo_);
  cairo_rectangle(cairo_, D(bounds.L), D(bounds.T), D(bounds.W()), D(bounds.H()));
  cairo_clip(cairo_);
  ++clipDepth_;
}

void CairoDrawContext::PopClip() {
  if (clipDepth_ == 0) return;
  cairo_restore(cairo_);
  --clipDepth_;
}

void CairoDrawContext::SetColor(const IColor& color) {
  cairo_set_source_rgba(cairo_, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0);
}

void CairoDrawContext::Stroke(const IColor& color, float thickness) {
  SetColor(color);
  cairo_set_line_width(cairo_, D(thickness));
  cairo_stroke(cairo_);
}

void CairoDrawContext::FillRect(const IColor& color, const IRECT& bounds) {
  cairo_rectangle(cairo_, D(bounds.L), D(bounds.T), D(bounds.W()), D(bounds.H()));
  SetColor(color);
  cairo_fill(cairo_);
}

void CairoDrawContext::DrawRect(const IColor& color, const IRECT& bounds, float thickness) {
  cairo_rectangle(cairo_, D(bounds.L), D(bounds.T), D(bounds.W()), D(bounds.H()));
  Stroke(color, thickness);
}

void CairoDrawContext::RoundRectPath(const IRECT& bounds, float corner) {
  const double r = std::clamp(D(corner), 0.0, 0.5 * D(std::min(bounds.W(), bounds.H())));
  if (!(r > 0.0)) {
    cairo_rectangle(cairo_, D(bounds.L), D(bounds.T), D(bounds.W()), D(bounds.H()));
    return;
  }
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cairo_);
  cairo_arc(cairo_, D(bounds.R) - r, D(bounds.T) + r, r, -0.5 * pi, 0.0);
  cairo_arc(cairo_, D(bounds.R) - r, D(bounds.B) - r, r, 0.0, 0.5 * pi);
  cairo_arc(cairo_, D(bounds.L) + r, D(bounds.B) - r, r, 0.5 * pi, pi);
  cairo_arc(cairo_, D(bounds.L) + r, D(bounds.T) + r, r, pi, 1.5 * pi);
  cairo_close_path(cairo_);
}

void CairoDrawContext::FillRoundRect(const IColor& color, const IRECT& bounds, float corner) {
  RoundRectPath(bounds, corner);
  SetColor(color);
  cairo_fill(cairo_);
}

void CairoDrawContext::DrawRoundRect(const IColor& color, const IRECT& bounds, float corner, float thickness) {
  RoundRectPath(bounds, corner);
  Stroke(color, thickness);
}

void CairoDrawContext::EllipsePath(const IRECT& bounds) {
  // The path is kept in device space, so the stroke that follows is not squashed with it.
  cairo_save(cairo_);
  cairo_translate(cairo_, D(bounds.MW()), D(bounds.MH()));
  cairo_scale(cairo_, 0.5 * D(bounds.W()), 0.5 * D(bounds.H()));
  cairo_new_sub_path(cairo_);
  cairo_arc(cairo_, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
  cairo_restore(cairo_);
}

void CairoDrawContext::FillEllipse(const IColor& color, const IRECT& bounds) {
  if (bounds.Empty()) return;
  EllipsePath(bounds);
  SetColor(color);
  cairo_fill(cairo_);
}

void CairoDrawContext::DrawEllipse(const IColor& color, const IRECT& bounds, float thickness) {
  if (bounds.Empty()) return;
  EllipsePath(bounds);
  Stroke(color, thickness);
}

void CairoDrawContext::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) {
  cairo_move_to(cairo_, D(x1), D(y1));
  cairo_line_to(cairo_, D(x2), D(y2));
  Stroke(color, thickness);
}

void CairoDrawContext::DrawArc(const IColor& color, float cx, float cy, float radius, float from, float to,
                               float thickness) {
  if (!Finite(from) || !Finite(to)) return;
  cairo_new_path(cairo_);
  cairo_arc(cairo_, D(cx), D(cy), D(radius), CairoAngle(from), CairoAngle(to));
  Stroke(color, thickness);
}

void CairoDrawContext::PaintFrame(const IBitmap& bitmap, int frame) {
  if (!PaintScaledFrame(bitmap, frame)) PaintFrameOn(cairo_, bitmap, frame);
}

bool CairoDrawContext::PaintScaledFrame(const IBitmap& bitmap, int frame) {
  if (resources_ == nullptr || bitmap.frames < 1 || bitmap.scale < 1) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cairo_, &m);
  // Only pictures placed upright at the same scale both ways; a turned one is resampled where it stands.
  if (m.xy != 0.0 || m.yx != 0.0 || m.xx != m.yy || !(m.xx > 0.0) || !std::isfinite(m.x0) || !std::isfinite(m.y0)) {
    return false;
  }
  if (std::abs(m.x0) > 1e6 || std::abs(m.y0) > 1e6) return false;
  constexpr int steps = ScaledFrameKey::kPhaseSteps;
  double left = std::floor(m.x0);
  double top = std::floor(m.y0);
  int phaseX = static_cast<int>(std::lround((m.x0 - left) * steps));
  int phaseY = static_cast<int>(std::lround((m.y0 - top) * steps));
  if (phaseX == steps) {
    phaseX = 0;
    left += 1.0;
  }
  if (phaseY == steps) {
    phaseY = 0;
    top += 1.0;
  }
  const ScaledFrameKey key{bitmap.id, bitmap.frames, bitmap.framesHorizontal, std::clamp(frame, 0, bitmap.frames - 1),
                           static_cast<float>(m.xx), phaseX, phaseY};
  const ScaledFrame* scaled = resources_->FindScaledFrame(key);
  if (scaled == nullptr && phaseX == 0 && phaseY == 0 && m.xx == static_cast<double>(bitmap.scale)) {
    scaled = KeepFrameInPlace(*resources_, key, bitmap);
    if (scaled == nullptr) return false;
  }
  if (scaled == nullptr) {
    const std::shared_ptr<const Picture> picture = ResourceCache::Shared().PictureById(bitmap.id);
    if (!picture) return false;
    const PictureFrame place = PictureFrameOf(*picture, bitmap, frame);
    if (place.Empty()) return false;
    const int frameWidth = place.width;
    const int frameHeight = place.height;
    // The device pixels the frame covers, as the resampling path fills them.
    const double deviceScale = m.xx / static_cast<double>(bitmap.scale);
    const double offsetX = static_cast<double>(phaseX) / steps;
    const double offsetY = static_cast<double>(phaseY) / steps;
    const double width = std::min(static_cast<double>(frameWidth), D(bitmap.width) * bitmap.scale) * deviceScale;
    const double height = std::min(static_cast<double>(frameHeight), D(bitmap.height) * bitmap.scale) * deviceScale;
    const int pixelWidth = static_cast<int>(std::ceil(offsetX + width - 1e-9));
    const int pixelHeight = static_cast<int>(std::ceil(offsetY + height - 1e-9));
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > 16384 || pixelHeight > 16384) return false;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(target);
      return false;
    }
    cairo_t* cairo = cairo_create(target);
    cairo_set_antialias(cairo, cairo_get_antialias(cairo_));
    cairo_translate(cairo, offsetX, offsetY);
    cairo_scale(cairo, m.xx, m.xx);
    PaintFrameOn(cairo, bitmap, frame);
    cairo_destroy(cairo);
    cairo_surface_flush(target);
    auto made = std::make_unique<ScaledFrame>();
    made->picture.width = pixelWidth;
    made->picture.height = pixelHeight;
    made->picture.pixels.resize(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight));
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < pixelHeight; ++y) {
      std::memcpy(made->picture.pixels.data() + static_cast<std::size_t>(y) * pixelWidth, data + y * stride,
                  static_cast<std::size_t>(pixelWidth) * 4);
    }
    cairo_surface_destroy(target);
    FindOpaqueBlock(*made, made->picture.pixels.data(), pixelWidth, pixelHeight, pixelWidth);
    // The images read the frame's own pixels, which it keeps as long as they.
    if (!MakeFrameImages(*made, made->picture.pixels.data(), pixelWidth, nullptr)) return false;
    scaled = resources_->KeepScaledFrame(key, std::move(made));
  }
  cairo_save(cairo_);
  cairo_identity_matrix(cairo_);
  // A drawing that stays within the opaque block (a picture that ends inside a device pixel, drawn away from
  // that edge) copies from the block alone.
  double clipLeft = 0.0;
  double clipTop = 0.0;
  double clipRight = 0.0;
  double clipBottom = 0.0;
  cairo_clip_extents(cairo_, &clipLeft, &clipTop, &clipRight, &clipBottom);
  const bool withinOpaqueBlock =
      scaled->backendOpaqueBlock &&
      std::min(clipRight, left + scaled->picture.width) <= left + scaled->opaqueWidth &&
      std::min(clipBottom, top + scaled->picture.height) <= top + scaled->opaqueHeight;
  auto* image =
      static_cast<cairo_surface_t*>(withinOpaqueBlock ? scaled->backendOpaqueBlock.get() : scaled->backendImage.get());
  cairo_set_source_surface(cairo_, image, left, top);
  cairo_pattern_set_filter(cairo_get_source(cairo_), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cairo_, left, top, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
  cairo_fill(cairo_);
  cairo_restore(cairo_);
  return true;
}

void CairoDrawContext::DrawBitmap(const IBitmap& bitmap, float x, float y, int frame) {
  if (!bitmap.Valid()) return;
  cairo_save(cairo_);
  cairo_translate(cairo_, D(x), D(y));
  PaintFrame(bitmap, frame);
  cairo_restore(cairo_);
}

void CairoDrawContext::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, float angle) {
  if (!bitmap.Valid()) return;
  cairo_save(cairo_);
  cairo_translate(cairo_, D(cx), D(cy));
  if (Finite(angle)) cairo_rotate(cairo_, Radians(D(angle)));
  cairo_translate(cairo_, -0.5 * D(bitmap.width), -0.5 * D(bitmap.height));
  PaintFrame(bitmap, 0);
  cairo_restore(cairo_);
}

bool CairoDrawContext::SelectFont(const TextStyle& style) {
  if (resources_ == nullptr) return false;
  const std::shared_ptr<const FontData> font = resources_->Font(style.fontId);
  if (!font) return false;
  const std::shared_ptr<void> face = font->BackendFace(MakeCairoFace);
  if (!face) return false;
  cairo_set_font_face(cairo_, static_cast<cairo_font_face_t*>(face.get()));
  cairo_set_font_size(cairo_, Finite(style.size) && style.size > 0.0f ? D(style.size) : 1.0);
  return true;
}

void CairoDrawContext::DrawText(const TextStyle& style, std::string_view text, const IRECT& bounds) {
  text = UpToNul(text);
  if (text.empty() || style.color.Transparent()) return;
  cairo_save(cairo_);
  const CairoTextLayout* layout = SelectFont(style) ? LaidOut(cairo_, *resources_, text) : nullptr;
  if (layout == nullptr) {
    cairo_restore(cairo_);
    return;
  }
  // Placed by the advance and the font's ascent and descent, not by the ink, so that a changing text (a
  // number) does not move about. Measured upright, as the text's size is.
  const double advance = layout->advance;
  const double ascent = layout->ascent;
  const double descent = layout->descent;
  if (style.angle != 0.0f && Finite(style.angle)) {
    cairo_translate(cairo_, D(bounds.MW()), D(bounds.MH()));
    cairo_rotate(cairo_, Radians(D(style.angle)));
    cairo_translate(cairo_, -D(bounds.MW()), -D(bounds.MH()));
    // Turned, the font is another scaled font, with advances of its own.
    layout = LaidOut(cairo_, *resources_, text);
    if (layout == nullptr) {
      cairo_restore(cairo_);
      return;
    }
  }
  double x = D(bounds.L);
  if (style.align == HorizontalAlign::Center) x = D(bounds.MW()) - 0.5 * advance;
  if (style.align == HorizontalAlign::Far) x = D(bounds.R) - advance;
  double baseline = D(bounds.MH()) + 0.5 * (ascent - descent);
  if (style.valign == VerticalAlign::Top) baseline = D(bounds.T) + ascent;
  if (style.valign == VerticalAlign::Bottom) baseline = D(bounds.B) - descent;
  // The glyphs from the current point, each the sum of the advances before it added in order, as
  // cairo_show_text places them: the same positions to the last bit, so the same pixels. The current point is the
  // placement as the path keeps it (rounded to its fixed-point device units), as cairo_show_text starts from.
  cairo_move_to(cairo_, x, baseline);
  double glyphX = 0.0;
  double glyphY = 0.0;
  cairo_get_current_point(cairo_, &glyphX, &glyphY);
  cairo_new_path(cairo_);
  std::vector<cairo_glyph_t>& placed = TextLayoutsOf(*resources_).placed;
  placed.resize(layout->glyphs.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    placed[i] = {layout->glyphs[i].index, glyphX, glyphY};
    glyphX += layout->glyphs[i].advanceX;
    glyphY += layout->glyphs[i].advanceY;
  }
  if (!placed.empty()) {
    SetColor(style.color);
    cairo_show_glyphs(cairo_, placed.data(), static_cast<int>(placed.size()));
  }
  cairo_restore(cairo_);
}

IRECT CairoDrawContext::MeasureText(const TextStyle& style, std::string_view text) {
  cairo_save(cairo_);
  const CairoTextLayout* layout = SelectFont(style) ? LaidOut(cairo_, *resources_, UpToNul(text)) : nullptr;
  cairo_restore(cairo_);
  if (layout == nullptr) {
    // Without a font, an estimate: half the size a character, lines of 1.2 times the size.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return {0.0f, 0.0f, 0.5f * style.size * static_cast<float>(characters), 1.2f * style.size};
  }
  return {0.0f, 0.0f, static_cast<float>(layout->advance), static_cast<float>(layout->ascent + layout->descent)};
}

void DrawEditorAreas(cairo_surface_t* surface, float scale, IGraphics& editor, std::span<const IRECT> pixelAreas,
                     std::optional<IColor> backdrop) {
  if (pixelAreas.empty()) return;
  cairo_t* cairo = cairo_create(surface);
  if (backdrop) {
    for (const IRECT& pixels : pixelAreas) {
      cairo_rectangle(cairo, static_cast<double>(pixels.L), static_cast<double>(pixels.T),
                      static_cast<double>(pixels.W()), static_cast<double>(pixels.H()));
    }
    cairo_set_source_rgba(cairo, backdrop->R / 255.0, backdrop->G / 255.0, backdrop->B / 255.0, backdrop->A / 255.0);
    cairo_fill(cairo);
  }
  {
    CairoDrawContext context(cairo, scale, FindEditorResources(editor));
    // Draw clips to each area itself.
    for (const IRECT& pixels : pixelAreas) editor.Draw(context, LayoutAreaOf(pixels, scale));
  }
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
}

}  // namespace platform
