/*
 * Checks the file that is written beside its target under a temporary name and only takes the
 * target's place on commit. Each test runs in its own empty folder, which is removed afterwards.
 * Tests compare bytes and the sorted folder listing to check four things: a target changes only on
 * a successful commit, temporary files vanish on commit, discard, destruction or failure, two
 * writers of one target never share a temporary name, and long target names still produce a
 * temporary name of at most 255 units.
 */
#include "platform/PendingFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the bytes compared are exactly what was written, with no line-end
// translation.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class PendingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the running test, so tests never see each other's files.
    folder_ = fs::temp_directory_path() / (std::string("oxlen-pending-") + info->name());
    // Clears anything a previous run left behind before the folder is made afresh.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Sorted.
  std::vector<fs::path> Names() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
    // Sorting makes the listing independent of directory iteration order, so it can be compared
    // with a fixed vector.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(PendingFileTest, TwoWritersOfOneFileEachWriteTheirOwnAndTheLastCommitStands) {
  const fs::path target = folder_ / "3 User Preset.json";
  std::ofstream(target, std::ios::binary) << "earlier";
  std::error_code error;
  PendingFile first = PendingFile::Beside(target, error);
  ASSERT_TRUE(first.HoldsFile()) << error.message();
  PendingFile second = PendingFile::Beside(target, error);
  ASSERT_TRUE(second.HoldsFile()) << error.message();
  // Two pending writes of the same target get different temporary names, so neither overwrites the
  // other's bytes.
  EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
  for (const PendingFile* file : {&first, &second}) {
    EXPECT_EQ(file->TemporaryPath().parent_path(), folder_);
    // An rfind at position 0 is a starts-with test: each temporary name begins with the target's
    // own file name.
    EXPECT_EQ(file->TemporaryPath().filename().native().rfind(target.filename().native(), 0), 0u)
        << file->TemporaryPath();
  }

  ASSERT_TRUE(first.Write("a much longer first text", error)) << error.message();
  ASSERT_TRUE(second.Write("second", error)) << error.message();
  // Both writes went only to the temporary files, so the old content is still in place.
  EXPECT_EQ(FileBytes(target), "earlier") << "nothing is in place before a commit";
  ASSERT_TRUE(second.Commit(error)) << error.message();
  EXPECT_EQ(FileBytes(target), "second");
  // The writer that started first commits last, and its text wins. Because its text is longer than
  // the text it replaces, this also shows no bytes of "second" are left over.
  ASSERT_TRUE(first.Commit(error)) << error.message();
  EXPECT_EQ(FileBytes(target), "a much longer first text");
  EXPECT_FALSE(first.HoldsFile());
  // After both commits only the target remains, so neither temporary file is left in the folder.
  EXPECT_EQ(Names(), std::vector<fs::path>{"3 User Preset.json"});
}

TEST_F(PendingFileTest, AFileNeverCommittedLeavesNothing) {
  const fs::path target = folder_ / "out.wav";
  std::ofstream(target, std::ios::binary) << "earlier";
  std::error_code error;
  {
    PendingFile dropped = PendingFile::Beside(target, error);
    ASSERT_TRUE(dropped.Write("new", error));
    // The move hands the temporary file to the new object. The moved-from object holds nothing.
    PendingFile moved = std::move(dropped);
    EXPECT_FALSE(dropped.HoldsFile());
    // Two entries are present: the target and the one temporary file. The temporary file is
    // removed when the moved-to object goes out of scope uncommitted.
    EXPECT_EQ(Names().size(), 2u);
  }
  PendingFile discarded = PendingFile::Beside(target, error);
  // Discard removes the temporary file without touching the target.
  discarded.Discard();
  EXPECT_FALSE(discarded.HoldsFile());
  EXPECT_EQ(Names(), std::vector<fs::path>{"out.wav"});
  EXPECT_EQ(FileBytes(target), "earlier");
}

