/*
 * Opens plug-in libraries, looks up their symbols and closes them with the platform loader,
 * Windows or POSIX, chosen at compile time; when opening fails, the loader's reason goes into
 * error.
 */
#include "tools/hosts/SharedLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hosts {

#ifdef _WIN32

void* OpenLibrary(const std::string& path, std::string& error) {
  // The first call measures the UTF-8 path in wide characters, terminator included; if the measure
  // fails, the buffer still holds one character.
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring widePath(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, widePath.data(), length);
  HMODULE library = LoadLibraryW(widePath.c_str());
  if (library == nullptr) error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return library;
}

void* LibrarySymbol(void* library, const char* name) {
  FARPROC symbol = GetProcAddress(static_cast<HMODULE>(library), name);
  void* address = nullptr;
  // GetProcAddress returns a function pointer, which is copied byte by byte into an object pointer
  // of the same size.
  static_assert(sizeof symbol == sizeof address);
  std::memcpy(&address, &symbol, sizeof address);
  return address;
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

void* OpenLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol at load time, so a missing one fails here; RTLD_LOCAL keeps the
  // module's symbols from other modules.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + path;
  }
  return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

#endif

}  // namespace hosts
