/*
 * Builds the editor. CreateEditorWindow opens a window at the stored scale, and LayoutEditor fills
 * it once from constant row tables, one table per control group. Each Attach call appends a
 * control, so the order of the group calls, and of the rows inside each table, fixes the stacking.
 * Pictures are loaded once into a Bitmaps array indexed by Picture, and styles come from one
 * EditorStyles value; the group functions read both. Button rows name an Action, which MakeAction
 * turns into a click function.
 */
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ControlTag.h"
#include "core/ParamIndex.h"
#include "editor/Editor.h"
#include "editor/EditorActions.h"
#include "editor/EditorStyles.h"
#include "editor/VUMeterControl.h"
#include "editor/WebLinks.h"
#include "platform/graphics/Controls.h"
#include "platform/graphics/Resources.h"
#include "plugin/Oxlen.h"
#include "presets/PresetControllerMenu.h"

namespace oxlen {
namespace {

using platform::IBitmap;
using platform::IGraphics;
using platform::IRECT;
using platform::kNoTag;

// --- Resources ---

struct FontRow {
  // The registration name, passed to LoadEditorFont together with the file.
  const char* identifier;
  const char* file;
};

constexpr std::array<FontRow, 3> kFonts{{
    {"Roboto-Regular", "Roboto-Regular.ttf"},  // also the platform's default font
    {"Roboto-Mono", "RobotoMono-Bold.ttf"},    // registered, though no style uses it
    {"Lato", "Lato-Bold.ttf"},
}};

// Each value indexes Bitmaps. Count sizes both the picture table and the loaded array.
enum class Picture {
  Bypass,
  Delta,
  CtrlLink,
  MiniFlipperVert,
  FlipperTwo,
  Nuppi,
  NuppiOverlay,
  NuppiVarjo,
  Oversampling,
  Trim,
  Power,
  SideChainFilter,
  MiniNuppi,
  Count
};

struct PictureRow {
  Picture picture;
  const char* file;
  // The number of frames in the image. Two-state switches use 2, and Oversampling uses 5 for its
  // parameter's values 0 to 4.
  int frames;
  bool horizontal;  // frames side by side rather than stacked
};

// Every picture exists once, at double resolution.
constexpr int kPictureScale = 2;
// Rows may come in any order, because Bitmaps stores each one under its own Picture. Every Picture
// still needs a row, or its slot stays a default IBitmap.
constexpr std::array<PictureRow, static_cast<std::size_t>(Picture::Count)> kPictures{{
    {Picture::Bypass, "Bypass.png", 2, false},
    {Picture::Delta, "Delta.png", 2, false},
    {Picture::CtrlLink, "CTRLLINK.png", 2, false},
    {Picture::MiniFlipperVert, "MiniFlipperVertAnim.png", 2, false},
    {Picture::FlipperTwo, "FlipperTwoAnim.png", 2, true},
    {Picture::Nuppi, "Nuppi.png", 1, false},
    {Picture::NuppiOverlay, "NuppiOverlay.png", 1, false},
    {Picture::NuppiVarjo, "NuppiVarjo.png", 1, false},
    {Picture::Oversampling, "Oversampling.png", 5, false},
    {Picture::Trim, "Trim.png", 1, false},
    {Picture::Power, "Power.png", 2, false},
    {Picture::SideChainFilter, "SCF.png", 2, false},  // loaded with the others; no control shows it
    {Picture::MiniNuppi, "MiniNuppi.png", 1, false},
}};

class Bitmaps {
 public:
  // Loads all thirteen pictures through the editor, each with its frame count and orientation, at
  // scale 2.
  explicit Bitmaps(IGraphics& editor) {
    for (const PictureRow& row : kPictures) {
      loaded_[static_cast<std::size_t>(row.picture)] =
          platform::LoadEditorBitmap(editor, row.file, row.frames, row.horizontal, kPictureScale);
    }
  }
  // Plain array lookup with no range check, so Picture::Count must never be passed.
  const IBitmap& operator[](Picture picture) const { return loaded_[static_cast<std::size_t>(picture)]; }

