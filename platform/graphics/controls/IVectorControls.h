#pragma once

#include <string>
#include <vector>

#include "platform/graphics/IControl.h"
#include "platform/graphics/controls/IKnobControlBase.h"

namespace platform {

enum class EVShape { Rectangle, Ellipse };

// The look vector controls get when they are given none: grey shapes with a dark frame, a faint highlight
// under the mouse and a soft shadow.
WidgetStyle DefaultWidgetStyle();

// What vector controls share (a second base next to their IControl part): the widget style, a label and a
// value text, the rectangles of label, widget and value, and the splash of SplashClickAction. By default the
// label is drawn above the widget and the value below it; "in widget" puts them inside instead.
class IVectorBase {
 public:
  explicit IVectorBase(const WidgetStyle& style, bool labelInWidget = false, bool valueInWidget = false)
      : style_(style), labelInWidget_(labelInWidget), valueInWidget_(valueInWidget) {}
  virtual ~IVectorBase() = default;
  IVectorBase(const IVectorBase&) = delete;
  IVectorBase& operator=(const IVectorBase&) = delete;

  // Binds the vector part to its control, with a label text.
  void AttachIControl(IControl* control, const char* label);

  const WidgetStyle& Style() const { return style_; }
  void SetStyle(const WidgetStyle& style);
  const std::string& LabelText() const { return label_; }
  // Replaces the label, marks the control for redraw (without running its action) and lays it out again.
  void SetLabelText(std::string text);
  const std::string& ValueText() const { return valueText_; }
  void SetValueText(std::string text);
  bool LabelInWidget() const { return labelInWidget_; }
  bool ValueInWidget() const { return valueInWidget_; }

  // Lays label, widget and value out inside bounds.
  void MakeRects(const IRECT& bounds);
  const IRECT& WidgetBounds() const { return widgetBounds_; }
  const IRECT& LabelBounds() const { return labelBounds_; }
  const IRECT& ValueBounds() const { return valueBounds_; }

  // The splash: a circle of the highlight colour about the point, clipped to the widget.
  void SetSplashPoint(float x, float y) {
    splashX_ = x;
    splashY_ = y;
  }
  void SetSplashRadius(float radius) { splashRadius_ = radius; }
  float SplashX() const { return splashX_; }
  float SplashY() const { return splashY_; }
  float SplashRadius() const { return splashRadius_; }

 protected:
  const IColor& Color(ColorRole role) const { return style_.colors[role]; }
  // The label and value texts, each cut at the control's edges.
  void DrawLabel(IDrawContext& context) const;
  void DrawValue(IDrawContext& context) const;
  void DrawSplash(IDrawContext& context) const;
  // A shape with its shadow, fill (pressed or background), mouse-over highlight and frame, as the style asks;
  // a pressed shape sits on its shadow's place.
  void DrawPressableShape(IDrawContext& context, EVShape shape, const IRECT& bounds, bool pressed,
                          bool mouseOver) const;
  IControl* VectorControl() const { return control_; }

 private:
  void DrawTextInside(IDrawContext& context, const TextStyle& style, const std::string& text,
                      const IRECT& bounds) const;

  IControl* control_ = nullptr;
  WidgetStyle style_;
  std::string label_;
  std::string valueText_;
  bool labelInWidget_;
  bool valueInWidget_;
  IRECT widgetBounds_{};
  IRECT labelBounds_{};
  IRECT valueBounds_{};
  float splashX_ = 0.0f;
  float splashY_ = 0.0f;
  float splashRadius_ = 0.0f;
};

// IVectorBase::SetLabelText on a control that has a vector part; false (and nothing done) for any other.
bool SetLabelText(IControl* control, std::string text);

// A push button: value 1 while pressed; its action runs when the mouse button goes down on it (by default
// SplashClickAction, whose end runs animationEndAction). A double click counts as a click.
class IVButtonControl : public IControl, public IVectorBase {
 public:
  IVButtonControl(const IRECT& bounds, IActionFunction action = SplashClickAction, const char* label = "",
                  const WidgetStyle& style = DefaultWidgetStyle(), bool labelInButton = true, bool valueInButton = true,
                  EVShape shape = EVShape::Rectangle);

  EVShape Shape() const { return shape_; }
  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnPointerUp(float x, float y, const IMouseMod& mod) override;
  void OnBoundsChanged() override { MakeRects(Bounds()); }
  void OnAttachedToEditor() override { MakeRects(Bounds()); }
  void DrawControl(IDrawContext& context) override;

 private:
  EVShape shape_;
};

// A button that switches its parameter between its two values on each click, showing offText or onText in the
// button.
class IVToggleControl : public IControl, public IVectorBase {
 public:
  IVToggleControl(const IRECT& bounds, int paramIdx, const char* label = "",
                  const WidgetStyle& style = DefaultWidgetStyle(), const char* offText = "OFF",
                  const char* onText = "ON");

  void SetValueFromDelegate(double normalized) override;
  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnBoundsChanged() override { MakeRects(Bounds()); }
  void OnAttachedToEditor() override { MakeRects(Bounds()); }
  void DrawControl(IDrawContext& context) override;

 private:
  std::string offText_;
  std::string onText_;
};

// One button per option along the bounds (left to right, or top to bottom), each a shape of buttonSize with
// its option text beside it; a click selects that option, value index / (options - 1).
class IVRadioButtonControl : public IControl, public IVectorBase {
 public:
  IVRadioButtonControl(const IRECT& bounds, int paramIdx, std::vector<std::string> options, const char* label = "",
                       const WidgetStyle& style = DefaultWidgetStyle(), EVShape shape = EVShape::Ellipse,
                       EDirection direction = EDirection::Horizontal, float buttonSize = 10.0f);

  int NOptions() const { return static_cast<int>(options_.size()); }
  int SelectedIndex() const;
  // The cell of an option, and the option at a point (-1 outside).
  IRECT OptionBounds(int index) const;
  IRECT ButtonBounds(int index) const;
  int OptionAt(float x, float y) const;

  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnBoundsChanged() override { MakeRects(Bounds()); }
  void OnAttachedToEditor() override { MakeRects(Bounds()); }
  void DrawControl(IDrawContext& context) override;

 private:
  std::vector<std::string> options_;
  EVShape shape_;
  EDirection direction_;
  float buttonSize_;
};

// A vector knob: a round handle with a pointer, a track of trackSize along the arc from the anchor angle to
// the value's angle (angles in degrees, 0 up, clockwise), the label above and the parameter's display text
// below (or inside). With an editable value, a click on the value text opens the text entry for a typed value.
class IVKnobControl : public IKnobControlBase, public IVectorBase {
 public:
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label = "",
                const WidgetStyle& style = DefaultWidgetStyle(), bool valueIsEditable = false,
                bool valueInWidget = false, float minAngle = -135.0f, float maxAngle = 135.0f,
                float anchorAngle = -135.0f, EDirection direction = EDirection::Vertical,
                double gearing = kDefaultGearing, float trackSize = 2.0f);

  float AngleForValue(double normalized) const;
  void SetValueFromDelegate(double normalized) override;
  void OnPointerDown(float x, float y, const IMouseMod& mod) override;
  void OnTextEntered(std::string_view text, int valIdx) override;
  void OnBoundsChanged() override { MakeRects(Bounds()); }
  void OnAttachedToEditor() override;
  void DrawControl(IDrawContext& context) override;

 private:
  void UpdateValueText();

  bool valueIsEditable_;
  float minAngle_;
  float maxAngle_;
  float anchorAngle_;
  float trackSize_;
};

}  // namespace platform
