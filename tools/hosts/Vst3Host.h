#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/vst3/Vst3Abi.h"
#include "tools/hosts/RenderModule.h"

namespace hosts {

namespace vst3 = platform::vst3;

// A host-owned object behind a VST3 interface: reference counts are kept for the plug-in's sake, but the host
// decides the object's life (a plug-in never keeps these past the call that received them).
template <class Interface>
class HostObject : public Interface {
 public:
  vst3::tresult OXLEN_VST3_CALL queryInterface(const vst3::TUID interfaceId, void** obj) override {
    if (obj == nullptr) return vst3::kInvalidArgument;
    if (vst3::FUnknown::iid.Matches(interfaceId) || Interface::iid.Matches(interfaceId)) {
      *obj = static_cast<Interface*>(this);
      addRef();
      return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  vst3::uint32 OXLEN_VST3_CALL addRef() override { return ++references_; }
  vst3::uint32 OXLEN_VST3_CALL release() override { return --references_; }

 protected:
  ~HostObject() = default;

 private:
  std::atomic<vst3::uint32> references_{1};
};

// A stream over bytes in memory, as hosts hand to state calls. Reads stop at the end with success and fewer
// bytes; a stream can be told to fail its reads or writes, or to take only a part of a write.
class MemoryStream final : public HostObject<vst3::IBStream> {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  vst3::tresult OXLEN_VST3_CALL read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override;
  vst3::tresult OXLEN_VST3_CALL write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override;
  vst3::tresult OXLEN_VST3_CALL seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
  vst3::tresult OXLEN_VST3_CALL tell(vst3::int64* pos) override;

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::int64_t Position() const { return position_; }
  void FailReadsFrom(std::int64_t position) { failReadsFrom_ = position; }
  void LimitWritesTo(std::int64_t size) { writeLimit_ = size; }
  // Absolute positions (tell, seek from the start) count from origin, as in a stream holding much before.
  void SetOrigin(std::int64_t origin) { origin_ = origin; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
  std::int64_t failReadsFrom_ = -1;
  std::int64_t writeLimit_ = -1;
  std::int64_t origin_ = 0;
};

// One parameter's points in a block.
class ParamValueQueue final : public HostObject<vst3::IParamValueQueue> {
 public:
  explicit ParamValueQueue(vst3::ParamID id) : id_(id) {}
  vst3::ParamID OXLEN_VST3_CALL getParameterId() override { return id_; }
  vst3::int32 OXLEN_VST3_CALL getPointCount() override { return static_cast<vst3::int32>(points_.size()); }
  vst3::tresult OXLEN_VST3_CALL getPoint(vst3::int32 index, vst3::int32& sampleOffset,
                                         vst3::ParamValue& value) override;
  vst3::tresult OXLEN_VST3_CALL addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index) override;

 private:
  vst3::ParamID id_;
  std::vector<std::pair<vst3::int32, vst3::ParamValue>> points_;
};

// The parameter changes of one process call.
class ParameterChanges final : public HostObject<vst3::IParameterChanges> {
 public:
  vst3::int32 OXLEN_VST3_CALL getParameterCount() override { return static_cast<vst3::int32>(queues_.size()); }
  vst3::IParamValueQueue* OXLEN_VST3_CALL getParameterData(vst3::int32 index) override;
  vst3::IParamValueQueue* OXLEN_VST3_CALL addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

  // Adds a point to the parameter's queue (made on first use).
  void Add(vst3::ParamID id, vst3::int32 sampleOffset, vst3::ParamValue value);
  void Clear() { queues_.clear(); }

 private:
  std::vector<std::unique_ptr<ParamValueQueue>> queues_;
};

// The host context handed to initialize: a name, and no objects to create.
class HostApplication final : public HostObject<vst3::IHostApplication> {
 public:
  vst3::tresult OXLEN_VST3_CALL getName(vst3::String128 name) override;
  vst3::tresult OXLEN_VST3_CALL createInstance(vst3::TUID cid, vst3::TUID interfaceId, void** obj) override;
};

// The library of a bundle ("X.vst3" gives X.vst3/Contents/x86_64-linux/X.so, on Windows
// X.vst3/Contents/x86_64-win/X.vst3); any other path is the library.
std::string Vst3LibraryPath(const std::string& path);
// Whether the path names a VST3 bundle or a library exporting GetPluginFactory.
bool IsVst3Module(const std::string& path);

// A VST3 module loaded as hosts load it: ModuleEntry (InitDll on Windows) on load, its factory fetched once; on
// destruction the factory is released, ModuleExit called and the library unloaded (after every object made from it is
// gone).
class Vst3Module {
 public:
  static std::unique_ptr<Vst3Module> Load(const std::string& path, std::string& error);
  ~Vst3Module();
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  vst3::IPluginFactory* Factory() const { return factory_; }
  // The exported symbol of that name, or none.
  void* Symbol(const char* name) const;
  // The index of the first class of the category, or -1.
  int FindClass(const char* category) const;

 private:
  explicit Vst3Module(void* handle) : handle_(handle) {}
  void* handle_;
  vst3::IPluginFactory* factory_ = nullptr;
};

// One instance of an audio effect class, as a host makes it: the component initialised with a host context, its
// edit controller (the component itself, or a separate class initialised and connected to it).
class Vst3Plugin {
 public:
  static std::unique_ptr<Vst3Plugin> Create(const Vst3Module& module, int classIndex, std::string& error);
  ~Vst3Plugin();
  Vst3Plugin(const Vst3Plugin&) = delete;
  Vst3Plugin& operator=(const Vst3Plugin&) = delete;

  vst3::IComponent& Component() { return *component_; }
  vst3::IAudioProcessor& Processor() { return *processor_; }
  vst3::IEditController& Controller() { return *controller_; }
  bool SingleComponent() const { return separateController_ == nullptr; }

 private:
  Vst3Plugin() = default;
  HostApplication hostContext_;
  vst3::IComponent* component_ = nullptr;
  vst3::IAudioProcessor* processor_ = nullptr;
  vst3::IEditController* controller_ = nullptr;
  vst3::IEditController* separateController_ = nullptr;
  vst3::IConnectionPoint* componentConnection_ = nullptr;
  vst3::IConnectionPoint* controllerConnection_ = nullptr;
};

// The older name of the settings, for callers not yet moved to RenderSettings.
using Vst3RenderSettings = RenderSettings;

// An offline render through the ABI alone, in the order a host uses: buses, set-up, activation, the blocks,
// deactivation. The listed normalised values (by parameter index in the controller's list) and the program arrive
// as parameter changes at offset 0 of the first process call; the tempo comes with every call's context.
// Renders planar input channels through the first audio effect class of a bundle: channels 1 and 2 feed the main
// input bus and the main output takes their count; channels 3 and 4, when given, feed the side-chain bus, which
// stays inactive otherwise. Buses the plug-in sizes otherwise get silence where no channel is given; outputs
// receives one channel per main output channel. 64-bit processing when the plug-in offers it, else 32-bit. A
// program is refused unless the class has a program-change parameter; the bypass is refused (the plug-in's bypass
// parameter is set like any other). Returns false with the reason in error.
bool RenderVst3(const std::string& path, const RenderSettings& settings, const std::vector<std::vector<double>>& inputs,
                std::vector<std::vector<double>>& outputs, std::string& error);

}  // namespace hosts
