/*
 * Tests the resource layer from name derivation to shared decoding. File names become capitalised
 * resource names, with an @NX suffix for pictures, and their extensions become types;
 * FindEmbeddedResource matches both without regard to case. Picture::Decode turns PNG or JPEG
 * bytes into premultiplied ARGB words, and EditorResources hands out bitmaps and fonts whose
 * decoded data lives in the process-wide ResourceCache. That cache counts open editors and drops
 * its pictures and fonts when the last one closes, so the fixture checks that no editor is open
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"

// The test resources (tests/platform/graphics/CMakeLists.txt): FRAMES@2X.PNG, HALF.PNG, PHOTO@2X.JPG,
// DEJAVUSERIF.TTF and DEJAVUSANSMONO.TTF.

namespace platform {
namespace {

// Alpha goes in the top byte, matching the words At returns; for example, Argb(255, 255, 0, 0) is
// 0xFFFF0000.
constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A missing resource gives an empty span rather than a null dereference, so Decode returns null
// and the test's ASSERT on the result reports it.
std::span<const unsigned char> Bytes(const EmbeddedResource* resource) {
  return resource == nullptr ? std::span<const unsigned char>() : std::span(resource->data, resource->size);
}

TEST(ResourceNameTest, NamesAreTheFileNamesInCapitalsAndTypesTheirExtensions) {
  struct Case {
    const char* file;
    const char* atScale2;
    const char* plain;
    const char* type;
  };
  for (const Case& c : {Case{"Bypass.png", "BYPASS@2X.PNG", "BYPASS.PNG", "PNG"},
                        Case{"background.jpg", "BACKGROUND@2X.JPG", "BACKGROUND.JPG", "JPG"},
                        Case{"MiniFlipperVertAnim.png", "MINIFLIPPERVERTANIM@2X.PNG", "MINIFLIPPERVERTANIM.PNG", "PNG"},
                        Case{"RobotoMono-Bold.ttf", "ROBOTOMONO-BOLD@2X.TTF", "ROBOTOMONO-BOLD.TTF", "TTF"},
                        Case{"noextension", "NOEXTENSION@2X", "NOEXTENSION", ""}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(PictureResourceName(c.file, 2), c.atScale2);
    EXPECT_EQ(ResourceName(c.file), c.plain);
    EXPECT_EQ(ResourceType(c.file), c.type);
  }
  // Scale 1 still gets its suffix; only ResourceName gives the name without one.
  EXPECT_EQ(PictureResourceName("Trim.png", 1), "TRIM@1X.PNG");
}

TEST(EmbeddedResourceTest, FoundByItsCapitalisedNameAndType) {
  const EmbeddedResource* frames = FindEmbeddedResource("FRAMES@2X.PNG", "PNG");
  ASSERT_NE(frames, nullptr);
  EXPECT_STREQ(frames->name, "FRAMES@2X.PNG");
  EXPECT_STREQ(frames->type, "PNG");
  ASSERT_EQ(frames->size, 128u);  // the bytes written in the CMake file
  // The first eight bytes are the PNG file signature.
  EXPECT_EQ(std::memcmp(frames->data, "\x89PNG\r\n\x1a\n", 8), 0);
  // Looked up as the Windows resource lookup does, without regard to case.
  EXPECT_EQ(FindEmbeddedResource("Frames@2x.png", "png"), frames);

  const EmbeddedResource* font = FindEmbeddedResource("DEJAVUSERIF.TTF", "TTF");
  ASSERT_NE(font, nullptr);
  ASSERT_GT(font->size, 4u);
  EXPECT_EQ(std::memcmp(font->data, "\x00\x01\x00\x00", 4), 0);  // a TrueType file

  // Name and type must both match, and the @2X suffix and the extension are part of the name, so
  // each near miss below finds nothing.
  EXPECT_EQ(FindEmbeddedResource("FRAMES@2X.PNG", "JPG"), nullptr);
  EXPECT_EQ(FindEmbeddedResource("FRAMES.PNG", "PNG"), nullptr);
  EXPECT_EQ(FindEmbeddedResource("FRAMES@2X", "PNG"), nullptr);
  EXPECT_EQ(FindEmbeddedResource("", ""), nullptr);
}

TEST(PictureDecodeTest, PngPixelsArePremultipliedArgbWordsFromTheTop) {
  const auto frames = Picture::Decode(Bytes(FindEmbeddedResource("FRAMES@2X.PNG", "PNG")));
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->width, 16);
  EXPECT_EQ(frames->height, 32);
  // At(x, y) counts rows from the top; the 16 x 32 picture holds two stacked 16 x 16 frames, so
  // rows 16 to 31 are frame 1.
  EXPECT_EQ(frames->At(0, 0), Argb(255, 255, 255, 255));  // frame 0's corner
  EXPECT_EQ(frames->At(4, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(frames->At(15, 15), Argb(255, 255, 0, 0));
  EXPECT_EQ(frames->At(3, 19), Argb(255, 0, 255, 0));  // frame 1's corner
  EXPECT_EQ(frames->At(15, 31), Argb(255, 0, 0, 255));

  // (200, 100, 50) at alpha 128: each colour times 128 / 255, rounded.
  const auto half = Picture::Decode(Bytes(FindEmbeddedResource("HALF.PNG", "PNG")));
  ASSERT_NE(half, nullptr);
  // 200, 100 and 50 times 128 / 255 give 100.4, 50.2 and 25.1, which round to 100, 50 and 25.
  EXPECT_EQ(half->At(1, 1), Argb(128, 100, 50, 25));
}

TEST(PictureDecodeTest, JpegDecodesAndGarbageDoesNot) {
  const auto photo = Picture::Decode(Bytes(FindEmbeddedResource("PHOTO@2X.JPG", "JPG")));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->width, 16);
  EXPECT_EQ(photo->height, 8);
  const std::uint32_t pixel = photo->At(5, 5);
  EXPECT_EQ(pixel >> 24, 255u);
  // JPEG is lossy, so each colour channel is allowed to be up to 2 away from 128.
  for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), 128, 2);

  // A real signature followed by junk must still fail, so decoding depends on more than the first
  // bytes.
  const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
  EXPECT_EQ(Picture::Decode(garbage), nullptr);
  EXPECT_EQ(Picture::Decode({}), nullptr);
  // A font is no picture.
  EXPECT_EQ(Picture::Decode(Bytes(FindEmbeddedResource("DEJAVUSERIF.TTF", "TTF"))), nullptr);
}

class EditorResourcesTest : public ::testing::Test {
 protected:
  // Because the cache is shared across the process, an editor left open by an earlier test would
  // throw off the counts checked here.
  void SetUp() override { ASSERT_EQ(ResourceCache::Shared().OpenEditorCount(), 0); }
  void TearDown() override { EXPECT_EQ(ResourceCache::Shared().OpenEditorCount(), 0); }
};

TEST_F(EditorResourcesTest, ABitmapIsOneFrameInLayoutUnits) {
  EditorResources resources;
  const IBitmap vertical = resources.LoadBitmap("Frames.png", 2, false, 2);
  ASSERT_TRUE(vertical.Valid());
  EXPECT_FLOAT_EQ(vertical.width, 8.0f);
  EXPECT_FLOAT_EQ(vertical.height, 8.0f);
  EXPECT_EQ(vertical.frames, 2);
  EXPECT_FALSE(vertical.framesHorizontal);
  EXPECT_EQ(vertical.scale, 2);

  const IBitmap horizontal = resources.LoadBitmap("Frames.png", 2, true, 2);
  // The frame count and direction live only in the IBitmap; dividing 8 units across two frames
  // gives 4 wide while the height stays at 16.
  EXPECT_EQ(horizontal.id, vertical.id);  // one picture, two ways of dividing it
  EXPECT_FLOAT_EQ(horizontal.width, 4.0f);
  EXPECT_FLOAT_EQ(horizontal.height, 16.0f);
  EXPECT_TRUE(horizontal.framesHorizontal);

  // Whole units: the layout size (16 x 32 pixels at scale 2: 8 x 16) divided by the frame count.
  EXPECT_FLOAT_EQ(resources.LoadBitmap("Frames.png", 3, false, 2).height, 5.0f);  // 16 / 3
  EXPECT_FLOAT_EQ(resources.LoadBitmap("Frames.png", 3, true, 2).width, 2.0f);    // 8 / 3, not 16 / 3 pixels

  const IBitmap photo = resources.LoadBitmap("Photo.jpg", 1, false, 2);
  ASSERT_TRUE(photo.Valid());
  EXPECT_FLOAT_EQ(photo.width, 8.0f);
  EXPECT_FLOAT_EQ(photo.height, 4.0f);
}

TEST_F(EditorResourcesTest, APictureWithoutTheTargetScaleIsTakenUnderItsPlainNameAtScale1) {
  EditorResources resources;
  const IBitmap half = resources.LoadBitmap("Half.png", 1, false, 2);
  ASSERT_TRUE(half.Valid());
  EXPECT_EQ(half.scale, 1);
  EXPECT_FLOAT_EQ(half.width, 2.0f);

  EXPECT_FALSE(resources.LoadBitmap("Missing.png", 1, false, 2).Valid());
  EXPECT_FALSE(resources.LoadBitmap("Frames.jpg", 1, false, 2).Valid());  // the type is part of the name
  // A frame count of zero is refused rather than divided by.
  EXPECT_FALSE(resources.LoadBitmap("Frames.png", 0, false, 2).Valid());
  // The one cached picture is HALF.PNG; the missing name, the wrong type and the zero-frame load
  // leave nothing behind.
  EXPECT_EQ(ResourceCache::Shared().PictureCount(), 1u);  // failures keep nothing
}

TEST_F(EditorResourcesTest, TwoEditorsShareOneDecodedPictureUntilBothClose) {
  ResourceCache& cache = ResourceCache::Shared();
  auto first = std::make_unique<EditorResources>();
  auto second = std::make_unique<EditorResources>();
  EXPECT_EQ(cache.OpenEditorCount(), 2);
  const IBitmap a = first->LoadBitmap("Frames.png", 2, false, 2);
  const IBitmap b = second->LoadBitmap("Frames.png", 2, false, 2);
  ASSERT_TRUE(a.Valid());
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(cache.PictureCount(), 1u);
  // A weak pointer lets the test watch the picture without keeping it alive.
  const std::weak_ptr<const Picture> picture = cache.PictureById(a.id);
  ASSERT_FALSE(picture.expired());

  ASSERT_TRUE(first->LoadFont("Serif", "DejaVuSerif.ttf"));
  ASSERT_TRUE(second->LoadFont("Text", "DejaVuSerif.ttf"));
  // The same file registered under different identifiers in two editors resolves to a single
  // cached FontData.
  EXPECT_EQ(first->Font("Serif"), second->Font("Text"));
  EXPECT_EQ(cache.FontCount(), 1u);
  const std::weak_ptr<const FontData> font = first->Font("Serif");

  first.reset();
  EXPECT_EQ(cache.OpenEditorCount(), 1);
  EXPECT_FALSE(picture.expired());
  EXPECT_FALSE(font.expired());
  // While one editor is still open, the cache keeps both the picture and the font, and the id
  // still resolves.
  EXPECT_EQ(cache.PictureById(a.id), picture.lock());

  second.reset();
  EXPECT_EQ(cache.OpenEditorCount(), 0);
  // Closing the last editor frees everything; only the test's weak pointers remained, and they
  // have expired.
  EXPECT_TRUE(picture.expired());
  EXPECT_TRUE(font.expired());
  EXPECT_EQ(cache.PictureCount(), 0u);
  EXPECT_EQ(cache.FontCount(), 0u);
  EXPECT_EQ(cache.PictureById(a.id), nullptr);

  // Decoded anew for the next editor, under a new id, so a bitmap kept from before cannot show another picture.
  EditorResources third;
  const IBitmap c = third.LoadBitmap("Frames.png", 2, false, 2);
  ASSERT_TRUE(c.Valid());
  EXPECT_NE(c.id, a.id);
}

TEST_F(EditorResourcesTest, FontsByIdentifierWithTheDefaultFontForOthers) {
  EditorResources resources;
  EXPECT_FALSE(resources.LoadFont("Serif", "Missing.ttf"));
  // Only TTF resources count as fonts, so an embedded PNG is refused.
  EXPECT_FALSE(resources.LoadFont("Serif", "Frames@2x.png"));  // fonts are of type TTF
  ASSERT_TRUE(resources.LoadFont("Serif", "DejaVuSerif.ttf"));
  // The file name's case does not matter, because it is capitalised into the resource name.
  ASSERT_TRUE(resources.LoadFont("Mono", "dejavusansmono.TTF"));
  ASSERT_NE(resources.Font("Serif"), nullptr);
  EXPECT_EQ(resources.Font("Serif")->ResourceName(), "DEJAVUSERIF.TTF");
  EXPECT_EQ(resources.Font("Mono")->ResourceName(), "DEJAVUSANSMONO.TTF");
  // An unknown identifier gives null while no default font is registered.
  EXPECT_EQ(resources.Font("Lato"), nullptr);

  ASSERT_TRUE(resources.LoadFont(EditorResources::kDefaultFontId, "DejaVuSansMono.ttf"));
  // Once kDefaultFontId is registered, any unknown identifier falls back to it.
  EXPECT_EQ(resources.Font("Lato"), resources.Font("Mono"));
  // A second registration under an identifier replaces the first.
  ASSERT_TRUE(resources.LoadFont("Mono", "DejaVuSerif.ttf"));
  EXPECT_EQ(resources.Font("Mono"), resources.Font("Serif"));
}

TEST_F(EditorResourcesTest, AnEditorsResourcesLiveUntilItReleasesThem) {
  IGraphics editor(100, 50);
  EXPECT_EQ(FindEditorResources(editor), nullptr);
  // The first load for an editor creates its EditorResources, and leaving out the scale uses
  // kDefaultTargetScale.
  const IBitmap bitmap = LoadEditorBitmap(editor, "Frames.png", 2);
  EXPECT_TRUE(bitmap.Valid());
  EXPECT_EQ(bitmap.scale, kDefaultTargetScale);
  EXPECT_TRUE(LoadEditorFont(editor, "Serif", "DejaVuSerif.ttf"));
  const EditorResources* resources = FindEditorResources(editor);
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(&EditorResourcesOf(editor), resources);
  EXPECT_NE(resources->Font("Serif"), nullptr);
  EXPECT_EQ(ResourceCache::Shared().OpenEditorCount(), 1);

  // This drops the editor's hold on the cache; with no other editor open, the picture behind the
  // bitmap's id is freed.
  ReleaseEditorResources(editor);
  EXPECT_EQ(FindEditorResources(editor), nullptr);
  EXPECT_EQ(ResourceCache::Shared().PictureById(bitmap.id), nullptr);
  ReleaseEditorResources(editor);  // nothing left to release
}

// A frame resampled to a size that ends inside a device pixel has a part-covered last column and row; its block
// of opaque pixels is what lies before them.
TEST(ScaledFrameTest, TheOpaqueBlockLeavesOutAPartCoveredLastColumnAndRow) {
  constexpr std::uint32_t o = 0xFF336699u;  // opaque
  constexpr std::uint32_t h = 0x80102030u;  // half covered
  struct Case {
    const char* name;
    std::vector<std::uint32_t> pixels;  // 3 x 2
    int opaqueWidth;
    int opaqueHeight;
  };
  // Each opaque block starts at the top-left pixel, so a hole there leaves an empty block, and a
  // part-covered corner alone still cuts off the last row.
  const Case cases[] = {
      {"all opaque", {o, o, o, o, o, o}, 3, 2},
      {"last column part covered", {o, o, h, o, o, h}, 2, 2},
      {"last row part covered", {o, o, o, h, h, h}, 3, 1},
      {"both", {o, o, h, h, h, h}, 2, 1},
      {"only the corner", {o, o, o, o, o, h}, 3, 1},
      {"a hole inside", {h, o, o, o, o, o}, 0, 0},
      {"transparent", {0, 0, 0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    ScaledFrame frame;
    frame.picture.width = 3;
    frame.picture.height = 2;
    // The arguments after the pixels are the frame's width, height and row stride, in pixels.
    FindOpaqueBlock(frame, c.pixels.data(), 3, 2, 3);
    EXPECT_EQ(frame.opaqueWidth, c.opaqueWidth) << c.name;
    EXPECT_EQ(frame.opaqueHeight, c.opaqueHeight) << c.name;
    // Opaque holds only when the block covers the whole frame.
    EXPECT_EQ(frame.Opaque(), c.opaqueWidth == 3 && c.opaqueHeight == 2) << c.name;
  }
  // Rows read with their stride: a padded row's extra pixel is not the frame's.
  const std::uint32_t padded[] = {o, o, 0, o, o, 0};
  ScaledFrame frame;
  frame.picture.width = 2;
  frame.picture.height = 2;
  // A width of 2 with a stride of 3 skips the transparent third pixel of each row.
  FindOpaqueBlock(frame, padded, 2, 2, 3);
  EXPECT_TRUE(frame.Opaque());
}

}  // namespace
}  // namespace platform
