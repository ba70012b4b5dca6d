#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// Sorted.
std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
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

// Two saves of one slot at the same moment, round after round: each reports success, a read made while they
// run finds a whole preset (or none yet), and afterwards the slot holds one whole save of one of them. The
// writers meet before every round and the reader between rounds (meet), so the saves overlap as closely as the
// system lets them; runSave(writer) makes one save. The first text is long, so that a second writer's bytes
// written over the first writer's show as a text that is neither.
struct RaceOutcome {
  int failedSaves = 0;
  int mixedReads = 0;    // during the saves
  int brokenRounds = 0;  // after them
};

constexpr int kRaceRounds = 600;

std::string RacingText(int writer) {
  return "{\"Params\":{\"31\":" + std::to_string(writer) + "},\"PresetName\":\"" +
         std::string(writer == 0 ? 64 * 1024 : 16, writer == 0 ? 'L' : 's') + "\"}";
}

// A writer's rounds; the number of saves that reported failure.
template <typename Meet>
int SaveRounds(int writer, Meet meet) {
  int failed = 0;
  for (int round = 0; round < kRaceRounds; ++round) {
    meet();
    if (!WriteTextFile(UserPresetPath(6), RacingText(writer))) ++failed;
    meet();
  }
  return failed;
}

// The reader's rounds. Never stops early: the writers wait for it at every meeting.
template <typename Meet>
RaceOutcome CheckRounds(Meet meet) {
  const auto whole = [](const std::string& text) { return text == RacingText(0) || text == RacingText(1); };
  RaceOutcome outcome;
  for (int round = 0; round < kRaceRounds; ++round) {
    meet();
    const std::string during = ReadTextFile(UserPresetPath(6));
    if (!whole(during) && !(round == 0 && during == "nada")) ++outcome.mixedReads;
    meet();
    if (!whole(ReadTextFile(UserPresetPath(6)))) ++outcome.brokenRounds;
  }
  return outcome;
}

