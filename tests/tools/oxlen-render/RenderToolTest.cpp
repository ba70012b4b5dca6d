// oxlen-render run as a program: its output against the plug-in object driven directly, channel
// configurations, formats, meters, the parameter list and the refusal of bad input.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Oxlen.h"
#include "tests/support/RenderToolRun.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string errors;
};

// The tool's exit status and messages as one value.
class RenderToolTest : public testsupport::RenderToolRunTest {
 protected:
  RunResult Run(const std::string& arguments, const std::string& stdoutFile = "/dev/null") {
    RunResult result;
    result.status = RenderToolRunTest::Run(arguments, stdoutFile);
    result.errors = errors_;
    return result;
  }
};

using testsupport::Planar;

Planar TestSignal(int channels, int frames, double amplitude) {
  Planar signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
          amplitude * std::sin(0.013 * (c + 1) * i) * (0.6 + 0.4 * std::sin(0.0007 * i));
    }
  }
  return signal;
}

struct Wav {
  SF_INFO info{};
  Planar samples;
};

Wav ReadWav(const std::string& path) {
  Wav wav;
  wav.samples = testsupport::ReadWav(path, &wav.info);
  return wav;
}

struct Setting {
  int index;
  double value;
  bool normalized;
};

struct MeterRow {
  double readout0, readout1, needle0, needle1;
};