TEST_F(PendingFileTest, AFailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
  std::error_code error;
  fs::create_directory(folder_ / "a folder");
  // A directory as target is refused before any file is made, and the error is set to
  // is_a_directory.
  EXPECT_FALSE(PendingFile::Beside(folder_ / "a folder", error).HoldsFile());
  EXPECT_EQ(error, std::errc::is_a_directory);
  // A target whose parent folder does not exist fails with some error set.
  EXPECT_FALSE(PendingFile::Beside(folder_ / "missing" / "file", error).HoldsFile());
  EXPECT_TRUE(error);
  // The one-call replace fails the same way for a directory target and leaves no temporary file
  // behind.
  EXPECT_FALSE(ReplaceFileWith(folder_ / "a folder", "x", error));
  EXPECT_EQ(Names(), std::vector<fs::path>{"a folder"});

  // A folder put in the target's place while the file was written: the rename is refused.
  PendingFile late = PendingFile::Beside(folder_ / "late", error);
  ASSERT_TRUE(late.Write("x", error));
  fs::create_directory(folder_ / "late");
  // The rename onto a directory fails, and the temporary file is removed with it. The listing
  // shows only the two folders, and the new folder stays empty.
  EXPECT_FALSE(late.Commit(error));
  EXPECT_TRUE(error);
  EXPECT_FALSE(late.HoldsFile());
  EXPECT_EQ(Names(), (std::vector<fs::path>{"a folder", "late"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "late"));
}

// The temporary name must still be a name the system takes: a long target name is cut, never in the middle of
// a character.
TEST_F(PendingFileTest, ALongNameIsCutToFitAtACharacter) {
  std::error_code error;
#ifdef _WIN32
  // Wine keeps names as UTF-8 in a Linux folder, where a name of 255 UTF-16 units outside ASCII does not fit:
  // there only the length is checked.
  const fs::path::string_type character = L"b";
  const fs::path::string_type letter = L"a";
#else
  const fs::path::string_type character = "\xF0\x9D\x84\x9E";  // four UTF-8 bytes
  const fs::path::string_type letter = "a";
#endif
  // Leads of 0 to 3 single letters shift where the four-byte characters start. The 255-unit limit
  // therefore falls at each possible offset inside a character. For example, lead 0 gives 63
  // characters (252 bytes), and lead 3 gives 3 + 252 = 255 bytes.
  for (std::size_t lead = 0; lead < 4; ++lead) {
    fs::path::string_type name;
    for (std::size_t i = 0; i < lead; ++i) name += letter;
    while (name.size() + character.size() <= 255) name += character;
    SCOPED_TRACE(name.size());
    const fs::path target = folder_ / name;
    PendingFile file = PendingFile::Beside(target, error);
    ASSERT_TRUE(file.HoldsFile()) << error.message();
    const fs::path::string_type written = file.TemporaryPath().filename().native();
    EXPECT_LE(written.size(), 255u);
    // The ".partial-" marker starts the added suffix, so everything before it is the kept part of
    // the target's name.
    const std::size_t cut = written.find(fs::path(".partial-").native());
    ASSERT_NE(cut, fs::path::string_type::npos) << file.TemporaryPath();
    EXPECT_EQ(name.compare(0, cut, written, 0, cut), 0) << "the kept part is the name's start";
    // Counting from the end of the lead letters, the kept length must be a whole number of
    // characters. For example, with lead 1, a cut at 1 + 4k passes and a cut at 1 + 4k + 2 fails.
    EXPECT_EQ((cut - lead) % character.size(), 0u) << "cut inside a character";
    ASSERT_TRUE(file.Write("x", error));
    ASSERT_TRUE(file.Commit(error)) << error.message();
    EXPECT_EQ(FileBytes(target), "x");
    fs::remove(target);
  }
  // Every target was removed after its check, and no temporary file survived a commit.
  EXPECT_TRUE(Names().empty());
}

}  // namespace
}  // namespace platform
