#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "core/ParamIndex.h"
#include "presets/UserPresetFile.h"
#include "tests/presets/PresetEditorFixture.h"

namespace oxlen::presettest {
namespace {

constexpr const char* kNamePrompt = "Write a name for the preset";

// The name field open for a slot, chosen after Save, with the values the plug-in has at that moment.
class PresetNameFieldTest : public PresetEditorTest {
 protected:
  void OpenFieldFor(int slot) {
    ui.Click(kSave);
    ui.ChooseSlot(slot);
    ASSERT_NE(ui.Field(), nullptr);
  }
  // A click on the field opens the text entry over it.
  void OpenEntry() {
    ui.Click(kNameButton);
    ASSERT_TRUE(ui.editor->TextEntryOpen());
  }
  void SaveAs(int slot, std::string_view name) {
    OpenFieldFor(slot);
    OpenEntry();
    ui.Type(name);
    EXPECT_TRUE(ui.Press(platform::kVK_RETURN));
  }
};

TEST_F(PresetNameFieldTest, EnterSavesTheValuesTakenWhenTheSlotWasChosen) {
  ui.plugin->StoreParamValue(Power, 0);
  ui.plugin->StoreParamValue(LThreshold, 12.5);
  ui.plugin->StoreParamValue(DryBlend, 50);
  OpenFieldFor(7);
  ui.plugin->StoreParamValue(DryBlend, 20);  // after the slot was chosen: not saved
  OpenEntry();
  EXPECT_EQ(ui.editor->TextEntryControl()->Text(), kNamePrompt);
  ui.Type("Dr\xC3\xBCms");
  EXPECT_TRUE(ui.Press(platform::kVK_RETURN));

  // Keys in byte order, whole doubles with ".0", switches as integers, the name as raw UTF-8.
  const std::string expected =
      "{\"Params\":{\"0\":0,\"1\":0.0,\"10\":0.0,\"11\":1,\"12\":20.0,\"13\":450.0,\"14\":150.0,\"15\":0.0,"
      "\"16\":1,\"17\":0.0,\"18\":0,\"19\":0,\"2\":12.5,\"22\":0.0,\"23\":1,\"24\":0.0,\"25\":0.0,\"26\":1.0,"
      "\"27\":0.3,\"28\":0,\"29\":1,\"3\":1,\"30\":1,\"31\":50.0,\"32\":0.0,\"33\":0,\"34\":0,\"35\":0,\"36\":0,"
      "\"38\":0,\"39\":0,\"4\":20.0,\"40\":2,\"41\":3,\"42\":0.0,\"43\":0.0,\"5\":450.0,\"6\":150.0,\"7\":0.0,"
      "\"8\":1,\"9\":0.0},\"PresetName\":\"Dr\xC3\xBCms\"}";
  EXPECT_EQ(SlotFileBytes(7), expected);
  EXPECT_EQ(ui.Label(), "Dr\xC3\xBCms");
  EXPECT_EQ(ui.Field(), nullptr);
  EXPECT_EQ(ui.bar->NChildren(), 6);
  EXPECT_FALSE(ui.editor->TextEntryOpen());
  EXPECT_EQ(ui.Value(DryBlend), 20.0) << "saving loads nothing";

  // The current slot stays what it was: stepping goes on from slot 0.
  EXPECT_EQ(ui.CurrentSlot(), 0);
  ui.ClickAndWait(kNext);
  EXPECT_EQ(ui.CurrentSlot(), 1);
}

TEST_F(PresetNameFieldTest, EnterWithoutTypingSavesThePromptAsTheName) {
  OpenFieldFor(9);
  OpenEntry();
  ui.Press(platform::kVK_RETURN);
  EXPECT_EQ(UserPresetFile::ReadSlot(9).PresetName(), kNamePrompt);
  EXPECT_EQ(ui.Label(), kNamePrompt);
  EXPECT_EQ(ui.Field(), nullptr);
}

// The editor closing takes the focus from its text entry: the typed name is saved, not lost.
TEST_F(PresetNameFieldTest, ClosingTheEditorWhileTheEntryIsOpenSavesTheTypedName) {
  OpenFieldFor(7);
  OpenEntry();
  ui.Type("Drums");
  ui.plugin->CloseEditor();
  EXPECT_EQ(UserPresetFile::ReadSlot(7).PresetName(), "Drums");
}

TEST_F(PresetNameFieldTest, ANameReplacesAnEarlierPresetOfTheSlotWithoutAsking) {
  PutSlotFile(4, R"({"Params":{"31":10},"PresetName":"Old"})");
  SaveAs(4, "New");
  EXPECT_EQ(UserPresetFile::ReadSlot(4).PresetName(), "New");
  EXPECT_EQ(UserPresetFile::ReadSlot(4).ParamValue(DryBlend), 100.0);
}

TEST_F(PresetNameFieldTest, EscapeOverTheFieldClosesItAndEscapeElsewhereDoesNotReachIt) {
  OpenFieldFor(7);
  ui.Press(platform::kVK_ESCAPE, kElsewhere);
  ASSERT_NE(ui.Field(), nullptr) << "the key went to whatever lies under the pointer";

  EXPECT_TRUE(ui.Press(platform::kVK_ESCAPE, kNameButton));
  EXPECT_EQ(ui.Field(), nullptr);
  EXPECT_EQ(ui.bar->NChildren(), 6);
  EXPECT_EQ(ui.Label(), "") << "the name button stays empty";
  EXPECT_EQ(SlotFileBytes(7), std::nullopt);

  // Other keys over the field are not its business.
  OpenFieldFor(7);
  EXPECT_FALSE(ui.Press(platform::kVK_RETURN, kNameButton));
  EXPECT_NE(ui.Field(), nullptr);
}

TEST_F(PresetNameFieldTest, EscapeInTheTextEntryClosesOnlyTheEntry) {
  OpenFieldFor(7);
  OpenEntry();
  ui.Type("Gone");
  EXPECT_TRUE(ui.Press(platform::kVK_ESCAPE, kNameButton));
  EXPECT_FALSE(ui.editor->TextEntryOpen());
  ASSERT_NE(ui.Field(), nullptr);
  EXPECT_EQ(ui.Field()->Text(), kNamePrompt);
  EXPECT_EQ(SlotFileBytes(7), std::nullopt);
}

TEST_F(PresetNameFieldTest, ADoubleClickOpensTheEntryAsASingleClickDoes) {
  OpenFieldFor(7);
  ui.DoubleClick(kNameButton);
  ASSERT_TRUE(ui.editor->TextEntryOpen());
  const platform::ITextEntryControl& entry = *ui.editor->TextEntryControl();
  EXPECT_EQ(entry.Owner(), ui.Field());
  EXPECT_EQ(entry.Text(), kNamePrompt);
  EXPECT_EQ(entry.SelectionStart(), 0);
  EXPECT_EQ(entry.SelectionEnd(), static_cast<int>(std::string_view(kNamePrompt).size()));
}

TEST_F(PresetNameFieldTest, AClickOnTheNameButtonsPlaceOpensTheFieldsEntryNotTheMenu) {
  OpenFieldFor(7);
  ui.ClickAndWait(kNameButton);
  EXPECT_FALSE(ui.editor->PopupMenuOpen());
  ASSERT_TRUE(ui.editor->TextEntryOpen());
  EXPECT_EQ(ui.editor->TextEntryControl()->Owner(), ui.Field());
  EXPECT_EQ(ui.editor->TextEntryControl()->Bounds(), (platform::IRECT{308, 1, 594, 24}));
  EXPECT_FALSE(ui.bar->NameLabel()->IsAnimating());

  // Once the field is gone the name button shows the menu again.
  ui.Press(platform::kVK_RETURN);
  ui.ClickAndWait(kNameButton);
  EXPECT_TRUE(ui.editor->PopupMenuOpen());
}

TEST_F(PresetNameFieldTest, EveryOtherChildOfTheBarClosesTheField) {
  struct Case {
    const char* name;
    Point at;
    PresetSlotMode mode;
    int slot;
  };
  const std::vector<Case> cases{
      {"<", kPrevious, LoadSlot, 39},
      {">", kNext, LoadSlot, 1},
      {"Save", kSave, OverwriteSlot, 0},
      {"Trash", kTrash, ResetSlot, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFieldFor(7);
    ui.ClickAndWait(c.at);
    EXPECT_EQ(ui.Field(), nullptr);
    EXPECT_EQ(ui.bar->NChildren(), 6);
    EXPECT_EQ(ui.bar->SlotMode(), c.mode);
    EXPECT_EQ(ui.CurrentSlot(), c.slot);
    EXPECT_EQ(SlotFileBytes(7), std::nullopt);
    // Back to slot 0 in the load mode.
    if (c.mode != LoadSlot) ui.Click(c.at);
    ui.ChooseSlot(0);
  }
}

TEST_F(PresetNameFieldTest, ALongNameIsShownWholeWhenSavedAndCutWhenLoaded) {
  const std::string name = "Warm drum bus, slow release and a little more air.";
  ASSERT_EQ(name.size(), 50u);
  SaveAs(6, name);
  EXPECT_EQ(ui.Label(), name);
  ui.ClickAndWait(kNameButton);
  EXPECT_EQ(ui.MenuItemText(6), "- User: " + name) << "the menu lists it whole";
  ui.ChooseFromMenu(6);
  EXPECT_EQ(ui.Label(), name.substr(0, 38));
}

// Mended: a save that was not written used to show the typed name as if it had been.
TEST_F(PresetNameFieldTest, ASaveThatCannotBeWrittenSaysSoAndWritesNothing) {
  // A file where the maker's folder must be: no folder can be made below it, whoever runs the test.
  const fs::path blocker = testing_support::PrivateDataHome() / "Tellmarsh";
  std::ofstream(blocker, std::ios::binary) << "x";
  SaveAs(7, "Drums");
  EXPECT_EQ(ui.Label(), PresetNotSavedText);
  EXPECT_EQ(ui.Field(), nullptr);
  EXPECT_FALSE(ui.editor->TextEntryOpen());
  EXPECT_TRUE(fs::is_regular_file(blocker));
  EXPECT_EQ(fs::file_size(blocker), 1u);
  EXPECT_EQ(ui.CurrentSlot(), 0);
}

#ifndef _WIN32
// Mended: a write that failed part-way used to leave the slot's earlier file cut short. A limit on the size of
// the files this process writes makes the save fail after its first bytes.
TEST_F(PresetNameFieldTest, ASaveThatFailsPartWayKeepsTheEarlierFile) {
  const std::string earlier = R"({"Params":{"31":10},"PresetName":"Old"})";
  PutSlotFile(7, earlier);
  OpenFieldFor(7);
  OpenEntry();
  ui.Type("New");

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64;  // the earlier file fits, the new one (about 1 KB) does not
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ui.Press(platform::kVK_RETURN);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(ui.Label(), PresetNotSavedText);
  EXPECT_EQ(ui.Field(), nullptr);
  EXPECT_EQ(SlotFileBytes(7), earlier);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PresetFolder())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"7 User Preset.json"}) << "nothing left behind";
}
#endif

// Mended: a name that is not UTF-8 (which the editor's text entry never delivers) is saved, and shown, with
// its invalid bytes replaced.
TEST_F(PresetNameFieldTest, ANameThatIsNotUtf8IsSavedWithReplacementCharacters) {
  OpenFieldFor(7);
  // Delivered as the editor delivers an entered text, which lets the field remove itself.
  ui.editor->ForControlInGroup("savePreset", [](platform::IControl& field) {
    field.OnTextEntered(
        "Dr\xFF"
        "ms",
        0);
  });
  EXPECT_EQ(UserPresetFile::ReadSlot(7).PresetName(),
            "Dr\xEF\xBF\xBD"
            "ms");
  EXPECT_EQ(ui.Label(),
            "Dr\xEF\xBF\xBD"
            "ms");
  EXPECT_EQ(ui.Field(), nullptr);
}

}  // namespace
}  // namespace oxlen::presettest
