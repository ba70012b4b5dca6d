#include "platform/win32/ModuleResources.h"

#include <windows.h>

#include <utility>

#include "platform/win32/ModuleHandle.h"

namespace platform {

bool RegisterModuleResources(EmbeddedResource* table, std::size_t count) {
  auto* module = static_cast<HMODULE>(ModuleHandle());
  std::size_t found = 0;
  for (std::size_t i = 0; i < count; ++i) {
    EmbeddedResource entry = table[i];
    if (entry.data == nullptr) {
      // The loader compares names in capitals, as they are stored.
      HRSRC resource = FindResourceA(module, entry.name, entry.type);
      HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
      const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
      if (bytes == nullptr) continue;
      entry.data = static_cast<const unsigned char*>(bytes);
      entry.size = SizeofResource(module, resource);
    }
    // Missing entries are left out at the end, so that no caller ever gets one without bytes.
    table[found++] = entry;
  }
  return RegisterEmbeddedResources(table, found);
}

}  // namespace platform
