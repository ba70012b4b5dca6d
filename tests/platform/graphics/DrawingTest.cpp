#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"

// Facts about the pixels that the drawing backend draws, checked pixel by pixel: the same file runs against
// Cairo on Linux and against GDI+ under wine, so the same drawing must land on the same pixels on both. The
// pictures and fonts are the test resources (tests/platform/graphics/CMakeLists.txt).

namespace platform {
namespace {

constexpr IColor kRed{255, 255, 0, 0};
constexpr IColor kWhite{255, 255, 255, 255};

// Names the temporary file apart from other test processes running at the same time.
int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

bool Lit(const IColor& pixel) { return pixel.A > 200; }
bool Unlit(const IColor& pixel) { return pixel.A == 0; }

std::unique_ptr<ImageSurface> MakeSurface(int width, int height, float scale) {
  auto surface = ImageSurface::Create(width, height, scale);
  EXPECT_NE(surface, nullptr);
  return surface;
}

TEST(ImageSurfaceTest, IsTheLayoutSizeTimesTheScaleRoundedUp) {
  for (const auto& [scale, width, height] : {std::tuple{1.0f, 899, 500}, {2.0f, 1798, 1000}, {1.5f, 1349, 750}}) {
    const auto surface = MakeSurface(899, 500, scale);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->PixelWidth(), width);
    EXPECT_EQ(surface->PixelHeight(), height);
    EXPECT_TRUE(Unlit(surface->PixelAt(10, 10)));
  }
  EXPECT_EQ(ImageSurface::Create(0, 10, 1.0f), nullptr);
  EXPECT_EQ(ImageSurface::Create(10, 10, 0.0f), nullptr);
  EXPECT_EQ(ImageSurface::Create(10, 10, std::nanf("")), nullptr);
  // More pixels than an image can have: none, rather than an image without pixels.
  EXPECT_EQ(ImageSurface::Create(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1.0f), nullptr);
}

// The convention, worked out as the platform documents it: a point at radius r and angle a lies at
// (cx + r cos((a - 90) pi / 180), cy + r sin((a - 90) pi / 180)).
struct Point {
  double x;
  double y;
};
Point OnRay(double cx, double cy, double angle, double radius) {
  const double radians = (angle - 90.0) * std::numbers::pi / 180.0;
  return {cx + radius * std::cos(radians), cy + radius * std::sin(radians)};
}

TEST(DrawingTest, ARadialStrokeLiesOnTheRayOfItsAngleZeroUpClockwise) {
  for (const float scale : {1.0f, 2.0f}) {
    for (const double angle : {0.0, 90.0, -44.0}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", angle " << angle);
      auto surface = MakeSurface(100, 100, scale);
      surface->Draw(
          [&](IDrawContext& context) {
            context.DrawRadialStroke(kRed, 50.0f, 50.0f, static_cast<float>(angle), 10.0f, 40.0f, 3.0f);
          },
          nullptr);
      const auto at = [&](double a, double r) {
        const Point p = OnRay(50.0, 50.0, a, r);
        const double s = static_cast<double>(scale);
        return surface->PixelAt(static_cast<int>(std::floor(p.x * s)), static_cast<int>(std::floor(p.y * s)));
      };
      for (const double r : {12.0, 25.0, 38.0}) {
        EXPECT_TRUE(Lit(at(angle, r))) << "radius " << r;
        EXPECT_EQ(at(angle, r), kRed) << "radius " << r;
      }
      // Not before the inner radius, not past the outer one, and not on the mirrored or the opposite ray.
      EXPECT_TRUE(Unlit(at(angle, 5.0)));
      EXPECT_TRUE(Unlit(at(angle, 45.0)));
      EXPECT_TRUE(Unlit(at(angle + 180.0, 25.0)));
      if (angle != 0.0) {
        EXPECT_TRUE(Unlit(at(-angle, 25.0)));
      }
      EXPECT_TRUE(Unlit(at(angle + 90.0, 25.0)));
    }
  }
  // The named directions, by hand: 0 straight up, 90 to the right, -44 up and to the left.
  auto surface = MakeSurface(100, 100, 1.0f);
  surface->Draw(
      [](IDrawContext& context) {
        context.DrawRadialStroke(kRed, 50.0f, 50.0f, 0.0f, 10.0f, 40.0f, 3.0f);
        context.DrawRadialStroke(kRed, 50.0f, 50.0f, 90.0f, 10.0f, 40.0f, 3.0f);
        context.DrawRadialStroke(kRed, 50.0f, 50.0f, -44.0f, 10.0f, 40.0f, 3.0f);
      },
      nullptr);
  EXPECT_TRUE(Lit(surface->PixelAt(50, 20)));  // above
  EXPECT_TRUE(Lit(surface->PixelAt(80, 50)));  // right
  EXPECT_TRUE(Lit(surface->PixelAt(32, 32)));  // up-left: 25 * (sin 44, cos 44) = (17.4, 18.0) from the pivot
  EXPECT_TRUE(Unlit(surface->PixelAt(50, 80)));
  EXPECT_TRUE(Unlit(surface->PixelAt(20, 50)));
  EXPECT_TRUE(Unlit(surface->PixelAt(67, 32)));
}

