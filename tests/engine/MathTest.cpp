// The engine's own math functions against long double references: dense sweeps over the arguments the engine
// uses, their edges and the special values; each result within 2 ulps of the correctly rounded one, and the two
// lanes of the vector versions bit for bit the scalar result. Large arguments of cos and tan, where a reference
// needs the exact reduction too, against values worked out with 300-bit arithmetic (mpmath).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace oxlen::engine::math {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The distance of x from the exact value (the long double reference), in units of the last place of the double
// nearest to it.
double UlpError(double x, long double exact) {
  if (std::isinf(static_cast<double>(exact))) {  // beyond the largest double: rounds to infinity
    return x == static_cast<double>(exact) ? 0.0 : kInf;
  }
  int exponent = 0;
  std::frexp(exact, &exponent);  // exact = m 2^exponent, m in [0.5, 1)
  const long double ulp = std::max(std::ldexp(1.0L, exponent - 53), std::ldexp(1.0L, -1074));
  return static_cast<double>(std::fabs(static_cast<long double>(x) - exact) / ulp);
}

bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Arguments from a to b: evenly spaced (or spaced evenly in log |x| when `logarithmic`), each moved by a random
// fraction of the spacing so that no pattern of the grid hides an error.
std::vector<double> Sweep(double a, double b, int count, bool logarithmic = false) {
  std::mt19937_64 generator(static_cast<std::uint64_t>(count) * 7919U);
  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  std::vector<double> xs;
  xs.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double t = (i + jitter(generator)) / count;
    xs.push_back(logarithmic ? std::exp(std::log(a) + t * (std::log(b) - std::log(a))) : a + t * (b - a));
  }
  return xs;
}

// sin and cos in long double arithmetic of their own: x less the nearest multiple of pi / 2 (pi / 2 in five parts,
// each multiple below 2^31 of the first four exact), then the Taylor series. The C libraries' long double cos and
// tan serve as references elsewhere, but not all reduce accurately near the multiples of pi / 2.
struct SinCos {
  long double sin, cos;
};

SinCos ReferenceSinCos(long double x) {
  constexpr long double kParts[] = {0x1.921fb54400000000p+0L, 0x1.0b4611a600000000p-34L, 0x1.3198a2e000000000p-69L,
                                    0x1.b839a25200000000p-104L, 0x1.27044533e63a0106p-142L};
  const long double k = std::nearbyint(x * 0x1.45f306dc9c882a54p-1L);
  long double r = x;
  for (const long double part : kParts) {
    r -= k * part;
  }
  long double sine = 0.0L;
  long double cosine = 0.0L;
  long double term = 1.0L;  // r^n / n!
  for (int n = 0; n < 40; ++n) {
    if (n % 2 == 0) {
      cosine += (n % 4 == 0) ? term : -term;
    } else {
      sine += (n % 4 == 1) ? term : -term;
    }
    term *= r / (n + 1);
  }
  switch (static_cast<long long>(k) & 3) {  // the quadrant, also for negative k
    case 0:
      return {sine, cosine};
    case 1:
      return {cosine, -sine};
    case 2:
      return {-sine, -cosine};
    default:
      return {-cosine, sine};
  }
}

struct Function {
  std::string name;
  std::function<double(double)> scalar;
  std::function<Lanes(Lanes)> lanes;
  std::function<long double(long double)> reference;
};

// Largest error over the arguments; every pair of neighbours also goes through the lanes, which must agree.
double LargestError(const Function& f, const std::vector<double>& xs, double& worstArgument) {
  double largest = 0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    const double y = f.scalar(x);
    const double error = UlpError(y, f.reference(static_cast<long double>(x)));
    if (!(error <= largest)) {
      largest = error;
      worstArgument = x;
    }
    if (i + 1 < xs.size()) {
      const double x1 = xs[i + 1];
      const Lanes pair = f.lanes(Lanes(x, x1));
      EXPECT_TRUE(SameDouble(pair[0], y)) << f.name << "(" << x << "): lane 0 " << pair[0] << ", scalar " << y;
      EXPECT_TRUE(SameDouble(pair[1], f.scalar(x1))) << f.name << "(" << x1 << "): lane 1";
    }
  }
  return largest;
}

struct SweepCase {
  double a, b;
  int count;
  bool logarithmic;
};

