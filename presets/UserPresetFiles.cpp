#include "presets/UserPresetFiles.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "core/FactoryPresets.h"
#include "platform/AppDataFolder.h"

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
    std::filesystem::path file = platform::FileSystemPath(ExpandAppDataPath(path));
    if (file.empty()) return false;
    std::error_code error;
    // A file the user linked elsewhere is replaced where it lives; the link stays.
    if (std::filesystem::is_symlink(file, error)) {
      file = std::filesystem::weakly_canonical(file, error);
      if (error) return false;
    }
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
      const bool folderThere = std::filesystem::exists(folder, error);
      if (error) return false;
      if (!folderThere) {
        std::filesystem::create_directories(folder, error);
        if (error) return false;
      }
    }
    // Written beside the file, then put in its place: a write that fails part-way (a full disk) leaves the
    // earlier file whole, and a reader never sees half a preset.
    std::filesystem::path written = file;
    written += ".saving";
    {
      std::ofstream out(written, std::ios::out | std::ios::binary | std::ios::trunc);
      if (!out.is_open()) return false;
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.close();
      if (out.fail()) {
        std::filesystem::remove(written, error);
        return false;
      }
    }
    std::filesystem::rename(written, file, error);
    if (error) {
      std::filesystem::remove(written, error);
      return false;
    }
    return true;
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
