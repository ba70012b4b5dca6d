/*
 * Checks how a new Oxlen instance takes slot 0's user preset file as its starting state. Each test
 * clears the Tellmarsh folder under the private data home and writes slot 0's file. It then
 * creates an instance, or calls LoadStartupUserPreset or LoadEditorScaleFromSlot0 directly.
 * Applied values are snapped to steps and kept inside their ranges, and session settings are
 * skipped. A file that is not a usable preset keeps every default, as does an instance that has
 * already left its defaults or sits on another slot. The editor scale alone is read again later,
 * and that refreshes every control of an open editor.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/graphics/IGraphics.h"
#include "plugin/Oxlen.h"
#include "presets/UserPresetFiles.h"
#include "tests/support/PrivateDataHome.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace oxlen {
namespace {

namespace fs = std::filesystem;
using testing_support::PrivateDataHome;

class StartupPresetTest : public ::testing::Test {
 protected:
  // Clearing both before and after keeps a file left by one test from becoming the next instance's
  // startup preset.
  void SetUp() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }
  void TearDown() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }

  // Slot 0's file is the one a new instance reads while it is being created.
  static fs::path SlotZeroFile() { return PrivateDataHome() / "Tellmarsh" / "Oxlen Presets" / "0 User Preset.json"; }

  static void PutSlotZeroFile(const std::string& text) {
    fs::create_directories(SlotZeroFile().parent_path());
    // Binary mode and truncation write the text byte for byte and drop any longer text left by an
    // earlier call; the loop over several texts below relies on this.
    std::ofstream(SlotZeroFile(), std::ios::binary | std::ios::trunc) << text;
  }

  // Compares each parameter with its own default and names the index on failure, so one check
  // covers every parameter.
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
  // Power is stepped: 0.7 lies nearer 1 than 0, so it becomes 1, while 0.4 in the next test
  // becomes 0.
  EXPECT_EQ(plugin->ParamAt(Power)->Value(), 1.0) << "0.7 snaps to the nearest step";
  EXPECT_EQ(plugin->ParamAt(LThreshold)->Value(), 12.3);
  // Key 4 asks for 1000, and the value is clamped to the top of the range, which this test expects
  // to be 40.
  EXPECT_EQ(plugin->ParamAt(LAttack)->Value(), 40.0) << "kept inside the range";
  EXPECT_EQ(plugin->ParamAt(PluginScale)->Value(), 1.5);
  EXPECT_EQ(plugin->ParamAt(DryBlend)->Value(), 50.0);
  // Key 40 holds 2.5, which becomes 3 rather than the even 2.
  EXPECT_EQ(plugin->ParamAt(LSidechainInput)->Value(), 3.0) << "halves round away from zero";
  // These three stay at 0 although the file asks for 3, 1 and 1.
  EXPECT_EQ(plugin->ParamAt(OverSampling)->Value(), 0.0);
  EXPECT_EQ(plugin->ParamAt(Delta)->Value(), 0.0);
  EXPECT_EQ(plugin->ParamAt(ComparisonSlot)->Value(), 0.0);
  // Setting LThreshold to 12.3 from key 2 leaves RThreshold at its default of 0.
  EXPECT_EQ(plugin->ParamAt(RThreshold)->Value(), 0.0) << "linked controls are not mirrored";
  // A guard of 0 follows a successful load; the blocked value appears only when a parameter moved
  // first.
  EXPECT_EQ(plugin->startupPresetGuard, 0);
}

TEST_F(StartupPresetTest, PowerBelowHalfSnapsToOff) {
  PutSlotZeroFile(R"({"Params":{"0":0.4}})");
  Oxlen plugin{platform::InstanceInfo{}};
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 0.0);
}

TEST_F(StartupPresetTest, NotAppliedOnceAParameterLeftItsDefault) {
  Oxlen plugin{platform::InstanceInfo{}};
  // Moving one parameter before the load marks the instance as edited, so the file is refused and
  // the guard is set.
  plugin.StoreParamValue(RWetGain, -1.0);
  PutSlotZeroFile(kUserDefault);
  plugin.LoadStartupUserPreset(DefaultPresetSlot);
  EXPECT_EQ(plugin.startupPresetGuard, StartupPresetBlocked);
  // Both keep their defaults, although the file would set 12.3 and 50.
  EXPECT_EQ(plugin.ParamAt(LThreshold)->Value(), 0.0);
  EXPECT_EQ(plugin.ParamAt(DryBlend)->Value(), 100.0);
  EXPECT_EQ(plugin.ParamAt(RWetGain)->Value(), -1.0);
}

TEST_F(StartupPresetTest, NotAppliedWhenAnotherSlotIsCurrent) {
  Oxlen plugin{platform::InstanceInfo{}};
  // A current slot other than the default one stops the load without setting the guard.
  plugin.activePresetIndex = 3;
  PutSlotZeroFile(kUserDefault);
  plugin.LoadStartupUserPreset(DefaultPresetSlot);
  EXPECT_EQ(plugin.startupPresetGuard, 0);
  ExpectAllDefaults(plugin);
}

TEST_F(StartupPresetTest, FilesWithoutAUsablePresetLeaveTheDefaults) {
  // In order: the empty-slot marker, an empty file, JSON cut short, a valid value followed by more
  // text, and bytes that are not JSON; each must read as no preset.
  const char* const texts[] = {"nada", "", R"({"Params":{"0":0,)", "{\"Params\":{\"31\":5}} trailing", "\xFF\xFE{"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    PutSlotZeroFile(text);
    std::unique_ptr<Oxlen> plugin;
    // Creation must neither throw nor return null for any of these texts.
    ASSERT_NO_THROW(plugin.reset(CreatePluginInstance(platform::InstanceInfo{})));
    ASSERT_NE(plugin, nullptr);
    ExpectAllDefaults(*plugin);
    EXPECT_EQ(plugin->startupPresetGuard, 0);
  }
}

// Creates an instance on a thread of its own. The bound guards against a hang and measures nothing: when it
// passes, a writer opens and closes a pipe in slot 0's place, which ends a read blocked on it.
std::unique_ptr<Oxlen> CreateUnlessItHangs(const fs::path& slotZeroFile) {
  // A packaged task runs creation on its own thread, so the main thread can wait on it with a
  // bound.
  std::packaged_task<Oxlen*()> create([] { return CreatePluginInstance(platform::InstanceInfo{}); });
  std::future<Oxlen*> created = create.get_future();
  std::thread creator(std::move(create));
  // Ready means CreatePluginInstance returned; a timeout leaves the creator thread still running.
  const bool returned = created.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
#ifndef _WIN32
  if (!returned) {
    // With O_NONBLOCK, opening a pipe for writing fails at once when nothing has it open for
    // reading, so this call never blocks; a reader waiting in open is released by the close.
    const int writer = open(slotZeroFile.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
#else
  (void)slotZeroFile;
#endif
  // The thread is joined whether or not creation returned, so it never outlives this function.
  creator.join();
  EXPECT_TRUE(returned) << "creating the instance waited on slot 0's file";
  // The future is read only after the join, and the returned pointer takes ownership of the raw
  // instance.
  return std::unique_ptr<Oxlen>(created.get());
}

// Whatever stands in slot 0's place, creating an instance returns with the defaults unless it is a regular
// file of a preset's size.
TEST_F(StartupPresetTest, OnlyARegularFileWithinTheSizeLimitIsApplied) {
  // JSON followed by MaxUserPresetFileBytes spaces is still a valid preset, but its size exceeds
  // the limit by the length of the JSON text.
  const std::string padded = R"({"Params":{"31":42}})" + std::string(MaxUserPresetFileBytes, ' ');
  struct Case {
    const char* what;
    // Puts the case's entry at the path of slot 0's file.
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& file) { fs::create_directories(file); }},
      {"a preset padded past the size limit", [&](const fs::path&) { PutSlotZeroFile(padded); }},
#ifndef _WIN32
      {"a pipe", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, so the folder, file or pipe of the previous case is
    // gone.
    fs::remove_all(PrivateDataHome() / "Tellmarsh");
    fs::create_directories(SlotZeroFile().parent_path());
    // In the pipe case, a failing ASSERT_EQ returns only from the lambda.
    c.make(SlotZeroFile());
    const std::unique_ptr<Oxlen> plugin = CreateUnlessItHangs(SlotZeroFile());
    ASSERT_NE(plugin, nullptr);
    // The padded preset would set key 31 to 42, so a default DryBlend shows that it was refused.
    ExpectAllDefaults(*plugin);
  }
}

TEST_F(StartupPresetTest, EditorScaleComesFromSlotZeroOnly) {
  Oxlen plugin{platform::InstanceInfo{}};
  plugin.activePresetIndex = 7;
  // Another current slot and a moved parameter would each stop the startup load; the editor scale
  // is read regardless.
  plugin.StoreParamValue(LWetGain, 2.0);
  // Only key 26 is taken from this file: Power and DryBlend keep their values, although the file
  // sets them to 0 and 10.
  PutSlotZeroFile(R"({"Params":{"0":0,"26":3,"31":10}})");
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 2.0) << "kept inside 1 to 2";
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 1.0);
  EXPECT_EQ(plugin.ParamAt(DryBlend)->Value(), 100.0);

  // A string is no usable scale, so the 2 from before remains.
  PutSlotZeroFile(R"({"Params":{"26":"1.5"}})");
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 2.0) << "no usable value";
  // JSON cut short reads as no preset at all.
  PutSlotZeroFile(R"({"Params":{"26":1.25)");
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 2.0) << "not JSON";
}

TEST_F(StartupPresetTest, EditorScaleIsShownOnTheOpenEditor) {
  Oxlen plugin{platform::InstanceInfo{}};
  platform::IControl* scaleControl = nullptr;
  platform::IControl* wetControl = nullptr;
  // Both callbacks are set before OpenEditor, so the opened editor holds the two controls checked
  // below.
  plugin.editorFactory = [] { return std::make_unique<platform::IGraphics>(899, 500); };
  plugin.editorLayout = [&](platform::IGraphics& editor) {
    // AddEditorControl takes the unique_ptr, so these raw pointers belong to the editor and are
    // used only while it is open.
    scaleControl = editor.AddEditorControl(std::make_unique<platform::IControl>(PluginScale));
    wetControl = editor.AddEditorControl(std::make_unique<platform::IControl>(LWetGain));
  };
  ASSERT_NE(plugin.OpenEditor(), nullptr);
  // Controls show normalized values: the default scale of 1 is the bottom of its range from 1 to
  // 2.
  EXPECT_EQ(scaleControl->Value(), 0.0);

  // Key 1 is in the file too, but LWetGain gets 8 through StoreParamValue; the file supplies only
  // the scale.
  PutSlotZeroFile(R"({"Params":{"26":1.5,"1":8}})");
  plugin.StoreParamValue(LWetGain, 8.0);  // the top of its range, shown only by a refresh
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  // 1.5 in the range from 1 to 2 normalizes to (1.5 - 1) / (2 - 1) = 0.5.
  EXPECT_EQ(scaleControl->Value(), 0.5);
  EXPECT_EQ(wetControl->Value(), 1.0) << "every control is refreshed";

  PutSlotZeroFile(R"({"Params":{}})");
  // 8 showed as 1.0 and -16 shows as 0.0, so these are the two ends of LWetGain's range.
  plugin.StoreParamValue(LWetGain, -16.0);
  plugin.LoadEditorScaleFromSlot0(DefaultPresetSlot);
  EXPECT_EQ(wetControl->Value(), 0.0) << "refreshed also without a usable scale";
  plugin.CloseEditor();
}

}  // namespace
}  // namespace oxlen
