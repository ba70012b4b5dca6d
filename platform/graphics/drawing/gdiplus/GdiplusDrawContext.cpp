#include "platform/graphics/drawing/gdiplus/GdiplusDrawContext.h"

// GDI+ after what it needs, which the lean <windows.h> leaves out.
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on
// <windows.h> names DrawTextA or DrawTextW this; here it is the drawing interface's method.
#undef DrawText

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/drawing/TextLayoutCache.h"
#include "platform/graphics/drawing/gdiplus/GdiplusSession.h"

namespace platform {
namespace {

bool Finite(float value) { return std::isfinite(value); }

BYTE Channel(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

Gdiplus::Color ToColor(const IColor& color) {
  return Gdiplus::Color(Channel(color.A), Channel(color.R), Channel(color.G), Channel(color.B));
}

Gdiplus::RectF ToRect(const IRECT& bounds) { return {bounds.L, bounds.T, bounds.W(), bounds.H()}; }

// Cairo draws nothing for a line of no width where GDI+ would draw one device pixel.
bool Strokable(float thickness) { return Finite(thickness) && thickness > 0.0f; }

// What a font file says of itself, read from its tables: the style it holds and the ascent and descent that
// lines are placed by, as fractions of the em. Ascent and descent are chosen as FreeType chooses them (the
// typographic ones when the file asks for them, else the horizontal header's), so that a line sits where the
// Cairo backend puts it. GDI+'s cell metrics are others (and wine's are not even those it draws by).
struct FileMetrics {
  INT style = -1;  // bold and italic bits; -1 when the file has no header
  float ascent = 0.0f;
  float descent = 0.0f;  // positive below the baseline; both 0 when the file does not say
};

FileMetrics ReadFileMetrics(std::span<const unsigned char> bytes) {
  FileMetrics metrics;
  const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1]); };
  const auto s16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(u16(at))); };
  // Each table's first byte, when the table is there with at least `length` bytes; 0 otherwise.
  const auto table = [&](const char* tag, std::size_t length) -> std::size_t {
    if (bytes.size() < 12) return 0;
    const std::size_t count = u16(4);
    for (std::size_t record = 12; record + 16 <= bytes.size() && record < 12 + 16 * count; record += 16) {
      if (std::memcmp(&bytes[record], tag, 4) != 0) continue;
      const std::size_t offset = static_cast<std::size_t>(u16(record + 8)) << 16 | u16(record + 10);
      return offset > 0 && offset <= bytes.size() && bytes.size() - offset >= length ? offset : 0;
    }
    return 0;
  };
  const std::size_t head = table("head", 54);
  if (head == 0) return metrics;
  const unsigned macStyle = u16(head + 44);
  metrics.style =
      ((macStyle & 1u) != 0 ? Gdiplus::FontStyleBold : 0) | ((macStyle & 2u) != 0 ? Gdiplus::FontStyleItalic : 0);
  const float em = static_cast<float>(u16(head + 18));
  const std::size_t hhea = table("hhea", 36);
  const std::size_t os2 = table("OS/2", 78);
  if (!(em > 0.0f) || (hhea == 0 && os2 == 0)) return metrics;
  int ascent = hhea != 0 ? s16(hhea + 4) : 0;
  int descent = hhea != 0 ? s16(hhea + 6) : 0;
  constexpr unsigned kUseTypoMetrics = 1u << 7;
  if (os2 != 0 && ((u16(os2 + 62) & kUseTypoMetrics) != 0 || (ascent == 0 && descent == 0))) {
    ascent = s16(os2 + 68);
    descent = s16(os2 + 70);
    if (ascent == 0 && descent == 0) {
      ascent = static_cast<int>(u16(os2 + 74));
      descent = -static_cast<int>(u16(os2 + 76));
    }
  }
  metrics.ascent = static_cast<float>(ascent) / em;
  metrics.descent = static_cast<float>(-descent) / em;
  return metrics;
}

