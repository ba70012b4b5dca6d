#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace platform {

enum class ParamKind { Double, Int, Enum };
enum class ParamShape { ShapeLinear, ShapeExp };
enum class ParamUnit { Custom, Frequency };

enum ParamFlags : unsigned {
  NoFlags = 0,
  SteppedFlag = 1u << 0,        // values are whole steps
  NegateDisplayFlag = 1u << 1,  // shown with the opposite sign
  MetaFlag = 1u << 2,           // kept with the parameter, acted on by nothing
};

// One automatable parameter: its declaration and its current value in the parameter's own unit.
// The value is an atomic double, read and written whole from any thread without a lock; reading, clamping and
// storing never allocate. Display texts may be added on the editor thread while hosts read them on theirs:
// they live in a fixed array that never moves, published by an atomic count.
class IParam {
 public:
  static constexpr std::size_t kNameCapacity = 64;
  static constexpr std::size_t kLabelCapacity = 16;
  static constexpr std::size_t kDisplayTextCapacity = 32;
  static constexpr int kMaxDisplayTexts = 16;
  static constexpr int kMaxDisplayPrecision = 6;

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDoubleParam(const char* name, double defaultValue, double minValue, double maxValue, double step,
                       const char* label = "", unsigned flags = NoFlags, const char* group = "",
                       ParamShape shape = ParamShape::ShapeLinear, ParamUnit unit = ParamUnit::Custom);
  void InitIntParam(const char* name, int defaultValue, int minValue, int maxValue, const char* label = "",
                    unsigned flags = NoFlags, const char* group = "");
  template <std::size_t N>
  void InitEnumParam(const char* name, int defaultValue, const char* label, unsigned flags, const char* group,
                     const std::array<const char*, N>& valueTexts) {
    InitEnumParam(name, defaultValue, static_cast<int>(N), label, flags, group, valueTexts.data());
  }
  void InitEnumParam(const char* name, int defaultValue, int count, const char* label, unsigned flags,
                     const char* group, const char* const* valueTexts);
  void InitFrequencyParam(const char* name, double defaultValue, double minValue, double maxValue, double step,
                          unsigned flags = NoFlags, const char* group = "");

  // Adds a (value, text) pair; the first text recorded for a value is the one shown, so adding a pair whose
  // value is already present changes nothing.
  void SetParamDisplayText(double value, const char* text);

  // Rounded to whole steps when stepped (halves away from zero), then limited to the range. A value that is not
  // a number has no place in the range and gives the default.
  double ClampToParamRange(double value) const;

  double Value() const { return value_.load(std::memory_order_relaxed); }
  // Stores ClampToParamRange(value); tells nobody.
  void StoreValue(double value) { value_.store(ClampToParamRange(value), std::memory_order_relaxed); }

  // The host's 0-to-1 view through the parameter's shape.
  double ToNormalized(double value) const;
  double FromNormalized(double normalized) const;
  double NormalizedValue() const { return ToNormalized(Value()); }

  // The text of a value for hosts and captions (without the label). Writes at most size bytes including the
  // terminator; returns the text length.
  std::size_t FormatParamValue(double value, char* out, std::size_t size) const;
  std::string FormatParamValue(double value) const;

  const char* Name() const { return name_.data(); }
  const char* Label() const { return label_.data(); }
  const char* Group() const { return group_.data(); }
  ParamKind Kind() const { return kind_; }
  ParamShape Shape() const { return shape_; }
  ParamUnit Unit() const { return unit_; }
  unsigned Flags() const { return flags_; }
  bool HasFlag(ParamFlags flag) const { return (flags_ & flag) != 0; }
  double Default() const { return default_; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  double Step() const { return step_; }
  int DisplayPrecision() const { return displayPrecision_; }
  // Whole steps between minimum and maximum for stepped parameters, 0 for continuous ones.
  int StepCount() const;

  // Position of this parameter's declaration among its plug-in's declarations (0 first), -1 before it.
  int DeclarationSerial() const { return declarationSerial_; }
  void SetDeclarationCounter(int* counter) { declarationCounter_ = counter; }

  int DisplayTextCount() const { return displayTextCount_.load(std::memory_order_acquire); }
  double DisplayTextValue(int i) const { return displayTexts_[static_cast<std::size_t>(i)].value; }
  const char* DisplayText(int i) const { return displayTexts_[static_cast<std::size_t>(i)].text.data(); }
  // The first display text recorded for exactly this value, or nullptr.
  const char* DisplayTextFor(double value) const;

 private:
  void Declare(ParamKind kind, const char* name, double defaultValue, double minValue, double maxValue, double step,
               const char* label, unsigned flags, const char* group, ParamShape shape, ParamUnit unit);

  struct DisplayTextEntry {
    double value = 0.0;
    std::array<char, kDisplayTextCapacity> text{};
  };

  std::array<char, kNameCapacity> name_{};
  std::array<char, kLabelCapacity> label_{};
  std::array<char, kNameCapacity> group_{};
  ParamKind kind_ = ParamKind::Double;
  ParamShape shape_ = ParamShape::ShapeLinear;
  ParamUnit unit_ = ParamUnit::Custom;
  unsigned flags_ = NoFlags;
  double default_ = 0.0;
  double min_ = 0.0;
  double max_ = 1.0;
  double step_ = 1.0;
  int displayPrecision_ = 0;
  double shapeLogMin_ = 0.0;   // ln m of the exponential shape
  double shapeLogSpan_ = 1.0;  // ln(max / m)
  std::atomic<double> value_{0.0};
  int declarationSerial_ = -1;
  int* declarationCounter_ = nullptr;

  std::array<DisplayTextEntry, kMaxDisplayTexts> displayTexts_{};
  std::atomic<int> displayTextCount_{0};
  std::mutex displayTextWriters_;  // writers only; readers never wait

  static_assert(std::atomic<double>::is_always_lock_free);
};

}  // namespace platform
