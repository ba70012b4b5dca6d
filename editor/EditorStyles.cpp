/*
 * Builds the editor's whole look as one EditorStyles value. Text styles come first, then colour
 * sets, then widget styles. Each widget style copies its label text and its colour set from fields
 * already filled in the same result, so that order is needed. Every widget style except the
 * information button takes the platform default widget style's value text.
 */
#include "editor/EditorStyles.h"

#include "platform/graphics/controls/IVectorControls.h"

namespace oxlen {
namespace {

using platform::IColor;
using platform::TextStyle;
using platform::WidgetColorSet;
using platform::WidgetStyle;

// Short name for the transparent colour, so the nine-role colour lists below stay readable.
constexpr IColor T = platform::kTransparent;

TextStyle Text(const char* font, float size, IColor color) {
  TextStyle style;
  style.fontId = font;
  style.size = size;
  style.color = color;
  style.align = platform::HorizontalAlign::Center;
  style.valign = platform::VerticalAlign::Middle;
  style.angle = 0.0f;
  return style;  // the text-entry colours stay the platform's
}

// Colours in the platform's order: background, foreground, pressed, frame, highlight, shadow, extra 1 to 3.
WidgetColorSet Colors(IColor background, IColor foreground, IColor pressed, IColor frame, IColor highlight,
                      IColor shadow, IColor extra1, IColor extra2, IColor extra3) {
  return WidgetColorSet{{background, foreground, pressed, frame, highlight, shadow, extra1, extra2, extra3}};
}

// The seven per-style values, in the order each brace row below lists them.
struct WidgetRow {
  bool showLabel;
  bool showValue;
  bool drawFrame;
  bool drawShadows;
  float roundness;
  float frameThickness;
  float shadowOffset;
};

// Every style hides the cursor while dragging, is not embossed, fills its bounds (fraction 1) and is not turned.
WidgetStyle Widget(const WidgetRow& row, const WidgetColorSet& colors, const TextStyle& labelText,
                   const TextStyle& valueText) {
  WidgetStyle style;
  style.hideCursor = true;
  style.showLabel = row.showLabel;
  style.showValue = row.showValue;
  style.drawFrame = row.drawFrame;
  style.drawShadows = row.drawShadows;
  style.emboss = false;
  style.roundness = row.roundness;
  style.frameThickness = row.frameThickness;
  style.shadowOffset = row.shadowOffset;
  style.widgetFraction = 1.0f;
  style.angle = 0.0f;
  style.colors = colors;
  style.labelText = labelText;
  style.valueText = valueText;
  return style;
}

}  // namespace

EditorStyles MakeEditorStyles() {
  // Each grey repeats its level in the last three components after a leading 255.
  const IColor grey100{255, 100, 100, 100};
  const IColor grey151{255, 151, 151, 151};
  const IColor grey183{255, 183, 183, 183};
  const IColor grey211{255, 211, 211, 211};
  const IColor black{255, 0, 0, 0};
  // Read once here and shared by five of the six widget styles as their value text.
  const TextStyle platformValueText = platform::DefaultWidgetStyle().valueText;

  EditorStyles s;
  s.versionText = Text("Roboto-Regular", 10, grey100);
  s.readoutText = Text("Lato", 16, grey183);
  // Keeps readoutText's font and colour and changes only the size to 14, so it must follow
  // readoutText.
  s.comparisonLetterText = s.readoutText.WithSize(14);
  s.captionText = Text("Lato", 15, grey211);
  s.choiceCaptionText = Text("Lato", 13, grey211);
  s.variGainCaptionText = Text("Lato", 12, grey183);
  s.footerCaptionText = Text("Lato", 14, grey151);
  s.hiddenLabelText = Text("Lato", 15, grey151);
  s.infoLabelText = Text("Roboto-Regular", 19, black);
  s.infoValueText = Text("Roboto-Regular", 24, black);

  // Worked reading: frame, highlight and the three extras are grey151, while background,
  // foreground, pressed and shadow are transparent.
  s.hiddenWidgetColors = Colors(T, T, T, grey151, grey151, T, grey151, grey151, grey151);
  s.toggleWidgetColors = Colors(T, T, {76, 255, 189, 82}, T, {51, 255, 255, 255}, T, T, T, T);
  s.comparisonWidgetColors = Colors(T, T, T, {127, 183, 183, 183}, T, T, T, T, T);
  s.comparisonRadioColors = Colors(T, T, grey211, T, T, T, grey183, grey183, grey183);
  s.presetBarColors = Colors(T, T, T, T, T, T, grey183, grey183, grey183);
  // All nine roles are transparent, so only the information button's text shows.
  s.infoButtonColors = Colors(T, T, T, T, T, T, T, T, T);

  // Each row: show label, show value, draw frame, draw shadows, roundness, frame thickness, shadow offset.
  s.hiddenWidget =
      Widget({false, false, false, false, 0, 20, 3}, s.hiddenWidgetColors, s.hiddenLabelText, platformValueText);
  // Asked for with roundness 2, which the platform clips to 1; its frame is then made 0 thick.
  s.toggleWidget =
      Widget({false, false, false, true, 0, 20, 3}, s.toggleWidgetColors, s.hiddenLabelText, platformValueText)
          .WithRoundness(2.0f);
  // Set on the copy returned by WithRoundness, overriding the row's thickness of 20.
  s.toggleWidget.frameThickness = 0.0f;
  // Its row turns the frame on with thickness 0 and shadow offset 0.
  s.comparisonWidget =
      Widget({true, false, true, true, 0, 0, 0}, s.comparisonWidgetColors, s.readoutText, platformValueText);
  s.comparisonRadio =
      Widget({true, false, false, true, 0, 20, 3}, s.comparisonRadioColors, s.readoutText, platformValueText);
  s.presetBar = Widget({true, false, false, true, 0, 20, 3}, s.presetBarColors, s.readoutText, platformValueText);
  // The only style with its own value text and a frame thickness of 2.
  s.infoButton = Widget({false, false, true, false, 0, 2, 3}, s.infoButtonColors, s.infoLabelText, s.infoValueText);
  return s;
}

}  // namespace oxlen
