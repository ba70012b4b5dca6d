// oxlen-render run as a program: its output against the plug-in object driven directly, channel
// configurations, formats, meters, the parameter list, the refusal of bad input, and the files a failed or
// interrupted render leaves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/Oxlen.h"
#include "tests/support/RenderToolRun.h"

namespace oxlen {
namespace {

namespace fs = std::filesystem;

// The exit status and whatever the tool wrote to standard error, kept together; status stays -1
// until a run has filled it in.
struct RunResult {
  int status = -1;
  std::string errors;
};

// The tool's exit status and messages as one value.
class RenderToolTest : public testsupport::RenderToolRunTest {
 protected:
  // Copies errors_ right after the base run, because the next run on the same fixture replaces it.
  RunResult Run(const std::string& arguments, const std::string& stdoutFile = "/dev/null") {
    RunResult result;
    result.status = RenderToolRunTest::Run(arguments, stdoutFile);
    result.errors = errors_;
    return result;
  }
};

using testsupport::Planar;

// Each channel is a sine at 0.013 × (channel + 1) radians per sample, for example 0.026 for
// channel 1, under a slow envelope between 0.6 and 1.0. Peaks therefore never exceed the
// amplitude, and channels that were swapped or merged would not match.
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

// A file's format, rate, channel count and frame count, read by libsndfile, together with its
// samples per channel.
struct Wav {
  SF_INFO info{};
  Planar samples;
};

Wav ReadWav(const std::string& path) {
  Wav wav;
  wav.samples = testsupport::ReadWav(path, &wav.info);
  return wav;
}

// One host change: value is a plain parameter value, or a 0-to-1 position when normalized is set,
// which picks the setter RenderDirectly calls.
struct Setting {
  int index;
  double value;
  bool normalized;
};

// The two readouts and two needles that the object shows after one block, in the same order as the
// tool's meters CSV columns.
struct MeterRow {
  double readout0, readout1, needle0, needle1;
};

// What a host does: the object, sample rate and block size, connected channels, one reset, a preset recall when
// one is given, the settings as host changes, then the blocks; also the meter values after each block.
Planar RenderDirectly(const Planar& input, int sampleRate, int block, const std::vector<Setting>& settings,
                      std::vector<MeterRow>* meters = nullptr, int presetSlot = -1) {
  // A fresh instance for each call, so no state carries over from an earlier render.
  auto plugin = std::unique_ptr<Oxlen>(CreatePluginInstance(platform::InstanceInfo{}));
  const int channels = static_cast<int>(input.size());
  // Every input channel is connected, but output is at most stereo, so a 3- or 4-channel file
  // renders to 2 channels.
  const int mainChannels = std::min(channels, 2);
  plugin->SetSampleRate(sampleRate);
  plugin->SetBlockSize(block);
  plugin->SetConnectedChannels(platform::Input, channels);
  plugin->SetConnectedChannels(platform::Output, mainChannels);
  // Reset comes after rate, block size and channels are set and before any preset or setting, the
  // order the tool is expected to follow.
  plugin->ResetEngine();
  // The preset is recalled first so that the settings after it override it; a negative slot means
  // no preset.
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
  // Block boundaries match the tool's --block. With 5000 frames in blocks of 300, there are 16
  // full blocks and a last one of 200 frames.
  for (int start = 0; start < frames; start += block) {
    const int n = std::min(block, frames - start);
    // Pointers past the connected channels stay null. The counts passed are the array sizes, 4 and
    // 2, and the connected-channel calls say how many of them are real.
    std::array<const double*, 4> in{};
    std::array<double*, 2> out{};
    for (int c = 0; c < channels; ++c)
      in[static_cast<std::size_t>(c)] = input[static_cast<std::size_t>(c)].data() + start;
    for (int c = 0; c < mainChannels; ++c)
      out[static_cast<std::size_t>(c)] = output[static_cast<std::size_t>(c)].data() + start;
    plugin->ProcessBuffers(in.data(), 4, out.data(), 2, n);
    if (meters != nullptr) {
      // Read once per block, after processing, to match the one CSV row the tool writes per block.
      meters->push_back({plugin->MeterReadoutValues()[0].load(), plugin->MeterReadoutValues()[1].load(),
                         plugin->MeterNeedleValues()[0].load(), plugin->MeterNeedleValues()[1].load()});
    }
  }
  return output;
}

TEST_F(RenderToolTest, RendersWhatTheObjectDrivenDirectlyRenders) {
  // Four channels, so the run exercises inputs that reach the processor but do not appear in the
  // output.
  const Planar input = TestSignal(4, 5000, 0.8);
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 44100, SF_FORMAT_DOUBLE));
  const std::vector<Setting> settings{{LThreshold, 24, false}, {LSidechainBlend, 40, false},
                                      {RRelease, 0.25, true},  {OverSampling, 2.6, false},
                                      {ChannelLink, 1, false}, {RThreshold, 12, false}};
  // The --set indices and values are the settings listed above, in the same order, so both paths
  // make identical host changes.
  const RunResult run = Run(Path("in.wav") + " " + Path("out.wav") +
                            " --set 2=24 --set 42=40 --set-normalized 13=0.25 --set 20=2.6 --set 18=1 --set 10=12"
                            " --float64 --block 300 --meters " +
                            Path("meters.csv"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<MeterRow> meters;
  // The expected render reads in.wav back rather than using input directly, so both sides start
  // from exactly the stored samples.
  const Planar expected = RenderDirectly(ReadWav(Path("in.wav")).samples, 44100, 300, settings, &meters);
  const Wav out = ReadWav(Path("out.wav"));
  EXPECT_EQ(out.info.samplerate, 44100);
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  ASSERT_EQ(out.samples.size(), 2u);
  // Exact equality, with no tolerance: the 64-bit float output must carry the object's doubles bit
  // for bit.
  EXPECT_EQ(out.samples[0], expected[0]);
  EXPECT_EQ(out.samples[1], expected[1]);
  // Guards against a tool that copies its input through, which would otherwise pass against an
  // object that also did nothing.
  EXPECT_NE(out.samples[0], input[0]);

  // One line per block: its first frame and the four meter values, each reading back exactly.
  std::ifstream csv(Path("meters.csv"));
  std::string line;
  // The first line is the CSV header, so it is read and skipped.
  ASSERT_TRUE(std::getline(csv, line));
  std::size_t row = 0;
  while (std::getline(csv, line)) {
    ASSERT_LT(row, meters.size());
    long long frame = -1;
    double values[4];
    ASSERT_EQ(std::sscanf(line.c_str(), "%lld,%lf,%lf,%lf,%lf", &frame, &values[0], &values[1], &values[2], &values[3]),
              5)
        << line;
    // Each row's first column is the block's starting frame: 0, 300, 600 and so on.
    EXPECT_EQ(frame, static_cast<long long>(row) * 300);
    EXPECT_EQ(values[0], meters[row].readout0);
    EXPECT_EQ(values[1], meters[row].readout1);
    EXPECT_EQ(values[2], meters[row].needle0);
    EXPECT_EQ(values[3], meters[row].needle1);
    ++row;
  }
  EXPECT_EQ(row, meters.size());
  // 16 full blocks plus one of 200 frames gives 17 rows.
  EXPECT_EQ(row, 17u);  // 5000 frames in blocks of 300, the last one shorter

  // 5000 frames at 44100 Hz is 0.1134 s, which the tool prints as 0.113.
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
  // No --block was given, so the tool's block size is expected to be 512, and the reference render
  // uses 512 too.
  const Planar expected = RenderDirectly(input, 48000, 512, {{LThreshold, 30, false}}, nullptr, 13);
  EXPECT_EQ(out.samples[0], expected[0]);
  EXPECT_EQ(out.samples[1], expected[1]);
  // The preset makes a difference: without it the same setting sounds otherwise.
  EXPECT_NE(out.samples[0], RenderDirectly(input, 48000, 512, {{LThreshold, 30, false}})[0]);
  // The last slot exists (its content is taken from the current values).
  EXPECT_EQ(Run(Path("in.wav") + " " + Path("last.wav") + " --preset 39").status, 0);
}

// A float file must come back as float, so the reference render is rounded to float before each
// sample is compared.
TEST_F(RenderToolTest, ChannelConfigurationsFollowTheFile) {
  struct Case {
    int channels;
    int outputChannels;
  };
  // Each case lists the file's channel count and the channel count expected in the output.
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

// A 16-bit run must clamp out-of-range samples to full scale, never let them wrap round to the
// other sign.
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
    // Input samples above 1/6.3 in magnitude are the ones this setting is expected to push past
    // full scale. Each must come out at full scale with the same sign.
    if (std::fabs(x) * 6.3 > 1.0) {
      // 32767 / 32768 is the largest positive 16-bit sample as libsndfile reads it back into a
      // double.
      ASSERT_GE(std::fabs(y), 32767.0 / 32768.0) << i;
      ASSERT_EQ(std::signbit(x), std::signbit(y)) << i;
      ++clipped;
    }
  }
  // At least a quarter of the 4000 frames must take the clipping branch, so the check cannot pass
  // on a handful of samples.
  EXPECT_GT(clipped, 1000);
}

TEST_F(RenderToolTest, ListsEveryParameter) {
  // --list writes to standard output, which goes to list.txt here.
  const RunResult run = Run("--list", Path("list.txt"));
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream list(Path("list.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  // 44 lines for indices 0 to 43, which is why --set 44=1 below is refused. Each line holds the
  // index, name, default, minimum, maximum and unit, separated by tabs; the unit may be empty.
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0], "0\tPower\t1\t0\t1\t");
  EXPECT_EQ(lines[5], "5\tL Release\t450\t100\t2000\t");
  EXPECT_EQ(lines[14], "14\tR Sidechain Frequency\t150\t5\t1800\tHz");
  EXPECT_EQ(lines[27], "27\tNoise Amount\t0.3\t0\t1\t");
  EXPECT_EQ(lines[32], "32\t\xCE\xBC-Diff\t0\t0\t100\t%");
}

// Malformed arguments and unreadable inputs must exit with status 2, print exactly one line, and
// create nothing at OUT.
TEST_F(RenderToolTest, BadInputIsRefusedWithOneLineAndNoOutputFile) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 1000, 0.5), 48000, SF_FORMAT_PCM_24));
  ASSERT_TRUE(testsupport::WriteWav(Path("five.wav"), TestSignal(5, 1000, 0.5), 48000, SF_FORMAT_PCM_16));
  std::ofstream(Path("text.wav")) << "not a sound file";
  const std::string in = Path("in.wav");
  const std::string out = Path("out.wav");
  // The last case gives only IN, with no OUT.
  const std::string cases[] = {
      Path("missing.wav") + " " + out,    Path("text.wav") + " " + out,
      Path("five.wav") + " " + out,       in + " " + out + " --set 44=1",
      in + " " + out + " --set -1=1",     in + " " + out + " --set 2=twenty",
      in + " " + out + " --set 2=nan",    in + " " + out + " --set-normalized 2=NaN",
      in + " " + out + " --set 2",        in + " " + out + " --block 0",
      in + " " + out + " --block -3",     in + " " + out + " --block many",
      in + " " + out + " --tempo fast",   in + " " + out + " --unknown",
      in + " " + out + " --preset 40",    in + " " + out + " --preset -1",
      in + " " + out + " --preset first", in,
  };
  for (const std::string& arguments : cases) {
    const RunResult run = Run(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << arguments << ": " << run.errors;
    EXPECT_FALSE(fs::exists(out)) << arguments;
    // No file whose name starts with out.wav may remain, which also covers a temporary file
    // written beside the output.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().rfind("out.wav", 0), std::string::npos) << arguments;
    }
  }

  // A file already at OUT stays as it was.
  std::ofstream(out) << "earlier";
  // A bad value is refused before OUT is touched, so the earlier file keeps its contents.
  EXPECT_EQ(Run(in + " " + out + " --set 3=x").status, 2);
  std::ifstream earlier(out);
  std::string kept;
  earlier >> kept;
  EXPECT_EQ(kept, "earlier");
}

