/*
 * Gives each test process one user-data folder, chosen by a global GoogleTest environment before
 * the first test and read through PrivateDataHome afterwards. On Linux it is a fresh mkdtemp
 * folder under TMPDIR or /tmp, with XDG_DATA_HOME pointed at it, and the whole folder is removed
 * at the end; on Windows it is the local application-data folder, and only its Tellmarsh subfolder
 * is removed.
 */
#include "tests/support/PrivateDataHome.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "platform/AppDataFolder.h"

namespace oxlen::testing_support {
namespace {

// Stays empty until SetUp fills it, so a failed SetUp leaves an empty path and TearDown removes
// nothing.
std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

#ifdef _WIN32

// The user's local application-data folder, which is this process's own: the Windows tests run each program
// as a user of its own with an empty profile (cmake/wine-run.sh).
class PrivateDataHomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::optional<std::string> folder = platform::LocalAppDataFolder();
    ASSERT_TRUE(folder.has_value()) << "no local application-data folder";
    Folder() = platform::FileSystemPath(*folder);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!Folder().empty()) std::filesystem::remove_all(Folder() / "Tellmarsh", ignored);
  }
};

#else

class PrivateDataHomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is unset or not absolute falls back to /tmp; mkdtemp rewrites the six X's in
    // place, hence the mutable string.
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/oxlen-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot create a private data folder";
    Folder() = pattern;
    ASSERT_EQ(setenv("XDG_DATA_HOME", pattern.c_str(), 1), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!Folder().empty()) std::filesystem::remove_all(Folder(), ignored);
  }
};

#endif

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new PrivateDataHomeEnvironment);

}  // namespace

const std::filesystem::path& PrivateDataHome() { return Folder(); }

}  // namespace oxlen::testing_support
