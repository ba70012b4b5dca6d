#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/oxlen-snapshot/Compare.h"

// oxlen-snapshot --compare with pictures made here: what two backends may differ by passes, what a fault does
// to a picture does not.

namespace snapshot {
namespace {

constexpr int kSize = 256;

// A grey picture with a light disc about (cx, cy): antialiased (each pixel covered in 16 x 16 samples) or
// aliased (a pixel is in when its centre is), as GDI+ under wine draws shapes.
Image Disc(double cx, double cy, double radius, bool antialiased) {
  Image image{kSize, kSize, std::vector<std::uint8_t>(4 * kSize * kSize)};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double coverage = 0.0;
      const int samples = antialiased ? 16 : 1;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double px = x + (sx + 0.5) / samples;
          const double py = y + (sy + 0.5) / samples;
          if (std::hypot(px - cx, py - cy) <= radius) coverage += 1.0 / (samples * samples);
        }
      }
      const auto level = static_cast<std::uint8_t>(std::lround(100.0 + coverage * 140.0));
      std::uint8_t* pixel = &image.rgba[4 * static_cast<std::size_t>(y * kSize + x)];
      pixel[0] = pixel[1] = pixel[2] = level;
      pixel[3] = 255;
    }
  }
  return image;
}

void Fill(Image& image, int left, int top, int size, std::uint8_t level) {
  for (int y = top; y < top + size; ++y) {
    for (int x = left; x < left + size; ++x) {
      std::fill_n(&image.rgba[4 * static_cast<std::size_t>(y * image.width + x)], 3, level);
    }
  }
}

TEST(SnapshotCompareTest, IdenticalPicturesAreTheSameWithNoDifference) {
  const Image disc = Disc(128.3, 127.6, 30.0, true);
  const Comparison comparison = CompareImages(disc, disc);
  EXPECT_TRUE(comparison.Within({}));
  EXPECT_EQ(comparison.largestDifference, 0);
  EXPECT_EQ(comparison.largestSquare, 0.0);
  EXPECT_EQ(comparison.smallestRatio, 1.0);  // no tile differs enough to be tried
}

TEST(SnapshotCompareTest, AnAliasedShapeMatchesItsAntialiasedSelf) {
  for (const double radius : {30.0, 20.4, 11.7}) {
    SCOPED_TRACE(radius);
    const Image smooth = Disc(128.3, 127.6, radius, true);
    const Comparison comparison = CompareImages(smooth, Disc(128.3, 127.6, radius, false));
    EXPECT_TRUE(comparison.Within({})) << Describe(comparison);
    EXPECT_GT(comparison.largestDifference, 60);  // edge pixels do differ, by up to half the contrast
  }
}

TEST(SnapshotCompareTest, AShapeMovedByOnePixelIsDifferent) {
  const Image smooth = Disc(128.3, 127.6, 30.0, true);
  for (const auto& [dx, dy] : {std::pair{1.0, 0.0}, std::pair{0.0, -1.0}, std::pair{1.0, 1.0}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    const Comparison comparison = CompareImages(smooth, Disc(128.3 + dx, 127.6 + dy, 30.0, false));
    EXPECT_FALSE(comparison.Within({})) << Describe(comparison);
    EXPECT_LT(comparison.smallestRatio, Tolerance{}.movedRatio);
  }
}

TEST(SnapshotCompareTest, AMissingPartIsDifferentAndMarkedRed) {
  const Image expected = Disc(128.3, 127.6, 30.0, true);
  Image actual = Disc(128.3, 127.6, 30.0, false);
  Fill(actual, 120, 120, 14, 100);  // a 14 x 14 hole in the disc
  const Comparison comparison = CompareImages(expected, actual);
  EXPECT_FALSE(comparison.Within({})) << Describe(comparison);
  EXPECT_NEAR(comparison.largestSquare, 140.0, 1.0);
  const auto red = [&](int x, int y) {
    const std::uint8_t* pixel = &comparison.difference[3 * static_cast<std::size_t>(y * kSize + x)];
    return pixel[0] == 255 && pixel[1] < 255;
  };
  EXPECT_TRUE(red(127, 127));
  EXPECT_FALSE(red(5, 5));

  const auto path = std::filesystem::temp_directory_path() / ("compare-test-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(WriteDifferencePng(comparison, expected, path.string()));
  std::string error;
  const auto written = ReadPng(path.string(), error);
  std::filesystem::remove(path);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(written->width, kSize);
  EXPECT_EQ(written->rgba[4 * (127 * kSize + 127)], 255);
}

TEST(SnapshotCompareTest, ManyPixelsDifferingByMuchAreDifferentEvenWhenTheyCancel) {
  const Image expected = Disc(128.3, 127.6, 30.0, true);
  Image actual = expected;
  // Every other pixel of a band a fifth of the picture high, up and down by 80 levels by turns: no square's
  // mean and no move explains it, but a tenth of the pixels differ by more than 64.
  for (int y = 0; y < kSize / 5; ++y) {
    for (int x = 0; x < kSize; x += 2) {
      std::uint8_t* pixel = &actual.rgba[4 * static_cast<std::size_t>(y * kSize + x)];
      const int level = pixel[0] + ((x / 2 + y) % 2 == 0 ? 80 : -80);
      std::fill_n(pixel, 3, static_cast<std::uint8_t>(std::clamp(level, 0, 255)));
    }
  }
  const Comparison comparison = CompareImages(expected, actual);
  EXPECT_FALSE(comparison.Within({})) << Describe(comparison);
  EXPECT_GT(comparison.differingShare, 0.04);
}

TEST(SnapshotCompareTest, PicturesOfDifferentSizesAreDifferent) {
  Image smaller = Disc(128.3, 127.6, 30.0, true);
  smaller.height -= 1;
  smaller.rgba.resize(4 * static_cast<std::size_t>(smaller.width * smaller.height));
  const Comparison comparison = CompareImages(Disc(128.3, 127.6, 30.0, true), smaller);
  EXPECT_FALSE(comparison.sameSize);
  EXPECT_FALSE(comparison.Within({}));
  EXPECT_EQ(Describe(comparison), "the pictures differ in size");
}

TEST(SnapshotCompareTest, AFileThatIsNoPngIsNotRead) {
  std::string error;
  EXPECT_FALSE(ReadPng("/nonexistent/picture.png", error));
  EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos);
}

}  // namespace
}  // namespace snapshot