void ExpectWithinTwoUlps(const Function& f, std::initializer_list<SweepCase> sweeps) {
  for (const SweepCase& s : sweeps) {
    double worst = 0.0;
    const double error = LargestError(f, Sweep(s.a, s.b, s.count, s.logarithmic), worst);
    EXPECT_LE(error, 2.0) << f.name << " on [" << s.a << ", " << s.b << "]: " << error << " ulps at " << worst;
    ::testing::Test::RecordProperty(f.name + " [" + std::to_string(s.a) + ", " + std::to_string(s.b) + "] ulps",
                                    std::to_string(error));
  }
}

const Function kExp{"exp", [](double x) { return Exp(x); }, [](Lanes x) { return Exp(x); },
                    [](long double x) { return std::exp(x); }};
const Function kLog{"log", [](double x) { return Log(x); }, [](Lanes x) { return Log(x); },
                    [](long double x) { return std::log(x); }};
const Function kLog1p{"log1p", [](double x) { return Log1p(x); }, [](Lanes x) { return Log1p(x); },
                      [](long double x) { return std::log1p(x); }};
const Function kCos{"cos", [](double x) { return Cos(x); }, [](Lanes x) { return Cos(x); },
                    [](long double x) { return ReferenceSinCos(x).cos; }};
const Function kTan{"tan", [](double x) { return Tan(x); }, [](Lanes x) { return Tan(x); },
                    [](long double x) {
                      const SinCos r = ReferenceSinCos(x);
                      return r.sin / r.cos;
                    }};
const Function kCosh{"cosh", [](double x) { return Cosh(x); }, [](Lanes x) { return Cosh(x); },
                     [](long double x) { return std::cosh(x); }};

Function PowOf(double y) {
  return {"pow(x, " + std::to_string(y) + ")", [y](double x) { return Pow(x, y); }, [y](Lanes x) { return Pow(x, y); },
          [y](long double x) { return std::pow(x, static_cast<long double>(y)); }};
}

TEST(Math, ExpWithinTwoUlps) {
  // Gains in dB (per block), the antiderivative's exp(-2x) for |x| up to the saturation's limit, the edges of
  // overflow and of subnormal results.
  ExpectWithinTwoUlps(kExp, {{-1.0, 1.0, 200000, false},
                             {-50.0, 50.0, 200000, false},
                             {-746.0, 710.0, 400000, false},
                             {709.0, 709.782712893384, 20000, false},
                             {-745.2, -700.0, 20000, false},
                             {1e-300, 1e-5, 20000, true}});
}

TEST(Math, LogWithinTwoUlps) {
  // Detector levels and meter magnitudes from 0 to beyond full scale, the antiderivative's arguments near 1 and
  // large, subnormal numbers.
  ExpectWithinTwoUlps(kLog, {{0.5, 2.0, 400000, false},
                             {0.999, 1.001, 200000, false},
                             {1e-300, 1e300, 400000, true},
                             {1e-320, 2.2e-308, 20000, true},
                             {1.0, 1e19, 200000, true}});
}

TEST(Math, Log1pWithinTwoUlps) {
  // The dilogarithm takes ln(1 + u) for u in (0, 1) and (through ln w) beyond.
  ExpectWithinTwoUlps(kLog1p, {{1e-300, 1.0, 200000, true},
                               {0.0, 1.0, 200000, false},
                               {-0.999999, 0.0, 200000, false},
                               {1.0, 1e300, 100000, true}});
}

TEST(Math, CosWithinTwoUlps) {
  // Character and vari-gain harmonics: band-passed levels up to far above full scale, up to the exact-reduction
  // threshold and beyond.
  ExpectWithinTwoUlps(kCos, {{-4.0, 4.0, 400000, false},
                             {-100.0, 100.0, 200000, false},
                             {1e-10, 1.6e6, 200000, true},
                             {1.6e6, 1e9, 20000, true}});
}

TEST(Math, TanWithinTwoUlps) {
  // Band designs: pi f / fs up to 0.45 pi; beyond, both signs and near the poles.
  ExpectWithinTwoUlps(kTan, {{0.0, 0.45 * 3.141592653589793, 400000, false},
                             {-10.0, 10.0, 200000, false},
                             {1.5707963, 1.5707964, 20000, false},
                             {1e-300, 1e-3, 20000, true}});
}

TEST(Math, CoshWithinTwoUlps) {
  ExpectWithinTwoUlps(kCosh, {{-1.0, 1.0, 200000, false},
                              {-30.0, 30.0, 200000, false},
                              {-710.4, 710.4, 200000, false},
                              {1e-300, 1e-3, 20000, true}});
}

