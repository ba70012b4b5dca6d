#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/AppDataFolder.h"

namespace platform {
namespace {

// Under wine: the known folder is the local application-data folder of this user in the prefix, which the
// Linux side sees at $WINEPREFIX/drive_c/users/$USER/AppData/Local.
TEST(LocalAppDataFolderTest, IsThePrefixsLocalApplicationDataFolder) {
  const char* prefix = std::getenv("WINEPREFIX");
  const char* user = std::getenv("USER");
  if (prefix == nullptr || user == nullptr) GTEST_SKIP() << "not running under wine";
  const std::optional<std::string> folder = LocalAppDataFolder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(*folder, std::string("C:\\users\\") + user + "\\AppData\\Local");
  // A file made through the folder's text is the file in the prefix (wine's drive Z: is the Linux root).
  const std::filesystem::path inPrefix =
      std::filesystem::path(std::string("Z:") + prefix) / "drive_c" / "users" / user / "AppData" / "Local";
  const std::filesystem::path marker = FileSystemPath(*folder + "\\oxlen-folder-marker");
  std::ofstream(marker) << "x";
  EXPECT_TRUE(std::filesystem::exists(inPrefix / "oxlen-folder-marker")) << *folder << " " << inPrefix;
  std::filesystem::remove(marker);
}

TEST(FileSystemPathTest, NamesTheSameFileAsThePathText) {
  EXPECT_EQ(FileSystemPath("C:\\users\\me\\Tellmarsh\\Oxlen Presets\\5 User Preset.json"),
            std::filesystem::path(L"C:\\users\\me\\Tellmarsh\\Oxlen Presets\\5 User Preset.json"));
  EXPECT_EQ(FileSystemPath(""), std::filesystem::path());
}

TEST(NativeSeparatorsTest, BackslashesAreWindowsOwnSeparators) {
  EXPECT_EQ(NativeSeparators("\\Tellmarsh\\Oxlen Presets\\5 User Preset.json"),
            "\\Tellmarsh\\Oxlen Presets\\5 User Preset.json");
}

}  // namespace
}  // namespace platform
