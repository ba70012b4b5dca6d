/*
 * Unit tests that pin the exact numbers produced by the engine's scalar primitives: range
 * normalisation, crossfades, waveshapers, decibel conversions, flushing of tiny values, smoothers
 * that update a caller-owned state cell, the noise generator, biquad design and filtering, and the
 * meter needle mapping. Most tests are table-driven, with one struct row per input and a streamed
 * message that names the failing row. Many expectations include the 1e-15 floor the primitives add
 * to keep results off zero, so changing that floor changes these numbers. Each test builds its own
 * state, so the tests share nothing and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "engine/Meters.h"
#include "engine/Primitives.h"

namespace oxlen::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// a and b are the range ends and x the position; later tables reuse this row with a and b left at
// 0.
struct RangeCase {
  double a, b, x, expected;
};

// The cases fit (x - a) / (b - a) capped at 1, with results at or below zero replaced by 1e-15.
// For example, 450 in 100..2000 gives 350/1900, 50 gives the floor, the empty range 5..5 also
// gives the floor, and -12 in -48..0 gives 36/48.
TEST(NormaliseRange, PositionIsClampedWithTinyFloor) {
  const RangeCase cases[] = {
      {100, 2000, 450, 350.0 / 1900.0},
      {100, 2000, 50, 1e-15},
      {5, 5, 7, 1e-15},
      {0, 1, 3, 1.0},
      {0, 10, 2.5, 0.25},
      {-48, 0, -12, 0.75},
  };
  for (const RangeCase& c : cases) {
    EXPECT_DOUBLE_EQ(NormaliseRange(c.a, c.b, c.x), c.expected) << c.a << " " << c.b << " " << c.x;
  }
  // NaN is not clamped and comes back as NaN.
  EXPECT_TRUE(std::isnan(NormaliseRange(0, 1, kNaN)));
}

TEST(Crossfades, NegativeWeightsBecomeTinyExceptInTheUnitVariant) {
  // A weight of -1 becomes the 1e-15 floor, which times the span of 2 lands 2e-15 above the first
  // endpoint. The Unit variant instead clamps exactly to the endpoints.
  const double linear = LinearCrossfade(2, 4, -1);
  EXPECT_NE(linear, 2.0);
  EXPECT_NEAR(linear, 2.0 + 2e-15, 1e-15);
  EXPECT_EQ(SmoothCrossfadeUnit(2, 4, -1), 2.0);
  EXPECT_EQ(SmoothCrossfadeUnit(2, 4, 5), 4.0);
  // Weights above 1 saturate at the second endpoint in all three variants.
  EXPECT_EQ(SmoothCrossfade(1, 3, 0.5), 2.0);
  EXPECT_EQ(SmoothCrossfade(1, 3, 7), 3.0);
  EXPECT_EQ(LinearCrossfade(1, 3, 7), 3.0);
  // smoothstep(0.25) = 3/16 - 2/64 = 0.15625
  EXPECT_DOUBLE_EQ(SmoothCrossfade(0, 1, 0.25), 0.15625);
  EXPECT_DOUBLE_EQ(SmoothCrossfadeUnit(0, 1, 0.25), 0.15625);
  // 10 + 0.25 * (20 - 10) = 12.5.
  EXPECT_DOUBLE_EQ(LinearCrossfade(10, 20, 0.25), 12.5);
}

struct ShapeCase {
  const char* name;
  // A plain function pointer lets one table cover every double-to-double shaper.
  double (*function)(double);
  double x;
  double expected;
};

TEST(Shaping, EdgeValues) {
  const double pi = std::numbers::pi;
  // The overshoot rows show CubicSoftClip is not clamped: ±3 comes back as ∓1. The cosine rows fit
  // -cos(2x), x·cos²x gives pi/3 · 0.25 at pi/3, and CircleRamp at 0.5 gives sqrt(1 - 0.25).
  const ShapeCase cases[] = {
      {"clip 1", CubicSoftClip, 1.0, 0.8518505},
      {"clip 3 overshoots", CubicSoftClip, 3.0, -1.0},
      {"clip -3 overshoots", CubicSoftClip, -3.0, 1.0},
      {"clip 0.5", CubicSoftClip, 0.5, 0.5 - 0.1481495 / 8},
      {"signed clamp high", ClampSigned, 1.5, 1.0},
      {"signed clamp low", ClampSigned, -7.0, -1.0},
      {"signed clamp inside", ClampSigned, -0.25, -0.25},
      {"shifted cosine 0", ShiftedDoubleCosine, 0.0, -1.0},
      {"shifted cosine pi/2", ShiftedDoubleCosine, pi / 2, 1.0},
      {"shifted cosine pi/4", ShiftedDoubleCosine, pi / 4, 0.0},
      {"cosine squared pi/3", CosineSquaredWeight, pi / 3, pi / 3 * 0.25},
      {"cosine squared pi/2", CosineSquaredWeight, pi / 2, 0.0},
      {"circle 0", CircleRamp, 0.0, 0.0},
      {"circle 1", CircleRamp, 1.0, 1.0},
      {"circle 2", CircleRamp, 2.0, 0.0},
      {"circle 0.5", CircleRamp, 0.5, std::sqrt(0.75)},
      {"dB of 10", AmplitudeToDb, 10.0, 20.0},
      {"dB of -0.1", AmplitudeToDb, -0.1, -20.0},
      {"gain of 20 dB", DbToGain, 20.0, 10.0},
      {"gain of -6 dB", DbToGain, -6.0, 0.50118723362727224},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_NEAR(c.function(c.x), c.expected, 1e-12) << c.name;
  }
  // A negative CircleRamp input yields NaN, and zero amplitude maps to minus infinity decibels, so
  // neither is floored.
  EXPECT_TRUE(std::isnan(CircleRamp(-0.1)));
  EXPECT_EQ(AmplitudeToDb(0.0), -kInf);
}

// The square is taken in single precision, so 1e20 squared overflows to infinity and 1e-24 squared
// underflows to 0.
TEST(FloatMagnitude, SinglePrecisionSquareRootOfTheSquare) {
  EXPECT_EQ(FloatMagnitude(-0.1), 0.1F);
  EXPECT_EQ(FloatMagnitude(1e10), 1e10F);
  EXPECT_EQ(FloatMagnitude(1e20), std::numeric_limits<float>::infinity());
  EXPECT_EQ(FloatMagnitude(1e-24), 0.0F);
  // 3e-20 squared is a subnormal single: the root keeps only a few digits.
  EXPECT_NE(FloatMagnitude(3e-20), 3e-20F);
  EXPECT_NEAR(FloatMagnitude(3e-20), 3e-20F, 3e-22F);
}

TEST(FlushTiny, KeepsOnlyFiniteValuesFromTwoToTheMinus54) {
  // Magnitudes below 2^-54 flush to zero, as do both infinities and NaN; the boundary itself and
  // negative values above it survive.
  const double boundary = std::ldexp(1.0, -54);
  const RangeCase cases[] = {
      {0, 0, 1e-17, 0.0},
      {0, 0, 1e-16, 1e-16},
      {0, 0, -1e-16, -1e-16},
      {0, 0, boundary, boundary},
      {0, 0, std::nextafter(boundary, 0.0), 0.0},
      {0, 0, kInf, 0.0},
      {0, 0, -kInf, 0.0},
      {0, 0, 12.5, 12.5},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(FlushTiny(c.x), c.expected) << c.x;
  }
  EXPECT_EQ(FlushTiny(kNaN), 0.0);
}

TEST(Smoothers, OnePoleStoresOneTinyLessThanItReturns) {
  double cell = 5.0;
  // The cell ends at the new value plus 1e-15, and the return is 1e-15 above that. Moving 1 toward
  // 3 with 0.25 gives 1.5.
  EXPECT_EQ(OnePoleSmooth(cell, 0.0, 1.0), 2e-15);
  EXPECT_EQ(cell, 1e-15);
  cell = 1.0;
  EXPECT_DOUBLE_EQ(OnePoleSmooth(cell, 3.0, 0.25), 1.5 + 2e-15);
  EXPECT_DOUBLE_EQ(cell, 1.5 + 1e-15);
}

TEST(Smoothers, TwoPointAverageIsTheMeanOfThisAndThePreviousInput) {
  double cell = 0.0;
  // (0 + 1) / 2 = 0.5, then (1 + 3) / 2 = 2; the cell keeps the last input, 3.
  EXPECT_EQ(TwoPointAverage(cell, 1.0, 1.0), 0.5);
  EXPECT_EQ(TwoPointAverage(cell, 3.0, 1.0), 2.0);
  EXPECT_EQ(cell, 3.0);
}

TEST(Smoothers, AbsoluteChange) {
  double cell = 1.0;
  // The result is |x - cell|, with a zero change floored to 1e-15. The second call shows the cell
  // takes 1 from 4 only after returning 3, and NaN input also yields the floor.
  EXPECT_EQ(AbsoluteChange(cell, 4.0), 3.0);
  EXPECT_EQ(AbsoluteChange(cell, 1.0), 3.0);
  EXPECT_EQ(AbsoluteChange(cell, 1.0), 1e-15);
  EXPECT_EQ(AbsoluteChange(cell, kNaN), 1e-15);
}

TEST(Smoothers, SlowTrackerReturnsLevelTimesOneMinusPreviousShape) {
  double level = 0.0;
  double shape = 0.0;
  // With 1 in the fourth argument as well as the third, the call returns 0 and leaves both cells
  // at zero.
  EXPECT_EQ(SlowTracker(level, shape, 1.0, 1.0, 0.5, 0.5), 0.0);
  EXPECT_EQ(level, 0.0);
  EXPECT_EQ(shape, 0.0);

  // level 0.5; shape 0.25 mapped through 4/pi p - 4/pi^2 p^2.
  const double pi = std::numbers::pi;
  EXPECT_DOUBLE_EQ(SlowTracker(level, shape, 1.0, 2.0, 0.5, 0.5), 0.5);
  // (4/pi)(0.25) - (4/pi²)(0.0625) = 1/pi - 0.25/pi².
  const double shape1 = 1.0 / pi - 0.25 / (pi * pi);
  EXPECT_DOUBLE_EQ(shape, shape1);
  // level 0.25 + 0.5 = 0.75, times (1 - the previous shape).
  EXPECT_DOUBLE_EQ(SlowTracker(level, shape, 1.0, 2.0, 0.5, 0.5), 0.75 * (1.0 - shape1));
}

TEST(Noise, XoroshiroPlusPlusSequence) {
  // Reference words of xoroshiro128++ from the state (1, 2), computed with an independent implementation.
  NoiseState state{1, 2};
  const std::uint64_t expected[] = {0x60001ULL, 0x260c000660007ULL, 0x180acc04718606d3ULL, 0x9e226d35036fc4c7ULL};
  for (std::uint64_t word : expected) {
    EXPECT_EQ(NextNoiseWord(state), word);
  }
  // The state after four draws is checked too, so the state update is pinned as well as the output
  // words.
  EXPECT_EQ(state, (NoiseState{0x8283010c283000d3ULL, 0x830580003c2020e0ULL}));
}

TEST(Noise, BitsAndJitter) {
  // (word mod 44100) div 22050 of the words above: 1, 0, 0, 1.
  NoiseState bits{1, 2};
  // Three copies of one start state show NoiseBit and SubStepJitter consume one word per call
  // alike. The jitter maps a bit of 1 to 1 + 0.3·amount and 0 to 1 - 0.3·amount, and amount 0
  // still advances the state.
  NoiseState jitter{1, 2};
  NoiseState neutral{1, 2};
  const double expectedBits[] = {1, 0, 0, 1};
  for (double bit : expectedBits) {
    EXPECT_EQ(NoiseBit(bits), bit);
    EXPECT_DOUBLE_EQ(SubStepJitter(jitter, 1.0), bit == 1 ? 1.3 : 0.7);
    EXPECT_EQ(SubStepJitter(neutral, 0.0), 1.0);
  }
  EXPECT_EQ(jitter, bits);
  EXPECT_EQ(neutral, bits);

  NoiseState state{0x9E3779B97F4A7C15ULL, 0xD1B54A32D192ED03ULL};
  double ones = 0;
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) {
    const double bit = NoiseBit(state);
    ASSERT_TRUE(bit == 0.0 || bit == 1.0);
    ones += bit;
  }
  // Over 100000 draws, the share of ones stays within 0.01 of one half.
  EXPECT_NEAR(ones / kDraws, 0.5, 0.01);

  // Every bit is (word mod 44100) div 22050 of its word.
  NoiseState words{0x9E3779B97F4A7C15ULL, 0xD1B54A32D192ED03ULL};
  NoiseState drawn = words;
  for (int i = 0; i < kDraws; ++i) {
    ASSERT_EQ(NoiseBitIndex(drawn), static_cast<int>((NextNoiseWord(words) % 44100U) / 22050U)) << i;
  }
}

TEST(Biquad, DesignCoefficientsForKAndQOfOne) {
  BiquadSlot slot;
  // The filter state is set before designing and checked after, which shows that redesigning
  // leaves z1 and z2 untouched. The band-pass b1 is the 1e-15 floor rather than 0.
  slot.z1 = 0.25;
  slot.z2 = -0.5;
  DesignBandPass(slot, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(slot.b0, 1.0 / 3.0);
  EXPECT_EQ(slot.b1, 1e-15);
  EXPECT_DOUBLE_EQ(slot.b2, -1.0 / 3.0);
  EXPECT_EQ(slot.a1, 0.0);
  EXPECT_DOUBLE_EQ(slot.a2, 1.0 / 3.0);
  DesignLowPass(slot, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(slot.b0, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(slot.b1, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(slot.b2, 1.0 / 3.0);
  DesignHighPass(slot, 1.0, 1.0);
  EXPECT_DOUBLE_EQ(slot.b0, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(slot.b1, -2.0 / 3.0);
  EXPECT_DOUBLE_EQ(slot.b2, 1.0 / 3.0);
  EXPECT_EQ(slot.z1, 0.25);
  EXPECT_EQ(slot.z2, -0.5);
}

TEST(Biquad, ImpulseResponseOfAOnePoleSection) {
  // y[n] = x[n] + 0.5 y[n-1]: impulse response 1, 0.5, 0.25, ... (each stored state carries 1e-15).
  BiquadSlot slot{1.0, 0.0, 0.0, -0.5, 0.0, 0.0, 0.0};
  double expected = 1.0;
  for (int n = 0; n < 6; ++n) {
    EXPECT_NEAR(RunBiquad(slot, n == 0 ? 1.0 : 0.0), expected, 1e-14) << n;
    expected *= 0.5;
  }
}

TEST(Biquad, DesignedLowPassHasUnitGainAtDcAndQAtCutOff) {
  // Bilinear designs at K = tan(pi f / fs): |H| at f equals Q for low- and high-pass, 1 for band-pass.
  const double rate = 48000.0;
  const double f = 1000.0;
  const double k = std::tan(std::numbers::pi * f / rate);
  const auto magnitude = [&](const BiquadSlot& s, double frequency) {
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
    // Evaluates the transfer function in z^-1 on the unit circle at the given frequency.
    return std::abs((s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z));
  };
  BiquadSlot lowPass;
  DesignLowPass(lowPass, k, 0.7071);
  EXPECT_NEAR(magnitude(lowPass, f), 0.7071, 1e-9);
  EXPECT_NEAR(magnitude(lowPass, 0.0), 1.0, 1e-12);
  BiquadSlot bandPass;
  DesignBandPass(bandPass, k, 0.6);
  EXPECT_NEAR(magnitude(bandPass, f), 1.0, 1e-9);
  EXPECT_LT(magnitude(bandPass, 0.0), 1e-12);
}

TEST(Needle, ThreeSegmentsUpToTenDb) {
  // The slopes are 0.2667 per dB from 0 to -1, 0.2 from -1 to -2, and 1/15 from -2 to -10. For
  // example, -6 gives 0.4667 + 4/15 = 0.7333, and anything below -10 stays at 1.
  const RangeCase cases[] = {
      {0, 0, 0.0, 0.0},
      {0, 0, -0.5, 0.13333333333},
      {0, 0, -1.0, 0.26666666666},
      {0, 0, -1.5, 0.36666666666},
      {0, 0, -2.0, 0.46666666666},
      {0, 0, -6.0, 0.73333333333},
      {0, 0, -10.0, 1.0},
      {0, 0, -36.9, 1.0},
  };
  for (const RangeCase& c : cases) {
    EXPECT_NEAR(NeedlePosition(c.x), c.expected, 1e-10) << c.x;
  }
  // The result goes through single precision, and a tiny input yields the 1e-15 floor.
  EXPECT_EQ(FallingNeedlePosition(-4.0), static_cast<double>(0.4F));
  EXPECT_EQ(FallingNeedlePosition(1e-13), static_cast<double>(1e-15F));
}

}  // namespace
}  // namespace oxlen::engine
