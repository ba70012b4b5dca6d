// oxlen-render: an offline host. Drives one Oxlen object through the platform exactly as a host would and runs
// the compressor on a sound file.
//
//   oxlen-render IN.wav OUT.wav [--preset SLOT] [--set INDEX=VALUE]... [--set-normalized INDEX=VALUE]...
//                [--block N] [--tempo BPM] [--float64] [--meters FILE.csv]
//   oxlen-render IN.wav OUT.wav --plugin PATH [--set-normalized INDEX=VALUE]... [--preset N] [--block N]
//                [--tempo BPM] [--float64]
//   oxlen-render --list
//
// --plugin renders through a plug-in module's own interface alone (a VST3 bundle, a VST2 module, or an AAX module
// of ours: 1 main channel or 2, a third channel as its key input): the values
// arrive as the host's normalised changes before the first block, by the module's parameter index, and --preset
// selects one of the module's programs (refused when it offers none).
//
// Without --plugin, --preset recalls one of the object's preset slots (0 to 39) after the reset and before the
// --set values.
//
// Input channels 1 to 4 feed "Main L", "Main R", "SideChain L", "SideChain R"; inputs beyond the file's channels
// are unconnected. The output has the main channel count, the input's sample rate and its sample format (or
// 64-bit float). Bad input: one line on stderr, exit status 2, and no OUT file.
//
// Like a host, creating the object applies the user's default preset (the user preset file of slot 0 in
// $XDG_DATA_HOME/Tellmarsh/Oxlen Presets/, else ~/.local/share/...); point XDG_DATA_HOME at an empty folder for a
// render that depends only on its options.

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Oxlen.h"
#include "tools/hosts/AaxHost.h"
#include "tools/hosts/Vst2Host.h"
#include "tools/hosts/Vst3Host.h"

namespace {

constexpr int kExitBadInput = 2;
constexpr int kExitFailure = 1;
constexpr int kMaxInputChannels = 4;
constexpr int kMaxOutputChannels = 2;

// Bad input from the command line or the input file.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A failure that is not the caller's input (memory, a file that cannot be written).
struct RenderFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A host change, in the parameter's own unit or as the host's 0-to-1 value.
struct ParamSetting {
  int index = 0;
  double value = 0.0;
  bool normalized = false;
};

struct Options {
  bool list = false;
  std::string inputPath;
  std::string outputPath;
  std::vector<ParamSetting> settings;  // in the order given
  int blockSize = 512;
  std::optional<double> tempo;
  bool float64 = false;
  std::string metersPath;
  std::string pluginPath;      // render through this module's interface instead of the built-in object
  std::optional<int> program;  // --preset: a preset slot of the object, or a program of the --plugin module
};

double ParseNumber(std::string_view text, std::string_view what) {
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size()) {
    throw BadInput(std::string(what) + ": not a number: '" + copy + "'");
  }
  if (std::isnan(value)) {
    throw BadInput(std::string(what) + ": NaN is not a value");
  }
  return value;
}

int ParseWholeNumber(std::string_view text, std::string_view what) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw BadInput(std::string(what) + ": not a whole number: '" + std::string(text) + "'");
  }
  return value;
}