// What a folder holds, by name.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes raw bytes, used to plant truncated files and to restore a source byte for byte.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A 1 kHz sine at the amplitude, one channel.
Planar Tone(int frames, int sampleRate, double amplitude) {
  Planar tone(1, std::vector<double>(static_cast<std::size_t>(frames)));
  for (int i = 0; i < frames; ++i) {
    tone[0][static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * M_PI * 1000.0 * i / sampleRate);
  }
  return tone;
}

TEST_F(RenderToolTest, FilesBesideTheOutputAreLeftAlone) {
  // A file of the user's named like an unfinished output, then a link of that name to another file: neither is
  // written through, moved or removed.
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 3000, 0.5), 48000, SF_FORMAT_PCM_16));
  std::ofstream(Path("victim.txt")) << "victim";
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    // Both names are cleared at the start of each pass so that the second pass starts with the
    // same folder as the first.
    fs::remove(Path("out.wav"));
    fs::remove(Path("out.wav.partial"));
    if (link) {
      fs::create_symlink(Path("victim.txt"), Path("out.wav.partial"));
    } else {
      std::ofstream(Path("out.wav.partial")) << "mine";
    }
    // The render must still succeed with out.wav.partial already present, so it has to write its
    // unfinished output under some other name.
    ASSERT_EQ(Run(Files("in.wav", "out.wav")).status, 0) << errors_;
    EXPECT_TRUE(ReadBytes(Path("victim.txt")) == "victim") << "the file behind the link was overwritten";
    if (link) {
      ASSERT_TRUE(fs::is_symlink(Path("out.wav.partial")));
      EXPECT_EQ(fs::read_symlink(Path("out.wav.partial")), Path("victim.txt"));
    } else {
      EXPECT_TRUE(ReadBytes(Path("out.wav.partial")) == "mine") << "the file was overwritten";
    }
    EXPECT_FALSE(fs::is_symlink(Path("out.wav")));
    EXPECT_EQ(ReadWav(Path("out.wav")).samples.size(), 2u);
    // The folder must hold exactly these names: no temporary file is left behind. stderr.txt is
    // where the fixture stores the tool's messages.
    EXPECT_EQ(Names(folder_),
              (std::set<std::string>{"in.wav", "out.wav", "out.wav.partial", "stderr.txt", "victim.txt"}));
  }
}

