#pragma once

// The numeric operations every stage of the engine is written in. All are inline, allocation-free and keep the
// exact grouping of their arithmetic: the engine is compiled without contraction or reassociation, and its
// results depend on it. Each works on one double or on two lanes (Lanes.h), with the same result per lane; a
// call that mixes doubles and lanes works on lanes, the doubles in both.

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "engine/Lanes.h"
#include "engine/Math.h"

namespace oxlen::engine {

// Added to stored states and to many intermediate values, used to clear a state and in place of a weight that
// would be negative: it keeps states away from denormal numbers, and it is part of the engine's results.
inline constexpr double kTiny = 1e-15;

// Lanes if any argument is, else double.
template <typename... T>
using ValueOf = std::conditional_t<(std::is_same_v<T, Lanes> || ...), Lanes, double>;

// Rounds once to single precision and widens again: the points where the engine's arithmetic is single.
inline double Single(double x) { return static_cast<double>(static_cast<float>(x)); }

// Limits a crossfade weight to at most 1; a negative weight becomes kTiny, never 0.
template <typename V>
[[gnu::always_inline]] inline V LimitWeight(V t) {
  const V d = AtMost(t, V(1.0));
  return Select(d < 0.0, V(kTiny), d);
}

// Truncation toward zero of a switch or list value; a value no int can hold counts as 0.
inline int TruncateToInt(double v) { return (v > -2147483648.0 && v < 2147483648.0) ? static_cast<int>(v) : 0; }

// --- Range and crossfades ---

// A position limited as NormaliseRange limits it: above 1 is 1, below 0 is kTiny (NaN passes).
template <typename V>
[[gnu::always_inline]] inline V ClampPosition(V v) {
  return Select(v < 0.0, V(kTiny), AtMost(v, V(1.0)));
}

template <typename A, typename B, typename X, typename V = ValueOf<A, B, X>>
[[gnu::always_inline]] inline V NormaliseRange(A a, B b, X x) {
  if constexpr (std::is_same_v<A, double> && std::is_same_v<B, double>) {
    // Fixed bounds: the empty range is decided once, and the division is a product with the reciprocal (folded
    // where the bounds are constants).
    const double width = b - a;
    if (width == 0.0) {
      return V(kTiny);
    }
    return ClampPosition((V(x) - a) * (1.0 / width));
  } else {
    // ClampPosition, with an empty range giving kTiny as a negative position does.
    const V width = V(b) - V(a);
    const V position = (V(x) - V(a)) / width;
    return Select(position < 0.0 || width == 0.0, V(kTiny), AtMost(position, V(1.0)));
  }
}

template <typename A, typename B, typename T, typename V = ValueOf<A, B, T>>
[[gnu::always_inline]] inline V LinearCrossfade(A a, B b, T t) {
  const V d = LimitWeight(V(t));
  return (1.0 - d) * V(a) + d * V(b);
}

template <typename A, typename B, typename T, typename V = ValueOf<A, B, T>>
[[gnu::always_inline]] inline V SmoothCrossfade(A a, B b, T t) {
  const V d = LimitWeight(V(t));
  const V d2 = d * d;
  const V d3 = d2 * d;
  return (1.0 - 3.0 * d2 + 2.0 * d3) * V(a) + (3.0 * d2 - 2.0 * d3) * V(b);
}

// As SmoothCrossfade, but the weight is clamped to 0..1 (here a negative weight does become 0).
template <typename A, typename B, typename T, typename V = ValueOf<A, B, T>>
[[gnu::always_inline]] inline V SmoothCrossfadeUnit(A a, B b, T t) {
  const V c = AtLeast(AtMost(V(t), V(1.0)), V(0.0));
  const V w = (1.0 - (c - 1.0) * (c - 1.0)) * c + c * c * (1.0 - c);
  return (1.0 - w) * V(a) + w * V(b);
}

// --- Shaping ---

template <typename V>
[[gnu::always_inline]] inline V ClampSigned(V x) {
  return AtLeast(AtMost(x, V(1.0)), V(-1.0));  // x < -1 is at most 1 already
}

template <typename V>
[[gnu::always_inline]] inline V CubicSoftClip(V x) {
  const V y = x - x * 0.1481495 * x * x;
  return ClampSigned(y);
}

template <typename V>
[[gnu::always_inline]] inline V ShiftedDoubleCosine(V x) {
  return math::Cos(x + x - std::numbers::pi);
}

// 2 cos^2(x) x / 2, without the exact factors 2 and 1 / 2 (each would lengthen the chain by a product).
template <typename V>
[[gnu::always_inline]] inline V CosineSquaredWeight(V x) {
  const V a = math::Cos(x);
  return a * a * x;
}

// Callers keep x within 0..2; outside, the result is not a number.
template <typename V>
[[gnu::always_inline]] inline V CircleRamp(V x) {
  return Sqrt((2.0 - x) * x);
}

// --- Levels ---

inline constexpr double kDbPerNeper = 8.685889638065037;  // 20 / ln 10

template <typename V>
[[gnu::always_inline]] inline V AmplitudeToDb(V x) {
  return math::Log(Abs(x)) * kDbPerNeper;
}

// The magnitude as the single-precision square root of its square: overflows to infinity above about 1.84e19
// and underflows to 0 below about 3.7e-23.
inline float FloatMagnitude(double x) {
  const float m = static_cast<float>(std::fabs(x));
  return std::sqrt(m * m);
}
[[gnu::always_inline]] inline Lanes FloatMagnitude(Lanes x) {
  const __m128 m = _mm_cvtpd_ps(Abs(x).v);
  return Lanes(_mm_cvtps_pd(_mm_sqrt_ps(_mm_mul_ps(m, m))));
}

// 0 for |x| below 2^-54 and for infinities and NaN; otherwise x.
inline double FlushTiny(double x) {
  const auto biasedExponent = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF);
  return (biasedExponent < 969 || biasedExponent == 2047) ? 0.0 : x;
}