// What a host does: the object, sample rate and block size, connected channels, one reset, a preset recall when
// one is given, the settings as host changes, then the blocks; also the meter values after each block.
Planar RenderDirectly(const Planar& input, int sampleRate, int block, const std::vector<Setting>& settings,
                      std::vector<MeterRow>* meters = nullptr, int presetSlot = -1) {
  auto plugin = std::unique_ptr<Oxlen>(CreatePluginInstance(platform::InstanceInfo{}));
  const int channels = static_cast<int>(input.size());
  const int mainChannels = std::min(channels, 2);
  plugin->SetSampleRate(sampleRate);
  plugin->SetBlockSize(block);
  plugin->SetConnectedChannels(platform::Input, channels);
  plugin->SetConnectedChannels(platform::Output, mainChannels);
  plugin->ResetEngine();
  if (presetSlot >= 0) plugin->RecallPresetSlot(presetSlot);
  for (const Setting& s : settings) {
    if (s.normalized) {
      plugin->SetParameterNormalizedFromHost(s.index, s.value);
    } else {
      plugin->SetParameterValueFromHost(s.index, s.value);
    }
  }
  const int frames = static_cast<int>(input[0].size());
  Planar output(static_cast<std::size_t>(mainChannels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int start = 0; start < frames; start += block) {
    const int n = std::min(block, frames - start);
    std::array<const double*, 4> in{};
    std::array<double*, 2> out{};
    for (int c = 0; c < channels; ++c) in[static_cast<std::size_t>(c)] = input[static_cast<std::size_t>(c)].data() + start;
    for (int c = 0; c < mainChannels; ++c) out[static_cast<std::size_t>(c)] = output[static_cast<std::size_t>(c)].data() + start;
    plugin->ProcessBuffers(in.data(), 4, out.data(), 2, n);
    if (meters != nullptr) {
      meters->push_back({plugin->MeterReadoutValues()[0].load(), plugin->MeterReadoutValues()[1].load(),
                         plugin->MeterNeedleValues()[0].load(), plugin->MeterNeedleValues()[1].load()});
    }
  }
  return output;
}

TEST_F(RenderToolTest, RendersWhatTheObjectDrivenDirectlyRenders) {
  const Planar input = TestSignal(4, 5000, 0.8);
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 44100, SF_FORMAT_DOUBLE));
  const std::vector<Setting> settings{{LThreshold, 24, false}, {LSidechainBlend, 40, false},
                                      {RRelease, 0.25, true},  {OverSampling, 2.6, false},
                                      {ChannelLink, 1, false}, {RThreshold, 12, false}};
  const RunResult run = Run(Path("in.wav") + " " + Path("out.wav") +
                            " --set 2=24 --set 42=40 --set-normalized 13=0.25 --set 20=2.6 --set 18=1 --set 10=12"
                            " --float64 --block 300 --meters " + Path("meters.csv"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<MeterRow> meters;
  const Planar expected = RenderDirectly(ReadWav(Path("in.wav")).samples, 44100, 300, settings, &meters);
  const Wav out = ReadWav(Path("out.wav"));
  EXPECT_EQ(out.info.samplerate, 44100);
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  ASSERT_EQ(out.samples.size(), 2u);
  EXPECT_EQ(out.samples[0], expected[0]);
  EXPECT_EQ(out.samples[1], expected[1]);
  EXPECT_NE(out.samples[0], input[0]);

  // One line per block: its first frame and the four meter values, each reading back exactly.
  std::ifstream csv(Path("meters.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(csv, line));
  std::size_t row = 0;
  while (std::getline(csv, line)) {
    ASSERT_LT(row, meters.size());
    long long frame = -1;
    double values[4];
    ASSERT_EQ(std::sscanf(line.c_str(), "%lld,%lf,%lf,%lf,%lf", &frame, &values[0], &values[1], &values[2],
                          &values[3]),
              5)
        << line;
    EXPECT_EQ(frame, static_cast<long long>(row) * 300);
    EXPECT_EQ(values[0], meters[row].readout0);
    EXPECT_EQ(values[1], meters[row].readout1);
    EXPECT_EQ(values[2], meters[row].needle0);
    EXPECT_EQ(values[3], meters[row].needle1);
    ++row;
  }
  EXPECT_EQ(row, meters.size());
  EXPECT_EQ(row, 17u);  // 5000 frames in blocks of 300, the last one shorter

  EXPECT_NE(run.errors.find("0.113 s of audio at"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("x real time"), std::string::npos) << run.errors;
}

TEST_F(RenderToolTest, APresetIsRecalledBeforeTheSettings) {
  const Planar input = TestSignal(2, 3000, 0.8);
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 48000, SF_FORMAT_DOUBLE));
  // Slot 13 holds "L Threshold" 21.19 with linking on; the setting after it wins on both sides.
  const RunResult run = Run(Path("in.wav") + " " + Path("out.wav") + " --preset 13 --set 2=30");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Wav out = ReadWav(Path("out.wav"));
  ASSERT_EQ(out.samples.size(), 2u);
  const Planar expected = RenderDirectly(input, 48000, 512, {{LThreshold, 30, false}}, nullptr, 13);
  EXPECT_EQ(out.samples[0], expected[0]);
  EXPECT_EQ(out.samples[1], expected[1]);
  // The preset makes a difference: without it the same setting sounds otherwise.
  EXPECT_NE(out.samples[0], RenderDirectly(input, 48000, 512, {{LThreshold, 30, false}})[0]);
  // The last slot exists (its content is taken from the current values).
  EXPECT_EQ(Run(Path("in.wav") + " " + Path("last.wav") + " --preset 39").status, 0);
}

TEST_F(RenderToolTest, ChannelConfigurationsFollowTheFile) {
  struct Case {
    int channels;
    int outputChannels;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 2}}) {
    const Planar input = TestSignal(c.channels, 2000, 0.7);
    ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 48000, SF_FORMAT_FLOAT));
    const std::vector<Setting> settings{{LThreshold, 30, false}, {LSidechainBlend, 100, false}};
    const RunResult run = Run(Path("in.wav") + " " + Path("out.wav") + " --set 2=30 --set 42=100");
    ASSERT_EQ(run.status, 0) << run.errors;
    const Wav out = ReadWav(Path("out.wav"));
    EXPECT_EQ(out.info.channels, c.outputChannels) << c.channels;
    EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << c.channels;
    const Planar expected = RenderDirectly(ReadWav(Path("in.wav")).samples, 48000, 512, settings);
    for (int ch = 0; ch < c.outputChannels; ++ch) {
      for (std::size_t i = 0; i < expected[0].size(); ++i) {
        ASSERT_EQ(out.samples[static_cast<std::size_t>(ch)][i],
                  static_cast<double>(static_cast<float>(expected[static_cast<std::size_t>(ch)][i])))
            << c.channels << " channels, output " << ch << ", frame " << i;
      }
    }
  }
}