TEST(DrawingTest, AnArcRunsClockwiseFromItsStartAngle) {
  auto surface = MakeSurface(100, 100, 2.0f);
  surface->Draw([](IDrawContext& context) { context.DrawArc(kRed, 50.0f, 50.0f, 30.0f, -30.0f, 90.0f, 3.0f); },
                nullptr);
  const auto at = [&](double angle) {
    const Point p = OnRay(50.0, 50.0, angle, 30.0);
    return surface->PixelAt(static_cast<int>(std::floor(p.x * 2.0)), static_cast<int>(std::floor(p.y * 2.0)));
  };
  for (const double angle : {-25.0, 0.0, 45.0, 85.0}) EXPECT_TRUE(Lit(at(angle))) << angle;
  for (const double angle : {-60.0, 120.0, 180.0, 270.0}) EXPECT_TRUE(Unlit(at(angle))) << angle;
}

TEST(DrawingTest, ShapesCoverTheirBoundsAtTheDrawScale) {
  auto surface = MakeSurface(100, 100, 2.0f);
  surface->Draw(
      [](IDrawContext& context) {
        context.FillRect(kRed, {10, 10, 20, 20});
        context.FillEllipse(kRed, {30, 10, 50, 30});
        context.FillRoundRect(kRed, {60, 10, 80, 30}, 5.0f);
        context.DrawRect(kWhite, {10, 40, 30, 60}, 2.0f);
      },
      nullptr);
  // The rectangle: device pixels 20 to 39, edges exact.
  EXPECT_EQ(surface->PixelAt(20, 20), kRed);
  EXPECT_EQ(surface->PixelAt(39, 39), kRed);
  EXPECT_TRUE(Unlit(surface->PixelAt(19, 25)));
  EXPECT_TRUE(Unlit(surface->PixelAt(40, 25)));
  // The ellipse: its centre, not its bounds' corners.
  EXPECT_EQ(surface->PixelAt(80, 40), kRed);
  EXPECT_TRUE(Unlit(surface->PixelAt(61, 21)));
  EXPECT_TRUE(Lit(surface->PixelAt(61, 40)));  // the left end of its middle row
  // The rounded rectangle: its corners cut, its edges' middles full.
  EXPECT_TRUE(Unlit(surface->PixelAt(120, 20)));
  EXPECT_EQ(surface->PixelAt(120, 40), kRed);
  EXPECT_EQ(surface->PixelAt(140, 20), kRed);
  // The outline: 2 units wide about its edge, empty inside.
  EXPECT_EQ(surface->PixelAt(20, 100), kWhite);
  EXPECT_EQ(surface->PixelAt(18, 100), kWhite);
  EXPECT_TRUE(Unlit(surface->PixelAt(16, 100)));
  EXPECT_TRUE(Unlit(surface->PixelAt(40, 100)));
}

