/*
 * Implements the plain, link and live-value texts. Each setter marks the control dirty so it is
 * redrawn. fitToText recentres the bounds when the control is attached. The link colours its text
 * by hover and click state. The live-value control formats float channels received in control
 * messages.
 */
#include "platform/graphics/controls/ITextControls.h"

#include <cstdio>
#include <cstring>

#include "platform/graphics/IGraphics.h"

namespace platform {

// --- ITextControl ---

ITextControl::ITextControl(const IRECT& bounds, int paramIdx, const char* text, const TextStyle& style,
                           const IColor& background, bool fitToText)
    : IControl(bounds, paramIdx),
      text_(text != nullptr ? text : ""),
      style_(style),
      background_(background),
      fitToText_(fitToText) {
  SetIgnoreMouse(true);
}

void ITextControl::SetText(std::string text) {
  // An identical text leaves the control clean, so nothing is redrawn.
  if (text == text_) return;
  text_ = std::move(text);
  SetDirty(true);
}

void ITextControl::SetTextStyle(const TextStyle& style) {
  style_ = style;
  SetDirty(true);
}

void ITextControl::SetBackground(const IColor& color) {
  background_ = color;
  SetDirty(true);
}

void ITextControl::OnAttachedToEditor() {
  if (!fitToText_ || GetUI() == nullptr) return;
  const IRECT size = GetUI()->MeasureText(style_, text_);
  const IRECT& b = Bounds();
  const float halfW = 0.5f * size.W();
  const float halfH = 0.5f * size.H();
  // The old centre is kept. A 100 x 20 rectangle at (0, 0) with text measuring 60 x 10 becomes
  // (20, 5, 80, 15).
  SetBounds({b.MW() - halfW, b.MH() - halfH, b.MW() + halfW, b.MH() + halfH});
}

void ITextControl::DrawControl(IDrawContext& context) {
  if (!background_.Transparent()) context.FillRect(background_, Bounds());
  if (text_.empty()) return;
  TextStyle style = style_;
  // TextColor is virtual, so the link's hover and clicked colours apply here without changing the
  // stored style.
  style.color = TextColor();
  context.DrawText(style, text_, Bounds());
}

// --- IURLControl ---

IURLControl::IURLControl(const IRECT& bounds, const char* label, const char* url, const TextStyle& style,
                         const IColor& background, const IColor& mouseOverColor, const IColor& clickedColor)
    : ITextControl(bounds, label, style, background),
      url_(url != nullptr ? url : ""),
      mouseOverColor_(mouseOverColor),
      clickedColor_(clickedColor) {
  SetIgnoreMouse(false);
  SetDblAsSingleClick(true);
}

IColor IURLControl::TextColor() const {
  if (MouseIsOver()) return mouseOverColor_;
  return clicked_ ? clickedColor_ : Style().color;
}

void IURLControl::OnPointerDown(float, float, const IMouseMod&) {
  clicked_ = true;
  SetDirty(true);
  // clicked_ stays true after the first click, since no member clears it.
  if (GetUI() != nullptr) GetUI()->OpenURL(url_.c_str());
}

// --- IRTTextControl ---

bool IsSingleFloatFormat(std::string_view format) {
  // Walks each % sequence: flags, width, precision and an optional l must end in a floating-point
  // conversion, and "%%" is skipped. "%0.2f" passes. "%d", "%f %f" and a text with no conversion
  // all fail.
  int conversions = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    }
    if (i < format.size() && format[i] == 'l') ++i;
    // A lone % at the end of the string also fails here.
    if (i >= format.size() || std::strchr("fFeEgGaA", format[i]) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

// A null or unsuitable format falls back to "%0.2f", and a channel count below 1 becomes 1.
IRTTextControl::IRTTextControl(const IRECT& bounds, const char* format, const char* separator, const char* initialText,
                               const TextStyle& style, const IColor& background, int channels)
    : ITextControl(bounds, initialText, style, background),
      format_(format != nullptr && IsSingleFloatFormat(format) ? format : "%0.2f"),
      separator_(separator != nullptr ? separator : ""),
      channels_(channels > 0 ? channels : 1) {}

void IRTTextControl::OnControlMessage(int messageKind, int dataSize, const void* data) {
  // The three int32 header fields are skipped. A message must hold at least 12 bytes plus 4 per
  // channel, so two channels need 20 bytes.
  constexpr int kHeaderBytes = 3 * 4;
  if (IsDisabled() || messageKind != kUpdateMessage || data == nullptr) return;
  if (dataSize < kHeaderBytes + channels_ * 4) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const auto* values = bytes + kHeaderBytes;
  const std::size_t valueBytes = static_cast<std::size_t>(channels_) * 4;
  // Compared as bits, not as numbers: 0 and -0 are equal numbers that show differently.
  if (shownValues_.size() == valueBytes && std::memcmp(shownValues_.data(), values, valueBytes) == 0 &&
      Text() == shownText_) {
    return;
  }
  std::string text;
  for (int i = 0; i < channels_; ++i) {
    float value = 0.0f;
    // memcpy reads each float without relying on the buffer's alignment.
    std::memcpy(&value, values + 4 * i, sizeof value);
    char formatted[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format was checked at construction to hold one floating-point conversion.
    std::snprintf(formatted, sizeof formatted, format_.c_str(), static_cast<double>(value));
#pragma GCC diagnostic pop
    if (i > 0) text += separator_;
    text += formatted;
  }
  SetText(std::move(text));
  shownValues_.assign(values, values + valueBytes);
  // If the shown text is changed elsewhere, it no longer matches shownText_, so the same values
  // are formatted again.
  shownText_ = Text();
}

}  // namespace platform
