#pragma once

// Responses of a designed biquad slot, worked out from its coefficients.

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

#include "engine/Primitives.h"

namespace oxlen::engine::test {

inline std::complex<double> Response(const BiquadSlot& s, double frequency, double rate) {
  const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
  const std::complex<double> z2 = z1 * z1;
  return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

inline double Magnitude(const BiquadSlot& s, double frequency, double rate) {
  return std::abs(Response(s, frequency, rate));
}

// Centre of a band-pass: where its poles put the phase through zero, cos(w0) = -a1 / (1 + a2).
inline double BandCentre(const BiquadSlot& s, double rate) {
  return std::acos(-s.a1 / (1.0 + s.a2)) * rate / (2.0 * std::numbers::pi);
}

// The -3 dB frequencies of a constant-peak band-pass with centre fc and quality q: their prewarped values
// differ by K / q and multiply to K^2, K = tan(pi fc / rate).
inline std::pair<double, double> BandEdges(double centre, double q, double rate) {
  const double k = std::tan(std::numbers::pi * centre / rate);
  const double half = k / q / 2.0;
  const double upper = half + std::sqrt(half * half + k * k);
  const auto frequency = [rate](double prewarped) { return std::atan(prewarped) * rate / std::numbers::pi; };
  return {frequency(k * k / upper), frequency(upper)};
}

}  // namespace oxlen::engine::test
