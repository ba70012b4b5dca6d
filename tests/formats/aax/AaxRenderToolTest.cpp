// oxlen-render --plugin with our AAX module, run as a program: against the built-in road, and the refusals.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 32-bit float WAV file of loud and quiet stretches, a different tone per channel.
void WriteFloatWav(const std::string& path, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<float> interleaved(static_cast<std::size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    const double level = (i / 3000) % 2 == 0 ? 0.9 : 0.15;
    for (int c = 0; c < channels; ++c) {
      interleaved[static_cast<std::size_t>(i * channels + c)] =
          static_cast<float>(level * std::sin(0.031 * (c + 1) * i));
    }
  }
  sf_writef_float(file, interleaved.data(), frames);
  sf_close(file);
}

// The samples of a sound file, interleaved, as floats (the header is not compared: a float file's peak chunk
// carries the time of writing).
std::vector<float> FloatSamples(const std::string& path, int& channels) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  channels = info.channels;
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

class AaxRenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("oxlen-aax-render-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // The exit status; the tool's messages are kept in errors_.
  int Run(const std::string& arguments) {
    const std::string errorsPath = Path("stderr.txt");
    const std::string command =
        std::string("'") + OXLEN_RENDER_PATH + "' " + arguments + " >/dev/null 2>'" + errorsPath + "'";
    const int raw = std::system(command.c_str());
    std::ifstream in(errorsPath);
    std::stringstream text;
    text << in.rdbuf();
    errors_ = text.str();
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path folder_;
  std::string errors_;
};

// Float samples in and out: the module's float output is the built-in double output rounded once, which is what
// the built-in road writes into a float file.
TEST_F(AaxRenderToolTest, OurModuleRendersTheBuiltInSamplesBitForBit) {
  const std::string values = "--set-normalized 2=0.6 --set-normalized 4=0.05 --set-normalized 23=0 "
                             "--set-normalized 10=0.3 --set-normalized 20=0.5 --set-normalized 40=0.6667";
  for (int channels : {1, 2, 3}) {
    SCOPED_TRACE(channels);
    WriteFloatWav(Path("in.wav"), channels, 9000);
    const std::string files = "'" + Path("in.wav") + "' ";
    ASSERT_EQ(Run(files + "'" + Path("builtin.wav") + "' --block 256 --tempo 93 " + values), 0) << errors_;
    ASSERT_EQ(Run(files + "'" + Path("plugin.wav") + "' --block 256 --tempo 93 " + values + " --plugin '" +
                  OXLEN_AAX_MODULE_PATH + "'"),
              0)
        << errors_;
    int builtInChannels = 0;
    int pluginChannels = 0;
    const std::vector<float> builtIn = FloatSamples(Path("builtin.wav"), builtInChannels);
    const std::vector<float> viaPlugin = FloatSamples(Path("plugin.wav"), pluginChannels);
    ASSERT_EQ(builtInChannels, std::min(channels, 2));
    EXPECT_EQ(pluginChannels, builtInChannels);
    ASSERT_EQ(builtIn.size(), 9000u * static_cast<unsigned>(builtInChannels));
    EXPECT_GT(std::fabs(builtIn[4000]) + std::fabs(builtIn[4002]), 1e-3) << "a comparison of silence";
    if (channels <= 2) {
      int inputChannels = 0;
      EXPECT_NE(builtIn, FloatSamples(Path("in.wav"), inputChannels)) << "the samples went through unchanged";
    }
    EXPECT_EQ(viaPlugin, builtIn);
  }
}

TEST_F(AaxRenderToolTest, RefusalsLeaveNoOutput) {
  WriteFloatWav(Path("in.wav"), 2, 1000);
  WriteFloatWav(Path("in4.wav"), 4, 1000);
  const std::string module = std::string(" --plugin '") + OXLEN_AAX_MODULE_PATH + "'";
  const std::string files = "'" + Path("in.wav") + "' '" + Path("out.wav") + "'";
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {files + " --preset 0" + module, "programs"},
      {files + " --set-normalized 45=0.5" + module, "45"},
      {"'" + Path("in4.wav") + "' '" + Path("out.wav") + "'" + module, "key channel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Run(c.arguments), 2);
    EXPECT_NE(errors_.find(c.says), std::string::npos) << errors_;
    EXPECT_FALSE(fs::exists(Path("out.wav")));
  }
}

}  // namespace
