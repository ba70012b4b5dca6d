/*
 * Loads VST2 modules and drives one effect offline. Vst2Module owns the library handle and looks
 * up entry points. Vst2Instance wraps the AEffect an entry point returns, answers its host
 * callbacks and keeps edit notifications in a list guarded by a mutex. RenderVst2 ties them
 * together: it checks the settings, loads, creates, configures, feeds blocks and then switches the
 * effect off.
 */
#include "tools/hosts/Vst2Host.h"

#include <algorithm>
#include <cstring>

#include "tools/hosts/SharedLibrary.h"

namespace hosts {

using namespace platform::vst2;

// The module holds the handle from here on and closes it in its destructor.
std::unique_ptr<Vst2Module> Vst2Module::Load(const std::string& path, std::string& error) {
  void* handle = OpenLibrary(path, error);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<Vst2Module>(new Vst2Module(handle));
}

Vst2Module::~Vst2Module() { CloseLibrary(handle_); }

EntryProc Vst2Module::Entry(const char* name) const { return LibraryFunction<EntryProc>(handle_, name); }

// Loads and unloads the file just to look; only the first entry point name counts here, though
// Create also tries the second.
bool IsVst2Module(const std::string& path) {
  std::string error;
  const auto module = Vst2Module::Load(path, error);
  return module != nullptr && module->Entry(kEntryPointNames[0]) != nullptr;
}

Vst2Instance::Vst2Instance(AEffect* effect) : effect_(effect) {
  timeInfo_.sampleRate = 44100.0;
  timeInfo_.tempo = 120.0;
  timeInfo_.timeSigNumerator = 4;
  timeInfo_.timeSigDenominator = 4;
  timeInfo_.flags = kVstTempoValid;
  effect_->user = this;
}

// With no name, the first entry point is tried and then the second; an explicit name gets no
// fallback. effOpen is sent only after the constructor has set user.
std::unique_ptr<Vst2Instance> Vst2Instance::Create(const Vst2Module& module, const char* entryName) {
  EntryProc entry = module.Entry(entryName != nullptr ? entryName : kEntryPointNames[0]);
  if (entry == nullptr && entryName == nullptr) entry = module.Entry(kEntryPointNames[1]);
  if (entry == nullptr) return nullptr;
  AEffect* effect = entry(&Callback);
  if (effect == nullptr || effect->magic != kEffectMagic) return nullptr;
  std::unique_ptr<Vst2Instance> instance(new Vst2Instance(effect));
  instance->Dispatch(effOpen);
  return instance;
}

Vst2Instance::~Vst2Instance() { Dispatch(effClose); }

std::intptr_t Vst2Instance::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// The plug-in writes into a zeroed 256-byte buffer; the last byte is forced to zero so that an
// overlong answer still ends there.
std::string Vst2Instance::Text(std::int32_t opcode, std::int32_t index) {
  char text[256] = {};
  Dispatch(opcode, index, 0, text);
  text[sizeof text - 1] = '\0';
  return text;
}

// Returns every record since the last call and leaves the list empty.
std::vector<HostCallRecord> Vst2Instance::TakeHostCalls() {
  std::lock_guard<std::mutex> lock(callsLock_);
  return std::exchange(calls_, {});
}

std::intptr_t Vst2Instance::Callback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                     void* ptr, float opt) {
  // During the entry call the record is not ours yet: only the version question has an answer then.
  auto* instance = effect != nullptr ? static_cast<Vst2Instance*>(effect->user) : nullptr;
  if (instance == nullptr) return opcode == audioMasterVersion ? kVstVersion : 0;
  return instance->Answer(opcode, index, value, ptr, opt);
}

// Automate, BeginEdit and EndEdit are appended under callsLock_, which TakeHostCalls also takes,
// so the list can be read while callbacks arrive.
std::intptr_t Vst2Instance::Answer(std::int32_t opcode, std::int32_t index, std::intptr_t, void* ptr, float opt) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterGetTime:
      return reinterpret_cast<std::intptr_t>(&timeInfo_);
    case audioMasterGetSampleRate:
      return static_cast<std::intptr_t>(timeInfo_.sampleRate);
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit: {
      std::lock_guard<std::mutex> lock(callsLock_);
      calls_.push_back({opcode, index, opt});
      return 1;
    }
    case audioMasterGetProductString:
      if (ptr != nullptr) std::strcpy(static_cast<char*>(ptr), "oxlen-render");
      return ptr != nullptr ? 1 : 0;
    case audioMasterCanDo:
      return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
    default:
      return 0;
  }
}

