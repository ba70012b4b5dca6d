#pragma once

// Helpers for tests that run oxlen-render as a program: sound files in and out, a folder of their own, and one
// run with its messages.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSignal.h"

namespace testsupport {

// Writes the samples as 64-bit floats (or in the sample format given); false when the file cannot be written.
inline bool WriteWav(const std::string& path, const Planar& signal, int sampleRate,
                     int sampleFormat = SF_FORMAT_DOUBLE) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(signal.size());
  info.format = SF_FORMAT_WAV | sampleFormat;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<double> interleaved(signal[0].size() * signal.size());
  for (std::size_t i = 0; i < signal[0].size(); ++i) {
    for (std::size_t c = 0; c < signal.size(); ++c) interleaved[i * signal.size() + c] = signal[c][i];
  }
  const auto written = sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(signal[0].size()));
  sf_close(file);
  return written == static_cast<sf_count_t>(signal[0].size());
}

// The samples of a sound file, one vector per channel; none when it cannot be read. Its format, rate and size go
// to info when one is given.
inline Planar ReadWav(const std::string& path, SF_INFO* fileInfo = nullptr) {
  SF_INFO ownInfo{};
  SF_INFO& info = fileInfo != nullptr ? *fileInfo : ownInfo;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<double> interleaved(static_cast<std::size_t>(info.frames) * channels);
  sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  Planar samples(channels, std::vector<double>(static_cast<std::size_t>(info.frames)));
  for (std::size_t i = 0; i < static_cast<std::size_t>(info.frames); ++i) {
    for (std::size_t c = 0; c < channels; ++c) samples[c][i] = interleaved[i * channels + c];
  }
  return samples;
}

// Runs the program with the arguments (already quoted for the shell); returns its exit status and leaves what it
// wrote on stderr in errors. What it writes on stdout goes to stdoutPath.
inline int RunProgram(const std::string& program, const std::string& arguments, const std::string& errorsPath,
                      std::string& errors, const std::string& stdoutPath = "/dev/null") {
  const std::string command = "'" + program + "' " + arguments + " >'" + stdoutPath + "' 2>'" + errorsPath + "'";
  const int raw = std::system(command.c_str());
  std::ifstream in(errorsPath);
  std::stringstream text;
  text << in.rdbuf();
  errors = text.str();
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A test with a fresh folder of its own (removed afterwards) and runs of oxlen-render whose messages are kept in
// errors_.
class RenderToolRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder, also for a parameterised test, whose names carry slashes.
    std::string name = std::string(info->test_suite_name()) + "-" + std::to_string(::getpid()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = std::filesystem::temp_directory_path() / ("oxlen-" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Two files of the folder, quoted, as the tool's first arguments.
  std::string Files(const std::string& in, const std::string& out) const {
    return "'" + Path(in) + "' '" + Path(out) + "'";
  }
  // The exit status.
  int Run(const std::string& arguments, const std::string& stdoutPath = "/dev/null") {
    return RunProgram(OXLEN_RENDER_PATH, arguments, Path("stderr.txt"), errors_, stdoutPath);
  }
  // in.wav rendered by the built-in road (builtin.wav) and through the plug-in module (plugin.wav), with the same
  // options.
  void RenderBothRoads(const std::string& options, const std::string& plugin, Planar& builtIn, Planar& viaPlugin) {
    ASSERT_EQ(Run(Files("in.wav", "builtin.wav") + " " + options), 0) << errors_;
    ASSERT_EQ(Run(Files("in.wav", "plugin.wav") + " " + options + " --plugin '" + plugin + "'"), 0) << errors_;
    builtIn = ReadWav(Path("builtin.wav"));
    viaPlugin = ReadWav(Path("plugin.wav"));
  }
  // A refused run: exit status 2, a message that says what, and no out.wav.
  void ExpectRefusal(const std::string& arguments, const std::string& says) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(Run(arguments), 2);
    EXPECT_NE(errors_.find(says), std::string::npos) << errors_;
    EXPECT_FALSE(std::filesystem::exists(Path("out.wav")));
  }

  std::filesystem::path folder_;
  std::string errors_;
};

}  // namespace testsupport
