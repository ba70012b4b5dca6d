/*
 * Sets up each parameter's range, step, shape and display texts, and turns values between the
 * parameter's unit, the host's 0-to-1 scale and text. Each Init function funnels into Declare,
 * which sets every field and starts the value at the clamped default. Display texts are added
 * under a mutex, and readers find them through an atomic count.
 */
#include "platform/IParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

template <std::size_t N>
void CopyText(std::array<char, N>& to, const char* from) {
  // Zero-filling first and copying at most N - 1 bytes keeps the text terminated; a null source
  // leaves it empty and a longer one is cut short.
  to.fill('\0');
  if (from != nullptr) std::strncpy(to.data(), from, N - 1);
}

// Multiplies the step by ten until it is whole; a step of 0.25 goes 2.5, then 25, giving 2
// decimals. The cap ends the loop for steps that never become whole.
int DecimalsOfStep(double step) {
  int precision = 0;
  while (step != std::floor(step) && precision < IParam::kMaxDisplayPrecision) {
    ++precision;
    step *= 10.0;
  }
  return precision;
}

}  // namespace

void IParam::InitDoubleParam(const char* name, double defaultValue, double minValue, double maxValue, double step,
                             const char* label, unsigned flags, const char* group, ParamShape shape, ParamUnit unit) {
  Declare(ParamKind::Double, name, defaultValue, minValue, maxValue, step, label, flags, group, shape, unit);
}

void IParam::Declare(ParamKind kind, const char* name, double defaultValue, double minValue, double maxValue,
                     double step, const char* label, unsigned flags, const char* group, ParamShape shape,
                     ParamUnit unit) {
  kind_ = kind;
  // Each call takes the next number from the shared counter, so declaring the same parameter again
  // gives it a new serial.
  if (declarationCounter_ != nullptr) declarationSerial_ = (*declarationCounter_)++;
  CopyText(name_, name);
  CopyText(label_, label);
  CopyText(group_, group);
  flags_ = flags;
  shape_ = shape;
  unit_ = unit;
  min_ = minValue;
  // Keeps the range at least one step wide: min 0, max 0, step 1 gives max 1, so the linear
  // ToNormalized does not divide by zero when the step is positive.
  max_ = (minValue + step > maxValue) ? minValue + step : maxValue;
  step_ = step;
  default_ = defaultValue;
  displayPrecision_ = DecimalsOfStep(step);

  // The logarithm needs a positive lower end, so a minimum of zero or below uses 1e-8 in its place
  // for the exponential shape.
  const double shapeMin = min_ > 0.0 ? min_ : 1e-8;
  shapeLogMin_ = std::log(shapeMin);
  shapeLogSpan_ = std::log(max_ / shapeMin);

  value_.store(ClampToParamRange(defaultValue), std::memory_order_relaxed);
}

void IParam::InitIntParam(const char* name, int defaultValue, int minValue, int maxValue, const char* label,
                          unsigned flags, const char* group) {
  // Forcing SteppedFlag with step 1 makes ClampToParamRange round every value to a whole number.
  Declare(ParamKind::Int, name, defaultValue, minValue, maxValue, 1.0, label, flags | SteppedFlag, group,
          ParamShape::ShapeLinear, ParamUnit::Custom);
}

void IParam::InitEnumParam(const char* name, int defaultValue, int count, const char* label, unsigned flags,
                           const char* group, const char* const* valueTexts) {
  Declare(ParamKind::Enum, name, defaultValue, 0, count - 1, 1.0, label, flags | SteppedFlag, group,
          ParamShape::ShapeLinear, ParamUnit::Custom);
  // valueTexts must hold count entries; entry i becomes the text of value i.
  for (int i = 0; i < count; ++i) SetParamDisplayText(i, valueTexts[i]);
}