TEST(Math, PowWithinTwoUlps) {
  // The engine's powers: compensation and curve (0.25, 0.0625 of values up to about 1e10), the key cut (5.2 of
  // 1e-15..1), the tube colour's square root; and some others.
  for (const double y : {0.25, 0.0625, 5.2, 0.5, 2.0, -1.5, 3.7}) {
    const double top = std::min(1e10, std::exp(690.0 / std::fabs(y)));
    ExpectWithinTwoUlps(PowOf(y), {{1e-15, 1.0, 200000, true}, {1.0, top, 200000, true}, {0.5, 2.0, 50000, false}});
  }
}

// cos and tan of large arguments, including the double closest to a multiple of pi / 2 (6381956970095103 2^797),
// with references from mpmath at 300 bits.
struct LargeCase {
  double x, cos, tan;
};

TEST(Math, LargeArgumentsReduceExactly) {
  const LargeCase cases[] = {
      {0x1.312d000000000p+23, -0x1.d085be7a8f4a1p-1, -0x1.daa7d34937ac4p-2},
      {0x1.d6f34547df3b6p+26, 0x1.225ea4d3e30c4p-6, 0x1.c35378a937879p+5},
      {0x1.c6bf526340000p+49, -0x1.06c154609d33fp-1, -0x1.ac23600a95be4p+0},
      {0x1.0f0cf064dd592p+73, 0x1.0be2cef01c8f4p-1, -0x1.a0f79c1b6b257p+0},
      {0x1.249ad2594c37dp+332, 0x1.d9757496841f5p-1, -0x1.a5807d6f76f7dp-2},
      {0x1.7e43c8800759cp+996, -0x1.2699022adc4c1p-1, 0x1.6be411f37ac77p+0},
      {0x1.fffffffffffffp+1023, -0x1.fffe62ecfab75p-1, -0x1.4530cfe729484p-8},
      {0x1.921fc00000000p+20, 0x1.910d18d26c0d4p-1, 0x1.9654894d5652ap-1},
      {0x1.6ac5b262ca1ffp+849, -0x1.14ae72e6ba22fp-61, -0x1.d9ba9a7975636p+60},
  };
  for (const LargeCase& c : cases) {
    for (const double sign : {1.0, -1.0}) {
      const double x = sign * c.x;
      EXPECT_LE(UlpError(Cos(x), static_cast<long double>(c.cos)), 1.0) << "cos(" << x << ") = " << Cos(x);
      EXPECT_LE(UlpError(Tan(x), static_cast<long double>(sign * c.tan)), 1.0) << "tan(" << x << ") = " << Tan(x);
      const Lanes pair = Cos(Lanes(x, 0.5));
      EXPECT_TRUE(SameDouble(pair[0], Cos(x)));
      EXPECT_TRUE(SameDouble(pair[1], Cos(0.5)));
    }
  }
}

struct SpecialCase {
  const char* name;
  double value, expected;
};