// What the resource cache keeps for a font: a private collection holding the one file, its family, the style
// it holds, its metrics, the advances of the characters drawn so far, and the GDI+ session they were made
// under, which must outlive them.
struct GdiplusFace {
  GdiplusSession session;
  Gdiplus::PrivateFontCollection collection;
  Gdiplus::FontFamily family;
  INT style = Gdiplus::FontStyleRegular;
  FileMetrics metrics;
  std::mutex mutex;
  std::map<wchar_t, float> advances;  // in em
};

// A face for a TrueType file in memory, which must outlive it; null when GDI+ refuses the file.
std::shared_ptr<void> MakeGdiplusFace(std::span<const unsigned char> bytes) {
  auto face = std::make_shared<GdiplusFace>();
  if (!face->session.Ok() || bytes.empty()) return nullptr;
  if (face->collection.AddMemoryFont(bytes.data(), static_cast<INT>(bytes.size())) != Gdiplus::Ok) return nullptr;
  INT found = 0;
  if (face->collection.GetFamilyCount() < 1 || face->collection.GetFamilies(1, &face->family, &found) != Gdiplus::Ok ||
      found != 1) {
    return nullptr;
  }
  face->metrics = ReadFileMetrics(bytes);
  if (!(face->metrics.ascent > 0.0f || face->metrics.descent > 0.0f)) {
    const float em = static_cast<float>(face->family.GetEmHeight(face->style));
    if (!(em > 0.0f)) return nullptr;
    face->metrics.ascent = static_cast<float>(face->family.GetCellAscent(face->style)) / em;
    face->metrics.descent = static_cast<float>(face->family.GetCellDescent(face->style)) / em;
  }
  // The family is looked up by name, and the system's fonts of that name count too: where the system has a
  // Lato Regular, the regular style of our Lato-Bold.ttf is "available" and would be drawn in the system's file.
  // So the style the file holds, else the first the family offers.
  if (face->metrics.style >= 0 && face->family.IsStyleAvailable(face->metrics.style)) {
    face->style = face->metrics.style;
    return face;
  }
  for (const INT style :
       {Gdiplus::FontStyleRegular, Gdiplus::FontStyleBold, Gdiplus::FontStyleItalic, Gdiplus::FontStyleBoldItalic}) {
    if (face->family.IsStyleAvailable(style)) {
      face->style = style;
      return face;
    }
  }
  return nullptr;
}

// The face of the style's font (a GdiplusFace), or null when the editor has none for it.
std::shared_ptr<void> FaceOf(const EditorResources* resources, const TextStyle& style) {
  if (resources == nullptr) return nullptr;
  const std::shared_ptr<const FontData> data = resources->Font(style.fontId);
  return data ? data->BackendFace(MakeGdiplusFace) : nullptr;
}

// A face at a size in layout units: what the layouts of one text are kept apart by.
struct GdiplusFontKey {
  const void* face = nullptr;
  float size = 0.0f;
  bool operator==(const GdiplusFontKey&) const = default;
};

// A text in a face at a size in layout units: the font, the text as GDI+ takes it, each character's advance, the
// whole text's advance, and the font's ascent and descent.
struct GdiplusTextLayout {
  std::shared_ptr<void> face;  // a GdiplusFace, kept while its font is
  std::unique_ptr<Gdiplus::Font> font;
  std::wstring wide;
  std::vector<float> advances;
  float advance = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
};

// What an editor keeps of the texts drawn with GDI+: their layouts, and room for the characters' origins of the one
// drawn.
struct GdiplusTextLayouts {
  TextLayoutCache<GdiplusFontKey, GdiplusTextLayout> layouts;
  std::vector<Gdiplus::PointF> origins;
};

GdiplusTextLayouts& TextLayoutsOf(const EditorResources& resources) {
  return *static_cast<GdiplusTextLayouts*>(
      resources.BackendTextLayouts([] { return std::shared_ptr<void>(std::make_shared<GdiplusTextLayouts>()); }));
}

