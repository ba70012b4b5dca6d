/*
 * Draws parameter controls from shapes instead of images: a push button, a toggle, a row or column
 * of radio buttons and a knob, each an IControl that also inherits IVectorBase. IVectorBase keeps
 * the style and the label and value strings, and MakeRects splits the control's bounds into label,
 * widget and value rectangles that every DrawControl then reads. Constructors, bounds changes and
 * editor attachment call MakeRects again so the rectangles follow the bounds. Drawing runs label,
 * then the shape through DrawPressableShape, then the splash where used, then the value text.
 * SplashClickAction stores a splash point and grows the splash radius from an animation, while the
 * toggle and knob keep their value text in step with both host and user changes.
 */
#include "platform/graphics/controls/IVectorControls.h"

#include <algorithm>
#include <cmath>

#include "platform/IParam.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/controls/ParamText.h"

namespace platform {

namespace {

// Room around a label or value text, layout units.
constexpr float kTextPadding = 2.0f;

// The largest square centred in r, sized by its shorter side: {0,0,100,40} gives side 40 and the
// square {30,0,70,40}.
IRECT CentredSquare(const IRECT& r) {
  const float side = std::min(r.W(), r.H());
  return {r.MW() - 0.5f * side, r.MH() - 0.5f * side, r.MW() + 0.5f * side, r.MH() + 0.5f * side};
}

// Shrinks r about its centre by fraction on both axes: fraction 0.8 on {0,0,100,50} gives halves
// 40 and 20 about (50,25), so {10,5,90,45}.
IRECT Scaled(const IRECT& r, float fraction) {
  const float halfW = 0.5f * r.W() * fraction;
  const float halfH = 0.5f * r.H() * fraction;
  return {r.MW() - halfW, r.MH() - halfH, r.MW() + halfW, r.MH() + halfH};
}

// A fully transparent colour skips the draw call. Ellipses ignore corner; for rectangles a
// positive corner gives a rounded rectangle, and zero or less gives a square-cornered one.
void FillShape(IDrawContext& context, EVShape shape, const IColor& color, const IRECT& r, float corner) {
  if (color.Transparent()) return;
  if (shape == EVShape::Ellipse) {
    context.FillEllipse(color, r);
  } else if (corner > 0.0f) {
    context.FillRoundRect(color, r, corner);
  } else {
    context.FillRect(color, r);
  }
}

void StrokeShape(IDrawContext& context, EVShape shape, const IColor& color, const IRECT& r, float corner,
                 float thickness) {
  // The negated comparison also rejects a NaN thickness, which a plain thickness <= 0 test would
  // let through.
  if (color.Transparent() || !(thickness > 0.0f)) return;
  if (shape == EVShape::Ellipse) {
    context.DrawEllipse(color, r, thickness);
  } else if (corner > 0.0f) {
    context.DrawRoundRect(color, r, corner, thickness);
  } else {
    context.DrawRect(color, r, thickness);
  }
}

}  // namespace

// Only the colours are set here; every other style field keeps WidgetStyle's own defaults. With a
// transparent background, FillShape draws no fill for a shape that is not pressed.
WidgetStyle DefaultWidgetStyle() {
  WidgetStyle style;
  style.colors[ColorRole::Background] = kTransparent;
  style.colors[ColorRole::Foreground] = {255, 200, 200, 200};
  style.colors[ColorRole::Pressed] = {255, 240, 240, 240};
  style.colors[ColorRole::Frame] = {255, 70, 70, 70};
  style.colors[ColorRole::Highlight] = {25, 0, 0, 0};
  style.colors[ColorRole::Shadow] = {60, 0, 0, 0};
  style.colors[ColorRole::Extra1] = {255, 0, 0, 0};
  style.colors[ColorRole::Extra2] = {255, 0, 200, 0};
  style.colors[ColorRole::Extra3] = {255, 0, 0, 200};
  return style;
}

// A null caller does nothing. The splash centre is the graphics' last mouse-down point, or the
// control's centre when the control has no graphics. A control without a vector part still gets
// the animation, which then only redraws it.
void SplashClickAction(IControl* caller) {
  if (caller == nullptr) return;
  if (auto* vector = dynamic_cast<IVectorBase*>(caller)) {
    const IGraphics* ui = caller->GetUI();
    vector->SetSplashPoint(ui != nullptr ? ui->LastMouseDownX() : caller->Bounds().MW(),
                           ui != nullptr ? ui->LastMouseDownY() : caller->Bounds().MH());
  }
  // Each step sets the radius to progress times the control's larger side, so progress 0.5 on a
  // 60x20 control gives 30. At progress 1 or more the radius drops to 0, so DrawSplash draws
  // nothing once the animation ends.
  caller->SetAnimation(
      [](IControl* control) {
        if (auto* vector = dynamic_cast<IVectorBase*>(control)) {
          const double progress = control->AnimationProgress();
          const float reach = std::max(control->Bounds().W(), control->Bounds().H());
          vector->SetSplashRadius(progress >= 1.0 ? 0.0f : static_cast<float>(progress) * reach);
        }
        control->SetDirty(true);
      },
      kSplashDurationSeconds);
}

// The dynamic_cast reaches the IVectorBase side of a control that inherits both bases, so a caller
// holding only an IControl can change its label.
bool SetLabelText(IControl* control, std::string text) {
  auto* vector = dynamic_cast<IVectorBase*>(control);
  if (vector == nullptr) return false;
  vector->SetLabelText(std::move(text));
  return true;
}

// --- IVectorBase ---

void IVectorBase::AttachIControl(IControl* control, const char* label) {
  control_ = control;
  // A null label is stored as an empty string, so MakeRects reserves no label row for it.
  label_ = label != nullptr ? label : "";
}

// The style sets text sizes and the widget fraction, so the rectangles are rebuilt before the
// redraw. Before AttachIControl, only the style is stored.
void IVectorBase::SetStyle(const WidgetStyle& style) {
  style_ = style;
  if (control_ != nullptr) {
    MakeRects(control_->Bounds());
    control_->SetDirty(true);
  }
}

// Whether the label is empty decides whether MakeRects reserves a label row, so the layout is
// redone after each change.
void IVectorBase::SetLabelText(std::string text) {
  label_ = std::move(text);
  if (control_ != nullptr) {
    control_->RequestRedraw(false);
    MakeRects(control_->Bounds());
  }
}

void IVectorBase::SetValueText(std::string text) {
  // Equal text returns early, so repeated updates with an unchanged text do not mark the control
  // dirty.
  if (text == valueText_) return;
  valueText_ = std::move(text);
  if (control_ != nullptr) control_->SetDirty(true);
}

// The label row takes labelText.size plus padding from the top, and the value row takes
// valueText.size plus padding from the bottom. Each is reserved only when shown and not in the
// widget; the label row also needs a non-empty label. Example: bounds {0,0,100,100} with sizes 12
// and 10 give label {0,0,100,14}, value {0,88,100,100} and widget {0,14,100,88} before scaling.
void IVectorBase::MakeRects(const IRECT& bounds) {
  IRECT widget = bounds;
  // Rows that are not reserved stay empty rectangles, which DrawLabel and DrawValue skip.
  labelBounds_ = valueBounds_ = {};
  if (style_.showLabel && !labelInWidget_ && !label_.empty()) {
    const float h = style_.labelText.size + kTextPadding;
    labelBounds_ = {bounds.L, bounds.T, bounds.R, bounds.T + h};
    widget.T += h;
  }
  if (style_.showValue && !valueInWidget_) {
    const float h = style_.valueText.size + kTextPadding;
    valueBounds_ = {bounds.L, bounds.B - h, bounds.R, bounds.B};
    widget.B -= h;
  }
  if (widget.Empty()) widget = bounds;  // too small for texts beside the widget: the widget keeps it all
  // Clamping the fraction to 0..1 means the widget can only shrink about the centre of the space
  // left to it.
  widgetBounds_ = Scaled(widget, std::clamp(style_.widgetFraction, 0.0f, 1.0f));
  // In-widget texts take the scaled widget rectangle, so they follow widgetFraction too; no row
  // was reserved for them above.
  if (labelInWidget_) labelBounds_ = widgetBounds_;
  if (valueInWidget_) valueBounds_ = widgetBounds_;
}

// An empty labelBounds_ means no row was reserved and the label is not in the widget, so nothing
// is drawn.
void IVectorBase::DrawLabel(IDrawContext& context) const {
  if (style_.showLabel && !label_.empty() && !labelBounds_.Empty()) {
    DrawTextInside(context, style_.labelText, label_, labelBounds_);
  }
}

void IVectorBase::DrawValue(IDrawContext& context) const {
  if (style_.showValue && !valueText_.empty() && !valueBounds_.Empty()) {
    DrawTextInside(context, style_.valueText, valueText_, valueBounds_);
  }
}

// A text wider than its control is cut at the control's edges, not drawn over its neighbours.
void IVectorBase::DrawTextInside(IDrawContext& context, const TextStyle& style, const std::string& text,
                                 const IRECT& bounds) const {
  // Before AttachIControl there are no control bounds, so the text's own rectangle becomes the
  // clip. PushClip and PopClip must stay paired.
  context.PushClip(control_ != nullptr ? control_->Bounds() : bounds);
  context.DrawText(style, text, bounds);
  context.PopClip();
}

void IVectorBase::DrawSplash(IDrawContext& context) const {
  // Nothing is drawn while the radius is zero (as after the animation), NaN, or when the highlight
  // colour is transparent. The clip keeps a circle as large as the control's longer side inside
  // the widget.
  if (!(splashRadius_ > 0.0f) || Color(ColorRole::Highlight).Transparent()) return;
  context.PushClip(widgetBounds_);
  context.FillEllipse(Color(ColorRole::Highlight), {splashX_ - splashRadius_, splashY_ - splashRadius_,
                                                    splashX_ + splashRadius_, splashY_ + splashRadius_});
  context.PopClip();
}

void IVectorBase::DrawPressableShape(IDrawContext& context, EVShape shape, const IRECT& bounds, bool pressed,
                                     bool mouseOver) const {
  // The corner is roundness times half the shorter side, so roundness 1 on a 40x20 rectangle gives
  // a corner of 10, a fully rounded end.
  const float corner = style_.roundness * 0.5f * std::min(bounds.W(), bounds.H());
  const float offset = style_.drawShadows ? style_.shadowOffset : 0.0f;
  const IRECT shifted = bounds.Translated(offset, offset);
  // The shadow is drawn only under a raised shape. A pressed face moves onto the shadow's offset
  // so it looks pushed down. With shadows off the offset is 0, so the face never moves.
  if (style_.drawShadows && !pressed) FillShape(context, shape, Color(ColorRole::Shadow), shifted, corner);
  const IRECT& face = pressed ? shifted : bounds;
  FillShape(context, shape, Color(pressed ? ColorRole::Pressed : ColorRole::Background), face, corner);
  // The highlight fills over the face, tinting it rather than replacing it. The frame comes last
  // so it stays on top.
  if (mouseOver) FillShape(context, shape, Color(ColorRole::Highlight), face, corner);
  if (style_.drawFrame) StrokeShape(context, shape, Color(ColorRole::Frame), face, corner, style_.frameThickness);
}

// --- IVButtonControl ---

IVButtonControl::IVButtonControl(const IRECT& bounds, IActionFunction action, const char* label,
                                 const WidgetStyle& style, bool labelInButton, bool valueInButton, EVShape shape)
    : IControl(bounds, kNoParameter, std::move(action)),
      IVectorBase(style, labelInButton, valueInButton),
      shape_(shape) {
  // AttachIControl must come before MakeRects so the label is stored when the label row is
  // decided.
  AttachIControl(this, label);
  SetDblAsSingleClick(true);
  MakeRects(bounds);
}

// Value 1 gives the pressed look in DrawControl (Value() > 0.5). The action runs on press, not on
// release, and OnPointerUp puts the value back to 0.
void IVButtonControl::OnPointerDown(float, float, const IMouseMod&) {
  SetValue(1.0);
  RunAction();
}

void IVButtonControl::OnPointerUp(float, float, const IMouseMod&) { SetValue(0.0); }

// The splash comes after the shape so it tints the face, and the value text comes last so it stays
// on top of both.
void IVButtonControl::DrawControl(IDrawContext& context) {
  DrawLabel(context);
  DrawPressableShape(context, shape_, WidgetBounds(), Value() > 0.5, MouseIsOver());
  DrawSplash(context);
  DrawValue(context);
}

// --- IVToggleControl ---

IVToggleControl::IVToggleControl(const IRECT& bounds, int paramIdx, const char* label, const WidgetStyle& style,
                                 const char* offText, const char* onText)
    : IControl(bounds, paramIdx),
      IVectorBase(style, false, true),
      offText_(offText != nullptr ? offText : ""),
      onText_(onText != nullptr ? onText : "") {
  AttachIControl(this, label);
  SetDblAsSingleClick(true);
  // The shown text starts as offText_, whatever the parameter holds, until SetValueFromDelegate or
  // a click updates it.
  SetValueText(offText_);
  MakeRects(bounds);
}

// Host changes also update the text, using the same 0.5 threshold that DrawControl uses for the
// pressed look.
void IVToggleControl::SetValueFromDelegate(double normalized) {
  IControl::SetValueFromDelegate(normalized);
  SetValueText(normalized > 0.5 ? onText_ : offText_);
}

void IVToggleControl::OnPointerDown(float, float, const IMouseMod&) {
  // The value flips around 0.5: anything above goes to 0, anything else to 1. The text follows the
  // new value before the action runs.
  SetValueFromUserInput(Value() > 0.5 ? 0.0 : 1.0);
  SetValueText(Value() > 0.5 ? onText_ : offText_);
  RunAction();
}

void IVToggleControl::DrawControl(IDrawContext& context) {
  DrawLabel(context);
  DrawPressableShape(context, EVShape::Rectangle, WidgetBounds(), Value() > 0.5, MouseIsOver());
  DrawValue(context);
}

// --- IVRadioButtonControl ---

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, int paramIdx, std::vector<std::string> options,
                                           const char* label, const WidgetStyle& style, EVShape shape,
                                           EDirection direction, float buttonSize)
    : IControl(bounds, paramIdx),
      IVectorBase(style, false, true),
      options_(std::move(options)),
      shape_(shape),
      direction_(direction),
      buttonSize_(buttonSize) {
  AttachIControl(this, label);
  SetDblAsSingleClick(true);
  MakeRects(bounds);
}

