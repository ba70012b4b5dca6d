#pragma once

#include <string_view>

#include "platform/graphics/IPopupMenu.h"
#include "platform/graphics/controls/ITextControls.h"

namespace platform {

// A text the user edits: a click (or a double click) opens the editor's text entry over it with its text;
// the entered text replaces it.
class IEditableTextControl : public ITextControl {
 public:
  explicit IEditableTextControl(const IRECT& bounds, const char* text = "", const TextStyle& style = TextStyle{},
                                const IColor& background = kTransparent);

  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnTextEntered(std::string_view text, int valIdx) override;
};

// A parameter's display text, followed by its unit label when asked. A click prompts for a new value: a menu of
// the named values when the parameter has a name for every one of its steps, the text entry otherwise (the
// typed text is read in the parameter's unit; a text that is not a value changes nothing).
class ICaptionControl : public ITextControl {
 public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const TextStyle& style = TextStyle{},
                  const IColor& background = kTransparent, bool showParamLabel = true);

  // Whether a click shows the menu of named values rather than the text entry.
  bool PromptsWithMenu() const;

  void SetValueFromDelegate(double normalized) override;
  void OnAttachedToEditor() override;
  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnMenuSelection(IPopupMenu* menu, int valIdx) override;
  void OnTextEntered(std::string_view text, int valIdx) override;

 private:
  void UpdateText();

  bool showParamLabel_;
  IPopupMenu menu_;
};

}  // namespace platform
