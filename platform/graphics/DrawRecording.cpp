/*
 * Turns each drawing call into one Call record appended to calls_, so SameCalls can tell whether a
 * control drew exactly what it drew at its last frame. The records do not hold text: the
 * characters go into one shared string and the styles into a parallel vector, and each record
 * keeps an offset and a length. Restart must come first for each frame, since MeasureText needs
 * the editor.
 */
#include "platform/graphics/DrawRecording.h"

#include "platform/graphics/IGraphics.h"

namespace platform {

void DrawRecording::Restart(const IGraphics& editor) {
  // The vectors keep their capacity through clear, so a recording restarted every frame reuses its
  // storage.
  calls_.clear();
  texts_.clear();
  styles_.clear();
  editor_ = &editor;
}

bool DrawRecording::SameCalls(const DrawRecording& other) const {
  // Comparing the offsets in calls_ and the shared texts_ separately is enough: two recordings of
  // "Hi" then "dB" both hold (0, 2) and (2, 2) over "HidB".
  return calls_ == other.calls_ && texts_ == other.texts_ && styles_ == other.styles_;
}

void DrawRecording::PushClip(const IRECT& bounds) { calls_.push_back({.kind = Kind::PushClip, .bounds = bounds}); }

void DrawRecording::PopClip() { calls_.push_back({.kind = Kind::PopClip}); }

void DrawRecording::FillRect(const IColor& color, const IRECT& bounds) {
  calls_.push_back({.kind = Kind::FillRect, .color = color, .bounds = bounds});
}

void DrawRecording::DrawRect(const IColor& color, const IRECT& bounds, float thickness) {
  calls_.push_back({.kind = Kind::DrawRect, .color = color, .bounds = bounds, .numbers = {thickness}});
}

void DrawRecording::FillRoundRect(const IColor& color, const IRECT& bounds, float corner) {
  calls_.push_back({.kind = Kind::FillRoundRect, .color = color, .bounds = bounds, .numbers = {corner}});
}

void DrawRecording::DrawRoundRect(const IColor& color, const IRECT& bounds, float corner, float thickness) {
  calls_.push_back({.kind = Kind::DrawRoundRect, .color = color, .bounds = bounds, .numbers = {corner, thickness}});
}

void DrawRecording::FillEllipse(const IColor& color, const IRECT& bounds) {
  calls_.push_back({.kind = Kind::FillEllipse, .color = color, .bounds = bounds});
}

void DrawRecording::DrawEllipse(const IColor& color, const IRECT& bounds, float thickness) {
  calls_.push_back({.kind = Kind::DrawEllipse, .color = color, .bounds = bounds, .numbers = {thickness}});
}

void DrawRecording::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) {
  // A line has no bounds, so they stay at their default and only the endpoints and thickness in
  // numbers tell two lines apart.
  calls_.push_back({.kind = Kind::DrawLine, .color = color, .numbers = {x1, y1, x2, y2, thickness}});
}

void DrawRecording::DrawArc(const IColor& color, float cx, float cy, float radius, float from, float to,
                            float thickness) {
  calls_.push_back({.kind = Kind::DrawArc, .color = color, .numbers = {cx, cy, radius, from, to, thickness}});
}

void DrawRecording::DrawBitmap(const IBitmap& bitmap, float x, float y, int frame) {
  // Unused slots of numbers stay zero, so two equal calls compare equal field by field.
  calls_.push_back({.kind = Kind::DrawBitmap, .numbers = {x, y}, .bitmap = bitmap, .frame = frame});
}

void DrawRecording::DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, float angle) {
  calls_.push_back({.kind = Kind::DrawRotatedBitmap, .numbers = {cx, cy, angle}, .bitmap = bitmap});
}

void DrawRecording::DrawText(const TextStyle& style, std::string_view text, const IRECT& bounds) {
  // textBegin is read before the append below, so it is this text's offset in texts_.
  calls_.push_back({.kind = Kind::DrawText, .bounds = bounds, .textBegin = texts_.size(), .textSize = text.size()});
  texts_.append(text);
  styles_.push_back(style);
}

IRECT DrawRecording::MeasureText(const TextStyle& style, std::string_view text) {
  return editor_ != nullptr ? editor_->MeasureText(style, text) : IRECT{};
}

}  // namespace platform