inline double DbToGain(double db) { return math::Exp(db * 0.1151292546497); }

// --- Smoothers (the caller owns the state cells) ---

// The stored state and the result differ by kTiny.
template <typename V, typename X, typename C>
[[gnu::always_inline]] inline V OnePoleSmooth(V& state, X x, C c) {
  const V n = (1.0 - V(c)) * state + (V(c) * V(x) + kTiny);  // the state's chain: one product, one sum
  state = n;
  return n + kTiny;
}

template <typename V, typename X, typename C>
[[gnu::always_inline]] inline V TwoPointAverage(V& state, X x, C c) {
  const V previous = state;
  state = (1.0 - V(c)) * previous + V(c) * V(x);
  return V(x) - (V(x) - previous) * 0.5;
}

template <typename V>
[[gnu::always_inline]] inline V AbsoluteChange(V& state, V x) {
  const V previous = state;
  state = x;
  // x - previous where x is larger, previous - x (its exact negation) where previous is; kTiny where the two are
  // equal or either is not a number, where the magnitude is 0 or not a number.
  const V change = Abs(x - previous);
  return Select(change > 0.0, change, V(kTiny));
}

// Slowly tracked level of x, shaped by a parabolic sine approximation; rate r and retain k are set per block.
template <typename V>
[[gnu::always_inline]] inline V SlowTracker(V& level, V& shape, V x, double mix, double rate, double retain) {
  if (mix == 1.0) {
    return V(0.0);
  }
  level = retain * level + rate * x;
  const V previousShape = shape;
  shape = retain * shape + rate * Abs(level);
  constexpr double kParabolaSquare = -4.0 / (std::numbers::pi * std::numbers::pi);
  constexpr double kParabolaLinear = 4.0 / std::numbers::pi;
  shape = Abs(shape) * kParabolaSquare * shape + kParabolaLinear * shape;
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

// 0 or 1, each with probability close to one half: (r mod 44100) div 22050, which is the lowest bit of r div 22050
// (44100 being twice 22050). Draws one word.
inline int NoiseBitIndex(NoiseState& state) {
  const std::uint64_t r = NextNoiseWord(state);
  return static_cast<int>((r / 22050U) & 1U);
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

template <typename V>
struct Biquad {
  V b0 = V(kTiny);
  V b1 = V(kTiny);
  V b2 = V(kTiny);
  V a1 = V(kTiny);
  V a2 = V(kTiny);
  V z1 = V(kTiny);
  V z2 = V(kTiny);
};

using BiquadSlot = Biquad<double>;

// Where a design would reach half the rate its filter runs at, tan(pi f / fs) means nothing (infinite at half the
// rate, negative beyond) and the filter blows up; such a design is made at this fraction of the rate instead. The
// fixed bands reach 10.9 kHz, half of 21.8 kHz: only rates below that lose anything, and every design below half
// the rate (22.05 kHz and above) is made exactly as asked, however close to it.
inline constexpr double kFallbackDesignFraction = 0.45;

// K = tan(pi f / fs) for a frequency given as its fraction f / fs of the filter's rate; a fraction of one half or
// more is designed at kFallbackDesignFraction (a fraction that is not a number passes). Every design takes its K
// from here.
template <typename V>
[[gnu::always_inline]] inline V PrewarpedFraction(V fraction) {
  const V limited = Select(fraction >= 0.5, V(kFallbackDesignFraction), fraction);
  return math::Tan(limited * std::numbers::pi);
}

// The designs write the five coefficients and leave the running state alone. K = tan(pi f / fs).
template <typename V, typename Q>
[[gnu::always_inline]] inline void DesignLowPass(Biquad<V>& slot, V k, Q q) {
  const V n = 1.0 / (1.0 + k / q + k * k);
  slot.b0 = k * k * n;
  slot.b1 = 2.0 * slot.b0;
  slot.b2 = slot.b0;
  slot.a1 = 2.0 * (k * k - 1.0) * n;
  slot.a2 = (1.0 - k / q + k * k) * n;
}

template <typename V, typename Q>
[[gnu::always_inline]] inline void DesignHighPass(Biquad<V>& slot, V k, Q q) {
  const V n = 1.0 / (1.0 + k / q + k * k);
  slot.b0 = n;
  slot.b1 = -2.0 * n;
  slot.b2 = slot.b0;
  slot.a1 = 2.0 * (k * k - 1.0) * n;
  slot.a2 = (1.0 - k / q + k * k) * n;
}

// Constant 0 dB peak band-pass; its zero middle coefficient is stored as kTiny.
template <typename V, typename Q>
[[gnu::always_inline]] inline void DesignBandPass(Biquad<V>& slot, V k, Q q) {
  const V n = 1.0 / (1.0 + k / q + k * k);
  slot.b0 = k / q * n;
  slot.b1 = V(kTiny);
  slot.b2 = -slot.b0;
  slot.a1 = 2.0 * (k * k - 1.0) * n;
  slot.a2 = (1.0 - k / q + k * k) * n;
}

// Transposed direct form II; every stored state carries kTiny, added to the terms known before the input so that
// the output waits on one product and one sum after the input (filters in series wait on each other).
template <typename V>
[[gnu::always_inline]] inline V RunBiquad(Biquad<V>& slot, V x) {
  const V y = slot.b0 * x + (slot.z1 + kTiny);
  slot.z1 = (slot.b1 * x + (slot.z2 + kTiny)) - slot.a1 * y;
  slot.z2 = (slot.b2 * x + kTiny) - slot.a2 * y;
  return y;
}

// One lane of a two-lane filter, run on its own (as a scalar filter would).
inline double RunBiquadLane(Biquad<Lanes>& slot, int lane, double x) {
  BiquadSlot one{slot.b0[lane], slot.b1[lane], slot.b2[lane], slot.a1[lane],
                 slot.a2[lane], slot.z1[lane], slot.z2[lane]};
  const double y = RunBiquad(one, x);
  slot.z1.Set(lane, one.z1);
  slot.z2.Set(lane, one.z2);
  return y;
}

}  // namespace oxlen::engine
