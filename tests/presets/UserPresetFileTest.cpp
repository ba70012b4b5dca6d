/*
 * Checks UserPresetFile, which parses a slot's text into three answers: whether it holds a preset,
 * its name with "User Preset" as fallback, and an optional value per parameter index. A text
 * counts as a preset only if it is JSON as a whole. Values are taken only from numbers stored
 * under keys written as plain decimal indices. Other tests cover reading slots from disk, writing
 * a document that reads back the same, truncation to int32 and which indices a preset keeps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/ParamIndex.h"
#include "presets/UserPresetFile.h"
#include "presets/UserPresetFiles.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;
using testing_support::PrivateDataHome;

// One input text, with the expected HoldsPreset result, the expected name and the value (or none)
// expected at each listed index.
struct ReadingCase {
  const char* what;
  std::string text;
  bool holdsPreset;
  std::string name;
  std::vector<std::pair<int, std::optional<double>>> values;
};

TEST(UserPresetFileTest, ReadingRules) {
  // An empty optional stands for an index with no usable value.
  const std::optional<double> none;
  const ReadingCase cases[] = {
      {"empty slot", "nada", false, "User Preset", {{0, none}}},
      {"plain", R"({"Params":{"0":0,"31":50.5},"PresetName":"Drums"})", true, "Drums", {{0, 0.0}, {31, 50.5}}},
      {"name missing, integer for a double", R"({"Params":{"31":50}})", true, "User Preset", {{31, 50.0}}},
      {"name null", R"({"Params":{"31":7},"PresetName":null})", true, "User Preset", {{31, 7.0}}},
      {"name a number", R"({"Params":{"31":7},"PresetName":12})", true, "User Preset", {{31, 7.0}}},
      {"values of other types",
       R"({"Params":{"0":true,"1":"5","2":null,"3":[1],"4":{"a":1},"5":-2e-3},"PresetName":"X"})",
       true,
       "X",
       {{0, none}, {1, none}, {2, none}, {3, none}, {4, none}, {5, -0.002}}},
      {"unsigned and negative integers",
       R"({"Params":{"6":18446744073709551615,"7":-12}})",
       true,
       "User Preset",
       {{6, 18446744073709551615.0}, {7, -12.0}}},
      {"Params not an object", R"({"Params":[1,2],"PresetName":"Y"})", true, "Y", {{0, none}, {1, none}}},
      {"document not an object", "[1,2]", true, "User Preset", {{0, none}}},
      {"white space around the value", " \r\n\t{\"PresetName\":\"Z\"}\n ", true, "Z", {{0, none}}},
      {"keys that are not indices",
       R"({"Params":{"00":1,"+1":2,"1.0":3}})",
       true,
       "User Preset",
       {{0, none}, {1, none}}},
      // A text that is not JSON as a whole reads as an empty slot.
      {"cut short", R"({"Params":{"0":0)", false, "User Preset", {{0, none}}},
      {"comment", "{\"PresetName\":\"C\"} // note", false, "User Preset", {}},
      {"something after the value", R"({"PresetName":"C"} {})", false, "User Preset", {}},
      {"number too large", R"({"Params":{"31":1e999}})", false, "User Preset", {{31, none}}},
      {"nada with more", "nada ", false, "User Preset", {}},
      {"empty text", "", false, "User Preset", {}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader is built straight from text, with no file involved.
    const UserPresetFile file(c.text);
    EXPECT_EQ(file.HoldsPreset(), c.holdsPreset);
    EXPECT_EQ(file.PresetName(), c.name);
    // Only the listed indices are checked; an empty list checks just the name and HoldsPreset.
    for (const auto& [index, value] : c.values) EXPECT_EQ(file.ParamValue(index), value) << "index " << index;
  }
}

TEST(UserPresetFileTest, SlotFileReadFromDisk) {
  // The folder where ReadSlot looks for slot files under the private data home.
  const fs::path folder = PrivateDataHome() / "Tellmarsh" / "Oxlen Presets";
  fs::create_directories(folder);
  std::ofstream(folder / "11 User Preset.json", std::ios::binary) << R"({"Params":{"2":3.5},"PresetName":"Pad"})";
  std::ofstream(folder / "12 User Preset.json", std::ios::binary) << "nada";
  // The stream is opened and closed without writing, which leaves slot 13 with an empty file.
  std::ofstream(folder / "13 User Preset.json", std::ios::binary);

  const UserPresetFile pad = UserPresetFile::ReadSlot(11);
  EXPECT_TRUE(pad.HoldsPreset());
  EXPECT_EQ(pad.PresetName(), "Pad");
  // Values come back by index, so key 2 in the file is read as LThreshold.
  EXPECT_EQ(pad.ParamValue(LThreshold), 3.5);
  EXPECT_FALSE(UserPresetFile::ReadSlot(12).HoldsPreset()) << "a file of exactly nada";
  EXPECT_FALSE(UserPresetFile::ReadSlot(13).HoldsPreset()) << "an empty file";
  EXPECT_FALSE(UserPresetFile::ReadSlot(14).HoldsPreset()) << "no file";
  // Slot 40 is past the last slot, which has number 39, so there is no file to read.
  EXPECT_FALSE(UserPresetFile::ReadSlot(40).HoldsPreset()) << "no such slot";
  // This test has no fixture, so it removes the folder itself.
  fs::remove_all(PrivateDataHome() / "Tellmarsh");
}

TEST(UserPresetFileTest, DocumentTextRoundTripsThroughTheReader) {
  nlohmann::json params;
  params["31"] = 0.1;
  params["0"] = 1;
  // The name holds non-ASCII bytes, double quotes and a percent sign, which must be escaped when
  // written and restored when read.
  const UserPresetFile file(UserPresetDocumentText(params, "\xC3\xA9t\xC3\xA9 \"quoted\" 100%"));
  EXPECT_EQ(file.PresetName(), "\xC3\xA9t\xC3\xA9 \"quoted\" 100%");
  EXPECT_EQ(file.ParamValue(DryBlend), 0.1);
  // The integer 1 written under key 0 reads back as the double 1.0.
  EXPECT_EQ(file.ParamValue(Power), 1.0);
}

TEST(UserPresetFileTest, TruncationTowardZeroStaysInsideInt32) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  // Truncation drops the fraction toward zero (-3.5 gives -3) and clamps values beyond either end
  // to that end; infinity gives the maximum and NaN gives 0.
  const std::pair<double, std::int32_t> cases[] = {
      {0.7, 0},
      {-0.7, 0},
      {2.9999, 2},
      {-3.5, -3},
      {3e9, kMax},
      {-3e9, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& [value, truncated] : cases) EXPECT_EQ(TruncateToInt32(value), truncated) << value;
}

TEST(UserPresetFileTest, SessionSettingsAreNotKept) {
  for (int i = 0; i < ParamCount; ++i) {
    // Indices 20, 21 and 37 are the session settings, so exactly these three are left out and
    // every other index is kept.
    EXPECT_EQ(IsKeptInUserPreset(i), i != 20 && i != 21 && i != 37) << i;
  }
}

}  // namespace
}  // namespace oxlen