TEST(Math, SpecialValues) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const SpecialCase cases[] = {
      {"exp(0)", Exp(0.0), 1.0},
      {"exp(-0)", Exp(-0.0), 1.0},
      {"exp(inf)", Exp(kInf), kInf},
      {"exp(-inf)", Exp(-kInf), 0.0},
      {"exp(710)", Exp(710.0), kInf},
      {"exp(-746)", Exp(-746.0), 0.0},
      {"exp(-745)", Exp(-745.0), tiny},
      {"exp(1)", Exp(1.0), 2.718281828459045},
      {"log(1)", Log(1.0), 0.0},
      {"log(0)", Log(0.0), -kInf},
      {"log(-0)", Log(-0.0), -kInf},
      {"log(inf)", Log(kInf), kInf},
      {"log(smallest subnormal)", Log(tiny), -744.4400719213812},
      {"log(2)", Log(2.0), 0.6931471805599453},
      {"log1p(0)", Log1p(0.0), 0.0},
      {"log1p(-1)", Log1p(-1.0), -kInf},
      {"log1p(1e-300)", Log1p(1e-300), 1e-300},
      {"cos(0)", Cos(0.0), 1.0},
      {"cos(1e-300)", Cos(1e-300), 1.0},
      {"tan(0)", Tan(0.0), 0.0},
      {"tan(1e-300)", Tan(1e-300), 1e-300},
      {"tan(-1e-300)", Tan(-1e-300), -1e-300},
      {"cosh(0)", Cosh(0.0), 1.0},
      {"cosh(inf)", Cosh(kInf), kInf},
      {"cosh(-inf)", Cosh(-kInf), kInf},
      {"cosh(711)", Cosh(711.0), kInf},
      {"pow(0, 0.25)", Pow(0.0, 0.25), 0.0},
      {"pow(0, -1)", Pow(0.0, -1.0), kInf},
      {"pow(1, 5.2)", Pow(1.0, 5.2), 1.0},
      {"pow(inf, 0.25)", Pow(kInf, 0.25), kInf},
      {"pow(x, 0)", Pow(123.0, 0.0), 1.0},
      {"pow(nan, 0)", Pow(kNan, 0.0), 1.0},
      {"pow(16, 0.25)", Pow(16.0, 0.25), 2.0},
      {"pow(0.25, 0.5)", Pow(0.25, 0.5), 0.5},
  };
  for (const SpecialCase& c : cases) {
    EXPECT_TRUE(SameDouble(c.value, c.expected)) << c.name << " = " << c.value << ", expected " << c.expected;
  }
  EXPECT_TRUE(std::signbit(Log1p(-0.0)));
  EXPECT_TRUE(std::signbit(Tan(-0.0)));
  for (const double nanResult : {Exp(kNan), Log(kNan), Log(-1.0), Log(-kInf), Log1p(-2.0), Log1p(kNan), Cos(kNan),
                                 Cos(kInf), Tan(kNan), Tan(-kInf), Cosh(kNan), Pow(-2.0, 0.25), Pow(kNan, 0.25)}) {
    EXPECT_TRUE(std::isnan(nanResult));
  }
}

TEST(Math, TruncIsExact) {
  for (const double x : {0.0, 0.25, 0.999999, 1.0, 1.5, 2.5, 1234.9999, 4503599627370495.5, 4503599627370496.0,
                         9007199254740993.0, 1e300, kInf}) {
    for (const double signed_ : {x, -x}) {
      EXPECT_TRUE(SameDouble(Trunc(signed_), std::trunc(signed_))) << signed_;
      const Lanes pair = Trunc(Lanes(signed_, -signed_));
      EXPECT_TRUE(SameDouble(pair[0], std::trunc(signed_))) << signed_;
      EXPECT_TRUE(SameDouble(pair[1], std::trunc(-signed_))) << signed_;
    }
  }
  EXPECT_TRUE(std::isnan(Trunc(kNan)));
}

TEST(MathTables, EntriesHoldTheirValues) {
  for (std::size_t j = 0; j < kExpTable.size(); ++j) {
    const long double exact = std::exp2(static_cast<long double>(j) / kExpTable.size());
    const long double stored = static_cast<long double>(kExpTable[j].hi) + static_cast<long double>(kExpTable[j].lo);
    EXPECT_LE(std::fabs(stored - exact), 0x1p-62L) << j;
    EXPECT_EQ(kExpTable[j].hi, static_cast<double>(exact)) << j;
  }
  for (std::size_t i = 0; i < kLogTable.size(); ++i) {
    const LogEntry& e = kLogTable[i];
    // At most 24 significant bits, so that a 26-bit half of z times it is exact.
    int exponent = 0;
    const double mantissa = std::frexp(e.invc, &exponent);
    EXPECT_EQ(std::ldexp(mantissa, 24), std::trunc(std::ldexp(mantissa, 24))) << i;
    const long double logc = -std::log(static_cast<long double>(e.invc));
    EXPECT_LE(std::fabs(static_cast<long double>(e.logcHi) + static_cast<long double>(e.logcLo) - logc), 0x1p-62L) << i;
    // Every z of the interval gives |z invc - 1| <= 2^-8.
    const std::uint64_t start = kLogOffset + (static_cast<std::uint64_t>(i) << (52 - kLogTableBits));
    const std::uint64_t end = start + (1ULL << (52 - kLogTableBits)) - 1;
    for (const std::uint64_t bits : {start, end}) {
      const long double z = static_cast<long double>(std::bit_cast<double>(bits));
      EXPECT_LE(std::fabs(z * static_cast<long double>(e.invc) - 1.0L), 0x1p-8L) << i;
    }
  }
  EXPECT_EQ(
      kLogTable[static_cast<std::size_t>((std::bit_cast<std::uint64_t>(1.0) - kLogOffset) >> (52 - kLogTableBits))]
          .invc,
      1.0);
}

}  // namespace
}  // namespace oxlen::engine::math
