// oxlen-render --plugin with VST3 bundles, run as a program: ours against the built-in road, a third-party
// bundle, and the refusals.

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
using Planar = std::vector<std::vector<double>>;

constexpr const char* kThirdPartyCompressor = "/usr/lib/vst3/ZamComp.vst3";

void WriteWav(const std::string& path, const Planar& signal, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(signal.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<double> interleaved(signal[0].size() * signal.size());
  for (std::size_t i = 0; i < signal[0].size(); ++i) {
    for (std::size_t c = 0; c < signal.size(); ++c) interleaved[i * signal.size() + c] = signal[c][i];
  }
  sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(signal[0].size()));
  sf_close(file);
}

Planar ReadWav(const std::string& path) {
  SF_INFO info{};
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

Planar TestSignal(int channels, int frames) {
  Planar signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      const double level = (i / 3000) % 2 == 0 ? 0.9 : 0.15;
      signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = level * std::sin(0.031 * (c + 1) * i);
    }
  }
  return signal;
}

class Vst3RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("oxlen-vst3-render-" + std::to_string(::getpid()) + "-" + info->name());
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

TEST_F(Vst3RenderToolTest, OurBundleRendersTheBuiltInSamplesBitForBit) {
  // Among them a release synced to a quarter note ("L Sync Release" 3 of 6), timed by the tempo.
  const std::string values = "--set-normalized 2=0.6 --set-normalized 4=0.05 --set-normalized 23=0 "
                             "--set-normalized 10=0.3 --set-normalized 20=0.5 --set-normalized 37=1 "
                             "--set-normalized 35=0.5";
  for (int channels : {1, 2, 4}) {
    SCOPED_TRACE(channels);
    WriteWav(Path("in.wav"), TestSignal(channels, 9000), 44100);
    ASSERT_EQ(Run("'" + Path("in.wav") + "' '" + Path("builtin.wav") + "' --float64 --block 256 --tempo 93 " + values),
              0)
        << errors_;
    ASSERT_EQ(Run("'" + Path("in.wav") + "' '" + Path("plugin.wav") + "' --float64 --block 256 --tempo 93 " +
                  values + " --plugin '" + OXLEN_VST3_BUNDLE + "'"),
              0)
        << errors_;
    const Planar builtIn = ReadWav(Path("builtin.wav"));
    const Planar viaPlugin = ReadWav(Path("plugin.wav"));
    ASSERT_EQ(builtIn.size(), static_cast<std::size_t>(std::min(channels, 2)));
    EXPECT_GT(std::fabs(builtIn[0][2000]) + std::fabs(builtIn[0][2001]), 1e-3) << "a comparison of silence";
    EXPECT_EQ(viaPlugin, builtIn);
  }
}

TEST_F(Vst3RenderToolTest, RendersAThirdPartyBundle) {
  Planar mono{TestSignal(1, 24000)[0]};
  for (double& sample : mono[0]) sample = sample / 0.9 * 0.5;  // loud stretches peak at -6 dB
  WriteWav(Path("in.wav"), mono, 48000);
  // Its threshold (parameter 7) at -20 dB takes the loud stretches down; at its default of 0 dB nothing happens.
  ASSERT_EQ(Run("'" + Path("in.wav") + "' '" + Path("out.wav") + "' --float64 --set-normalized 7=0.75 --plugin " +
                kThirdPartyCompressor),
            0)
      << errors_;
  const Planar output = ReadWav(Path("out.wav"));
  ASSERT_EQ(output.size(), 1u);
  ASSERT_EQ(output[0].size(), mono[0].size());
  double peakIn = 0.0, peakOut = 0.0;
  for (std::size_t i = 1500; i < 3000; ++i) {  // the second half of the first loud stretch
    peakIn = std::max(peakIn, std::fabs(mono[0][i]));
    peakOut = std::max(peakOut, std::fabs(output[0][i]));
  }
  EXPECT_LT(peakOut, peakIn * 0.5);
  EXPECT_GT(peakOut, peakIn * 0.2);
  // Its programs can be chosen; ours has none to offer.
  EXPECT_EQ(Run("'" + Path("in.wav") + "' '" + Path("prog.wav") + "' --preset 1 --plugin " + kThirdPartyCompressor), 0)
      << errors_;
}

TEST_F(Vst3RenderToolTest, RefusalsLeaveNoOutput) {
  WriteWav(Path("in.wav"), TestSignal(2, 1000), 44100);
  const std::string bundle = std::string(" --plugin '") + OXLEN_VST3_BUNDLE + "'";
  const std::string files = "'" + Path("in.wav") + "' '" + Path("out.wav") + "'";
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {files + " --preset 0" + bundle, "programs"},
      {files + " --set-normalized 45=0.5" + bundle, "45"},
      {files + " --set 2=12" + bundle, "--set-normalized"},
      {files + " --plugin /usr/lib/x86_64-linux-gnu/libm.so.6", "libm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(Run(c.arguments), 2);
    EXPECT_NE(errors_.find(c.says), std::string::npos) << errors_;
    EXPECT_FALSE(fs::exists(Path("out.wav")));
  }
}

}  // namespace
