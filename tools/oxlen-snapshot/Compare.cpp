/*
 * Reads PNG files into RGBA images and decides whether two same-sized images show one picture by
 * three measures. The measures are how many pixels differ strongly, the mean signed difference of
 * each channel over sliding squares, and whether differing tiles match much better when shifted by
 * one pixel. CompareImages fills a Comparison with these figures and an RGB difference picture,
 * grey for each pixel's difference and red over failing squares and tiles. Describe and
 * WriteDifferencePng only read a Comparison, so they come after CompareImages.
 */
#include "tools/oxlen-snapshot/Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Private copies of the decoder and the encoder: the platform keeps its decoder to itself. The compilers'
// flow analysis finds paths in them that the warnings flag and they never take.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace snapshot {

std::optional<Image> ReadPng(const std::string& path, std::string& error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // Asking for 4 channels makes the decoder return RGBA whatever the file holds; `channels` gets
  // the file's own count, which is not used.
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    error = "cannot read " + path + ": " + stbi_failure_reason();
    return std::nullopt;
  }
  Image image;
  image.width = width;
  image.height = height;
  // The decoder's buffer is copied, width times height times 4 bytes, and then freed.
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return image;
}

namespace {

// Sums over the rectangle from the origin, one row and column larger than the image, for the sum over any
// rectangle in four look-ups.
class AreaSums {
 public:
  // The extra zero row and column let Add and Square read the entry left of and above any pixel
  // without bounds checks; a 2 x 2 image gets a 3 x 3 table.
  AreaSums(int width, int height)
      : stride_(static_cast<std::size_t>(width) + 1), sums_(stride_ * (static_cast<std::size_t>(height) + 1), 0) {}

  // In row order, every pixel once.
  void Add(int x, int y, long long value) {
    const std::size_t at = (static_cast<std::size_t>(y) + 1) * stride_ + static_cast<std::size_t>(x) + 1;
    // Each entry is this value plus the sums to its left and above, less their overlap, so the
    // left and upper neighbours must already be filled. With every value 1, pixel (1,1) gets 1 + 2
    // + 2 - 1 = 4.
    sums_[at] = value + sums_[at - 1] + sums_[at - stride_] - sums_[at - stride_ - 1];
  }

  // Over the square of `side` pixels from (x, y), which lies inside the image.
  long long Square(int x, int y, int side) const {
    // Entry `top` holds the sum of the pixels above and left of (x, y), exclusive. For side 2 at
    // (0,0) with every value 1, the result is 4 - 2 - 2 + 0 = 4.
    const std::size_t top = static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x);
    const std::size_t bottom = top + static_cast<std::size_t>(side) * stride_;
    const auto right = static_cast<std::size_t>(side);
    return sums_[bottom + right] - sums_[bottom] - sums_[top + right] + sums_[top];
  }

 private:
  std::size_t stride_;
  std::vector<long long> sums_;
};

// Only the red byte of each RGB pixel is set; green and blue keep their grey, and overlapping
// marks simply set it again.
void MarkRed(std::vector<std::uint8_t>& difference, int width, int x, int y, int side) {
  for (int row = y; row < y + side; ++row) {
    for (int column = x; column < x + side; ++column) {
      difference[3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + column)] = 255;
    }
  }
}

}  // namespace

