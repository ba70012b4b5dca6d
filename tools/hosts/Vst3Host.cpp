/*
 * Loads VST3 modules and builds plug-in instances from them, and renders audio offline through the
 * ABI alone. The host side of the ABI is provided here too: memory streams, parameter change
 * queues and a host application object. Vst3Module::Load finds the library inside a bundle, runs
 * the module entry and keeps the factory. Vst3Plugin::Create then makes and initialises the
 * component and finds or creates its edit controller. RenderVst3 drives these in host order
 * (parameters, bus arrangements, set-up, activation, blocks, deactivation) and converts between
 * planar double channels and the plug-in's sample type.
 */
#include "tools/hosts/Vst3Host.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/formats/vst3/Vst3Strings.h"
#include "tools/hosts/SharedLibrary.h"

namespace hosts {

using namespace platform::vst3;

// ---------------------------------------------------------------------------------------------------------------
// Host objects

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  // The reported count is cleared first, so every failure path reports zero bytes read.
  if (numBytesRead != nullptr) *numBytesRead = 0;
  if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
  // When failReadsFrom_ is set (zero or more), every read from that offset on fails with
  // kResultFalse.
  if (failReadsFrom_ >= 0 && position_ >= failReadsFrom_) return kResultFalse;
  const auto available = static_cast<std::int64_t>(bytes_.size()) - position_;
  // Reads what is left, capped at numBytes. Size 10, position 8, 5 asked gives 2. A position past
  // the end gives 0 bytes and still kResultOk.
  const auto count = static_cast<int32>(std::clamp<std::int64_t>(available, 0, numBytes));
  if (count > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(count));
  position_ += count;
  if (numBytesRead != nullptr) *numBytesRead = count;
  return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten != nullptr) *numBytesWritten = 0;
  if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
  std::int64_t count = numBytes;
  // With writeLimit_ set, the stream never grows past that offset. Limit 100, position 90, 20
  // asked writes 10 and reports 10, still with kResultOk.
  if (writeLimit_ >= 0) count = std::clamp<std::int64_t>(writeLimit_ - position_, 0, numBytes);
  // The buffer grows to reach the end of the write, including when a seek has put the position
  // past the current end.
  if (static_cast<std::int64_t>(bytes_.size()) < position_ + count) {
    bytes_.resize(static_cast<std::size_t>(position_ + count));
  }
  if (count > 0) std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ += count;
  if (numBytesWritten != nullptr) *numBytesWritten = static_cast<int32>(count);
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 target = pos;
  // Absolute positions are counted from origin_. With origin 100, a seek to 150 puts the position
  // at 50, and a target below the origin is refused.
  if (mode == IBStream::kIBSeekSet) target = pos < origin_ ? -1 : pos - origin_;
  if (mode == IBStream::kIBSeekCur) target += position_;
  if (mode == IBStream::kIBSeekEnd) target += static_cast<int64>(bytes_.size());
  // The mode is checked after the target is computed. An unknown mode leaves the target as pos but
  // is refused here, so the position is never moved by it.
  if (target < 0 || mode < IBStream::kIBSeekSet || mode > IBStream::kIBSeekEnd) return kInvalidArgument;
  position_ = target;
  if (result != nullptr) *result = position_;
  return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
  if (pos == nullptr) return kInvalidArgument;
  *pos = origin_ + position_;
  return kResultOk;
}

tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kInvalidArgument;
  sampleOffset = points_[static_cast<std::size_t>(index)].first;
  value = points_[static_cast<std::size_t>(index)].second;
  return kResultOk;
}

tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // Points are appended in call order, and the new point's index is its place in that order.
  points_.emplace_back(sampleOffset, value);
  index = getPointCount() - 1;
  return kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return queues_[static_cast<std::size_t>(index)].get();
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // Each id has one queue: an id already present gets its existing queue and index back instead of
  // a second queue.
  for (std::size_t i = 0; i < queues_.size(); ++i) {
    if (queues_[i]->getParameterId() == id) {
      index = static_cast<int32>(i);
      return queues_[i].get();
    }
  }
  queues_.push_back(std::make_unique<ParamValueQueue>(id));
  index = getParameterCount() - 1;
  return queues_.back().get();
}

