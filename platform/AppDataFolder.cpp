#include "platform/AppDataFolder.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace platform {
namespace {

// Asked before opening, so that a pipe or a device is never opened at all; the opened file is checked again.
bool IsRegularFileWithin(const std::filesystem::path& file, std::size_t maxBytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error) || error) return false;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  return !error && size <= maxBytes;
}

// Reads an opened regular file through readSome(buffer, count), which gives the number of bytes read, 0 at
// the end or a negative number on failure. The buffer starts at the size the file had when opened and grows
// to at most maxBytes + 1, the one byte that tells a file over the limit.
template <typename ReadSome>
std::optional<std::string> ReadAtMost(std::uintmax_t sizeWhenOpened, std::size_t maxBytes, ReadSome readSome) {
  std::string text(static_cast<std::size_t>(std::min<std::uintmax_t>(sizeWhenOpened, maxBytes)) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    const long long count = readSome(text.data() + got, text.size() - got);
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
    if (got == text.size()) {
      if (got > maxBytes) return std::nullopt;
      text.resize(std::min(text.size() * 2, maxBytes + 1));
    }
  }
  text.resize(got);
  return text;
}

}  // namespace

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

std::string NativeSeparators(std::string_view ourPathText) { return std::string(ourPathText); }

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  if (!IsRegularFileWithin(file, maxBytes)) return std::nullopt;
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  struct Closer {
    HANDLE handle;
    ~Closer() { CloseHandle(handle); }
  } closer{handle};
  // The name may have been replaced since it was asked about: the opened file must still qualify.
  BY_HANDLE_FILE_INFORMATION info{};
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
      static_cast<std::uintmax_t>(size.QuadPart) > maxBytes) {
    return std::nullopt;
  }
  return ReadAtMost(static_cast<std::uintmax_t>(size.QuadPart), maxBytes, [handle](char* buffer, std::size_t count) {
    DWORD read = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 20));
    if (!ReadFile(handle, buffer, wanted, &read, nullptr)) return -1LL;
    return static_cast<long long>(read);
  });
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

std::filesystem::path FileSystemPath(const std::string& pathText) { return std::filesystem::path(pathText); }

std::string NativeSeparators(std::string_view ourPathText) {
  std::string text(ourPathText);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  if (!IsRegularFileWithin(file, maxBytes)) return std::nullopt;
  // Non-blocking, so that a pipe put in the file's place since it was asked about cannot make the open wait.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    return std::nullopt;
  }
  // A regular file after all: ordinary blocking reads from here on.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::nullopt;
  return ReadAtMost(static_cast<std::uintmax_t>(info.st_size), maxBytes, [fd](char* buffer, std::size_t count) {
    for (;;) {
      const ssize_t read = ::read(fd, buffer, count);
      if (read >= 0 || errno != EINTR) return static_cast<long long>(read);
    }
  });
}

#endif

}  // namespace platform