 private:
  std::array<IBitmap, kPictures.size()> loaded_{};
};

// --- Button actions ---

enum class Action { None, ResetEditorSize, CopyComparisonAToB, CopyComparisonBToA, ShowInfoMenu };

// Each lambda captures plugin and editor by reference, so it may run only while both exist. The
// controls that hold these lambdas are attached to that editor.
platform::IActionFunction MakeAction(Action action, Oxlen& plugin, IGraphics& editor) {
  switch (action) {
    case Action::ResetEditorSize:
      return [&plugin, &editor](platform::IControl* caller) { ResetEditorSize(plugin, editor, caller); };
    case Action::CopyComparisonAToB:
      return [&plugin](platform::IControl*) { plugin.CopyComparisonAToB(); };
    case Action::CopyComparisonBToA:
      return [&plugin](platform::IControl*) { plugin.CopyComparisonBToA(); };
    case Action::ShowInfoMenu:
      // Needs neither reference, because the menu reaches its editor through the clicked control.
      return [](platform::IControl* caller) { oxlen::ShowInfoMenu(caller); };
    case Action::None:
      break;
  }
  // Action::None is used by the A and B slot buttons and the hidden top-bar button; they get the
  // platform's empty click action.
  return platform::EmptyClickAction;
}

// --- The controls, in the order they are attached (the editor's stacking order) ---

// Meters, readouts, size reset and version line.
enum class MeterGroupKind { Readout, NeedleMeter, SizeReset, VersionLine };

struct MeterGroupRow {
  MeterGroupKind kind;
  IRECT bounds;
  int tag;
};

// The needle sweeps 88 degrees, symmetric about zero.
constexpr float kNeedleStartAngle = -44.0f;
constexpr float kNeedleEndAngle = 44.0f;

// Only the readouts and needle meters carry tags. The reset button and the version line are
// attached with kNoTag.
constexpr std::array<MeterGroupRow, 6> kMeterGroup{{
    {MeterGroupKind::Readout, {365, 131, 402, 151}, LeftReadout},
    {MeterGroupKind::Readout, {500, 131, 537, 151}, RightReadout},
    {MeterGroupKind::NeedleMeter, {325.1f, 93, 442, 164}, LeftNeedleMeter},
    {MeterGroupKind::NeedleMeter, {460, 93, 576.9f, 164}, RightNeedleMeter},
    {MeterGroupKind::SizeReset, {2, 27, 14, 39}, kNoTag},
    {MeterGroupKind::VersionLine, {372, 462, 527, 473}, kNoTag},  // fitted to its text
}};

// Bitmap switches, placed by their top-left corner.
struct BitmapSwitchRow {
  Picture picture;
  float x;
  float y;
  ParamIndex param;
};

// Each two-frame picture shows the two states of a 0-to-1 parameter.
constexpr std::array<BitmapSwitchRow, 12> kBitmapSwitches{{
    {Picture::Power, 425, 349, Power},
    {Picture::Bypass, 60, 193, LBypass},
    {Picture::Bypass, 796, 193, RBypass},
    {Picture::FlipperTwo, 211, 425, LAutoRelease},
    {Picture::FlipperTwo, 799, 425, RAutoRelease},
    {Picture::MiniFlipperVert, 145, 197, LFeedBack},
    {Picture::MiniFlipperVert, 734, 197, RFeedBack},
    {Picture::FlipperTwo, 211, 207, LTriodePentode},
    {Picture::FlipperTwo, 650, 207, RTriodePentode},
    {Picture::MiniFlipperVert, 353, 221, ChannelLink},
    {Picture::MiniFlipperVert, 526, 221, MidSideMode},
    {Picture::MiniFlipperVert, 353, 371, SidechainListen},
}};

// The large knobs: a turning under-layer, a turning cap, and a fixed top layer that takes the mouse, all bound
// to one parameter. All under-layers are attached first, then all caps, then all top layers.
struct LargeKnobRow {
  ParamIndex param;
  float underX;
  float underY;
  float knobX;
  float knobY;
};

// Each under-layer sits 6 units right of its cap and 15 below it. For example, LWetGain's cap is
// at (19, 53) and its under-layer at (25, 68). The top layer uses the cap's position.
constexpr std::array<LargeKnobRow, 8> kLargeKnobs{{
    {LWetGain, 25, 68, 19, 53},
    {LThreshold, 173, 68, 167, 53},
    {LAttack, 25, 274, 19, 259},
    {LRelease, 173, 274, 167, 259},
    {RWetGain, 613, 68, 607, 53},
    {RThreshold, 761, 68, 755, 53},
    {RAttack, 613, 274, 607, 259},
    {RRelease, 761, 274, 755, 259},
}};

// Small knobs and the remaining switches. The small knobs are geared finer than the platform's default.
enum class SmallControlKind { Knob, Switch };

struct SmallControlRow {
  SmallControlKind kind;
  Picture picture;
  float x;
  float y;
  ParamIndex param;
};

constexpr double kFineGearing = 32.0;

// Knob rows get the fine gearing after construction. Switch rows become plain bitmap switches.
constexpr std::array<SmallControlRow, 10> kSmallControls{{
    {SmallControlKind::Knob, Picture::Trim, 354, 305, VariGain},
    {SmallControlKind::Knob, Picture::Trim, 527, 305, DryBlend},
    {SmallControlKind::Knob, Picture::Trim, 527, 381, MuDiff},
    {SmallControlKind::Switch, Picture::Oversampling, 477, 440, OverSampling},
    {SmallControlKind::Switch, Picture::Delta, 335, 440, Delta},
    {SmallControlKind::Switch, Picture::CtrlLink, 664, 6, LinkChannelControls},
    {SmallControlKind::Knob, Picture::MiniNuppi, 33, 421, LSidechainGain},
    {SmallControlKind::Knob, Picture::MiniNuppi, 105, 421, LSidechainFrequency},
    {SmallControlKind::Knob, Picture::MiniNuppi, 620, 421, RSidechainGain},
    {SmallControlKind::Knob, Picture::MiniNuppi, 692, 421, RSidechainFrequency},
}};

// Toggles, then invisible links over names printed on the background.
struct ToggleRow {
  IRECT bounds;
  ParamIndex param;
};

constexpr std::array<ToggleRow, 2> kToggles{{
    {{27, 456, 70, 478}, LSidechainCompensation},
    {{614, 456, 657, 478}, RSidechainCompensation},
}};

struct LinkRow {
  IRECT bounds;
  WebLink page;
};

// Each rectangle covers a name printed on the background image, so if that artwork moves, these
// bounds must move with it.
constexpr std::array<LinkRow, 3> kLinks{{
    {{333, 484, 572, 491}, WebLink::FirstPartner},   // the centre of the bottom line
    {{406, 72, 496, 83}, WebLink::MakerSite},        // the maker's name on the meter panel
    {{746, 484, 860, 491}, WebLink::SecondPartner},  // the right end of the bottom line
}};

// Value captions over a transparent background.
struct CaptionRow {
  IRECT bounds;
  ParamIndex param;
  platform::TextStyle EditorStyles::*style;
  bool showUnitLabel;
};

// VariGain gets two captions, one in variGainCaptionText and one in captionText. Only the
// VariGain, DryBlend and MuDiff rows show the unit label.
constexpr std::array<CaptionRow, 20> kCaptions{{
    // Its bottom lies above its top; no other rectangle of the layout is inverted.
    {{385, 429, 563, 327}, VariGain, &EditorStyles::variGainCaptionText, true},
    {{382, 308, 415, 323}, VariGain, &EditorStyles::captionText, true},
    {{487, 308, 520, 323}, DryBlend, &EditorStyles::captionText, true},
    {{487, 384, 520, 399}, MuDiff, &EditorStyles::captionText, true},
    {{65, 163, 101, 176}, LWetGain, &EditorStyles::captionText, false},
    {{213, 163, 249, 176}, LThreshold, &EditorStyles::captionText, false},
    {{65, 369, 101, 382}, LAttack, &EditorStyles::captionText, false},
    {{213, 369, 249, 382}, LRelease, &EditorStyles::captionText, false},
    {{653, 163, 689, 176}, RWetGain, &EditorStyles::captionText, false},
    {{801, 163, 837, 176}, RThreshold, &EditorStyles::captionText, false},
    {{653, 369, 689, 382}, RAttack, &EditorStyles::captionText, false},
    {{801, 369, 837, 382}, RRelease, &EditorStyles::captionText, false},
    {{62, 424, 106, 436}, LSidechainFrequency, &EditorStyles::captionText, false},
    {{649, 424, 693, 436}, RSidechainFrequency, &EditorStyles::captionText, false},
    {{62, 437, 106, 449}, LSidechainGain, &EditorStyles::captionText, false},
    {{649, 437, 693, 449}, RSidechainGain, &EditorStyles::captionText, false},
    {{258, 437, 295, 452}, LSyncRelease, &EditorStyles::captionText, false},
    {{846, 437, 883, 452}, RSyncRelease, &EditorStyles::captionText, false},
    {{112, 455, 136, 471}, LSidechainInput, &EditorStyles::choiceCaptionText, false},
    {{699, 455, 723, 471}, RSidechainInput, &EditorStyles::choiceCaptionText, false},
}};

// Small vector knobs (group "vcontrols", hidden style: their labels are not drawn) and the captions beside them.
enum class FooterKind { Knob, Caption };

struct FooterRow {
  FooterKind kind;
  IRECT bounds;
  ParamIndex param;
  const char* label;  // knobs only
};

// Shared by the footer knobs and the information button.
constexpr const char* kVectorControlsGroup = "vcontrols";

// For calibration, noise, input and output, the caption row comes just before the knob it sits
// beside. The two blend knobs have no caption here.
constexpr std::array<FooterRow, 10> kFooterControls{{
    {FooterKind::Knob, {91, 456, 109, 472}, LSidechainBlend, "L SC Blend"},
    {FooterKind::Knob, {679, 456, 696, 472}, RSidechainBlend, "R SC Blend"},
    {FooterKind::Caption, {829, 5, 869, 20}, LevelCalibration, nullptr},
    {FooterKind::Knob, {873, 5, 890, 22}, LevelCalibration, "Level Calibration"},
    {FooterKind::Caption, {675, 480, 704, 495}, NoiseAmount, nullptr},
    {FooterKind::Knob, {653, 480, 670, 497}, NoiseAmount, "Noise Amount"},
    {FooterKind::Caption, {67, 480, 107, 495}, InputGain, nullptr},
    {FooterKind::Knob, {111, 480, 128, 497}, InputGain, "Input Gain"},
    {FooterKind::Caption, {210, 480, 250, 495}, OutputGain, nullptr},
    {FooterKind::Knob, {254, 480, 271, 497}, OutputGain, "Output Gain"},
}};

// The parameters' display texts that the editor adds; adding one again changes nothing.
struct DisplayTextRow {
  ParamIndex param;
  double value;
  const char* text;
};

// Both ends of the threshold range get a text: 0 gets dB and 36 gets -inf. The wet gains get -inf
// at their minimum of -16.
constexpr std::array<DisplayTextRow, 13> kDisplayTexts{{
    {LWetGain, -16, "-inf"},
    {RWetGain, -16, "-inf"},
    {LSidechainFrequency, 10, "Hz"},
    {RSidechainFrequency, 10, "Hz"},
    {LSidechainGain, 0, "dB"},
    {RSidechainGain, 0, "dB"},
    {LThreshold, 0, "dB"},
    {RThreshold, 0, "dB"},
    {LThreshold, 36, "-inf"},
    {RThreshold, 36, "-inf"},
    {InputGain, 0, "dB"},
    {OutputGain, 0, "dB"},
    {LevelCalibration, 0, "dB"},
}};

// The A/B comparison group, the preset bar and the information button.
enum class TopBarKind { Button, Letters, ComparisonSlotChoice, PresetBar };

struct TopBarRow {
  TopBarKind kind;
  IRECT bounds;
  Action action;
  const char* text;  // the letters' text
  platform::WidgetStyle EditorStyles::*style;
  bool labelInButton;
  bool valueInButton;
  const char* group;
};

// Order matters here. The letters follow the buttons they sit on, so they are attached later. The
// slot choice spans 98 to 271 over both slot buttons. The information button must stay the last
// row, because LayoutEditor labels the last attached control.
constexpr std::array<TopBarRow, 11> kTopBar{{
    {TopBarKind::Button, {102, 3, 127, 22}, Action::None, nullptr, &EditorStyles::comparisonWidget, true, true, ""},
    {TopBarKind::Button, {188, 3, 213, 22}, Action::None, nullptr, &EditorStyles::comparisonWidget, true, true, ""},
    {TopBarKind::Letters, {110, 3, 122, 22}, Action::None, "A", nullptr, false, false, ""},
    {TopBarKind::Letters, {196, 3, 208, 22}, Action::None, "B", nullptr, false, false, ""},
    {TopBarKind::ComparisonSlotChoice,
     {98, 3, 271, 22},
     Action::None,
     nullptr,
     &EditorStyles::comparisonRadio,
     false,
     false,
     ""},
    {TopBarKind::Button, {209, 3, 277, 22}, Action::None, nullptr, &EditorStyles::hiddenWidget, true, true, ""},
    {TopBarKind::Letters, {131, 3, 184, 22}, Action::None, "->       <-", nullptr, false, false, ""},
    {TopBarKind::Button,
     {131, 3, 156, 22},
     Action::CopyComparisonAToB,
     nullptr,
     &EditorStyles::comparisonWidget,
     false,
     false,
     ""},
    {TopBarKind::Button,
     {159, 3, 184, 22},
     Action::CopyComparisonBToA,
     nullptr,
     &EditorStyles::comparisonWidget,
     false,
     false,
     ""},
    {TopBarKind::PresetBar, {250, 1, 650, 24}, Action::None, nullptr, &EditorStyles::presetBar, false, false, ""},
    {TopBarKind::Button,
     {7, 5, 22, 20},
     Action::ShowInfoMenu,
     nullptr,
     &EditorStyles::infoButton,
     false,
     true,
     kVectorControlsGroup},
}};

// The information button's label, which its style does not draw.
constexpr const char* kInfoButtonLabel = "-- INFO --";

// --- Building ---

// The editor keeps the pictures and fonts it loaded until it is destroyed.
class ResourceReleasingEditor final : public IGraphics {
 public:
  using IGraphics::IGraphics;
  // A derived destructor body runs before the base destructor, so the editor is still whole while
  // its resources are released.
  ~ResourceReleasingEditor() override { platform::ReleaseEditorResources(*this); }
};

// By default the control is untagged and placed in the empty group.
void Attach(IGraphics& editor, std::unique_ptr<platform::IControl> control, int tag = kNoTag, const char* group = "") {
  editor.AddEditorControl(std::move(control), tag, group);
}

void AttachBackgroundPicture(IGraphics& editor, const char* file) {
  // The background is one frame at the platform's default scale, unlike the control pictures,
  // which use scale 2.
  editor.AttachBackground(platform::LoadEditorBitmap(editor, file, 1, false, platform::kDefaultTargetScale));
}

void AttachMeterGroup(Oxlen& plugin, IGraphics& editor, const EditorStyles& styles, const std::string& versionLine) {
  for (const MeterGroupRow& row : kMeterGroup) {
    switch (row.kind) {
      case MeterGroupKind::Readout:
        Attach(editor,
               std::make_unique<platform::IRTTextControl>(row.bounds, "%0.2f", "", "", styles.readoutText,
                                                          platform::kTransparent, 1),
               row.tag);
        break;
      case MeterGroupKind::NeedleMeter:
        // Both needle meters get the same fixed sweep angles.
        Attach(editor, std::make_unique<VUMeterControl>(row.bounds, kNeedleStartAngle, kNeedleEndAngle), row.tag);
        break;
      case MeterGroupKind::SizeReset:
        Attach(
            editor,
            std::make_unique<platform::IVButtonControl>(row.bounds, MakeAction(Action::ResetEditorSize, plugin, editor),
                                                        "", styles.hiddenWidget, false, false),
            row.tag);
        break;
      case MeterGroupKind::VersionLine:
        Attach(editor,
               std::make_unique<platform::ITextControl>(row.bounds, versionLine.c_str(), styles.versionText,
                                                        platform::kTransparent, true),
               row.tag);
        break;
    }
  }
}

void AttachBitmapSwitches(IGraphics& editor, const Bitmaps& bitmaps) {
  for (const BitmapSwitchRow& row : kBitmapSwitches) {
    // Placed by its top-left corner and bound to its parameter, with no tag.
    Attach(editor, std::make_unique<platform::IBSwitchControl>(row.x, row.y, bitmaps[row.picture], row.param));
  }
}

void AttachLargeKnobs(IGraphics& editor, const Bitmaps& bitmaps) {
  for (const LargeKnobRow& row : kLargeKnobs) {
    Attach(editor, std::make_unique<platform::IBKnobRotaterControl>(row.underX, row.underY,
                                                                    bitmaps[Picture::NuppiVarjo], row.param));
  }
  for (const LargeKnobRow& row : kLargeKnobs) {
    Attach(editor,
           std::make_unique<platform::IBKnobRotaterControl>(row.knobX, row.knobY, bitmaps[Picture::Nuppi], row.param));
  }
  for (const LargeKnobRow& row : kLargeKnobs) {
    Attach(editor,
           std::make_unique<platform::IBKnobControl>(row.knobX, row.knobY, bitmaps[Picture::NuppiOverlay], row.param,
                                                     platform::EDirection::Vertical, platform::kDefaultGearing));
  }
}

void AttachSmallControls(IGraphics& editor, const Bitmaps& bitmaps) {
  for (const SmallControlRow& row : kSmallControls) {
    if (row.kind == SmallControlKind::Switch) {
      Attach(editor, std::make_unique<platform::IBSwitchControl>(row.x, row.y, bitmaps[row.picture], row.param));
    } else {
      auto knob = std::make_unique<platform::IBKnobRotaterControl>(row.x, row.y, bitmaps[row.picture], row.param);
      // 32 replaces the gearing chosen by the constructor, before the knob is attached.
      knob->SetGearing(kFineGearing);
      Attach(editor, std::move(knob));
    }
  }
}

void AttachTogglesAndLinks(IGraphics& editor, const EditorStyles& styles) {
  for (const ToggleRow& row : kToggles) {
    // Bound to the compensation switches, with the toggle style and no label or on/off texts.
    Attach(editor, std::make_unique<platform::IVToggleControl>(row.bounds, row.param, "", styles.toggleWidget, "", ""));
  }
  for (const LinkRow& row : kLinks) {
    // Each link has no text and a transparent background, so only the rectangle over the printed
    // name reacts.
    Attach(editor, std::make_unique<platform::IURLControl>(row.bounds, "", WebAddress(row.page), platform::TextStyle{},
                                                           platform::kTransparent, platform::IColor{255, 255, 255, 255},
                                                           platform::IColor{255, 0, 0, 255}));
  }
}

void AttachCaptions(IGraphics& editor, const EditorStyles& styles) {
  for (const CaptionRow& row : kCaptions) {
    // The style is picked per row through a pointer to an EditorStyles member.
    Attach(editor, std::make_unique<platform::ICaptionControl>(row.bounds, row.param, styles.*row.style,
                                                               platform::kTransparent, row.showUnitLabel));
  }
}

void AttachFooterControls(IGraphics& editor, const EditorStyles& styles) {
  for (const FooterRow& row : kFooterControls) {
    if (row.kind == FooterKind::Caption) {
      // Footer captions always show the unit label, in the footer caption style.
      Attach(editor, std::make_unique<platform::ICaptionControl>(row.bounds, row.param, styles.footerCaptionText,
                                                                 platform::kTransparent, true));
      continue;
    }
    auto knob = std::make_unique<platform::IVKnobControl>(
        row.bounds, row.param, row.label, styles.hiddenWidget, /*valueIsEditable*/ true, /*valueInWidget*/ false,
        -135.0f, 135.0f, -135.0f, platform::EDirection::Vertical, platform::kDefaultGearing, 2.0f);
    knob->SetGearing(kFineGearing);
    Attach(editor, std::move(knob), kNoTag, kVectorControlsGroup);
  }
}

void SetParamDisplayTexts(Oxlen& plugin) {
  // Adds texts only and attaches nothing, so its place between the footer and the top bar does not
  // change the stacking.
  for (const DisplayTextRow& row : kDisplayTexts) plugin.ParamAt(row.param)->SetParamDisplayText(row.value, row.text);
}

void AttachTopBar(Oxlen& plugin, IGraphics& editor, const EditorStyles& styles) {
  for (const TopBarRow& row : kTopBar) {
    switch (row.kind) {
      case TopBarKind::Button:
        Attach(editor,
               std::make_unique<platform::IVButtonControl>(row.bounds, MakeAction(row.action, plugin, editor), "",
                                                           styles.*row.style, row.labelInButton, row.valueInButton),
               kNoTag, row.group);
        break;
      case TopBarKind::Letters:
        Attach(editor, std::make_unique<platform::ITextControl>(row.bounds, row.text, styles.comparisonLetterText,
                                                                platform::kTransparent, true));
        break;
      case TopBarKind::ComparisonSlotChoice:
        // Two blank options bound to ComparisonSlot, whose enum texts are A and B.
        Attach(editor, std::make_unique<platform::IVRadioButtonControl>(
                           row.bounds, ComparisonSlot, std::vector<std::string>{" ", " "}, "", styles.*row.style,
                           platform::EVShape::Ellipse, platform::EDirection::Horizontal, 5.0f));
        break;
      case TopBarKind::PresetBar:
        // The preset bar receives only its bounds and style.
        Attach(editor, std::make_unique<PresetControllerMenu>(row.bounds, styles.*row.style));
        break;
    }
  }
}

// Any target that is not 64-bit ARM is reported as x86-64.
const char* ArchitectureText() {
#if defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#else
  return "x86-64";
#endif
}

}  // namespace

std::string EditorVersionLine(const platform::IPlugAPIBase& plugin) {
  const std::int32_t version = plugin.PluginVersion();
  char versionText[32];
  // The version holds its first number in the top 16 bits and the next two in one byte each, so
  // 0x00010007 gives v1.0.7. The largest result, v65535.255.255, fits the 32-byte buffer.
  std::snprintf(versionText, sizeof versionText, "v%d.%d.%d", (version >> 16) & 0xFFFF, (version >> 8) & 0xFF,
                version & 0xFF);
  char line[101];  // at most 100 characters
  // snprintf cuts an over-long line at 100 characters instead of writing past the buffer.
  std::snprintf(line, sizeof line, "%s %s %s", versionText, ArchitectureText(), plugin.ApiName().c_str());
  return line;
}

std::unique_ptr<IGraphics> CreateEditorWindow(Oxlen& plugin) {
  // Plugin Scale ranges from 1 to 2, so a stored 1.5 asks for 1.5 times the 899 by 500 design
  // size.
  const auto scale = static_cast<float>(plugin.ParamAt(PluginScale)->Value());
  return std::make_unique<ResourceReleasingEditor>(kEditorWidth, kEditorHeight, scale);
}

void LayoutEditor(Oxlen& plugin, IGraphics& editor) {
  // A second layout would attach every control again, on top of the first set.
  if (editor.NControls() > 0) return;  // laid out already

  AttachBackgroundPicture(editor, "background.jpg");
  const platform::IColor gripColor{255, 100, 100, 100};
  editor.AttachCornerResizer(std::make_unique<platform::ICornerResizerControl>(IRECT{0, 0, kEditorWidth, kEditorHeight},
                                                                               20.0f, gripColor, gripColor, gripColor));
  editor.AttachTextEntryControl();
  for (const FontRow& font : kFonts) platform::LoadEditorFont(editor, font.identifier, font.file);
  const std::string versionLine = EditorVersionLine(plugin);
  // Both exist only for this call; the group functions read them while attaching.
  const Bitmaps bitmaps(editor);
  const EditorStyles styles = MakeEditorStyles();

  AttachMeterGroup(plugin, editor, styles, versionLine);
  AttachBitmapSwitches(editor, bitmaps);
  AttachLargeKnobs(editor, bitmaps);
  AttachSmallControls(editor, bitmaps);
  AttachTogglesAndLinks(editor, styles);
  AttachCaptions(editor, styles);
  AttachFooterControls(editor, styles);
  SetParamDisplayTexts(plugin);
  // This must be the last attach call, because the labelling step below takes the last control.
  AttachTopBar(plugin, editor, styles);

  // The last control is the information button.
  if (auto* last = dynamic_cast<platform::IVectorBase*>(editor.ControlAt(editor.NControls() - 1))) {
    // If the last control is not a vector control, the cast fails and no label is set.
    last->SetLabelText(kInfoButtonLabel);
  }

  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
}

}  // namespace oxlen
