#pragma once

// Two doubles processed side by side, one per channel (lane 0 is channel 0, lane 1 channel 1), in SSE2 registers,
// which every x86-64 processor has. Each lane's arithmetic is the same IEEE operation, rounded the same way, as
// the scalar code's: a stage written once as a template over the value type gives bit for bit the same result
// for one channel as a double and for both channels as Lanes.
//
// Scalar counterparts of the vector helpers (Select, Abs, Sqrt, bit access, table lookup) are defined here for
// double too, so that the templates read the same for both.

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace oxlen::engine {

struct LaneMask {
  __m128d bits;
};

struct Lanes {
  __m128d v;

  Lanes() : v(_mm_setzero_pd()) {}
  // A constant in both lanes.
  Lanes(double x) : v(_mm_set1_pd(x)) {}  // NOLINT(google-explicit-constructor): constants mix with lanes
  Lanes(double lane0, double lane1) : v(_mm_set_pd(lane1, lane0)) {}
  explicit Lanes(__m128d x) : v(x) {}

  double operator[](int lane) const { return lane == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
  void Set(int lane, double x) { v = lane == 0 ? _mm_move_sd(v, _mm_set_sd(x)) : _mm_unpacklo_pd(v, _mm_set_sd(x)); }
};

inline Lanes operator+(Lanes a, Lanes b) { return Lanes(_mm_add_pd(a.v, b.v)); }
inline Lanes operator-(Lanes a, Lanes b) { return Lanes(_mm_sub_pd(a.v, b.v)); }
inline Lanes operator*(Lanes a, Lanes b) { return Lanes(_mm_mul_pd(a.v, b.v)); }
inline Lanes operator/(Lanes a, Lanes b) { return Lanes(_mm_div_pd(a.v, b.v)); }
// Flips the sign bit, as scalar negation does (0 - x would turn -0 into +0).
inline Lanes operator-(Lanes a) { return Lanes(_mm_xor_pd(a.v, _mm_set1_pd(-0.0))); }
inline Lanes& operator+=(Lanes& a, Lanes b) { return a = a + b; }
inline Lanes& operator-=(Lanes& a, Lanes b) { return a = a - b; }
inline Lanes& operator*=(Lanes& a, Lanes b) { return a = a * b; }

// A fixed number of Lanes left unset when made (a sub-step loop's scratch values, each written before it is
// read), so that making them costs nothing: an array of Lanes would clear every entry first.
template <std::size_t N>
struct LaneScratch {
  union {
    Lanes values[N];
  };
  LaneScratch() {}  // NOLINT(modernize-use-equals-default): = default would clear the entries
  Lanes& operator[](std::size_t at) { return values[at]; }
};

// Ordered comparisons are false for not-a-number, != is true, as for doubles.
inline LaneMask operator<(Lanes a, Lanes b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline LaneMask operator<=(Lanes a, Lanes b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline LaneMask operator>(Lanes a, Lanes b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline LaneMask operator>=(Lanes a, Lanes b) { return {_mm_cmpge_pd(a.v, b.v)}; }
inline LaneMask operator==(Lanes a, Lanes b) { return {_mm_cmpeq_pd(a.v, b.v)}; }
inline LaneMask operator!=(Lanes a, Lanes b) { return {_mm_cmpneq_pd(a.v, b.v)}; }
inline LaneMask operator&&(LaneMask a, LaneMask b) { return {_mm_and_pd(a.bits, b.bits)}; }
inline LaneMask operator||(LaneMask a, LaneMask b) { return {_mm_or_pd(a.bits, b.bits)}; }
inline LaneMask operator!(LaneMask a) { return {_mm_xor_pd(a.bits, _mm_castsi128_pd(_mm_set1_epi32(-1)))}; }

// A mask with each lane's own truth value.
inline LaneMask MaskOf(bool lane0, bool lane1) {
  return {_mm_castsi128_pd(_mm_set_epi64x(lane1 ? -1 : 0, lane0 ? -1 : 0))};
}
inline bool Lane(LaneMask m, int lane) { return ((_mm_movemask_pd(m.bits) >> lane) & 1) != 0; }
inline bool Any(LaneMask m) { return _mm_movemask_pd(m.bits) != 0; }
inline bool All(LaneMask m) { return _mm_movemask_pd(m.bits) == 3; }

// x limited to at most `bound` (x > bound ? bound : x) and to at least `bound` (x < bound ? bound : x), in one
// instruction each; not a number stays as it is, as the comparisons say.
inline Lanes AtMost(Lanes x, Lanes bound) { return Lanes(_mm_min_pd(bound.v, x.v)); }
inline Lanes AtLeast(Lanes x, Lanes bound) { return Lanes(_mm_max_pd(bound.v, x.v)); }

inline Lanes Select(LaneMask m, Lanes a, Lanes b) {
  return Lanes(_mm_or_pd(_mm_and_pd(m.bits, a.v), _mm_andnot_pd(m.bits, b.v)));
}
inline Lanes Abs(Lanes a) { return Lanes(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)); }
inline Lanes Sqrt(Lanes a) { return Lanes(_mm_sqrt_pd(a.v)); }
inline LaneMask IsNan(Lanes a) { return {_mm_cmpunord_pd(a.v, a.v)}; }

// Scalar counterparts.
inline double AtMost(double x, double bound) { return x > bound ? bound : x; }
inline double AtLeast(double x, double bound) { return x < bound ? bound : x; }
inline double Select(bool m, double a, double b) { return m ? a : b; }
inline double Abs(double a) { return std::fabs(a); }
inline double Sqrt(double a) { return std::sqrt(a); }
inline bool IsNan(double a) { return a != a; }
inline bool Any(bool m) { return m; }
inline bool All(bool m) { return m; }
inline bool Lane(bool m, int /*lane*/) { return m; }

// The mask type of a value type.
template <typename V>
using MaskFor = decltype(V() < V());

// --- Bit patterns, for the math functions ---

// The 64-bit patterns of two doubles, and integer arithmetic on them modulo 2^64.
struct LaneBits {
  __m128i v;
};

inline LaneBits operator+(LaneBits a, LaneBits b) { return {_mm_add_epi64(a.v, b.v)}; }
inline LaneBits operator-(LaneBits a, LaneBits b) { return {_mm_sub_epi64(a.v, b.v)}; }
inline LaneBits operator&(LaneBits a, LaneBits b) { return {_mm_and_si128(a.v, b.v)}; }
inline LaneBits operator|(LaneBits a, LaneBits b) { return {_mm_or_si128(a.v, b.v)}; }
inline LaneBits operator^(LaneBits a, LaneBits b) { return {_mm_xor_si128(a.v, b.v)}; }
inline LaneBits operator<<(LaneBits a, int n) { return {_mm_slli_epi64(a.v, n)}; }
inline LaneBits operator>>(LaneBits a, int n) { return {_mm_srli_epi64(a.v, n)}; }  // logical

inline LaneBits BitsOf(Lanes x) { return {_mm_castpd_si128(x.v)}; }
inline Lanes FromBits(LaneBits b) { return Lanes(_mm_castsi128_pd(b.v)); }
inline LaneBits ConstantBits(std::uint64_t b) { return {_mm_set1_epi64x(static_cast<long long>(b))}; }
// All ones where b is 1, nothing where it is 0.
inline LaneMask MaskFromBit(LaneBits b) { return {_mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), b.v))}; }

inline std::uint64_t BitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }
inline double FromBits(std::uint64_t b) { return std::bit_cast<double>(b); }
inline bool MaskFromBit(std::uint64_t b) { return b != 0; }