// The tool is started directly rather than through the fixture, so its messages go to /dev/null
// and the folder should end up holding only in.wav.
TEST_F(RenderToolTest, ASignalMidRenderLeavesNoFiles) {
  // Ten seconds in blocks of one frame: seconds of work, cut short as soon as the output has been started.
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), Tone(480000, 48000, 0.5), 48000, SF_FORMAT_PCM_16));
  const std::string program = OXLEN_RENDER_PATH;
  const std::string in = Path("in.wav");
  const std::string out = Path("out.wav");
  const std::string meters = Path("meters.csv");
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::vector<std::string> arguments{program, in, out, "--block", "1", "--meters", meters};
    std::vector<char*> argv;
    // argv points into the strings in arguments, which must outlive posix_spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // With POSIX_SPAWN_SETSIGDEF, the child begins with the default handling of SIGTERM and SIGINT
    // even if this test process ignores them.
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &files, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);

    // Wait for the output to be started (a file named after it), then send the signal.
    int status = 0;
    bool started = false;
    // Polls every millisecond until a name starting with out.wav appears, whether the output
    // itself or a temporary file.
    while (!started) {
      for (const std::string& name : Names(folder_)) started = started || name.rfind("out.wav", 0) == 0;
      if (!started) {
        // WNOHANG returns 0 while the child still runs. Any other result means it has already
        // finished, and then nothing was interrupted.
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the render ended before it could be interrupted";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    ASSERT_EQ(kill(child, signal), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end by the same signal it was sent, not by a normal exit, once it has removed
    // its files.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    // Neither the unfinished output nor meters.csv may survive the signal.
    EXPECT_EQ(Names(folder_), std::set<std::string>{"in.wav"});
  }
}