// Maps the value to the nearest option: with 4 options, 0.4 gives lround(1.2) = 1. Fewer than two
// options give 0, and clamping keeps an out-of-range value on the first or last option.
int IVRadioButtonControl::SelectedIndex() const {
  const int n = NOptions();
  if (n < 2) return 0;
  return static_cast<int>(std::lround(std::clamp(Value(), 0.0, 1.0) * (n - 1)));
}

// Splits the widget into equal cells along the direction: 3 horizontal options in a widget from
// L=0 to 90 give cells 0-30, 30-60 and 60-90. An index out of range gives an empty rectangle.
IRECT IVRadioButtonControl::OptionBounds(int index) const {
  const int n = NOptions();
  if (index < 0 || index >= n) return {};
  const IRECT& w = WidgetBounds();
  const auto i = static_cast<float>(index);
  const auto count = static_cast<float>(n);
  if (direction_ == EDirection::Horizontal) {
    const float cell = w.W() / count;
    return {w.L + i * cell, w.T, w.L + (i + 1.0f) * cell, w.B};
  }
  const float cell = w.H() / count;
  return {w.L, w.T + i * cell, w.R, w.T + (i + 1.0f) * cell};
}

// A square at the cell's left edge, centred vertically and no larger than buttonSize_ or the cell.
// An invalid index gives an empty cell and so an empty button.
IRECT IVRadioButtonControl::ButtonBounds(int index) const {
  const IRECT cell = OptionBounds(index);
  if (cell.Empty()) return {};
  const float size = std::min({buttonSize_, cell.W(), cell.H()});
  return {cell.L, cell.MH() - 0.5f * size, cell.L + size, cell.MH() + 0.5f * size};
}

