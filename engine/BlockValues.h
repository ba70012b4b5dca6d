#pragma once

// The values a block is processed with: read from the settings and derived from them once at the start of a
// block, then only read by the stages.

#include <array>
#include <cstdint>

#include "engine/Lanes.h"
#include "engine/Primitives.h"

namespace oxlen::engine {

// The engine's channel count is max(2, connected outputs); every channel configuration of this product has at
// most two outputs, so it is always 2 and all per-channel storage has room for exactly that.
inline constexpr int kChannelCapacity = 2;

template <typename T>
using PerChannel = std::array<T, kChannelCapacity>;
using ChannelValues = PerChannel<double>;

template <typename Array>
constexpr Array Filled(typename Array::value_type value) {
  Array array{};
  array.fill(value);
  return array;
}

enum class ReleaseMode { Manual, TempoSynced, ProgramDependent };

// The parameter values one processing channel uses in a block (and, in the L and R sets, one side's values).
struct ChannelSettings {
  double thresholdGain = 1.0;
  double attackRate = 0.0;
  double releaseRate = 0.0;
  int autoRelease = 0;
  int syncRelease = 0;
  int feedForward = 1;
  int bypassed = 0;
  double sidechainSample = 0.0;
  double sidechainBlend = 0.0;
  double sidechainGainDb = 0.0;
  int compensationOn = 0;
  double compensationGain = 1.0;
  double wetGain = 1.0;
  int tubeMode = 0;

  // The side's own values of the block.
  int sidechainSource = 0;  // the input channel its side-chain sample comes from
  double sidechainFrequency = 0.0;
  double attackTimeMs = 0.0;
  double releaseTimeMs = 0.0;

  // Derived once per block from the values above.
  int detectorBypassed = 0;
  ReleaseMode releaseMode = ReleaseMode::Manual;
  double attackStep = 0.0;         // per sub-step
  double releaseStep = 0.0;        // per sub-step; program-dependent release replaces it per frame
  double detectorThreshold = 0.0;  // the dead zone's threshold
  double gainThreshold = 0.0;      // pulls the gain to 1 as gain plus threshold reach 1
  double blendWeight = 0.0;
  double boostTiltWeight = 0.0;  // side-chain gain above 0 dB
  double cutTiltWeight = 0.0;    // side-chain gain below 0 dB
  double wetFade = 1.0;
};

enum Side : int { kLeft = 0, kRight = 1 };

inline constexpr int kMaxSubSteps = 16;

// Whatever the sub-step loops compute from the sub-step index and the drawn noise bit alone, worked out once
// per block: the loops then draw a bit and look the values up.
struct SubStepTables {
  template <typename T>
  using ByBit = std::array<T, 2>;
  using PerSubStep = std::array<double, kMaxSubSteps>;

  ByBit<double> jitter{};              // SubStepJitter's factor
  ByBit<PerSubStep> currentWeight{};   // follower: weight of this sample's input at sub-step l
  ByBit<PerSubStep> previousWeight{};  // follower: weight of the previous sample's input
  ByBit<PerSubStep> envelopeRamp{};    // envelope: CircleRamp(l o J)
  ByBit<PerSubStep> gainRamp{};        // gain computer: CircleRamp(J k o)
};

// The tables for both lanes at once, indexed by the two lanes' bits (lane 0's bit + 2 lane 1's): each entry holds
// lane 0's value for its bit and lane 1's for its, so that a sub-step loads it in one.
struct LaneSubStepTables {
  using PerSubStep = std::array<Lanes, kMaxSubSteps>;
  template <typename T>
  using ByBits = std::array<T, 4>;

  ByBits<Lanes> jitter{};
  ByBits<PerSubStep> currentWeight{};
  ByBits<PerSubStep> previousWeight{};
  ByBits<PerSubStep> envelopeRamp{};
  ByBits<PerSubStep> gainRamp{};
};

// A sample's noise bits: one per sub-step of each loop that runs (per channel the follower and the envelope, then
// per channel the gain computer), in the order the loops would draw them one channel after the other. They are
// drawn before the channels run side by side.
inline constexpr int kMaxNoiseBits = 6 * kMaxSubSteps;
using NoiseBits = std::array<std::uint8_t, kMaxNoiseBits>;

// Each lane's bits of one sub-step loop.
struct LaneNoise {
  std::array<const std::uint8_t*, 2> lane;
};

// The index of sub-step l's entry in the tables for both lanes.
[[gnu::always_inline]] inline std::size_t BitsIndex(LaneNoise bits, int l) {
  const auto at = static_cast<std::size_t>(l);
  return static_cast<std::size_t>(bits.lane[0][at]) + 2U * bits.lane[1][at];
}

// Draws a sample's noise bits in order, a few at a time, so that the generator's chain of dependent steps can run
// beside the floating-point chains of the sample before. It draws on its own copy of the generator, which Finish
// hands back: a stage can then work on a copy of the whole object, kept in registers.
class NoiseDraws {
 public:
  NoiseDraws(NoiseState& generator, std::uint8_t* bits, int count)
      : home_(&generator), generator_(generator), bits_(bits), count_(count) {}

  template <int kMore>
  [[gnu::always_inline]] void Draw() {
    if (done_ + kMore <= count_) {
      // The usual case: a fixed number of draws, unrolled.
      std::uint8_t* const bits = bits_ + done_;
#pragma GCC unroll 4
      for (int at = 0; at < kMore; ++at) {
        bits[at] = static_cast<std::uint8_t>(NoiseBitIndex(generator_));
      }
      done_ += kMore;
      return;
    }
    Draw(kMore);
  }
  [[gnu::always_inline]] void Draw(int more) {
    const int end = done_ + more < count_ ? done_ + more : count_;
    for (int at = done_; at < end; ++at) {
      bits_[at] = static_cast<std::uint8_t>(NoiseBitIndex(generator_));
    }
    done_ = end > done_ ? end : done_;
  }
  void Finish() {
    Draw(count_);
    *home_ = generator_;
  }

 private:
  NoiseState* home_;
  NoiseState generator_;
  std::uint8_t* bits_;
  int count_;
  int done_ = 0;
};

// Values read from the parameters and derived from them once at the start of a block.
struct BlockValues {
  std::array<ChannelSettings, 2> sides{};  // the L and R sets
  PerChannel<ChannelSettings> channels{};  // what each processing channel uses

  double calibrationGain = 1.0;
  double inputGain = 1.0;
  double outputGain = 1.0;
  double variAmount = kTiny;
  float variCurve = 0.0F;
  double muDiff = kTiny;
  double noiseWeight = kTiny;
  double dryMix = 1.0;
  bool delta = false;
  bool sidechainListen = false;
  bool linked = false;  // channel 1 takes the L set, the levels are averaged and channel 0 drives both meters
  bool midSide = false;
  int oversamplingSetting = 0;

  double oversamplingGain = 1.1547;
  double hostTempo = 120.0;
  double subStepWeight = 0.125;
  double rateWeight = 1.0;
  double followCoefficient = 0.0;
  double settleCoefficient = 0.0;
  double autoReleaseFastRate = 0.0;
  double autoReleaseSlowRate = 0.0;
  double meterCoefficient = 0.0;  // one-pole weight of the readouts: a 0.2 s time constant
  double detectorMuDiffWeight = kTiny;
  double sampleRateNormFactor = 1.0;  // 1 - sampleRateNorm, in single precision
  SubStepTables subSteps{};
  LaneSubStepTables laneSubSteps{};
};

}  // namespace oxlen::engine
