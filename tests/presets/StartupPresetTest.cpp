#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/Oxlen.h"
#include "platform/graphics/IGraphics.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;
using testing_support::PrivateDataHome;

class StartupPresetTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }
  void TearDown() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }

  static void PutSlotZeroFile(const std::string& text) {
    const fs::path folder = PrivateDataHome() / "Tellmarsh" / "Oxlen Presets";
    fs::create_directories(folder);
    std::ofstream(folder / "0 User Preset.json", std::ios::binary | std::ios::trunc) << text;
  }

  static void ExpectAllDefaults(Oxlen& plugin) {
    for (int i = 0; i < ParamCount; ++i) {
      EXPECT_EQ(plugin.ParamAt(i)->Value(), plugin.ParamAt(i)->Default()) << "parameter " << i;
    }
  }
};

// Keys 20, 21 and 37 ask for OverSampling 3, Delta on and slot B; they must be ignored.
constexpr const char* kUserDefault =
    R"({"Params":{"0":0.7,"2":12.3,"4":1000,"20":3,"21":1,"26":1.5,"31":50,"37":1,"40":2.5,"44":1},)"
    R"("PresetName":"Mine"})";

TEST_F(StartupPresetTest, NewObjectTakesTheUserDefault) {
  PutSlotZeroFile(kUserDefault);
  std::unique_ptr<Oxlen> plugin(CreatePluginInstance(platform::InstanceInfo{}));
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->ParamAt(Power)->Value(), 1.0) << "0.7 snaps to the nearest step";
  EXPECT_EQ(plugin->ParamAt(LThreshold)->Value(), 12.3);
  EXPECT_EQ(plugin->ParamAt(LAttack)->Value(), 40.0) << "kept inside the range";
  EXPECT_EQ(plugin->ParamAt(PluginScale)->Value(), 1.5);
  EXPECT_EQ(plugin->ParamAt(DryBlend)->Value(), 50.0);
  EXPECT_EQ(plugin->ParamAt(LSidechainInput)->Value(), 3.0) << "halves round away from zero";
  EXPECT_EQ(plugin->ParamAt(OverSampling)->Value(), 0.0);
  EXPECT_EQ(plugin->ParamAt(Delta)->Value(), 0.0);
  EXPECT_EQ(plugin->ParamAt(ComparisonSlot)->Value(), 0.0);
  EXPECT_EQ(plugin->ParamAt(RThreshold)->Value(), 0.0) << "linked controls are not mirrored";
  EXPECT_EQ(plugin->startupPresetGuard, 0);
}

TEST_F(StartupPresetTest, PowerBelowHalfSnapsToOff) {
  PutSlotZeroFile(R"({"Params":{"0":0.4}})");
  Oxlen plugin{platform::InstanceInfo{}};
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 0.0);
}

TEST_F(StartupPresetTest, NotAppliedOnceAParameterLeftItsDefault) {
  Oxlen plugin{platform::InstanceInfo{}};
  plugin.StoreParamValue(RWetGain, -1.0);
  PutSlotZeroFile(kUserDefault);
  plugin.LoadStartupUserPreset(DefaultPresetSlot);
  EXPECT_EQ(plugin.startupPresetGuard, StartupPresetBlocked);
  EXPECT_EQ(plugin.ParamAt(LThreshold)->Value(), 0.0);
  EXPECT_EQ(plugin.ParamAt(DryBlend)->Value(), 100.0);
  EXPECT_EQ(plugin.ParamAt(RWetGain)->Value(), -1.0);
}

TEST_F(StartupPresetTest, NotAppliedWhenAnotherSlotIsCurrent) {
  Oxlen plugin{platform::InstanceInfo{}};
  plugin.activePresetIndex = 3;
  PutSlotZeroFile(kUserDefault);
  plugin.LoadStartupUserPreset(DefaultPresetSlot);
  EXPECT_EQ(plugin.startupPresetGuard, 0);
  ExpectAllDefaults(plugin);
}

TEST_F(StartupPresetTest, FilesWithoutAUsablePresetLeaveTheDefaults) {
  const char* const texts[] = {"nada", "", R"({"Params":{"0":0,)", "{\"Params\":{\"31\":5}} trailing", "\xFF\xFE{"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    PutSlotZeroFile(text);
    std::unique_ptr<Oxlen> plugin;
    ASSERT_NO_THROW(plugin.reset(CreatePluginInstance(platform::InstanceInfo{})));
    ASSERT_NE(plugin, nullptr);
    ExpectAllDefaults(*plugin);
    EXPECT_EQ(plugin->startupPresetGuard, 0);
  }
}

TEST_F(StartupPresetTest, EditorScaleComesFromSlotZeroOnly) {
  Oxlen plugin{platform::InstanceInfo{}};
  plugin.activePresetIndex = 7;
  plugin.StoreParamValue(LWetGain, 2.0);
  PutSlotZeroFile(R"({"Params":{"0":0,"26":3,"31":10}})");
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 2.0) << "kept inside 1 to 2";
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 1.0);
  EXPECT_EQ(plugin.ParamAt(DryBlend)->Value(), 100.0);

  PutSlotZeroFile(R"({"Params":{"26":"1.5"}})");
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 2.0) << "no usable value";
  PutSlotZeroFile(R"({"Params":{"26":1.25)");
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 2.0) << "not JSON";
}

TEST_F(StartupPresetTest, EditorScaleIsShownOnTheOpenEditor) {
  Oxlen plugin{platform::InstanceInfo{}};
  platform::IControl* scaleControl = nullptr;
  platform::IControl* wetControl = nullptr;
  plugin.editorFactory = [] { return std::make_unique<platform::IGraphics>(899, 500); };
  plugin.editorLayout = [&](platform::IGraphics& editor) {
    scaleControl = editor.AddEditorControl(std::make_unique<platform::IControl>(PluginScale));
    wetControl = editor.AddEditorControl(std::make_unique<platform::IControl>(LWetGain));
  };
  ASSERT_NE(plugin.OpenEditor(), nullptr);
  EXPECT_EQ(scaleControl->Value(), 0.0);

  PutSlotZeroFile(R"({"Params":{"26":1.5,"1":8}})");
  plugin.StoreParamValue(LWetGain, 8.0);  // the top of its range, shown only by a refresh
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(scaleControl->Value(), 0.5);
  EXPECT_EQ(wetControl->Value(), 1.0) << "every control is refreshed";

  PutSlotZeroFile(R"({"Params":{}})");
  plugin.StoreParamValue(LWetGain, -16.0);
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(wetControl->Value(), 0.0) << "refreshed also without a usable scale";
  plugin.CloseEditor();
}

}  // namespace
}  // namespace oxlen
