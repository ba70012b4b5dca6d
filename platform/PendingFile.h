#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// The one way a file is written: under a new name of its own in the folder of its target, created exclusively
// (never an existing file, never through a link; Windows: CREATE_NEW), and renamed over the target when whole.
// A reader sees the earlier file or the new one, never a mixture; two writers of one target each write their
// own file and the last rename stands; a target that is a link is replaced, not written through.
//
// The temporary name is the target's name followed by ".partial-", the process id, a counter of the process and
// random letters. A file that is destroyed without Commit removes its temporary file.
class PendingFile {
 public:
#ifdef _WIN32
  using Handle = void*;  // HANDLE
  static constexpr Handle kNoHandle = nullptr;
#else
  using Handle = int;  // a file descriptor
  static constexpr Handle kNoHandle = -1;
#endif

  PendingFile() = default;
  // Creates the temporary file beside target. When it cannot (no such folder, a folder at the target, no
  // permission), the result holds no file and error says why.
  static PendingFile Beside(const std::filesystem::path& target, std::error_code& error);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() { Discard(); }

  bool HoldsFile() const { return !path_.empty(); }
  const std::filesystem::path& TemporaryPath() const { return path_; }
  const std::filesystem::path& Target() const { return target_; }
  // The open file, for writing by other means (a sound library, a stream on a duplicate). Stays ours.
  Handle NativeHandle() const { return handle_; }

  // Writes all of bytes at the current position.
  bool Write(std::string_view bytes, std::error_code& error);
  // Flushes the file to the disk, closes it and renames it over the target. On failure the temporary file is
  // removed and the target stays as it was. Either way the object holds no file afterwards.
  bool Commit(std::error_code& error);
  // Closes and removes the temporary file, if any.
  void Discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;  // empty when no file is held
  Handle handle_ = kNoHandle;
};

// Replaces target by a file holding exactly bytes, through a PendingFile. The target's folder must exist.
bool ReplaceFileWith(const std::filesystem::path& target, std::string_view bytes, std::error_code& error);

}  // namespace platform
