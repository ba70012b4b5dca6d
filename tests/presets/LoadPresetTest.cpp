/*
 * Checks that choosing a slot through the name button's menu loads that slot's JSON file from a
 * fresh preset folder. Each test writes files with PutSlotFile before ChooseSlot, which opens the
 * menu and clicks the slot's item. It then reads the result through the fixture's Label, Value and
 * StoredValue. The label shows the preset name cut to 38 bytes without splitting a UTF-8
 * character. The file's numbers are applied on top of the slot's factory content. A file that is
 * not JSON loads the factory name and values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ParamIndex.h"
#include "tests/presets/PresetEditorFixture.h"

namespace oxlen::presettest {
namespace {

using LoadPresetTest = PresetEditorTest;

TEST_F(LoadPresetTest, TheNameButtonShowsTheNameCutTo38Bytes) {
  struct Case {
    const char* name;
    std::string presetName;
    std::string shown;
  };
  // Fifty different single-byte characters, so any prefix taken with substr is exactly that many
  // bytes and that many characters.
  const std::string fifty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  const std::string thirtyEight = fifty.substr(0, 38);
  const std::vector<Case> cases{
      {"50 bytes", fifty, thirtyEight},
      {"38 bytes", thirtyEight, thirtyEight},
      {"39 bytes", fifty.substr(0, 39), thirtyEight},
      {"format directives", "100%d %s %n%%", "100%d %s %n%%"},
      // A character is not cut in two: 37 bytes and a two-byte letter make 39, of which 37 are shown.
      {"two-byte letter across the limit", fifty.substr(0, 37) + "\xC3\xA9", fifty.substr(0, 37)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name goes between the JSON quotes unescaped; no case holds a quote or backslash, so
    // every file stays valid JSON.
    PutSlotFile(4, R"({"Params":{},"PresetName":")" + c.presetName + "\"}");
    ui.ChooseSlot(4);
    EXPECT_EQ(ui.CurrentSlot(), 4);
    EXPECT_EQ(ui.Label(), c.shown);
  }
}

TEST_F(LoadPresetTest, FileValuesAreStoredAsTheFileHasThem) {
  // Both the live value and slot 3's factory value are linked, so the left and right values below
  // are checked with linking on.
  ASSERT_EQ(ui.Value(LinkChannelControls), 1.0) << "linked, as the factory default is";
  ASSERT_EQ(ui.StoredValue(3, LinkChannelControls), 1.0);
  PutSlotFile(3, R"({"Params":{"0":0.7,"2":10,"10":20.5,"4":1000,"40":2.9,"41":-0.9,"26":1.5,"31":50,)"
                 R"("20":3,"21":1,"37":1,"44":1,"17":"80","27":null},"PresetName":"Hand made"})");
  ui.ChooseSlot(3);
  EXPECT_EQ(ui.Label(), "Hand made");
  EXPECT_EQ(ui.Value(Power), 0.0) << "0.7 truncated, not rounded";
  EXPECT_EQ(ui.Value(LSidechainInput), 2.0) << "2.9 truncated";
  EXPECT_EQ(ui.Value(RSidechainInput), 0.0) << "-0.9 truncated toward zero";
  EXPECT_EQ(ui.Value(LThreshold), 10.0);
  EXPECT_EQ(ui.Value(RThreshold), 20.5) << "left and right kept as stored although linked";
  EXPECT_EQ(ui.Value(LAttack), 40.0) << "kept inside the range";
  EXPECT_EQ(ui.Value(PluginScale), 1.5);
  EXPECT_EQ(ui.Value(DryBlend), 50.0);
  // The session's own settings never come from a preset; values that are not numbers are skipped.
  EXPECT_EQ(ui.Value(OverSampling), 0.0);
  EXPECT_EQ(ui.Value(Delta), 0.0);
  EXPECT_EQ(ui.Value(ComparisonSlot), 0.0);
  EXPECT_EQ(ui.Value(VariGain), ui.StoredValue(3, VariGain));
  EXPECT_EQ(ui.Value(NoiseAmount), ui.StoredValue(3, NoiseAmount));
}

TEST_F(LoadPresetTest, TheFileIsAppliedOnTopOfTheFactoryContent) {
  // The value set before loading proves the load recalled slot 9's factory value rather than
  // leaving the parameter as it was.
  ui.plugin->SetParameterValueFromHost(VariGain, 66.0);
  PutSlotFile(9, R"({"Params":{"31":25}})");
  ui.ChooseSlot(9);
  EXPECT_EQ(ui.Label(), "User Preset") << "a file without a name";
  EXPECT_EQ(ui.Value(DryBlend), 25.0);
  EXPECT_EQ(ui.Value(VariGain), ui.StoredValue(9, VariGain)) << "from the factory recall";
  EXPECT_NE(ui.Value(VariGain), 66.0);
}

// Mended: a slot file that is not JSON is a slot without a user preset, as at start-up.
TEST_F(LoadPresetTest, AFileThatIsNotJsonLoadsTheFactoryNameAndValues) {
  // A JSON text cut short, two objects in a row, bytes that are not UTF-8, and a bare word.
  const std::vector<std::string> texts{R"({"Params":{"31":12},"PresetName":"Cut)", "{} {}", "\xFF\xFE", "nada"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    PutSlotFile(8, text);
    // 12 is also the value the cut-off first text names for key 31, so a partly applied file would
    // fail the inequality check below.
    ui.plugin->SetParameterValueFromHost(DryBlend, 12.0);
    ui.ChooseSlot(8);
    EXPECT_EQ(ui.CurrentSlot(), 8);
    EXPECT_EQ(ui.Label(), "Drumbus - Crow Eats Dirth Tq");
    EXPECT_EQ(ui.Value(DryBlend), ui.StoredValue(8, DryBlend));
    EXPECT_NE(ui.Value(DryBlend), 12.0);
    EXPECT_EQ(SlotFileBytes(8), text) << "loading writes nothing";
  }
}

}  // namespace
}  // namespace oxlen::presettest
