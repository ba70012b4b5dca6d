/*
 * Checks the file layer under user presets. Slot paths begin with a %localappdata% token, and
 * ExpandAppDataPath turns that token into the private data folder and remembers the result.
 * ReadTextFile, WriteTextFile, WriteUserPresetFile and DeleteFileIfExists all work on the expanded
 * path. Reading gives the file's exact bytes, or the marker "nada" for anything that is not a
 * readable regular file within MaxUserPresetFileBytes. Writing reports false when it cannot write.
 * The fixture clears the Tellmarsh folder around each test, and tests outside it clean up after
 * themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "presets/UserPresetFiles.h"

#ifndef _WIN32
#include <stdlib.h>
#include <sys/resource.h>
#endif

#include "plugin/Oxlen.h"
#include "presets/UserPresetFile.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;
using testing_support::PrivateDataHome;

// The folder that slot paths expand to under the private data home.
fs::path PresetFolder() { return PrivateDataHome() / "Tellmarsh" / "Oxlen Presets"; }

// Reads through rdbuf so that every byte is kept, NUL and control bytes included, for comparison
// with what the code wrote.
std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Creates missing folders first and truncates, so a test can put exact bytes into any slot.
void PutFileBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class UserPresetFilesTest : public ::testing::Test {
 protected:
  // Each test starts without a Tellmarsh folder, which several tests assert or rely on.
  void SetUp() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }
  void TearDown() override { fs::remove_all(PrivateDataHome() / "Tellmarsh"); }
};

TEST(UserPresetPathTest, SlotsZeroToThirtyNineHaveAFileAndNoOtherNumberDoes) {
  // Paths are returned unexpanded, with the token and backslashes; the readers and writers expand
  // them.
  EXPECT_EQ(UserPresetPath(0), "%localappdata%\\Tellmarsh\\Oxlen Presets\\0 User Preset.json");
  EXPECT_EQ(UserPresetPath(39), "%localappdata%\\Tellmarsh\\Oxlen Presets\\39 User Preset.json");
  // 39 is the length of the prefix the paths above share, from the token through the last
  // backslash: 14 + 1 + 9 + 1 + 13 + 1.
  EXPECT_EQ(UserPresetFolder.size(), 39u);
  // Numbers outside 0 to 39 give an empty path, which the calls below refuse: reading gives "nada"
  // and writing gives false.
  EXPECT_EQ(UserPresetPath(40), "");
  EXPECT_EQ(UserPresetPath(-1), "");
  EXPECT_EQ(ReadTextFile(UserPresetPath(40)), "nada");
  EXPECT_FALSE(WriteTextFile(UserPresetPath(40), "{}"));
  // A negative slot fails even when the params value is null.
  EXPECT_FALSE(WriteUserPresetFile(-1, nullptr, "x"));
}

TEST(ExpandAppDataPathTest, ReplacesTheFirstTokenOnly) {
  const std::string home = PrivateDataHome().string();
  struct Case {
    std::string path;
    std::string expanded;
  };
#ifdef _WIN32
  const std::string separator = "\\";
#else
  const std::string separator = "/";  // our own backslashes only; the folder is taken as it is
#endif
  // The token must match exactly, in lower case with both percent signs, and only its first
  // occurrence is replaced, so the second token in the fourth case stays as text.
  const Case cases[] = {
      {"no token\\here.json", "no token\\here.json"},
      {"%localappdata%\\a.json", home + separator + "a.json"},
      {"%localappdata%\\b\\c\\", home + separator + "b" + separator + "c" + separator},
      {"x%localappdata%y%localappdata%", "x" + home + "y%localappdata%"},
      {"%LOCALAPPDATA%\\a.json", "%LOCALAPPDATA%\\a.json"},
      {"%localappdata", "%localappdata"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandAppDataPath(c.path), c.expanded) << c.path;
    // The second call is answered from the remembered expansion and must give the same text.
    EXPECT_EQ(ExpandAppDataPath(c.path), c.expanded) << c.path << " (remembered)";
    if (c.expanded.find("%localappdata%") == std::string::npos) {
      // Once no token is left, expanding the result again must return it unchanged.
      EXPECT_EQ(ExpandAppDataPath(c.expanded), c.expanded) << "expanding again changes nothing";
    }
  }
}

TEST_F(UserPresetFilesTest, SavedSlotFileHoldsExactlyTheCompactDocument) {
  Oxlen plugin{platform::InstanceInfo{}};
  // Values that differ from the defaults appear as stored: -3.7 under key 1 and 12.5 under key 2.
  plugin.StoreParamValue(LWetGain, -3.7);
  plugin.StoreParamValue(LThreshold, 12.5);
  // 0 for LSidechainInput appears as the integer 0 under key 40.
  plugin.StoreParamValue(LSidechainInput, 0);
  // Session settings that a preset never carries.
  plugin.StoreParamValue(OverSampling, 3);
  plugin.StoreParamValue(Delta, 1);
  plugin.StoreParamValue(ComparisonSlot, 1);
  // The write must create the whole folder chain itself.
  ASSERT_FALSE(fs::exists(PrivateDataHome() / "Tellmarsh"));

  // ParamsToJson builds the Params object from the instance and leaves out indices 20, 21 and 37,
  // which is why the expected text has no such keys.
  ASSERT_TRUE(WriteUserPresetFile(5, ParamsToJson(plugin), "Bass \xE2\x99\xAA"));

  // Keys in byte order, whole doubles with ".0", switches as integers, raw UTF-8, no newline at the end.
  const std::string expected =
      "{\"Params\":{\"0\":1,\"1\":-3.7,\"10\":0.0,\"11\":1,\"12\":20.0,\"13\":450.0,\"14\":150.0,\"15\":0.0,"
      "\"16\":1,\"17\":0.0,\"18\":0,\"19\":0,\"2\":12.5,\"22\":0.0,\"23\":1,\"24\":0.0,\"25\":0.0,\"26\":1.0,"
      "\"27\":0.3,\"28\":0,\"29\":1,\"3\":1,\"30\":1,\"31\":100.0,\"32\":0.0,\"33\":0,\"34\":0,\"35\":0,\"36\":0,"
      "\"38\":0,\"39\":0,\"4\":20.0,\"40\":0,\"41\":3,\"42\":0.0,\"43\":0.0,\"5\":450.0,\"6\":150.0,\"7\":0.0,"
      "\"8\":1,\"9\":0.0},\"PresetName\":\"Bass \xE2\x99\xAA\"}";
  // Byte order puts "10" before "2", so the keys run 0, 1, 10 to 19, 2, 22 and so on.
  EXPECT_EQ(FileBytes(PresetFolder() / "5 User Preset.json"), expected);
  // Reading through the unexpanded slot path reaches the same file.
  EXPECT_EQ(ReadTextFile(UserPresetPath(5)), expected);
}

TEST_F(UserPresetFilesTest, NameThatIsNotUtf8IsSavedWithReplacementCharacters) {
  // The name is split into two literals so that B is not read as a further hex digit of the \xFF
  // escape.
  ASSERT_TRUE(WriteUserPresetFile(7, nlohmann::json::object(),
                                  "A\xFF"
                                  "B"));
  // The invalid byte becomes the three UTF-8 bytes of the replacement character, and the rest of
  // the name is kept.
  EXPECT_EQ(FileBytes(PresetFolder() / "7 User Preset.json"),
            "{\"Params\":{},\"PresetName\":\"A\xEF\xBF\xBD"
            "B\"}");
}

TEST_F(UserPresetFilesTest, WriteReportsFalseWhenTheFileCannotBeWritten) {
  // A file named blocker stands where a folder is needed, and a folder with a .json name stands
  // where a file must go.
  PutFileBytes(PrivateDataHome() / "Tellmarsh" / "blocker", "x");
  fs::create_directories(PrivateDataHome() / "Tellmarsh" / "a folder.json");
  const std::string base = "%localappdata%\\Tellmarsh\\";
  EXPECT_FALSE(WriteTextFile(base + "blocker\\1 User Preset.json", "{}")) << "a file stands where a folder must";
  EXPECT_FALSE(WriteTextFile(base + "a folder.json", "{}")) << "a folder stands where the file must";
  // An empty path is refused as well.
  EXPECT_FALSE(WriteTextFile("", "{}"));
  // The failed write leaves the blocking file's bytes unchanged.
  EXPECT_EQ(FileBytes(PrivateDataHome() / "Tellmarsh" / "blocker"), "x");
}

TEST_F(UserPresetFilesTest, WriteReplacesTheWholeFile) {
  const std::string path = UserPresetPath(3);
  ASSERT_TRUE(WriteTextFile(path, "a much longer first text"));
  // Truncating on write means the shorter text keeps no tail of the longer one.
  ASSERT_TRUE(WriteTextFile(path, "short"));
  EXPECT_EQ(FileBytes(PresetFolder() / "3 User Preset.json"), "short");
}

TEST_F(UserPresetFilesTest, ReadGivesTheBytesOrNada) {
  EXPECT_EQ(ReadTextFile(UserPresetPath(2)), "nada") << "missing folder";
  // The length 7 is passed because the text holds a NUL that would otherwise end it; CR LF and the
  // 0x1A byte must come back untranslated.
  PutFileBytes(PresetFolder() / "2 User Preset.json", std::string("a\r\nb\0c\x1A", 7));
  EXPECT_EQ(ReadTextFile(UserPresetPath(2)), std::string("a\r\nb\0c\x1A", 7));
  PutFileBytes(PresetFolder() / "2 User Preset.json", "");
  // An empty file reads as "nada", the same as a missing one.
  EXPECT_EQ(ReadTextFile(UserPresetPath(2)), "nada") << "empty file";
  fs::create_directories(PresetFolder() / "4 User Preset.json");
  EXPECT_EQ(ReadTextFile(UserPresetPath(4)), "nada") << "a folder in the file's place";
}

TEST_F(UserPresetFilesTest, AFileOverTheSizeLimitIsNotRead) {
  // A valid preset padded with white space (which JSON allows) to exactly the limit, then one byte more.
  const std::string preset = R"({"Params":{"31":42},"PresetName":"Padded"})";
  // The padding fills the file to exactly MaxUserPresetFileBytes, so this checks that a file at
  // the limit is still accepted.
  const std::string atLimit = preset + std::string(MaxUserPresetFileBytes - preset.size(), ' ');
  PutFileBytes(PresetFolder() / "1 User Preset.json", atLimit);
  const std::string read = ReadTextFile(UserPresetPath(1));
  EXPECT_EQ(read.size(), MaxUserPresetFileBytes);
  EXPECT_TRUE(read == atLimit);
  // The padding is white space, which JSON allows, so the file at the limit still parses and gives
  // its name.
  EXPECT_EQ(UserPresetFile::ReadSlot(1).PresetName(), "Padded");

  // One byte over the limit is refused outright rather than read in part.
  PutFileBytes(PresetFolder() / "1 User Preset.json", atLimit + " ");
  EXPECT_EQ(ReadTextFile(UserPresetPath(1)), "nada");
  EXPECT_FALSE(UserPresetFile::ReadSlot(1).HoldsPreset());
}

#ifndef _WIN32
// ru_maxrss is the process's peak resident size, a high-water mark, so a difference shows only
// growth beyond every earlier peak.
long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(UserPresetFilesTest, ALinkIsFollowedToARegularFileOnly) {
  fs::create_directories(PresetFolder());
  PutFileBytes(PrivateDataHome() / "elsewhere.json", R"({"PresetName":"Linked"})");
  // Reading follows the link to a regular file outside the preset folder.
  fs::create_symlink(PrivateDataHome() / "elsewhere.json", PresetFolder() / "1 User Preset.json");
  EXPECT_EQ(UserPresetFile::ReadSlot(1).PresetName(), "Linked");

  // The link points at a file that is never created.
  fs::create_symlink(PresetFolder() / "gone.json", PresetFolder() / "2 User Preset.json");
  EXPECT_EQ(ReadTextFile(UserPresetPath(2)), "nada") << "a dangling link";

  // An endless device: reading it would fill memory until allocation fails.
  fs::create_symlink("/dev/zero", PresetFolder() / "3 User Preset.json");
  const long peakBefore = PeakResidentKiB();
  EXPECT_EQ(ReadTextFile(UserPresetPath(3)), "nada");
  // 64 * 1024 KiB allows at most 64 MiB of growth, so the device must be refused rather than read
  // until memory runs out.
  EXPECT_LT(PeakResidentKiB() - peakBefore, 64 * 1024) << "KiB taken while looking at the device";
  // The link target lies outside the Tellmarsh folder that TearDown removes, so it is deleted
  // here.
  fs::remove(PrivateDataHome() / "elsewhere.json");
}
#endif

#ifndef _WIN32
// A backslash is an ordinary character of a folder name here: only our own part of a path separates folders
// with it. A path's expansion is remembered for the life of the process, so a fresh one reads and saves.
TEST(UserPresetFolderTest, BackslashInTheDataFolderIsPartOfItsName) {
  // The threadsafe style runs the statement in a freshly started copy of the test program, so its
  // setenv and remembered expansions start empty and reach no other test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The folder whose name contains a backslash, and beside it the two nested folders the backslash
  // would make if it separated folders.
  const fs::path dataHome = PrivateDataHome() / "back\\slash";
  const fs::path split = PrivateDataHome() / "back" / "slash";
  // Each folder gets a slot 0 file with a different name, so the output shows which one was read.
  PutFileBytes(dataHome / "Tellmarsh" / "Oxlen Presets" / "0 User Preset.json", R"({"PresetName":"In the folder"})");
  PutFileBytes(split / "Tellmarsh" / "Oxlen Presets" / "0 User Preset.json", R"({"PresetName":"Split"})");
  // The pattern is matched against what the child writes to stderr, which covers both the read and
  // the save.
  EXPECT_EXIT(
      {
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        const UserPresetFile file = UserPresetFile::ReadSlot(0);
        std::fprintf(stderr, "read: %s\n", file.HoldsPreset() ? file.PresetName().c_str() : "nothing");
        WriteUserPresetFile(1, nlohmann::json::object(), "Saved");
        const bool inFolder = fs::exists(dataHome / "Tellmarsh" / "Oxlen Presets" / "1 User Preset.json") &&
                              !fs::exists(split / "Tellmarsh" / "Oxlen Presets" / "1 User Preset.json");
        std::fprintf(stderr, "saved: %s\n", inFolder ? "in the folder" : "elsewhere");
        // The environment that tidies the data folder does not run in this process.
        std::error_code ignored;
        fs::remove_all(PrivateDataHome(), ignored);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "read: In the folder\nsaved: in the folder\n");
}
#endif

TEST_F(UserPresetFilesTest, DeleteRemovesOnlyAFileThatIsThere) {
  // Each call returns true only when it actually removed a file.
  EXPECT_FALSE(DeleteFileIfExists(UserPresetPath(9))) << "no folder";
  PutFileBytes(PresetFolder() / "8 User Preset.json", "{}");
  EXPECT_FALSE(DeleteFileIfExists(UserPresetPath(9))) << "folder, no file";
  // Deleting another slot's file leaves this one in place.
  EXPECT_TRUE(fs::exists(PresetFolder() / "8 User Preset.json"));
  EXPECT_TRUE(DeleteFileIfExists(UserPresetPath(8)));
  EXPECT_FALSE(fs::exists(PresetFolder() / "8 User Preset.json"));
  // A second delete of the same file finds nothing and returns false.
  EXPECT_FALSE(DeleteFileIfExists(UserPresetPath(8)));
}

}  // namespace
}  // namespace oxlen
