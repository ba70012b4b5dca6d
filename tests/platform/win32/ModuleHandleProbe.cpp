// A DLL that reports the module handle our platform recorded when it was loaded.
#include "platform/win32/ModuleHandle.h"

extern "C" __declspec(dllexport) void* ProbeModuleHandle() { return platform::ModuleHandle(); }
