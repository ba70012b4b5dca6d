/*
 * Checks IParam's value rules one by one: clamping and rounding into the declared range, NaN and
 * out-of-range defaults, the display precision taken from the step, and the linear and exponential
 * normalized mappings both ways. Formatting is checked with negation, precision and exact-value
 * display texts, where the first text for a value wins and the table has a fixed capacity. A
 * reader thread formats values while texts are added, and the last test counts heap allocations
 * across storing, reading, mapping and formatting into a caller buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/IParam.h"
#include "tests/support/AllocationCounter.h"

namespace platform {
namespace {

// One row per clamp check: the range and step to declare, whether to declare an int (stepped)
// parameter, the input, and the exact result.
struct ClampCase {
  const char* what;
  double min, max, step;
  bool stepped;
  double in, expected;
};

TEST(IParamTest, ClampRoundsSteppedValuesHalfAwayFromZeroThenLimits) {
  const ClampCase cases[] = {
      {"stepped 2.5 rounds up", 0, 4, 1, true, 2.5, 3},
      {"stepped above the range", 0, 4, 1, true, 7, 4},
      {"stepped -0.5 rounds away from zero, then limited", -4, 4, 1, true, -0.5, -1},
      {"stepped 1.49 rounds down", 0, 4, 1, true, 1.49, 1},
      {"continuous below the minimum", 0.2, 40, 0.1, false, 0.05, 0.2},
      {"continuous values are never stepped", 100, 2000, 1, false, 1234.567, 1234.567},
      {"continuous above the maximum", -16, 8, 0.1, false, 9, 8},
      {"infinity limited", -16, 8, 0.1, false, -std::numeric_limits<double>::infinity(), -16},
  };
  for (const ClampCase& c : cases) {
    IParam param;
    if (c.stepped) {
      // Stepped rows declare an int parameter with default 0, so their step goes unused and the
      // bounds are truncated to int.
      param.InitIntParam("p", 0, static_cast<int>(c.min), static_cast<int>(c.max));
    } else {
      param.InitDoubleParam("p", c.min, c.min, c.max, c.step);
    }
    // Exact comparison holds because rounding and limiting give exact values, e.g. -0.5 rounds to
    // -1, which lies inside -4..4.
    EXPECT_EQ(param.ClampToParamRange(c.in), c.expected) << c.what;
  }
}

TEST(IParamTest, NotANumberIsReplacedByTheDefault) {
  IParam param;
  param.InitDoubleParam("p", 20, 0.2, 40, 0.1);
  EXPECT_EQ(param.ClampToParamRange(std::nan("")), 20);
  // Storing NaN ends at the default 20 too, not only clamping it.
  param.StoreValue(std::nan(""));
  EXPECT_EQ(param.Value(), 20);
}

TEST(IParamTest, DeclarationEndsAtTheClampedDefaultAndWidensAnEmptyRange) {
  IParam param;
  param.InitDoubleParam("p", 50, 0, 10, 1);
  EXPECT_EQ(param.Value(), 10);
  IParam narrow;
  narrow.InitDoubleParam("n", 1, 1, 1.5, 1);  // minimum + step exceeds the maximum
  // 1 + 1 = 2 is past 1.5, and the maximum becomes 2.
  EXPECT_EQ(narrow.Max(), 2);
}

TEST(IParamTest, DisplayPrecisionIsTheNumberOfDecimalsOfTheStep) {
  // 0.25 needs two decimals; 1e-9 stops at six.
  const std::pair<double, int> cases[] = {{1, 0}, {0.1, 1}, {0.01, 2}, {0.25, 2}, {1e-9, 6}};
  for (auto [step, precision] : cases) {
    IParam param;
    param.InitDoubleParam("p", 0, 0, 100, step);
    EXPECT_EQ(param.DisplayPrecision(), precision) << step;
  }
}

TEST(IParamTest, LinearNormalisedMappingAndItsInverse) {
  IParam wet;
  wet.InitDoubleParam("w", 0, -16, 8, 0.1);
  // Linear: (0 - (-16)) / 24 = 16/24; back, -16 + 0.25 * 24 = -10.
  EXPECT_NEAR(wet.ToNormalized(0), 16.0 / 24.0, 1e-15);
  EXPECT_EQ(wet.ToNormalized(-16), 0.0);
  EXPECT_EQ(wet.ToNormalized(8), 1.0);
  EXPECT_NEAR(wet.FromNormalized(0.25), -10.0, 1e-12);
}

TEST(IParamTest, ExponentialNormalisedMappingAndItsInverse) {
  IParam release;
  release.InitDoubleParam("r", 450, 100, 2000, 1, "", NoFlags, "", ParamShape::ShapeExp);
  EXPECT_NEAR(release.ToNormalized(450), std::log(4.5) / std::log(20.0), 1e-12);
  EXPECT_NEAR(release.ToNormalized(450), 0.502, 5e-4);
  for (double n : {0.0, 0.3, 0.5, 1.0}) EXPECT_NEAR(release.FromNormalized(n), 100 * std::pow(20.0, n), 1e-9);

  IParam right;
  right.InitFrequencyParam("f", 150, 5, 1800, 1);
  // A frequency parameter maps exponentially as well: 0.5 lands on the geometric middle, 5 *
  // sqrt(1800 / 5).
  EXPECT_NEAR(right.FromNormalized(0.5), 5 * std::sqrt(360.0), 1e-9);

  IParam fromZero;  // a minimum of 0 uses 1e-8 as the base
  fromZero.InitDoubleParam("z", 1, 0, 1, 0.01, "", NoFlags, "", ParamShape::ShapeExp);
  EXPECT_NEAR(fromZero.FromNormalized(0.5), std::sqrt(1e-8), 1e-15);
}

TEST(IParamTest, FormatUsesDisplayTextsNegationAndPrecision) {
  IParam threshold;
  threshold.InitDoubleParam("t", 0, 0, 36, 0.1, "", NegateDisplayFlag);
  EXPECT_EQ(threshold.FormatParamValue(12.5), "-12.5");
  EXPECT_EQ(threshold.FormatParamValue(0), "0.0");  // negated zero is not "-0.0"
  threshold.SetParamDisplayText(0, "dB");
  threshold.SetParamDisplayText(36, "-inf");
  // A display text stands only for its exact value; 35.9 still formats as a negated number.
  EXPECT_EQ(threshold.FormatParamValue(0), "dB");
  EXPECT_EQ(threshold.FormatParamValue(36), "-inf");
  EXPECT_EQ(threshold.FormatParamValue(35.9), "-35.9");

  IParam release;
  release.InitDoubleParam("r", 450, 100, 2000, 1);
  EXPECT_EQ(release.FormatParamValue(450), "450");
  EXPECT_EQ(release.FormatParamValue(450.5), "451");  // halves away from zero
  EXPECT_EQ(release.FormatParamValue(-0.4), "0");

  IParam scale;
  scale.InitDoubleParam("s", 1, 1, 2, 0.01);
  EXPECT_EQ(scale.FormatParamValue(1), "1.00");

  IParam sync;
  // An enum parameter is stepped and formats an index by its text.
  sync.InitEnumParam("e", 0, "", NoFlags, "", std::array<const char*, 3>{"BUS", "1/1", "1/2"});
  EXPECT_EQ(sync.FormatParamValue(2), "1/2");
  EXPECT_EQ(sync.Kind(), ParamKind::Enum);
  EXPECT_TRUE(sync.HasFlag(SteppedFlag));
}

TEST(IParamTest, FirstDisplayTextForAValueWinsAndRepeatsChangeNothing) {
  IParam wet;
  wet.InitDoubleParam("w", 0, -16, 8, 0.1);
  EXPECT_EQ(wet.FormatParamValue(-16), "-16.0");
  wet.SetParamDisplayText(-16, "-inf");
  // The second text for -16 and the hundred repeats below neither replace the first nor add
  // entries.
  wet.SetParamDisplayText(-16, "other");
  for (int layout = 0; layout < 100; ++layout) wet.SetParamDisplayText(-16, "-inf");
  EXPECT_EQ(wet.FormatParamValue(-16), "-inf");
  EXPECT_EQ(wet.DisplayTextCount(), 1);
}

TEST(IParamTest, ReadersSeeWholeDisplayTextsWhileTheyAreAdded) {
  IParam param;
  param.InitDoubleParam("p", 0, 0, 100, 1);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char text[64];
    while (!done.load()) {
      for (int v = 0; v < IParam::kMaxDisplayTexts; ++v) {
        param.FormatParamValue(v, text, sizeof text);
        const std::string shown = text;
        // Each read must see either the plain number or the whole text, never a partly written
        // one.
        EXPECT_TRUE(shown == std::to_string(v) || shown == "text " + std::to_string(v)) << shown;
      }
    }
  });
  // Fills the table exactly to its capacity while the reader runs.
  for (int v = 0; v < IParam::kMaxDisplayTexts; ++v)
    param.SetParamDisplayText(v, ("text " + std::to_string(v)).c_str());
  done = true;
  reader.join();
  EXPECT_EQ(param.FormatParamValue(3), "text 3");
}

TEST(IParamTest, ReadingStoringAndMappingValuesNeverAllocates) {
  IParam param;
  param.InitDoubleParam("p", 450, 100, 2000, 1, "", NoFlags, "", ParamShape::ShapeExp);
  param.SetParamDisplayText(450, "x");
  char text[64];
  // The display text was added before the scope, so only storing, reading, mapping and formatting
  // into the caller's buffer are counted.
  testsupport::AllocationScope scope;
  double sum = 0;
  for (int i = 0; i < 100; ++i) {
    param.StoreValue(100.0 + i);
    sum += param.Value() + param.NormalizedValue() + param.FromNormalized(0.5) + param.ClampToParamRange(i);
    param.FormatParamValue(param.Value(), text, sizeof text);
  }
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace platform
