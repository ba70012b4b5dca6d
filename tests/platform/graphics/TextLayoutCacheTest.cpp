#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/drawing/TextLayoutCache.h"

// The texts a drawing backend keeps laid out: each laid out once per font while it is used, the one unused the
// longest let go when there is no more room.

namespace platform {
namespace {

// Fonts and layouts as numbers; a layout is the count of layouts made when it was made.
class Layouts {
 public:
  // The layout of text in font: its number, or -1 when none could be made.
  int Of(int font, const std::string& text) {
    const int* layout = cache_.Find(font, text, [&](int& made) {
      made = ++made_;
      return !failing_;
    });
    return layout != nullptr ? *layout : -1;
  }
  const int* At(int font, const std::string& text) {
    return cache_.Find(font, text, [](int&) { return false; });
  }
  int Made() const { return made_; }
  void SetFailing(bool failing) { failing_ = failing; }

 private:
  TextLayoutCache<int, int> cache_;
  int made_ = 0;
  bool failing_ = false;
};

constexpr int kCapacity = static_cast<int>(TextLayoutCache<int, int>::kCapacity);

TEST(TextLayoutCacheTest, ATextIsLaidOutOncePerFontWhileItIsUsed) {
  Layouts layouts;
  EXPECT_EQ(layouts.Of(1, "-12.50"), 1);
  EXPECT_EQ(layouts.Of(1, "-12.50"), 1);
  EXPECT_EQ(layouts.Of(2, "-12.50"), 2);  // in another font
  EXPECT_EQ(layouts.Of(1, "-12.5"), 3);
  const int* steady = layouts.At(1, "-12.50");
  ASSERT_NE(steady, nullptr);
  // The cache filled up with other texts, the first one found again at every one of them, as a steady readout is
  // at every frame: it stays, where it was, and the others are laid out once each.
  for (int i = 3; i < kCapacity; ++i) {
    EXPECT_EQ(layouts.Of(3, std::to_string(i)), i + 1);
    EXPECT_EQ(layouts.At(1, "-12.50"), steady);
  }
  EXPECT_EQ(layouts.Made(), kCapacity);
  // Full: a new text takes the place of the one unused the longest, the second font's.
  EXPECT_EQ(layouts.Of(4, "new"), kCapacity + 1);
  EXPECT_EQ(layouts.Of(1, "-12.5"), 3);
  EXPECT_EQ(layouts.Of(2, "-12.50"), kCapacity + 2);  // laid out again; the text 3 goes
  EXPECT_EQ(layouts.Of(3, "3"), kCapacity + 3);
  EXPECT_EQ(layouts.At(1, "-12.50"), steady);
  EXPECT_EQ(*steady, 1);
}

TEST(TextLayoutCacheTest, ALayoutThatCouldNotBeMadeIsNotKept) {
  Layouts layouts;
  layouts.SetFailing(true);
  EXPECT_EQ(layouts.Of(1, "x"), -1);
  layouts.SetFailing(false);
  EXPECT_EQ(layouts.Of(1, "x"), 2);  // tried again
  EXPECT_EQ(layouts.Of(1, "x"), 2);
}

}  // namespace
}  // namespace platform
