#pragma once

// The engine's own exp, log, log1p, cos, tan, cosh and pow, for one double or for two lanes (the same code; each
// lane's result is bit for bit the scalar one). They use only IEEE arithmetic that every x86-64 processor rounds
// the same way (no fused multiply-add, no x87, no C library), so the engine's output is the same on every system.
// sqrt is the processor's, which IEEE rounds correctly.
//
// Each stays within 2 ulps of the correctly rounded result (most results are correctly rounded) over the
// arguments the engine uses, tested against long double arithmetic in tests/engine/MathTest.cpp:
// - exp: every argument (results below the smallest normal number lose bits as subnormal numbers do);
// - log, log1p: every argument;
// - cos, tan: every argument (from about 1.6e6 on through an exact reduction with 1216 bits of 2 / pi);
// - cosh: every argument;
// - pow: positive x with |y ln x| below 700 (the engine raises values between 0 and about 1e10 to fixed powers
//   between 0.0625 and 5.2); y = 0.5 is the square root. Negative x gives not a number.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/Lanes.h"
#include "engine/MathTables.h"

namespace oxlen::engine::math {

// A value as the unevaluated sum hi + lo.
template <typename V>
struct Parts {
  V hi, lo;
};

// a + b exactly, as s + e.
template <typename V>
[[gnu::always_inline]] inline Parts<V> TwoSum(V a, V b) {
  const V s = a + b;
  const V bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo with at most 26 significant bits in each (for |a| below 2^996).
template <typename V>
[[gnu::always_inline]] inline Parts<V> Split(V a) {
  const V c = a * 134217729.0;  // 2^27 + 1
  const V hi = c - (c - a);
  return {hi, a - hi};
}

// a b exactly, as p + e (Dekker's product, for |a|, |b| below 2^996).
template <typename V>
[[gnu::always_inline]] inline Parts<V> TwoProduct(V a, V b) {
  const V p = a * b;
  const Parts<V> as = Split(a);
  const Parts<V> bs = Split(b);
  return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

// Truncation toward zero, exact for every double.
template <typename V>
[[gnu::always_inline]] inline V Trunc(V x) {
  constexpr double kWhole = 0x1p52;  // from here on every double is a whole number
  const V ax = Abs(x);
  V t = (ax + kWhole) - kWhole;  // nearest whole number
  t = Select(t > ax, t - 1.0, t);
  t = Select(ax < kWhole, t, ax);
  return FromBits(BitsOf(t) | (BitsOf(x) & Constant<V>(0x8000000000000000ULL)));
}

// --- exp ---

// exp(x + xlo) 2^scale as hi + lo (|xlo| at most an ulp or so of x). With x = k ln 2 / 128 + r, |r| <= ln 2 / 256:
// 2^(k / 128) from the table, exp(r) - 1 by its series; the power of 2 is applied in two halves, so that results
// near overflow and subnormal results come out as one rounding of the scaled value.
template <typename V>
[[gnu::always_inline]] inline Parts<V> ExpParts(V x, V xlo, int scale = 0) {
  constexpr double kShifter = 0x1.8p52;
  constexpr double kBias = 0x1p20;     // keeps k + bias positive
  x = Select(x > 711.0, V(711.0), x);  // beyond overflow even with scale -1
  x = Select(x < -746.0, V(-746.0), x);
  const V shifted = x * kExpInvLn2N + (kShifter + kBias);
  const V k = shifted - (kShifter + kBias);
  const auto biasedK = BitsOf(shifted) - BitsOf(V(kShifter));  // k + 2^20
  const auto index = biasedK & Constant<V>((1U << kExpTableBits) - 1);
  const V r = ((x - k * kExpLn2NHi) - k * kExpLn2NLo) + xlo;
  const V r2 = r * r;
  const V p = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0) + r * (1.0 / 120.0)));
  const V tableHi = Lookup(kExpTable.data(), index, &ExpEntry::hi);
  const V tableLo = Lookup(kExpTable.data(), index, &ExpEntry::lo);
  const V correction = tableLo + tableHi * p;
  const V hi = tableHi + correction;
  const V lo = (tableHi - hi) + correction;
  // Exponent floor(k / 128) + scale, in two halves e1 + e2 each a normal power of 2.
  const auto e = (biasedK >> kExpTableBits) + Constant<V>(static_cast<std::uint64_t>(static_cast<std::int64_t>(scale)));
  const auto e1 = e >> 1;
  constexpr std::uint64_t kUnbias = (1U << (20 - kExpTableBits - 1)) - 1023;  // 4096 - 1023, per half
  const V scale1 = FromBits((e1 - Constant<V>(kUnbias)) << 52);
  const V scale2 = FromBits(((e - e1) - Constant<V>(kUnbias)) << 52);
  return {hi * scale1 * scale2, lo * scale1 * scale2};
}