// Cells are tested from index 0, so a point that two cells both contain goes to the lower index.
int IVRadioButtonControl::OptionAt(float x, float y) const {
  for (int i = 0; i < NOptions(); ++i) {
    if (OptionBounds(i).Contains(x, y)) return i;
  }
  return -1;
}

// Clicks outside every cell are ignored. The value inverts SelectedIndex: option 2 of 5 gives 2/4
// = 0.5, and a single option sets 0.
void IVRadioButtonControl::OnPointerDown(float x, float y, const IMouseMod&) {
  const int option = OptionAt(x, y);
  if (option < 0) return;
  const int n = NOptions();
  SetValueFromUserInput(n > 1 ? static_cast<double>(option) / (n - 1) : 0.0);
  RunAction();
}

// The selected option gets the pressed look, and no button gets the mouse-over highlight. Each
// option text runs from just right of its button to the cell's right edge. This control draws no
// splash and no value text.
void IVRadioButtonControl::DrawControl(IDrawContext& context) {
  DrawLabel(context);
  const int selected = SelectedIndex();
  for (int i = 0; i < NOptions(); ++i) {
    const IRECT button = ButtonBounds(i);
    DrawPressableShape(context, shape_, button, i == selected, false);
    const IRECT cell = OptionBounds(i);
    const std::string& text = options_[static_cast<std::size_t>(i)];
    if (!text.empty()) context.DrawText(Style().valueText, text, {button.R + kTextPadding, cell.T, cell.R, cell.B});
  }
}

