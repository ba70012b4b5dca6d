#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IDrawContext.h"
#include "platform/graphics/IGraphics.h"
#include "tests/platform/TestPlugin.h"

namespace platform {

// A drawing context that only writes down what it was asked to draw. Texts measure 6 units a character
// (a UTF-8 continuation byte adds nothing) and one text size high.
class RecordingDrawContext : public IDrawContext {
 public:
  struct Call {
    std::string op;
    IRECT rect{};
    IColor color{};
    float x = 0, y = 0, angle = 0, a = 0, b = 0;
    int frame = -1;
    int bitmapId = -1;
    std::string text;
  };

  static constexpr float kCharWidth = 6.0f;

  void PushClip(const IRECT& bounds) override { Add("PushClip", bounds); }
  void PopClip() override { Add("PopClip"); }
  void FillRect(const IColor& color, const IRECT& bounds) override { Add("FillRect", bounds, color); }
  void DrawRect(const IColor& color, const IRECT& bounds, float) override { Add("DrawRect", bounds, color); }
  void FillRoundRect(const IColor& color, const IRECT& bounds, float) override { Add("FillRoundRect", bounds, color); }
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float, float) override {
    Add("DrawRoundRect", bounds, color);
  }
  void FillEllipse(const IColor& color, const IRECT& bounds) override { Add("FillEllipse", bounds, color); }
  void DrawEllipse(const IColor& color, const IRECT& bounds, float) override { Add("DrawEllipse", bounds, color); }
  // The line's ends as (x1, y1, x2, y2) in rect.
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float) override {
    Add("DrawLine", {x1, y1, x2, y2}, color);
  }
  // Centre in x, y; from and to in a, b; the radius in angle.
  void DrawArc(const IColor& color, float cx, float cy, float radius, float from, float to, float) override {
    Call& call = Add("DrawArc", {}, color);
    call.x = cx;
    call.y = cy;
    call.a = from;
    call.b = to;
    call.angle = radius;
  }
  void DrawBitmap(const IBitmap& bitmap, float x, float y, int frame) override {
    Call& call = Add("DrawBitmap");
    call.x = x;
    call.y = y;
    call.frame = frame;
    call.bitmapId = bitmap.id;
  }
  void DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, float angle) override {
    Call& call = Add("DrawRotatedBitmap");
    call.x = cx;
    call.y = cy;
    call.angle = angle;
    call.bitmapId = bitmap.id;
  }
  void DrawText(const TextStyle& style, std::string_view text, const IRECT& bounds) override {
    Add("DrawText", bounds, style.color).text = std::string(text);
  }
  IRECT MeasureText(const TextStyle& style, std::string_view text) override { return Measure(style, text); }

  static IRECT Measure(const TextStyle& style, std::string_view text) {
    float width = 0;
    for (char c : text) {
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += kCharWidth;
    }
    return {0, 0, width, style.size};
  }

  std::vector<Call> Of(std::string_view op) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }

  std::vector<Call> calls;

 private:
  Call& Add(const char* op, const IRECT& rect = {}, const IColor& color = {}) {
    Call& call = calls.emplace_back();
    call.op = op;
    call.rect = rect;
    call.color = color;
    return call;
  }
};

// A TestPlugin (tests/platform/TestPlugin.h) with an open editor of 400 x 300, whose host hears the editor's
// edits: every step is written down with the value it carried.
struct HostEdit {
  ParamEditStep step;
  int paramIdx;
  double normalized;
  bool operator==(const HostEdit&) const = default;
};

class EditorWithPlugin : private IEditorHost {
 public:
  EditorWithPlugin() {
    plugin.editorFactory = [] { return std::make_unique<IGraphics>(400, 300); };
    plugin.SetEditorHost(this);
    editor = plugin.OpenEditor();
    editor->textMeasurer = &RecordingDrawContext::Measure;
  }

  // The normalised value of a parameter in its own unit.
  double Normalized(int paramIdx, double value) const { return plugin.ParamAt(paramIdx)->ToNormalized(value); }

  TestPlugin plugin;
  IGraphics* editor = nullptr;
  std::vector<HostEdit> edits;

 private:
  void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) override {
    edits.push_back({step, paramIdx, normalized});
  }
  bool ResizeHostWindow(int, int) override { return false; }
};

inline IMouseMod Mod(bool shift = false, bool ctrl = false) {
  IMouseMod mod;
  mod.shift = shift;
  mod.ctrl = ctrl;
  return mod;
}

inline IKeyPress Key(int vk, std::string utf8 = "", bool shift = false, bool ctrl = false) {
  IKeyPress key;
  key.vk = vk;
  key.utf8 = std::move(utf8);
  key.shift = shift;
  key.ctrl = ctrl;
  return key;
}

// A typed character: its code and its text.
inline IKeyPress Typed(std::string utf8) {
  const int vk = utf8.size() == 1 ? static_cast<unsigned char>(utf8[0]) : 0;
  return Key(vk, std::move(utf8));
}

inline void Click(IGraphics& editor, float x, float y, const IMouseMod& mod = IMouseMod{}) {
  editor.OnMouseDown(x, y, mod);
  editor.OnMouseUp(x, y, mod);
}

inline void Type(IGraphics& editor, std::string_view text, float x = 0, float y = 0) {
  // One key per UTF-8 character.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i + 1;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    editor.OnKeyDown(x, y, Typed(std::string(text.substr(i, j - i))));
    i = j;
  }
}

// A bitmap of the given frames, one frame w x h layout units.
inline IBitmap Bitmap(int id, float w, float h, int frames = 1) {
  IBitmap bitmap;
  bitmap.id = id;
  bitmap.width = w;
  bitmap.height = h;
  bitmap.frames = frames;
  return bitmap;
}

}  // namespace platform
