/*
 * Tests the begin, set and end calls that the host receives when mouse, wheel, keyboard and menu
 * input in the editor changes the test plug-in's parameters. EditorGestureTest takes `editor`,
 * `plugin` and the recorded `edits` from EditorWithPlugin. A test places controls with Add,
 * usually calls RefreshAllParamControls so the controls show the stored values, drives input on
 * the editor, and then compares the recorded edits with ExpectEdits. ExpectEdits also runs
 * WellFormed, so the order of begin, set and end is checked as well as the values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/Controls.h"
#include "tests/platform/graphics/EditorTestSupport.h"

// The host's view of edits made in the editor: each mouse press that changes a parameter is one gesture (one
// begin, the changes, one end); other edits (wheel, typed values, menu choices) are whole edits of their own.
// The test plug-in's parameters: 0 Power (0 or 1), 1 Attack, 2 Gain (-16 to 8, continuous), 3 Input (4 values).

namespace platform {
namespace {

constexpr int kPower = 0;
constexpr int kGain = 2;
constexpr int kInput = 3;

using Edits = std::vector<HostEdit>;

// Every set lies between a begin and an end of its parameter, and every begin is ended.
::testing::AssertionResult WellFormed(const Edits& edits) {
  // Parameters whose gesture has begun and not yet ended; several may be open at once, each at
  // most once.
  std::vector<int> open;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const HostEdit& e = edits[i];
    // Looked up before the step is examined: a Begin on an open parameter fails as a second begin,
    // and a Set or End on a closed one fails as outside a gesture.
    const bool isOpen = std::find(open.begin(), open.end(), e.paramIdx) != open.end();
    if (e.step == ParamEditStep::Begin) {
      if (isOpen) return ::testing::AssertionFailure() << "second begin at " << i;
      open.push_back(e.paramIdx);
    } else if (!isOpen) {
      return ::testing::AssertionFailure() << "set or end outside a gesture at " << i;
    } else if (e.step == ParamEditStep::End) {
      // The parameter may be begun again after this, so a later click on the same control is well
      // formed.
      std::erase(open, e.paramIdx);
    }
  }
  // For example, Begin then Set with no End for a parameter leaves it in `open` and fails here.
  if (!open.empty()) return ::testing::AssertionFailure() << "gesture never ended";
  return ::testing::AssertionSuccess();
}

// A size mismatch stops only this helper, because a fatal assertion in a helper returns from the
// helper and not from the test; the test goes on after it.
void ExpectEdits(const Edits& got, const Edits& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].step, expected[i].step);
    EXPECT_EQ(got[i].paramIdx, expected[i].paramIdx);
    // Normalized values are compared within 1e-9 because expectations come from N, which is
    // computed in floating point.
    EXPECT_NEAR(got[i].normalized, expected[i].normalized, 1e-9);
  }
  // Checked even when every entry matched, so the expected lists themselves must be well formed.
  EXPECT_TRUE(WellFormed(got));
}

class EditorGestureTest : public ::testing::Test, protected EditorWithPlugin {
 protected:
  template <class T>
  T* Add(std::unique_ptr<T> control) {
    return static_cast<T*>(editor->AddEditorControl(std::move(control)));
  }
  // Turns a value in the parameter's own unit into the normalized value the host sees, e.g. Gain 0
  // in -16 to 8 gives 16 / 24.
  double N(int paramIdx, double value) const { return Normalized(paramIdx, value); }
};

TEST_F(EditorGestureTest, AKnobDragIsOneGestureOverWhichTheValueFollowsTheGearing) {
  // 100 high with gearing 4: a drag of 400 crosses the range; shift makes it ten times finer.
  auto* under = Add(std::make_unique<IBKnobRotaterControl>(0.0f, 0.0f, Bitmap(1, 100, 100), kGain));
  // Both knobs sit on the same bounds and parameter, so a value set through one must show on the
  // other.
  auto* knob = Add(std::make_unique<IBKnobControl>(0.0f, 0.0f, Bitmap(2, 100, 100), kGain));
  plugin.RefreshAllParamControls();
  editor->OnMouseDown(50, 50, {});
  // Worked: 50 units of drag / (100 high x gearing 4) = 0.125 of the range, and 0.125 x 24 dB = 3
  // dB, from 0 to 3.
  editor->OnMouseDrag(50, 0, 0, -50, {});               // +0.125: 3 of the 24 dB
  editor->OnMouseDrag(50, -50, 0, -50, Mod(true));      // +0.0125: 0.3 dB
  editor->OnMouseDrag(50, 0, 0, 50, Mod(false, true));  // ctrl too: -0.3 dB
  editor->OnMouseDrag(60, 0, 10, 0, {});                // across the direction: nothing
  EXPECT_EQ(edits.size(), 4u);                          // no end before the mouse-up
  editor->OnMouseUp(50, 0, {});
  ExpectEdits(edits, {{ParamEditStep::Begin, kGain, N(kGain, 0)},
                      {ParamEditStep::Set, kGain, N(kGain, 3)},
                      {ParamEditStep::Set, kGain, N(kGain, 3.3)},
                      {ParamEditStep::Set, kGain, N(kGain, 3)},
                      {ParamEditStep::End, kGain, N(kGain, 3)}});
  EXPECT_NEAR(plugin.ParamAt(kGain)->Value(), 3.0, 1e-9);
  EXPECT_NEAR(knob->Value(), N(kGain, 3), 1e-9);
  EXPECT_NEAR(under->Value(), N(kGain, 3), 1e-9);  // the layers of one knob turn together
  // One notification for each of the three value changes; the begin and end add none, and neither
  // does the sideways drag.
  ASSERT_EQ(plugin.notifications.size(), 3u);
  EXPECT_EQ(plugin.notifications[0].source, ParamChangeSource::UI);
}

TEST_F(EditorGestureTest, AKnobOfASteppedParameterMovesByWholeStepsAndSendsOnlyChanges) {
  // Input has 4 values: a step is a third of the range, 133.3 units of drag at gearing 4.
  auto* knob = Add(std::make_unique<IBKnobControl>(0.0f, 0.0f, Bitmap(2, 100, 100), kInput));
  plugin.RefreshAllParamControls();
  editor->OnMouseDown(50, 50, {});
  // Worked: 50 / 400 = 0.125 of the range = 0.375 of the three steps, so 2 + 0.375 = 2.375, which
  // stays at 2 and sends no Set.
  editor->OnMouseDrag(50, 0, 0, -50, {});  // 2.375 steps: still 2
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 2);
  EXPECT_DOUBLE_EQ(knob->Value(), 2.0 / 3.0);
  editor->OnMouseDrag(50, -50, 0, -50, {});   // 2.75: 3
  // The value stays 3 and nothing is sent; the overshoot is not kept, because the next drag is
  // measured from the top.
  editor->OnMouseDrag(50, -100, 0, -50, {});  // beyond the top
  editor->OnMouseDrag(50, -100, 0, 240, {});  // 3 - 0.6 x 3 = 1.2 from the top: 1
  editor->OnMouseUp(50, 0, {});
  ExpectEdits(edits, {{ParamEditStep::Begin, kInput, 2.0 / 3.0},
                      {ParamEditStep::Set, kInput, 1.0},
                      {ParamEditStep::Set, kInput, 1.0 / 3.0},
                      {ParamEditStep::End, kInput, 1.0 / 3.0}});
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 1);
}

TEST_F(EditorGestureTest, TheWheelStepsTheValueAsWholeEdits) {
  Add(std::make_unique<IBKnobControl>(0.0f, 0.0f, Bitmap(2, 100, 100), kInput));
  Add(std::make_unique<IBKnobControl>(100.0f, 0.0f, Bitmap(2, 100, 100), kGain));
  plugin.RefreshAllParamControls();
  // Input starts at 2, so one notch up gives 3 and two notches down then give 1.
  editor->OnMouseWheel(50, 50, {}, 1.0f);
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 3);
  editor->OnMouseWheel(50, 50, {}, -2.0f);
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 1);
  editor->OnMouseWheel(150, 50, {}, 1.0f);  // a hundredth of 24 dB
  EXPECT_NEAR(plugin.ParamAt(kGain)->Value(), 0.24, 1e-9);
  // Worked: 0.24 - 24 / 1000 = 0.216.
  editor->OnMouseWheel(150, 50, Mod(true), -1.0f);  // a thousandth
  EXPECT_NEAR(plugin.ParamAt(kGain)->Value(), 0.216, 1e-9);
  // Four wheel events, each a whole begin, set and end: 4 x 3 = 12. edits[3] begins the second
  // event and edits[4] sets 1 / 3 (value 1).
  ASSERT_EQ(edits.size(), 12u);
  EXPECT_TRUE(WellFormed(edits));
  EXPECT_EQ(edits[3].step, ParamEditStep::Begin);
  EXPECT_DOUBLE_EQ(edits[4].normalized, 1.0 / 3.0);
}

TEST_F(EditorGestureTest, ADoubleClickOnAKnobReturnsItsParameterToTheDefaultInOneGesture) {
  Add(std::make_unique<IBKnobControl>(0.0f, 0.0f, Bitmap(2, 100, 100), kGain));
  // Stored before the refresh, so the gesture's Begin carries 5 and its Set carries the default 0.
  plugin.StoreParamValue(kGain, 5);
  plugin.RefreshAllParamControls();
  editor->OnMouseDblClick(50, 50, {});
  editor->OnMouseUp(50, 50, {});
  EXPECT_EQ(plugin.ParamAt(kGain)->Value(), 0);
  ExpectEdits(edits, {{ParamEditStep::Begin, kGain, N(kGain, 5)},
                      {ParamEditStep::Set, kGain, N(kGain, 0)},
                      {ParamEditStep::End, kGain, N(kGain, 0)}});
}

TEST_F(EditorGestureTest, ASwitchClickStepsThroughItsFramesAndWrapsInOneGestureEach) {
  auto* sw = Add(std::make_unique<IBSwitchControl>(0.0f, 0.0f, Bitmap(3, 40, 20, 4), kInput));
  plugin.RefreshAllParamControls();
  // Input starts at 2, so the first click moves it to 3 (normalized 1.0); the next click wraps it
  // to 0.
  editor->OnMouseDown(10, 10, {});
  ASSERT_EQ(edits.size(), 2u);  // begun and set at mouse-down, ended at mouse-up
  EXPECT_EQ(edits[1].step, ParamEditStep::Set);
  editor->OnMouseUp(10, 10, {});
  EXPECT_DOUBLE_EQ(sw->Value(), 1.0);
  Click(*editor, 10, 10);  // from the last frame back to the first
  EXPECT_DOUBLE_EQ(sw->Value(), 0.0);
  editor->OnMouseDblClick(10, 10, {});  // a double click is one more click
  editor->OnMouseUp(10, 10, {});
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 1);
  ExpectEdits(edits, {{ParamEditStep::Begin, kInput, 2.0 / 3.0},
                      {ParamEditStep::Set, kInput, 1.0},
                      {ParamEditStep::End, kInput, 1.0},
                      {ParamEditStep::Begin, kInput, 1.0},
                      {ParamEditStep::Set, kInput, 0.0},
                      {ParamEditStep::End, kInput, 0.0},
                      {ParamEditStep::Begin, kInput, 0.0},
                      {ParamEditStep::Set, kInput, 1.0 / 3.0},
                      {ParamEditStep::End, kInput, 1.0 / 3.0}});
}

TEST_F(EditorGestureTest, ToggleAndRadioButtonsEditTheirParametersInOneGesturePerClick) {
  auto* toggle =
      Add(std::make_unique<IVToggleControl>(IRECT{0, 0, 40, 20}, kPower, "", DefaultWidgetStyle(), "off", "on"));
  auto* radio = Add(std::make_unique<IVRadioButtonControl>(IRECT{0, 50, 200, 70}, kInput,
                                                           std::vector<std::string>{"a", "b", "c", "d"}));
  plugin.RefreshAllParamControls();
  EXPECT_EQ(toggle->ValueText(), "on");
  EXPECT_EQ(radio->SelectedIndex(), 2);
  Click(*editor, 10, 10);
  EXPECT_EQ(plugin.ParamAt(kPower)->Value(), 0);
  EXPECT_EQ(toggle->ValueText(), "off");
  // Worked: the radio is 200 wide with four options, so each cell is 50 and x = 60 falls in cell
  // 1, which is value 1 (1 / 3).
  Click(*editor, 60, 60);  // the second of four cells of 50
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 1);
  EXPECT_EQ(radio->SelectedIndex(), 1);
  Click(*editor, 60, 60);  // the same option again: no change, nothing for the host
  // Six edits: one begin, set and end for each click that changed a value; the repeated radio
  // click adds nothing.
  ExpectEdits(edits, {{ParamEditStep::Begin, kPower, 1.0},
                      {ParamEditStep::Set, kPower, 0.0},
                      {ParamEditStep::End, kPower, 0.0},
                      {ParamEditStep::Begin, kInput, 2.0 / 3.0},
                      {ParamEditStep::Set, kInput, 1.0 / 3.0},
                      {ParamEditStep::End, kInput, 1.0 / 3.0}});
}

TEST_F(EditorGestureTest, AValueShownAgainMarksOnlyTheControlsWhoseLookItChanges) {
  auto* knob = Add(std::make_unique<IBKnobRotaterControl>(0.0f, 0.0f, Bitmap(1, 100, 100), kGain));
  auto* caption = Add(std::make_unique<ICaptionControl>(IRECT{200, 0, 260, 20}, kGain));
  // Clears both dirty flags as if the controls had just been painted, so each later check sees
  // only what the next ShowParamValue marked.
  const auto drawn = [&] {
    knob->SetDirty(false);
    caption->SetDirty(false);
  };
  editor->ShowParamValue(kGain, N(kGain, 3.0));
  EXPECT_EQ(caption->Text(), "3.0");
  drawn();
  editor->ShowParamValue(kGain, N(kGain, 3.0));  // as the host's refresh sends every value again
  // An empty dirty area means the same value marked neither control.
  EXPECT_TRUE(editor->DirtyArea().Empty());
  // The rotater turns continuously, so any change marks it; the caption shows one decimal, so 3.01
  // still reads "3.0" and stays clean.
  editor->ShowParamValue(kGain, N(kGain, 3.01));  // the knob turns by a hair; the caption still reads 3.0
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_FALSE(caption->IsDirty());
  EXPECT_EQ(caption->Text(), "3.0");
  drawn();
  editor->ShowParamValue(kGain, N(kGain, 3.5));
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_TRUE(caption->IsDirty());
  EXPECT_EQ(caption->Text(), "3.5");
}

TEST_F(EditorGestureTest, ACaptionTakesATypedValueInTheParametersUnitAsOneEdit) {
  auto* caption = Add(std::make_unique<ICaptionControl>(IRECT{0, 0, 60, 20}, kGain));
  plugin.RefreshAllParamControls();
  EXPECT_EQ(caption->Text(), "0.0");
  Click(*editor, 10, 10);
  ASSERT_TRUE(editor->TextEntryOpen());
  EXPECT_EQ(editor->TextEntryControl()->Text(), "0.0");
  Type(*editor, "-4.5");
  EXPECT_TRUE(edits.empty());  // nothing until the entry ends
  editor->OnKeyDown(0, 0, Key(kVK_RETURN));
  EXPECT_FALSE(editor->TextEntryOpen());
  EXPECT_DOUBLE_EQ(plugin.ParamAt(kGain)->Value(), -4.5);
  EXPECT_EQ(caption->Text(), "-4.5");
  // Unlike a drag, a typed entry's Begin already carries the new value, because the value is
  // applied only when the entry ends.
  ExpectEdits(edits, {{ParamEditStep::Begin, kGain, N(kGain, -4.5)},
                      {ParamEditStep::Set, kGain, N(kGain, -4.5)},
                      {ParamEditStep::End, kGain, N(kGain, -4.5)}});

  // Not a number, or cancelled: nothing changes and the host hears nothing.
  for (const char* text : {"abc", "", "4.5 apples"}) {
    Click(*editor, 10, 10);
    Type(*editor, text);
    editor->OnKeyDown(0, 0, Key(kVK_RETURN));
  }
  Click(*editor, 10, 10);
  Type(*editor, "7");
  editor->OnKeyDown(0, 0, Key(kVK_ESCAPE));
  EXPECT_DOUBLE_EQ(plugin.ParamAt(kGain)->Value(), -4.5);
  // Still only the three edits of the first entry.
  EXPECT_EQ(edits.size(), 3u);

  // Outside the range: the nearest end.
  Click(*editor, 10, 10);
  Type(*editor, "100");
  editor->OnKeyDown(0, 0, Key(kVK_RETURN));
  // 100 is above Gain's top of 8, so the value is clamped to 8.
  EXPECT_DOUBLE_EQ(plugin.ParamAt(kGain)->Value(), 8.0);
  EXPECT_EQ(caption->Text(), "8.0");
}

TEST_F(EditorGestureTest, ACaptionOfNamedValuesPromptsWithTheirMenu) {
  auto* caption = Add(std::make_unique<ICaptionControl>(IRECT{0, 0, 60, 20}, kInput));
  plugin.RefreshAllParamControls();
  // Input's stored value 2 shows as its third name, which is also the only checked menu item.
  EXPECT_EQ(caption->Text(), "ext 1");
  EXPECT_TRUE(caption->PromptsWithMenu());
  Click(*editor, 10, 10);
  ASSERT_TRUE(editor->PopupMenuOpen());
  const IPopupMenu* menu = editor->OpenPopupMenu();
  ASSERT_EQ(menu->NItems(), 4);
  EXPECT_EQ(menu->GetItem(0)->text, "ch 1");
  EXPECT_EQ(menu->GetItem(3)->text, "ext 2");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->GetItem(i)->Checked(), i == 2);
  const IRECT item = editor->PopupMenuItemBounds(1);
  Click(*editor, item.MW(), item.MH());
  EXPECT_FALSE(editor->PopupMenuOpen());
  EXPECT_EQ(plugin.ParamAt(kInput)->Value(), 1);
  EXPECT_EQ(caption->Text(), "ch 2");
  // As with a typed value, the Begin already carries the option chosen from the menu.
  ExpectEdits(edits, {{ParamEditStep::Begin, kInput, 1.0 / 3.0},
                      {ParamEditStep::Set, kInput, 1.0 / 3.0},
                      {ParamEditStep::End, kInput, 1.0 / 3.0}});
}

TEST_F(EditorGestureTest, AGestureCutShortByAReleasedCaptureOrAClosedEditorIsStillEnded) {
  Add(std::make_unique<IBKnobControl>(0.0f, 0.0f, Bitmap(2, 100, 100), kGain));
  editor->OnMouseDown(50, 50, {});
  editor->OnMouseDrag(50, 0, 0, -50, {});
  // Releasing the capture mid-drag ends the gesture at once: begin, set, end. The drag and
  // mouse-up that follow send nothing.
  editor->ReleaseEditorMouseCapture();
  editor->OnMouseDrag(50, -50, 0, -50, {});
  editor->OnMouseUp(50, -50, {});
  EXPECT_EQ(edits.size(), 3u);
  EXPECT_TRUE(WellFormed(edits));

  editor->OnMouseDown(50, 50, {});
  editor->OnMouseDrag(50, 0, 0, -50, {});
  // Closing the editor ends the open gesture, bringing the count from 3 to 6 with an End last.
  plugin.CloseEditor();
  EXPECT_EQ(edits.size(), 6u);
  EXPECT_TRUE(WellFormed(edits));
  EXPECT_EQ(edits.back().step, ParamEditStep::End);
}

TEST_F(EditorGestureTest, TheControlsReachTheirPluginAndParameter) {
  auto* knob = Add(std::make_unique<IBKnobControl>(0.0f, 0.0f, Bitmap(2, 100, 100), kGain));
  EXPECT_EQ(OwningPlugin(knob), &plugin);
  EXPECT_EQ(knob->GetParam(), plugin.ParamAt(kGain));
  IGraphics freeEditor(10, 10);
  // An editor with no plug-in: the control keeps parameter index 2, but there is no parameter to
  // resolve it to.
  auto* loose = freeEditor.AddEditorControl(std::make_unique<IControl>(kGain));
  EXPECT_EQ(OwningPlugin(loose), nullptr);
  EXPECT_EQ(loose->GetParam(), nullptr);
  // Only the control's own value changes, and no edit is recorded for the host.
  loose->SetValueFromUserInput(0.25);  // without a plug-in only the control shows it
  EXPECT_EQ(loose->Value(), 0.25);
}

}  // namespace
}  // namespace platform
