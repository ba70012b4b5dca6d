/*
 * Tests OpenWebPage, which should hand a launcher the address as a single unchanged argument and
 * skip empty or option-like addresses. The first fixture installs RecordLaunch for each test. On
 * systems other than Windows, a second fixture puts a script named xdg-open first on PATH. The
 * script writes its arguments to a file, and the tests read them back and check that no child
 * process is left over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/OpenWebPage.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#endif

namespace platform {
namespace {

// Each command given to RecordLaunch, in order; SetUp clears it so a test sees only its own
// launches.
std::vector<std::vector<std::string>> launched;

void RecordLaunch(const std::vector<std::string>& command) { launched.push_back(command); }

class WebPageLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launched.clear();
    // This expects that no launcher was set before, and TearDown expects RecordLaunch still set
    // when it clears it.
    EXPECT_EQ(SetWebPageLauncher(RecordLaunch), nullptr);
  }
  void TearDown() override { EXPECT_EQ(SetWebPageLauncher(nullptr), RecordLaunch); }
};

TEST_F(WebPageLauncherTest, TheAddressIsOneArgumentAsItIs) {
  // The address has spaces, quotes, $( ) and ;, all of which a shell would split or run. The
  // expected command keeps it whole.
  const std::string address = "https://example.com/a page?q=\"x\" 'y'&z=$(id); rm -rf x";
  OpenWebPage(address);
  ASSERT_EQ(launched.size(), 1u);
#ifdef _WIN32
  EXPECT_EQ(launched[0], std::vector<std::string>{address});
#else
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", address}));
#endif
}

// An address starting with '-' would reach the opener as an option.
TEST_F(WebPageLauncherTest, NothingIsOpenedForAnEmptyAddressOrOneAnOpenerWouldTakeForAnOption) {
  OpenWebPage("");
  OpenWebPage("--help");
  OpenWebPage("-x");
  EXPECT_TRUE(launched.empty());
}

#ifndef _WIN32

// Runs OpenWebPage with PATH leading to a folder of our own, where a stand-in xdg-open writes the arguments it
// was given, each followed by a NUL byte.
class FakeOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep runs apart, and remove_all clears anything left by an
    // earlier run with the same name.
    folder_ = std::filesystem::temp_directory_path() /
              ("oxlen-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  void InstallFakeOpener() {
    const auto script = folder_ / "xdg-open";
    // The script writes args.partial and then renames it, so args exists only once complete and is
    // never read half-written.
    std::ofstream(script) << "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "printf '%s\\0' \"$@\" > \"$dir/args.partial\"\n"
                             "mv \"$dir/args.partial\" \"$dir/args\"\n";
    ::chmod(script.c_str(), 0755);
  }
  // /usr/bin and /bin stay on PATH so the script's sh, dirname, printf and mv are found.
  void UseOnlyOurFolderAndTheSystem() { ::setenv("PATH", (folder_.string() + ":/usr/bin:/bin").c_str(), 1); }

  // The arguments the stand-in received, once it has written them (it runs detached from us).
  std::vector<std::string> ReceivedArguments() {
    const auto file = folder_ / "args";
    // This polls up to 3000 times at 10 ms, about 30 seconds. If args never appears, the list
    // comes back empty and the comparison fails.
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> arguments;
    std::string all = text.str();
    // Each argument ends in a NUL written by printf, so splitting at every NUL loses none.
    for (std::size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
      arguments.push_back(all.substr(start, end - start));
    }
    return arguments;
  }

  // OpenWebPage left no child of ours behind, finished or not.
  static void ExpectNoChildLeft() {
    errno = 0;
    // waitpid(-1, ..., WNOHANG) gives -1 with ECHILD only when this process has no children,
    // running or unreaped.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }

  std::filesystem::path folder_;
  std::string savedPath_;
};

TEST_F(FakeOpenerTest, AHostileAddressReachesTheOpenerAsOneArgumentUnchanged) {
  InstallFakeOpener();
  UseOnlyOurFolderAndTheSystem();
  // The marker file appears only if some shell ran a $( ) or backtick command from an address.
  const std::string marker = (folder_ / "ran").string();
  for (const std::string& address :
       {std::string("https://example.com/; rm -rf x"), "https://example.com/$(touch " + marker + ")",
        "https://example.com/`touch " + marker + "`", std::string("https://example.com/a b  c\td"),
        std::string("https://example.com/\"quoted\" 'single' \\back"), "x'; touch " + marker + "; '",
        std::string("https://example.com/|&<>*?[]{}~#!%\nnext")}) {
    SCOPED_TRACE(address);
    // Deleting the last address's file makes the wait see only this one's.
    std::filesystem::remove(folder_ / "args");
    OpenWebPage(address);
    ExpectNoChildLeft();
    EXPECT_EQ(ReceivedArguments(), std::vector<std::string>{address});
  }
  EXPECT_FALSE(std::filesystem::exists(marker));  // no shell ever read an address
}

TEST_F(FakeOpenerTest, WithoutAnOpenerNothingHappensAndNothingIsLeft) {
  ::setenv("PATH", folder_.c_str(), 1);  // an empty folder: no xdg-open anywhere
  OpenWebPage("https://example.com/");
  ExpectNoChildLeft();
}

#endif

}  // namespace
}  // namespace platform