// The advances of the text's characters in the face, in em, each measured once per face at a large size: some GDI+
// implementations (wine's) round each character's advance to whole units of the size they measure or draw at,
// which added up moves the end of a line by pixels.
constexpr float kMeasuringSize = 1024.0f;

void MeasureAdvances(Gdiplus::Graphics& graphics, GdiplusFace& face, const std::wstring& text,
                     std::vector<float>& advances) {
  advances.assign(text.size(), 0.0f);
  if (text.empty()) return;
  const std::lock_guard lock(face.mutex);
  std::unique_ptr<Gdiplus::Font> large;
  std::unique_ptr<Gdiplus::StringFormat> format;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto known = face.advances.find(text[i]);
    if (known == face.advances.end()) {
      if (!large) {
        large = std::make_unique<Gdiplus::Font>(&face.family, kMeasuringSize, face.style, Gdiplus::UnitPixel);
        // Laid out by its advance, with no padding at either end and a space counted.
        format = std::make_unique<Gdiplus::StringFormat>(Gdiplus::StringFormat::GenericTypographic());
        format->SetFormatFlags(format->GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                               Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
      }
      Gdiplus::RectF box;
      const Gdiplus::GraphicsState state = graphics.Save();
      graphics.ResetTransform();
      graphics.MeasureString(&text[i], 1, large.get(), Gdiplus::PointF(0.0f, 0.0f), format.get(), &box);
      graphics.Restore(state);
      known = face.advances.emplace(text[i], box.Width / kMeasuringSize).first;
    }
    advances[i] = known->second;
  }
}

// The text in the style's font at its size, from the editor's kept layouts (made on first use, measuring new
// characters on graphics); null when the editor has no font for the style.
const GdiplusTextLayout* LaidOut(Gdiplus::Graphics& graphics, const EditorResources* resources, const TextStyle& style,
                                 std::string_view text) {
  std::shared_ptr<void> face = FaceOf(resources, style);
  if (!face) return nullptr;
  const float size = Finite(style.size) && style.size > 0.0f ? style.size : 1.0f;
  return TextLayoutsOf(*resources).layouts.Find(GdiplusFontKey{face.get(), size}, text, [&](GdiplusTextLayout& layout) {
    auto& made = *static_cast<GdiplusFace*>(face.get());
    if (layout.face != face || !layout.font || layout.font->GetSize() != size) {
      layout.font.reset();  // before the face it was made from
      // Pixels in world units, so that the draw scale's transform scales the text with everything else.
      layout.font = std::make_unique<Gdiplus::Font>(&made.family, size, made.style, Gdiplus::UnitPixel);
      layout.face = face;
    }
    if (!layout.font->IsAvailable()) return false;
    layout.wide = WideFromUtf8(text);
    MeasureAdvances(graphics, made, layout.wide, layout.advances);
    for (float& advance : layout.advances) advance *= layout.font->GetSize();
    layout.advance = std::accumulate(layout.advances.begin(), layout.advances.end(), 0.0f);
    layout.ascent = size * made.metrics.ascent;
    layout.descent = size * made.metrics.descent;
    return true;
  });
}

