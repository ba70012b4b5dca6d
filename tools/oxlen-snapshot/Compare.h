#pragma once

// oxlen-snapshot --compare: whether two snapshots of one editor, drawn by different backends, show the same
// picture. The backends antialias differently (wine's GDI+ does not antialias shapes at all) and rasterise
// glyphs differently, so pixels on edges differ by up to the edge's contrast. But such differences are thin and
// change sign along an edge, and they favour no direction; a real fault moves whole areas of colour one way (a
// missing picture, a wrong turn, another font) or matches better moved by a pixel (a shifted part). So:
//  - few pixels may differ by much,
//  - the signed difference of each channel, averaged over any small square, must stay small, since rounding an
//    edge's coverage up here and down there cancels out there,
//  - no tile that differs at all may match much better moved by one pixel in any direction.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace snapshot {

// Straight RGBA, 8 bits a channel, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads a PNG file; nothing, with a message in error, when it cannot.
std::optional<Image> ReadPng(const std::string& path, std::string& error);

struct Tolerance {
  // A pixel "differs" when a channel differs by more than pixelLevels, and at most differingShare of them may.
  int pixelLevels = 64;
  double differingShare = 0.004;
  // The mean signed difference of each channel over any square of `square` device pixels a side.
  int square = 12;
  double squareLevels = 24.0;
  // Tiles of `tile` device pixels a side, every half tile, whose channels differ by at least tileLevels on
  // average, moved by one pixel in each of the eight directions: the error moved over the error in place must
  // not fall below movedRatio.
  int tile = 16;
  double tileLevels = 3.0;
  double movedRatio = 0.25;
};

struct Comparison {
  bool sameSize = false;
  int largestDifference = 0;    // of any channel of any pixel, 0 to 255
  double differingShare = 0.0;  // of pixels differing by more than Tolerance::pixelLevels
  double largestSquare = 0.0;   // the largest mean difference over a square, and that square's top-left pixel
  int squareX = 0;
  int squareY = 0;
  double smallestRatio = 1.0;  // the smallest error moved over error in place, and that tile's top-left pixel
  int tileX = 0;
  int tileY = 0;
  // RGB: grey = twice the difference of each pixel up to 200, red over failing squares and tiles
  std::vector<std::uint8_t> difference;

  bool Within(const Tolerance& tolerance) const {
    return sameSize && differingShare <= tolerance.differingShare && largestSquare <= tolerance.squareLevels &&
           smallestRatio >= tolerance.movedRatio;
  }
};

Comparison CompareImages(const Image& expected, const Image& actual, const Tolerance& tolerance = {});

// One line of the figures against the tolerance.
std::string Describe(const Comparison& comparison, const Tolerance& tolerance = {});

// The comparison's difference picture as a PNG file; false when it cannot be written.
bool WriteDifferencePng(const Comparison& comparison, const Image& like, const std::string& path);

}  // namespace snapshot