// --- IVKnobControl ---

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const WidgetStyle& style,
                             bool valueIsEditable, bool valueInWidget, float minAngle, float maxAngle,
                             float anchorAngle, EDirection direction, double gearing, float trackSize)
    : IKnobControlBase(bounds, paramIdx, direction, gearing),
      IVectorBase(style, false, valueInWidget),
      valueIsEditable_(valueIsEditable),
      minAngle_(minAngle),
      maxAngle_(maxAngle),
      anchorAngle_(anchorAngle),
      trackSize_(trackSize) {
  // AttachIControl comes first so MakeRects sees the label; the value text is first set in
  // OnAttachedToEditor.
  AttachIControl(this, label);
  MakeRects(bounds);
}

// A non-finite value maps to minAngle_; other values are clamped to 0..1 and interpolated. The
// defaults -135..135 with value 0.25 give -135 + 270 x 0.25 = -67.5 degrees.
float IVKnobControl::AngleForValue(double normalized) const {
  const double v = std::isfinite(normalized) ? std::clamp(normalized, 0.0, 1.0) : 0.0;
  return static_cast<float>(static_cast<double>(minAngle_) + static_cast<double>(maxAngle_ - minAngle_) * v);
}

void IVKnobControl::UpdateValueText() {
  // Without a parameter the value text is left unchanged; with one, the text includes the unit
  // label.
  if (const IParam* param = GetParam()) SetValueText(ParamValueText(*param, param->FromNormalized(Value()), true));
}