// A meeting point for a fixed number of threads, any number of times.
class Meeting {
 public:
  explicit Meeting(int parties) : parties_(parties) {}
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const long generation = generation_;
    if (++arrived_ == parties_) {
      arrived_ = 0;
      ++generation_;
      everyone_.notify_all();
    } else {
      everyone_.wait(lock, [&] { return generation_ != generation; });
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable everyone_;
  const int parties_;
  int arrived_ = 0;
  long generation_ = 0;
};

void ExpectOneWholeSaveEachRound(const RaceOutcome& outcome) {
  EXPECT_EQ(outcome.failedSaves, 0) << "of " << 2 * kRaceRounds << " saves";
  EXPECT_EQ(outcome.mixedReads, 0) << "of " << kRaceRounds << " reads during the saves";
  EXPECT_EQ(outcome.brokenRounds, 0) << "of " << kRaceRounds << " rounds left the slot holding no whole save";
}

// Two instances of the plug-in in one host.
TEST_F(UserPresetWriteTest, TwoInstancesSavingOneSlotAtOnceLeaveOneWholeSave) {
  ASSERT_TRUE(WriteTextFile(UserPresetPath(0), "{}")) << "the folder";
  Meeting meeting(3);
  const auto meet = [&meeting] { meeting.Wait(); };
  int failed[2] = {};
  std::thread first([&] { failed[0] = SaveRounds(0, meet); });
  std::thread second([&] { failed[1] = SaveRounds(1, meet); });
  RaceOutcome outcome = CheckRounds(meet);
  first.join();
  second.join();
  outcome.failedSaves = failed[0] + failed[1];
  ExpectOneWholeSaveEachRound(outcome);
  EXPECT_EQ(FolderNames(PresetFolder()), (std::vector<std::string>{"0 User Preset.json", "6 User Preset.json"}));
}

#ifndef _WIN32
// Two hosts, each with an instance, saving one slot.
TEST_F(UserPresetWriteTest, TwoProcessesSavingOneSlotAtOnceLeaveOneWholeSave) {
  ASSERT_TRUE(WriteTextFile(UserPresetPath(0), "{}")) << "the folder";
  struct Shared {
    pthread_barrier_t meeting;
    int failed[2];
  };
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared{};
  pthread_barrierattr_t attributes;
  pthread_barrierattr_init(&attributes);
  pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  ASSERT_EQ(pthread_barrier_init(&shared->meeting, &attributes, 3), 0);
  pthread_barrierattr_destroy(&attributes);
  const auto meet = [shared] { pthread_barrier_wait(&shared->meeting); };

  pid_t writers[2];
  for (int writer = 0; writer < 2; ++writer) {
    writers[writer] = fork();
    ASSERT_GE(writers[writer], 0);
    if (writers[writer] == 0) {
      shared->failed[writer] = SaveRounds(writer, meet);
      _exit(0);
    }
  }
  RaceOutcome outcome = CheckRounds(meet);
  for (const pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  outcome.failedSaves = shared->failed[0] + shared->failed[1];
  pthread_barrier_destroy(&shared->meeting);
  munmap(memory, sizeof(Shared));
  ExpectOneWholeSaveEachRound(outcome);
  EXPECT_EQ(FolderNames(PresetFolder()), (std::vector<std::string>{"0 User Preset.json", "6 User Preset.json"}));
}

// A slot file that is a link is replaced by the save; the file it pointed to is not written.
TEST_F(UserPresetWriteTest, ALinkedSlotFileIsReplacedNotWrittenThrough) {
  const fs::path elsewhere = PrivateDataHome() / "Tellmarsh" / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(PresetFolder());
  std::ofstream(elsewhere / "bashrc", std::ios::binary) << "old";
  fs::create_symlink(elsewhere / "bashrc", PresetFolder() / "2 User Preset.json");

  ASSERT_TRUE(WriteTextFile(UserPresetPath(2), "new"));
  EXPECT_FALSE(fs::is_symlink(PresetFolder() / "2 User Preset.json"));
  EXPECT_EQ(FileBytes(PresetFolder() / "2 User Preset.json"), "new");
  EXPECT_EQ(FileBytes(elsewhere / "bashrc"), "old");
  EXPECT_EQ(FolderNames(elsewhere), std::vector<std::string>{"bashrc"});
}

// A preset pack unpacked with tar may carry links of any name beside the slot files. A save writes through
// none of them and leaves them as they are.
TEST_F(UserPresetWriteTest, LinksBesideTheSlotFileAreNeverWrittenThrough) {
  const fs::path elsewhere = PrivateDataHome() / "Tellmarsh" / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(PresetFolder());
  std::ofstream(elsewhere / "bashrc", std::ios::binary) << "old";
  const std::vector<std::string> links = {"4 User Preset.json.saving", "4 User Preset.json.partial",
                                          "4 User Preset.json.tmp", "4 User Preset.json~"};
  for (const std::string& name : links) fs::create_symlink(elsewhere / "bashrc", PresetFolder() / name);

  ASSERT_TRUE(WriteTextFile(UserPresetPath(4), "{}"));
  EXPECT_EQ(FileBytes(elsewhere / "bashrc"), "old");
  EXPECT_FALSE(fs::is_symlink(PresetFolder() / "4 User Preset.json"));
  EXPECT_EQ(FileBytes(PresetFolder() / "4 User Preset.json"), "{}");
  for (const std::string& name : links) {
    ASSERT_TRUE(fs::is_symlink(PresetFolder() / name)) << name;
    EXPECT_EQ(fs::read_symlink(PresetFolder() / name), elsewhere / "bashrc") << name;
  }
  std::vector<std::string> expected = links;
  expected.push_back("4 User Preset.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(PresetFolder()), expected) << "nothing else stays in the folder";
}
#endif

}  // namespace
}  // namespace oxlen