ParamSetting ParseSetting(std::string_view text, bool normalized) {
  const std::string_view option = normalized ? "--set-normalized" : "--set";
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    throw BadInput(std::string(option) + " takes INDEX=VALUE, not '" + std::string(text) + "'");
  }
  ParamSetting setting;
  setting.index = ParseWholeNumber(text.substr(0, equals), option);
  if (setting.index < 0) {
    throw BadInput(std::string(option) + ": no parameter has index " + std::to_string(setting.index));
  }
  setting.value = ParseNumber(text.substr(equals + 1), option);
  setting.normalized = normalized;
  return setting;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto next = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        throw BadInput(std::string(arg) + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--list") {
      options.list = true;
    } else if (arg == "--set") {
      options.settings.push_back(ParseSetting(next(), false));
    } else if (arg == "--set-normalized") {
      options.settings.push_back(ParseSetting(next(), true));
    } else if (arg == "--block") {
      options.blockSize = ParseWholeNumber(next(), "--block");
      if (options.blockSize < 1) {
        throw BadInput("--block: the block size must be at least 1");
      }
    } else if (arg == "--tempo") {
      options.tempo = ParseNumber(next(), "--tempo");
    } else if (arg == "--float64") {
      options.float64 = true;
    } else if (arg == "--meters") {
      options.metersPath = next();
    } else if (arg == "--plugin") {
      options.pluginPath = next();
    } else if (arg == "--preset") {
      options.program = ParseWholeNumber(next(), "--preset");
      if (*options.program < 0) {
        throw BadInput("--preset: no preset has a negative number");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw BadInput("unknown option " + std::string(arg));
    } else {
      positional.emplace_back(arg);
    }
  }
  if (options.list) {
    if (!positional.empty()) {
      throw BadInput("--list takes no files");
    }
    return options;
  }
  if (positional.size() != 2) {
    throw BadInput("usage: oxlen-render IN.wav OUT.wav [options], or oxlen-render --list");
  }
  options.inputPath = positional[0];
  options.outputPath = positional[1];
  if (options.pluginPath.empty()) {
    // The built-in object's parameters; a module's own list is checked by its host side.
    for (const ParamSetting& setting : options.settings) {
      if (setting.index >= oxlen::ParamCount) {
        throw BadInput(std::string(setting.normalized ? "--set-normalized" : "--set") + ": no parameter has index " +
                       std::to_string(setting.index));
      }
    }
    if (options.program && *options.program >= oxlen::PresetSlotCount) {
      throw BadInput("--preset: the preset slots are 0 to " + std::to_string(oxlen::PresetSlotCount - 1));
    }
  } else {
    for (const ParamSetting& setting : options.settings) {
      if (!setting.normalized) {
        throw BadInput("--set gives a value in the built-in object's units; with --plugin use --set-normalized");
      }
    }
    if (!options.metersPath.empty()) {
      throw BadInput("--meters reads the built-in object's meters; it does not go with --plugin");
    }
  }
  return options;
}

// The shortest text that reads back as the same double.
std::string ExactText(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

struct PluginDeleter {
  void operator()(oxlen::Oxlen* plugin) const { delete plugin; }
};
using PluginPtr = std::unique_ptr<oxlen::Oxlen, PluginDeleter>;

PluginPtr CreatePlugin() {
  PluginPtr plugin(oxlen::CreatePluginInstance(platform::InstanceInfo{}));
  if (!plugin) {
    throw RenderFailure("no memory for the plug-in object");
  }
  return plugin;
}

void ListParameters() {
  const PluginPtr plugin = CreatePlugin();
  for (int index = 0; index < oxlen::ParamCount; ++index) {
    const platform::IParam& p = *plugin->ParamAt(index);
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", index, p.Name(), ExactText(p.Default()).c_str(),
                ExactText(p.Min()).c_str(), ExactText(p.Max()).c_str(), p.Label());
  }
}

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool IsIntegerFormat(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
      return false;
    default:
      return true;
  }
}

// The output file is written under a temporary name and renamed when complete, so that a failure never leaves
// a partial OUT file behind.
class PendingOutput {
 public:
  PendingOutput(const std::string& path, SF_INFO info)
      : finalPath_(path), temporaryPath_(path + ".partial") {
    file_.reset(sf_open(temporaryPath_.c_str(), SFM_WRITE, &info));
    if (!file_) {
      throw RenderFailure("cannot write " + finalPath_ + ": " + sf_strerror(nullptr));
    }
    if (IsIntegerFormat(info.format)) {
      sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
  }
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() {
    file_.reset();
    if (!committed_) {
      std::error_code ignored;
      std::filesystem::remove(temporaryPath_, ignored);
    }
  }

  void Write(const double* interleaved, sf_count_t frames) {
    if (sf_writef_double(file_.get(), interleaved, frames) != frames) {
      throw RenderFailure("cannot write " + finalPath_ + ": " + sf_strerror(file_.get()));
    }
  }

  void Commit() {
    if (sf_close(file_.release()) != 0) {
      throw RenderFailure("cannot write " + finalPath_);
    }
    std::error_code error;
    std::filesystem::rename(temporaryPath_, finalPath_, error);
    if (error) {
      throw RenderFailure("cannot write " + finalPath_ + ": " + error.message());
    }
    committed_ = true;
  }

 private:
  std::string finalPath_;
  std::string temporaryPath_;
  SndFilePtr file_;
  bool committed_ = false;
};

// The output's format: WAV with the input's sample format, or 64-bit float; a sample format that WAV cannot
// hold becomes 32-bit float.
SF_INFO OutputInfo(const SF_INFO& input, int channels, bool float64) {
  SF_INFO info{};
  info.samplerate = input.samplerate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (float64 ? SF_FORMAT_DOUBLE : (input.format & SF_FORMAT_SUBMASK));
  if (!sf_format_check(&info)) {
    std::fprintf(stderr, "oxlen-render: the input's sample format cannot be written to WAV; writing 32-bit float\n");
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  }
  return info;
}

// Integer output is clipped, never wrapped; a value that is not a number is written as 0.
double ClipForInteger(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0); }

