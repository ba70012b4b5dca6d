#pragma once

#include <algorithm>
#include <array>
#include <string>

namespace platform {

// A rectangle in layout units of the editor's design size: (left, top, right, bottom), y growing downwards.
struct IRECT {
  float L = 0.0f;
  float T = 0.0f;
  float R = 0.0f;
  float B = 0.0f;

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return !(R > L) || !(B > T); }
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& other) const { return L < other.R && other.L < R && T < other.B && other.T < B; }
  IRECT Union(const IRECT& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {std::min(L, other.L), std::min(T, other.T), std::max(R, other.R), std::max(B, other.B)};
  }
  // The part both cover; empty when they do not meet.
  IRECT Intersection(const IRECT& other) const {
    return {std::max(L, other.L), std::max(T, other.T), std::min(R, other.R), std::min(B, other.B)};
  }
  IRECT Translated(float dx, float dy) const { return {L + dx, T + dy, R + dx, B + dy}; }
  IRECT Padded(float amount) const { return {L - amount, T - amount, R + amount, B + amount}; }
  bool operator==(const IRECT&) const = default;
};

// A colour: alpha, red, green, blue, each 0 to 255.
struct IColor {
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;
  bool Transparent() const { return A == 0; }
  bool operator==(const IColor&) const = default;
};

inline constexpr IColor kTransparent{0, 0, 0, 0};

enum class HorizontalAlign { Near, Center, Far };
enum class VerticalAlign { Top, Middle, Bottom };

// How a text is drawn: a font registered under an identifier, a size in layout units, a colour, an alignment
// inside the rectangle it is drawn in, and the colours of the text entry that edits it.
struct TextStyle {
  float size = 14.0f;
  IColor color{255, 0, 0, 0};
  std::string fontId = "Roboto-Regular";
  HorizontalAlign align = HorizontalAlign::Center;
  VerticalAlign valign = VerticalAlign::Middle;
  float angle = 0.0f;
  IColor entryBackground{255, 255, 255, 255};
  IColor entryText{255, 0, 0, 0};

  TextStyle WithSize(float newSize) const {
    TextStyle copy = *this;
    copy.size = newSize;
    return copy;
  }
  bool operator==(const TextStyle&) const = default;
};

// The colour roles of the vector controls, in this order.
enum class ColorRole { Background, Foreground, Pressed, Frame, Highlight, Shadow, Extra1, Extra2, Extra3 };
inline constexpr int kColorRoleCount = 9;

struct WidgetColorSet {
  std::array<IColor, kColorRoleCount> colors{};
  const IColor& operator[](ColorRole role) const { return colors[static_cast<std::size_t>(role)]; }
  IColor& operator[](ColorRole role) { return colors[static_cast<std::size_t>(role)]; }
};

// The look of the vector controls, fields in the platform's order.
struct WidgetStyle {
  bool hideCursor = true;
  bool showLabel = true;
  bool showValue = true;
  bool drawFrame = true;
  bool drawShadows = true;
  bool emboss = false;
  float roundness = 0.0f;  // 0 to 1; WithRoundness clips to that range
  float frameThickness = 1.0f;
  float shadowOffset = 3.0f;
  float widgetFraction = 1.0f;
  float angle = 0.0f;
  WidgetColorSet colors{};
  TextStyle labelText{};
  TextStyle valueText{};

  WidgetStyle WithRoundness(float value) const {
    WidgetStyle copy = *this;
    copy.roundness = std::clamp(value, 0.0f, 1.0f);
    return copy;
  }
};

// A loaded picture as controls use it: the pixels are held by the editor's resource cache under id; width and
// height are one frame's size in layout units (the stored pixels divided by scale).
struct IBitmap {
  int id = -1;         // none when negative
  float width = 0.0f;  // one frame, layout units
  float height = 0.0f;
  int frames = 1;
  bool framesHorizontal = false;
  int scale = 2;  // stored pixels per layout unit
  bool Valid() const { return id >= 0; }
  bool operator==(const IBitmap&) const = default;
};

}  // namespace platform