// A frame at half its stored size, each pixel the mean of the 2 x 2 it covers (premultiplied, so colours weigh
// by their alpha). Pictures shrunk to the draw scale are drawn from it: not every GDI+ filters when it shrinks
// (wine's bilinear filter takes the nearest pixels), and the double-resolution pictures shown at scale 1 would
// then lose every other row and column.
struct HalvedFrame {
  std::weak_ptr<const Picture> source;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

std::shared_ptr<const HalvedFrame> Halved(const std::shared_ptr<const Picture>& picture, int id, int x, int y,
                                          int width, int height) {
  // Kept while their picture lives; the picture's id is never reused.
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int, int, int>, std::shared_ptr<const HalvedFrame>> cache;
  const std::lock_guard lock(mutex);
  const auto key = std::tuple{id, x, y, width, height};
  if (const auto it = cache.find(key); it != cache.end() && !it->second->source.expired()) return it->second;
  std::erase_if(cache, [](const auto& entry) { return entry.second->source.expired(); });

  auto halved = std::make_shared<HalvedFrame>();
  halved->source = picture;
  halved->width = (width + 1) / 2;
  halved->height = (height + 1) / 2;
  halved->pixels.resize(static_cast<std::size_t>(halved->width) * static_cast<std::size_t>(halved->height));
  for (int row = 0; row < halved->height; ++row) {
    for (int column = 0; column < halved->width; ++column) {
      std::uint32_t sums[4] = {0, 0, 0, 0};
      std::uint32_t count = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = 2 * column + dx;
          const int sy = 2 * row + dy;
          if (sx >= width || sy >= height) continue;
          const std::uint32_t word = picture->At(x + sx, y + sy);
          for (int c = 0; c < 4; ++c) sums[c] += (word >> (8 * c)) & 0xFFu;
          ++count;
        }
      }
      std::uint32_t word = 0;
      for (int c = 0; c < 4; ++c) word |= ((sums[c] + count / 2) / count) << (8 * c);
      halved->pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(halved->width) + column] = word;
    }
  }
  cache[key] = halved;
  return halved;
}

// Whether this GDI+ samples a turned picture at the device pixel's corner taken into the picture plus half a
// picture pixel, rather than at the pixel's centre taken into it (wine's does; a picture turned by 90 degrees
// then lands a pixel to the right). Found once by turning a picture of one white pixel.
bool RotatedPicturesSampledFromCorners() {
  static const bool fromCorners = [] {
    const GdiplusSession session;
    if (!session.Ok()) return false;
    // 4 x 4 pixels, white at (1, 1), turned by 90 degrees about the centre of an 8 x 8 target: white at (4, 3).
    std::uint32_t source[16] = {};
    std::fill(std::begin(source), std::end(source), 0xFF000000u);
    source[5] = 0xFFFFFFFFu;
    std::uint32_t target[64] = {};
    {
      Gdiplus::Bitmap picture(4, 4, 16, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(source));
      Gdiplus::Bitmap canvas(8, 8, 32, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(target));
      Gdiplus::Graphics graphics(&canvas);
      graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
      graphics.TranslateTransform(4.0f, 4.0f);
      graphics.RotateTransform(90.0f);
      graphics.TranslateTransform(-2.0f, -2.0f);
      Gdiplus::ImageAttributes attributes;
      attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
      graphics.DrawImage(&picture, Gdiplus::RectF(0.0f, 0.0f, 4.0f, 4.0f), 0.0f, 0.0f, 4.0f, 4.0f, Gdiplus::UnitPixel,
                         &attributes);
    }
    const auto white = [&](int x, int y) { return (target[8 * y + x] & 0xFFu) > 128u; };
    return white(5, 3) && !white(4, 3);
  }();
  return fromCorners;
}

}  // namespace

bool AllocatePixels(std::vector<std::uint32_t>& pixels, int width, int height) {
  if (width > 0 && height > 0 && width <= std::numeric_limits<int>::max() / 4) {
    try {
      pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
      return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  std::vector<std::uint32_t>().swap(pixels);
  return false;
}

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  }
  return wide;
}

GdiplusDrawContext::GdiplusDrawContext(Gdiplus::Graphics& graphics, float scale, const EditorResources* resources)
    : graphics_(graphics),
      scale_(Finite(scale) && scale > 0.0f ? scale : 1.0f),
      resources_(resources),
      initialState_(graphics.Save()) {
  graphics_.SetPageUnit(Gdiplus::UnitPixel);
  graphics_.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // Pixel edges on whole coordinates, as in Cairo: a rectangle from 10 to 20 covers pixels 10 to 19 exactly.
  graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics_.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  graphics_.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
  graphics_.SetCompositingQuality(Gdiplus::CompositingQualityHighQuality);
  // Unhinted, so that text keeps its proportions at every draw scale.
  graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  graphics_.ScaleTransform(scale_, scale_);
}