// The bit-pattern type of a value type.
template <typename V>
using BitsFor = decltype(BitsOf(V()));

template <typename V>
BitsFor<V> Constant(std::uint64_t b) {
  if constexpr (std::is_same_v<V, double>) {
    return b;
  } else {
    return ConstantBits(b);
  }
}

inline std::uint64_t LaneValue(std::uint64_t b, int /*lane*/) { return b; }
inline std::uint64_t LaneValue(LaneBits b, int lane) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(lane == 0 ? b.v : _mm_unpackhi_epi64(b.v, b.v)));
}

// table[index] of each lane, for an index the caller has already limited to the table.
template <typename Entry, typename Field>
double Lookup(const Entry* table, std::uint64_t index, Field Entry::*field) {
  return table[index].*field;
}
template <typename Entry, typename Field>
Lanes Lookup(const Entry* table, LaneBits index, Field Entry::*field) {
  return Lanes(table[LaneValue(index, 0)].*field, table[LaneValue(index, 1)].*field);
}

// One lane of a value, for the scalar paths of rare arguments.
inline double LaneOf(double x, int /*lane*/) { return x; }
inline double LaneOf(Lanes x, int lane) { return x[lane]; }
inline void SetLane(double& x, int /*lane*/, double value) { x = value; }
inline void SetLane(Lanes& x, int lane, double value) { x.Set(lane, value); }

// Calls f(lane) for each lane where the mask is set.
template <typename Function>
void ForLanes(bool m, Function f) {
  if (m) {
    f(0);
  }
}
template <typename Function>
void ForLanes(LaneMask m, Function f) {
  for (int lane = 0; lane < 2; ++lane) {
    if (Lane(m, lane)) {
      f(lane);
    }
  }
}

// Applies a scalar function to the lanes where the mask is set, keeping the others of `value`. For the rare
// arguments a vector path does not cover.
template <typename Function>
double FixLanes(bool m, double value, double x, Function f) {
  return m ? f(x) : value;
}
template <typename Function>
Lanes FixLanes(LaneMask m, Lanes value, Lanes x, Function f) {
  for (int lane = 0; lane < 2; ++lane) {
    if (Lane(m, lane)) {
      value.Set(lane, f(x[lane]));
    }
  }
  return value;
}

// Copies one lane of every value of a state made of lanes alone (Lanes, and structures of them) from `saved`: a
// stage run for both channels keeps the state of a channel it must leave alone.
template <typename State>
void KeepLane(State& state, const State& saved, int lane) {
  static_assert(std::is_trivially_copyable_v<State> && sizeof(State) % sizeof(Lanes) == 0 &&
                alignof(State) == alignof(Lanes));
  auto* to = reinterpret_cast<unsigned char*>(&state);
  const auto* from = reinterpret_cast<const unsigned char*>(&saved);
  for (std::size_t at = static_cast<std::size_t>(lane) * sizeof(double); at < sizeof(State); at += sizeof(Lanes)) {
    std::memcpy(to + at, from + at, sizeof(double));
  }
}

}  // namespace oxlen::engine