bool RenderVst2(const std::string& path, const RenderSettings& settings, const std::vector<std::vector<double>>& inputs,
                std::vector<std::vector<double>>& outputs, std::string& error) {
  if (!FormatCarries(ModuleFormat::Vst2, path, settings, error)) return false;
  const auto module = Vst2Module::Load(path, error);
  if (!module) return false;
  auto instance = Vst2Instance::Create(*module);
  if (!instance) {
    error = path + ": no VST2 effect came from its entry point";
    return false;
  }
  AEffect& effect = instance->Effect();
  // A block size below 1 becomes 1. The frame count comes from the first input channel, and every
  // input the effect uses must hold at least that many samples.
  const int blockSize = std::max(settings.blockSize, 1);
  const std::size_t frames = inputs.empty() ? 0 : inputs.front().size();
  // 64-bit processing is preferred when offered; 32-bit in place is the fallback, and an effect
  // with neither is refused.
  const bool doubles = (effect.flags & effFlagsCanDoubleReplacing) != 0 && effect.processDoubleReplacing != nullptr;
  if (!doubles && ((effect.flags & effFlagsCanReplacing) == 0 || effect.processReplacing == nullptr)) {
    error = path + ": the effect processes neither 32-bit nor 64-bit blocks in place";
    return false;
  }

  // With 3 inputs to an effect of 2 inputs and 2 outputs, used is 2 and produced is 2; with no
  // inputs, used is 0, yet one output channel is still produced if the effect has any.
  const auto inCount = static_cast<std::size_t>(std::max(effect.numInputs, 0));
  const auto outCount = static_cast<std::size_t>(std::max(effect.numOutputs, 0));
  const std::size_t used = std::min(inputs.size(), inCount);
  const std::size_t produced = std::min(std::max<std::size_t>(used, 1), outCount);
  VstSpeakerArrangement inArrangement{};
  VstSpeakerArrangement outArrangement{};
  inArrangement.numChannels = static_cast<std::int32_t>(used);
  outArrangement.numChannels = static_cast<std::int32_t>(produced);
  // The input arrangement travels in value and the output one in ptr, with only the channel counts
  // filled in.
  instance->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&inArrangement), &outArrangement);

  // Host time first, then rate, block size and mains on; the program and the parameter changes
  // follow only once the effect is on.
  instance->SetHostSampleRate(settings.sampleRate);
  instance->SetTempo(settings.tempo);
  instance->Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(settings.sampleRate));
  instance->Dispatch(effSetBlockSize, 0, blockSize);
  instance->Dispatch(effMainsChanged, 0, 1);
  if (settings.program >= 0) instance->Dispatch(effSetProgram, 0, settings.program);
  for (const auto& [index, value] : settings.normalized) {
    effect.setParameter(&effect, index, static_cast<float>(value));
  }

  const auto block = static_cast<std::size_t>(blockSize);
  std::vector<std::vector<double>> in(inCount, std::vector<double>(block)), out(outCount, std::vector<double>(block));
  std::vector<std::vector<float>> inF(inCount, std::vector<float>(block)), outF(outCount, std::vector<float>(block));
  std::vector<double*> inPtr, outPtr;
  std::vector<float*> inPtrF, outPtrF;
  for (auto& channel : in) inPtr.push_back(channel.data());
  for (auto& channel : out) outPtr.push_back(channel.data());
  for (auto& channel : inF) inPtrF.push_back(channel.data());
  for (auto& channel : outF) outPtrF.push_back(channel.data());
  outputs.assign(produced, std::vector<double>(frames));

  // With 1000 frames and blocks of 512, the blocks are 512 and 488; inputs are cleared first, so
  // the unused tail and any channels past the inputs are silence.
  for (std::size_t done = 0; done < frames; done += block) {
    const std::size_t count = std::min(block, frames - done);
    for (std::size_t c = 0; c < inCount; ++c) {
      std::fill(in[c].begin(), in[c].end(), 0.0);
      if (c < inputs.size()) std::copy_n(inputs[c].begin() + static_cast<std::ptrdiff_t>(done), count, in[c].begin());
      std::transform(in[c].begin(), in[c].end(), inF[c].begin(), [](double x) { return static_cast<float>(x); });
    }
    if (doubles) {
      effect.processDoubleReplacing(&effect, inPtr.data(), outPtr.data(), static_cast<std::int32_t>(count));
    } else {
      effect.processReplacing(&effect, inPtrF.data(), outPtrF.data(), static_cast<std::int32_t>(count));
      for (std::size_t c = 0; c < outCount; ++c) std::copy_n(outF[c].begin(), count, out[c].begin());
    }
    for (std::size_t c = 0; c < produced; ++c) {
      std::copy_n(out[c].begin(), count, outputs[c].begin() + static_cast<std::ptrdiff_t>(done));
    }
  }
  // Mains off, then the instance is released so that effClose runs while the module is still
  // loaded.
  instance->Dispatch(effMainsChanged, 0, 0);
  instance.reset();
  return true;
}

}  // namespace hosts