TEST(DrawingTest, ClipsCutDrawingUntilPopped) {
  auto surface = MakeSurface(40, 20, 1.0f);
  surface->Draw(
      [](IDrawContext& context) {
        context.PushClip({0, 0, 10, 10});
        context.FillRect(kRed, {0, 0, 20, 20});
        context.PopClip();
        context.PopClip();  // one too many: ignored
        context.FillRect(kWhite, {30, 0, 40, 20});
        context.PushClip({0, 0, 1, 1});  // left open: closed with the frame
      },
      nullptr);
  EXPECT_EQ(surface->PixelAt(5, 5), kRed);
  EXPECT_TRUE(Unlit(surface->PixelAt(15, 5)));
  EXPECT_TRUE(Unlit(surface->PixelAt(5, 15)));
  EXPECT_EQ(surface->PixelAt(35, 15), kWhite);
  surface->Draw([](IDrawContext& context) { context.FillRect(kWhite, {0, 10, 40, 20}); }, nullptr);
  EXPECT_EQ(surface->PixelAt(5, 15), kWhite);  // the next frame starts unclipped
}

// Fixture with the test pictures and fonts loaded, as an open editor holds them.
class LoadedResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frames_ = resources_.LoadBitmap("Frames.png", 2, false, 2);
    ASSERT_TRUE(frames_.Valid());
    ASSERT_TRUE(resources_.LoadFont("Serif", "DejaVuSerif.ttf"));
    ASSERT_TRUE(resources_.LoadFont("Mono", "DejaVuSansMono.ttf"));
  }
  EditorResources resources_;
  IBitmap frames_;
};

bool IsColor(const IColor& pixel, int r, int g, int b) {
  return pixel.A == 255 && std::abs(pixel.R - r) <= 8 && std::abs(pixel.G - g) <= 8 && std::abs(pixel.B - b) <= 8;
}

TEST_F(LoadedResourcesTest, ABitmapFrameLandsWithItsTopLeftCornerAtThePoint) {
  // Frames.png: one frame is 8 x 8 layout units, with a 2 x 2 marker in its top-left corner (frame 0 white on
  // red, frame 1 green on blue).
  const int markerRgb[2][3] = {{255, 255, 255}, {0, 255, 0}};
  const int bodyRgb[2][3] = {{255, 0, 0}, {0, 0, 255}};
  for (const int s : {1, 2}) {
    for (const int frame : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "scale " << s << ", frame " << frame);
      auto surface = MakeSurface(40, 40, static_cast<float>(s));
      surface->Draw([&](IDrawContext& context) { context.DrawBitmap(frames_, 10.0f, 20.0f, frame); }, &resources_);
      const int left = 10 * s;
      const int top = 20 * s;
      const int size = 8 * s;
      const int marker = 2 * s;
      const auto* m = markerRgb[frame];
      const auto* b = bodyRgb[frame];
      EXPECT_TRUE(IsColor(surface->PixelAt(left, top), m[0], m[1], m[2]));
      EXPECT_TRUE(IsColor(surface->PixelAt(left + marker - 1, top + marker - 1), m[0], m[1], m[2]));
      EXPECT_TRUE(IsColor(surface->PixelAt(left + marker, top + marker), b[0], b[1], b[2]));
      EXPECT_TRUE(IsColor(surface->PixelAt(left + size - 1, top + size - 1), b[0], b[1], b[2]));
      // Nothing outside it.
      for (const auto& [x, y] : {std::pair{left - 1, top}, {left, top - 1}, {left + size, top}, {left, top + size}}) {
        EXPECT_TRUE(Unlit(surface->PixelAt(x, y))) << x << "," << y;
      }
    }
  }
}

