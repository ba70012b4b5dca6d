#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"

namespace platform {

// A decoded picture: rows from the top, each pixel one 32-bit word of premultiplied alpha, red, green and blue
// from the most significant byte down (the layout Cairo's ARGB32 and GDI+'s premultiplied ARGB use, so the
// backends draw from it without copying).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // A PNG or JPEG file; null when it cannot be decoded.
  static std::shared_ptr<Picture> Decode(std::span<const unsigned char> file);
};

// Where frame `frame` (kept within the bitmap's frames) of a bitmap lies in its picture, in the picture's pixels;
// empty when the picture is too small to hold one frame.
struct PictureFrame {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width < 1 || height < 1; }
};

inline PictureFrame PictureFrameOf(const Picture& picture, const IBitmap& bitmap, int frame) {
  if (bitmap.frames < 1) return {};
  const int width = bitmap.framesHorizontal ? picture.width / bitmap.frames : picture.width;
  const int height = bitmap.framesHorizontal ? picture.height : picture.height / bitmap.frames;
  if (width < 1 || height < 1) return {};
  frame = std::clamp(frame, 0, bitmap.frames - 1);
  return {bitmap.framesHorizontal ? frame * width : 0, bitmap.framesHorizontal ? 0 : frame * height, width, height};
}

// A TrueType font file in memory, with one slot for what a drawing backend makes of it (its font face), made
// on first use and freed with the font.
class FontData {
 public:
  FontData(std::string resourceName, std::span<const unsigned char> bytes)
      : resourceName_(std::move(resourceName)), bytes_(bytes) {}
  FontData(const FontData&) = delete;
  FontData& operator=(const FontData&) = delete;

  const std::string& ResourceName() const { return resourceName_; }
  std::span<const unsigned char> Bytes() const { return bytes_; }
  // The backend's face for this font: made by make from the bytes the first time, then kept. Any thread.
  std::shared_ptr<void> BackendFace(
      const std::function<std::shared_ptr<void>(std::span<const unsigned char>)>& make) const;

 private:
  std::string resourceName_;
  std::span<const unsigned char> bytes_;
  mutable std::mutex faceMutex_;
  mutable std::shared_ptr<void> face_;
};

// The pictures and fonts of the editors open in the process, shared between them: a picture is decoded once
// and a font file made into a face once, whichever editor asks first. Reference counted by the open editors
// (Lease); when the last one closes, everything is freed. Any thread (the editors of a process normally share
// the host's user-interface thread).
class ResourceCache {
 public:
  // The process's cache.
  static ResourceCache& Shared();

  // Held by each open editor.
  class Lease {
   public:
    explicit Lease(ResourceCache& cache) : cache_(&cache) { cache_->Acquire(); }
    ~Lease() { cache_->Release(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ResourceCache& Cache() const { return *cache_; }

   private:
    ResourceCache* cache_;
  };

  // The picture of the embedded resource (name, type) and the id under which it is kept, decoding it on first
  // use; id -1 and null when the resource is missing or cannot be decoded. Only while a lease is held.
  struct LoadedPicture {
    int id = -1;
    std::shared_ptr<const Picture> picture;
  };
  LoadedPicture LoadPicture(const std::string& name, const std::string& type);
  // The picture kept under id, or null (a bitmap from before the cache was emptied has none). Ids are never
  // reused.
  std::shared_ptr<const Picture> PictureById(int id) const;
  // The embedded font of that resource name (type TTF), or null.
  std::shared_ptr<const FontData> LoadFont(const std::string& name);

  int OpenEditorCount() const;
  std::size_t PictureCount() const;
  std::size_t FontCount() const;

 private:
  void Acquire();
  void Release();

  mutable std::mutex mutex_;
  int leases_ = 0;
  int nextPictureId_ = 0;
  std::map<std::string, int> pictureIds_;  // "NAME/TYPE" -> id
  std::map<int, std::shared_ptr<const Picture>> pictures_;
  std::map<std::string, std::shared_ptr<const FontData>> fonts_;
};

// One frame of a picture as a drawing backend shows it at one device scale and placement within a device pixel:
// resampled once, then copied pixel for pixel at every frame.
struct ScaledFrame {
  // Device pixels, top-left at a whole device pixel; premultiplied as Picture's.
  Picture picture;
  // The block at the top-left whose every pixel has alpha 255: all of the frame, or all but the last column and
  // row when the picture ends inside a device pixel (a drawing within it is a plain copy), or nothing.
  int opaqueWidth = 0;
  int opaqueHeight = 0;
  bool Opaque() const { return opaqueWidth == picture.width && opaqueHeight == picture.height; }
  // What the backend draws from, made from picture on first use and freed with it; and the opaque block alone
  // when the frame is not opaque all over.
  mutable std::shared_ptr<void> backendImage;
  mutable std::shared_ptr<void> backendOpaqueBlock;
};

// Sets the frame's opaque block from its pixels: width x height, rows `stride` pixels apart from first.
void FindOpaqueBlock(ScaledFrame& frame, const std::uint32_t* first, int width, int height, int stride);

struct ScaledFrameKey {
  int pictureId = -1;
  int frames = 1;
  bool framesHorizontal = false;
  int frame = 0;
  float scale = 1.0f;  // device pixels per layout unit
  int phaseX = 0;      // the picture's top-left corner within its device pixel, in 1/kPhaseSteps of a pixel
  int phaseY = 0;
  static constexpr int kPhaseSteps = 256;
  auto operator<=>(const ScaledFrameKey&) const = default;
};

// One editor's share of the cache: it keeps the cache alive while the editor is open and holds the editor's
// fonts by identifier. Editor thread.
class EditorResources {
 public:
  explicit EditorResources(ResourceCache& cache = ResourceCache::Shared()) : lease_(cache) {}

  // See LoadEditorBitmap and LoadEditorFont (Resources.h).
  IBitmap LoadBitmap(std::string_view fileName, int frames, bool horizontal, int targetScale);
  bool LoadFont(std::string_view identifier, std::string_view fileName);

  // The font registered under identifier; when there is none, the default font if registered, else null.
  std::shared_ptr<const FontData> Font(std::string_view identifier) const;

  static constexpr std::string_view kDefaultFontId = "Roboto-Regular";

  // The editor's pictures kept ready at its draw scale: only those of one scale are kept, so that a new scale
  // lets go of the frames of the last. Freed with the editor's resources. Editor thread.
  const ScaledFrame* FindScaledFrame(const ScaledFrameKey& key) const;
  const ScaledFrame* KeepScaledFrame(const ScaledFrameKey& key, std::unique_ptr<ScaledFrame> frame) const;
  std::size_t ScaledFrameCount() const { return scaledFrames_.size(); }

  // What the drawing backend keeps of the texts it lays out for this editor (TextLayoutCache.h): made by make on
  // first use, then kept until the editor's resources go. Editor thread.
  void* BackendTextLayouts(std::shared_ptr<void> (*make)()) const {
    if (!textLayouts_) textLayouts_ = make();
    return textLayouts_.get();
  }

 private:
  ResourceCache::Lease lease_;
  mutable float scaledFramesScale_ = 0.0f;
  mutable std::map<ScaledFrameKey, std::unique_ptr<ScaledFrame>> scaledFrames_;
  std::map<std::string, std::shared_ptr<const FontData>, std::less<>> fonts_;
  // Last, so that it goes first: its layouts may hold the fonts' faces.
  mutable std::shared_ptr<void> textLayouts_;
};

}  // namespace platform