template <typename V>
[[gnu::always_inline]] inline V Exp(V x) {
  return ExpParts(x, V(0.0)).hi;
}

// --- log ---

// x = 2^k z for positive, finite, normal x, with z in [lowest, 2 lowest) where `lowest` holds the bit pattern of
// the interval's lower end: z exactly, and k as a double.
template <typename V>
struct ExponentSplit {
  V z, k;
};
template <typename V>
[[gnu::always_inline]] inline ExponentSplit<V> SplitExponent(V x, std::uint64_t lowest) {
  using Bits = BitsFor<V>;
  const Bits bits = BitsOf(x);
  // The 12 bits above the mantissa of x's offset from `lowest`, read as a signed number: the exponent k.
  const Bits k12 = (((bits - Constant<V>(lowest)) >> 52) ^ Constant<V>(0x800)) - Constant<V>(0x800);
  constexpr double kShifter = 0x1.8p52;
  return {FromBits(bits - (k12 << 52)), FromBits(k12 + BitsOf(V(kShifter))) - kShifter};
}

// ln x = hi + lo unevaluated (|lo| well below hi), for positive, finite, normal x; `exponent` is added to x's.
// x = 2^k z with z in [0.689, 1.379); z = c (1 + r) with c from the table, |r| <= 2^-8, where z times 1 / c
// splits into two exact products so that r is exact; ln(1 + r) - r by its series (to r^7: the rest is below
// 2^-59 of the result).
template <typename V>
[[gnu::always_inline]] inline Parts<V> LogOfNormal(V x, double exponent = 0.0) {
  using Bits = BitsFor<V>;
  const Bits bits = BitsOf(x);
  const Bits offset = bits - Constant<V>(kLogOffset);
  const Bits index = (offset >> (52 - kLogTableBits)) & Constant<V>((1U << kLogTableBits) - 1);
  const ExponentSplit<V> split = SplitExponent(x, kLogOffset);
  const V z = split.z;
  const V k = split.k + exponent;

  const V invc = Lookup(kLogTable.data(), index, &LogEntry::invc);
  const V logcHi = Lookup(kLogTable.data(), index, &LogEntry::logcHi);
  const V logcLo = Lookup(kLogTable.data(), index, &LogEntry::logcLo);
  const Parts<V> zs = Split(z);
  const V rHi = zs.hi * invc - 1.0;  // exact
  const V rLo = zs.lo * invc;        // exact
  const V r = rHi + rLo;
  const V rError = (rHi - r) + rLo;  // exact: r + rError = z invc - 1
  // The series in pairs of terms (Estrin's scheme): its terms come out side by side rather than one after the
  // other, which shortens the chain of dependent operations that every logarithm in a sample waits on.
  const V r2 = r * r;
  const V r4 = r2 * r2;
  const V series = r2 * ((-0.5 + r * (1.0 / 3.0)) + r2 * (-0.25 + r * 0.2) + r4 * ((-1.0 / 6.0) + r * (1.0 / 7.0)));

  const V a = k * kLn2Hi;  // exact
  const V t1 = a + logcHi;
  const V e1 = (a - t1) + logcHi;
  // |t1| >= |r| wherever t1 is not 0 (|ln c| exceeds the interval's |r|), so this sum is exact too.
  const V t2 = t1 + r;
  const V e2 = (t1 - t2) + r;
  return {t2, (((e1 + e2) + (k * kLn2Lo + logcLo)) + rError) + series};
}

