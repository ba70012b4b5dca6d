#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "presets/UserPresetFiles.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;
using testing_support::PrivateDataHome;

fs::path PresetFolder() { return PrivateDataHome() / "Tellmarsh" / "Oxlen Presets"; }

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

class UserPresetWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }
  void TearDown() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }
};

// The text is written beside the file and then put in its place: nothing else stays in the folder.
TEST_F(UserPresetWriteTest, AWriteLeavesOnlyTheSlotFile) {
  ASSERT_TRUE(WriteTextFile(UserPresetPath(3), "first"));
  ASSERT_TRUE(WriteTextFile(UserPresetPath(3), "second"));
  EXPECT_EQ(FileBytes(PresetFolder() / "3 User Preset.json"), "second");
  EXPECT_EQ(FolderNames(PresetFolder()), std::vector<std::string>{"3 User Preset.json"});
}

#ifndef _WIN32
TEST_F(UserPresetWriteTest, ALinkedSlotFileIsReplacedWhereItLives) {
  const fs::path elsewhere = PrivateDataHome() / "Tellmarsh" / "synced";
  fs::create_directories(elsewhere);
  fs::create_directories(PresetFolder());
  std::ofstream(elsewhere / "mine.json", std::ios::binary) << "old";
  fs::create_symlink(elsewhere / "mine.json", PresetFolder() / "2 User Preset.json");

  ASSERT_TRUE(WriteTextFile(UserPresetPath(2), "new"));
  EXPECT_TRUE(fs::is_symlink(PresetFolder() / "2 User Preset.json")) << "the link stays";
  EXPECT_EQ(FileBytes(elsewhere / "mine.json"), "new");
  EXPECT_EQ(FolderNames(elsewhere), std::vector<std::string>{"mine.json"});
}
#endif

}  // namespace
}  // namespace oxlen
