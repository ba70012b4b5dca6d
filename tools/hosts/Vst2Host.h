#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/vst2/Vst2Abi.h"
#include "tools/hosts/RenderModule.h"

namespace hosts {

// A VST2 module loaded with dlopen; unloaded when destroyed (after every instance made from it is closed).
class Vst2Module {
 public:
  // The module, or none with the reason in error.
  static std::unique_ptr<Vst2Module> Load(const std::string& path, std::string& error);
  ~Vst2Module();
  Vst2Module(const Vst2Module&) = delete;
  Vst2Module& operator=(const Vst2Module&) = delete;

  // The exported entry point of that name, or none.
  platform::vst2::EntryProc Entry(const char* name) const;

 private:
  explicit Vst2Module(void* handle) : handle_(handle) {}
  void* handle_;
};

// Whether the file is a loadable module exporting VSTPluginMain.
bool IsVst2Module(const std::string& path);

// What the plug-in called back, in order (the automation and edit calls).
struct HostCallRecord {
  std::int32_t opcode;
  std::int32_t index;
  float value;
};

// One effect made by a module's entry point, with the host state our callback answers from. effOpen is sent on
// creation and effClose on destruction.
class Vst2Instance {
 public:
  // Creates through the named entry point (VSTPluginMain unless given); none when the module gave no record.
  static std::unique_ptr<Vst2Instance> Create(const Vst2Module& module, const char* entryName = nullptr);
  ~Vst2Instance();
  Vst2Instance(const Vst2Instance&) = delete;
  Vst2Instance& operator=(const Vst2Instance&) = delete;

  platform::vst2::AEffect& Effect() { return *effect_; }
  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.0f);

  // Texts the plug-in writes into buffers of 256 bytes.
  std::string Text(std::int32_t opcode, std::int32_t index = 0);
  std::string ParamName(int index) { return Text(platform::vst2::effGetParamName, index); }
  std::string ParamLabel(int index) { return Text(platform::vst2::effGetParamLabel, index); }
  std::string ParamDisplay(int index) { return Text(platform::vst2::effGetParamDisplay, index); }
  std::string ProgramName(int index) { return Text(platform::vst2::effGetProgramNameIndexed, index); }

  // The tempo handed out by audioMasterGetTime (with its valid flag).
  void SetTempo(double bpm) { timeInfo_.tempo = bpm; }
  void SetHostSampleRate(double rate) { timeInfo_.sampleRate = rate; }

  std::vector<HostCallRecord> TakeHostCalls();

 private:
  explicit Vst2Instance(platform::vst2::AEffect* effect);
  static std::intptr_t Callback(platform::vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                std::intptr_t value, void* ptr, float opt);
  std::intptr_t Answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);

  platform::vst2::AEffect* effect_;
  platform::vst2::VstTimeInfo timeInfo_{};
  std::mutex callsLock_;
  std::vector<HostCallRecord> calls_;
};

// The older name of the settings, for callers not yet moved to RenderSettings.
using Vst2RenderSettings = RenderSettings;

// An offline render through the ABI alone, in the order a host uses: open, speaker arrangement, sample rate,
// block size, mains on, program, parameters (setParameter, in single precision), the blocks, mains off, close.
// Renders planar input channels through a module: the first inputs of the effect receive the given channels, the
// others silence. The host asks for a speaker arrangement of the given channels in and as many out (at most the
// effect's counts); outputs receives that many channels. 64-bit processing when the effect offers it, else
// 32-bit. The bypass is refused: VST2 has no host bypass here. Returns false with the reason in error.
bool RenderVst2(const std::string& path, const RenderSettings& settings, const std::vector<std::vector<double>>& inputs,
                std::vector<std::vector<double>>& outputs, std::string& error);

}  // namespace hosts