TEST_F(LoadedResourcesTest, AFrameTakesNoColourFromTheNextFrame) {
  // At 1.3 a frame's last row of device pixels is only partly covered (8 units end at 10.4), and its colour is
  // sampled from past the frame's edge: from the frame's own edge, not from the next frame's first row.
  auto surface = MakeSurface(40, 40, 1.3f);
  surface->Draw(
      [&](IDrawContext& context) {
        context.DrawBitmap(frames_, 0.0f, 0.0f, 0);
        context.DrawBitmap(frames_, 20.0f, 20.0f, 1);
      },
      &resources_);
  for (int x = 4; x < 10; ++x) {
    const IColor lastRowOfFrame0 = surface->PixelAt(x, 10);
    const IColor lastRowOfFrame1 = surface->PixelAt(26 + x, 36);
#ifndef _WIN32
    // Wine's GDI+ leaves a partly covered row of a picture out rather than covering it in part; Cairo covers it.
    EXPECT_GT(lastRowOfFrame0.A, 0) << x;
    EXPECT_GT(lastRowOfFrame1.A, 0) << x;
#endif
    // Where it is drawn it holds no colour of the next frame; the row above is drawn everywhere.
    EXPECT_EQ(lastRowOfFrame0.B, 0) << x;
    EXPECT_EQ(lastRowOfFrame1.R, 0) << x;
    EXPECT_TRUE(IsColor(surface->PixelAt(x, 9), 255, 0, 0)) << x;
    EXPECT_TRUE(IsColor(surface->PixelAt(26 + x, 35), 0, 0, 255)) << x;
  }
}

TEST_F(LoadedResourcesTest, AFrameIsCutToTheBitmapsWholeUnitSizeNotSqueezed) {
  // Three frames across 16 pixels: 5 pixels each, but the bitmap is 8 / 3 = 2 units (4 pixels) wide.
  const IBitmap thirds = resources_.LoadBitmap("Frames.png", 3, true, 2);
  ASSERT_FLOAT_EQ(thirds.width, 2.0f);
  auto surface = MakeSurface(10, 20, 2.0f);
  surface->Draw([&](IDrawContext& context) { context.DrawBitmap(thirds, 0.0f, 0.0f, 0); }, &resources_);
  EXPECT_TRUE(IsColor(surface->PixelAt(3, 0), 255, 255, 255));  // the marker's last column, at full size
  EXPECT_TRUE(IsColor(surface->PixelAt(3, 4), 255, 0, 0));
  EXPECT_TRUE(Unlit(surface->PixelAt(4, 4)));
}

TEST_F(LoadedResourcesTest, APictureScaledDownAveragesItsPixels) {
  // Stripes.png: columns of one pixel, black and white by turns. At scale 1 each device pixel covers one black
  // and one white column, so a box or linear filter gives mid grey where the nearest pixel would give either.
  const IBitmap stripes = resources_.LoadBitmap("Stripes.png", 1, false, 2);
  ASSERT_TRUE(stripes.Valid());
  auto surface = MakeSurface(10, 10, 1.0f);
  surface->Draw([&](IDrawContext& context) { context.DrawBitmap(stripes, 2.0f, 2.0f, 0); }, &resources_);
  for (int x = 2; x < 6; ++x) {
    const IColor pixel = surface->PixelAt(x, 4);
    EXPECT_EQ(pixel.A, 255);
    EXPECT_NEAR(pixel.G, 128, 16) << x;
  }
}

TEST_F(LoadedResourcesTest, ARotatedBitmapTurnsClockwiseAboutItsCentre) {
  // Frame 0 turned by 90 degrees: its white top-left corner goes to the top right.
  auto surface = MakeSurface(40, 40, 2.0f);
  surface->Draw([&](IDrawContext& context) { context.DrawRotatedBitmap(frames_, 20.0f, 20.0f, 90.0f); }, &resources_);
  // Centred on (20, 20): the frame covers 16 to 24, the marker now 22 to 24 across and 16 to 18 down.
  EXPECT_TRUE(IsColor(surface->PixelAt(2 * 23, 2 * 17), 255, 255, 255));
  EXPECT_TRUE(IsColor(surface->PixelAt(2 * 17, 2 * 17), 255, 0, 0));
  EXPECT_TRUE(IsColor(surface->PixelAt(2 * 23, 2 * 23), 255, 0, 0));
  EXPECT_TRUE(Unlit(surface->PixelAt(2 * 15, 2 * 20)));
  EXPECT_TRUE(Unlit(surface->PixelAt(2 * 25, 2 * 20)));
}