// The input file, with 1 to 4 channels and a sample rate.
SndFilePtr OpenInput(const std::string& path, SF_INFO& info) {
  SndFilePtr input(sf_open(path.c_str(), SFM_READ, &info));
  if (!input) {
    throw BadInput("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  if (info.channels < 1 || info.channels > kMaxInputChannels) {
    throw BadInput(path + " has " + std::to_string(info.channels) + " channels; at most 4 are read");
  }
  if (info.samplerate < 1) {
    throw BadInput(path + " has no sample rate");
  }
  return input;
}

int Render(const Options& options) {
  SF_INFO inputInfo{};
  const SndFilePtr input = OpenInput(options.inputPath, inputInfo);
  const int channels = inputInfo.channels;
  const int mainChannels = std::min(channels, 2);

  FilePtr meters;
  if (!options.metersPath.empty()) {
    meters.reset(std::fopen(options.metersPath.c_str(), "w"));
    if (!meters) {
      throw RenderFailure("cannot write " + options.metersPath);
    }
    std::fprintf(meters.get(), "frame,readout0,readout1,needle0,needle1\n");
  }

  const SF_INFO outputInfo = OutputInfo(inputInfo, mainChannels, options.float64);
  const bool clip = IsIntegerFormat(outputInfo.format);
  PendingOutput output(options.outputPath, outputInfo);

  // The host's side: create, sample rate and block size, channels, reset once, then the preset and the settings.
  const PluginPtr plugin = CreatePlugin();
  const int block = options.blockSize;
  plugin->SetSampleRate(static_cast<double>(inputInfo.samplerate));
  plugin->SetBlockSize(block);
  plugin->SetConnectedChannels(platform::Input, channels);
  plugin->SetConnectedChannels(platform::Output, mainChannels);
  if (options.tempo) {
    plugin->SetHostTempo(*options.tempo);
  }
  plugin->ResetEngine();
  if (options.program) {
    plugin->RecallPresetSlot(*options.program);
  }
  for (const ParamSetting& setting : options.settings) {
    if (setting.normalized) {
      plugin->SetParameterNormalizedFromHost(setting.index, setting.value);
    } else {
      plugin->SetParameterValueFromHost(setting.index, setting.value);
    }
  }

  const auto blockFrames = static_cast<std::size_t>(block);
  std::vector<double> interleaved(blockFrames * static_cast<std::size_t>(channels));
  std::vector<double> written(blockFrames * static_cast<std::size_t>(mainChannels));
  std::array<std::vector<double>, kMaxInputChannels> in;
  std::array<std::vector<double>, kMaxOutputChannels> out;
  std::array<const double*, kMaxInputChannels> inputs{};
  std::array<double*, kMaxOutputChannels> outputs{};
  for (int c = 0; c < kMaxInputChannels; ++c) {
    if (c < channels) {
      in[static_cast<std::size_t>(c)].resize(blockFrames);
      inputs[static_cast<std::size_t>(c)] = in[static_cast<std::size_t>(c)].data();
    }
  }
  for (int c = 0; c < mainChannels; ++c) {
    out[static_cast<std::size_t>(c)].resize(blockFrames);
    outputs[static_cast<std::size_t>(c)] = out[static_cast<std::size_t>(c)].data();
  }

  const auto started = std::chrono::steady_clock::now();
  sf_count_t firstFrame = 0;
  for (;;) {
    const sf_count_t frames = sf_readf_double(input.get(), interleaved.data(), block);
    if (frames <= 0) {
      break;
    }
    const auto n = static_cast<std::size_t>(frames);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
        in[c][i] = interleaved[i * static_cast<std::size_t>(channels) + c];
      }
    }
    plugin->ProcessBuffers(inputs.data(), kMaxInputChannels, outputs.data(), kMaxOutputChannels,
                           static_cast<int>(frames));
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t c = 0; c < static_cast<std::size_t>(mainChannels); ++c) {
        const double sample = out[c][i];
        written[i * static_cast<std::size_t>(mainChannels) + c] = clip ? ClipForInteger(sample) : sample;
      }
    }
    output.Write(written.data(), frames);
    if (meters) {
      const auto readouts = plugin->MeterReadoutValues();
      const auto needles = plugin->MeterNeedleValues();
      std::fprintf(meters.get(), "%lld,%.17g,%.17g,%.17g,%.17g\n", static_cast<long long>(firstFrame),
                   readouts[0].load(), readouts[1].load(), needles[0].load(), needles[1].load());
    }
    firstFrame += frames;
  }
  if (sf_error(input.get()) != SF_ERR_NO_ERROR) {
    throw BadInput("cannot read " + options.inputPath + ": " + sf_strerror(input.get()));
  }
  if (meters && std::fflush(meters.get()) != 0) {
    throw RenderFailure("cannot write " + options.metersPath);
  }
  output.Commit();

  const double seconds = static_cast<double>(firstFrame) / inputInfo.samplerate;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (elapsed > 0.0) {
    std::fprintf(stderr, "oxlen-render: %.3f s of audio at %.1fx real time\n", seconds, seconds / elapsed);
  } else {
    std::fprintf(stderr, "oxlen-render: %.3f s of audio\n", seconds);
  }
  return 0;
}

