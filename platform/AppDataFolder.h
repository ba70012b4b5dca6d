#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's local application-data folder as path text. On Windows the known folder LocalAppData, converted
// to the calling thread's ANSI code page; elsewhere $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. Nothing when the folder cannot be found.
std::optional<std::string> LocalAppDataFolder();

// The file-system path that a path text names. On Windows path texts are in the calling thread's ANSI code
// page; elsewhere they are taken byte for byte, a backslash being an ordinary character of a name.
std::filesystem::path FileSystemPath(const std::string& pathText);

// A path text of our own, whose folders are separated by backslashes as on Windows, with the separator of
// this system: unchanged on Windows, '/' elsewhere. Never for text that names the user's folders, where a
// backslash outside Windows is part of a name.
std::string NativeSeparators(std::string_view ourPathText);

// The whole content of a regular file (a link to one is followed) of at most maxBytes, or nothing: for a
// folder, pipe, device or anything else that is not a regular file, for a larger file, and when opening or
// reading fails. Never waits on a pipe or a device, and reads at most maxBytes + 1 bytes, so a file that grows
// meanwhile cannot get past the limit either.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace platform