// ln of zero, negative, subnormal, infinite and not-a-number arguments.
inline Parts<double> LogOfSpecial(double x) {
  constexpr double kInfinity = __builtin_inf();
  if (x > 0.0 && x < 0x1p-1022) {
    return LogOfNormal(x * 0x1p52, -52.0);
  }
  if (x == 0.0) {
    return {-kInfinity, 0.0};
  }
  return {x == kInfinity ? kInfinity : __builtin_nan(""), 0.0};
}

template <typename V>
[[gnu::always_inline]] inline MaskFor<V> NeedsLogOfSpecial(V x) {
  return !(x >= 0x1p-1022 && x < __builtin_inf());
}

// ln x as hi + lo, hi the rounded result.
template <typename V>
[[gnu::always_inline]] inline Parts<V> LogParts(V x) {
  const Parts<V> sum = LogOfNormal(x);
  Parts<V> result{sum.hi + sum.lo, V(0.0)};
  result.lo = (sum.hi - result.hi) + sum.lo;
  const auto special = NeedsLogOfSpecial(x);
  if (Any(special)) {
    ForLanes(special, [&](int lane) {
      const Parts<double> s = LogOfSpecial(LaneOf(x, lane));
      SetLane(result.hi, lane, s.hi + s.lo);
      SetLane(result.lo, lane, std::isfinite(s.hi) ? (s.hi - (s.hi + s.lo)) + s.lo : 0.0);
    });
  }
  return result;
}

// ln x for positive, finite, normal x, in one double: shorter than LogOfNormal, which keeps the bits that pow
// needs. x = 2^k (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)), where f is exact; ln(1 + f) = 2 atanh(s) for
// s = f / (2 + f), written as f - (f^2 / 2 - s (f^2 / 2 + s^2 P(s^2))) so that the exact f comes in last and the
// rounding errors of the rest weigh little beside it.
template <typename V>
[[gnu::always_inline]] inline V LogOfNormalShort(V x) {
  constexpr std::uint64_t kSqrtHalf = 0x3fe6a09e667f3bcdULL;
  const ExponentSplit<V> split = SplitExponent(x, kSqrtHalf);
  const V f = split.z - 1.0;
  const V k = split.k;
  const V s = f / (f + 2.0);
  const V s2 = s * s;
  const V s4 = s2 * s2;
  const auto& p = kLogSeries;
  const V even = s2 * (p[0] + s4 * (p[2] + s4 * (p[4] + s4 * p[6])));
  const V odd = s4 * (p[1] + s4 * (p[3] + s4 * p[5]));
  const V halfSquare = 0.5 * f * f;
  return k * kLn2Hi - ((halfSquare - (s * (halfSquare + (even + odd)) + k * kLn2Lo)) - f);
}

template <typename V>
[[gnu::always_inline]] inline V Log(V x) {
  V value = LogOfNormalShort(x);
  const auto special = NeedsLogOfSpecial(x);
  if (Any(special)) {
    ForLanes(special, [&](int lane) {
      const Parts<double> s = LogOfSpecial(LaneOf(x, lane));
      SetLane(value, lane, s.hi + s.lo);
    });
  }
  return value;
}

// ln(1 + u): ln w for w = 1 + u (in double-double), corrected by (u - (w - 1)) / w where that sum rounded.
// Where 1 + u is exact (u = w - 1 exactly) the result is ln w itself, bit for bit.
template <typename V>
[[gnu::always_inline]] inline V Log1p(V u) {
  const V w = 1.0 + u;
  const V wMinusOne = w - 1.0;
  const Parts<V> logW = LogParts(w);
  const V value = Select(wMinusOne == u, logW.hi, logW.hi + (logW.lo + (u - wMinusOne) / w));
  return Select(u == 0.0, u, value);  // keeps the sign of a zero
}