void IParam::InitFrequencyParam(const char* name, double defaultValue, double minValue, double maxValue, double step,
                                unsigned flags, const char* group) {
  InitDoubleParam(name, defaultValue, minValue, maxValue, step, "Hz", flags, group, ParamShape::ShapeExp,
                  ParamUnit::Frequency);
}

void IParam::SetParamDisplayText(double value, const char* text) {
  std::lock_guard<std::mutex> writer(displayTextWriters_);
  const int count = displayTextCount_.load(std::memory_order_relaxed);
  // A value already present keeps its first text, and entries past kMaxDisplayTexts are dropped
  // without notice.
  for (int i = 0; i < count; ++i) {
    if (displayTexts_[static_cast<std::size_t>(i)].value == value) return;
  }
  if (count >= kMaxDisplayTexts) return;
  DisplayTextEntry& entry = displayTexts_[static_cast<std::size_t>(count)];
  entry.value = value;
  CopyText(entry.text, text);
  // The entry is filled before this release store, so a reader that loads the count with acquire
  // sees only complete entries.
  displayTextCount_.store(count + 1, std::memory_order_release);
}

const char* IParam::DisplayTextFor(double value) const {
  const int count = DisplayTextCount();
  for (int i = 0; i < count; ++i) {
    if (displayTexts_[static_cast<std::size_t>(i)].value == value) return DisplayText(i);
  }
  return nullptr;
}

double IParam::ClampToParamRange(double value) const {
  if (std::isnan(value)) value = default_;
  // Rounding goes to multiples of the step counted from zero, before the range limits: step 0.5
  // turns 1.3 into round(2.6) * 0.5 = 1.5.
  if (HasFlag(SteppedFlag)) value = std::round(value / step_) * step_;
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  return value;
}

double IParam::ToNormalized(double value) const {
  // From 20 to 20000 Hz, the geometric middle, 632.5 Hz, maps to 0.5.
  const double normalized = shape_ == ParamShape::ShapeExp ? (std::log(value) - shapeLogMin_) / shapeLogSpan_
                                                           : (value - min_) / (max_ - min_);
  // Rounding in the logarithms can carry a value at the range's end just past 0 or 1; hosts take only 0 to 1.
  return std::clamp(normalized, 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const {
  // Nothing here limits the result; a normalised value outside 0 to 1 gives a value outside the
  // range.
  if (shape_ == ParamShape::ShapeExp) return std::exp(shapeLogMin_ + normalized * shapeLogSpan_);
  return min_ + normalized * (max_ - min_);
}

int IParam::StepCount() const {
  if (!HasFlag(SteppedFlag)) return 0;
  // From 0 to 10 in steps of 0.5 this gives 20.
  return static_cast<int>(std::lround((max_ - min_) / step_));
}

std::size_t IParam::FormatParamValue(double value, char* out, std::size_t size) const {
  if (size == 0) return 0;
  // The lookup uses the value before NegateDisplayFlag flips its sign.
  if (const char* text = DisplayTextFor(value)) {
    std::snprintf(out, size, "%s", text);
    return std::strlen(out);
  }
  if (HasFlag(NegateDisplayFlag)) {
    value = -value;
    if (value == 0.0) value = 0.0;  // no "-0"
  }
  int written = 0;
  // With no decimals, the value is rounded to a whole number and printed as one, so 2.6 shows as
  // "3"; the 1e18 bound keeps it within long long.
  if (displayPrecision_ == 0 && std::isfinite(value) && std::fabs(value) < 1e18) {
    written = std::snprintf(out, size, "%lld", static_cast<long long>(std::llround(value)));
  } else {
    written = std::snprintf(out, size, "%.*f", displayPrecision_, value);  // also non-finite or huge values
  }
  // snprintf cuts the text at size - 1 bytes, so strlen reports what was actually written.
  return written < 0 ? 0 : std::strlen(out);
}

std::string IParam::FormatParamValue(double value) const {
  char text[64];
  FormatParamValue(value, text, sizeof text);
  return text;
}

}  // namespace platform
