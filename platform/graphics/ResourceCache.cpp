/*
 * Implements the process-wide picture and font cache and one editor's share of it. Pictures are
 * decoded from embedded PNG or JPEG resources into premultiplied 32-bit pixels and stored under
 * increasing ids, while fonts wrap the embedded bytes and make their backend face on first use.
 * Each Lease counts one open editor, and the last release empties the cache, after which earlier
 * ids find nothing. EditorResources turns file names into resource names, loads through its lease,
 * and keeps the editor's fonts by identifier and its scaled frames of a single scale.
 */
#include "platform/graphics/ResourceCache.h"

#include <climits>

#include "platform/graphics/Resources.h"

// The decoder's functions stay private to this file, so that another copy of it in the host's process cannot
// clash with ours.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace platform {

std::shared_ptr<Picture> Picture::Decode(std::span<const unsigned char> file) {
  // Empty input is refused, and so is a size that would not fit the int length the decoder takes.
  if (file.empty() || file.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  int width = 0;
  int height = 0;
  int channels = 0;
  // Asking for 4 channels makes the decoder return RGBA bytes whatever the file holds; channels
  // receives the file's own count and is not used.
  stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
  if (rgba == nullptr) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  picture->pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t a = rgba[4 * i + 3];
    // Each colour is scaled by alpha with rounding: red 200 at alpha 128 gives (25600 + 127) / 255
    // = 100.
    const auto premultiplied = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    picture->pixels[i] = (a << 24) | (premultiplied(rgba[4 * i]) << 16) | (premultiplied(rgba[4 * i + 1]) << 8) |
                         premultiplied(rgba[4 * i + 2]);
  }
  stbi_image_free(rgba);
  return picture;
}

std::shared_ptr<void> FontData::BackendFace(
    const std::function<std::shared_ptr<void>(std::span<const unsigned char>)>& make) const {
  // make runs under the font's own lock, so threads asking at the same time get one face, made
  // once.
  const std::lock_guard lock(faceMutex_);
  if (!face_) face_ = make(bytes_);
  return face_;
}

ResourceCache& ResourceCache::Shared() {
  static ResourceCache cache;
  return cache;
}

void ResourceCache::Acquire() {
  const std::lock_guard lock(mutex_);
  ++leases_;
}

void ResourceCache::Release() {
  // Freed outside the lock: a font's backend face may take locks of its own when it goes.
  std::map<int, std::shared_ptr<const Picture>> pictures;
  std::map<std::string, std::shared_ptr<const FontData>> fonts;
  {
    const std::lock_guard lock(mutex_);
    // Only the last release empties the cache, and the count is set to zero so that the next
    // Acquire starts from one.
    if (--leases_ > 0) return;
    leases_ = 0;
    // The maps' contents go to the locals and are destroyed after the lock is left; pictureIds_ is
    // cleared too, so earlier ids resolve to nothing, while nextPictureId_ keeps counting.
    pictures.swap(pictures_);
    fonts.swap(fonts_);
    pictureIds_.clear();
  }
}

ResourceCache::LoadedPicture ResourceCache::LoadPicture(const std::string& name, const std::string& type) {
  const std::string key = name + "/" + type;
  {
    const std::lock_guard lock(mutex_);
    const auto known = pictureIds_.find(key);
    if (known != pictureIds_.end()) return {known->second, pictures_.at(known->second)};
  }
  // Lookup and decoding run outside the lock, so other threads can use the cache while a large
  // picture decodes.
  const EmbeddedResource* resource = FindEmbeddedResource(name, type);
  if (resource == nullptr) return {};
  std::shared_ptr<const Picture> picture = Picture::Decode({resource->data, resource->size});
  if (!picture) return {};
  const std::lock_guard lock(mutex_);
  // Another thread may have decoded it meanwhile; the first one kept wins.
  const auto [it, inserted] = pictureIds_.emplace(key, nextPictureId_);
  // When another thread kept the key first, this decode is dropped and both callers get the same
  // id and picture.
  if (inserted) pictures_[nextPictureId_++] = picture;
  return {it->second, pictures_.at(it->second)};
}

std::shared_ptr<const Picture> ResourceCache::PictureById(int id) const {
  const std::lock_guard lock(mutex_);
  const auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : it->second;
}

std::shared_ptr<const FontData> ResourceCache::LoadFont(const std::string& name) {
  const std::lock_guard lock(mutex_);
  // operator[] inserts an empty slot, which a missing resource erases again so that FontCount does
  // not count it.
  auto& font = fonts_[name];
  if (!font) {
    const EmbeddedResource* resource = FindEmbeddedResource(name, "TTF");
    if (resource == nullptr) {
      fonts_.erase(name);
      return nullptr;
    }
    // The span refers to the embedded bytes of the resource without owning them.
    font = std::make_shared<FontData>(name, std::span<const unsigned char>(resource->data, resource->size));
  }
  return font;
}

