// The VST2 entry points of Oxlen-vst2: one call, one plug-in object.

#include <memory>

#include "platform/formats/vst2/IPlugVST2.h"
#include "plugin/Oxlen.h"

#if defined(_WIN32)
#define OXLEN_VST2_EXPORT extern "C" __declspec(dllexport)
#else
#define OXLEN_VST2_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using platform::vst2::AEffect;
using platform::vst2::HostCallback;

// Every slot the constructor left without content becomes a program named "Empty" holding the values the
// object has now, so that all programs exist for the host.
void FillEmptyPresetSlots(oxlen::Oxlen& plugin) {
  while (plugin.MakePresetFromNamedParams("Empty", {})) {
  }
}

AEffect* CreateEffect(HostCallback host) {
  platform::InstanceInfo info;
  info.hostCallback = reinterpret_cast<void*>(host);
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance(info));
  if (!plugin) return nullptr;
  FillEmptyPresetSlots(*plugin);
  auto* glue = new platform::IPlugVST2(std::move(plugin), host, oxlen::BuildPluginConfig());
  return glue->Effect();
}

}  // namespace

OXLEN_VST2_EXPORT AEffect* VSTPluginMain(HostCallback host) {
  // A failure while creating the object must not unwind into a host that cannot catch it: no object results.
  try {
    return CreateEffect(host);
  } catch (...) {
    return nullptr;
  }
}

// The older name of the entry point. C++ reserves the name main, so the symbol is given by its assembler name.
OXLEN_VST2_EXPORT AEffect* LegacyVstMain(HostCallback host) __asm__("main");
AEffect* LegacyVstMain(HostCallback host) { return VSTPluginMain(host); }