// Unwritable destinations are a failure at run time, with status 1, unlike refused arguments,
// which give status 2.
TEST_F(RenderToolTest, AFailedRenderLeavesNoFiles) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), TestSignal(2, 3000, 0.5), 48000, SF_FORMAT_PCM_16));
  fs::create_directory(Path("folder"));
  const std::string cases[] = {
      Files("in.wav", "missing/out.wav") + " --meters '" + Path("meters.csv") + "'",  // no such folder
      Files("in.wav", "folder") + " --meters '" + Path("meters.csv") + "'",           // OUT is a folder
      Files("in.wav", "out.wav") + " --meters '" + Path("missing/meters.csv") + "'",
      Files("in.wav", "out.wav") + " --meters '" + Path("folder") + "'",
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    // Rewritten before every case, so any run that touched meters.csv would show up as a change.
    std::ofstream(Path("meters.csv")) << "earlier";
    EXPECT_EQ(Run(arguments).status, 1);
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    EXPECT_NE(errors_.find("cannot write"), std::string::npos) << errors_;
    EXPECT_EQ(ReadBytes(Path("meters.csv")), "earlier");
    // The set must match exactly: no out.wav, no partial file, and nothing inside folder.
    EXPECT_EQ(Names(folder_), (std::set<std::string>{"folder", "in.wav", "meters.csv", "stderr.txt"}));
    EXPECT_TRUE(fs::is_empty(Path("folder")));
  }
}