GdiplusDrawContext::~GdiplusDrawContext() { graphics_.Restore(initialState_); }

void GdiplusDrawContext::PushClip(const IRECT& bounds) {
  clips_.push_back(graphics_.Save());
  graphics_.IntersectClip(ToRect(bounds));
}

void GdiplusDrawContext::PopClip() {
  if (clips_.empty()) return;
  graphics_.Restore(clips_.back());
  clips_.pop_back();
}

void GdiplusDrawContext::FillRect(const IColor& color, const IRECT& bounds) {
  if (bounds.Empty()) return;
  Gdiplus::SolidBrush brush(ToColor(color));
  graphics_.FillRectangle(&brush, ToRect(bounds));
}

void GdiplusDrawContext::DrawRect(const IColor& color, const IRECT& bounds, float thickness) {
  if (!Strokable(thickness)) return;
  Gdiplus::Pen pen(ToColor(color), thickness);
  graphics_.DrawRectangle(&pen, ToRect(bounds));
}

namespace {

void RoundRectPath(Gdiplus::GraphicsPath& path, const IRECT& bounds, float corner) {
  const float r = std::clamp(Finite(corner) ? corner : 0.0f, 0.0f, 0.5f * std::min(bounds.W(), bounds.H()));
  if (!(r > 0.0f)) {
    path.AddRectangle(ToRect(bounds));
    return;
  }
  const float d = 2.0f * r;
  path.AddArc(bounds.R - d, bounds.T, d, d, 270.0f, 90.0f);
  path.AddArc(bounds.R - d, bounds.B - d, d, d, 0.0f, 90.0f);
  path.AddArc(bounds.L, bounds.B - d, d, d, 90.0f, 90.0f);
  path.AddArc(bounds.L, bounds.T, d, d, 180.0f, 90.0f);
  path.CloseFigure();
}

}  // namespace

void GdiplusDrawContext::FillRoundRect(const IColor& color, const IRECT& bounds, float corner) {
  if (bounds.Empty()) return;
  Gdiplus::GraphicsPath path;
  RoundRectPath(path, bounds, corner);
  Gdiplus::SolidBrush brush(ToColor(color));
  graphics_.FillPath(&brush, &path);
}

void GdiplusDrawContext::DrawRoundRect(const IColor& color, const IRECT& bounds, float corner, float thickness) {
  if (bounds.Empty() || !Strokable(thickness)) return;
  Gdiplus::GraphicsPath path;
  RoundRectPath(path, bounds, corner);
  Gdiplus::Pen pen(ToColor(color), thickness);
  graphics_.DrawPath(&pen, &path);
}

void GdiplusDrawContext::FillEllipse(const IColor& color, const IRECT& bounds) {
  if (bounds.Empty()) return;
  Gdiplus::SolidBrush brush(ToColor(color));
  graphics_.FillEllipse(&brush, ToRect(bounds));
}

void GdiplusDrawContext::DrawEllipse(const IColor& color, const IRECT& bounds, float thickness) {
  if (bounds.Empty() || !Strokable(thickness)) return;
  Gdiplus::Pen pen(ToColor(color), thickness);
  graphics_.DrawEllipse(&pen, ToRect(bounds));
}

void GdiplusDrawContext::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) {
  if (!Strokable(thickness) || !Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) return;
  Gdiplus::Pen pen(ToColor(color), thickness);
  graphics_.DrawLine(&pen, x1, y1, x2, y2);
}

void GdiplusDrawContext::DrawArc(const IColor& color, float cx, float cy, float radius, float from, float to,
                                 float thickness) {
  if (!Finite(from) || !Finite(to) || !Strokable(thickness) || !(radius > 0.0f)) return;
  // Our angles: 0 up, clockwise. GDI+'s: 0 along x, clockwise on screen. An end before the start runs on round
  // the circle, as Cairo's arcs do.
  float sweep = to - from;
  while (sweep < 0.0f) sweep += 360.0f;
  if (sweep == 0.0f) return;
  Gdiplus::Pen pen(ToColor(color), thickness);
  graphics_.DrawArc(&pen, Gdiplus::RectF(cx - radius, cy - radius, 2.0f * radius, 2.0f * radius), from - 90.0f,
                    std::min(sweep, 360.0f));
}

