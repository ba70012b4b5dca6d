#pragma once

// The anti-aliased hyperbolic tangent of the stereo vari-gain stage: second-order antiderivative
// anti-aliasing over tanh, with the real dilogarithm that its second antiderivative needs.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/Lanes.h"
#include "engine/Math.h"

namespace oxlen::engine {

inline constexpr double kPiSquaredOverSix = 1.6449340668482264;
inline constexpr double kPiSquaredOverTwelve = 0.8224670334241132;
inline constexpr double kPiSquaredOverThree = 3.289868133696453;

// Li2(y) / y on y in [0, 1/2] as P(z) / Q(z) with z = y - 1/4; coefficients from the constant term up.
inline constexpr std::array<double, 8> kDilogNumerator = {
    1.0706105563309305, -4.53535627302014,   7.481965759628641,   -6.051612431513241,
    2.4733515209909815, -0.4693756514375463, 0.03160891044068722, -0.0002463061261464504,
};
inline constexpr std::array<double, 8> kDilogDenominator = {
    1.0,
    -4.535568212185605,
    8.179002977324743,
    -7.463419085376747,
    3.624539250392529,
    -0.8993678474004118,
    0.098554565816757,
    -0.0032116618742475188,
};

// In pairs of terms (Estrin's scheme): four steps of dependent operations where Horner's scheme takes seven.
template <typename V>
[[gnu::always_inline]] inline V EvaluatePolynomial(const std::array<double, 8>& c, V z) {
  const V z2 = z * z;
  const V z4 = z2 * z2;
  return ((c[0] + c[1] * z) + z2 * (c[2] + c[3] * z)) + z4 * ((c[4] + c[5] * z) + z2 * (c[6] + c[7] * z));
}

// The real dilogarithm Li2(x) for every real x (the real part above 1). Each range is reduced to y in [0, 1/2]
// by the reflection, Landen or inversion identity, then r + s * y * P(z) / Q(z).
inline double Dilogarithm(double x) {
  double y = 0.0;
  double r = 0.0;
  double s = 1.0;
  if (x < -1.0) {
    const double l = math::Log(1.0 - x);
    y = 1.0 / (1.0 - x);
    r = (0.5 * l - math::Log(-x)) * l - kPiSquaredOverSix;
  } else if (x == -1.0) {
    return -kPiSquaredOverTwelve;
  } else if (x < 0.0) {
    const double l = math::Log1p(-x);
    y = x / (x - 1.0);
    r = -0.5 * l * l;
    s = -1.0;
  } else if (x == 0.0) {
    return 0.0;
  } else if (x < 0.5) {
    y = x;
  } else if (x < 1.0) {
    y = 1.0 - x;
    r = kPiSquaredOverSix - math::Log(1.0 - x) * math::Log(x);
    s = -1.0;
  } else if (x == 1.0) {
    return kPiSquaredOverSix;
  } else if (x < 2.0) {
    const double l = math::Log(x);
    y = 1.0 - 1.0 / x;
    r = kPiSquaredOverSix - l * (math::Log(y) + 0.5 * l);
  } else {
    const double l = math::Log(x);
    y = 1.0 / x;
    r = kPiSquaredOverThree - 0.5 * l * l;
    s = -1.0;
  }
  const double z = y - 0.25;
  return (EvaluatePolynomial(kDilogNumerator, z) * (s * y)) / EvaluatePolynomial(kDilogDenominator, z) + r;
}

// ln(cosh(u)). Where cosh overflows (|u| above about 710) ln(cosh(u)) is |u| - ln 2 to the last bit, so that
// value stands in and a huge argument gives a finite level instead of infinity.
inline double LogCosh(double u) {
  const double value = math::Log(math::Cosh(u));
  return std::isfinite(value) ? value : std::abs(u) - std::numbers::ln2;
}

inline Lanes LogCosh(Lanes u) {
  const Lanes value = math::Log(math::Cosh(u));
  return Select(value - value == 0.0, value, Abs(u) - std::numbers::ln2);
}

// Li2(-e) for 0 <= e <= 1, for one value or two lanes: the identity for -1 < x < 0 of Dilogarithm, which brings
// -e to y = e / (1 + e) in [0, 1/2] (for 0 < e < 1 bit for bit Dilogarithm(-e)).
template <typename V>
[[gnu::always_inline]] inline V DilogarithmOfMinusUnit(V e) {
  const V l = math::Log1p(e);
  const V y = e / (1.0 + e);
  const V z = y - 0.25;
  return (EvaluatePolynomial(kDilogNumerator, z) * -y) / EvaluatePolynomial(kDilogDenominator, z) + -0.5 * l * l;
}

// Li2(-1) = -pi^2 / 12 as DilogarithmOfMinusUnit(1) gives it (3 ulps off).
inline constexpr double kDilogarithmOfMinusOne = -0x1.a51a6625307d6p-1;

// The second antiderivative of tanh that is 0 at 0: its derivative is ln(cosh(x)). With ln cosh t = t - ln 2 +
// ln(1 + e^(-2t)) the integral from 0 is x^2 / 2 - x ln 2 + (Li2(-e^(-2x)) - Li2(-1)) / 2. The function is odd,
// so it is worked out for |x|, where e^(-2|x|) lies in [0, 1] and nothing overflows below |x| = 1e154. Li2(-1) is
// taken as the approximation gives it, so that the value is exactly 0 at 0 and joins its odd extension smoothly.
template <typename V>
[[gnu::always_inline]] inline V TanhAntiderivative2(V x) {
  const V ax = Abs(x);
  const V e = math::Exp(-2.0 * ax);
  const V value = ((DilogarithmOfMinusUnit(e) - kDilogarithmOfMinusOne) - (2.0 * std::numbers::ln2 - ax) * ax) * 0.5;
  return FromBits(BitsOf(value) ^ (BitsOf(x) & Constant<V>(0x8000000000000000ULL)));  // odd: exactly -F(-x)
}

// Inputs closer than this count as equal: the divided differences fall back to their limits.
inline constexpr double kAdaaTolerance = 1e-5;

// Inputs are limited to this magnitude, far beyond where tanh is flat and the antiderivative formula would
// overflow, so that the integrals and divided differences stay finite for any finite input; the state is never
// reset, so it must never hold infinity or NaN.
inline constexpr double kAdaaInputLimit = 1e6;

// One anti-aliased tanh instance.
struct TanhAdaaState {
  double previousInput = 0.0;     // x[n-1]
  double olderInput = 0.0;        // x[n-2]
  double currentIntegral = 0.0;   // TanhAntiderivative2 of the input of the step in progress
  double previousIntegral = 0.0;  // TanhAntiderivative2(x[n-1])
  double previousSlope = 0.0;     // the previous first divided difference
};

// One step of TanhAdaa2 for the limited input x whose antiderivative is `integral`.
inline double TanhAdaa2Step(TanhAdaaState& state, double x, double integral) {
  const double x1 = state.previousInput;
  const double x2 = state.olderInput;
  const bool near1 = kAdaaTolerance > std::abs(x - x1);
  const bool near2 = kAdaaTolerance > std::abs(x - x2);

  state.currentIntegral = integral;
  const double slope = near1 ? LogCosh((x + x1) * 0.5) : (state.currentIntegral - state.previousIntegral) / (x - x1);

  double y = 0.0;
  if (near2) {
    const double m = (x + x2) * 0.5;
    const double delta = m - x1;
    if (kAdaaTolerance > std::abs(delta)) {
      y = std::clamp((x1 + m) * 0.5, -1.0, 1.0);
    } else {
      y = (LogCosh(m) + (state.previousIntegral - TanhAntiderivative2(m)) / delta) * (2.0 / delta);
    }
  } else {
    y = (2.0 / (x - x2)) * (slope - state.previousSlope);
  }

  state.previousSlope = slope;
  state.olderInput = x1;
  state.previousInput = x;
  state.previousIntegral = state.currentIntegral;
  return y;
}

// One output sample of tanh anti-aliased by the second-order antiderivative method. For a slowly changing
// input it follows tanh of the input one sample late.
inline double TanhAdaa2(TanhAdaaState& state, double input) {
  const double x = std::clamp(input, -kAdaaInputLimit, kAdaaInputLimit);
  return TanhAdaa2Step(state, x, TanhAntiderivative2(x));
}

// The two instances of the vari-gain stage, one per lane: lane 0 the difference, lane 1 the sum.
struct TanhAdaaLanes {
  Lanes previousInput;
  Lanes olderInput;
  Lanes currentIntegral;
  Lanes previousIntegral;
  Lanes previousSlope;

