#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/cairo/CairoDrawContext.h"

// Text drawn by the Cairo context against cairo_show_text: the context keeps each text's layout and draws its
// glyphs from it, which must land on exactly the pixels that cairo_show_text, laying the text out afresh, gives.

namespace platform {
namespace {

// The test font as a Cairo face of the test's own, made apart from the editor's.
class ReferenceFace {
 public:
  ReferenceFace() {
    const EmbeddedResource* file = FindEmbeddedResource(ResourceName("DejaVuSerif.ttf"), "TTF");
    if (file == nullptr || FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Memory_Face(library_, file->data, static_cast<FT_Long>(file->size), 0, &face_) != 0) return;
    cairo_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
  }
  ~ReferenceFace() {
    if (cairo_ != nullptr) cairo_font_face_destroy(cairo_);
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  ReferenceFace(const ReferenceFace&) = delete;
  ReferenceFace& operator=(const ReferenceFace&) = delete;
  cairo_font_face_t* Get() const { return cairo_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  cairo_font_face_t* cairo_ = nullptr;
};

// An image of width x height device pixels, transparent.
class Image {
 public:
  Image(int width, int height) : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
  ~Image() { cairo_surface_destroy(surface_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  cairo_surface_t* Surface() const { return surface_; }
  // The pixels, row after row, without the rows' padding.
  std::vector<unsigned char> Pixels() const {
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), data + y * stride, data + y * stride + 4 * width);
    return pixels;
  }

 private:
  cairo_surface_t* surface_;
};

double D(float value) { return static_cast<double>(value); }

// The drawing context's font settings: grey antialiasing, metrics not rounded, slight hinting.
void UseDrawingFontOptions(cairo_t* cairo) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cairo, options);
  cairo_font_options_destroy(options);
}

// The text shown with cairo_show_text in the face, placed as the drawing interface places text: by its advance
// and the font's ascent and descent, turned about the bounds' centre, in layout units at the scale, with the
// drawing context's font settings.
void ShowText(cairo_surface_t* surface, cairo_font_face_t* face, float scale, const TextStyle& style,
              const std::string& text, const IRECT& bounds) {
  cairo_t* cairo = cairo_create(surface);
  cairo_scale(cairo, D(scale), D(scale));
  cairo_set_antialias(cairo, CAIRO_ANTIALIAS_GRAY);
  UseDrawingFontOptions(cairo);
  cairo_set_font_face(cairo, face);
  cairo_set_font_size(cairo, D(style.size));
  cairo_font_extents_t font;
  cairo_font_extents(cairo, &font);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo, text.c_str(), &extents);
  if (style.angle != 0.0f) {
    cairo_translate(cairo, D(bounds.MW()), D(bounds.MH()));
    cairo_rotate(cairo, D(style.angle) * std::numbers::pi / 180.0);
    cairo_translate(cairo, -D(bounds.MW()), -D(bounds.MH()));
  }
  double x = D(bounds.L);
  if (style.align == HorizontalAlign::Center) x = D(bounds.MW()) - 0.5 * extents.x_advance;
  if (style.align == HorizontalAlign::Far) x = D(bounds.R) - extents.x_advance;
  double baseline = D(bounds.MH()) + 0.5 * (font.ascent - font.descent);
  if (style.valign == VerticalAlign::Top) baseline = D(bounds.T) + font.ascent;
  if (style.valign == VerticalAlign::Bottom) baseline = D(bounds.B) - font.descent;
  cairo_move_to(cairo, x, baseline);
  cairo_set_source_rgba(cairo, style.color.R / 255.0, style.color.G / 255.0, style.color.B / 255.0,
                        style.color.A / 255.0);
  cairo_show_text(cairo, text.c_str());
  cairo_destroy(cairo);
}

// The same text through the drawing context with the editor's resources, which keep its layout.
void DrawText(cairo_surface_t* surface, const EditorResources& resources, float scale, const TextStyle& style,
              const std::string& text, const IRECT& bounds) {
  cairo_t* cairo = cairo_create(surface);
  {
    CairoDrawContext context(cairo, scale, &resources);
    context.DrawText(style, text, bounds);
  }
  cairo_destroy(cairo);
}

struct Case {
  float scale;
  float angle;
  HorizontalAlign align;
  VerticalAlign valign;
  float size;
  const char* text;
};

TEST(CairoTextTest, KeptTextLandsOnThePixelsOfShowText) {
  ReferenceFace face;
  ASSERT_NE(face.Get(), nullptr);
  EditorResources resources;
  ASSERT_TRUE(resources.LoadFont("Serif", "DejaVuSerif.ttf"));
  constexpr HorizontalAlign kNear = HorizontalAlign::Near;
  constexpr HorizontalAlign kCenter = HorizontalAlign::Center;
  constexpr HorizontalAlign kFar = HorizontalAlign::Far;
  constexpr VerticalAlign kTop = VerticalAlign::Top;
  constexpr VerticalAlign kMiddle = VerticalAlign::Middle;
  constexpr VerticalAlign kBottom = VerticalAlign::Bottom;
  // The same texts at every scale and turned, so that a layout kept for one transform would be drawn at another
  // if the transform did not count in what it is kept under.
  const Case cases[] = {
      {1.0f, 0.0f, kCenter, kMiddle, 11.0f, "-12.50"},
      {1.5f, 0.0f, kCenter, kMiddle, 11.0f, "-12.50"},
      {2.0f, 0.0f, kCenter, kMiddle, 11.0f, "-12.50"},
      {1.0f, 0.0f, kNear, kTop, 20.0f, "Hamburgefonstiv"},
      {1.5f, 0.0f, kFar, kBottom, 20.0f, "Hamburgefonstiv"},
      {2.0f, 0.0f, kCenter, kMiddle, 13.7f, "Hamburgefonstiv"},
      {1.0f, -90.0f, kCenter, kMiddle, 13.0f, "Threshold"},
      {1.5f, 30.0f, kNear, kTop, 13.0f, "Threshold"},
      {2.0f, 12.5f, kFar, kBottom, 13.0f, "Threshold"},
      {1.5f, 0.0f, kCenter, kMiddle, 13.0f, "Threshold"},
      {1.25f, 0.0f, kCenter, kMiddle, 16.0f, "G\xC3\xA4in \xE2\x88\x92 \xE2\x82\xAC"},  // non-ASCII, UTF-8
  };
  // The second bounds put a text aligned to their left edge within a 512th of a pixel of the middle between
  // two pixels, where the placement cairo_show_text starts from (the current point, kept in 256ths of a device
  // pixel) decides on which of them its glyphs land.
  const IRECT boundsList[] = {{10.3f, 7.6f, 170.9f, 52.2f}, {10.499f, 7.6f, 170.9f, 52.2f}};
  for (int pass = 0; pass < 2; ++pass) {  // the second from the layouts the first kept
    for (const Case& c : cases) {
      for (const IRECT& bounds : boundsList) {
        SCOPED_TRACE(testing::Message() << "pass " << pass << ", scale " << c.scale << ", angle " << c.angle << ", "
                                        << c.text << " at " << c.size << ", left " << bounds.L);
        TextStyle style;
        style.fontId = "Serif";
        style.size = c.size;
        style.color = {230, 20, 40, 200};
        style.align = c.align;
        style.valign = c.valign;
        style.angle = c.angle;
        const int width = static_cast<int>(181.0f * c.scale);
        const int height = static_cast<int>(181.0f * c.scale);
        Image expected(width, height);
        Image drawn(width, height);
        ShowText(expected.Surface(), face.Get(), c.scale, style, c.text, bounds);
        DrawText(drawn.Surface(), resources, c.scale, style, c.text, bounds);
        const std::vector<unsigned char> expectedPixels = expected.Pixels();
        int inked = 0;
        for (std::size_t i = 3; i < expectedPixels.size(); i += 4) inked += expectedPixels[i] != 0;
        EXPECT_GT(inked, 40);
        EXPECT_TRUE(drawn.Pixels() == expectedPixels);
      }
    }
    // Between the passes, more texts than are kept, so that the second pass lays the cases out again.
    if (pass == 0) {
      Image scratch(100, 40);
      TextStyle style;
      style.fontId = "Serif";
      for (int i = 0; i < 100; ++i) {
        DrawText(scratch.Surface(), resources, 1.0f, style, std::to_string(i), boundsList[0]);
      }
    }
  }
}

TEST(CairoTextTest, AKeptTextMeasuresAsCairoMeasuresIt) {
  ReferenceFace face;
  ASSERT_NE(face.Get(), nullptr);
  EditorResources resources;
  ASSERT_TRUE(resources.LoadFont("Serif", "DejaVuSerif.ttf"));
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    for (const char* text : {"-3.25", "Hamburgefonstiv", ""}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << text);
      Image image(10, 10);
      cairo_t* cairo = cairo_create(image.Surface());
      cairo_scale(cairo, D(scale), D(scale));
      UseDrawingFontOptions(cairo);
      cairo_set_font_face(cairo, face.Get());
      cairo_set_font_size(cairo, 14.5);
      cairo_font_extents_t font;
      cairo_font_extents(cairo, &font);
      cairo_text_extents_t extents;
      cairo_text_extents(cairo, text, &extents);
      cairo_destroy(cairo);

      TextStyle style;
      style.fontId = "Serif";
      style.size = 14.5f;
      cairo = cairo_create(image.Surface());
      for (int again = 0; again < 2; ++again) {
        CairoDrawContext context(cairo, scale, &resources);
        const IRECT size = context.MeasureText(style, text);
        EXPECT_EQ(size.W(), static_cast<float>(extents.x_advance));
        EXPECT_EQ(size.H(), static_cast<float>(font.ascent + font.descent));
      }
      cairo_destroy(cairo);
    }
  }
}

}  // namespace
}  // namespace platform
