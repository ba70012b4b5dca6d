/*
 * Tests the folder and path helpers. LocalAppDataFolder uses an absolute XDG_DATA_HOME, falls back
 * to HOME plus .local/share, and gives no folder without a usable HOME. FileSystemPath keeps a
 * backslash inside a name, while NativeSeparators turns backslashes into slashes. ScopedEnv sets
 * each case's variables and puts back the old ones afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/AppDataFolder.h"

namespace platform {
namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Remembers any earlier value so that the destructor can put it back. A variable that was
    // unset stays without a value.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  // Restores the earlier value, or unsets the variable if it had none.
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LocalAppDataFolderTest, DataHomeThenHomeFolder) {
  struct Case {
    const char* dataHome;
    const char* home;
    std::optional<std::string> folder;
  };
  // An unset, empty or relative XDG_DATA_HOME falls back to HOME. An unset or empty HOME gives
  // std::nullopt.
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me"},      {nullptr, "/home/me", "/home/me/.local/share"},
      {"", "/home/me", "/home/me/.local/share"}, {"relative/data", "/home/me", "/home/me/.local/share"},
      {nullptr, nullptr, std::nullopt},          {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both guards end with each pass of the loop, HOME first, so no case sees the previous case's
    // variables.
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(LocalAppDataFolder(), c.folder)
        << (c.dataHome ? c.dataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(FileSystemPathTest, ABackslashIsPartOfAName) {
  EXPECT_EQ(FileSystemPath("/data/back\\slash/Tellmarsh/5 User Preset.json"),
            std::filesystem::path("/data/back\\slash") / "Tellmarsh" / "5 User Preset.json");
  EXPECT_EQ(FileSystemPath("/data/back\\slash").filename(), std::filesystem::path("back\\slash"));
  EXPECT_EQ(FileSystemPath(""), std::filesystem::path());
}

TEST(NativeSeparatorsTest, OurBackslashesSeparateFolders) {
  EXPECT_EQ(NativeSeparators("\\Tellmarsh\\Oxlen Presets\\5 User Preset.json"),
            "/Tellmarsh/Oxlen Presets/5 User Preset.json");
  EXPECT_EQ(NativeSeparators("no separator"), "no separator");
  EXPECT_EQ(NativeSeparators(""), "");
}

}  // namespace
}  // namespace platform
