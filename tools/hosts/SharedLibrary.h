#pragma once

#include <cstring>
#include <string>

namespace hosts {

// A plug-in module loaded as hosts load it: dlopen with local symbols on Linux, LoadLibrary on Windows.
// None, with the reason in error, when it cannot be loaded.
void* OpenLibrary(const std::string& path, std::string& error);
// The exported symbol of that name, or none.
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// An exported function by name (object pointer to function pointer, as dlsym requires), or none.
template <typename Function>
Function LibraryFunction(void* library, const char* name) {
  void* symbol = LibrarySymbol(library, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

}  // namespace hosts
