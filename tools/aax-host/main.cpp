// oxlen-aax-host MODULE: loads an AAX module of ours, prints what it registers, then creates an instance of each
// component through the registered procedure and renders one second of a 1 kHz tone through it, with the host
// bypass off and on. Exit status 0 when everything worked and the bypassed output equals the input.
#include <cmath>
#include <iostream>
#include <numbers>
#include <vector>

#include "tools/CommandLine.h"
#include "tools/hosts/AaxHost.h"

namespace {

using namespace hosts;

// One second of audio is as many frames as the sample rate, so this value is both the rate the
// instance is set up with and the length of each render (48000 frames).
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

// peak is the largest absolute output sample over every channel and frame; equalsInput stays true
// only if every output sample compares equal, as a float, to the input sample at the same place.
struct RenderResult {
  double peak = 0.0;
  bool equalsInput = true;
};

// Fills every channel with the same 0.5-amplitude 1 kHz sine, then renders it in 512-frame blocks
// by pointing into the whole-second buffers at each block's start. 48000 frames give 93 full
// blocks and a last one of 48000 - 93 * 512 = 384 frames.
RenderResult RenderTone(AaxInstance& instance) {
  const int frames = static_cast<int>(kSampleRate);
  const int channels = instance.Channels();
  std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(frames));
  std::vector<std::vector<float>> out(static_cast<std::size_t>(channels), std::vector<float>(frames));
  for (auto& channel : in) {
    for (int i = 0; i < frames; ++i) {
      channel[static_cast<std::size_t>(i)] =
          static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kSampleRate));
    }
  }
  RenderResult result;
  for (int start = 0; start < frames; start += kBlock) {
    const int count = std::min(kBlock, frames - start);
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
    for (int c = 0; c < channels; ++c) {
      inputs.push_back(in[static_cast<std::size_t>(c)].data() + start);
      outputs.push_back(out[static_cast<std::size_t>(c)].data() + start);
    }
    // No key input is passed, so the channel array given to the processing procedure holds only
    // the stem's channels.
    instance.Render(inputs.data(), nullptr, outputs.data(), count);
  }
  // Output is compared only after every block has been rendered, against the unchanged input
  // buffers.
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i) {
      const float sample = out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
      result.peak = std::max(result.peak, std::fabs(static_cast<double>(sample)));
      result.equalsInput = result.equalsInput && sample == in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
    }
  }
  return result;
}

// What --help prints.
constexpr const char* kUsage =
    "usage: oxlen-aax-host MODULE\n"
    "       oxlen-aax-host --help\n"
    "\n"
    "Loads an AAX module of ours, prints what it registers, then creates an instance of each component through\n"
    "the registered procedure and renders one second of a 1 kHz tone through it, with the host bypass off and on.\n"
    "Exit status 0 when everything worked and the bypassed output equals the input.\n";

}  // namespace

// The option callback accepts nothing, so any argument starting with '-' (other than --help,
// handled earlier) ends with status 2, as does any count of positional arguments other than one.
static int Run(const std::vector<std::string>& args) {
  const std::string path =
      tool_cli::ReadArguments(args, "usage: oxlen-aax-host MODULE", [](const std::string&, const auto&) { return false; });
  std::string error;
  std::unique_ptr<AaxModule> module = AaxModule::Load(path, error);
  if (module == nullptr) throw tool_cli::BadInput(error);
  const Registration& registration = module->Register();
  PrintRegistration(registration, std::cout);
  // A failing registration result or no registered effect ends with status 1, after the
  // registration has been printed.
  if (registration.result != 0 || registration.effects.empty()) return 1;

  bool ok = true;
  // Only the first registered effect is tried, once per stem. A stem without a valid instance
  // marks the run failed but the other stem is still tried.
  for (const auto stem : {platform::aax::AaxStemFormat::Mono, platform::aax::AaxStemFormat::Stereo}) {
    InstanceSetup setup;
    setup.sampleRate = kSampleRate;
    setup.stem = stem;
    AaxInstance instance(registration.effects.front(), setup);
    std::cout << "instance, " << platform::aax::StemChannelCount(stem) << " channel(s): ";
    if (!instance.Valid()) {
      std::cout << instance.Error() << "\n";
      ok = false;
      continue;
    }
    std::int32_t parameters = 0;
    instance.Effect().GetNumberOfParameters(&parameters);
    // Empty when no host parameter has that name.
    const std::string bypassId = instance.ParameterIdByName("Master Bypass");
    std::cout << parameters << " host parameters, bypass \"" << bypassId << "\"\n";
    const RenderResult processed = RenderTone(instance);
    std::cout << "  bypass off: output peak " << processed.peak << "\n";
    // The same instance renders again with bypass on, so any state left from the first pass
    // carries over.
    instance.SetParameter(bypassId, 1.0);
    const RenderResult bypassed = RenderTone(instance);
    std::cout << "  bypass on: output peak " << bypassed.peak << ", output "
              << (bypassed.equalsInput ? "equals" : "differs from") << " input\n";
    // Only the bypassed pass decides the status; the processed peak is printed but never checked.
    ok = ok && bypassed.equalsInput;
  }
  return ok ? 0 : 1;
}

int main(int argc, char** argv) { return tool_cli::ToolMain(argc, argv, "oxlen-aax-host", kUsage, Run); }
