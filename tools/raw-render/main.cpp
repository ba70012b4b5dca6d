// oxlen-raw-render: renders raw sample files through a plug-in module, the same on Linux and on Windows.
//
//   oxlen-raw-render --plugin MODULE IN.f64 OUT.f64 --channels N [--rate HZ] [--block N]
//                    [--set-normalized INDEX=VALUE]...
//   oxlen-raw-render --test-signal OUT.f64 --channels N --frames N
//   oxlen-raw-render --compare A.f64 B.f64 --tolerance T
//
// A raw file is interleaved little-endian IEEE-754 64-bit samples, N channels per frame. MODULE is a VST3
// bundle, a module exporting VSTPluginMain, or an AAX module of ours; it renders through its ABI alone, as in
// oxlen-render --plugin. --compare prints the largest difference and fails when it exceeds the tolerance.
// Bad input: one line on stderr, exit status 2.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/CommandLine.h"
#include "tools/hosts/RenderModule.h"

namespace {

// Reads raw files of interleaved little-endian doubles into one vector per channel, passes them to
// hosts::RenderModule and writes the rendered channels back in the same layout. It can also write
// a generated test signal, or compare two raw files sample by sample. Run parses the arguments
// into one Mode and its options, checks the files and numbers that mode needs, and dispatches. Bad
// input throws BadInput, and a failed write or render throws std::runtime_error; both go to
// ToolMain.
constexpr int kExitFailure = 1;

using tool_cli::BadInput;

using Planar = std::vector<std::vector<double>>;

// Gives planar samples[channel][frame]. The file must hold whole frames of 8 * channels bytes.
// Example: with 2 channels, channel 1 of frame 2 starts at byte 2 * 16 + 8 = 40.
Planar ReadRaw(const std::string& path, int channels) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadInput("cannot read " + path);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t frameBytes = 8 * static_cast<std::size_t>(channels);
  if (bytes.size() % frameBytes != 0)
    throw BadInput(path + " is not whole frames of " + std::to_string(channels) + " 64-bit samples");
  const std::size_t frames = bytes.size() / frameBytes;
  Planar samples(static_cast<std::size_t>(channels), std::vector<double>(frames));
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (std::size_t channel = 0; channel < samples.size(); ++channel) {
      std::uint64_t bits = 0;
      const unsigned char* at = bytes.data() + frame * frameBytes + channel * 8;
      // Builds the word from byte 7 down to byte 0, so the first byte in the file becomes the
      // lowest. This reads little-endian on any host, and memcpy then reinterprets the bits as a
      // double.
      for (int byte = 7; byte >= 0; --byte) bits = (bits << 8) | at[byte];
      std::memcpy(&samples[channel][frame], &bits, 8);
    }
  }
  return samples;
}

void WriteRaw(const std::string& path, const Planar& samples) {
  // Takes the frame count from the first channel, so every channel is expected to be at least that
  // long. Bytes go out lowest first, the reverse of ReadRaw.
  const std::size_t frames = samples.empty() ? 0 : samples.front().size();
  std::vector<unsigned char> bytes;
  bytes.reserve(frames * samples.size() * 8);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (const std::vector<double>& channel : samples) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &channel[frame], 8);
      for (int byte = 0; byte < 8; ++byte) bytes.push_back(static_cast<unsigned char>(bits >> (8 * byte)));
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The check comes after the write, so it catches a file that could not be opened as well as a
  // failed write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Two seconds of material that moves a compressor: a tone whose level steps between quiet and loud, with
// bursts of noise, different in every channel.
Planar TestSignal(int channels, int frames) {
  Planar samples(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  // The noise state carries on from one channel into the next, so each channel gets different
  // noise.
  std::uint64_t noise = 0x9E3779B97F4A7C15u;
  for (int channel = 0; channel < channels; ++channel) {
    // Each channel has its own pitch, 147 Hz for channel 0 and 257 Hz for channel 1, computed at a
    // fixed rate of 48000 Hz.
    const double frequency = 110.0 * (channel + 1) + 37.0;
    for (int i = 0; i < frames; ++i) {
      noise = noise * 6364136223846793005u + 1442695040888963407u;
      const double white = static_cast<double>(noise >> 11) / 9007199254740992.0 - 0.5;
      // The level changes every 6000 frames, cycling through four sections, and the channel number
      // shifts the start of the cycle. Example: channel 1, frame 13000 gives (2 + 1) % 4 = 3, so
      // level 0.2. Section 2 is the loudest and also has the strongest noise.
      const int section = (i / 6000 + channel) % 4;
      const double level = section == 0 ? 0.02 : section == 1 ? 0.5 : section == 2 ? 0.95 : 0.2;
      const double tone = std::sin(2.0 * 3.14159265358979323846 * frequency * i / 48000.0);
      samples[static_cast<std::size_t>(channel)][static_cast<std::size_t>(i)] =
          level * (0.8 * tone + (section == 2 ? 0.4 : 0.05) * white);
    }
  }
  return samples;
}

struct RenderOptions {
  std::string module;
  std::string input;
  std::string output;
  int channels = 0;
  double sampleRate = 48000.0;
  int blockSize = 512;
  std::vector<std::pair<int, double>> normalized;
};

// Maps the two failure outcomes to the two exit paths. A module that is not recognised counts as
// bad input, and a module that fails while rendering counts as a runtime failure.
Planar Render(const RenderOptions& options, const Planar& inputs) {
  hosts::RenderSettings settings;
  settings.sampleRate = options.sampleRate;
  settings.blockSize = options.blockSize;
  settings.normalized = options.normalized;
  Planar outputs;
  std::string error;
  const hosts::RenderOutcome outcome = hosts::RenderModule(options.module, settings, inputs, outputs, error);
  if (outcome == hosts::RenderOutcome::NotAModule) throw BadInput(error);
  if (outcome == hosts::RenderOutcome::Failed) throw std::runtime_error(error);
  return outputs;
}

int Compare(const std::string& first, const std::string& second, double tolerance) {
  // Both files hold the same number of channels; one channel reads either whole.
  const Planar a = ReadRaw(first, 1);
  const Planar b = ReadRaw(second, 1);
  if (a[0].size() != b[0].size()) {
    std::printf("different lengths: %zu and %zu samples\n", a[0].size(), b[0].size());
    return kExitFailure;
  }
  double largest = 0.0;
  std::size_t at = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a[0].size(); ++i) {
    const double difference = std::fabs(a[0][i] - b[0][i]);
    // Ties do not update the position, so the first sample with the largest difference is the one
    // reported.
    if (!(difference <= largest)) {
      largest = difference;
      at = i;
    }
    // Counts every inexact sample, including those within the tolerance, so this count can be
    // nonzero even when the files pass.
    if (a[0][i] != b[0][i]) ++differing;
  }
  std::printf("largest difference %.3g (sample %zu), %zu of %zu samples differ\n", largest, at, differing, a[0].size());
  // Passes only when the largest difference is at most the tolerance, and Run has already rejected
  // a negative tolerance.
  return largest <= tolerance ? 0 : kExitFailure;
}