TEST_F(RenderToolTest, IntegerOutputIsClippedNeverWrapped) {
  Planar input = TestSignal(2, 4000, 0.9);
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 48000, SF_FORMAT_PCM_16));
  const RunResult run = Run(Path("in.wav") + " " + Path("out.wav") + " --set 25=16");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Wav out = ReadWav(Path("out.wav"));
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const Wav in = ReadWav(Path("in.wav"));
  int clipped = 0;
  for (std::size_t i = 0; i < in.samples[0].size(); ++i) {
    const double x = in.samples[0][i];
    const double y = out.samples[0][i];
    if (std::fabs(x) * 6.3 > 1.0) {
      ASSERT_GE(std::fabs(y), 32767.0 / 32768.0) << i;
      ASSERT_EQ(std::signbit(x), std::signbit(y)) << i;
      ++clipped;
    }
  }
  EXPECT_GT(clipped, 1000);
}

TEST_F(RenderToolTest, ListsEveryParameter) {
  const RunResult run = Run("--list", Path("list.txt"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream list(Path("list.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0], "0\tPower\t1\t0\t1\t");
  EXPECT_EQ(lines[5], "5\tL Release\t450\t100\t2000\t");
  EXPECT_EQ(lines[14], "14\tR Sidechain Frequency\t150\t5\t1800\tHz");
  EXPECT_EQ(lines[27], "27\tNoise Amount\t0.3\t0\t1\t");
  EXPECT_EQ(lines[32], "32\t\xCE\xBC-Diff\t0\t0\t100\t%");
}

TEST_F(RenderToolTest, BadInputIsRefusedWithOneLineAndNoOutputFile) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 1000, 0.5), 48000, SF_FORMAT_PCM_24));
  ASSERT_TRUE(testsupport::WriteWav(Path("five.wav"), TestSignal(5, 1000, 0.5), 48000, SF_FORMAT_PCM_16));
  std::ofstream(Path("text.wav")) << "not a sound file";
  const std::string in = Path("in.wav");
  const std::string out = Path("out.wav");
  const std::string cases[] = {
      Path("missing.wav") + " " + out,
      Path("text.wav") + " " + out,
      Path("five.wav") + " " + out,
      in + " " + out + " --set 44=1",
      in + " " + out + " --set -1=1",
      in + " " + out + " --set 2=twenty",
      in + " " + out + " --set 2=nan",
      in + " " + out + " --set-normalized 2=NaN",
      in + " " + out + " --set 2",
      in + " " + out + " --block 0",
      in + " " + out + " --block -3",
      in + " " + out + " --block many",
      in + " " + out + " --tempo fast",
      in + " " + out + " --unknown",
      in + " " + out + " --preset 40",
      in + " " + out + " --preset -1",
      in + " " + out + " --preset first",
      in,
  };
  for (const std::string& arguments : cases) {
    const RunResult run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << arguments << ": " << run.errors;
    EXPECT_FALSE(fs::exists(out)) << arguments;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().rfind("out.wav", 0), std::string::npos) << arguments;
    }
  }

  // A file already at OUT stays as it was.
  std::ofstream(out) << "earlier";
  EXPECT_EQ(Run(in + " " + out + " --set 3=x").status, 2);
  std::ifstream earlier(out);
  std::string kept;
  earlier >> kept;
  EXPECT_EQ(kept, "earlier");
}

}  // namespace
}  // namespace oxlen
