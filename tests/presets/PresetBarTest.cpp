/*
 * Checks the preset bar: its six children and text style, arrow stepping with wrap-around, the
 * name button's menu, and the Save and Trash pictures' pending modes. The pending mode lives in
 * the bar and decides what the next slot choice does. In LoadSlot it loads the slot, in
 * OverwriteSlot it opens the name field, and in ResetSlot it deletes the slot's file and loads
 * factory content. Each of these choices puts the bar back in LoadSlot. Vector buttons act only on
 * the frame that ends their kSplashFrames press animation, while the pictures act on mouse down.
 * The last test shows that plug-in objects share one set of slot files.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/ParamIndex.h"
#include "tests/presets/PresetEditorFixture.h"

namespace oxlen::presettest {
namespace {

using platform::IRECT;

using PresetBarTest = PresetEditorTest;

// Shown on the name button while a mode is pending.
constexpr const char* kOverwritePrompt = "Select preset slot to overwrite";
constexpr const char* kResetPrompt = "Select preset slot to reset";

TEST_F(PresetBarTest, SixChildrenInTheirPlacesEachReachedByTheMouse) {
  struct Child {
    std::type_index type;
    IRECT bounds;
    const char* label;  // vector buttons only
    Point inside;
  };
  // The fourth child is an unlabelled vector button whose bounds contain both pictures. Its probe
  // point {600, 22} lies outside both pictures' bounds, so the pointer reaches it rather than a
  // picture.
  const std::vector<Child> expected{
      {typeid(platform::IVButtonControl), {250, 1, 275, 24}, "<", kPrevious},
      {typeid(platform::IVButtonControl), {275, 1, 300, 24}, ">", kNext},
      {typeid(platform::IVButtonControl), {308, 1, 594, 24}, "Choose Preset...", kNameButton},
      {typeid(platform::IVButtonControl), {594, 0, 650, 25}, "", {600, 22}},
      {typeid(platform::IBButtonControl), {605, 5, 618, 20}, nullptr, kSave},
      {typeid(platform::IBButtonControl), {627, 5, 640, 20}, nullptr, kTrash},
  };
  PresetControllerMenu& bar = *ui.bar;
  ASSERT_EQ(bar.NChildren(), 6);
  // The bar itself takes no mouse input, so each probe point below must resolve to a child, not
  // the bar.
  EXPECT_TRUE(bar.IgnoresMouse());
  EXPECT_EQ(bar.SlotMode(), LoadSlot);
  // The third child is the name button whose text Label() reads.
  EXPECT_EQ(bar.NameLabel(), bar.GetChild(2));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("child " + std::to_string(i));
    const Child& want = expected[static_cast<std::size_t>(i)];
    platform::IControl* child = bar.GetChild(i);
    EXPECT_EQ(std::type_index(typeid(*child)), want.type);
    EXPECT_EQ(child->Bounds(), want.bounds);
    EXPECT_EQ(child->Parent(), &bar);
    EXPECT_EQ(child->Tag(), platform::kNoTag);
    EXPECT_EQ(child->Group(), "");
    if (want.label != nullptr) {
      EXPECT_EQ(dynamic_cast<platform::IVectorBase&>(*child).LabelText(), want.label);
    }
    EXPECT_EQ(ui.editor->ControlUnderPointer(want.inside.x, want.inside.y), child);
  }
  // The name field will be drawn in this style.
  const platform::TextStyle& text = bar.BarTextStyle();
  EXPECT_EQ(text.fontId, "Lato");
  EXPECT_EQ(text.size, 16.0f);
  EXPECT_EQ(text.color, (platform::IColor{255, 183, 183, 183}));
  EXPECT_EQ(text.align, platform::HorizontalAlign::Center);
  EXPECT_EQ(text.valign, platform::VerticalAlign::Middle);
}

TEST_F(PresetBarTest, ArrowsStepWhenTheirAnimationEndsAndWrapAround) {
  ui.Click(kPrevious);
  // One frame short of the animation's end: the slot and label are still unchanged.
  ui.Frames(kSplashFrames - 1);
  EXPECT_EQ(ui.CurrentSlot(), 0);
  EXPECT_EQ(ui.Label(), "Choose Preset...");
  ui.Frames(1);
  EXPECT_EQ(ui.CurrentSlot(), 39) << "from slot 0 back to the last";
  EXPECT_EQ(ui.Label(), ui.plugin->PresetSlotName(39));

  ui.Click(kNext);
  ui.Frames(kSplashFrames - 1);
  EXPECT_EQ(ui.CurrentSlot(), 39);
  ui.Frames(1);
  EXPECT_EQ(ui.CurrentSlot(), 0) << "from the last slot on to slot 0";
  EXPECT_EQ(ui.Label(), "Factory default");

  // Once the animation has ended, each step moves by one slot, here from 0 to 1.
  ui.ClickAndWait(kNext);
  EXPECT_EQ(ui.CurrentSlot(), 1);
  EXPECT_EQ(ui.Label(), "42 Tq");
}

TEST_F(PresetBarTest, NameButtonShowsTheMenuWhenItsAnimationEndsAndADismissedMenuChangesNothing) {
  ui.Click(kNameButton);
  // The menu, like a step, waits for the frame that ends the press animation.
  ui.Frames(kSplashFrames - 1);
  EXPECT_FALSE(ui.editor->PopupMenuOpen());
  ui.Frames(1);
  ASSERT_TRUE(ui.editor->PopupMenuOpen());
  EXPECT_EQ(ui.editor->OpenPopupMenu(), &ui.bar->PresetMenu());

  // Press returns true when the key was handled; Escape closes the menu without choosing an item.
  EXPECT_TRUE(ui.Press(platform::kVK_ESCAPE));
  EXPECT_FALSE(ui.editor->PopupMenuOpen());
  EXPECT_EQ(ui.CurrentSlot(), 0);
  EXPECT_EQ(ui.Label(), "Choose Preset...");
  EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);

  // A pending mode survives a dismissed menu too.
  ui.Click(kSave);
  // Opened with OverwriteSlot pending, so the dismissal is checked against a pending mode.
  ui.ClickAndWait(kNameButton);
  ui.Press(platform::kVK_ESCAPE);
  EXPECT_EQ(ui.bar->SlotMode(), OverwriteSlot);
  EXPECT_EQ(ui.Label(), kOverwritePrompt);
}

TEST_F(PresetBarTest, PicturesActOnMouseDown) {
  // Down alone is enough to enter the mode; Up changes nothing.
  ui.Down(kSave);
  EXPECT_EQ(ui.bar->SlotMode(), OverwriteSlot);
  EXPECT_EQ(ui.Label(), kOverwritePrompt);
  ui.Up(kSave);

  // A second press on the same picture leaves the mode and reloads the current slot, slot 0, whose
  // name replaces the prompt.
  ui.Down(kSave);
  EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);
  EXPECT_EQ(ui.Label(), "Factory default") << "the current slot loaded again";
  ui.Up(kSave);

  ui.Down(kTrash);
  EXPECT_EQ(ui.bar->SlotMode(), ResetSlot);
  EXPECT_EQ(ui.Label(), kResetPrompt);
  ui.Up(kTrash);
}

// Each pair of picture clicks must cancel and reload, whichever picture comes second.
TEST_F(PresetBarTest, ASecondPictureClickOnlyCancelsAndReloadsTheCurrentSlot) {
  PutSlotFile(3, R"({"Params":{"31":55},"PresetName":"Glue"})");
  struct Case {
    const char* name;
    Point first;
    Point second;
    PresetSlotMode secondMode;
  };
  const std::vector<Case> cases{
      {"Save, Save", kSave, kSave, OverwriteSlot},
      {"Save, Trash", kSave, kTrash, ResetSlot},
      {"Trash, Trash", kTrash, kTrash, ResetSlot},
      {"Trash, Save", kTrash, kSave, OverwriteSlot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.ChooseSlot(3);
    ASSERT_EQ(ui.CurrentSlot(), 3);
    ASSERT_EQ(ui.Value(DryBlend), 55.0);
    // Changed after loading so the reload's value of 55 is distinguishable from a no-op.
    ui.plugin->SetParameterValueFromHost(DryBlend, 37.0);  // a change since the slot was loaded

    ui.Click(c.first);
    ui.Click(c.second);
    EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);
    EXPECT_EQ(ui.CurrentSlot(), 3);
    EXPECT_EQ(ui.Label(), "Glue");
    EXPECT_EQ(ui.Value(DryBlend), 55.0) << "the slot's own value again";

    // The cancel did not switch modes: the next click on the second picture enters its mode.
    ui.Click(c.second);
    EXPECT_EQ(ui.bar->SlotMode(), c.secondMode);
    ui.Click(c.second);
    EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);
  }
}

TEST_F(PresetBarTest, StepsKeepAPendingMode) {
  ui.Click(kSave);
  // A step does not clear the pending mode; the slot after it is loaded while OverwriteSlot stays
  // set.
  ui.ClickAndWait(kNext);
  EXPECT_EQ(ui.CurrentSlot(), 1);
  EXPECT_EQ(ui.Label(), "42 Tq");
  EXPECT_EQ(ui.bar->SlotMode(), OverwriteSlot);
  // In OverwriteSlot, the chosen slot only becomes the field's target and the current slot stays
  // at 1.
  ui.ChooseSlot(7);
  const savePresetField* field = ui.Field();
  ASSERT_NE(field, nullptr) << "the slot chosen still opens the name field";
  EXPECT_EQ(field->TargetSlot(), 7);
  EXPECT_EQ(ui.CurrentSlot(), 1);

  ui.Click(kTrash);  // closes the field
  EXPECT_EQ(ui.Field(), nullptr);
  // ResetSlot entered by Trash survives this step too.
  ui.ClickAndWait(kPrevious);
  EXPECT_EQ(ui.CurrentSlot(), 0);
  EXPECT_EQ(ui.bar->SlotMode(), ResetSlot);
}

TEST_F(PresetBarTest, OverwriteChoiceOpensTheFieldOverTheNameButtonAndReturnsToLoading) {
  ui.ClickAndWait(kNext);
  ui.Click(kSave);
  ui.ChooseSlot(7);
  savePresetField* field = ui.Field();
  ASSERT_NE(field, nullptr);
  // The field takes exactly the name button's bounds and becomes the bar's seventh child.
  EXPECT_EQ(field->Bounds(), (IRECT{308, 1, 594, 24}));
  EXPECT_EQ(field->Text(), "Write a name for the preset");
  EXPECT_EQ(field->TargetSlot(), 7);
  EXPECT_EQ(field->Parent(), ui.bar);
  EXPECT_EQ(field->Group(), "savePreset");
  EXPECT_EQ(field->Background(), platform::kTransparent);
  EXPECT_EQ(field->Style().fontId, ui.bar->BarTextStyle().fontId);
  EXPECT_EQ(field->Style().color, ui.bar->BarTextStyle().color);
  EXPECT_EQ(ui.bar->NChildren(), 7);
  EXPECT_EQ(ui.editor->ControlUnderPointer(kNameButton.x, kNameButton.y), field) << "it lies over the name button";

  // The label is empty and the mode already back to LoadSlot while the field waits for a name.
  EXPECT_EQ(ui.Label(), "");
  EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);
  EXPECT_EQ(ui.CurrentSlot(), 1) << "nothing is loaded";
  EXPECT_EQ(SlotFileBytes(7), std::nullopt) << "nothing is written until a name is confirmed";
}

TEST_F(PresetBarTest, ResetChoiceDeletesTheFileAndLoadsTheFactoryContent) {
  // Slot 5 gets a user file whose DryBlend of 12 differs from its factory value; slot 6 gets a
  // file that must survive the reset.
  PutSlotFile(5, R"({"Params":{"17":80,"31":12},"PresetName":"Mine"})");
  PutSlotFile(6, R"({"Params":{},"PresetName":"Kept"})");
  ui.ChooseSlot(5);
  ASSERT_EQ(ui.Label(), "Mine");
  ASSERT_EQ(ui.Value(DryBlend), 12.0);

  // Stepping to slot 4 first means the reset of slot 5 must itself make 5 the current slot.
  ui.ClickAndWait(kPrevious);
  ui.Click(kTrash);
  ui.ChooseSlot(5);
  EXPECT_EQ(SlotFileBytes(5), std::nullopt);
  EXPECT_NE(SlotFileBytes(6), std::nullopt) << "only the chosen slot's file";
  EXPECT_EQ(ui.CurrentSlot(), 5);
  EXPECT_EQ(ui.Label(), "Mixbus - Synced Movement Tq");
  EXPECT_EQ(ui.Value(DryBlend), ui.StoredValue(5, DryBlend));
  EXPECT_EQ(ui.Value(VariGain), ui.StoredValue(5, VariGain));
  EXPECT_NE(ui.Value(DryBlend), 12.0);
  EXPECT_NE(ui.Value(VariGain), 80.0);
  EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);

  ui.ClickAndWait(kNameButton);
  // The menu item loses its user prefix once the file is gone.
  EXPECT_EQ(ui.MenuItemText(5), "Mixbus - Synced Movement Tq");
  ui.Press(platform::kVK_ESCAPE);

  // A slot without a file: nothing to delete, the slot is loaded all the same.
  ui.Click(kTrash);
  ui.ChooseSlot(2);
  EXPECT_EQ(ui.CurrentSlot(), 2);
  EXPECT_EQ(ui.Label(), "Stereo Width au Naturel Tq");
  EXPECT_EQ(ui.bar->SlotMode(), LoadSlot);
}

TEST_F(PresetBarTest, MenuListsEverySlotFromItsFileWithTheCurrentSlotChecked) {
  // A file that parses as JSON becomes a user item whatever its shape. Its name is "User Preset"
  // when PresetName is missing or not a string, and empty when the name is empty. Empty, cut-off
  // or non-JSON files list the slot's factory name.
  PutSlotFile(2, R"({"Params":{},"PresetName":"Drums"})");
  PutSlotFile(4, "nada");
  PutSlotFile(6, R"({"Params":{"31":1},"PresetName":12})");
  PutSlotFile(8, R"({"PresetName":"Broken")");  // not JSON: listed as a slot without a user preset
  PutSlotFile(10, R"({"Params":{"31":1}})");
  PutSlotFile(12, R"({"PresetName":""})");
  PutSlotFile(14, "");
  PutSlotFile(33, "[1,2]");
  PutSlotFile(35, R"({"PresetName":"Late"})");
  ui.ChooseSlot(3);

  ui.ClickAndWait(kNameButton);
  const platform::IPopupMenu& menu = ui.bar->PresetMenu();
  ASSERT_EQ(menu.NItems(), 40);
  std::vector<std::string> expected;
  // Every other slot keeps the plug-in's own slot name.
  for (int slot = 0; slot < 40; ++slot) expected.emplace_back(ui.plugin->PresetSlotName(slot));
  expected[2] = "- User: Drums";
  expected[4] = "Mixbus - Sweet Tickle Tq";
  expected[6] = "- User: User Preset";
  expected[8] = "Drumbus - Crow Eats Dirth Tq";
  expected[10] = "- User: User Preset";
  expected[12] = "- User: ";
  expected[14] = "Brindle Deep Control";
  expected[33] = "- User: User Preset";
  expected[35] = "- User: Late";
  for (int slot = 0; slot < 40; ++slot) {
    SCOPED_TRACE("item " + std::to_string(slot));
    EXPECT_EQ(menu.GetItem(slot)->text, expected[static_cast<std::size_t>(slot)]);
    // Only the current slot, chosen above as 3, carries the check mark.
    EXPECT_EQ(menu.GetItem(slot)->Checked(), slot == 3);
    EXPECT_TRUE(menu.GetItem(slot)->Enabled());
  }

  // Every opening reads the files again.
  ui.Press(platform::kVK_ESCAPE);
  // Changed while the menu is closed. Stepping back to slot 2 then checks both the reread file and
  // that the check mark follows the current slot.
  PutSlotFile(4, R"({"PresetName":"Now"})");
  ui.ClickAndWait(kPrevious);
  ui.ClickAndWait(kNameButton);
  EXPECT_EQ(ui.MenuItemText(4), "- User: Now");
  EXPECT_TRUE(ui.bar->PresetMenu().GetItem(2)->Checked());
  EXPECT_FALSE(ui.bar->PresetMenu().GetItem(3)->Checked());
}

TEST_F(PresetBarTest, ANewEditorHasANewBarInTheLoadMode) {
  ui.ClickAndWait(kNext);
  ui.Click(kSave);
  // Closed with slot 1 current and OverwriteSlot pending, so the new bar's mode and label show
  // what a fresh bar starts with.
  ui.plugin->CloseEditor();
  ui.editor = ui.plugin->OpenEditor();
  ASSERT_NE(ui.editor, nullptr);
  PresetControllerMenu* bar = nullptr;
  for (int i = 0; i < ui.editor->NControls(); ++i) {
    if (auto* found = dynamic_cast<PresetControllerMenu*>(ui.editor->ControlAt(i))) bar = found;
  }
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->SlotMode(), LoadSlot);
  EXPECT_EQ(bar->NameLabel()->LabelText(), "Choose Preset...") << "whatever slot is current";
  EXPECT_EQ(ui.CurrentSlot(), 1);
  // The fixture's helpers must read the reopened editor's bar from here on.
  ui.bar = bar;
}

// Every format's plug-in object uses the same folder and file names: what one saves, the others list and load.
TEST(PresetSharingTest, APresetSavedThroughOneObjectIsListedAndLoadedByTheOthers) {
  // Made before any PresetEditor, in the same order the fixture keeps, so no object reads stale
  // slot files.
  FreshPresetFolder folder;
  PresetEditor saver;
  saver.plugin->SetParameterValueFromHost(DryBlend, 42.0);
  saver.Click(kSave);
  saver.ChooseSlot(12);
  saver.Click(kNameButton);
  saver.Type("Shared");
  saver.Press(platform::kVK_RETURN);
  const std::optional<std::string> saved = SlotFileBytes(12);
  ASSERT_NE(saved, std::nullopt);

  // Two further objects made after the save each list slot 12 as a user preset and load its name
  // and value.
  for (int other = 0; other < 2; ++other) {
    SCOPED_TRACE("object " + std::to_string(other));
    PresetEditor reader;
    reader.ClickAndWait(kNameButton);
    EXPECT_EQ(reader.MenuItemText(12), "- User: Shared");
    reader.ChooseFromMenu(12);
    EXPECT_EQ(reader.CurrentSlot(), 12);
    EXPECT_EQ(reader.Label(), "Shared");
    EXPECT_EQ(reader.Value(DryBlend), 42.0);
    EXPECT_EQ(SlotFileBytes(12), saved) << "loading writes nothing";
  }
}

}  // namespace
}  // namespace oxlen::presettest