TEST_F(LoadedResourcesTest, AFrameKeptAtTheDrawScaleLooksAsItDoesResampledWhereItStands) {
  // Drawn with the editor's resources a picture comes from its copy made at the draw scale; without them it is
  // resampled from its own pixels at every draw. The two must give the same pixels, at whole and fractional
  // scales and on and between device pixels.
  struct Case {
    float scale;
    float x;
    float y;
  };
  for (const Case& c : {Case{1.0f, 3.0f, 5.0f}, Case{1.5f, 3.0f, 5.0f}, Case{1.5f, 3.5f, 2.25f},
                        Case{1.3f, 7.0f, 1.0f}, Case{2.0f, 3.25f, 4.5f}}) {
    for (const int frame : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.x << "," << c.y << " frame " << frame);
      const auto paint = [&](IDrawContext& context) { context.DrawBitmap(frames_, c.x, c.y, frame); };
      MakeSurface(20, 20, c.scale)->Draw(paint, &resources_);  // makes the copy
      auto kept = MakeSurface(20, 20, c.scale);
      kept->Draw(paint, &resources_);
      auto resampled = MakeSurface(20, 20, c.scale);
      resampled->Draw(paint, nullptr);
      int largest = 0;
      int inked = 0;
      for (int y = 0; y < kept->PixelHeight(); ++y) {
        for (int x = 0; x < kept->PixelWidth(); ++x) {
          const IColor a = kept->PixelAt(x, y);
          const IColor b = resampled->PixelAt(x, y);
          inked += b.A > 0;
          largest = std::max({largest, std::abs(a.A - b.A), std::abs(a.R - b.R), std::abs(a.G - b.G),
                              std::abs(a.B - b.B)});
        }
      }
      EXPECT_GT(inked, 50);
      EXPECT_LE(largest, 2);
    }
  }
}

TEST_F(LoadedResourcesTest, FramesAreKeptOnlyAtTheLatestDrawScale) {
  const auto draw = [&](float scale) {
    auto surface = MakeSurface(40, 40, scale);
    surface->Draw(
        [&](IDrawContext& context) {
          context.DrawBitmap(frames_, 1.0f, 1.0f, 0);
          context.DrawBitmap(frames_, 20.0f, 1.0f, 1);
          context.DrawBitmap(frames_, 22.0f, 3.0f, 1);  // at 1.5 on the same part of a pixel as the last: one copy
        },
        &resources_);
  };
  EXPECT_EQ(resources_.ScaledFrameCount(), 0u);
  draw(1.5f);
  EXPECT_EQ(resources_.ScaledFrameCount(), 2u);
  draw(1.5f);
  EXPECT_EQ(resources_.ScaledFrameCount(), 2u);  // a frame copies, it does not scale again
  draw(1.25f);  // another scale: the copies of the last are let go
  // At 1.25 the three land on three different parts of a pixel: three copies.
  EXPECT_EQ(resources_.ScaledFrameCount(), 3u);
  // A turned picture is resampled where it stands, never kept.
  auto surface = MakeSurface(40, 40, 1.25f);
  surface->Draw([&](IDrawContext& context) { context.DrawRotatedBitmap(frames_, 20.0f, 20.0f, 30.0f); }, &resources_);
  EXPECT_EQ(resources_.ScaledFrameCount(), 3u);
}

// The pixels that text inked, and their bounding box in device pixels.
struct Ink {
  std::vector<bool> mask;
  int left = 1 << 20;
  int top = 1 << 20;
  int right = -1;
  int bottom = -1;
  int count = 0;
  IColor darkest = kTransparent;  // the most covered pixel
};

Ink InkOf(const ImageSurface& surface) {
  Ink ink;
  for (int y = 0; y < surface.PixelHeight(); ++y) {
    for (int x = 0; x < surface.PixelWidth(); ++x) {
      const IColor pixel = surface.PixelAt(x, y);
      const bool inked = pixel.A > 0;
      ink.mask.push_back(inked);
      if (!inked) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      if (pixel.A > ink.darkest.A) ink.darkest = pixel;
    }
  }
  return ink;
}