// --- cos, tan ---

// x - n pi / 2 = y0 + y1, |y0| <= pi / 4, and n modulo 4.
template <typename V>
struct Reduced {
  V y0, y1;
  BitsFor<V> quadrant;
};

// Arguments below this reduce with three 33-bit parts of pi / 2 (fdlibm's medium case); larger ones exactly.
inline constexpr double kLargeArgument = 0x1p20 * 1.5707963267948966;

// For 0 <= x < kLargeArgument: n = nearest(x 2 / pi), y = x - n (p1 + p2 + p3 + p3t) with each n pi times a
// 33-bit part exact and the two subtractions' rounding errors carried in the tail.
template <typename V>
[[gnu::always_inline]] inline Reduced<V> ReduceMedium(V x) {
  constexpr double kShifter = 0x1.8p52;
  const V shifted = x * kTwoOverPi + kShifter;
  const V n = shifted - kShifter;
  const auto quadrant = (BitsOf(shifted) - BitsOf(V(kShifter))) & Constant<V>(3);
  const V a = x - n * kHalfPi1;  // exact
  const Parts<V> first = TwoSum(a, -(n * kHalfPi2));
  const Parts<V> second = TwoSum(first.hi, -(n * kHalfPi3));
  const V tail = (first.lo + second.lo) - n * kHalfPi3t;
  const V y0 = second.hi + tail;
  return {y0, (second.hi - y0) + tail, quadrant};
}

// x 2 / pi = n + f for large x (at least 2^20 pi / 2): the product of x's 53-bit mantissa with the 192 bits of
// 2 / pi that decide n modulo 4 and f to 128 bits; then y = f pi / 2.
inline Reduced<double> ReduceLarge(double x) {
  const std::uint64_t bits = BitsOf(x);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;  // x = mantissa 2^exponent
  const std::uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFULL) | 0x10000000000000ULL;
  // Bits of 2 / pi from position `first` (1 = just after the point) on; earlier bits give multiples of 8.
  const int first = exponent - 2 > 1 ? exponent - 2 : 1;
  const auto word = [](int position) {  // the 64 bits from `position` on
    const int index = (position - 1) / 64;
    const int shift = (position - 1) % 64;
    const std::uint64_t high = kTwoOverPiBits[static_cast<std::size_t>(index)] << shift;
    return shift == 0 ? high : high | (kTwoOverPiBits[static_cast<std::size_t>(index) + 1] >> (64 - shift));
  };
  const std::uint64_t w2 = word(first);
  const std::uint64_t w1 = word(first + 64);
  const std::uint64_t w0 = word(first + 128);
  // mantissa (w2 w1 w0) as four words p3 p2 p1 p0.
  __extension__ typedef unsigned __int128 U128;
  const U128 q0 = static_cast<U128>(mantissa) * w0;
  const U128 q1 = static_cast<U128>(mantissa) * w1 + static_cast<std::uint64_t>(q0 >> 64);
  const U128 q2 = static_cast<U128>(mantissa) * w2 + static_cast<std::uint64_t>(q1 >> 64);
  const auto p0 = static_cast<std::uint64_t>(q0);
  const auto p1 = static_cast<std::uint64_t>(q1);
  const auto p2 = static_cast<std::uint64_t>(q2);
  const auto p3 = static_cast<std::uint64_t>(q2 >> 64);
  // The binary point lies `point` bits above the lowest bit of p0 (189 to 256 bits up).
  const int point = first + 191 - exponent;
  const auto bitsFrom = [&](int position) {  // the 64 bits from `position` (counted from p0's lowest) upward
    const std::uint64_t words[4] = {p0, p1, p2, p3};
    const int index = position / 64;
    const int shift = position % 64;
    const std::uint64_t low = words[index] >> shift;
    return shift == 0 || index == 3 ? low : low | (words[index + 1] << (64 - shift));
  };
  std::uint64_t quadrant = bitsFrom(point) & 3;
  std::uint64_t fractionHigh = bitsFrom(point - 64);
  std::uint64_t fractionLow = bitsFrom(point - 128);
  // Round n to nearest: a fraction of a half or more counts toward the next n, leaving f in [-1/2, 1/2).
  if ((fractionHigh >> 63) != 0) {
    quadrant = (quadrant + 1) & 3;
  }
  // f = (signed high word) 2^-64 + (low word) 2^-128, its two 32-bit halves exact as doubles.
  const auto signedHigh = static_cast<std::int64_t>(fractionHigh);
  const double top = static_cast<double>(signedHigh >> 32) * 0x1p-32;
  const double middle = static_cast<double>(fractionHigh & 0xFFFFFFFFULL) * 0x1p-64;
  const Parts<double> f = TwoSum(top, middle);
  const double fHi = f.hi;
  const double fLo = f.lo + static_cast<double>(fractionLow) * 0x1p-128;
  const Parts<double> product = TwoProduct(fHi, kHalfPiHi);
  const double lo = product.lo + (fLo * kHalfPiHi + fHi * kHalfPiLo);
  const double y0 = product.hi + lo;
  return {y0, (product.hi - y0) + lo, quadrant};
}