// IN, OUT and the meters file must be three files: one file named twice, by any spelling, through a link or a
// hard link, or (for files not there yet) by two spellings of one path, is refused before anything is written.
TEST_F(RenderToolTest, OneFileNamedTwiceIsRefusedWithNothingWritten) {
  ASSERT_TRUE(testsupport::WriteWav(Path("source.wav"), TestSignal(2, 3000, 0.5), 48000, SF_FORMAT_PCM_16));
  const std::string source = ReadBytes(Path("source.wav"));
  // Only the bytes are kept; prepare writes them back as in.wav for each case.
  fs::remove(Path("source.wav"));
  // The same files for every case.
  const auto prepare = [&] {
    // Wipes the folder, including stderr.txt from the previous run, so every case starts from the
    // same files.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    WriteBytes(Path("in.wav"), source);
    fs::create_directory(Path("sub"));
    fs::create_symlink(Path("in.wav"), Path("link.wav"));
    // hard.wav shares in.wav's file under another name, so comparing names alone would miss it.
    fs::create_hard_link(Path("in.wav"), Path("hard.wav"));
    WriteBytes(Path("earlier.csv"), "earlier");
  };
  const auto quoted = [this](const std::string& name) { return "'" + Path(name) + "'"; };
  // The --plugin case expects "the same file" even though the module is missing, so the duplicate
  // check must come before any module is looked up. The final case names an existing non-audio
  // file twice.
  const std::string cases[] = {
      Files("in.wav", "in.wav"),
      Files("in.wav", "link.wav"),
      Files("in.wav", "sub/../in.wav"),
      Files("in.wav", "in.wav") + " --plugin " + quoted("no-such-module.so"),
      Files("in.wav", "out.wav") + " --meters " + quoted("in.wav"),
      Files("in.wav", "out.wav") + " --meters " + quoted("hard.wav"),
      Files("in.wav", "out.wav") + " --meters " + quoted("./sub/../link.wav"),
      Files("in.wav", "out.wav") + " --meters " + quoted("out.wav"),
      Files("in.wav", "out.wav") + " --meters " + quoted("sub/../out.wav"),
      Files("in.wav", "sub/../out.wav") + " --meters " + quoted("./out.wav"),
      Files("in.wav", "earlier.csv") + " --meters " + quoted("./earlier.csv"),
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    prepare();
    const RunResult run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find("the same file"), std::string::npos) << run.errors;
    // The source must be intact byte for byte even where OUT named the source itself.
    EXPECT_TRUE(ReadBytes(Path("in.wav")) == source) << "the source was replaced";
    EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
    EXPECT_EQ(ReadBytes(Path("earlier.csv")), "earlier");
    EXPECT_EQ(Names(folder_),
              (std::set<std::string>{"earlier.csv", "hard.wav", "in.wav", "link.wav", "stderr.txt", "sub"}));
  }
}

