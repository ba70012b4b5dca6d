#pragma once

#include <atomic>
#include <vector>

#include "platform/formats/vst3/Vst3Abi.h"

namespace platform::vst3 {

// Creates one object of a registered class and returns its base interface with one reference, or null when no
// object came about. May throw; the factory keeps exceptions away from the host.
using CreateInstanceFunc = FUnknown* (*)(void* context);

// The module's class factory: factory information and one entry per class, served in 8-bit and wide text.
// Reference counted; the module keeps at most one alive (Obtain).
class PluginFactory final : public IPluginFactory3 {
 public:
  explicit PluginFactory(const PFactoryInfo& info);
  PluginFactory(const PluginFactory&) = delete;
  PluginFactory& operator=(const PluginFactory&) = delete;

  void RegisterClass(const PClassInfo2& info, CreateInstanceFunc create, void* context = nullptr);

  // The module's factory: the first call builds it with build() (one reference); every later call while that
  // object lives adds a reference to it and returns it. After its last release the next call builds anew.
  static IPluginFactory* Obtain(PluginFactory* (*build)());

  tresult OXLEN_VST3_CALL queryInterface(const TUID interfaceId, void** obj) override;
  uint32 OXLEN_VST3_CALL addRef() override;
  uint32 OXLEN_VST3_CALL release() override;

  tresult OXLEN_VST3_CALL getFactoryInfo(PFactoryInfo* info) override;
  int32 OXLEN_VST3_CALL countClasses() override;
  tresult OXLEN_VST3_CALL getClassInfo(int32 index, PClassInfo* info) override;
  tresult OXLEN_VST3_CALL createInstance(FIDString cid, FIDString interfaceId, void** obj) override;
  tresult OXLEN_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) override;
  tresult OXLEN_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult OXLEN_VST3_CALL setHostContext(FUnknown* context) override;

 private:
  struct ClassEntry {
    PClassInfo2 info;
    CreateInstanceFunc create;
    void* context;
  };

  ~PluginFactory();
  const ClassEntry* EntryAt(int32 index) const;

  std::atomic<uint32> refCount_{1};
  PFactoryInfo factoryInfo_;
  std::vector<ClassEntry> classes_;
};

}  // namespace platform::vst3