void ParameterChanges::Add(ParamID id, int32 sampleOffset, ParamValue value) {
  int32 index = 0;
  // index is only an out parameter here, written first by addParameterData and then by addPoint.
  addParameterData(id, index)->addPoint(sampleOffset, value, index);
}

tresult HostApplication::getName(String128 name) {
  CopyUtf8ToUtf16("oxlen-render", name, 128);
  return kResultOk;
}

tresult HostApplication::createInstance(TUID, TUID, void** obj) {
  // No host objects are created; obj is cleared so the caller never sees a stale pointer.
  if (obj != nullptr) *obj = nullptr;
  return kNotImplemented;
}

// ---------------------------------------------------------------------------------------------------------------
// Module

std::string Vst3LibraryPath(const std::string& path) {
  // Trailing slashes are stripped, but a lone "/" is kept.
  std::string bundle = path;
  while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
  std::error_code error;
  // A path that is not a directory, or that cannot be checked, is used as the library itself.
  if (!std::filesystem::is_directory(bundle, error)) return path;
  const std::size_t slash = bundle.find_last_of('/');
  std::string name = bundle.substr(slash == std::string::npos ? 0 : slash + 1);
  // The bundle name without its extension names the binary, so "/x/Foo.vst3/" gives
  // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so" on Linux.
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
#ifdef _WIN32
  return bundle + "/Contents/x86_64-win/" + name + ".vst3";
#else
  return bundle + "/Contents/x86_64-linux/" + name + ".so";
#endif
}

bool IsVst3Module(const std::string& path) {
  std::string error;
  // A full load that runs the module entry and gets the factory; the module is then destroyed,
  // which runs the exit function and unloads it again.
  const auto module = Vst3Module::Load(path, error);
  return module != nullptr;
}

namespace {

// What a host calls right after loading the library and right before unloading it.
#ifdef _WIN32
using InitDllProc = bool (*)();
bool CallModuleEntry(void* library) {
  const auto initDll = LibraryFunction<InitDllProc>(library, "InitDll");
  // A module without the entry function counts as started.
  return initDll == nullptr || initDll();
}
void CallModuleExit(void* library) {
  if (const auto exitDll = LibraryFunction<ModuleExitProc>(library, "ExitDll")) exitDll();
}
#else
bool CallModuleEntry(void* library) {
  const auto entry = LibraryFunction<ModuleEntryProc>(library, "ModuleEntry");
  // The library handle is passed to the entry function; a module without ModuleEntry counts as
  // started.
  return entry == nullptr || entry(library);
}
void CallModuleExit(void* library) {
  if (const auto exit = LibraryFunction<ModuleExitProc>(library, "ModuleExit")) exit();
}
#endif

}  // namespace

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& path, std::string& error) {
  const std::string library = Vst3LibraryPath(path);
  void* handle = OpenLibrary(library, error);
  if (handle == nullptr) return nullptr;
  // From here on, the destructor closes the library on each early return.
  std::unique_ptr<Vst3Module> module(new Vst3Module(handle));
  const auto getFactory = LibraryFunction<GetFactoryProc>(handle, "GetPluginFactory");
  if (getFactory == nullptr) {
    error = library + ": no GetPluginFactory";
    return nullptr;
  }
  // When the entry function fails, the library is closed here and handle_ cleared, so the
  // destructor neither calls the exit function nor closes the handle a second time.
  if (!CallModuleEntry(handle)) {
    error = library + ": ModuleEntry failed";
    CloseLibrary(handle);
    module->handle_ = nullptr;
    return nullptr;
  }
  module->factory_ = getFactory();
  if (module->factory_ == nullptr) {
    error = library + ": GetPluginFactory gave no factory";
    return nullptr;
  }
  return module;
}

Vst3Module::~Vst3Module() {
  if (handle_ == nullptr) return;
  // The factory is released before the exit function runs and the library is unloaded, while its
  // code is still mapped.
  if (factory_ != nullptr) factory_->release();
  CallModuleExit(handle_);
  CloseLibrary(handle_);
}

void* Vst3Module::Symbol(const char* name) const { return handle_ != nullptr ? LibrarySymbol(handle_, name) : nullptr; }