  TanhAdaaState Lane(int lane) const {
    return {previousInput[lane], olderInput[lane], currentIntegral[lane], previousIntegral[lane], previousSlope[lane]};
  }
  void SetLane(int lane, const TanhAdaaState& s) {
    previousInput.Set(lane, s.previousInput);
    olderInput.Set(lane, s.olderInput);
    currentIntegral.Set(lane, s.currentIntegral);
    previousIntegral.Set(lane, s.previousIntegral);
    previousSlope.Set(lane, s.previousSlope);
  }
};

// One output sample of each lane's instance. Both antiderivatives are worked out side by side; a lane whose inputs
// come within the tolerance of the previous ones takes the scalar step's fall-backs.
inline Lanes TanhAdaa2(TanhAdaaLanes& state, Lanes input) {
  const Lanes x = AtLeast(AtMost(input, Lanes(kAdaaInputLimit)), Lanes(-kAdaaInputLimit));
  const Lanes x1 = state.previousInput;
  const Lanes x2 = state.olderInput;
  const LaneMask closeToPrevious = kAdaaTolerance > Abs(x - x1) || kAdaaTolerance > Abs(x - x2);
  const Lanes integral = TanhAntiderivative2(x);
  Lanes slope = (integral - state.previousIntegral) / (x - x1);
  Lanes y = (2.0 / (x - x2)) * (slope - state.previousSlope);
  if (Any(closeToPrevious)) {
    ForLanes(closeToPrevious, [&](int lane) {
      TanhAdaaState one = state.Lane(lane);
      const double out = TanhAdaa2Step(one, x[lane], integral[lane]);
      y.Set(lane, out);
      slope.Set(lane, one.previousSlope);
    });
  }
  state.currentIntegral = integral;
  state.previousSlope = slope;
  state.olderInput = x1;
  state.previousInput = x;
  state.previousIntegral = integral;
  return y;
}

}  // namespace oxlen::engine
