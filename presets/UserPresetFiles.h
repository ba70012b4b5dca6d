#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace oxlen {

// Where the user presets live. Every instance of every plug-in format in every host uses this folder and these
// file names, so a preset saved by one is seen by all.
inline constexpr std::string_view LocalAppDataToken = "%localappdata%";
inline constexpr std::string_view UserPresetFolder = "%localappdata%\\Tellmarsh\\Oxlen Presets\\";

// What ReadTextFile returns for a missing, unreadable or empty file; a slot whose file reads as exactly this
// holds no user preset.
inline constexpr std::string_view MissingFileText = "nada";

// The largest slot file that is read. A saved preset is about 1 KB with a name of ordinary length, and a
// hand-edited or pretty-printed one a few KB; a larger file is none of ours, and the limit keeps what each
// instance creation reads and parses small.
inline constexpr std::size_t MaxUserPresetFileBytes = 256 * 1024;

// The file of a preset slot: UserPresetFolder, the slot in decimal, " User Preset.json". Only slots 0 to 39 have
// a file; any other number gives an empty path, which every file operation treats as a file that is not there.
std::string UserPresetPath(int slot);

// The path with its first LocalAppDataToken replaced by the user's local application-data folder; unchanged
// when it holds no token, and keeping the token when the folder cannot be found. Outside Windows the
// backslashes of the path's own text become '/' while the folder is taken as it is. Each distinct path is
// expanded once per process and remembered; safe to call from several threads.
std::string ExpandAppDataPath(const std::string& path);

// The file operations take a path with or without the token, never throw, and report nothing. Files are read
// and written as bytes, whole, within one call.

// The whole content of the file, or MissingFileText when it is missing, cannot be read, or is empty.
std::string ReadTextFile(const std::string& path);

// Creates the file's missing folders and replaces the file by one holding the text (platform::PendingFile: a
// link at the file's name is replaced, not written through). True only when the whole text was written;
// otherwise the earlier file, if any, stays as it was.
bool WriteTextFile(const std::string& path, std::string_view text);

// Removes the file; true when a file was removed.
bool DeleteFileIfExists(const std::string& path);

}  // namespace oxlen