int Vst3Module::FindClass(const char* category) const {
  for (int32 i = 0; i < factory_->countClasses(); ++i) {
    PClassInfo info{};
    if (factory_->getClassInfo(i, &info) == kResultOk &&
        std::strncmp(info.category, category, sizeof info.category) == 0) {
      return i;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Plug-in instance

namespace {

template <class Interface>
Interface* QueryInterface(FUnknown* object) {
  void* result = nullptr;
  // On success result holds a reference the caller owns, which Release gives back.
  if (object == nullptr || object->queryInterface(Interface::iid.bytes, &result) != kResultOk) return nullptr;
  return static_cast<Interface*>(result);
}

template <class Interface>
void Release(Interface*& object) {
  // Takes the pointer by reference and nulls it, so a second Release of the same member does
  // nothing.
  if (object != nullptr) object->release();
  object = nullptr;
}

}  // namespace

std::unique_ptr<Vst3Plugin> Vst3Plugin::Create(const Vst3Module& module, int classIndex, std::string& error) {
  IPluginFactory& factory = *module.Factory();
  PClassInfo info{};
  if (factory.getClassInfo(classIndex, &info) != kResultOk) {
    error = "no class " + std::to_string(classIndex);
    return nullptr;
  }
  // From here on, each early return destroys the partly built plug-in, and its destructor releases
  // whatever was set.
  std::unique_ptr<Vst3Plugin> plugin(new Vst3Plugin());
  void* object = nullptr;
  if (factory.createInstance(info.cid, IComponent::iid.bytes, &object) != kResultOk || object == nullptr) {
    error = std::string(info.name) + ": the factory made no component";
    return nullptr;
  }
  plugin->component_ = static_cast<IComponent*>(object);
  if (plugin->component_->initialize(&plugin->hostContext_) != kResultOk) {
    error = std::string(info.name) + ": the component did not initialise";
    return nullptr;
  }
  // The processor is asked of the component object itself; a component without one cannot render.
  plugin->processor_ = QueryInterface<IAudioProcessor>(plugin->component_);
  if (plugin->processor_ == nullptr) {
    error = std::string(info.name) + ": the component has no audio processor";
    return nullptr;
  }
  // A component that is also its own controller is used directly. Otherwise the controller is
  // created from the class id the component names.
  plugin->controller_ = QueryInterface<IEditController>(plugin->component_);
  if (plugin->controller_ == nullptr) {
    TUID controllerId{};
    if (plugin->component_->getControllerClassId(controllerId) == kResultOk &&
        factory.createInstance(controllerId, IEditController::iid.bytes, &object) == kResultOk && object != nullptr) {
      plugin->separateController_ = static_cast<IEditController*>(object);
      if (plugin->separateController_->initialize(&plugin->hostContext_) != kResultOk) {
        error = std::string(info.name) + ": the edit controller did not initialise";
        return nullptr;
      }
      // The extra reference lets controller_ and separateController_ each own one; the destructor
      // gives back both.
      plugin->separateController_->addRef();
      plugin->controller_ = plugin->separateController_;
      plugin->componentConnection_ = QueryInterface<IConnectionPoint>(plugin->component_);
      plugin->controllerConnection_ = QueryInterface<IConnectionPoint>(plugin->controller_);
      // Messages between the two halves are connected both ways, and only when both offer a
      // connection point.
      if (plugin->componentConnection_ != nullptr && plugin->controllerConnection_ != nullptr) {
        plugin->componentConnection_->connect(plugin->controllerConnection_);
        plugin->controllerConnection_->connect(plugin->componentConnection_);
      }
      MemoryStream state;
      if (plugin->component_->getState(&state) == kResultOk) {
        // The stream is rewound before the controller reads it, because getState leaves the
        // position at the end of what it wrote.
        state.seek(0, IBStream::kIBSeekSet, nullptr);
        plugin->controller_->setComponentState(&state);
      }
    }
  }
  if (plugin->controller_ == nullptr) {
    error = std::string(info.name) + ": no edit controller";
    return nullptr;
  }
  return plugin;
}

Vst3Plugin::~Vst3Plugin() {
  // Disconnected both ways before either side is released, mirroring the connect in Create.
  if (componentConnection_ != nullptr && controllerConnection_ != nullptr) {
    componentConnection_->disconnect(controllerConnection_);
    controllerConnection_->disconnect(componentConnection_);
  }
  Release(componentConnection_);
  Release(controllerConnection_);
  // A separate controller is terminated and both its references dropped. controller_ is then
  // cleared so the Release below does not release it a third time.
  if (separateController_ != nullptr) {
    separateController_->terminate();
    separateController_->release();  // the reference taken for controller_
    Release(separateController_);
    controller_ = nullptr;
  }
  Release(controller_);
  Release(processor_);
  // The component is terminated last, after the processor and controller references it handed out
  // are gone.
  if (component_ != nullptr) component_->terminate();
  Release(component_);
}

// ---------------------------------------------------------------------------------------------------------------
// Render

namespace {

// Buffers of every bus in one direction, in the sample type the plug-in processes.
struct BusBuffers {
  std::vector<std::vector<double>> doubles;  // per bus channel, all buses one after another
  std::vector<std::vector<float>> floats;
  std::vector<double*> doublePointers;
  std::vector<float*> floatPointers;
  std::vector<AudioBusBuffers> buses;

  // Each bus points into one contiguous run of the shared channel arrays. Buses of 2 and 1
  // channels use channels 0–1 and 2. Both sample types are allocated, but only the chosen one is
  // wired to the buses.
  void Build(const std::vector<int>& channelsPerBus, int blockSize, bool wide) {
    int total = 0;
    for (int channels : channelsPerBus) total += channels;
    doubles.assign(static_cast<std::size_t>(total), std::vector<double>(static_cast<std::size_t>(blockSize)));
    floats.assign(static_cast<std::size_t>(total), std::vector<float>(static_cast<std::size_t>(blockSize)));
    // Pointers are taken after the channel arrays are final, so no later resize can move them.
    for (auto& channel : doubles) doublePointers.push_back(channel.data());
    for (auto& channel : floats) floatPointers.push_back(channel.data());
    int first = 0;
    for (int channels : channelsPerBus) {
      AudioBusBuffers bus{};
      bus.numChannels = channels;
      if (wide) {
        bus.channelBuffers64 = doublePointers.data() + first;
      } else {
        bus.channelBuffers32 = floatPointers.data() + first;
      }
      buses.push_back(bus);
      first += channels;
    }
  }
};

// The current arrangement of every bus in one direction (from its information where it has none).
std::vector<SpeakerArrangement> BusArrangements(IComponent& component, IAudioProcessor& processor, BusDirection dir) {
  std::vector<SpeakerArrangement> arrangements;
  for (int32 bus = 0; bus < component.getBusCount(kAudio, dir); ++bus) {
    SpeakerArrangement arrangement = 0;
    if (processor.getBusArrangement(dir, bus, arrangement) != kResultOk) {
      BusInfo info{};
      component.getBusInfo(kAudio, dir, bus, info);
      // With no arrangement reported, one is made from the bus's channel count: 1 gives mono, n
      // gives the lowest n speaker bits (2 gives 0b11), and 0 gives 0. The count is clamped so the
      // shift stays in range.
      arrangement = info.channelCount == 1 ? SpeakerArr::kMono : (1ull << std::clamp(info.channelCount, 0, 63)) - 1;
    }
    arrangements.push_back(arrangement);
  }
  return arrangements;
}

std::vector<int> ChannelCounts(const std::vector<SpeakerArrangement>& arrangements) {
  std::vector<int> counts;
  for (SpeakerArrangement arrangement : arrangements) counts.push_back(SpeakerArr::ChannelCount(arrangement));
  return counts;
}

}  // namespace

bool RenderVst3(const std::string& path, const RenderSettings& settings, const std::vector<std::vector<double>>& inputs,
                std::vector<std::vector<double>>& outputs, std::string& error) {
  const auto module = Vst3Module::Load(path, error);
  if (!module) return false;
  const int classIndex = module->FindClass(kVstAudioEffectClass);
  if (classIndex < 0) {
    error = path + ": no audio effect class";
    return false;
  }
  auto plugin = Vst3Plugin::Create(*module, classIndex, error);
  if (!plugin) {
    error = path + ": " + error;
    return false;
  }
  IComponent& component = plugin->Component();
  IAudioProcessor& processor = plugin->Processor();
  IEditController& controller = plugin->Controller();

  // Stops with the reason in error when the settings ask for something the VST3 path does not
  // take.
  if (!FormatCarries(ModuleFormat::Vst3, path, settings, error)) return false;

  // The changes of the first call: the listed values and the program, by the controller's parameter list.
  ParameterChanges firstChanges;
  const int32 parameterCount = controller.getParameterCount();
  for (const auto& [index, value] : settings.normalized) {
    ParameterInfo info{};
    // Listed indices must name parameters of the controller; the first unknown index fails the
    // whole render.
    if (index < 0 || index >= parameterCount || controller.getParameterInfo(index, info) != kResultOk) {
      error = path + ": no parameter " + std::to_string(index);
      return false;
    }
    firstChanges.Add(info.id, 0, value);
  }
  if (settings.program >= 0) {
    ParameterInfo programInfo{};
    bool found = false;
    // Uses the first parameter flagged as a program change that has steps; the loop stops there,
    // so programInfo keeps it.
    for (int32 i = 0; i < parameterCount && !found; ++i) {
      found = controller.getParameterInfo(i, programInfo) == kResultOk &&
              (programInfo.flags & ParameterInfo::kIsProgramChange) != 0 && programInfo.stepCount > 0;
    }
    if (!found) {
      error = path + ": the plug-in offers no programs";
      return false;
    }
    // Programs run from 0 to stepCount. With stepCount 4, program 2 is sent as 0.5 and program 4
    // as 1.0.
    if (settings.program > programInfo.stepCount) {
      error = path + ": no program " + std::to_string(settings.program);
      return false;
    }
    const double value = static_cast<double>(settings.program) / programInfo.stepCount;
    firstChanges.Add(programInfo.id, 0, value);
  }

  // Input channels 1 and 2 feed the main bus, 3 and 4 the side-chain bus; the main output takes the main input's
  // channel count. Buses keep what the plug-in refuses, and every other bus stays as it is.
  std::vector<SpeakerArrangement> inArr = BusArrangements(component, processor, kInput);
  std::vector<SpeakerArrangement> outArr = BusArrangements(component, processor, kOutput);
  if (inArr.empty() || outArr.empty()) {
    error = path + ": the plug-in has no audio input or output bus";
    return false;
  }
  // No input channels still ask for a mono main bus. Five or more give stereo main and stereo
  // side-chain, and the channels beyond the fourth are not fed.
  const int mainChannels = std::clamp(static_cast<int>(inputs.size()), 1, 2);
  const int sidechainChannels = std::clamp(static_cast<int>(inputs.size()) - 2, 0, 2);
  // The side-chain bus is used only when there are side-chain channels and the plug-in has a
  // second input bus.
  const bool keyed = sidechainChannels > 0 && inArr.size() > 1;
  auto arrangementOf = [](int channels) { return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo; };
  inArr[0] = arrangementOf(mainChannels);
  if (keyed) inArr[1] = arrangementOf(sidechainChannels);
  outArr[0] = arrangementOf(mainChannels);
  processor.setBusArrangements(inArr.data(), static_cast<int32>(inArr.size()), outArr.data(),
                               static_cast<int32>(outArr.size()));
  // Read back after the request, so the buffers follow what the plug-in accepted rather than what
  // was asked.
  const std::vector<int> inCounts = ChannelCounts(BusArrangements(component, processor, kInput));
  const std::vector<int> outCounts = ChannelCounts(BusArrangements(component, processor, kOutput));
  for (std::size_t b = 0; b < inCounts.size(); ++b) {
    // Only the main input, the keyed side-chain and the main output are activated.
    component.activateBus(kAudio, kInput, static_cast<int32>(b), b == 0 || (b == 1 && keyed));
  }
  for (std::size_t b = 0; b < outCounts.size(); ++b) {
    component.activateBus(kAudio, kOutput, static_cast<int32>(b), b == 0);
  }
  // The input channel behind each buffer of the input buses, or none.
  std::vector<int> sourceOf;
  for (std::size_t b = 0; b < inCounts.size(); ++b) {
    for (int c = 0; c < inCounts[b]; ++c) {
      // Main bus channels 0 and 1 take inputs 0 and 1, keyed side-chain channels take inputs 2
      // onward, and anything else is silence. A source past the given inputs also becomes silence:
      // one input into a stereo bus the plug-in kept leaves channel 1 silent.
      const int source = b == 0 && c < 2 ? c : b == 1 && keyed ? 2 + c : -1;
      sourceOf.push_back(source < static_cast<int>(inputs.size()) ? source : -1);
    }
  }

  const int blockSize = std::max(settings.blockSize, 1);
  // 64-bit only when the processor answers kResultTrue; anything else falls back to 32-bit.
  const bool wide = processor.canProcessSampleSize(kSample64) == kResultTrue;
  ProcessSetup setup{kOffline, wide ? kSample64 : kSample32, blockSize, settings.sampleRate};
  if (processor.setupProcessing(setup) != kResultOk) {
    error = path + ": the plug-in refused the processing set-up";
    return false;
  }
  component.setActive(1);
  processor.setProcessing(1);

  BusBuffers in, out;
  in.Build(inCounts, blockSize, wide);
  out.Build(outCounts, blockSize, wide);
  ProcessContext context{};
  // Time signature is a fixed 4/4; tempo and rate come from the settings.
  context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
  context.sampleRate = settings.sampleRate;
  context.tempo = settings.tempo;
  context.timeSigNumerator = 4;
  context.timeSigDenominator = 4;
  ParameterChanges noChanges, outputChanges;
  ProcessData data{};
  data.processMode = kOffline;
  data.symbolicSampleSize = setup.symbolicSampleSize;
  data.numInputs = static_cast<int32>(in.buses.size());
  data.numOutputs = static_cast<int32>(out.buses.size());
  data.inputs = in.buses.data();
  data.outputs = out.buses.data();
  // Changes the plug-in reports are collected into outputChanges and emptied before each block, so
  // they do not pile up across a long render.
  data.outputParameterChanges = &outputChanges;
  data.processContext = &context;

  // The length is taken from the first input channel; no inputs gives zero frames.
  const std::size_t frames = inputs.empty() ? 0 : inputs.front().size();
  const auto mainOutputs = static_cast<std::size_t>(outCounts[0]);
  outputs.assign(mainOutputs, std::vector<double>(frames));
  bool first = true;
  // The condition runs at least one block even for zero frames, so the parameters and program in
  // firstChanges still reach the plug-in. With 1000 frames and blocks of 256 the counts are 256,
  // 256, 256, 232.
  for (std::size_t done = 0; done < frames || first; done += static_cast<std::size_t>(blockSize)) {
    const std::size_t count = std::min(static_cast<std::size_t>(blockSize), frames - std::min(frames, done));
    for (std::size_t c = 0; c < in.doubles.size(); ++c) {
      // Every buffer is cleared first, so unfed channels and the tail of a short last block are
      // silence, not leftovers from the previous block.
      std::fill(in.doubles[c].begin(), in.doubles[c].end(), 0.0);
      if (const int source = sourceOf[c]; source >= 0) {
        const auto& from = inputs[static_cast<std::size_t>(source)];
        std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(done), count, in.doubles[c].begin());
      }
      std::transform(in.doubles[c].begin(), in.doubles[c].end(), in.floats[c].begin(),
                     [](double x) { return static_cast<float>(x); });
    }
    data.numSamples = static_cast<int32>(count);
    // Parameter and program changes go with the first block only; later blocks get an empty list.
    data.inputParameterChanges = first ? &firstChanges : &noChanges;
    outputChanges.Clear();
    processor.process(data);
    // Project time advances by the samples actually processed, so each block starts where the last
    // ended.
    context.projectTimeSamples += static_cast<TSamples>(count);
    // Only the main output bus is copied; its channels come first in out because bus 0's run
    // starts at channel 0.
    for (std::size_t c = 0; c < mainOutputs; ++c) {
      for (std::size_t s = 0; s < count; ++s) {
        outputs[c][done + s] = wide ? out.doubles[c][s] : static_cast<double>(out.floats[c][s]);
      }
    }
    first = false;
  }
  processor.setProcessing(0);
  component.setActive(0);
  plugin.reset();
  return true;
}

}  // namespace hosts
