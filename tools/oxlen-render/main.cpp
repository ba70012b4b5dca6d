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
// 64-bit float); integer output is clipped at full scale, and a message says how many samples were. Bad input:
// one line on stderr, exit status 2, and no OUT file.
//
// OUT and the --meters file are written under new names of their own in their folders and renamed into place
// when complete; a failed or interrupted (SIGINT, SIGTERM, SIGHUP) render removes them and leaves any earlier
// file as it was. IN, OUT and the meters file must be three different files: naming one file twice (by any
// spelling or link) is bad input.
//
// Like a host, creating the object applies the user's default preset (the user preset file of slot 0 in
// $XDG_DATA_HOME/Tellmarsh/Oxlen Presets/, else ~/.local/share/...); point XDG_DATA_HOME at an empty folder for a
// render that depends only on its options.

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/PendingFile.h"
#include "plugin/Oxlen.h"
#include "tools/CommandLine.h"
#include "tools/hosts/RenderModule.h"

namespace {

constexpr int kMaxInputChannels = 4;
constexpr int kMaxOutputChannels = 2;

using Processor = platform::IPlugProcessor;

// Bad input from the command line or the input file: exit status 2.
using tool_cli::BadInput;

// A failure that is not the caller's input (memory, a file that cannot be written): exit status 1.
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

// The shortest text that reads back as the same double.
std::string ExactText(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

ParamSetting ParseSetting(const std::string& text, bool normalized) {
  const tool_cli::ParamSetting parsed = tool_cli::ParseSetting(text, normalized ? "--set-normalized" : "--set");
  return {parsed.index, parsed.value, normalized};
}

// Whether two paths name one file: for files that are there, one file by identity (device and inode, so a
// link, a hard link or another spelling counts); for files not there yet, one path once made absolute with its
// links, "." and ".." resolved.
bool SameFile(const std::string& first, const std::string& second) {
  namespace fs = std::filesystem;
  std::error_code error;
  const bool firstThere = fs::exists(first, error);
  const bool secondThere = fs::exists(second, error);
  if (firstThere && secondThere) {
    return fs::equivalent(first, second, error) && !error;
  }
  if (firstThere || secondThere) {
    return false;  // a path that resolves to an existing file names one itself
  }
  const fs::path firstResolved = fs::weakly_canonical(fs::absolute(first, error), error);
  if (error) return false;
  const fs::path secondResolved = fs::weakly_canonical(fs::absolute(second, error), error);
  return !error && firstResolved == secondResolved;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  const std::vector<std::string> positional =
      tool_cli::ReadArgumentList(args, [&](const std::string& arg, const auto& next) {
        if (arg == "--list") {
          options.list = true;
        } else if (arg == "--set" || arg == "--set-normalized") {
          options.settings.push_back(ParseSetting(next(), arg == "--set-normalized"));
        } else if (arg == "--block") {
          options.blockSize = tool_cli::ParseWholeNumber(next(), arg);
          if (options.blockSize < 1) {
            throw BadInput("--block: the block size must be at least 1");
          }
          if (!Processor::IsSupportedBlockSize(options.blockSize)) {
            throw BadInput("--block: the block size is at most " + std::to_string(Processor::kMaxBlockSize));
          }
        } else if (arg == "--tempo") {
          options.tempo = tool_cli::ParseNumber(next(), arg);
          if (!Processor::IsSupportedTempo(*options.tempo)) {
            throw BadInput("--tempo: the tempo must be from 0 to " + ExactText(Processor::kMaxTempo) + " BPM");
          }
        } else if (arg == "--float64") {
          options.float64 = true;
        } else if (arg == "--meters") {
          options.metersPath = next();
        } else if (arg == "--plugin") {
          options.pluginPath = next();
        } else if (arg == "--preset") {
          options.program = tool_cli::ParseWholeNumber(next(), arg);
          if (*options.program < 0) {
            throw BadInput("--preset: no preset has a negative number");
          }
        } else {
          return false;
        }
        return true;
      });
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
  // Each file is renamed into place whole, so a file named twice would be replaced by the other: the source by
  // its render, or the output by the meters.
  if (SameFile(options.inputPath, options.outputPath)) {
    throw BadInput("IN and OUT are the same file");
  }
  if (!options.metersPath.empty() && SameFile(options.inputPath, options.metersPath)) {
    throw BadInput("IN and the meters file are the same file");
  }
  if (!options.metersPath.empty() && SameFile(options.outputPath, options.metersPath)) {
    throw BadInput("OUT and the meters file are the same file");
  }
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
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", index, p.Name(), ExactText(p.Default()).c_str(), ExactText(p.Min()).c_str(),
                ExactText(p.Max()).c_str(), p.Label());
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

// Temporary files that a signal must not leave behind: their paths, read by the handler. Written only while the
// signals are held (SignalsHeld), so the handler never sees a path half written.
constexpr int kTemporarySlots = 2;  // the WAV file and the meters
constexpr int kRemovalSignals[] = {SIGINT, SIGTERM, SIGHUP};
char temporaryPaths[kTemporarySlots][PATH_MAX];
volatile std::sig_atomic_t temporaryInUse[kTemporarySlots];

// Removes the temporary files, then dies of the signal as it would have without a handler. Async-signal-safe
// calls only.
extern "C" void RemoveTemporariesAndDie(int signal) {
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    if (temporaryInUse[slot] != 0) {
      ::unlink(temporaryPaths[slot]);
    }
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // delivered with the default action once the handler returns and unblocks it
}

// Left alone: a signal the caller chose to ignore (nohup, a shell's background job).
void InstallRemovalHandlers() {
  for (const int signal : kRemovalSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction removal {};
    removal.sa_handler = RemoveTemporariesAndDie;
    sigemptyset(&removal.sa_mask);
    for (const int other : kRemovalSignals) {
      sigaddset(&removal.sa_mask, other);
    }
    ::sigaction(signal, &removal, nullptr);
  }
}

// Holds the removal signals for its lifetime, so that a file and its registration change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kRemovalSignals) {
      sigaddset(&held, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

std::string ErrnoText(int error) { return std::strerror(error); }

// A file written under a new name of its own in the final path's folder (platform::PendingFile), renamed over the
// final path by Commit, removed otherwise, also by the signal handler.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& finalPath) : finalPath_(finalPath) {
    const SignalsHeld held;
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
      if (temporaryInUse[slot] == 0) {
        slot_ = slot;
        break;
      }
    }
    if (slot_ < 0) {
      throw RenderFailure("cannot write " + finalPath + ": too many files at once");
    }
    std::error_code error;
    file_ = platform::PendingFile::Beside(finalPath, error);
    if (!file_.HoldsFile()) {
      throw RenderFailure("cannot write " + finalPath + ": " +
                          (error == std::errc::is_a_directory ? std::string("it is a folder") : error.message()));
    }
    const std::string& path = file_.TemporaryPath().native();
    if (path.size() >= PATH_MAX) {
      file_.Discard();
      throw RenderFailure("cannot write " + finalPath + ": the path is too long");
    }
    std::memcpy(temporaryPaths[slot_], path.c_str(), path.size() + 1);
    temporaryInUse[slot_] = 1;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    const SignalsHeld held;
    if (file_.HoldsFile()) {  // not committed; its slot may since serve another file otherwise
      file_.Discard();
      temporaryInUse[slot_] = 0;
    }
  }