Comparison CompareImages(const Image& expected, const Image& actual, const Tolerance& tolerance) {
  Comparison result;
  // Sizes must match and the buffers must hold exactly 4 bytes a pixel. An empty expected image
  // fails this check, so the later division by the pixel count never divides by zero.
  result.sameSize = expected.width > 0 && expected.height > 0 && actual.width == expected.width &&
                    actual.height == expected.height && actual.rgba.size() == expected.rgba.size() &&
                    expected.rgba.size() == 4 * static_cast<std::size_t>(expected.width) * expected.height;
  // A failed size check returns the default figures and an empty difference picture.
  if (!result.sameSize) return result;
  const int width = expected.width;
  const int height = expected.height;
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The byte is widened to int so that subtracting two channels can give a negative value.
  const auto channel = [&](const Image& image, int x, int y, int c) {
    return int{image.rgba[4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) + c]};
  };

  // Per pixel the largest channel difference, per channel the sums of the signed differences.
  std::vector<AreaSums> channels(4, AreaSums(width, height));
  // Three bytes a pixel, so MarkRed's index 3 * pixel addresses a pixel's red byte.
  result.difference.assign(pixels * 3, 0);
  std::size_t differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int largest = 0;
      for (int c = 0; c < 4; ++c) {
        const int signedDifference = channel(actual, x, y, c) - channel(expected, x, y, c);
        largest = std::max(largest, std::abs(signedDifference));
        channels[static_cast<std::size_t>(c)].Add(x, y, signedDifference);
      }
      result.largestDifference = std::max(result.largestDifference, largest);
      if (largest > tolerance.pixelLevels) ++differing;
      // Twice the largest channel difference, capped at 200: a difference of 30 gives 60, and 100
      // or more gives 200.
      const auto grey = static_cast<std::uint8_t>(std::min(200, 2 * largest));
      const std::size_t pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
      std::fill_n(result.difference.begin() + static_cast<std::ptrdiff_t>(3 * pixel), 3, grey);
    }
  }
  result.differingShare = static_cast<double>(differing) / static_cast<double>(pixels);

  // The side is clamped so that at least one square fits inside the image.
  const int square = std::clamp(tolerance.square, 1, std::min(width, height));
  const double area = static_cast<double>(square) * square;
  for (int y = 0; y + square <= height; ++y) {
    for (int x = 0; x + square <= width; ++x) {
      double mean = 0.0;
      for (const AreaSums& sums : channels) {
        // Signed sums let opposite edge errors cancel, and the worst channel counts. A red sum of
        // 3600 over 144 pixels gives 25, above the default 24.
        mean = std::max(mean, std::abs(static_cast<double>(sums.Square(x, y, square))) / area);
      }
      // The strict comparison keeps the first square in row order among equal maxima.
      if (mean > result.largestSquare) {
        result.largestSquare = mean;
        result.squareX = x;
        result.squareY = y;
      }
      if (mean > tolerance.squareLevels) MarkRed(result.difference, width, x, y, square);
    }
  }

  // Tiles a pixel in from every edge, so that each can be moved.
  const int tile = std::max(tolerance.tile, 2);
  // Sums the absolute differences over all four channels of a tile, with the actual image read
  // shifted by (dx, dy) against the expected image in place.
  const auto error = [&](int x, int y, int dx, int dy) {
    long long sum = 0;
    for (int row = y; row < y + tile; ++row) {
      for (int column = x; column < x + tile; ++column) {
        for (int c = 0; c < 4; ++c) {
          sum += std::abs(channel(actual, column + dx, row + dy, c) - channel(expected, column, row, c));
        }
      }
    }
    return static_cast<double>(sum);
  };
  // Tiles start one pixel in and leave one pixel spare at the far edge, so shifts of -1 and +1
  // stay inside. The step is at least 1 because tile is at least 2; for tile 16 the tiles start at
  // 1, 9, 17 and so on.
  for (int y = 1; y + tile + 1 <= height; y += tile / 2) {
    for (int x = 1; x + tile + 1 <= width; x += tile / 2) {
      const double inPlace = error(x, y, 0, 0);
      // Tiles whose mean difference per channel sample is below tileLevels are skipped. The
      // default threshold is 3 * 4 * 256 = 3072.
      if (inPlace < tolerance.tileLevels * 4.0 * tile * tile) continue;
      double moved = inPlace;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx != 0 || dy != 0) moved = std::min(moved, error(x, y, dx, dy));
        }
      }
      // Below 1 when some shift matches better. For example, 800 moved over 4000 in place gives
      // 0.2, below the default 0.25.
      const double ratio = moved / inPlace;
      if (ratio < result.smallestRatio) {
        result.smallestRatio = ratio;
        result.tileX = x;
        result.tileY = y;
      }
      if (ratio < tolerance.movedRatio) MarkRed(result.difference, width, x, y, tile);
    }
  }
  return result;
}

std::string Describe(const Comparison& comparison, const Tolerance& tolerance) {
  if (!comparison.sameSize) return "the pictures differ in size";
  char line[480];
  std::snprintf(line, sizeof line,
                "largest difference %d; %.3f%% of the pixels differ by more than %d (at most %.3f%%); largest mean "
                "difference over %d x %d pixels %.1f (at most %.1f) at %d,%d; smallest error moved by a pixel over "
                "error in place %.3f (at least %.3f) at %d,%d",
                comparison.largestDifference, 100.0 * comparison.differingShare, tolerance.pixelLevels,
                100.0 * tolerance.differingShare, tolerance.square, tolerance.square, comparison.largestSquare,
                tolerance.squareLevels, comparison.squareX, comparison.squareY, comparison.smallestRatio,
                tolerance.movedRatio, comparison.tileX, comparison.tileY);
  return line;
}

bool WriteDifferencePng(const Comparison& comparison, const Image& like, const std::string& path) {
  if (!comparison.sameSize) return false;
  // The stride and size come from `like`, which must have the compared images' size, because the
  // difference picture was sized from `expected`.
  return stbi_write_png(path.c_str(), like.width, like.height, 3, comparison.difference.data(), like.width * 3) != 0;
}

}  // namespace snapshot