int DifferentPixels(const Ink& a, const Ink& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.mask.size(); ++i) count += a.mask[i] != b.mask[i];
  return count;
}

class TextTest : public LoadedResourcesTest {
 protected:
  Ink DrawText(const TextStyle& style, const char* text, const IRECT& bounds, float scale = 1.0f) {
    auto surface = MakeSurface(200, 60, scale);
    surface->Draw([&](IDrawContext& context) { context.DrawText(style, text, bounds); }, &resources_);
    return InkOf(*surface);
  }
  static TextStyle Style(const char* font, HorizontalAlign align = HorizontalAlign::Center,
                         VerticalAlign valign = VerticalAlign::Middle) {
    TextStyle style;
    style.fontId = font;
    style.size = 20.0f;
    style.color = {255, 20, 40, 200};
    style.align = align;
    style.valign = valign;
    return style;
  }
  const IRECT bounds_{20, 10, 180, 50};
};

TEST_F(TextTest, TextIsDrawnInTheRegisteredFontNeverInASystemFont) {
  const Ink serif = DrawText(Style("Serif"), "Hamburgefonstiv", bounds_);
  const Ink mono = DrawText(Style("Mono"), "Hamburgefonstiv", bounds_);
  ASSERT_GT(serif.count, 100);
  ASSERT_GT(mono.count, 100);
  EXPECT_GT(DifferentPixels(serif, mono), serif.count / 4);
  // A monospaced font: 15 equal advances of 0.602 em (DejaVu Sans Mono), 180.6 units at 20.
  auto surface = MakeSurface(10, 10, 1.0f);
  surface->Draw(
      [&](IDrawContext& context) {
        EXPECT_NEAR(context.MeasureText(Style("Mono"), "Hamburgefonstiv").W(), 15 * 0.602 * 20, 0.5);
      },
      &resources_);
  // The surface measures as its drawing context does, without drawing.
  EXPECT_NEAR(surface->MeasureText(Style("Mono"), "Hamburgefonstiv", &resources_).W(), 15 * 0.602 * 20, 0.5);
  EXPECT_EQ(InkOf(*surface).count, 0);
  // Fully covered pixels have the style's colour.
  EXPECT_EQ(serif.darkest, (IColor{255, 20, 40, 200}));

  // An identifier nobody registered: nothing while there is no default font, then the default font.
  EXPECT_EQ(DrawText(Style("Unknown"), "Hamburgefonstiv", bounds_).count, 0);
  ASSERT_TRUE(resources_.LoadFont(EditorResources::kDefaultFontId, "DejaVuSansMono.ttf"));
  const Ink unknown = DrawText(Style("Unknown"), "Hamburgefonstiv", bounds_);
  EXPECT_EQ(unknown.count, mono.count);
  EXPECT_EQ(DifferentPixels(unknown, mono), 0);
}

TEST(TextWithoutFontsTest, NothingIsDrawnAndTheSizeIsEstimated) {
  auto surface = MakeSurface(100, 40, 1.0f);
  TextStyle style;
  style.size = 10.0f;
  surface->Draw(
      [&](IDrawContext& context) {
        context.DrawText(style, "Hello", {0, 0, 100, 40});
        const IRECT size = context.MeasureText(style, "H\xC3\xA9llo");  // five characters, six bytes
        EXPECT_FLOAT_EQ(size.W(), 25.0f);
        EXPECT_FLOAT_EQ(size.H(), 12.0f);
      },
      nullptr);
  EXPECT_EQ(InkOf(*surface).count, 0);
}