void GdiplusDrawContext::PaintFrame(const IBitmap& bitmap, int frame) {
  if (!PaintScaledFrame(bitmap, frame)) PaintResampledFrame(bitmap, frame);
}

bool GdiplusDrawContext::PaintScaledFrame(const IBitmap& bitmap, int frame) {
  if (resources_ == nullptr || bitmap.frames < 1 || bitmap.scale < 1) return false;
  Gdiplus::Matrix transform;
  graphics_.GetTransform(&transform);
  float m[6] = {};
  transform.GetElements(m);
  // Only pictures placed upright at the same scale both ways; a turned one is resampled where it stands.
  if (m[1] != 0.0f || m[2] != 0.0f || m[0] != m[3] || !(m[0] > 0.0f) || !Finite(m[4]) || !Finite(m[5])) return false;
  if (std::abs(m[4]) > 1e6f || std::abs(m[5]) > 1e6f) return false;
  constexpr int steps = ScaledFrameKey::kPhaseSteps;
  const double originX = static_cast<double>(m[4]);
  const double originY = static_cast<double>(m[5]);
  double left = std::floor(originX);
  double top = std::floor(originY);
  int phaseX = static_cast<int>(std::lround((originX - left) * steps));
  int phaseY = static_cast<int>(std::lround((originY - top) * steps));
  if (phaseX == steps) {
    phaseX = 0;
    left += 1.0;
  }
  if (phaseY == steps) {
    phaseY = 0;
    top += 1.0;
  }
  const ScaledFrameKey key{bitmap.id, bitmap.frames, bitmap.framesHorizontal, std::clamp(frame, 0, bitmap.frames - 1),
                           m[0], phaseX, phaseY};
  const ScaledFrame* scaled = resources_->FindScaledFrame(key);
  if (scaled == nullptr) {
    const std::shared_ptr<const Picture> picture = ResourceCache::Shared().PictureById(bitmap.id);
    if (!picture) return false;
    const PictureFrame place = PictureFrameOf(*picture, bitmap, frame);
    if (place.Empty()) return false;
    const int frameWidth = place.width;
    const int frameHeight = place.height;
    // The device pixels the frame covers, as the resampling path fills them.
    const double deviceScale = static_cast<double>(m[0]) / static_cast<double>(bitmap.scale);
    const double offsetX = static_cast<double>(phaseX) / steps;
    const double offsetY = static_cast<double>(phaseY) / steps;
    const double width =
        std::min(static_cast<double>(frameWidth), static_cast<double>(bitmap.width) * bitmap.scale) * deviceScale;
    const double height =
        std::min(static_cast<double>(frameHeight), static_cast<double>(bitmap.height) * bitmap.scale) * deviceScale;
    const int pixelWidth = static_cast<int>(std::ceil(offsetX + width - 1e-9));
    const int pixelHeight = static_cast<int>(std::ceil(offsetY + height - 1e-9));
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth > 16384 || pixelHeight > 16384) return false;
    auto made = std::make_unique<ScaledFrame>();
    made->picture.width = pixelWidth;
    made->picture.height = pixelHeight;
    made->picture.pixels.assign(static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight), 0u);
    {
      Gdiplus::Bitmap target(pixelWidth, pixelHeight, pixelWidth * 4, PixelFormat32bppPARGB,
                             reinterpret_cast<BYTE*>(made->picture.pixels.data()));
      if (target.GetLastStatus() != Gdiplus::Ok) return false;
      Gdiplus::Graphics graphics(&target);
      // The same settings and transform as this context, moved to the copy's own pixels.
      GdiplusDrawContext context(graphics, m[0], nullptr);
      graphics.TranslateTransform(static_cast<float>(offsetX), static_cast<float>(offsetY), Gdiplus::MatrixOrderAppend);
      context.PaintResampledFrame(bitmap, frame);
    }
    FindOpaqueBlock(*made, made->picture.pixels.data(), pixelWidth, pixelHeight, pixelWidth);
    scaled = resources_->KeepScaledFrame(key, std::move(made));
  }
  if (!scaled->backendImage) {
    auto* pixels = const_cast<std::uint32_t*>(scaled->picture.pixels.data());
    auto image = std::make_shared<Gdiplus::Bitmap>(scaled->picture.width, scaled->picture.height,
                                                   scaled->picture.width * 4, PixelFormat32bppPARGB,
                                                   reinterpret_cast<BYTE*>(pixels));
    if (image->GetLastStatus() != Gdiplus::Ok) return false;
    scaled->backendImage = image;
  }
  // Pixel for pixel: no transform, no filtering.
  const Gdiplus::GraphicsState state = graphics_.Save();
  graphics_.ResetTransform();
  graphics_.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  graphics_.DrawImage(static_cast<Gdiplus::Bitmap*>(scaled->backendImage.get()),
                      Gdiplus::Rect(static_cast<INT>(left), static_cast<INT>(top), scaled->picture.width,
                                    scaled->picture.height),
                      0, 0, scaled->picture.width, scaled->picture.height, Gdiplus::UnitPixel);
  graphics_.Restore(state);
  return true;
}