enum class Mode { None, Render, TestSignal, Compare };

int Run(const std::vector<std::string>& args) {
  Mode mode = Mode::None;
  RenderOptions options;
  int frames = 0;
  // A negative value marks that --tolerance was not given. Run rejects it for --compare, so a
  // tolerance of 0 still demands exact equality.
  double tolerance = -1.0;
  const auto setMode = [&mode](Mode chosen) {
    // Also rejects the same mode flag given twice.
    if (mode != Mode::None) throw BadInput("--plugin, --test-signal and --compare exclude each other");
    mode = chosen;
  };
  const std::vector<std::string> files =
      tool_cli::ReadArgumentList(args, [&](const std::string& arg, const auto& next) {
        if (arg == "--plugin") {
          setMode(Mode::Render);
          options.module = next();
        } else if (arg == "--test-signal") {
          setMode(Mode::TestSignal);
        } else if (arg == "--compare") {
          setMode(Mode::Compare);
        } else if (arg == "--channels") {
          options.channels = tool_cli::ParseWholeNumber(next(), arg);
        } else if (arg == "--frames") {
          frames = tool_cli::ParseWholeNumber(next(), arg);
        } else if (arg == "--rate") {
          options.sampleRate = tool_cli::ParseNumber(next(), arg);
        } else if (arg == "--block") {
          options.blockSize = tool_cli::ParseWholeNumber(next(), arg);
        } else if (arg == "--tolerance") {
          tolerance = tool_cli::ParseNumber(next(), arg);
        } else if (arg == "--set-normalized") {
          const tool_cli::ParamSetting setting = tool_cli::ParseSetting(next(), arg);
          options.normalized.emplace_back(setting.index, setting.value);
        } else {
          // Arguments these options do not take are returned false to ReadArgumentList, and Run
          // checks the number of files it returns for each mode.
          return false;
        }
        return true;
      });
  switch (mode) {
    case Mode::Compare:
      if (files.size() != 2 || tolerance < 0.0) throw BadInput("usage: --compare A B --tolerance T");
      return Compare(files[0], files[1], tolerance);
    case Mode::TestSignal:
      if (files.size() != 1 || options.channels < 1 || frames < 1) {
        throw BadInput("usage: --test-signal OUT --channels N --frames N");
      }
      WriteRaw(files[0], TestSignal(options.channels, frames));
      return 0;
    case Mode::Render:
      if (files.size() != 2) throw BadInput("usage: --plugin MODULE IN OUT --channels N ...");
      if (options.channels < 1) throw BadInput("--channels must be at least 1");
      // The channel and block checks come before ReadRaw. This matters because a channel count of
      // 0 would give a frame size of zero.
      if (options.blockSize < 1) throw BadInput("--block must be at least 1");
      options.input = files[0];
      options.output = files[1];
      WriteRaw(options.output, Render(options, ReadRaw(options.input, options.channels)));
      return 0;
    case Mode::None:
      break;
  }
  // Reached only when no mode flag was given.
  throw BadInput("usage: --plugin MODULE IN OUT --channels N ... (--help for the others)");
}

// What --help prints.
constexpr const char* kUsage =
    "usage: oxlen-raw-render --plugin MODULE IN.f64 OUT.f64 --channels N [--rate HZ] [--block N]\n"
    "                        [--set-normalized INDEX=VALUE]...\n"
    "       oxlen-raw-render --test-signal OUT.f64 --channels N --frames N\n"
    "       oxlen-raw-render --compare A.f64 B.f64 --tolerance T\n"
    "       oxlen-raw-render --help\n"
    "\n"
    "Renders raw sample files (interleaved little-endian 64-bit floats, N channels per frame) through a plug-in\n"
    "module's interface alone: a VST3 bundle, a module exporting VSTPluginMain, or an AAX module of ours.\n"
    "--compare prints the largest difference and fails when it exceeds the tolerance. Bad input: exit status 2.\n";

}  // namespace

// ToolMain receives Run and the usage text printed by --help.
int main(int argc, char** argv) { return tool_cli::ToolMain(argc, argv, "oxlen-raw-render", kUsage, Run); }
