/*
 * Forwards each function to the C++ standard library. The Lanes overloads call the scalar overload
 * on lane 0 and then on lane 1 and pack the two results, so each lane's value equals the one-value
 * result for its input.
 */
#pragma once

// The transcendental functions the engine calls, for one value or two lanes.

#include <cmath>

#include "engine/Lanes.h"

namespace oxlen::engine::fn {

inline double Exp(double x) { return std::exp(x); }
inline double Log(double x) { return std::log(x); }
inline double Log1p(double x) { return std::log1p(x); }
inline double Cos(double x) { return std::cos(x); }
inline double Tan(double x) { return std::tan(x); }
inline double Cosh(double x) { return std::cosh(x); }
inline double Pow(double x, double y) { return std::pow(x, y); }

inline Lanes Exp(Lanes x) { return {Exp(x[0]), Exp(x[1])}; }
inline Lanes Log(Lanes x) { return {Log(x[0]), Log(x[1])}; }
inline Lanes Log1p(Lanes x) { return {Log1p(x[0]), Log1p(x[1])}; }
inline Lanes Cos(Lanes x) { return {Cos(x[0]), Cos(x[1])}; }
inline Lanes Tan(Lanes x) { return {Tan(x[0]), Tan(x[1])}; }
inline Lanes Cosh(Lanes x) { return {Cosh(x[0]), Cosh(x[1])}; }
// The exponent y is one double that both lanes share.
inline Lanes Pow(Lanes x, double y) { return {Pow(x[0], y), Pow(x[1], y)}; }

// Rounds toward zero and keeps the sign, so -2.7 gives -2.
inline double Trunc(double x) { return std::trunc(x); }
inline Lanes Trunc(Lanes x) { return {Trunc(x[0]), Trunc(x[1])}; }

}  // namespace oxlen::engine::fn
