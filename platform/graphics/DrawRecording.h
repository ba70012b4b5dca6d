#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/IDrawContext.h"

namespace platform {

class IGraphics;

// A drawing context that draws nothing: it keeps the calls made on it, with their arguments, as data. The editor
// records a control that draws again at every frame (a needle meter) and compares the calls with those of its last
// frame: the same calls put the same pixels on the same background. Allocates only while it grows.
class DrawRecording final : public IDrawContext {
 public:
  // Forgets the calls; texts are measured from now on as the editor measures them.
  void Restart(const IGraphics& editor);
  // The same calls in the same order, with equal arguments (a NaN equals nothing).
  bool SameCalls(const DrawRecording& other) const;
  bool Empty() const { return calls_.empty(); }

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
  enum class Kind : std::uint8_t {
    PushClip,
    PopClip,
    FillRect,
    DrawRect,
    FillRoundRect,
    DrawRoundRect,
    FillEllipse,
    DrawEllipse,
    DrawLine,
    DrawArc,
    DrawBitmap,
    DrawRotatedBitmap,
    DrawText
  };
  // One call: the kind and the arguments it has, the rest left at their defaults.
  struct Call {
    Kind kind = Kind::PopClip;
    IColor color{};
    IRECT bounds{};
    std::array<float, 6> numbers{};
    IBitmap bitmap{};
    int frame = 0;
    std::size_t textBegin = 0;  // the text, in texts_
    std::size_t textSize = 0;
    bool operator==(const Call&) const = default;
  };

  std::vector<Call> calls_;
  std::string texts_;
  std::vector<TextStyle> styles_;  // one for each text, in order
  const IGraphics* editor_ = nullptr;
};

}  // namespace platform