void IVKnobControl::SetValueFromDelegate(double normalized) {
  IKnobControlBase::SetValueFromDelegate(normalized);
  UpdateValueText();
}

void IVKnobControl::OnAttachedToEditor() {
  MakeRects(Bounds());
  UpdateValueText();
}

// A click on the value text opens text entry, filled with the value without its unit label,
// instead of starting a drag. Any other click, or editing off, no parameter or no UI, goes to the
// knob base.
void IVKnobControl::OnPointerDown(float x, float y, const IMouseMod& mod) {
  const IParam* param = GetParam();
  if (valueIsEditable_ && Style().showValue && param != nullptr && GetUI() != nullptr && ValueBounds().Contains(x, y)) {
    GetUI()->OpenTextEntry(*this, ValueBounds(), Style().valueText,
                           ParamValueText(*param, param->FromNormalized(Value()), false));
    return;
  }
  IKnobControlBase::OnPointerDown(x, y, mod);
}

// No parameter, or text that does not parse, leaves the value unchanged. A parsed value is clamped
// to the parameter's range before normalising, so input out of range sets the nearer end.
void IVKnobControl::OnTextEntered(std::string_view text, int) {
  const IParam* param = GetParam();
  double value = 0.0;
  if (param == nullptr || !ParseParamText(*param, text, value)) return;
  SetValueFromUserInput(param->ToNormalized(param->ClampToParamRange(value)));
}

// The dial is the widget's centred square. The track arc spans from the lower to the higher of
// anchor and value angle, so values on either side of the anchor both draw. It is skipped when the
// two angles are equal, and pulled in by half the track width so the stroke stays inside the dial.
void IVKnobControl::DrawControl(IDrawContext& context) {
  DrawLabel(context);
  const IRECT dial = CentredSquare(WidgetBounds());
  const float cx = dial.MW();
  const float cy = dial.MH();
  const float radius = 0.5f * dial.W();
  const float angle = AngleForValue(Value());

  const IColor& track = Color(ColorRole::Extra1);
  if (!track.Transparent() && trackSize_ > 0.0f && angle != anchorAngle_) {
    context.DrawArc(track, cx, cy, std::max(radius - 0.5f * trackSize_, 0.0f), std::min(anchorAngle_, angle),
                    std::max(anchorAngle_, angle), trackSize_);
  }
  // The handle sits inside the track with a one-unit gap and never goes below 0: a 40-unit dial
  // with trackSize 2 gives handle radius 20 - 2 - 1 = 17.
  const float handleRadius = std::max(radius - trackSize_ - 1.0f, 0.0f);
  const IRECT handle{cx - handleRadius, cy - handleRadius, cx + handleRadius, cy + handleRadius};
  DrawPressableShape(context, EVShape::Ellipse, handle, false, MouseIsOver());
  const IColor& pointer = Color(ColorRole::Foreground);
  // The pointer runs at the value's angle from 10% of the handle radius to its edge, 2 units wide.
  if (!pointer.Transparent()) context.DrawRadialStroke(pointer, cx, cy, angle, 0.1f * handleRadius, handleRadius, 2.0f);
  DrawValue(context);
}

}  // namespace platform
