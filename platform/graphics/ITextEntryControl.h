#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/IControl.h"

namespace platform {

// The editor's single-line text entry, drawn inside the editor over the control that asked for it. The editor
// holds one, outside its list of controls, opens it (IGraphics::OpenTextEntry) and delivers its result; this
// class keeps the text, the caret and the selection and answers the keys. Editor thread only.
class ITextEntryControl : public IControl {
 public:
  // The most UTF-16 code units the entry holds (and delivers).
  static constexpr int kMaxLength = 255;

  enum class KeyResult { Used, Commit, Cancel };

  ITextEntryControl() = default;

  // Opens over bounds with the text (cut to kMaxLength, invalid UTF-8 replaced by U+FFFD) all selected.
  void Open(IControl& owner, const IRECT& bounds, const TextStyle& style, std::string_view initialText, int valIdx);
  void Close();
  bool IsOpen() const { return open_; }
  IControl* Owner() const { return owner_; }
  void ForgetOwner() { owner_ = nullptr; }
  int ValIdx() const { return valIdx_; }

  // The text as UTF-8.
  std::string Text() const;
  // Its length in UTF-16 code units.
  int Utf16Length() const;
  // Caret and selection as code-point positions (the selection runs between anchor and caret).
  int Caret() const { return caret_; }
  int SelectionStart() const;
  int SelectionEnd() const;
  bool HasSelection() const { return caret_ != anchor_; }

  // Editing keys, clipboard shortcuts (ctrl+A, C, X, V on an internal clipboard) and typed text; every key is
  // used while the entry is open. Enter commits, Escape cancels.
  KeyResult HandleKey(const IKeyPress& key);
  // Inserts text at the caret in place of the selection, as much as the length limit leaves room for; control
  // characters are dropped.
  void InsertText(std::string_view utf8);
  // Mouse inside the entry: places the caret (extend: moves it, keeping the other end of the selection).
  void PlaceCaretAt(float x, bool extend);
  void SelectAll();

  void DrawControl(IDrawContext& context) override;

 private:
  float TextLeft(float textWidth) const;
  std::vector<float> CaretOffsets(IDrawContext* context) const;
  void EraseSelection();
  void Changed();

  IControl* owner_ = nullptr;
  int valIdx_ = 0;
  bool open_ = false;
  TextStyle style_{};
  std::u32string text_;
  int caret_ = 0;
  int anchor_ = 0;
  std::u32string clipboard_;
  // Caret offsets from the left of the text as last drawn, one per position.
  std::vector<float> drawnOffsets_;
  float drawnTextLeft_ = 0.0f;
};

// UTF-8 <-> code points, invalid bytes decoding as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace platform