TEST_F(TextTest, TextSitsWhereItsAlignmentPutsIt) {
  const Ink near = DrawText(Style("Serif", HorizontalAlign::Near), "Hi", bounds_);
  const Ink center = DrawText(Style("Serif", HorizontalAlign::Center), "Hi", bounds_);
  const Ink far = DrawText(Style("Serif", HorizontalAlign::Far), "Hi", bounds_);
  // Glyphs sit a little inside their advance: within 3 pixels of the edge they are aligned to.
  EXPECT_GE(near.left, 20);
  EXPECT_LE(near.left, 23);
  EXPECT_LE(far.right, 179);
  EXPECT_GE(far.right, 176);
  EXPECT_NEAR(0.5 * (center.left + center.right + 1), 100.0, 2.0);
  EXPECT_EQ(near.top, center.top);  // the same line

  const Ink top = DrawText(Style("Serif", HorizontalAlign::Center, VerticalAlign::Top), "Hi", bounds_);
  const Ink middle = DrawText(Style("Serif", HorizontalAlign::Center, VerticalAlign::Middle), "Hi", bounds_);
  const Ink bottom = DrawText(Style("Serif", HorizontalAlign::Center, VerticalAlign::Bottom), "Hi", bounds_);
  EXPECT_GE(top.top, 10);
  EXPECT_LE(top.top, 16);  // below the top by what the font's ascent holds above its capitals
  EXPECT_LE(bottom.bottom, 49);
  EXPECT_GE(bottom.bottom, 40);  // above the bottom by the font's descent
  EXPECT_LT(top.top, middle.top);
  EXPECT_LT(middle.top, bottom.top);
  EXPECT_NEAR(0.5 * (middle.top + middle.bottom + 1), 30.0, 4.0);
}

TEST_F(TextTest, TextScalesWithTheDrawScale) {
  const Ink one = DrawText(Style("Serif"), "Hamburg", bounds_, 1.0f);
  const Ink two = DrawText(Style("Serif"), "Hamburg", bounds_, 2.0f);
  EXPECT_NEAR(two.right - two.left, 2 * (one.right - one.left), 3);
  EXPECT_NEAR(two.bottom - two.top, 2 * (one.bottom - one.top), 3);
  EXPECT_NEAR(0.5 * (two.left + two.right), 2 * 0.5 * (one.left + one.right), 2.0);
}

TEST_F(TextTest, TextDrawnAgainLandsOnThePixelsItLandedOnFirst) {
  // The editor's resources keep the texts they drew laid out. The same text through them in fonts, sizes, scales
  // and turns one after the other, each against the text drawn with resources that have laid out nothing yet.
  struct Case {
    const char* font;
    float size;
    float scale;
    float angle;
    HorizontalAlign align;
  };
  const Case cases[] = {
      {"Serif", 20.0f, 1.0f, 0.0f, HorizontalAlign::Center}, {"Serif", 20.0f, 2.0f, 0.0f, HorizontalAlign::Center},
      {"Serif", 13.0f, 2.0f, 0.0f, HorizontalAlign::Far},    {"Mono", 13.0f, 2.0f, 0.0f, HorizontalAlign::Far},
      {"Serif", 13.0f, 1.5f, 30.0f, HorizontalAlign::Near},  {"Serif", 13.0f, 1.5f, 0.0f, HorizontalAlign::Near},
      {"Serif", 20.0f, 1.0f, 0.0f, HorizontalAlign::Center},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.font << " at " << c.size << ", scale " << c.scale << ", angle " << c.angle);
    TextStyle style = Style(c.font, c.align);
    style.size = c.size;
    style.angle = c.angle;
    const auto paint = [&](IDrawContext& context) { context.DrawText(style, "-12.50 dB", bounds_); };
    auto kept = MakeSurface(200, 60, c.scale);
    kept->Draw(paint, &resources_);
    EditorResources fresh;
    ASSERT_TRUE(fresh.LoadFont("Serif", "DejaVuSerif.ttf"));
    ASSERT_TRUE(fresh.LoadFont("Mono", "DejaVuSansMono.ttf"));
    auto first = MakeSurface(200, 60, c.scale);
    first->Draw(paint, &fresh);
    ASSERT_GT(InkOf(*first).count, 50);
    int different = 0;
    for (int y = 0; y < first->PixelHeight(); ++y) {
      for (int x = 0; x < first->PixelWidth(); ++x) different += kept->PixelAt(x, y) != first->PixelAt(x, y);
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(kept->MeasureText(style, "-12.50 dB", &resources_), first->MeasureText(style, "-12.50 dB", &fresh));
  }
}

