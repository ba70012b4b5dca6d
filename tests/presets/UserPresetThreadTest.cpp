/*
 * Runs slot reading and path expansion on an editor thread while the main thread creates twenty
 * instances, each reading slot 0. This checks that the shared expansion cache gives every reader
 * the right folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/Oxlen.h"
#include "presets/UserPresetFile.h"
#include "presets/UserPresetFiles.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;

// A host creates instances (each reads slot 0) on one thread while an open editor lists the slots on another;
// the shared path cache must hold up.
TEST(UserPresetThreadTest, InstancesCreatedWhileAnEditorReadsPresets) {
  const fs::path folder = testing_support::PrivateDataHome() / "Tellmarsh" / "Oxlen Presets";
  fs::create_directories(folder);
  std::ofstream(folder / "0 User Preset.json", std::ios::binary) << R"({"Params":{"31":42},"PresetName":"Home"})";

  // started makes creation wait until the editor thread is inside its loop, so the two overlap;
  // done ends the loop after the last instance.
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  // Only the editor thread touches names until the join, so the vector needs no lock.
  std::vector<std::string> names;
  std::thread editor([&] {
    do {
      started.store(true);
      for (int slot = 0; slot < PresetSlotCount; ++slot) {
        const UserPresetFile file = UserPresetFile::ReadSlot(slot);
        if (file.HoldsPreset()) names.push_back(file.PresetName());
      }
      // names.size() % 7 yields up to seven distinct paths, so the cache gains entries while the
      // instances read from it.
      ExpandAppDataPath("%localappdata%\\thread test " + std::to_string(names.size() % 7));
    } while (!done.load());
  });
  while (!started.load()) std::this_thread::yield();
  std::vector<std::unique_ptr<Oxlen>> created;
  for (int i = 0; i < 20; ++i) created.emplace_back(CreatePluginInstance(platform::InstanceInfo{}));
  done.store(true);
  editor.join();

  // Every instance took DryBlend 42 from slot 0, and every name that was read must be Home.
  for (const auto& plugin : created) EXPECT_EQ(plugin->ParamAt(DryBlend)->Value(), 42.0);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) EXPECT_EQ(name, "Home");
}

}  // namespace
}  // namespace oxlen
