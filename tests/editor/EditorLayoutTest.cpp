/*
 * Checks that opening the plug-in's editor builds the documented layout: the exact control list,
 * texts, links, tags, fonts and pictures, per-parameter display texts and the window scale. Each
 * test opens the editor through the PluginWithEditor fixture and compares it against the
 * ExpectedControls table, where each row's number is its index among the top-level controls. SetUp
 * and TearDown delete the "Tellmarsh" folder under the private data home. That way a preset file
 * written by PutSlotZeroFile in one test never changes another test's user default.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "editor/Editor.h"
#include "editor/VUMeterControl.h"
#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"
#include "presets/PresetControllerMenu.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen::editortest {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// One row of the expected control list.
struct ExpectedControl {
  // Index into LayoutControls' list, which omits the preset bar's children; row 0 is the
  // background picture.
  int number;
  // Compared against typeid of the control itself, so only the exact dynamic type matches, never a
  // subclass.
  std::type_index type;
  // Compared with exact float equality. Fractional edges come from centred texts: the 18-character
  // version line is 18 x 6 = 108 wide, so a centre of 449.5 gives 395.5 to 503.5.
  IRECT bounds;
  // Parameter index, or N for controls bound to no parameter.
  int param;
  // Control tag, or U; tags 0 to 3 belong only to the two meters and the two readouts.
  int tag;
  // Matched against the control's Group(); an empty string means the control is in no group.
  const char* group;
  double gearing;  // knobs only; 0 for every other control
};

// Short aliases that keep the table rows narrow; each holds the exact type the layout is expected
// to create.
const std::type_index kBackground = typeid(IBitmapControl);
const std::type_index kReadout = typeid(IRTTextControl);
const std::type_index kMeter = typeid(VUMeterControl);
const std::type_index kButton = typeid(IVButtonControl);
const std::type_index kText = typeid(ITextControl);
const std::type_index kSwitch = typeid(IBSwitchControl);
const std::type_index kRotater = typeid(IBKnobRotaterControl);
const std::type_index kBitmapKnob = typeid(IBKnobControl);
const std::type_index kToggle = typeid(IVToggleControl);
const std::type_index kLink = typeid(IURLControl);
const std::type_index kCaption = typeid(ICaptionControl);
const std::type_index kVectorKnob = typeid(IVKnobControl);
const std::type_index kRadio = typeid(IVRadioButtonControl);
const std::type_index kPresetBar = typeid(PresetControllerMenu);

// Single-letter aliases so that the unbound and untagged columns stay one character wide in every
// row.
constexpr int N = kNoParameter;
constexpr int U = kNoTag;

// The editor's product documents, row by row. Bitmap controls take their picture's size from their top-left
// corner; texts fitted to their size are centred on their rectangle at 6 units a character (the version line
// of 18 characters in size 10, "A", "B" and "->       <-" of 11 characters in size 14).
const std::vector<ExpectedControl>& ExpectedControls() {
  // Built once on first call and returned by reference. Rows must stay in number order and without
  // gaps, because the size check and the indexing by row.number both depend on it.
  static const std::vector<ExpectedControl> rows{
      {0, kBackground, {0, 0, 899, 500}, N, U, "", 0},
      // Meters, readouts, size reset, version line.
      {1, kReadout, {365, 131, 402, 151}, N, 2, "", 0},
      {2, kReadout, {500, 131, 537, 151}, N, 3, "", 0},
      {3, kMeter, {325.1f, 93, 442, 164}, N, 0, "", 0},
      {4, kMeter, {460, 93, 576.9f, 164}, N, 1, "", 0},
      {5, kButton, {2, 27, 14, 39}, N, U, "", 0},
      {6, kText, {395.5f, 462.5f, 503.5f, 472.5f}, N, U, "", 0},
      // Bitmap switches.
      {7, kSwitch, {425, 349, 477, 401}, 0, U, "", 0},
      {8, kSwitch, {60, 193, 106, 239}, 8, U, "", 0},
      {9, kSwitch, {796, 193, 842, 239}, 16, U, "", 0},
      {10, kSwitch, {211, 425, 251, 453}, 33, U, "", 0},
      {11, kSwitch, {799, 425, 839, 453}, 34, U, "", 0},
      {12, kSwitch, {145, 197, 168, 242}, 3, U, "", 0},
      {13, kSwitch, {734, 197, 757, 242}, 11, U, "", 0},
      {14, kSwitch, {211, 207, 251, 235}, 29, U, "", 0},
      {15, kSwitch, {650, 207, 690, 235}, 30, U, "", 0},
      {16, kSwitch, {353, 221, 376, 266}, 18, U, "", 0},
      {17, kSwitch, {526, 221, 549, 266}, 19, U, "", 0},
      {18, kSwitch, {353, 371, 376, 416}, 28, U, "", 0},
      // Large knobs: under-layers, caps, top layers.
      {19, kRotater, {25, 68, 141, 184}, 1, U, "", 4},
      {20, kRotater, {173, 68, 289, 184}, 2, U, "", 4},
      {21, kRotater, {25, 274, 141, 390}, 4, U, "", 4},
      {22, kRotater, {173, 274, 289, 390}, 5, U, "", 4},
      {23, kRotater, {613, 68, 729, 184}, 9, U, "", 4},
      {24, kRotater, {761, 68, 877, 184}, 10, U, "", 4},
      {25, kRotater, {613, 274, 729, 390}, 12, U, "", 4},
      {26, kRotater, {761, 274, 877, 390}, 13, U, "", 4},
      {27, kRotater, {19, 53, 147, 181}, 1, U, "", 4},
      {28, kRotater, {167, 53, 295, 181}, 2, U, "", 4},
      {29, kRotater, {19, 259, 147, 387}, 4, U, "", 4},
      {30, kRotater, {167, 259, 295, 387}, 5, U, "", 4},
      {31, kRotater, {607, 53, 735, 181}, 9, U, "", 4},
      {32, kRotater, {755, 53, 883, 181}, 10, U, "", 4},
      {33, kRotater, {607, 259, 735, 387}, 12, U, "", 4},
      {34, kRotater, {755, 259, 883, 387}, 13, U, "", 4},
      {35, kBitmapKnob, {19, 53, 147, 183}, 1, U, "", 4},
      {36, kBitmapKnob, {167, 53, 295, 183}, 2, U, "", 4},
      {37, kBitmapKnob, {19, 259, 147, 389}, 4, U, "", 4},
      {38, kBitmapKnob, {167, 259, 295, 389}, 5, U, "", 4},
      {39, kBitmapKnob, {607, 53, 735, 183}, 9, U, "", 4},
      {40, kBitmapKnob, {755, 53, 883, 183}, 10, U, "", 4},
      {41, kBitmapKnob, {607, 259, 735, 389}, 12, U, "", 4},
      {42, kBitmapKnob, {755, 259, 883, 389}, 13, U, "", 4},
      // Small knobs and the remaining switches.
      {43, kRotater, {354, 305, 375, 326}, 17, U, "", 32},
      {44, kRotater, {527, 305, 548, 326}, 31, U, "", 32},
      {45, kRotater, {527, 381, 548, 402}, 32, U, "", 32},
      {46, kSwitch, {477, 440, 568, 452}, 20, U, "", 0},
      {47, kSwitch, {335, 440, 422, 452}, 21, U, "", 0},
      {48, kSwitch, {664, 6, 728, 18}, 23, U, "", 0},
      {49, kRotater, {33, 421, 64, 452}, 7, U, "", 32},
      {50, kRotater, {105, 421, 136, 452}, 6, U, "", 32},
      {51, kRotater, {620, 421, 651, 452}, 15, U, "", 32},
      {52, kRotater, {692, 421, 723, 452}, 14, U, "", 32},
      // Toggles and text links.
      {53, kToggle, {27, 456, 70, 478}, 38, U, "", 0},
      {54, kToggle, {614, 456, 657, 478}, 39, U, "", 0},
      {55, kLink, {333, 484, 572, 491}, N, U, "", 0},
      {56, kLink, {406, 72, 496, 83}, N, U, "", 0},
      {57, kLink, {746, 484, 860, 491}, N, U, "", 0},
      // Value captions.
      {58, kCaption, {385, 429, 563, 327}, 17, U, "", 0},
      {59, kCaption, {382, 308, 415, 323}, 17, U, "", 0},
      {60, kCaption, {487, 308, 520, 323}, 31, U, "", 0},
      {61, kCaption, {487, 384, 520, 399}, 32, U, "", 0},
      {62, kCaption, {65, 163, 101, 176}, 1, U, "", 0},
      {63, kCaption, {213, 163, 249, 176}, 2, U, "", 0},
      {64, kCaption, {65, 369, 101, 382}, 4, U, "", 0},
      {65, kCaption, {213, 369, 249, 382}, 5, U, "", 0},
      {66, kCaption, {653, 163, 689, 176}, 9, U, "", 0},
      {67, kCaption, {801, 163, 837, 176}, 10, U, "", 0},
      {68, kCaption, {653, 369, 689, 382}, 12, U, "", 0},
      {69, kCaption, {801, 369, 837, 382}, 13, U, "", 0},
      {70, kCaption, {62, 424, 106, 436}, 6, U, "", 0},
      {71, kCaption, {649, 424, 693, 436}, 14, U, "", 0},
      {72, kCaption, {62, 437, 106, 449}, 7, U, "", 0},
      {73, kCaption, {649, 437, 693, 449}, 15, U, "", 0},
      {74, kCaption, {258, 437, 295, 452}, 35, U, "", 0},
      {75, kCaption, {846, 437, 883, 452}, 36, U, "", 0},
      {76, kCaption, {112, 455, 136, 471}, 40, U, "", 0},
      {77, kCaption, {699, 455, 723, 471}, 41, U, "", 0},
      // Vector knobs and their captions.
      {78, kVectorKnob, {91, 456, 109, 472}, 42, U, "vcontrols", 32},
      {79, kVectorKnob, {679, 456, 696, 472}, 43, U, "vcontrols", 32},
      {80, kCaption, {829, 5, 869, 20}, 22, U, "", 0},
      {81, kVectorKnob, {873, 5, 890, 22}, 22, U, "vcontrols", 32},
      {82, kCaption, {675, 480, 704, 495}, 27, U, "", 0},
      {83, kVectorKnob, {653, 480, 670, 497}, 27, U, "vcontrols", 32},
      {84, kCaption, {67, 480, 107, 495}, 24, U, "", 0},
      {85, kVectorKnob, {111, 480, 128, 497}, 24, U, "vcontrols", 32},
      {86, kCaption, {210, 480, 250, 495}, 25, U, "", 0},
      {87, kVectorKnob, {254, 480, 271, 497}, 25, U, "vcontrols", 32},
      // A/B group, preset bar, information button.
      {88, kButton, {102, 3, 127, 22}, N, U, "", 0},
      {89, kButton, {188, 3, 213, 22}, N, U, "", 0},
      {90, kText, {113, 5.5f, 119, 19.5f}, N, U, "", 0},
      {91, kText, {199, 5.5f, 205, 19.5f}, N, U, "", 0},
      {92, kRadio, {98, 3, 271, 22}, 37, U, "", 0},
      {93, kButton, {209, 3, 277, 22}, N, U, "", 0},
      {94, kText, {124.5f, 5.5f, 190.5f, 19.5f}, N, U, "", 0},
      {95, kButton, {131, 3, 156, 22}, N, U, "", 0},
      {96, kButton, {159, 3, 184, 22}, N, U, "", 0},
      {97, kPresetBar, {250, 1, 650, 24}, N, U, "", 0},
      {98, kButton, {7, 5, 22, 20}, N, U, "vcontrols", 0},
  };
  return rows;
}

// Each TEST_F gets a new fixture, so every test starts from a new plug-in object and an unopened
// editor.
class EditorLayoutTest : public ::testing::Test {
 protected:
  // Clearing before the test as well as after removes a user preset left by an aborted run, which
  // would otherwise change what the layout reads.
  void SetUp() override { fs::remove_all(testing_support::PrivateDataHome() / "Tellmarsh"); }
  void TearDown() override { fs::remove_all(testing_support::PrivateDataHome() / "Tellmarsh"); }

  // Writes the given text as the slot-zero user preset file. It must be called before p.Open() so
  // the layout sees it. Binary and truncating mode give the file exactly these bytes.
  static void PutSlotZeroFile(const std::string& text) {
    const fs::path file = testing_support::PrivateDataHome() / "Tellmarsh" / "Oxlen Presets" / "0 User Preset.json";
    // The folder tree was removed in SetUp, so it has to be recreated before the file can be
    // opened.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

  PluginWithEditor p;
};

TEST_F(EditorLayoutTest, TheControlListIsTheBackgroundFollowedByTheNinetyEightControlsInOrder) {
  // The version line ends with the API name, so it has to be set before opening for row 6's
  // 18-character width to hold.
  p.plugin->SetApiName("VST3");
  IGraphics& editor = p.Open();
  const auto& expected = ExpectedControls();
  // Only top-level controls are counted, so the preset bar's own children do not shift rows 98
  // onward.
  const std::vector<IControl*> controls = LayoutControls(editor);
  // Asserting the size first stops the loop from indexing past the end when controls are missing.
  ASSERT_EQ(controls.size(), expected.size());
  for (const ExpectedControl& row : expected) {
    SCOPED_TRACE("control #" + std::to_string(row.number));
    const IControl& control = *controls[static_cast<std::size_t>(row.number)];
    EXPECT_EQ(std::type_index(typeid(control)), row.type) << typeid(control).name();
    EXPECT_EQ(control.Bounds(), row.bounds)
        << control.Bounds().L << ", " << control.Bounds().T << ", " << control.Bounds().R << ", " << control.Bounds().B;
    EXPECT_EQ(control.ParamIdx(), row.param);
    EXPECT_EQ(control.Tag(), row.tag);
    EXPECT_EQ(control.Group(), row.group);
    // Rotaters, bitmap knobs and vector knobs all pass this cast and must all drag vertically with
    // the row's gearing.
    if (const auto* knob = dynamic_cast<const IKnobControlBase*>(&control)) {
      EXPECT_EQ(knob->Gearing(), row.gearing);
      EXPECT_EQ(knob->Direction(), EDirection::Vertical);
    } else {
      // A non-knob row with a non-zero gearing is a table error, and this catches it.
      EXPECT_EQ(row.gearing, 0.0);
    }
  }
}

TEST_F(EditorLayoutTest, ThePresetBarsOwnControlsFollowItAndTheInformationButtonIsLast) {
  IGraphics& editor = p.Open();
  // At() counts only top-level controls, so the bar's position in the full list has to be searched
  // for.
  const IControl* bar = &p.At(97);
  int barAt = -1;
  for (int i = 0; i < editor.NControls(); ++i) {
    if (editor.ControlAt(i) == bar) barAt = i;
  }
  // The bar must be in the editor's list; otherwise barAt stays -1 and the checks below would be
  // meaningless.
  ASSERT_GE(barAt, 0);
  for (int i = 0; i < editor.NControls(); ++i) {
    const bool child = editor.ControlAt(i)->Parent() != nullptr;
    // A control is a child exactly when it lies strictly between the bar and the last entry. With
    // the bar at 97 and 110 entries, entries 98 to 108 must be the bar's children.
    EXPECT_EQ(child, i > barAt && i < editor.NControls() - 1) << "control " << i << " of the editor's list";
    if (child) {
      EXPECT_EQ(editor.ControlAt(i)->Parent(), bar);
    }
  }
  // The information button must be last in the whole list, after the bar's children too.
  EXPECT_EQ(editor.ControlAt(editor.NControls() - 1), &p.At(98)) << "the label step acts on the last control";
}

TEST_F(EditorLayoutTest, TextsAndLabelsAreTheDocumentedOnes) {
  p.plugin->SetApiName("VST3");
  p.Open();
  // Version number, architecture and the API name set above; 18 characters, matching row 6's
  // width.
  EXPECT_EQ(p.At<ITextControl>(6).Text(), "v1.0.7 x86-64 VST3");
  EXPECT_EQ(p.At<ITextControl>(90).Text(), "A");
  EXPECT_EQ(p.At<ITextControl>(91).Text(), "B");
  EXPECT_EQ(p.At<ITextControl>(94).Text(), "->       <-");
  EXPECT_EQ(p.At<IVButtonControl>(98).LabelText(), "-- INFO --");
  // All six vector knobs hide their labels, yet knob 81 still carries its label text.
  for (int n : {78, 79, 81, 83, 85, 87}) EXPECT_FALSE(p.At<IVKnobControl>(n).Style().showLabel) << n;
  EXPECT_EQ(p.At<IVKnobControl>(81).LabelText(), "Level Calibration");
  // Readouts start empty and show two decimals.
  EXPECT_EQ(p.At<ITextControl>(1).Text(), "");
  // Two options, one per A/B button.
  EXPECT_EQ(p.At<IVRadioButtonControl>(92).NOptions(), 2);
}

TEST_F(EditorLayoutTest, LinksOpenTheMakersAndPartnersPagesUnderReservedExampleDomains) {
  p.Open();
  const std::string maker = p.At<IURLControl>(56).URL();
  const std::string firstPartner = p.At<IURLControl>(55).URL();
  const std::string secondPartner = p.At<IURLControl>(57).URL();
  const auto host = [](const std::string& url) {
    const std::string rest = url.substr(url.find("://") + 3);
    return rest.substr(0, rest.find('/'));
  };
  // Accepts a reserved domain itself or any subdomain of it. Requiring the leading dot rejects
  // "notexample.com" while accepting "shop.example.net".
  const auto reserved = [&](const std::string& url) {
    const std::string h = host(url);
    for (const std::string domain : {"example.com", "example.org", "example.net"}) {
      if (h == domain || (h.size() > domain.size() && h.ends_with("." + domain))) return true;
    }
    return false;
  };
  for (const std::string& url : {maker, firstPartner, secondPartner}) {
    EXPECT_TRUE(url.starts_with("https://")) << url;
    EXPECT_TRUE(reserved(url)) << url;
  }
  // The two partner links and the maker link must point to different pages.
  EXPECT_NE(firstPartner, secondPartner);
  EXPECT_NE(maker, firstPartner);

  // Inside row 56's bounds, 406 to 496 across and 72 to 83 down.
  p.Click(450, 77);  // over the maker's name
  // The fixture's page opener records each page instead of opening a browser, so exactly one entry
  // shows that only this link reacted.
  ASSERT_EQ(p.openedPages.size(), 1u);
  EXPECT_EQ(p.openedPages[0].url, maker);
}

TEST_F(EditorLayoutTest, TagsZeroToThreeExistOnceAndGripAndTextEntryAreHeldOutsideTheList) {
  IGraphics& editor = p.Open();
  std::multiset<int> tags;
  // Counts over the full list, the preset bar's children included.
  for (int i = 0; i < editor.NControls(); ++i) tags.insert(editor.ControlAt(i)->Tag());
  for (int tag : {0, 1, 2, 3}) EXPECT_EQ(tags.count(tag), 1u) << tag;
  // Every other control is untagged, so the four tags cannot appear twice and no other tag values
  // exist.
  EXPECT_EQ(tags.count(kNoTag), tags.size() - 4);

  ASSERT_NE(editor.CornerResizer(), nullptr);
  ASSERT_NE(editor.TextEntryControl(), nullptr);
  // An 18 by 18 grip one unit inside the bottom-right corner of the 899 by 500 editor.
  EXPECT_EQ(editor.CornerResizer()->Bounds(), (IRECT{880, 481, 898, 499}));
  // Both are held by the editor apart from the list, so neither may also appear in it.
  for (int i = 0; i < editor.NControls(); ++i) {
    EXPECT_NE(editor.ControlAt(i), static_cast<IControl*>(editor.CornerResizer()));
    EXPECT_NE(editor.ControlAt(i), static_cast<IControl*>(editor.TextEntryControl()));
  }
}

TEST_F(EditorLayoutTest, PicturesAreTheProductsAndTheFontsAreRegisteredUnderTheirIdentifiers) {
  IGraphics& editor = p.Open();
  EXPECT_TRUE(p.At<IBitmapControl>(0).Bitmap().Valid());
  // Row 46's picture holds five frames.
  EXPECT_EQ(p.At<IBSwitchControl>(46).Bitmap().frames, 5);
  // Switch 10's frames lie side by side, while switch 12's are stacked.
  EXPECT_TRUE(p.At<IBSwitchControl>(10).Bitmap().framesHorizontal);
  EXPECT_FALSE(p.At<IBSwitchControl>(12).Bitmap().framesHorizontal);
  // Looks up the fonts and pictures registered for this editor; null would mean none are attached
  // to it.
  const EditorResources* resources = FindEditorResources(editor);
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(resources->Font("Lato")->ResourceName(), "LATO-BOLD.TTF");
  EXPECT_EQ(resources->Font("Roboto-Mono")->ResourceName(), "ROBOTOMONO-BOLD.TTF");
  EXPECT_EQ(resources->Font("Roboto-Regular")->ResourceName(), "ROBOTO-REGULAR.TTF");
  // The side-chain filter picture is loaded with the others although no control shows it.
  EXPECT_TRUE(ResourceCache::Shared().LoadPicture("SCF@2X.PNG", "PNG").picture != nullptr);
}

TEST_F(EditorLayoutTest, ClosingTheEditorLetsGoOfItsPicturesAndFonts) {
  IGraphics& editor = p.Open();
  ASSERT_NE(FindEditorResources(editor), nullptr);
  // Taken relative to the count before closing, so other open editors do not affect the check.
  const int openBefore = ResourceCache::Shared().OpenEditorCount();
  // Kept only to look the closed editor up again by identity.
  const IGraphics* closed = &editor;
  p.Close();
  EXPECT_EQ(FindEditorResources(*closed), nullptr);
  EXPECT_EQ(ResourceCache::Shared().OpenEditorCount(), openBefore - 1);
}

TEST_F(EditorLayoutTest, ASecondLayoutOfTheSameEditorChangesNothingAndLeavesPluginScaleAlone) {
  // After opening, the value stored in this slot-zero file shows up as PluginScale, as the next
  // check expects.
  PutSlotZeroFile(R"({"Params":{"26":1.75}})");
  IGraphics& editor = p.Open();
  EXPECT_EQ(p.Value(PluginScale), 1.75) << "the layout ends by taking the user default's scale";

  std::vector<IControl*> before;
  for (int i = 0; i < editor.NControls(); ++i) before.push_back(editor.ControlAt(i));
  ICornerResizerControl* grip = editor.CornerResizer();
  ITextEntryControl* entry = editor.TextEntryControl();
  // Changed after the first layout, so the check below shows whether a second layout overwrites
  // it.
  p.plugin->StoreParamValue(PluginScale, 1.25);

  // Runs the layout again on an editor that already holds its controls.
  p.plugin->editorLayout(editor);

  EXPECT_EQ(p.Value(PluginScale), 1.25);
  ASSERT_EQ(editor.NControls(), static_cast<int>(before.size()));
  // The same pointers in the same order: nothing was added, removed or replaced.
  for (int i = 0; i < editor.NControls(); ++i) EXPECT_EQ(editor.ControlAt(i), before[static_cast<std::size_t>(i)]);
  EXPECT_EQ(editor.CornerResizer(), grip);
  EXPECT_EQ(editor.TextEntryControl(), entry);
}

TEST_F(EditorLayoutTest, EachOpeningMakesItsOwnLayoutAndSetsTheDisplayTextsAgain) {
  const IParam& wetGain = *p.plugin->ParamAt(LWetGain);
  // With no display texts yet, -16 is shown as a plain number.
  EXPECT_EQ(wetGain.FormatParamValue(-16.0), "-16.0") << "no display texts before the first layout";
  EXPECT_EQ(p.plugin->ParamAt(LThreshold)->DisplayTextCount(), 0);

  p.Open();
  auto& firstMeter = p.At<VUMeterControl>(3);
  const float half = 0.5f;
  MeterMessage message{0, 1, 0, half};
  // Moving the first meter's needle here lets the second opening show that its meter starts again
  // at 0.
  firstMeter.OnControlMessage(MeterUpdateKind, sizeof message, &message);
  EXPECT_EQ(wetGain.FormatParamValue(-16.0), "-inf");
  struct Shown {
    int param;
    double value;
    const char* text;
  };
  // Each entry pairs a parameter and a value with the text the layout makes it display; LThreshold
  // and RThreshold have two entries each, at 0 and at 36.
  const Shown shown[] = {{LWetGain, -16, "-inf"},   {RWetGain, -16, "-inf"},   {RSidechainFrequency, 10, "Hz"},
                         {LSidechainGain, 0, "dB"}, {RSidechainGain, 0, "dB"}, {LThreshold, 0, "dB"},
                         {RThreshold, 0, "dB"},     {LThreshold, 36, "-inf"},  {RThreshold, 36, "-inf"},
                         {InputGain, 0, "dB"},      {OutputGain, 0, "dB"},     {LevelCalibration, 0, "dB"}};
  for (const Shown& s : shown) {
    EXPECT_EQ(p.plugin->ParamAt(s.param)->FormatParamValue(s.value), s.text) << s.param << " at " << s.value;
  }
  EXPECT_EQ(p.plugin->ParamAt(LSidechainFrequency)->DisplayTextFor(10.0), std::string("Hz"));
  std::vector<int> counts;
  // Recorded after the first layout, to compare with the counts after the second opening.
  for (int i = 0; i < ParamCount; ++i) counts.push_back(p.plugin->ParamAt(i)->DisplayTextCount());
  // One display text for 0 and one for 36.
  EXPECT_EQ(counts[LThreshold], 2);
  p.Close();
  // Display texts belong to the parameters, so closing the editor does not remove them.
  EXPECT_EQ(wetGain.FormatParamValue(-16.0), "-inf") << "kept after the editor closes";

  IGraphics& second = p.Open();
  // Rows 0 to 98 of the table.
  EXPECT_EQ(LayoutControls(second).size(), 99u);
  EXPECT_EQ(p.At<VUMeterControl>(3).NeedlePosition(), 0.0f) << "a new meter, not the old one";
  // Equal counts show that reopening sets the display texts again rather than adding copies.
  for (int i = 0; i < ParamCount; ++i) {
    EXPECT_EQ(p.plugin->ParamAt(i)->DisplayTextCount(), counts[static_cast<std::size_t>(i)]) << "parameter " << i;
  }
  for (const Shown& s : shown) EXPECT_EQ(p.plugin->ParamAt(s.param)->FormatParamValue(s.value), s.text);
}

TEST_F(EditorLayoutTest, TheEditorIsCreatedAtTheScaleThatPluginScaleHolds) {
  for (const double scale : {1.5, 1.0}) {
    p.plugin->StoreParamValue(PluginScale, scale);
    // Creates the window without running the layout, so it must start with no controls.
    std::unique_ptr<IGraphics> editor = CreateEditorWindow(*p.plugin);
    ASSERT_NE(editor, nullptr);
    // 1.5 and 1.0 are exact in float, so exact equality holds.
    EXPECT_EQ(editor->DrawScale(), static_cast<float>(scale));
    // Width and height stay in design units at every scale.
    EXPECT_EQ(editor->Width(), 899);
    EXPECT_EQ(editor->Height(), 500);
    EXPECT_EQ(editor->NControls(), 0) << "no controls before the layout";
  }
  // Opened as the format glue opens it, the window is 899 x 500 design units at that scale.
  p.plugin->StoreParamValue(PluginScale, 1.5);
  // Opening through the full path has to keep the scale that PluginScale holds as well.
  IGraphics& opened = p.Open();
  EXPECT_EQ(opened.DrawScale(), 1.5f);
  EXPECT_EQ(opened.Width(), 899);
}

}  // namespace
}  // namespace oxlen::editortest
