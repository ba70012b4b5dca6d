/*
 * Drives opened editors through the PluginWithEditor harness with clicks, drags and key presses at
 * fixed points of the layout. It checks parameter values, control values, caption texts and the
 * begin, set and end edits the host hears. The groups cover switches, knobs and captions; the one
 * information menu shared by every editor; the A/B comparison slots and their copy buttons; and
 * the editor size against Plugin Scale. Control numbers passed to At and all click coordinates
 * depend on the editor layout, so a layout change must update them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/EditorActions.h"
#include "editor/VUMeterControl.h"
#include "editor/WebLinks.h"
#include "tests/editor/EditorTestSupport.h"

namespace oxlen::editortest {
namespace {

using platform::IKeyPress;
using platform::IRECT;
using platform::ParamEditStep;

// Gives the host edits of one complete change: Begin, a single Set and End, all for the same
// parameter. Tests compare whole lists against it, so an extra Set or a second gesture fails.
const std::vector<HostEdit> OneGesture(int paramIdx) {
  return {{ParamEditStep::Begin, paramIdx}, {ParamEditStep::Set, paramIdx}, {ParamEditStep::End, paramIdx}};
}

// The text is only filled for typed characters; special keys such as Return and Escape carry only
// the key code.
IKeyPress Key(int vk, std::string text = "") {
  IKeyPress key;
  key.vk = vk;
  key.utf8 = std::move(text);
  return key;
}

void Type(platform::IGraphics& editor, const std::string& text) {
  // Each character is its own key press, with its byte as the key code. The cast through unsigned
  // char stops bytes above 127 from becoming negative codes.
  for (char c : text) editor.OnKeyDown(0, 0, Key(static_cast<unsigned char>(c), std::string(1, c)));
}

// Clicks the middle of a popup item. When the item does not exist, the assertion leaves only this
// helper, and the calling test goes on marked as failed.
void ClickMenuItem(PluginWithEditor& p, int index) {
  const IRECT item = p.editor->PopupMenuItemBounds(index);
  ASSERT_FALSE(item.Empty()) << "no item " << index;
  p.Click(item.MW(), item.MH());
}

// --- Switches, knobs and captions ---

TEST(EditorControlsTest, TheOversamplingSwitchStepsThroughItsFiveSettingsAndWrapsFromTheLast) {
  PluginWithEditor p;
  p.Open();
  const float x = 522, y = 446;  // the middle of the switch
  p.Click(x, y);
  EXPECT_EQ(p.Value(OverSampling), 1.0);
  // The last setting is stored directly, then the controls are refreshed and the dirty flag and
  // recorded edits cleared, so everything checked afterwards comes from the next click alone.
  p.plugin->StoreParamValue(OverSampling, 4.0);
  p.plugin->RefreshAllParamControls();
  p.plugin->CoefficientsDirty().store(false);
  p.hostEdits.clear();

  p.Click(x, y);
  EXPECT_EQ(p.Value(OverSampling), 0.0) << "from the last setting back to the first";
  // Control 46 is the switch drawn for this parameter, and it must show the wrapped value too.
  EXPECT_EQ(p.At<platform::IControl>(46).Value(), 0.0);
  EXPECT_EQ(p.hostEdits, OneGesture(OverSampling));
  EXPECT_TRUE(p.plugin->CoefficientsDirty().load()) << "the change went through the parameter-change hook";
}

TEST(EditorControlsTest, DraggingALargeKnobsTopLayerTurnsAllThreeLayers) {
  PluginWithEditor p;
  p.Open();
  const double before = p.Normalized(LWetGain, 0.0);
  // The top layer is 130 high and geared 4: a drag of 52 up is a tenth of the range.
  p.editor->OnMouseDown(83, 118, {});
  p.editor->OnMouseDrag(83, 92, 0, -26, {});
  p.editor->OnMouseDrag(83, 66, 0, -26, {});
  p.editor->OnMouseUp(83, 66, {});

  // Two drags of 26 make 52, a tenth of the range in normalised terms. Over the 24-wide range from
  // -16 to 8 that is 2.4 in units added to the start.
  EXPECT_NEAR(p.Value(LWetGain), -16.0 + 24.0 * (before + 0.1), 1e-9);
  const double shown = p.plugin->ParamAt(LWetGain)->NormalizedValue();
  // All three layers of the knob show one normalised value, taken from the parameter and not
  // recomputed.
  for (int n : {19, 27, 35}) EXPECT_EQ(p.At<platform::IControl>(n).Value(), shown) << "layer #" << n;
  // Linked controls: the right channel's knob follows.
  for (int n : {23, 31, 39}) EXPECT_EQ(p.At<platform::IControl>(n).Value(), shown) << "layer #" << n;
  ASSERT_GE(p.hostEdits.size(), 3u);
  EXPECT_EQ(p.hostEdits.front(), (HostEdit{ParamEditStep::Begin, LWetGain}));
  EXPECT_EQ(p.hostEdits.back(), (HostEdit{ParamEditStep::End, LWetGain}));
  // Every edit between the first and the last must be a Set, so the whole drag is one gesture
  // however many Sets it sends.
  for (std::size_t i = 1; i + 1 < p.hostEdits.size(); ++i) {
    EXPECT_EQ(p.hostEdits[i], (HostEdit{ParamEditStep::Set, LWetGain})) << "one gesture for the whole drag";
  }
}

TEST(EditorControlsTest, ACaptionOfNamedValuesOffersThemInAMenu) {
  PluginWithEditor p;
  p.Open();
  p.Click(276, 444);  // "L Sync Release"
  ASSERT_TRUE(p.editor->PopupMenuOpen());
  const platform::IPopupMenu& menu = *p.editor->OpenPopupMenu();
  // The seven items are the seven display texts of Sync Release, in value order.
  ASSERT_EQ(menu.NItems(), 7);
  EXPECT_EQ(menu.GetItem(0)->text, "BUS");
  EXPECT_EQ(menu.GetItem(3)->text, "1/4");
  EXPECT_TRUE(menu.GetItem(0)->Checked()) << "the current value";
  EXPECT_TRUE(p.hostEdits.empty()) << "nothing changes before a choice";

  // Item 3 gives value 3, which the caption shows by its text.
  ClickMenuItem(p, 3);
  EXPECT_EQ(p.Value(LSyncRelease), 3.0);
  EXPECT_EQ(p.At<platform::ICaptionControl>(74).Text(), "1/4");
  EXPECT_EQ(p.hostEdits, OneGesture(LSyncRelease));

  p.hostEdits.clear();
  p.Click(124, 463);  // "L Sidechain Input"
  ASSERT_TRUE(p.editor->PopupMenuOpen());
  EXPECT_EQ(p.editor->OpenPopupMenu()->NItems(), 4);
  ClickMenuItem(p, 1);
  EXPECT_EQ(p.Value(LSidechainInput), 1.0);
  EXPECT_EQ(p.At<platform::ICaptionControl>(76).Text(), "ch 2");
  EXPECT_EQ(p.hostEdits, OneGesture(LSidechainInput));
}

TEST(EditorControlsTest, ACaptionOfANumberTakesItTypedInTheEditor) {
  PluginWithEditor p;
  p.Open();
  p.Click(83, 169);  // "L Wet Gain"
  ASSERT_TRUE(p.editor->TextEntryOpen());
  EXPECT_FALSE(p.editor->PopupMenuOpen());
  // The entry opens with the caption's text: the default 0 at one decimal.
  EXPECT_EQ(p.editor->TextEntryControl()->Text(), "0.0");
  Type(*p.editor, "-3.5");
  p.editor->OnKeyDown(0, 0, Key(platform::kVK_RETURN));
  EXPECT_FALSE(p.editor->TextEntryOpen());
  EXPECT_EQ(p.Value(LWetGain), -3.5);
  EXPECT_EQ(p.At<platform::ICaptionControl>(62).Text(), "-3.5");
  EXPECT_EQ(p.hostEdits, OneGesture(LWetGain));

  // The threshold is shown negated and typed as shown; its end of range reads "-inf".
  p.hostEdits.clear();
  p.Click(231, 169);
  ASSERT_TRUE(p.editor->TextEntryOpen());
  Type(*p.editor, "-inf");
  p.editor->OnKeyDown(0, 0, Key(platform::kVK_RETURN));
  // The typed -inf is read as the range end, 36, as the caption's negated display shows it.
  EXPECT_EQ(p.Value(LThreshold), 36.0);
  EXPECT_EQ(p.At<platform::ICaptionControl>(63).Text(), "-inf");
  EXPECT_EQ(p.hostEdits, OneGesture(LThreshold));
}

// --- Information menu ---

TEST(InfoMenuTest, OneMenuServesEveryEditorAndIsBuiltOnce) {
  PluginWithEditor first;
  PluginWithEditor second;
  first.Open();
  second.Open();

  // The info button; the second editor is clicked at 10, 8 on the same button.
  first.Click(14, 12);
  ASSERT_TRUE(first.editor->PopupMenuOpen());
  platform::IPopupMenu* menu = first.editor->OpenPopupMenu();
  EXPECT_EQ(menu->Title(), " ");
  ASSERT_EQ(menu->NItems(), 4);
  const char* texts[] = {"-- INFO --", "Product page", "Manual", "Read about Ukraine"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(menu->GetItem(i)->text, texts[i]);
    EXPECT_TRUE(menu->GetItem(i)->Enabled());
    EXPECT_FALSE(menu->GetItem(i)->Checked());
    // Tag -1 on every item, so the handler cannot tell the items apart by tag.
    EXPECT_EQ(menu->GetItem(i)->tag, -1);
  }
  // It opens where the button was clicked.
  EXPECT_EQ(first.editor->PopupMenuBounds().L, 14.0f);
  first.editor->OnKeyDown(0, 0, Key(platform::kVK_ESCAPE));
  EXPECT_FALSE(first.editor->PopupMenuOpen());

  second.Click(10, 8);
  ASSERT_TRUE(second.editor->PopupMenuOpen());
  // Both editors show the very same menu object, and its item count proves nothing was added a
  // second time.
  EXPECT_EQ(second.editor->OpenPopupMenu(), menu) << "the same menu in another plug-in object's editor";
  EXPECT_EQ(menu->NItems(), 4) << "not built again";

  ClickMenuItem(second, 2);
  EXPECT_TRUE(first.openedPages.empty());
  ASSERT_EQ(second.openedPages.size(), 1u);
  // The page opens through the editor that showed the menu, and the mouse capture is released
  // afterwards.
  EXPECT_EQ(second.openedPages[0].editor, second.editor) << "through the editor that showed the menu";
  EXPECT_EQ(second.openedPages[0].url, WebAddress(WebLink::Manual));
  EXPECT_EQ(second.editor->MouseCapture(), nullptr);
}

TEST(InfoMenuTest, EachEntryOpensItsPageAndTheHeadingOrADismissalNothing) {
  PluginWithEditor p;
  p.Open();
  const std::pair<int, const char*> choices[] = {
      {1, WebAddress(WebLink::ProductPage)}, {2, WebAddress(WebLink::Manual)}, {3, WebAddress(WebLink::AboutUkraine)}};
  for (const auto& [index, address] : choices) {
    p.openedPages.clear();
    p.Click(14, 12);
    ClickMenuItem(p, index);
    ASSERT_EQ(p.openedPages.size(), 1u) << index;
    EXPECT_EQ(p.openedPages[0].url, address);
  }
  p.openedPages.clear();
  p.Click(14, 12);
  // Item 0 is the heading: choosing it closes the menu and opens no page. Escape and a click
  // outside the menu do the same.
  ClickMenuItem(p, 0);
  EXPECT_FALSE(p.editor->PopupMenuOpen());
  p.Click(14, 12);
  p.editor->OnKeyDown(0, 0, Key(platform::kVK_ESCAPE));
  p.Click(14, 12);
  p.Click(600, 300);  // outside the menu
  EXPECT_FALSE(p.editor->PopupMenuOpen());
  EXPECT_TRUE(p.openedPages.empty());
}

// After the editor is closed and reopened, the page must go through the new editor, not the closed
// one.
TEST(InfoMenuTest, AReopenedEditorOpensThePageItself) {
  PluginWithEditor p;
  p.Open();
  p.Click(14, 12);
  p.editor->OnKeyDown(0, 0, Key(platform::kVK_ESCAPE));
  p.Close();
  p.Open();
  p.Click(14, 12);
  ClickMenuItem(p, 2);
  ASSERT_EQ(p.openedPages.size(), 1u);
  EXPECT_EQ(p.openedPages[0].editor, p.editor);
  EXPECT_EQ(p.openedPages[0].url, WebAddress(WebLink::Manual));
}

// The one menu open in two editors at once: each choice acts on the editor it was made in, also when the other
// editor showed the menu last, and when that editor has closed in the meantime.
TEST(InfoMenuTest, AChoiceActsOnTheEditorItWasMadeInWhileAnotherShowsTheMenuToo) {
  PluginWithEditor first;
  PluginWithEditor second;
  first.Open();
  second.Open();
  first.Click(14, 12);
  second.Click(14, 12);
  ASSERT_TRUE(first.editor->PopupMenuOpen());
  ASSERT_EQ(second.editor->OpenPopupMenu(), first.editor->OpenPopupMenu());

  // The first editor's choice goes to the first editor, even though the second showed the menu
  // after it.
  ClickMenuItem(first, 1);
  ASSERT_EQ(first.openedPages.size(), 1u);
  EXPECT_EQ(first.openedPages[0].editor, first.editor);
  EXPECT_EQ(first.openedPages[0].url, WebAddress(WebLink::ProductPage));
  EXPECT_TRUE(second.openedPages.empty());

  ASSERT_TRUE(second.editor->PopupMenuOpen());
  ClickMenuItem(second, 3);
  ASSERT_EQ(second.openedPages.size(), 1u);
  EXPECT_EQ(second.openedPages[0].editor, second.editor);
  EXPECT_EQ(second.openedPages[0].url, WebAddress(WebLink::AboutUkraine));
  EXPECT_EQ(first.openedPages.size(), 1u);
}

TEST(InfoMenuTest, AChoiceAfterTheEditorThatShowedTheMenuLastClosedActsOnItsOwnEditor) {
  PluginWithEditor first;
  PluginWithEditor second;
  first.Open();
  second.Open();
  first.Click(14, 12);
  second.Click(14, 12);
  // The editor that showed the menu last closes before the choice; the choice must still reach the
  // first editor.
  second.Close();

  ASSERT_TRUE(first.editor->PopupMenuOpen());
  ClickMenuItem(first, 1);
  ASSERT_EQ(first.openedPages.size(), 1u);
  EXPECT_EQ(first.openedPages[0].editor, first.editor);
  EXPECT_EQ(first.openedPages[0].url, WebAddress(WebLink::ProductPage));
  EXPECT_TRUE(second.openedPages.empty());
  EXPECT_EQ(first.editor->MouseCapture(), nullptr);
}

TEST(InfoMenuTest, ItemsAreRecognisedByTheirTextNotTheirPlace) {
  PluginWithEditor p;
  p.Open();
  platform::IPopupMenu shuffled(" ");
  // The last text carries a trailing space, so it matches no entry. Together with the shuffled
  // order, this shows items are recognised by exact text only.
  for (const char* text : {"Read about Ukraine", "-- INFO --", "Manual", "Product page "}) shuffled.AddMenuItem(text);
  shuffled.SetFunction(&HandleInfoMenuSelection);
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {WebAddress(WebLink::AboutUkraine)}}, {1, {}}, {2, {WebAddress(WebLink::Manual)}}, {3, {}}};
  for (const auto& [index, expected] : cases) {
    p.openedPages.clear();
    // Opens the shuffled menu at a zero-size point, with no control behind it.
    p.editor->ShowPopupMenu(shuffled, nullptr, IRECT{300, 200, 300, 200});
    ClickMenuItem(p, index);
    std::vector<std::string> opened;
    for (const auto& page : p.openedPages) opened.push_back(page.url);
    EXPECT_EQ(opened, expected) << "item " << index;
  }
}

// --- A/B copies, through their buttons ---

class ComparisonCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { p.Open(); }

  // Clicks on the letter of a slot: the choice under it takes the click.
  void SelectSlot(int slot) {
    // The letters A and B sit at x 116 and 202 of the top bar. The assertion confirms that the
    // click reached the slot choice, and leaves this helper on failure.
    p.Click(slot == 0 ? 116.0f : 202.0f, 12);
    ASSERT_EQ(p.Value(ComparisonSlot), static_cast<double>(slot));
  }
  // The two copy buttons, A into B at x 143 and B into A at x 171.
  void CopyAToB() { p.Click(143, 12); }
  void CopyBToA() { p.Click(171, 12); }
  void Set(int paramIdx, double value) { p.plugin->SetParameterValueFromUI(paramIdx, value); }
  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < ParamCount; ++i) values.push_back(p.Value(i));
    return values;
  }
  // Reads the stored slot table directly: rows are slots and columns are parameter indices.
  double Entry(int slot, int paramIdx) const {
    return p.plugin->comparisonSlots[static_cast<std::size_t>(slot)][static_cast<std::size_t>(paramIdx)];
  }

  PluginWithEditor p;
};

TEST_F(ComparisonCopyTest, WithBSelectedCopyingAIntoBTakesAsValuesAtOnce) {
  Set(LinkChannelControls, 0);
  Set(LThreshold, 10);
  Set(RAttack, 5);
  Set(LTriodePentode, 0);
  SelectSlot(1);
  Set(LThreshold, 20);
  Set(RAttack, 30);
  Set(LTriodePentode, 1);
  SelectSlot(0);
  // Switching away from B and back fills every entry of B.
  SelectSlot(1);  // B's entries are now all stored
  ASSERT_EQ(p.Value(LThreshold), 20.0);
  // These three are changed only after B's entries are filled, and the checks below expect them to
  // survive the copy unchanged.
  p.plugin->StoreParamValue(OverSampling, 3);
  p.plugin->StoreParamValue(Delta, 1);
  p.plugin->StoreParamValue(PluginScale, 1.6);
  p.hostEdits.clear();

  CopyAToB();

  EXPECT_EQ(p.Value(LThreshold), 10.0);
  EXPECT_EQ(p.Value(RAttack), 5.0);
  EXPECT_EQ(p.Value(LTriodePentode), 0.0);
  EXPECT_EQ(p.Value(ComparisonSlot), 1.0) << "B stays selected";
  EXPECT_EQ(p.Value(OverSampling), 3.0);
  EXPECT_EQ(p.Value(Delta), 1.0);
  EXPECT_EQ(p.Value(PluginScale), 1.6);
  // All three layers of the threshold knob and its negated caption show A's value without any
  // further refresh.
  for (int n : {20, 28, 36}) EXPECT_EQ(p.At<platform::IControl>(n).Value(), p.Normalized(LThreshold, 10.0)) << n;
  EXPECT_EQ(p.At<platform::ICaptionControl>(63).Text(), "-10.0");
  EXPECT_TRUE(p.hostEdits.empty()) << "the host is not told of copied values";
}

TEST_F(ComparisonCopyTest, WithASelectedCopyingAIntoBChangesNothingUntilTheSwitch) {
  Set(LinkChannelControls, 0);
  Set(LThreshold, 10);
  const std::vector<double> before = Values();
  // With A selected, the copy only fills slot B, so no live value changes yet.
  CopyAToB();
  EXPECT_EQ(Values(), before);
  Set(LThreshold, 14);  // after the copy: not in B
  SelectSlot(1);
  EXPECT_EQ(p.Value(LThreshold), 10.0) << "B holds what A held when it was copied";
  EXPECT_EQ(p.Value(Power), 1.0) << "a copy never carries an entry that was never stored";
}

TEST_F(ComparisonCopyTest, ACopyBeforeAnySwitchNeverTurnsPowerOff) {
  // Slot A's Power entry starts at 0.0, which would switch the plug-in off if a copy carried it.
  ASSERT_EQ(Entry(0, Power), 0.0) << "slot A's Power entry before the first switch";
  CopyAToB();
  SelectSlot(1);
  EXPECT_EQ(p.Value(Power), 1.0);
  SelectSlot(0);
  EXPECT_EQ(p.Value(Power), 1.0);
}

TEST_F(ComparisonCopyTest, CopyingANeverUsedBIntoAChangesNoParameter) {
  // B has never been stored, so copying it into A must leave every parameter as it was, and later
  // select B without turning Power off.
  const std::vector<double> before = Values();
  CopyBToA();
  EXPECT_EQ(Values(), before);
  SelectSlot(1);
  EXPECT_EQ(Values()[LThreshold], before[LThreshold]);
  EXPECT_EQ(p.Value(Power), 1.0);
}

// A project saved on B and reopened: slot A was never stored in this object, so neither the "A" button nor the
// "->" button changes a parameter (slot A's Power entry, 0.0 from the start, would turn the plug-in off), and
// the host hears of nothing but the click on "A".
TEST_F(ComparisonCopyTest, AfterARestoreOnBTheAButtonAndTheCopyIntoBKeepTheRestoredValues) {
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "->" : "A");
    PluginWithEditor reopened;
    reopened.Open();
    platform::ByteChunk state;
    for (int i = 0; i < ParamCount; ++i) {
      // The state is one double per parameter in index order: ComparisonSlot 1 selects B, both
      // attacks are 7, and the rest keep their current values.
      state.PutDouble(i == ComparisonSlot ? 1.0 : i == LAttack || i == RAttack ? 7.0 : reopened.Value(i));
    }
    // 352 is 44 doubles of 8 bytes each, the position just past the data.
    ASSERT_EQ(reopened.plugin->UnserializeParams(state, 0), 352);
    std::vector<double> expected;
    for (int i = 0; i < ParamCount; ++i) expected.push_back(reopened.Value(i));
    reopened.hostEdits.clear();

    if (copy) {
      reopened.Click(143, 12);
      EXPECT_TRUE(reopened.hostEdits.empty());
    } else {
      reopened.Click(116, 12);
      // Clicking A changes only ComparisonSlot, to 0; every other parameter keeps its restored
      // value.
      expected[ComparisonSlot] = 0.0;
      EXPECT_EQ(reopened.hostEdits, OneGesture(ComparisonSlot));
    }
    for (int i = 0; i < ParamCount; ++i) EXPECT_EQ(reopened.Value(i), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(reopened.Value(Power), 1.0);
    int powerControls = 0;
    // Every control bound to Power, whatever its kind, must show on.
    for (const platform::IControl* control : LayoutControls(*reopened.editor)) {
      if (control->ParamIdx() != Power) continue;
      ++powerControls;
      EXPECT_EQ(control->Value(), 1.0) << "the power switch shows on";
    }
    EXPECT_GT(powerControls, 0);
  }
}

TEST_F(ComparisonCopyTest, WithASelectedCopyingBIntoATakesBsValuesAtOnceAndLeavesB) {
  Set(LinkChannelControls, 0);
  Set(LThreshold, 10);
  SelectSlot(1);
  Set(LThreshold, 25);
  SelectSlot(0);
  ASSERT_EQ(p.Value(LThreshold), 10.0);
  // A copy of slot B, to prove that copying B into A leaves B untouched.
  const std::vector<double> slotB = p.plugin->comparisonSlots[1];

  CopyBToA();

  EXPECT_EQ(p.Value(LThreshold), 25.0);
  EXPECT_EQ(p.At<platform::IControl>(36).Value(), p.Normalized(LThreshold, 25.0));
  EXPECT_EQ(p.plugin->comparisonSlots[1], slotB);
  EXPECT_EQ(Entry(0, LThreshold), 25.0);
}

// --- Size ---

TEST(EditorSizeTest, TheSizeResetButtonReturnsToTheDesignSizeAtScaleOne) {
  PluginWithEditor p;
  p.plugin->StoreParamValue(PluginScale, 1.5);
  platform::IGraphics& editor = p.Open();
  ASSERT_EQ(editor.DrawScale(), 1.5f);
  p.hostWindowSizes.clear();

  // The size reset button, at design size near the top-left corner.
  p.Click(8, 33);
  EXPECT_EQ(editor.DrawScale(), 1.0f);
  EXPECT_EQ(editor.Width(), 899);
  EXPECT_EQ(editor.Height(), 500);
  EXPECT_EQ(p.Value(PluginScale), 1.0);
  EXPECT_EQ(p.hostWindowSizes, (std::vector<std::pair<int, int>>{{899, 500}})) << "the host's window follows";
  EXPECT_TRUE(p.hostEdits.empty());

  // A timer tick afterwards must leave the value at 1, with the last seen editor scale already at
  // 1.
  p.plugin->Timer().Tick();
  EXPECT_EQ(p.Value(PluginScale), 1.0);
  EXPECT_EQ(p.plugin->lastEditorScale, 1.0f);
}

TEST(EditorSizeTest, PluginScaleFollowsTheOpenEditorsScaleWithinItsRange) {
  PluginWithEditor p;
  platform::IGraphics& editor = p.Open();
  // Dragging the size grip until the window's corner lies at 1.5 times the design size.
  editor.OnMouseDown(889, 490, {});
  editor.OnMouseDrag(1348.5f, 750, 459.5f, 260, {});
  editor.OnMouseUp(1348.5f, 750, {});
  ASSERT_EQ(editor.DrawScale(), 1.5f);
  // The timer copies the editor's scale into Plugin Scale.
  p.plugin->Timer().Tick();
  EXPECT_EQ(p.Value(PluginScale), 1.5);

  // Scale 0.75 is below the range of 1 to 2, so the parameter clamps to 1, while the last seen
  // scale records 0.75.
  editor.ResizeEditorAndHostWindow(899, 500, 0.75f);
  p.plugin->Timer().Tick();
  EXPECT_EQ(p.Value(PluginScale), 1.0);
  EXPECT_EQ(p.plugin->lastEditorScale, 0.75f);
  // Plugin Scale is written only when the editor scale changes, so with the scale still 0.75 the
  // stored 1.3 stays.
  p.plugin->StoreParamValue(PluginScale, 1.3);
  p.plugin->Timer().Tick();
  EXPECT_EQ(p.Value(PluginScale), 1.3) << "nothing written while the scale stays";

  // Scale 3 is above the range, so the parameter clamps to its maximum, 2.
  editor.ResizeEditorAndHostWindow(899, 500, 3.0f);
  p.plugin->Timer().Tick();
  EXPECT_EQ(p.Value(PluginScale), 2.0);
}

}  // namespace
}  // namespace oxlen::editortest
