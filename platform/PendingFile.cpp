#include "platform/PendingFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform {
namespace {

using NativeString = std::filesystem::path::string_type;

// The longest file name the systems take: 255 bytes on Linux, 255 UTF-16 units on Windows.
constexpr std::size_t kMaxNameLength = 255;
// Names taken by other writers, or left by a crash, are skipped; this many in a row means something else is
// wrong.
constexpr int kNameAttempts = 100;

std::atomic<std::uint64_t> temporaryCounter{0};

std::uint32_t RandomBits() {
  try {
    return std::random_device{}();
  } catch (...) {
    // No source of randomness: the process id and the counter still keep the names of this host's writers
    // apart; the clock makes a name left by an earlier run unlikely to come again.
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// Not the first unit of a character: a UTF-8 continuation byte, or the second half of a UTF-16 pair.
bool ContinuesACharacter(NativeString::value_type unit) {
#ifdef _WIN32
  return unit >= 0xDC00 && unit <= 0xDFFF;
#else
  return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
#endif
}

// The target's name, cut short (at a character's start) where the suffix would make it too long, then the
// suffix that makes it this writer's own.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".partial-%lu-%llu-%08lx", ProcessId(),
                static_cast<unsigned long long>(temporaryCounter.fetch_add(1, std::memory_order_relaxed)),
                static_cast<unsigned long>(RandomBits()));
  const NativeString tail(suffix, suffix + std::char_traits<char>::length(suffix));
  const NativeString name = target.filename().native();
  std::size_t keep = std::min(name.size(), kMaxNameLength - tail.size());
  while (keep > 0 && keep < name.size() && ContinuesACharacter(name[keep])) --keep;
  return target.parent_path() / (name.substr(0, keep) + tail);
}

// A folder in the target's place would refuse the rename only after all the writing.
bool TargetIsAFolder(const std::filesystem::path& target) {
  std::error_code ignored;
  return std::filesystem::is_directory(target, ignored);
}

#ifdef _WIN32

std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

PendingFile::Handle CreateExclusively(const std::filesystem::path& path, std::error_code& error, bool& taken) {
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return handle;
  const DWORD code = GetLastError();
  taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
  error = {static_cast<int>(code), std::system_category()};
  return PendingFile::kNoHandle;
}

bool WriteAll(PendingFile::Handle handle, std::string_view bytes, std::error_code& error) {
  while (!bytes.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), wanted, &written, nullptr)) {
      error = LastError();
      return false;
    }
    if (written == 0) {
      error = std::make_error_code(std::errc::io_error);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool FlushAndClose(PendingFile::Handle handle, std::error_code& error) {
  const bool flushed = FlushFileBuffers(handle) != 0;
  if (!flushed) error = LastError();
  if (!CloseHandle(handle) && flushed) {
    error = LastError();
    return false;
  }
  return flushed;
}

void CloseQuietly(PendingFile::Handle handle) { CloseHandle(handle); }

bool RemoveQuietly(const std::filesystem::path& path) { return DeleteFileW(path.c_str()) != 0; }

// The replaced file may be open elsewhere for a moment (a reader, a virus scanner), which refuses the rename
// for as long; a few short waits see it through.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
  constexpr int kAttempts = 10;
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    const DWORD code = GetLastError();
    error = {static_cast<int>(code), std::system_category()};
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt + 1 == kAttempts) return false;
    Sleep(static_cast<DWORD>(attempt + 1));
  }
}

#else

std::error_code LastError() { return {errno, std::generic_category()}; }

PendingFile::Handle CreateExclusively(const std::filesystem::path& path, std::error_code& error, bool& taken) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  taken = errno == EEXIST;
  error = LastError();
  return PendingFile::kNoHandle;
}

bool WriteAll(PendingFile::Handle fd, std::string_view bytes, std::error_code& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      return false;
    }
    if (written == 0) {
      error = std::make_error_code(std::errc::io_error);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool FlushAndClose(PendingFile::Handle fd, std::error_code& error) {
  const bool flushed = ::fsync(fd) == 0;
  if (!flushed) error = LastError();
  if (::close(fd) != 0 && flushed) {
    error = LastError();
    return false;
  }
  return flushed;
}

void CloseQuietly(PendingFile::Handle fd) { ::close(fd); }

bool RemoveQuietly(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error = LastError();
  return false;
}

#endif

}  // namespace

PendingFile PendingFile::Beside(const std::filesystem::path& target, std::error_code& error) {
  error.clear();
  PendingFile file;
  if (target.empty() || !target.has_filename()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return file;
  }
  if (TargetIsAFolder(target)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return file;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::filesystem::path path = TemporaryPathFor(target);
    bool taken = false;
    const Handle handle = CreateExclusively(path, error, taken);
    if (handle != kNoHandle) {
      error.clear();
      file.target_ = target;
      file.path_ = std::move(path);
      file.handle_ = handle;
      return file;
    }
    if (!taken) return file;
  }
  return file;  // error says the last name was taken
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::move(other.path_)), handle_(other.handle_) {
  other.path_.clear();
  other.handle_ = kNoHandle;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    path_ = std::move(other.path_);
    handle_ = other.handle_;
    other.path_.clear();
    other.handle_ = kNoHandle;
  }
  return *this;
}

bool PendingFile::Write(std::string_view bytes, std::error_code& error) {
  error.clear();
  if (handle_ == kNoHandle) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  return WriteAll(handle_, bytes, error);
}

bool PendingFile::Commit(std::error_code& error) {
  error.clear();
  if (handle_ == kNoHandle) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    Discard();
    return false;
  }
  const Handle handle = std::exchange(handle_, kNoHandle);
  // On the disk before it takes the target's name, so that a crash leaves the earlier file or the whole new one.
  if (!FlushAndClose(handle, error) || !RenameOver(path_, target_, error)) {
    Discard();
    return false;
  }
  path_.clear();
  return true;
}

void PendingFile::Discard() {
  if (handle_ != kNoHandle) CloseQuietly(std::exchange(handle_, kNoHandle));
  if (!path_.empty()) {
    RemoveQuietly(path_);
    path_.clear();
  }
}

bool ReplaceFileWith(const std::filesystem::path& target, std::string_view bytes, std::error_code& error) {
  PendingFile file = PendingFile::Beside(target, error);
  return file.HoldsFile() && file.Write(bytes, error) && file.Commit(error);
}

}  // namespace platform