  // Stays open until Commit, which flushes it to the disk.
  int Descriptor() const { return file_.NativeHandle(); }
  const std::string& FinalPath() const { return finalPath_; }

  // Puts the file in place. Call with the signals held when more than one file is committed.
  void Commit() {
    const SignalsHeld held;
    std::error_code error;
    const bool committed = file_.Commit(error);
    temporaryInUse[slot_] = 0;
    if (!committed) {
      throw RenderFailure("cannot write " + finalPath_ + ": " + error.message());
    }
  }

 private:
  std::string finalPath_;
  platform::PendingFile file_;
  int slot_ = -1;
};

// The output sound file, written under a temporary name (TemporaryFile).
class PendingOutput {
 public:
  PendingOutput(const std::string& path, SF_INFO info) : file_(path) {
    sound_.reset(sf_open_fd(file_.Descriptor(), SFM_WRITE, &info, SF_FALSE));
    if (!sound_) {
      throw RenderFailure("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    if (IsIntegerFormat(info.format)) {
      sf_command(sound_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
  }

  void Write(const double* interleaved, sf_count_t frames) {
    if (sf_writef_double(sound_.get(), interleaved, frames) != frames) {
      throw RenderFailure("cannot write " + file_.FinalPath() + ": " + sf_strerror(sound_.get()));
    }
  }

  // Completes the file (header and all) without putting it in place.
  void Finish() {
    const int error = sf_close(sound_.release());
    if (error != 0) {
      throw RenderFailure("cannot write " + file_.FinalPath() + ": " + sf_error_number(error));
    }
  }
  void Commit() { file_.Commit(); }

 private:
  TemporaryFile file_;
  SndFilePtr sound_;  // closed before file_ removes the file
};

// The meters file, written under a temporary name (TemporaryFile).
class PendingMeters {
 public:
  explicit PendingMeters(const std::string& path) : file_(path) {
    // The stream has a descriptor of its own, so the file stays open after the stream closes, for Commit.
    const int fd = ::fcntl(file_.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      throw RenderFailure("cannot write " + path + ": " + ErrnoText(errno));
    }
    stream_.reset(::fdopen(fd, "w"));
    if (!stream_) {
      const int error = errno;
      ::close(fd);
      throw RenderFailure("cannot write " + path + ": " + ErrnoText(error));
    }
  }

  std::FILE* Stream() const { return stream_.get(); }

  // Completes the file without putting it in place.
  void Finish() {
    const bool failed = std::ferror(stream_.get()) != 0;
    if (std::fclose(stream_.release()) != 0 || failed) {
      throw RenderFailure("cannot write " + file_.FinalPath());
    }
  }
  void Commit() { file_.Commit(); }

 private:
  TemporaryFile file_;
  FilePtr stream_;  // closed before file_ removes the file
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

// Integer output is clipped, never wrapped; a value that is not a number is written as 0. Counts the samples
// beyond full scale, which only a floating-point output keeps.
class IntegerClip {
 public:
  double operator()(double x) {
    if (std::fabs(x) > 1.0) {
      ++clipped_;
    }
    return std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0);
  }
  void Report() const {
    if (clipped_ > 0) {
      std::fprintf(stderr,
                   "oxlen-render: %lld samples beyond full scale were clipped in the integer output; "
                   "--float64 keeps them\n",
                   clipped_);
    }
  }

 private:
  long long clipped_ = 0;
};

// An open file descriptor, closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The input file, open for reading.
struct InputFile {
  UniqueFd descriptor;
  SndFilePtr sound;  // declared after the descriptor, so closed before it
  SF_INFO info{};
};

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// A RIFF or AIFF chunk's size field.
std::uint32_t ChunkSize(const unsigned char* bytes, bool bigEndian) {
  const auto b = [&](int i) { return static_cast<std::uint32_t>(bytes[i]); };
  return bigEndian ? (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3)
                   : (b(3) << 24) | (b(2) << 16) | (b(1) << 8) | b(0);
}

// Whether a RIFF (WAV, RF64) or AIFF file ends before its sample data starts. libsndfile opens a file cut inside
// the header of its data chunk as one of no frames.
bool EndsInsideHeader(int fd, long long size) {
  unsigned char form[12];
  if (::pread(fd, form, sizeof form, 0) != static_cast<ssize_t>(sizeof form)) {
    return false;
  }
  const auto is = [](const unsigned char* id, const char* text) { return std::memcmp(id, text, 4) == 0; };
  bool bigEndian = false;
  const char* dataId = "data";
  long long dataHeader = 8;  // the chunk's name and size
  if (is(form, "RIFX")) {
    bigEndian = true;
  } else if (is(form, "FORM")) {
    bigEndian = true;
    dataId = "SSND";
    dataHeader = 16;  // and the offset and block size before the samples
  } else if (!is(form, "RIFF") && !is(form, "RF64") && !is(form, "BW64")) {
    return false;
  }
  long long offset = sizeof form;
  unsigned char chunk[8];
  while (offset + static_cast<long long>(sizeof chunk) <= size) {
    if (::pread(fd, chunk, sizeof chunk, offset) != static_cast<ssize_t>(sizeof chunk)) {
      return true;
    }
    if (is(chunk, dataId)) {
      return offset + dataHeader > size;
    }
    const std::uint32_t length = ChunkSize(chunk + 4, bigEndian);
    offset += static_cast<long long>(sizeof chunk) + length + (length & 1U);
  }
  return true;
}

// The input file: a regular file (a FIFO or a device is refused before anything waits on it) that libsndfile
// reads, complete up to its samples, with 1 to 4 channels at a supported sample rate.
InputFile OpenInput(const std::string& path) {
  InputFile input;
  // Not blocking, so that opening a FIFO does not wait for a writer.
  input.descriptor = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const int fd = input.descriptor.Get();
  if (fd < 0) {
    throw BadInput("cannot read " + path + ": " + ErrnoText(errno));
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    throw BadInput("cannot read " + path + ": " + ErrnoText(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    throw BadInput("cannot read " + path + ": it is " + KindOfFile(status.st_mode) + ", not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  input.sound.reset(sf_open_fd(fd, SFM_READ, &input.info, SF_FALSE));
  if (!input.sound) {
    throw BadInput("cannot read " + path + ": " + sf_strerror(nullptr));
  }
  if (input.info.frames == 0 && EndsInsideHeader(fd, static_cast<long long>(status.st_size))) {
    throw BadInput("cannot read " + path + ": the file ends inside its header");
  }
  const SF_INFO& info = input.info;
  if (info.channels < 1 || info.channels > kMaxInputChannels) {
    throw BadInput(path + " has " + std::to_string(info.channels) + " channels; at most 4 are read");
  }
  if (!Processor::IsSupportedSampleRate(info.samplerate)) {
    throw BadInput(path + " has a sample rate of " + std::to_string(info.samplerate) + " Hz; the supported rates are " +
                   ExactText(Processor::kMinSampleRate) + " to " + ExactText(Processor::kMaxSampleRate) + " Hz");
  }
  return input;
}

int Render(const Options& options) {
  const InputFile input = OpenInput(options.inputPath);
  const SF_INFO& inputInfo = input.info;
  const int channels = inputInfo.channels;
  const int mainChannels = std::min(channels, 2);

  // The host's side: create, sample rate and block size, channels, reset once, then the preset and the settings.
  // The options were checked against the processor's conditions; a refusal here still stops the render.
  const PluginPtr plugin = CreatePlugin();
  const int block = options.blockSize;
  if (!plugin->SetSampleRate(static_cast<double>(inputInfo.samplerate))) {
    throw BadInput("the plug-in refuses the sample rate of " + options.inputPath);
  }
  if (!plugin->SetBlockSize(block)) {
    throw BadInput("the plug-in refuses the block size " + std::to_string(block));
  }
  plugin->SetConnectedChannels(platform::Input, channels);
  plugin->SetConnectedChannels(platform::Output, mainChannels);
  if (options.tempo && !plugin->SetHostTempo(*options.tempo)) {
    throw BadInput("the plug-in refuses the tempo " + ExactText(*options.tempo));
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

  std::optional<PendingMeters> pendingMeters;
  std::FILE* meters = nullptr;
  if (!options.metersPath.empty()) {
    meters = pendingMeters.emplace(options.metersPath).Stream();
    std::fprintf(meters, "frame,readout0,readout1,needle0,needle1\n");
  }
  const SF_INFO outputInfo = OutputInfo(inputInfo, mainChannels, options.float64);
  const bool clip = IsIntegerFormat(outputInfo.format);
  IntegerClip clipper;
  PendingOutput output(options.outputPath, outputInfo);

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
    const sf_count_t frames = sf_readf_double(input.sound.get(), interleaved.data(), block);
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
        written[i * static_cast<std::size_t>(mainChannels) + c] = clip ? clipper(sample) : sample;
      }
    }
    output.Write(written.data(), frames);
    if (meters != nullptr) {
      const auto readouts = plugin->MeterReadoutValues();
      const auto needles = plugin->MeterNeedleValues();
      std::fprintf(meters, "%lld,%.17g,%.17g,%.17g,%.17g\n", static_cast<long long>(firstFrame), readouts[0].load(),
                   readouts[1].load(), needles[0].load(), needles[1].load());
    }
    firstFrame += frames;
  }
  if (sf_error(input.sound.get()) != SF_ERR_NO_ERROR) {
    throw BadInput("cannot read " + options.inputPath + ": " + sf_strerror(input.sound.get()));
  }
  // Both files complete before either is put in place, and both put in place or neither.
  output.Finish();
  if (pendingMeters) {
    pendingMeters->Finish();
    const SignalsHeld held;
    pendingMeters->Commit();
    try {
      output.Commit();
    } catch (const RenderFailure&) {
      ::unlink(options.metersPath.c_str());
      throw;
    }
  } else {
    output.Commit();
  }
  clipper.Report();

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
  const InputFile input = OpenInput(options.inputPath);
  const SF_INFO& inputInfo = input.info;
  const int channels = inputInfo.channels;
  std::vector<double> interleaved(static_cast<std::size_t>(inputInfo.frames) * static_cast<std::size_t>(channels));
  const sf_count_t frames = sf_readf_double(input.sound.get(), interleaved.data(), inputInfo.frames);
  if (frames != inputInfo.frames || sf_error(input.sound.get()) != SF_ERR_NO_ERROR) {
    throw BadInput("cannot read " + options.inputPath + ": " + sf_strerror(input.sound.get()));
  }
  std::vector<std::vector<double>> planar(static_cast<std::size_t>(channels),
                                          std::vector<double>(static_cast<std::size_t>(frames)));
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      planar[c][i] = interleaved[i * static_cast<std::size_t>(channels) + c];
    }
  }

  hosts::RenderSettings settings;
  settings.sampleRate = static_cast<double>(inputInfo.samplerate);
  settings.blockSize = options.blockSize;
  settings.tempo = options.tempo.value_or(Processor::kDefaultTempo);
  settings.program = options.program.value_or(-1);
  for (const ParamSetting& setting : options.settings) settings.normalized.emplace_back(setting.index, setting.value);
  std::vector<std::vector<double>> rendered;
  std::string error;
  switch (hosts::RenderModule(options.pluginPath, settings, planar, rendered, error)) {
    case hosts::RenderOutcome::Rendered:
      break;
    case hosts::RenderOutcome::NotAModule:
      throw BadInput(options.pluginPath +
                     " is no plug-in module this tool loads (a VST3 bundle, a VST2 module or an AAX module of ours)");
    case hosts::RenderOutcome::Failed:
      throw BadInput(error);
  }
  if (rendered.empty()) {
    throw BadInput(options.pluginPath + " has no outputs");
  }

  const int outChannels = static_cast<int>(rendered.size());
  const SF_INFO outputInfo = OutputInfo(inputInfo, outChannels, options.float64);
  const bool clip = IsIntegerFormat(outputInfo.format);
  IntegerClip clipper;
  PendingOutput output(options.outputPath, outputInfo);
  std::vector<double> written(static_cast<std::size_t>(frames) * static_cast<std::size_t>(outChannels));
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(outChannels); ++c) {
      const double sample = rendered[c][i];
      written[i * static_cast<std::size_t>(outChannels) + c] = clip ? clipper(sample) : sample;
    }
  }
  output.Write(written.data(), frames);
  output.Finish();
  output.Commit();
  clipper.Report();
  return 0;
}

// What --help prints.
constexpr const char* kUsage =
    "usage: oxlen-render IN.wav OUT.wav [--preset SLOT] [--set INDEX=VALUE]... [--set-normalized INDEX=VALUE]...\n"
    "                    [--block N] [--tempo BPM] [--float64] [--meters FILE.csv]\n"
    "       oxlen-render IN.wav OUT.wav --plugin PATH [--set-normalized INDEX=VALUE]... [--preset N] [--block N]\n"
    "                    [--tempo BPM] [--float64]\n"
    "       oxlen-render --list\n"
    "       oxlen-render --help\n"
    "\n"
    "Runs the compressor on a sound file, driving one plug-in object as a host would. Input channels 1 to 4 feed\n"
    "Main L, Main R, SideChain L, SideChain R; the output has the main channels.\n"
    "\n"
    "  --preset SLOT               recall a preset slot (0 to 39) after the reset, before the --set values\n"
    "  --set INDEX=VALUE           a parameter's value in its own unit (--list shows them)\n"
    "  --set-normalized INDEX=VALUE  a parameter's normalised value, 0 to 1\n"
    "  --block N                   the host's block size\n"
    "  --tempo BPM                 the host's tempo\n"
    "  --float64                   write 64-bit float samples (otherwise the input's sample format)\n"
    "  --meters FILE.csv           write the meter values of every block\n"
    "  --plugin PATH               render through a VST3 bundle, a VST2 module or an AAX module of ours\n"
    "  --list                      list the parameters\n"
    "\n"
    "IN, OUT and the meters file must be three different files. Creating the object applies the user's default\n"
    "preset; point XDG_DATA_HOME at an empty folder for a render that depends only on its options. Bad input:\n"
    "exit status 2 and no OUT file.\n";

}  // namespace

int main(int argc, char** argv) {
  return tool_cli::ToolMain(argc, argv, "oxlen-render", kUsage, [](const std::vector<std::string>& args) {
    InstallRemovalHandlers();
    const Options options = ParseOptions(args);
    if (options.list) {
      ListParameters();
      return 0;
    }
    return options.pluginPath.empty() ? Render(options) : RenderThroughModule(options);
  });
}
