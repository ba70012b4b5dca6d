#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/IControl.h"

namespace platform {

// A fixed text over an optional background. With fitToText its bounds shrink, when the editor attaches it, to
// the measured size of the text, centred on the given rectangle. It lets the mouse through.
class ITextControl : public IControl {
 public:
  explicit ITextControl(const IRECT& bounds, const char* text = "", const TextStyle& style = TextStyle{},
                        const IColor& background = kTransparent, bool fitToText = false)
      : ITextControl(bounds, kNoParameter, text, style, background, fitToText) {}

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const TextStyle& Style() const { return style_; }
  void SetTextStyle(const TextStyle& style);
  const IColor& Background() const { return background_; }
  void SetBackground(const IColor& color);

  void OnAttachedToEditor() override;
  void DrawControl(IDrawContext& context) override;

 protected:
  ITextControl(const IRECT& bounds, int paramIdx, const char* text, const TextStyle& style, const IColor& background,
               bool fitToText);
  // The colour the text is drawn in.
  virtual IColor TextColor() const { return style_.color; }

 private:
  std::string text_;
  TextStyle style_;
  IColor background_;
  bool fitToText_;
};

// A link: its label drawn in the style's colour, the mouse-over colour while the pointer is over it and the
// clicked colour once it has been clicked; a click opens the address in the browser (IGraphics::OpenURL). An
// empty label draws nothing.
class IURLControl : public ITextControl {
 public:
  IURLControl(const IRECT& bounds, const char* label, const char* url, const TextStyle& style = TextStyle{},
              const IColor& background = kTransparent, const IColor& mouseOverColor = IColor{255, 255, 255, 255},
              const IColor& clickedColor = IColor{255, 0, 0, 255});

  const std::string& URL() const { return url_; }
  bool Clicked() const { return clicked_; }
  void OnPointerDown(float x, float y, const IMouseMod& mod) override;

 protected:
  IColor TextColor() const override;

 private:
  std::string url_;
  IColor mouseOverColor_;
  IColor clickedColor_;
  bool clicked_ = false;
};

// A text fed with values at run time through SendMessageToControl: a message of kind kUpdateMessage carries a
// record of int32 control tag, int32 channel count, int32 channel offset and one 32-bit float per channel; the
// control shows each channel's value in the format (one printf conversion of a floating-point number, such as
// "%0.2f"), joined by the separator. Disabled, or given another kind or too few bytes, it keeps its text. Values the
// same bit for bit as those it last showed (a steady level, sent at every idle tick) are not formatted again.
class IRTTextControl : public ITextControl {
 public:
  static constexpr int kUpdateMessage = 0;

  IRTTextControl(const IRECT& bounds, const char* format = "%0.2f", const char* separator = "",
                 const char* initialText = "", const TextStyle& style = TextStyle{},
                 const IColor& background = kTransparent, int channels = 1);

  void OnControlMessage(int messageKind, int dataSize, const void* data) override;
  bool FollowsLiveData() const override { return true; }

 private:
  std::string format_;
  std::string separator_;
  int channels_;
  // The channels' values of the last text made, as received, and that text: while it is still shown, the same
  // values again make the same text.
  std::vector<unsigned char> shownValues_;
  std::string shownText_;
};

// Whether the format holds exactly one conversion, of a floating-point number, and nothing else but text and
// "%%".
bool IsSingleFloatFormat(std::string_view format);

}  // namespace platform