TEST_F(RenderToolTest, UnreadableInputsAreRefusedNamingTheProblem) {
  ASSERT_TRUE(testsupport::WriteWav(Path("pcm.wav"), TestSignal(2, 1000, 0.5), 48000, SF_FORMAT_PCM_16));
  const std::string wav = ReadBytes(Path("pcm.wav"));
  ASSERT_TRUE(testsupport::WriteWav(Path("float.wav"), TestSignal(2, 1000, 0.5), 48000, SF_FORMAT_FLOAT));
  const std::string floatWav = ReadBytes(Path("float.wav"));
  SF_INFO aiffInfo{};
  aiffInfo.samplerate = 48000;
  aiffInfo.channels = 1;
  aiffInfo.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  SNDFILE* aiffFile = sf_open(Path("pcm.aiff").c_str(), SFM_WRITE, &aiffInfo);
  ASSERT_NE(aiffFile, nullptr);
  const std::vector<short> silence(1000);
  sf_write_short(aiffFile, silence.data(), 1000);
  sf_close(aiffFile);
  const std::string aiff = ReadBytes(Path("pcm.aiff"));
  // Where the samples' chunk starts in each file: a cut inside its 8 bytes of name and size (16 in AIFF, with
  // its offset and block size) leaves a header without an end.
  const std::size_t data = wav.find("data");
  const std::size_t floatData = floatWav.find("data");
  const std::size_t ssnd = aiff.find("SSND");
  ASSERT_NE(data, std::string::npos);
  ASSERT_NE(floatData, std::string::npos);
  ASSERT_NE(ssnd, std::string::npos);
  WriteBytes(Path("cut-in-size.wav"), wav.substr(0, data + 6));
  WriteBytes(Path("cut-float.wav"), floatWav.substr(0, floatData + 7));
  WriteBytes(Path("cut.aiff"), aiff.substr(0, ssnd + 12));
  // Only the first 30 bytes, which end before the samples' chunk is reached at all.
  WriteBytes(Path("cut-in-format.wav"), wav.substr(0, 30));
  fs::create_directory(Path("folder"));

  const struct {
    std::string input;
    const char* says;
  } cases[] = {
      {"cut-in-size.wav", "ends inside its header"},
      {"cut-float.wav", "ends inside its header"},
      {"cut.aiff", "ends inside its header"},
      {"cut-in-format.wav", "No 'data' chunk marker"},  // what libsndfile says
      {"folder", "a folder, not a regular file"},
      {"missing.wav", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // ExpectRefusal checks that the run is refused and that its message contains the expected
    // words.
    ExpectRefusal(Files(c.input, "out.wav"), c.says);
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    // The message must name the file, given as its full path.
    EXPECT_NE(errors_.find(Path(c.input)), std::string::npos) << errors_;
  }

  // A header that is whole with no samples after it is an empty sound, rendered as one.
  WriteBytes(Path("empty.wav"), wav.substr(0, data + 8));
  ASSERT_EQ(Run(Files("empty.wav", "out.wav")).status, 0) << errors_;
  SF_INFO emptyInfo{};
  EXPECT_EQ(testsupport::ReadWav(Path("out.wav"), &emptyInfo).size(), 2u);
  EXPECT_EQ(emptyInfo.frames, 0);
  fs::remove(Path("out.wav"));

  // A FIFO is refused before the tool waits on it. A writer stands by (and is released afterwards), so that a
  // tool that opened it for reading would read a few bytes and an end rather than wait for ever.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  // open for writing blocks until some reader opens the FIFO. Blocking SIGPIPE in this thread
  // means a write after the reader has gone fails instead of killing the test.
  std::thread writer([path = Path("fifo")] {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd >= 0) {
      // Whether the write succeeds does not matter here; it only gives a tool that did open the
      // FIFO something to read.
      [[maybe_unused]] const auto written = write(fd, "RIFF", 4);
      close(fd);
    }
  });
  ExpectRefusal(Files("fifo", "out.wav"), "a FIFO, not a regular file");
  // A non-blocking read open lets the writer's blocked open return, so join cannot hang.
  const int release = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  close(release);
}