// A control that fills its bounds.
class FillControl : public IControl {
 public:
  explicit FillControl(const IRECT& bounds, IColor color) : color_(color) { SetBounds(bounds); }
  void DrawControl(IDrawContext& context) override { context.FillRect(color_, Bounds()); }

 private:
  IColor color_;
};

// Several areas of one frame drawn together land on the pixels each lands on alone, at a scale where an area's
// edges fall inside layout units, and nothing outside them is touched.
TEST(ImageSurfaceTest, AFramesAreasDrawnTogetherAreThePixelsEachDrawsAlone) {
  IGraphics editor(60, 40);
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{0, 0, 60, 40}, kWhite));
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{5.3f, 4.1f, 25.7f, 30.2f}, kRed));
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{33.2f, 10.6f, 52.9f, 36.4f}, IColor{128, 0, 0, 255}));
  const std::vector<IRECT> areas{{3, 5, 41, 47}, {49, 14, 80, 59}};  // device pixels at 1.5
  auto together = MakeSurface(60, 40, 1.5f);
  auto apart = MakeSurface(60, 40, 1.5f);
  together->DrawEditorAreas(editor, areas);
  for (const IRECT& pixels : areas) apart->DrawEditor(editor, LayoutAreaOf(pixels, 1.5f));
  int inked = 0;
  for (int y = 0; y < together->PixelHeight(); ++y) {
    for (int x = 0; x < together->PixelWidth(); ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const float px = static_cast<float>(x);
      const float py = static_cast<float>(y);
      const bool inside = std::any_of(areas.begin(), areas.end(), [&](const IRECT& a) {
        return px >= a.L && px < a.R && py >= a.T && py < a.B;
      });
      ASSERT_EQ(together->PixelAt(x, y), apart->PixelAt(x, y));
      if (!inside) {
        ASSERT_TRUE(Unlit(together->PixelAt(x, y)));
      }
      inked += Lit(together->PixelAt(x, y));
    }
  }
  EXPECT_EQ(together->PixelAt(10, 10), kRed);
  EXPECT_EQ(together->PixelAt(40, 10), kWhite);
  EXPECT_EQ(together->PixelAt(60, 30).B, 255);
  EXPECT_GT(inked, 38 * 42);
}

TEST(ImageSurfaceTest, DrawsTheEditorsAreaAtItsScaleAndWritesItAsPng) {
  IGraphics editor(50, 40);
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{0, 0, 50, 40}, kWhite));
  editor.AddEditorControl(std::make_unique<FillControl>(IRECT{10, 10, 30, 30}, kRed));
  auto surface = MakeSurface(50, 40, 2.0f);
  surface->DrawEditor(editor, {0, 0, 20, 40});
  EXPECT_EQ(surface->PixelAt(0, 0), kWhite);
  EXPECT_EQ(surface->PixelAt(20, 20), kRed);
  EXPECT_EQ(surface->PixelAt(39, 59), kRed);
  EXPECT_TRUE(Unlit(surface->PixelAt(40, 20)));  // outside the area asked for
  EXPECT_TRUE(Unlit(surface->PixelAt(99, 79)));

  const auto path = std::filesystem::temp_directory_path() / ("oxlen-surface-" + std::to_string(ProcessId()) + ".png");
  ASSERT_TRUE(surface->WritePng(path.string()));
  std::vector<unsigned char> file;
  {
    // Closed before the file is removed, which Windows refuses while it is open.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    file.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  std::filesystem::remove(path);
  const auto picture = Picture::Decode(file);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 100);
  EXPECT_EQ(picture->height, 80);
  EXPECT_EQ(picture->At(20, 20), 0xFFFF0000u);
  EXPECT_EQ(picture->At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(picture->At(60, 20), 0u);

  EXPECT_FALSE(surface->WritePng((std::filesystem::temp_directory_path() / "no-such-folder" / "x.png").string()));
}

}  // namespace
}  // namespace platform
