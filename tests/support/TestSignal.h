#pragma once

// The input the format and render-tool tests send through a deliverable: material that moves a compressor's
// detector, with a side-chain key that differs from the main channels.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace testsupport {

using Planar = std::vector<std::vector<double>>;

// What the samples are: any double, or floats held in doubles (what an AAX host carries).
enum class Precision { Double, Float };

inline constexpr int kStretchFrames = 3000;  // the length of each loud and of each quiet stretch
inline constexpr double kLoudPeak = 0.9;     // the main channels' loud stretches

// Main channels (the first two) alternate between loud stretches (peak 0.9) and quiet ones (0.1), the loud one
// first; the key channels after them are quiet (0.2) where the main channels are loud and loud (0.95) where they
// are quiet. Channel c is a tone of 220 * (1 + c / 2) Hz at 44.1 kHz, started 0.3 c radians on.
inline Planar TestSignal(int channels, int frames, Precision precision = Precision::Double) {
  Planar signal(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c) {
    const double radiansPerFrame = 2.0 * std::numbers::pi * 220.0 * (1.0 + 0.5 * c) / 44100.0;
    for (int n = 0; n < frames; ++n) {
      const bool loudStretch = (n / kStretchFrames) % 2 == 0;
      const double level = c < 2 ? (loudStretch ? kLoudPeak : 0.1) : (loudStretch ? 0.2 : 0.95);
      const double sample = level * std::sin(radiansPerFrame * n + 0.3 * c);
      signal[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] =
          precision == Precision::Float ? static_cast<double>(static_cast<float>(sample)) : sample;
    }
  }
  return signal;
}

}  // namespace testsupport