TEST_F(RenderToolTest, IntegerOutputSaysHowManySamplesWereClipped) {
  // A 0 dBFS tone; these factory presets lift it above full scale.
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), Tone(24000, 48000, 1.0), 48000, SF_FORMAT_PCM_16));
  for (const int preset : {5, 21}) {
    SCOPED_TRACE(preset);
    const std::string options = " --preset " + std::to_string(preset);
    // A --float64 render keeps values beyond full scale, so it shows exactly how many samples a
    // 16-bit file would clip, and it must not print a clipping message.
    ASSERT_EQ(Run(Files("in.wav", "wide.wav") + options + " --float64").status, 0) << errors_;
    EXPECT_EQ(errors_.find("clipped"), std::string::npos) << errors_;
    const Planar wide = ReadWav(Path("wide.wav")).samples;
    ASSERT_EQ(wide.size(), 1u);
    const auto beyond = std::count_if(wide[0].begin(), wide[0].end(), [](double x) { return std::fabs(x) > 1.0; });
    EXPECT_GT(beyond, 1000);

    ASSERT_EQ(Run(Files("in.wav", "out.wav") + options).status, 0) << errors_;
    // The 16-bit run must report exactly that count and point to --float64 as the way to keep the
    // full values.
    EXPECT_NE(errors_.find(" " + std::to_string(beyond) + " samples"), std::string::npos) << errors_;
    EXPECT_NE(errors_.find("clipped"), std::string::npos) << errors_;
    EXPECT_NE(errors_.find("--float64"), std::string::npos) << errors_;
  }
  // Nothing is said when nothing clips.
  ASSERT_EQ(Run(Files("in.wav", "out.wav")).status, 0) << errors_;
  EXPECT_EQ(errors_.find("clipped"), std::string::npos) << errors_;
}

TEST_F(RenderToolTest, ValuesOutsideTheProcessorsConditionsAreRefused) {
  const Planar input = TestSignal(2, 1000, 0.5);
  // 7999 and 768001 lie just outside the accepted rates; 8000 and 768000 are the limits
  // themselves.
  for (const int rate : {7999, 768001, 8000, 768000}) {
    ASSERT_TRUE(testsupport::WriteWav(Path(std::to_string(rate) + ".wav"), input, rate, SF_FORMAT_PCM_16));
  }
  // Checked before any module is looked at, so that the plug-in road refuses them just the same.
  for (const std::string& road : {std::string(), " --plugin '" + Path("no-such-module.vst3") + "'"}) {
    SCOPED_TRACE(road);
    const std::string files = Files("8000.wav", "out.wav");
    const struct {
      std::string arguments;
      const char* says;
    } cases[] = {
        {files + " --block 262145", "--block: the block size is at most 262144"},
        {files + " --block 2000000000", "--block: the block size is at most 262144"},
        {files + " --tempo 1000.5", "--tempo: the tempo must be from 0 to 1000 BPM"},
        {files + " --tempo -1", "--tempo: the tempo must be from 0 to 1000 BPM"},
        {files + " --tempo inf", "--tempo: \"inf\" is not a number"},
        {Files("7999.wav", "out.wav"), "has a sample rate of 7999 Hz; the supported rates are 8000 to 768000 Hz"},
        {Files("768001.wav", "out.wav"), "has a sample rate of 768001 Hz; the supported rates are 8000 to 768000 Hz"},
    };
    for (const auto& c : cases) {
      ExpectRefusal(c.arguments + road, c.says);
      EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    }
  }
  // The limits themselves are taken.
  for (const std::string& arguments :
       {Files("8000.wav", "out.wav") + " --block 262144 --tempo 1000", Files("768000.wav", "out.wav") + " --tempo 0"}) {
    SCOPED_TRACE(arguments);
    ASSERT_EQ(Run(arguments).status, 0) << errors_;
    const Wav out = ReadWav(Path("out.wav"));
    ASSERT_EQ(out.samples.size(), 2u);
    EXPECT_EQ(out.samples[0].size(), 1000u);
  }
}

}  // namespace
}  // namespace oxlen
