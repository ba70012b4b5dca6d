/*
 * Checks that every picture and font the product's editor layout names is embedded and loads
 * through EditorResources. Pictures are looked up under their capitalised double-scale names,
 * loaded at target scale 2, and must report one frame's size in layout units. The three fonts are
 * looked up under their plain capitalised names and registered under their identifiers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"

// The product's embedded resources (oxlen_embedded_resources), asked for as the editor's layout asks for them.

namespace platform {
namespace {

TEST(ProductResourceTest, EveryPictureIsFoundByItsFileNameAtScale2WithItsFrameSize) {
  struct Case {
    const char* file;
    int frames;
    bool horizontal;
    float width;  // one frame, layout units
    float height;
  };
  // Sizes are for one frame, so a picture of several frames is taller, or wider when horizontal,
  // than its entry here.
  const Case cases[] = {
      {"background.jpg", 1, false, 899, 500},
      {"Bypass.png", 2, false, 46, 46},
      {"Delta.png", 2, false, 87, 12},
      {"CTRLLINK.png", 2, false, 64, 12},
      {"MiniFlipperVertAnim.png", 2, false, 23, 45},
      {"FlipperTwoAnim.png", 2, true, 40, 28},
      {"Nuppi.png", 1, false, 128, 128},
      {"NuppiOverlay.png", 1, false, 128, 130},
      {"NuppiVarjo.png", 1, false, 116, 116},
      {"Oversampling.png", 5, false, 91, 12},
      {"Trim.png", 1, false, 21, 21},
      {"Power.png", 2, false, 52, 52},
      {"SCF.png", 2, false, 17, 12},
      {"MiniNuppi.png", 1, false, 31, 31},
      {"Save.png", 1, false, 13, 15},
      {"Trash.png", 1, false, 13, 15},
  };
  EditorResources resources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The raw lookup runs first, so a failure shows whether the file is missing from the resources
    // or is there but fails to load.
    EXPECT_NE(FindEmbeddedResource(PictureResourceName(c.file, 2), ResourceType(c.file)), nullptr);
    const IBitmap bitmap = resources.LoadBitmap(c.file, c.frames, c.horizontal, 2);
    ASSERT_TRUE(bitmap.Valid());
    // Scale 2 shows the @2X resource was taken; a picture found only under its plain name would
    // come back at scale 1.
    EXPECT_EQ(bitmap.scale, 2);
    EXPECT_FLOAT_EQ(bitmap.width, c.width);
    EXPECT_FLOAT_EQ(bitmap.height, c.height);
  }
  // Only the double-resolution pictures are embedded.
  EXPECT_EQ(FindEmbeddedResource("BYPASS.PNG", "PNG"), nullptr);
}

TEST(ProductResourceTest, TheThreeFontsAreFoundByTheirFileNames) {
  EditorResources resources;
  // Identifiers and file names differ, as with Roboto-Mono and RobotoMono-Bold.ttf, and only the
  // file name is used for the embedded lookup.
  for (const auto& [identifier, file] : {std::pair{"Roboto-Regular", "Roboto-Regular.ttf"},
                                         {"Roboto-Mono", "RobotoMono-Bold.ttf"},
                                         {"Lato", "Lato-Bold.ttf"}}) {
    SCOPED_TRACE(file);
    EXPECT_NE(FindEmbeddedResource(ResourceName(file), "TTF"), nullptr);
    EXPECT_TRUE(resources.LoadFont(identifier, file));
  }
}

}  // namespace
}  // namespace platform