void GdiplusDrawContext::PaintResampledFrame(const IBitmap& bitmap, int frame) {
  const std::shared_ptr<const Picture> picture = ResourceCache::Shared().PictureById(bitmap.id);
  if (!picture || bitmap.scale < 1) return;
  const PictureFrame place = PictureFrameOf(*picture, bitmap, frame);
  if (place.Empty()) return;
  const int frameX = place.x;
  const int frameY = place.y;
  const int frameWidth = place.width;
  const int frameHeight = place.height;

  // A frame of an odd number of pixels (81 at scale 2) is shown at the bitmap's whole-unit size (40), losing its
  // last column rather than being squeezed.
  const float scale = static_cast<float>(bitmap.scale);
  float width = std::min(static_cast<float>(frameWidth), bitmap.width * scale);
  float height = std::min(static_cast<float>(frameHeight), bitmap.height * scale);
  const Gdiplus::RectF destination(0.0f, 0.0f, width / scale, height / scale);

  // The frame alone, read in place (GDI+ only reads a source bitmap), so that filtering never takes colour from
  // the next frame; its edges are mirrored rather than faded out.
  std::shared_ptr<const HalvedFrame> halved;
  auto* first =
      const_cast<std::uint32_t*>(picture->pixels.data() + static_cast<std::size_t>(frameY) * picture->width + frameX);
  int imageWidth = frameWidth;
  int imageHeight = frameHeight;
  int stride = picture->width * 4;
  if (scale_ <= 0.75f * scale && frameWidth > 1 && frameHeight > 1) {
    halved = Halved(picture, bitmap.id, frameX, frameY, frameWidth, frameHeight);
    first = const_cast<std::uint32_t*>(halved->pixels.data());
    imageWidth = halved->width;
    imageHeight = halved->height;
    stride = halved->width * 4;
    width *= 0.5f;
    height *= 0.5f;
  }
  Gdiplus::Bitmap image(imageWidth, imageHeight, stride, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(first));
  if (image.GetLastStatus() != Gdiplus::Ok) return;
  Gdiplus::ImageAttributes attributes;
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  const Gdiplus::GraphicsState state = graphics_.Save();
  Gdiplus::Matrix transform;
  graphics_.GetTransform(&transform);
  float m[6] = {};
  transform.GetElements(m);
  const bool turned = m[1] != 0.0f || m[2] != 0.0f || m[0] < 0.0f || m[3] < 0.0f;
  if (turned && RotatedPicturesSampledFromCorners()) {
    // Such a GDI+ moves the picture by h - A s (h: half a device pixel each way, s: half a picture pixel each
    // way, A: the picture's pixels to device pixels); moved back by as much in device space.
    const float half = 0.5f * destination.Width / width;
    graphics_.TranslateTransform((m[0] + m[2]) * half - 0.5f, (m[1] + m[3]) * half - 0.5f, Gdiplus::MatrixOrderAppend);
  }
  graphics_.DrawImage(&image, destination, 0.0f, 0.0f, width, height, Gdiplus::UnitPixel, &attributes);
  graphics_.Restore(state);
}

