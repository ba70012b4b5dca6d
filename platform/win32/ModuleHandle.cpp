#include "platform/win32/ModuleHandle.h"

#include <windows.h>

namespace {
HMODULE loadedModule = nullptr;
}

// Called by the C runtime's start-up code when this code is part of a DLL; a program never calls it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) loadedModule = instance;
  return TRUE;
}

namespace platform {

void* ModuleHandle() {
  if (loadedModule != nullptr) return loadedModule;
  // A program: the module that holds this function's code.
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModuleHandle), &module);
  return module;
}

}  // namespace platform
