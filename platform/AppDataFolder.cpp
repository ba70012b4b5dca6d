#include "platform/AppDataFolder.h"

#ifdef _WIN32
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // known folders arrived with Vista
#endif
#include <windows.h>
// Defines the known-folder identifiers here (as selectany constants), so no import library has to.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <algorithm>
#include <cstdlib>
#endif

namespace platform {

#ifdef _WIN32

std::optional<std::string> LocalAppDataFolder() {
  PWSTR wide = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide))) {
    CoTaskMemFree(wide);
    return std::nullopt;
  }
  std::optional<std::string> folder;
  // Characters without a mapping in the code page become its default character.
  const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size > 0) {
    std::string text(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, text.data(), size, nullptr, nullptr) == size) {
      text.resize(static_cast<std::size_t>(size - 1));  // the terminator
      folder = std::move(text);
    }
  }
  CoTaskMemFree(wide);
  return folder;
}

std::filesystem::path FileSystemPath(const std::string& pathText) {
  if (pathText.empty()) return {};
  const int length = static_cast<int>(pathText.size());
  const int size = MultiByteToWideChar(CP_THREAD_ACP, 0, pathText.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, pathText.data(), length, wide.data(), size) != size) return {};
  return std::filesystem::path(wide);
}

#else

std::optional<std::string> LocalAppDataFolder() {
  // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules say.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return std::nullopt;
  return std::string(home) + "/.local/share";
}

std::filesystem::path FileSystemPath(const std::string& pathText) {
  std::string text = pathText;
  std::replace(text.begin(), text.end(), '\\', '/');
  return std::filesystem::path(text);
}

#endif

}  // namespace platform
