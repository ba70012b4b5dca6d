#include "presets/UserPresetFiles.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/FactoryPresets.h"
#include "platform/AppDataFolder.h"
#include "platform/PendingFile.h"

namespace oxlen {
namespace {

// Editors read presets on their threads while hosts create instances (which read slot 0) on theirs, so the
// cache takes a lock around each lookup and each insertion.
struct ExpandedPathCache {
  std::mutex lock;
  std::map<std::string, std::string> expansions;
};

ExpandedPathCache& expandedPathCache() {
  static ExpandedPathCache cache;
  return cache;
}

// The text around the token is ours and gets the system's separators; the folder is the user's and is taken
// as it is (outside Windows a backslash in it is part of a name). A path without the token is left alone: it
// may be one expanded before, whose folder must keep its backslashes.
std::string ExpandUncached(const std::string& path) {
  const std::size_t token = path.find(LocalAppDataToken);
  if (token == std::string::npos) return path;
  const std::optional<std::string> folder = platform::LocalAppDataFolder();
  const std::string_view text = path;
  return platform::NativeSeparators(text.substr(0, token)) + (folder ? *folder : std::string(LocalAppDataToken)) +
         platform::NativeSeparators(text.substr(token + LocalAppDataToken.size()));
}

// Absent, or a query that failed: either way there is no file to use.
bool FileIsThere(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error) && !error;
}

}  // namespace

std::string UserPresetPath(int slot) {
  if (slot < 0 || slot >= PresetSlotCount) return {};
  return std::string(UserPresetFolder) + std::to_string(slot) + " User Preset.json";
}

std::string ExpandAppDataPath(const std::string& path) {
  ExpandedPathCache& cache = expandedPathCache();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (auto found = cache.expansions.find(path); found != cache.expansions.end()) return found->second;
  }
  std::string expanded = ExpandUncached(path);
  std::lock_guard<std::mutex> guard(cache.lock);
  // When another thread got here first, its expansion stands, so one path always expands alike.
  return cache.expansions.try_emplace(path, std::move(expanded)).first->second;
}

std::string ReadTextFile(const std::string& path) {
  try {
    // Every instance creation reads slot 0: whatever stands there, a pipe, a device or a huge file, must
    // cost no more than a preset does.
    const std::filesystem::path file = platform::FileSystemPath(ExpandAppDataPath(path));
    if (file.empty()) return std::string(MissingFileText);
    std::optional<std::string> text = platform::ReadRegularFile(file, MaxUserPresetFileBytes);
    if (!text || text->empty()) return std::string(MissingFileText);
    return std::move(*text);
  } catch (...) {
    return std::string(MissingFileText);
  }
}

bool WriteTextFile(const std::string& path, std::string_view text) {
  try {
    const std::filesystem::path file = platform::FileSystemPath(ExpandAppDataPath(path));
    if (file.empty()) return false;
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
      const bool folderThere = std::filesystem::exists(folder, error);
      if (error) return false;
      if (!folderThere) {
        std::filesystem::create_directories(folder, error);
        if (error) return false;
      }
    }
    // Another instance or host may save the same slot at the same moment, and a preset pack may have put links
    // in the folder: each save writes a file of its own and renames it over the slot's, so the slot holds one
    // whole save and a link in the folder, the slot file's included, is replaced, never written through.
    return platform::ReplaceFileWith(file, text, error);
  } catch (...) {
    return false;
  }
}

bool DeleteFileIfExists(const std::string& path) {
  try {
    const std::filesystem::path file = platform::FileSystemPath(ExpandAppDataPath(path));
    if (file.empty() || !FileIsThere(file)) return false;
    std::error_code error;
    return std::filesystem::remove(file, error) && !error;
  } catch (...) {
    return false;
  }
}

}  // namespace oxlen