template <typename V>
Reduced<V> Reduce(V ax) {
  return ReduceMedium(ax);
}

// cos(x + y) for |x| <= pi / 4, |y| tiny, as hi + lo (x^2 exact, the tail from the table's polynomial).
template <typename V>
[[gnu::always_inline]] inline Parts<V> CosKernel(V x, V y) {
  const Parts<V> square = TwoProduct(x, x);
  const V z = square.hi;
  // In pairs of terms: a shorter chain of dependent operations than one term after the other.
  const V z2 = z * z;
  const V z4 = z2 * z2;
  const V r = z * (((kCosTail[0] + z * kCosTail[1]) + z2 * (kCosTail[2] + z * kCosTail[3])) +
                   z4 * (kCosTail[4] + z * kCosTail[5]));
  const V halfZ = 0.5 * z;
  const V w = 1.0 - halfZ;
  return {w, (((1.0 - w) - halfZ) + (z * r - x * y)) - 0.5 * square.lo};
}

// sin(x + y) for |x| <= pi / 4, |y| tiny, as x + lo.
template <typename V>
[[gnu::always_inline]] inline Parts<V> SinKernel(V x, V y) {
  const V z = x * x;
  const V v = z * x;
  const V r =
      kSinTail[1] + z * (kSinTail[2] + z * (kSinTail[3] + z * (kSinTail[4] + z * (kSinTail[5] + z * kSinTail[6]))));
  return {x, -((z * (0.5 * y - v * r) - y) - v * kSinTail[0])};
}

// cos of a reduced argument, by its quadrant: cos, -sin, -cos, sin.
template <typename V>
[[gnu::always_inline]] inline V CosOfReduced(const Reduced<V>& a) {
  V value;
  if constexpr (std::is_same_v<V, double>) {
    // One value: only the kernel its quadrant needs.
    if ((a.quadrant & 1U) != 0) {
      const Parts<V> s = SinKernel(a.y0, a.y1);
      value = s.hi + s.lo;
    } else {
      const Parts<V> c = CosKernel(a.y0, a.y1);
      value = c.hi + c.lo;
    }
  } else {
    const Parts<V> c = CosKernel(a.y0, a.y1);
    const Parts<V> s = SinKernel(a.y0, a.y1);
    value = Select(MaskFromBit(a.quadrant & Constant<V>(1)), s.hi + s.lo, c.hi + c.lo);
  }
  const auto negate = ((a.quadrant + Constant<V>(1)) & Constant<V>(2)) << 62;
  return FromBits(BitsOf(value) ^ negate);
}

inline double CosLarge(double ax) { return CosOfReduced(ReduceLarge(ax)); }

// Below this |x| the reduction leaves x itself in quadrant 0 (x 2 / pi rounds to 0), exactly.
inline constexpr double kUnreduced = 0.78;

