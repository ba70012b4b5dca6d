// The VST3 deliverable's identity: factory and class information, the create function, and the module's entry
// points. Everything but the entry points is hidden.

#include <cstdio>
#include <memory>
#include <new>

#include "platform/formats/vst3/Vst3Effect.h"
#include "platform/formats/vst3/Vst3Factory.h"
#include "platform/formats/vst3/Vst3Strings.h"
#include "plugin/Oxlen.h"

#if defined(_WIN32)
#define OXLEN_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define OXLEN_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace oxlen {
namespace {

using namespace platform::vst3;

constexpr const char* kMakerUrl = "https://tellmarsh.example";
constexpr const char* kMakerEmail = "support@tellmarsh.example";
constexpr const char* kSubCategories = "Fx|Dynamics";
constexpr const char* kSdkVersion = "VST 3.7.2";

// The first bytes of the class identifier; the maker's and the plug-in's four-character codes follow.
constexpr unsigned char kClassIdPrefix[8] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F};

PFactoryInfo MakeFactoryInfo() {
  const platform::PluginConfig config = BuildPluginConfig();
  PFactoryInfo info{};
  CopyAscii(config.makerName.c_str(), info.vendor);
  CopyAscii(kMakerUrl, info.url);
  CopyAscii(kMakerEmail, info.email);
  info.flags = PFactoryInfo::kUnicode;
  return info;
}

PClassInfo2 MakeClassInfo() {
  const platform::PluginConfig config = BuildPluginConfig();
  PClassInfo2 info{};
  // The class identifier's bytes in the order of its string form; the COM layout reorders the first eight.
  const Uid uid =
      Uid::FromGroups((std::uint32_t{kClassIdPrefix[0]} << 24) | (std::uint32_t{kClassIdPrefix[1]} << 16) |
                          (std::uint32_t{kClassIdPrefix[2]} << 8) | kClassIdPrefix[3],
                      (std::uint32_t{kClassIdPrefix[4]} << 24) | (std::uint32_t{kClassIdPrefix[5]} << 16) |
                          (std::uint32_t{kClassIdPrefix[6]} << 8) | kClassIdPrefix[7],
                      static_cast<std::uint32_t>(config.makerId), static_cast<std::uint32_t>(config.uniqueId));
  std::copy(std::begin(uid.bytes), std::end(uid.bytes), info.cid);
  info.cardinality = kManyInstances;
  CopyAscii(kVstAudioEffectClass, info.category);
  CopyAscii(config.pluginName.c_str(), info.name);
  info.classFlags = kSimpleModeSupported;
  CopyAscii(kSubCategories, info.subCategories);
  CopyAscii("", info.vendor);
  char version[64];
  std::snprintf(version, sizeof version, "%d.%d.%d", (config.version >> 16) & 0xFFFF, (config.version >> 8) & 0xFF,
                config.version & 0xFF);
  CopyAscii(version, info.version);
  CopyAscii(kSdkVersion, info.sdkVersion);
  return info;
}

// Creates one plug-in object under the instance-creation lock and hands out its audio-processor interface as
// the base interface; none when no object came about.
FUnknown* CreateOxlenEffect(void*) {
  std::unique_ptr<Oxlen> plugin(CreatePluginInstance(platform::InstanceInfo{}));
  if (plugin == nullptr) return nullptr;
  auto* effect = new (std::nothrow) SingleComponentEffect(std::move(plugin));
  if (effect == nullptr) return nullptr;
  return static_cast<IAudioProcessor*>(effect);
}

PluginFactory* BuildFactory() {
  static const PFactoryInfo factoryInfo = MakeFactoryInfo();
  static const PClassInfo2 classInfo = MakeClassInfo();
  auto* factory = new PluginFactory(factoryInfo);
  factory->RegisterClass(classInfo, &CreateOxlenEffect);
  return factory;
}

#if !defined(_WIN32)
// The module handle the host loaded us with; the editor window will need it. (On Windows the platform records
// it when the library is loaded: platform/win32/ModuleHandle.h.)
void*& ModuleHandle() {
  static void* handle = nullptr;
  return handle;
}
#endif

}  // namespace
}  // namespace oxlen

OXLEN_VST3_EXPORT platform::vst3::IPluginFactory* GetPluginFactory() {
  return platform::vst3::PluginFactory::Obtain(&oxlen::BuildFactory);
}

#if defined(_WIN32)
OXLEN_VST3_EXPORT bool InitDll() { return true; }
OXLEN_VST3_EXPORT bool ExitDll() { return true; }
#else
OXLEN_VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle) {
  oxlen::ModuleHandle() = sharedLibraryHandle;
  return true;
}
OXLEN_VST3_EXPORT bool ModuleExit() { return true; }
#endif