int ResourceCache::OpenEditorCount() const {
  const std::lock_guard lock(mutex_);
  return leases_;
}

std::size_t ResourceCache::PictureCount() const {
  const std::lock_guard lock(mutex_);
  return pictures_.size();
}

std::size_t ResourceCache::FontCount() const {
  const std::lock_guard lock(mutex_);
  return fonts_.size();
}

IBitmap EditorResources::LoadBitmap(std::string_view fileName, int frames, bool horizontal, int targetScale) {
  if (frames < 1 || targetScale < 1) return {};
  ResourceCache& cache = lease_.Cache();
  const std::string type = ResourceType(fileName);
  int scale = targetScale;
  ResourceCache::LoadedPicture loaded = cache.LoadPicture(PictureResourceName(fileName, targetScale), type);
  // When the scaled variant is missing, the plain file is loaded and treated as scale 1.
  if (!loaded.picture && targetScale != 1) {
    scale = 1;
    loaded = cache.LoadPicture(ResourceName(fileName), type);
  }
  if (!loaded.picture) return {};
  // The layout size is the pixel size over the scale, and a frame that size over the frame count, both in whole
  // units; drawing takes a frame's pixels from the picture divided in the same direction.
  const int layoutWidth = loaded.picture->width / scale;
  const int layoutHeight = loaded.picture->height / scale;
  IBitmap bitmap;
  bitmap.id = loaded.id;
  bitmap.width = static_cast<float>(horizontal ? layoutWidth / frames : layoutWidth);
  bitmap.height = static_cast<float>(horizontal ? layoutHeight : layoutHeight / frames);
  bitmap.frames = frames;
  bitmap.framesHorizontal = horizontal;
  bitmap.scale = scale;
  return bitmap;
}

bool EditorResources::LoadFont(std::string_view identifier, std::string_view fileName) {
  std::shared_ptr<const FontData> font = lease_.Cache().LoadFont(ResourceName(fileName));
  if (!font) return false;
  // Loading again under the same identifier replaces the earlier font.
  fonts_.insert_or_assign(std::string(identifier), std::move(font));
  return true;
}

std::shared_ptr<const FontData> EditorResources::Font(std::string_view identifier) const {
  auto it = fonts_.find(identifier);
  // The std::less<> comparator lets a string_view search without making a string; an unknown
  // identifier falls back to the default font.
  if (it == fonts_.end()) it = fonts_.find(kDefaultFontId);
  return it == fonts_.end() ? nullptr : it->second;
}

const ScaledFrame* EditorResources::FindScaledFrame(const ScaledFrameKey& key) const {
  // Frames kept at another scale are treated as absent.
  if (key.scale != scaledFramesScale_) return nullptr;
  const auto it = scaledFrames_.find(key);
  return it == scaledFrames_.end() ? nullptr : it->second.get();
}

const ScaledFrame* EditorResources::KeepScaledFrame(const ScaledFrameKey& key, std::unique_ptr<ScaledFrame> frame) const {
  // A frame at a new scale drops every frame of the old scale before it is kept.
  if (key.scale != scaledFramesScale_) {
    scaledFrames_.clear();
    scaledFramesScale_ = key.scale;
  }
  auto& kept = scaledFrames_[key];
  // A frame already kept under the same key is replaced and freed.
  kept = std::move(frame);
  return kept.get();
}

void FindOpaqueBlock(ScaledFrame& frame, const std::uint32_t* first, int width, int height, int stride) {
  const auto opaque = [&](int left, int top, int right, int bottom) {
    // ANDing every pixel into a word holding only the alpha bits leaves 0xFF000000 only when each
    // alpha is 255; an empty range counts as opaque.
    std::uint32_t alpha = 0xFF000000u;
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* row = first + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = left; x < right; ++x) alpha &= row[x];
    }
    return alpha == 0xFF000000u;
  };
  frame.opaqueWidth = 0;
  frame.opaqueHeight = 0;
  // The frame without its last column and row must be opaque, or the block is empty.
  if (width < 1 || height < 1 || !opaque(0, 0, width - 1, height - 1)) return;
  const bool lastColumn = opaque(width - 1, 0, width, height - 1);
  const bool lastRow = opaque(0, height - 1, width - 1, height);
  frame.opaqueWidth = lastColumn ? width : width - 1;
  // When the last column is in the block, the last row joins only if the bottom-right pixel is
  // opaque too; otherwise that pixel lies outside the block.
  frame.opaqueHeight = lastRow && (!lastColumn || opaque(width - 1, height - 1, width, height)) ? height : height - 1;
}

}  // namespace platform