template <typename V>
[[gnu::always_inline]] inline V Cos(V x) {
  const V ax = Abs(x);
  if (All(ax < kUnreduced)) {
    // The common small argument: the cosine kernel alone, as the reduction would give it.
    const Parts<V> c = CosKernel(ax, V(0.0));
    return c.hi + c.lo;
  }
  const V value = CosOfReduced(ReduceMedium(ax));
  const auto large = ax >= kLargeArgument && ax < __builtin_inf();
  return Any(large) ? FixLanes(large, value, ax, CosLarge) : value;  // rare: the exact reduction
}

// Coefficients of tan x = x + x^3 (T0 + T1 x^2 + ...) on |x| <= 0.6744 (fdlibm's kernel, within 1 ulp).
inline constexpr double kTanTerms[13] = {
    0x1.5555555555563p-2,  0x1.111111110fe7ap-3,   0x1.ba1ba1bb341fep-5,  0x1.664f48406d637p-6,  0x1.226e3e96e8493p-7,
    0x1.d6d22c9560328p-9,  0x1.7dbc8fee08315p-10,  0x1.344d8f2f26501p-11, 0x1.026f71a8d1068p-12, 0x1.47e88a03792a6p-14,
    0x1.2b80f32f0a7e9p-14, -0x1.375cbdb605373p-16, 0x1.b2a7074bf7ad4p-16,
};
inline constexpr double kQuarterPiHi = 0x1.921fb54442d18p-1;
inline constexpr double kQuarterPiLo = 0x1.1a62633145c07p-55;
// From here on the kernel works on pi / 4 - |x| instead (tan(pi / 4 - u) = (1 - tan u) / (1 + tan u)).
inline constexpr double kTanNearQuarter = 0x1.59428p-1;

// tan(x + y) - x for |x| below kTanNearQuarter, |y| tiny: x^3 times the polynomial in x^2, with y's share.
template <typename V>
[[gnu::always_inline]] inline V TanTail(V x, V y) {
  const V z = x * x;
  const V w = z * z;
  const double* t = kTanTerms;
  const V r = t[1] + w * (t[3] + w * (t[5] + w * (t[7] + w * (t[9] + w * t[11]))));
  const V v = z * (t[2] + w * (t[4] + w * (t[6] + w * (t[8] + w * (t[10] + w * t[12])))));
  const V s = z * x;
  return (y + z * (s * (r + v) + y)) + t[0] * s;
}

// tan of a reduced argument x + y (|x| <= pi / 4), or -1 / tan in the odd quadrants: the odd polynomial of x,
// near pi / 4 through the complementary angle, and the reciprocal divided out in two parts so that it rounds
// once more at most.
template <typename V>
[[gnu::always_inline]] inline V TanOfReduced(const Reduced<V>& a) {
  const auto odd = MaskFromBit(a.quadrant & Constant<V>(1));
  const V one = Select(odd, V(-1.0), V(1.0));  // the quadrant's sign of the result: tan or -1 / tan
  const auto negative = a.y0 < 0.0;
  const auto nearQuarter = Abs(a.y0) >= kTanNearQuarter;
  const V x0 = Select(negative, -a.y0, a.y0);
  const V y0 = Select(negative, -a.y1, a.y1);
  const V x = Select(nearQuarter, (kQuarterPiHi - x0) + (kQuarterPiLo - y0), a.y0);
  const V y = Select(nearQuarter, V(0.0), a.y1);
  const V r = TanTail(x, y);
  const V sum = x + r;
  // Near pi / 4: (one - 2 (x - (sum^2 / (sum + one) - r))), with the sign of the argument.
  const V complement = one - 2.0 * (x - (sum * sum / (sum + one) - r));
  const V nearValue = Select(negative, -complement, complement);
  // Odd quadrants elsewhere: -1 / sum, with sum and the quotient split into high halves and the rest.
  const V sumHigh = FromBits(BitsOf(sum) & Constant<V>(0xFFFFFFFF00000000ULL));
  const V sumRest = r - (sumHigh - x);
  const V quotient = -1.0 / sum;
  const V quotientHigh = FromBits(BitsOf(quotient) & Constant<V>(0xFFFFFFFF00000000ULL));
  const V reciprocal = quotientHigh + quotient * ((1.0 + quotientHigh * sumHigh) + quotientHigh * sumRest);
  return Select(nearQuarter, nearValue, Select(odd, reciprocal, sum));
}

