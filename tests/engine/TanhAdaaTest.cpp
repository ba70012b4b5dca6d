#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/TanhAdaa.h"

namespace oxlen::engine {
namespace {

using Real = long double;

// Tanh-sinh quadrature of f over [a, b] in long double: exact to double precision for smooth integrands and
// for the integrable end-point singularities used here.
Real Integrate(const std::function<Real(Real)>& f, Real a, Real b) {
  if (b < a) {
    return -Integrate(f, b, a);
  }
  const Real halfPi = std::numbers::pi_v<Real> / 2;
  const Real step = 1.0L / 128;
  const Real centre = (a + b) / 2;
  const Real half = (b - a) / 2;
  Real sum = 0;
  for (int k = -640; k <= 640; ++k) {
    const Real t = k * step;
    const Real u = halfPi * std::sinh(t);
    const Real node = std::tanh(u);
    const Real weight = halfPi * std::cosh(t) / (std::cosh(u) * std::cosh(u));
    const Real s = centre + half * node;
    if (s <= a || s >= b) {
      continue;
    }
    sum += weight * f(s);
  }
  return sum * half * step;
}

// Li2(x) = -integral over s in [0, 1] of ln(1 - x s) / s, for -1 <= x < 1.
Real DilogarithmByIntegral(Real x) {
  return -Integrate([x](Real s) { return std::log1p(-x * s) / s; }, 0, 1);
}

// Li2 anywhere: the integral inside [-1, 1), the inversion identity (real part) outside.
Real ReferenceDilogarithm(Real x) {
  const Real piSquared = std::numbers::pi_v<Real> * std::numbers::pi_v<Real>;
  if (x < -1) {
    const Real l = std::log(-x);
    return -piSquared / 6 - l * l / 2 - DilogarithmByIntegral(1 / x);
  }
  if (x > 1) {
    const Real l = std::log(x);
    return piSquared / 3 - l * l / 2 - DilogarithmByIntegral(1 / x);
  }
  return DilogarithmByIntegral(x);
}

// Li2(x) = sum of x^k / k^2, for |x| <= 1/2.
Real DilogarithmBySeries(Real x) {
  Real sum = 0;
  Real power = x;
  for (int k = 1; k < 200; ++k) {
    sum += power / (Real(k) * k);
    power *= x;
  }
  return sum;
}

// The second antiderivative of tanh, integrating ln(cosh) from 0.
Real ReferenceAntiderivative2(Real x) {
  return Integrate([](Real u) { return std::log(std::cosh(u)); }, 0, x);
}

TEST(Dilogarithm, ExactValuesAtTheSpecialPoints) {
  EXPECT_EQ(Dilogarithm(-1.0), -0.8224670334241132);
  EXPECT_EQ(Dilogarithm(0.0), 0.0);
  EXPECT_EQ(Dilogarithm(-0.0), 0.0);
  EXPECT_EQ(Dilogarithm(1.0), 1.6449340668482264);
  const double half = std::numbers::pi * std::numbers::pi / 12 - std::log(2.0) * std::log(2.0) / 2;
  EXPECT_NEAR(Dilogarithm(0.5), half, 1e-15);
  EXPECT_NEAR(Dilogarithm(0.5), 0.58224052646501, 1e-14);
}

TEST(Dilogarithm, IntegralReferenceIsSound) {
  // The quadrature agrees with the power series where that converges fast, and hits the known values.
  for (const Real x : {-0.5L, -0.2L, 0.1L, 0.45L}) {
    EXPECT_NEAR(static_cast<double>(DilogarithmByIntegral(x)), static_cast<double>(DilogarithmBySeries(x)), 1e-17);
  }
  EXPECT_NEAR(static_cast<double>(ReferenceDilogarithm(-1)), -std::numbers::pi * std::numbers::pi / 12, 1e-16);
  EXPECT_NEAR(static_cast<double>(ReferenceDilogarithm(2)), std::numbers::pi * std::numbers::pi / 4, 1e-15);
}

TEST(Dilogarithm, MatchesIndependentReferenceAcrossEveryRange) {
  const std::vector<double> points = {
      -1e12,      -1e6, -300.0, -40.0,     -3.0,      -1.5,      -1.0000001,  // x < -1
      -0.9999999, -0.9, -0.5,   -0.25,     -1e-3,     -1e-9,                  // -1 < x < 0
      1e-12,      1e-5, 0.1,    0.25,      0.4999999,                         // 0 < x < 0.5
      0.5000001,  0.6,  0.75,   0.9,       0.999,     0.9999999,              // 0.5 <= x < 1
      1.0000001,  1.2,  1.5,    1.9999999,                                    // 1 < x < 2
      2.0,        2.5,  7.0,    100.0,     1e8,                               // x >= 2
  };
  for (const double x : points) {
    const double expected = static_cast<double>(ReferenceDilogarithm(static_cast<Real>(x)));
    EXPECT_NEAR(Dilogarithm(x), expected, 2e-15 * std::max(1.0, std::abs(expected))) << "x = " << x;
  }
}

TEST(Dilogarithm, DenseSweepStaysWithinAFewUlpOfTheReference) {
  for (double x = -6.0; x <= 6.0; x += 0.0137) {
    const double expected = static_cast<double>(ReferenceDilogarithm(static_cast<Real>(x)));
    EXPECT_NEAR(Dilogarithm(x), expected, 2e-15 * std::max(1.0, std::abs(expected))) << "x = " << x;
  }
}

TEST(TanhAntiderivative2, HandCheckedValuesAndOddSymmetry) {
  EXPECT_EQ(TanhAntiderivative2(0.0), 0.0);
  EXPECT_NEAR(TanhAntiderivative2(1.0), 0.1525800937949, 1e-13);
  EXPECT_NEAR(TanhAntiderivative2(-1.0), -0.1525800937949, 1e-13);
  for (const double x : {1e-3, 0.3, 1.7, 4.0, 25.0, 120.0, 353.0}) {
    EXPECT_NEAR(TanhAntiderivative2(-x), -TanhAntiderivative2(x), 1e-15 * std::max(1.0, x * x)) << x;
  }
}

TEST(TanhAntiderivative2, MatchesTheIntegralOfLogCosh) {
  for (const double x : {-30.0, -8.0, -2.5, -0.6, -0.05, 0.02, 0.4, 1.3, 3.0, 9.0, 30.0}) {
    const double expected = static_cast<double>(ReferenceAntiderivative2(static_cast<Real>(x)));
    EXPECT_NEAR(TanhAntiderivative2(x), expected, 1e-14 + 1e-13 * std::abs(expected)) << "x = " << x;
  }
}

// Beyond the overflow of exp(-2x) and cosh(x) the function still has its exact large-argument value
// x^2 / 2 - |x| ln 2 + pi^2 / 24 (odd), and the guard must give it instead of infinity or NaN.
TEST(TanhAntiderivative2, StaysFiniteAndExactBeyondTheOverflowOfItsFormula) {
  const auto largeArgument = [](double x) {
    const Real ax = std::abs(Real(x));
    const Real pi = std::numbers::pi_v<Real>;
    const Real value = ax * ax / 2 - ax * std::numbers::ln2_v<Real> + pi * pi / 24;
    return static_cast<double>(x < 0 ? -value : value);
  };
  for (const double x : {-1e30, -1e6, -2000.0, -711.0, -400.0, -355.0, 300.0, 709.0, 711.0, 1e4, 1e30}) {
    const double value = TanhAntiderivative2(x);
    EXPECT_TRUE(std::isfinite(value)) << x;
    EXPECT_NEAR(value, largeArgument(x), 1e-14 * std::abs(largeArgument(x))) << x;
  }
  // Either side of where exp(-2x) overflows the values join up.
  const double inside = TanhAntiderivative2(-354.8);
  const double outside = TanhAntiderivative2(-354.9);
  EXPECT_NEAR(outside - inside, -0.1 * (354.85 - std::numbers::ln2), 1e-9);
}

TEST(LogCosh, EqualsLnCoshWhereFiniteAndItsLimitBeyond) {
  for (const double u : {-700.0, -3.0, 0.0, 0.5, 20.0, 709.0}) {
    EXPECT_EQ(LogCosh(u), std::log(std::cosh(u))) << u;
  }
  EXPECT_EQ(LogCosh(711.0), 711.0 - std::numbers::ln2);
  EXPECT_EQ(LogCosh(-1e300), 1e300);
}

TEST(TanhAdaa2, ConstantInputTakesTheHardClampPath) {
  struct Case {
    double input;
    double third;
  };
  for (const Case c : {Case{0.5, 0.5}, Case{-0.25, -0.25}, Case{3.0, 1.0}, Case{-3.0, -1.0}}) {
    TanhAdaaState state;
    TanhAdaa2(state, c.input);
    TanhAdaa2(state, c.input);
    EXPECT_EQ(TanhAdaa2(state, c.input), c.third) << c.input;  // not tanh(0.5)
  }
}

TEST(TanhAdaa2, FallsBackWhenTheInputReturnsToItsOlderValue) {
  // 0, 1, 0: the third input equals the one two steps back, so the midpoint rule applies with m = 0, delta =
  // -1: y = (ln cosh 0 + (F2(1) - F2(0)) / -1) * (2 / -1) = 2 F2(1).
  TanhAdaaState state;
  TanhAdaa2(state, 0.0);
  TanhAdaa2(state, 1.0);
  EXPECT_NEAR(TanhAdaa2(state, 0.0), 2 * 0.1525800937949, 2e-13);
}

TEST(TanhAdaa2, SlowRampFollowsTanhOneSampleLate) {
  TanhAdaaState state;
  const double step = 1e-3;
  double previous = -3.0;
  TanhAdaa2(state, previous - step);
  TanhAdaa2(state, previous);
  for (double x = previous + step; x < 3.0; x += step) {
    const double y = TanhAdaa2(state, x);
    ASSERT_NEAR(y, std::tanh(previous), 2e-7) << "x = " << x;
    previous = x;
  }
}

TEST(TanhAdaa2, OutputAndStateStayFiniteForHugeInputsAndRecover) {
  const auto clean = [](int n) { return 0.8 * std::sin(0.01 * n); };
  for (const double huge : {1e30, -1e30, 1e300, -std::numeric_limits<double>::max(), 800.0, -400.0}) {
    TanhAdaaState hit;
    for (int n = 0; n < 4; ++n) {
      EXPECT_TRUE(std::isfinite(TanhAdaa2(hit, n % 2 ? huge : huge * 0.5))) << huge;
    }
    TanhAdaa2(hit, huge);
    TanhAdaa2(hit, huge);  // two equal inputs: the ln(cosh) fall-back of the slope
    TanhAdaaState fresh;
    for (int n = 0; n < 200; ++n) {
      const double y = TanhAdaa2(hit, clean(n));
      const double reference = TanhAdaa2(fresh, clean(n));
      EXPECT_TRUE(std::isfinite(y)) << huge << " at " << n;
      // Two clean samples refill the state completely; from the third on both instances agree exactly.
      if (n >= 3) {
        ASSERT_EQ(y, reference) << huge << " at " << n;
      }
    }
  }
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(TanhAdaaLanes, EachLaneIsTheScalarResultBitForBit) {
  // The vari-gain stage runs its two instances side by side: every output and every state value of a lane must be
  // those of a scalar instance fed the same inputs, through the ordinary step, both fall-backs (inputs returning
  // within the tolerance), the overflow of exp(-2x) and the input limit.
  TanhAdaaLanes lanes;
  std::array<TanhAdaaState, 2> scalar{};
  std::uint64_t x = 0x2545F4914F6CDD1DULL;
  const auto random = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<double>(x >> 11) * 0x1p-53;
  };
  std::array<double, 2> input{0.0, 0.0};
  for (int n = 0; n < 20000; ++n) {
    for (int lane = 0; lane < 2; ++lane) {
      const double r = random();
      double& v = input[static_cast<std::size_t>(lane)];
      if (r < 0.1) {
        v = v + 4e-6 * (random() - 0.5);  // within the tolerance of the previous input
      } else if (r < 0.15) {
        v = -v;
      } else if (r < 0.17) {
        v = (random() - 0.5) * 2e7;  // beyond the limit and the overflow of exp(-2x)
      } else if (r < 0.2) {
        v = (random() - 0.5) * 1600.0;
      } else {
        v = 0.9 * v + (random() - 0.5) * 3.0;
      }
    }
    const Lanes y = TanhAdaa2(lanes, Lanes(input[0], input[1]));
    for (int lane = 0; lane < 2; ++lane) {
      TanhAdaaState& one = scalar[static_cast<std::size_t>(lane)];
      const double expected = TanhAdaa2(one, input[static_cast<std::size_t>(lane)]);
      const TanhAdaaState got = lanes.Lane(lane);
      ASSERT_TRUE(Same(y[lane], expected)) << "sample " << n << ", lane " << lane;
      ASSERT_TRUE(Same(got.previousInput, one.previousInput) && Same(got.olderInput, one.olderInput) &&
                  Same(got.previousIntegral, one.previousIntegral) && Same(got.previousSlope, one.previousSlope))
          << "sample " << n << ", lane " << lane;
    }
  }
}

TEST(TanhAdaaLanes, DilogarithmAndAntiderivativeLanesMatchTheScalarFunctions) {
  for (int i = -4000; i <= 4000; ++i) {
    // Dilogarithm arguments -e for e from 0 to 1, densest near 0 and near 1; antiderivative arguments from -800
    // to 800.
    const double t = i / 4000.0;
    const double e0 = std::pow(10.0, -15.0 * std::abs(t));
    const double e1 = 1.0 - std::abs(t) * 1e-3;
    const Lanes dilog = DilogarithmOfMinusUnit(Lanes(e0, e1));
    EXPECT_TRUE(Same(dilog[0], DilogarithmOfMinusUnit(e0))) << e0;
    EXPECT_TRUE(Same(dilog[1], DilogarithmOfMinusUnit(e1))) << e1;
    // Inside (0, 1) the general function takes the same path.
    if (e0 < 1.0) {
      EXPECT_TRUE(Same(dilog[0], Dilogarithm(-e0))) << e0;
    }
    if (e1 < 1.0) {
      EXPECT_TRUE(Same(dilog[1], Dilogarithm(-e1))) << e1;
    }
    const double a0 = 800.0 * t;
    const double a1 = 3.0 * t + 1e-9;
    const Lanes integral = TanhAntiderivative2(Lanes(a0, a1));
    EXPECT_TRUE(Same(integral[0], TanhAntiderivative2(a0))) << a0;
    EXPECT_TRUE(Same(integral[1], TanhAntiderivative2(a1))) << a1;
  }
  // The ends: Li2(0) = 0 and Li2(-1) = -pi^2 / 12.
  EXPECT_EQ(DilogarithmOfMinusUnit(0.0), 0.0);
  EXPECT_NEAR(DilogarithmOfMinusUnit(1.0), -kPiSquaredOverTwelve, 4e-16);
  EXPECT_EQ(DilogarithmOfMinusUnit(1.0), kDilogarithmOfMinusOne);
}

}  // namespace
}  // namespace oxlen::engine
