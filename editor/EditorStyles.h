#pragma once

#include "platform/graphics/GraphicsTypes.h"

namespace oxlen {

// The editor's named looks: text styles, colour sets and the vector controls' widget styles. Plain values,
// made afresh for every layout and copied into each control.
struct EditorStyles {
  // Text styles: every one centred both ways, at angle 0, with the platform's text-entry colours.
  platform::TextStyle versionText;           // the version line
  platform::TextStyle readoutText;           // the meter readouts; label text of three widget styles
  platform::TextStyle comparisonLetterText;  // "A", "B" and the arrows of the A/B group
  platform::TextStyle captionText;           // most value captions
  platform::TextStyle choiceCaptionText;     // the two side-chain input choices
  platform::TextStyle variGainCaptionText;   // the first "Vari Gain" caption
  platform::TextStyle footerCaptionText;     // the captions of the four small vector knobs
  platform::TextStyle hiddenLabelText;       // label text of the hidden and toggle widget styles
  platform::TextStyle infoLabelText;         // label text of the information button
  platform::TextStyle infoValueText;         // value text of the information button

  // Colour sets, in the platform's order of colour roles.
  platform::WidgetColorSet hiddenWidgetColors;
  platform::WidgetColorSet toggleWidgetColors;
  platform::WidgetColorSet comparisonWidgetColors;
  platform::WidgetColorSet comparisonRadioColors;
  platform::WidgetColorSet presetBarColors;
  platform::WidgetColorSet infoButtonColors;

  // Widget styles.
  platform::WidgetStyle hiddenWidget;
  platform::WidgetStyle toggleWidget;
  platform::WidgetStyle comparisonWidget;
  platform::WidgetStyle comparisonRadio;
  platform::WidgetStyle presetBar;
  platform::WidgetStyle infoButton;
};

EditorStyles MakeEditorStyles();

}  // namespace oxlen