// Renders through a plug-in module's interface alone, dispatching on the module's format.
int RenderThroughModule(const Options& options) {
  SF_INFO inputInfo{};
  const SndFilePtr input = OpenInput(options.inputPath, inputInfo);
  const int channels = inputInfo.channels;
  std::vector<double> interleaved(static_cast<std::size_t>(inputInfo.frames) * static_cast<std::size_t>(channels));
  const sf_count_t frames = sf_readf_double(input.get(), interleaved.data(), inputInfo.frames);
  if (frames != inputInfo.frames || sf_error(input.get()) != SF_ERR_NO_ERROR) {
    throw BadInput("cannot read " + options.inputPath + ": " + sf_strerror(input.get()));
  }
  std::vector<std::vector<double>> planar(static_cast<std::size_t>(channels),
                                          std::vector<double>(static_cast<std::size_t>(frames)));
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      planar[c][i] = interleaved[i * static_cast<std::size_t>(channels) + c];
    }
  }

  const auto sampleRate = static_cast<double>(inputInfo.samplerate);
  const double tempo = options.tempo.value_or(platform::IPlugProcessor::kDefaultTempo);
  std::vector<std::vector<double>> rendered;
  std::string error;
  bool done = false;
  if (hosts::IsVst3Module(options.pluginPath)) {
    hosts::Vst3RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.tempo = tempo;
    settings.program = options.program.value_or(-1);
    for (const ParamSetting& setting : options.settings) settings.normalized.emplace_back(setting.index, setting.value);
    done = hosts::RenderVst3(options.pluginPath, settings, planar, rendered, error);
  } else if (hosts::IsVst2Module(options.pluginPath)) {
    hosts::Vst2RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.tempo = tempo;
    settings.program = options.program.value_or(-1);
    for (const ParamSetting& setting : options.settings) {
      settings.normalized.emplace_back(setting.index, static_cast<float>(setting.value));
    }
    done = hosts::RenderVst2(options.pluginPath, settings, planar, rendered, error);
  } else if (hosts::IsAaxModule(options.pluginPath)) {
    if (options.program) {
      throw BadInput(options.pluginPath + " is an AAX module: it has no programs to select");
    }
    hosts::AaxRenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.tempo = tempo;
    for (const ParamSetting& setting : options.settings) settings.normalized.emplace_back(setting.index, setting.value);
    done = hosts::RenderAax(options.pluginPath, settings, planar, rendered, error);
  } else {
    throw BadInput(options.pluginPath +
                   " is no plug-in module this tool loads (a VST3 bundle, a VST2 module or an AAX module of ours)");
  }
  if (!done) {
    throw BadInput(error);
  }
  if (rendered.empty()) {
    throw BadInput(options.pluginPath + " has no outputs");
  }

  const int outChannels = static_cast<int>(rendered.size());
  const SF_INFO outputInfo = OutputInfo(inputInfo, outChannels, options.float64);
  const bool clip = IsIntegerFormat(outputInfo.format);
  PendingOutput output(options.outputPath, outputInfo);
  std::vector<double> written(static_cast<std::size_t>(frames) * static_cast<std::size_t>(outChannels));
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(outChannels); ++c) {
      const double sample = rendered[c][i];
      written[i * static_cast<std::size_t>(outChannels) + c] = clip ? ClipForInteger(sample) : sample;
    }
  }
  output.Write(written.data(), frames);
  output.Commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.list) {
      ListParameters();
      return 0;
    }
    return options.pluginPath.empty() ? Render(options) : RenderThroughModule(options);
  } catch (const BadInput& error) {
    std::fprintf(stderr, "oxlen-render: %s\n", error.what());
    return kExitBadInput;
  } catch (const RenderFailure& error) {
    std::fprintf(stderr, "oxlen-render: %s\n", error.what());
    return kExitFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "oxlen-render: %s\n", error.what());
    return kExitFailure;
  }
}
