/*
 * Finds embedded resources by name and type and hands each editor its own EditorResources. Tables
 * registered by the program are kept by pointer in a process-wide list and searched in
 * registration order, comparing names and types without regard to ASCII case. File names are
 * turned into the upper-case resource names and types used for that search. Each editor's
 * resources live in a map keyed by the editor's address, made on first request and destroyed by
 * ReleaseEditorResources.
 */
#include "platform/graphics/Resources.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ResourceCache.h"

namespace platform {
namespace {

// Only ASCII letters change; every other byte, including those of UTF-8 sequences, passes through.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), Upper);
  return result;
}

bool SameIgnoringCase(std::string_view a, const char* b) {
  const std::string_view other(b);
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

struct Tables {
  std::mutex mutex;
  // Each entry is a table pointer and its length; the tables themselves are not copied.
  std::vector<std::pair<const EmbeddedResource*, std::size_t>> tables;
};

Tables& RegisteredTables() {
  static Tables tables;
  return tables;
}

// Until the editor object carries its resources, they are kept here by its address.
struct EditorRegistry {
  std::mutex mutex;
  std::map<const IGraphics*, std::unique_ptr<EditorResources>> editors;
};

EditorRegistry& Editors() {
  static EditorRegistry registry;
  return registry;
}

}  // namespace

bool RegisterEmbeddedResources(const EmbeddedResource* table, std::size_t count) {
  Tables& registered = RegisteredTables();
  const std::lock_guard lock(registered.mutex);
  // A null or empty table is ignored, and the call returns true either way.
  if (table != nullptr && count > 0) registered.tables.emplace_back(table, count);
  return true;
}

const EmbeddedResource* FindEmbeddedResource(std::string_view name, std::string_view type) {
  Tables& registered = RegisteredTables();
  const std::lock_guard lock(registered.mutex);
  // Earlier tables are searched first, so the first registered match wins over any later one.
  for (const auto& [table, count] : registered.tables) {
    for (std::size_t i = 0; i < count; ++i) {
      if (SameIgnoringCase(name, table[i].name) && SameIgnoringCase(type, table[i].type)) return &table[i];
    }
  }
  return nullptr;
}

std::string ResourceType(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  // knob.png gives the type PNG; a name without a dot gives an empty type.
  return dot == std::string_view::npos ? std::string() : UpperCase(fileName.substr(dot + 1));
}

std::string PictureResourceName(std::string_view fileName, int scale) {
  const auto dot = fileName.rfind('.');
  const std::string_view stem = fileName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
  return UpperCase(std::string(stem) + "@" + std::to_string(scale) + "x" + std::string(extension));
}

std::string ResourceName(std::string_view fileName) { return UpperCase(fileName); }

IBitmap LoadEditorBitmap(IGraphics& editor, std::string_view fileName, int frames, bool horizontal, int targetScale) {
  return EditorResourcesOf(editor).LoadBitmap(fileName, frames, horizontal, targetScale);
}

bool LoadEditorFont(IGraphics& editor, std::string_view identifier, std::string_view fileName) {
  return EditorResourcesOf(editor).LoadFont(identifier, fileName);
}

EditorResources& EditorResourcesOf(const IGraphics& editor) {
  EditorRegistry& registry = Editors();
  const std::lock_guard lock(registry.mutex);
  auto& resources = registry.editors[&editor];
  // The resources sit behind a unique_ptr, so the returned reference keeps pointing at the same
  // object until the editor is released.
  if (!resources) resources = std::make_unique<EditorResources>();
  return *resources;
}

const EditorResources* FindEditorResources(const IGraphics& editor) {
  EditorRegistry& registry = Editors();
  const std::lock_guard lock(registry.mutex);
  // Unlike EditorResourcesOf, this lookup never creates resources for the editor.
  const auto it = registry.editors.find(&editor);
  return it == registry.editors.end() ? nullptr : it->second.get();
}

void ReleaseEditorResources(const IGraphics& editor) {
  std::unique_ptr<EditorResources> released;
  EditorRegistry& registry = Editors();
  {
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.editors.find(&editor);
    if (it == registry.editors.end()) return;
    released = std::move(it->second);
    registry.editors.erase(it);
  }
  // Destroyed outside the lock: the last editor's release frees the cache.
}

}  // namespace platform
