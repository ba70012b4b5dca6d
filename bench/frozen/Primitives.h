#pragma once

// The numeric operations every stage of the engine is written in. All are inline, allocation-free and keep the
// exact grouping of their arithmetic: the engine is compiled without contraction or reassociation, and its
// results depend on it.

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace oxlen::frozen {

// Added to stored states and to many intermediate values, used to clear a state and in place of a weight that
// would be negative: it keeps states away from denormal numbers, and it is part of the engine's results.
inline constexpr double kTiny = 1e-15;

// Rounds once to single precision and widens again: the points where the engine's arithmetic is single.
inline double Single(double x) { return static_cast<double>(static_cast<float>(x)); }

// Limits a crossfade weight to at most 1; a negative weight becomes kTiny, never 0.
inline double LimitWeight(double t) {
  const double d = t > 1.0 ? 1.0 : t;
  return d < 0.0 ? kTiny : d;
}

// Truncation toward zero of a switch or list value; a value no int can hold counts as 0.
inline int TruncateToInt(double v) { return (v > -2147483648.0 && v < 2147483648.0) ? static_cast<int>(v) : 0; }

// --- Range and crossfades ---

// A position limited as NormaliseRange limits it: above 1 is 1, below 0 is kTiny (NaN passes).
inline double ClampPosition(double v) {
  if (v > 1.0) {
    return 1.0;
  }
  return v < 0.0 ? kTiny : v;
}

inline double NormaliseRange(double a, double b, double x) {
  const double width = b - a;
  if (width == 0.0) {
    return kTiny;
  }
  return ClampPosition((x - a) / width);
}

inline double LinearCrossfade(double a, double b, double t) {
  const double d = LimitWeight(t);
  return (1.0 - d) * a + d * b;
}

inline double SmoothCrossfade(double a, double b, double t) {
  const double d = LimitWeight(t);
  const double d2 = d * d;
  const double d3 = d2 * d;
  return (1.0 - 3.0 * d2 + 2.0 * d3) * a + (3.0 * d2 - 2.0 * d3) * b;
}

// As SmoothCrossfade, but the weight is clamped to 0..1 (here a negative weight does become 0).
inline double SmoothCrossfadeUnit(double a, double b, double t) {
  const double c = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  const double w = (1.0 - (c - 1.0) * (c - 1.0)) * c + c * c * (1.0 - c);
  return (1.0 - w) * a + w * b;
}

// --- Shaping ---

inline double ClampSigned(double x) {
  if (x < -1.0) {
    return -1.0;
  }
  return x > 1.0 ? 1.0 : x;
}

inline double CubicSoftClip(double x) {
  const double y = x - x * 0.1481495 * x * x;
  return ClampSigned(y);
}

inline double ShiftedDoubleCosine(double x) { return std::cos(x + x - std::numbers::pi); }

inline double CosineSquaredWeight(double x) {
  const double a = std::cos(x);
  return 2.0 * a * a * x * 0.5;
}

// Callers keep x within 0..2; outside, the result is not a number.
inline double CircleRamp(double x) { return std::sqrt((2.0 - x) * x); }

// --- Levels ---

inline constexpr double kDbPerNeper = 8.685889638065037;  // 20 / ln 10

inline double AmplitudeToDb(double x) { return std::log(std::fabs(x)) * kDbPerNeper; }

// The magnitude as the single-precision square root of its square: overflows to infinity above about 1.84e19
// and underflows to 0 below about 3.7e-23.
inline float FloatMagnitude(double x) {
  const float m = static_cast<float>(std::fabs(x));
  return std::sqrt(m * m);
}

// 0 for |x| below 2^-54 and for infinities and NaN; otherwise x.
inline double FlushTiny(double x) {
  const auto biasedExponent = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
  return (biasedExponent < 969 || biasedExponent == 2047) ? 0.0 : x;
}

inline double DbToGain(double db) { return std::exp(db * 0.1151292546497); }

// --- Smoothers (the caller owns the state cells) ---

// The stored state and the result differ by kTiny.
inline double OnePoleSmooth(double& state, double x, double c) {
  const double n = (1.0 - c) * state + c * x + kTiny;
  state = n;
  return n + kTiny;
}

inline double TwoPointAverage(double& state, double x, double c) {
  const double previous = state;
  state = (1.0 - c) * previous + c * x;
  return x - (x - previous) * 0.5;
}

inline double AbsoluteChange(double& state, double x) {
  const double previous = state;
  state = x;
  if (x > previous) {
    return x - previous;
  }
  if (previous > x) {
    return previous - x;
  }
  return kTiny;
}

// Slowly tracked level of x, shaped by a parabolic sine approximation; rate r and retain k are set per block.
inline double SlowTracker(double& level, double& shape, double x, double mix, double rate, double retain) {
  if (mix == 1.0) {
    return 0.0;
  }
  level = retain * level + rate * x;
  const double previousShape = shape;
  shape = retain * shape + rate * std::fabs(level);
  constexpr double kParabolaSquare = -4.0 / (std::numbers::pi * std::numbers::pi);
  constexpr double kParabolaLinear = 4.0 / std::numbers::pi;
  shape = std::fabs(shape) * kParabolaSquare * shape + kParabolaLinear * shape;
  const double w = LimitWeight(mix - 1.0);
  return w * (level - previousShape * level) + (1.0 - w) * 0.0;
}

// --- Noise (xoroshiro128++) ---

struct NoiseState {
  std::uint64_t s0;
  std::uint64_t s1;
  friend bool operator==(const NoiseState&, const NoiseState&) = default;
};

inline std::uint64_t NextNoiseWord(NoiseState& state) {
  const std::uint64_t s0 = state.s0;
  const std::uint64_t s1 = state.s1;
  const std::uint64_t result = std::rotl(s0 + s1, 17) + s0;
  const std::uint64_t t = s1 ^ s0;
  state.s0 = std::rotl(s0, 49) ^ t ^ (t << 21);
  state.s1 = std::rotl(t, 28);
  return result;
}

// 0 or 1, each with probability close to one half. Draws one word.
inline int NoiseBitIndex(NoiseState& state) {
  const std::uint64_t r = NextNoiseWord(state);
  return static_cast<int>((r % 44100U) / 22050U);
}

inline double NoiseBit(NoiseState& state) { return static_cast<double>(NoiseBitIndex(state)); }

// Time-scale factor of one sub-step for a noise bit: 1 at weight 0, 0.7 or 1.3 at weight 1.
inline double JitterForBit(int bit, double weight) {
  const double j = LinearCrossfade(0.7, 1.3, static_cast<double>(bit));
  return LinearCrossfade(1.0, j, weight);
}

// Draws one word.
inline double SubStepJitter(NoiseState& state, double weight) { return JitterForBit(NoiseBitIndex(state), weight); }

// --- Biquads ---

struct BiquadSlot {
  double b0 = kTiny;
  double b1 = kTiny;
  double b2 = kTiny;
  double a1 = kTiny;
  double a2 = kTiny;
  double z1 = kTiny;
  double z2 = kTiny;
};

// Highest design frequency, as a fraction of the rate the filter runs at. From half the rate on tan(pi f / fs)
// means nothing (negative, or infinite at half the rate) and the filter blows up; the fixed bands reach 10.9 kHz,
// above half of any rate below 21.8 kHz, so at low rates they sit at this fraction instead. No design reaches
// it at 44.1 kHz and above (the highest there is 10893 Hz at 44.1 kHz, 0.247), where results stay as they were.
inline constexpr double kMaxDesignFraction = 0.45;

// K = tan(pi f / fs) for a frequency given as its fraction f / fs of the filter's rate, limited to
// kMaxDesignFraction (a fraction that is not a number passes). Every design takes its K from here.
inline double PrewarpedFraction(double fraction) {
  const double limited = fraction > kMaxDesignFraction ? kMaxDesignFraction : fraction;
  return std::tan(limited * std::numbers::pi);
}

// The designs write the five coefficients and leave the running state alone. K = tan(pi f / fs).
inline void DesignLowPass(BiquadSlot& slot, double k, double q) {
  const double n = 1.0 / (1.0 + k / q + k * k);
  slot.b0 = k * k * n;
  slot.b1 = 2.0 * slot.b0;
  slot.b2 = slot.b0;
  slot.a1 = 2.0 * (k * k - 1.0) * n;
  slot.a2 = (1.0 - k / q + k * k) * n;
}

inline void DesignHighPass(BiquadSlot& slot, double k, double q) {
  const double n = 1.0 / (1.0 + k / q + k * k);
  slot.b0 = n;
  slot.b1 = -2.0 * n;
  slot.b2 = slot.b0;
  slot.a1 = 2.0 * (k * k - 1.0) * n;
  slot.a2 = (1.0 - k / q + k * k) * n;
}

// Constant 0 dB peak band-pass; its zero middle coefficient is stored as kTiny.
inline void DesignBandPass(BiquadSlot& slot, double k, double q) {
  const double n = 1.0 / (1.0 + k / q + k * k);
  slot.b0 = k / q * n;
  slot.b1 = kTiny;
  slot.b2 = -slot.b0;
  slot.a1 = 2.0 * (k * k - 1.0) * n;
  slot.a2 = (1.0 - k / q + k * k) * n;
}

// Transposed direct form II; every stored state carries kTiny.
inline double RunBiquad(BiquadSlot& slot, double x) {
  const double y = slot.b0 * x + slot.z1 + kTiny;
  slot.z1 = slot.b1 * x + slot.z2 - slot.a1 * y + kTiny;
  slot.z2 = slot.b2 * x - slot.a2 * y + kTiny;
  return y;
}

}  // namespace oxlen::frozen