void GdiplusDrawContext::DrawBitmap(const IBitmap& bitmap, float x, float y, int frame) {
  if (!bitmap.Valid() || !Finite(x) || !Finite(y)) return;
  const Gdiplus::GraphicsState state = graphics_.Save();
  graphics_.TranslateTransform(x, y);
  PaintFrame(bitmap, frame);
  graphics_.Restore(state);
}

void GdiplusDrawContext::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, float angle) {
  if (!bitmap.Valid() || !Finite(cx) || !Finite(cy)) return;
  const Gdiplus::GraphicsState state = graphics_.Save();
  graphics_.TranslateTransform(cx, cy);
  if (Finite(angle)) graphics_.RotateTransform(angle);
  graphics_.TranslateTransform(-0.5f * bitmap.width, -0.5f * bitmap.height);
  PaintFrame(bitmap, 0);
  graphics_.Restore(state);
}

void GdiplusDrawContext::DrawText(const TextStyle& style, std::string_view text, const IRECT& bounds) {
  if (text.empty() || style.color.Transparent()) return;
  const GdiplusTextLayout* layout = LaidOut(graphics_, resources_, style, text);
  if (layout == nullptr) return;
  const Gdiplus::GraphicsState state = graphics_.Save();
  if (style.angle != 0.0f && Finite(style.angle)) {
    graphics_.TranslateTransform(bounds.MW(), bounds.MH());
    graphics_.RotateTransform(style.angle);
    graphics_.TranslateTransform(-bounds.MW(), -bounds.MH());
  }
  // Placed by the advance and the font's ascent and descent, not by the ink, so that a changing text (a
  // number) does not move about.
  float x = bounds.L;
  if (style.align == HorizontalAlign::Center) x = bounds.MW() - 0.5f * layout->advance;
  if (style.align == HorizontalAlign::Far) x = bounds.R - layout->advance;
  float baseline = bounds.MH() + 0.5f * (layout->ascent - layout->descent);
  if (style.valign == VerticalAlign::Top) baseline = bounds.T + layout->ascent;
  if (style.valign == VerticalAlign::Bottom) baseline = bounds.B - layout->descent;
  // Each character on the baseline at its own origin, as Cairo places them: GDI+'s own line layout puts the
  // baseline by metrics of its choosing and rounds the advances it adds up.
  std::vector<Gdiplus::PointF>& origins = TextLayoutsOf(*resources_).origins;
  origins.resize(layout->wide.size());
  for (std::size_t i = 0; i < origins.size(); ++i) {
    origins[i] = Gdiplus::PointF(x, baseline);
    x += layout->advances[i];
  }
  Gdiplus::SolidBrush brush(ToColor(style.color));
  graphics_.DrawDriverString(reinterpret_cast<const UINT16*>(layout->wide.c_str()),
                             static_cast<INT>(layout->wide.size()), layout->font.get(), &brush, origins.data(),
                             Gdiplus::DriverStringOptionsCmapLookup, nullptr);
  graphics_.Restore(state);
}

IRECT GdiplusDrawContext::MeasureText(const TextStyle& style, std::string_view text) {
  const GdiplusTextLayout* layout = LaidOut(graphics_, resources_, style, text);
  if (layout == nullptr) {
    // Without a font, an estimate: half the size a character, lines of 1.2 times the size.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return {0.0f, 0.0f, 0.5f * style.size * static_cast<float>(characters), 1.2f * style.size};
  }
  return {0.0f, 0.0f, layout->advance, layout->ascent + layout->descent};
}

}  // namespace platform