inline double TanLarge(double ax) { return TanOfReduced(ReduceLarge(ax)); }

template <typename V>
[[gnu::always_inline]] inline V Tan(V x) {
  const V ax = Abs(x);
  if (All(ax < kTanNearQuarter)) {
    // The common small argument (every band design up to about a fifth of the rate): the polynomial alone, as the
    // reduction would leave it.
    const V value = Select(ax < 0x1p-27, ax, ax + TanTail(ax, V(0.0)));
    return FromBits(BitsOf(value) ^ (BitsOf(x) & Constant<V>(0x8000000000000000ULL)));
  }
  V value = TanOfReduced(ReduceMedium(ax));
  const auto large = ax >= kLargeArgument && ax < __builtin_inf();
  if (Any(large)) {
    value = FixLanes(large, value, ax, TanLarge);
  }
  value = Select(ax < 0x1p-27, ax, value);  // tan x rounds to x there
  return FromBits(BitsOf(value) ^ (BitsOf(x) & Constant<V>(0x8000000000000000ULL)));
}

// --- cosh ---

// Below 1/4 by its series; up to 20 as e^x / 2 + 1 / (4 (e^x / 2)) in double-double; above, e^x / 2 alone (the
// other term is below 2^-57 of it), scaled inside exp so that it overflows only where cosh does.
template <typename V>
[[gnu::always_inline]] inline V Cosh(V x) {
  const V ax = Abs(x);
  const Parts<V> half = ExpParts(ax, V(0.0), -1);
  V value = half.hi;
  const auto middle = ax <= 20.0;
  if (Any(middle)) {
    const V h = Select(middle, half.hi, V(1.0));
    const V hLo = Select(middle, half.lo, V(0.0));
    const V q = 0.25 / h;  // 1 / (4 h)
    const Parts<V> product = TwoProduct(q, h);
    const V qLo = (((0.25 - product.hi) - product.lo) - q * hLo) / h;
    const Parts<V> sum = TwoSum(h, q);
    value = Select(middle, sum.hi + (sum.lo + (hLo + qLo)), value);
  }
  const auto nearZero = ax < 0.25;
  if (Any(nearZero)) {
    const V z = ax * ax;
    constexpr double k8 = 1.0 / 40320.0;
    constexpr double k10 = 1.0 / 3628800.0;
    constexpr double k12 = 1.0 / 479001600.0;
    value = Select(nearZero,
                   1.0 + z * (0.5 + z * ((1.0 / 24.0) + z * ((1.0 / 720.0) + z * (k8 + z * (k10 + z * k12))))), value);
  }
  return value;
}

// --- pow ---

// x^y = exp(y ln x) with ln x and y ln x in double-double; y = 0.5 is the square root.
template <typename V>
V Pow(V x, double y) {
  constexpr double kInfinity = __builtin_inf();
  if (y == 0.5) {
    return Select(x == 0.0, V(0.0), Sqrt(x));
  }
  const Parts<V> log = LogParts(x);
  const Parts<V> product = TwoProduct(V(y), log.hi);
  V value = ExpParts(product.hi, product.lo + y * log.lo).hi;
  value = Select(x == kInfinity, V(y > 0.0 ? kInfinity : 0.0), value);
  value = Select(x == 0.0, V(y > 0.0 ? 0.0 : kInfinity), value);
  value = Select(x == 1.0, V(1.0), value);
  value = Select(x < 0.0 || IsNan(x), V(__builtin_nan("")), value);
  return y == 0.0 ? V(1.0) : value;
}

}  // namespace oxlen::engine::math
