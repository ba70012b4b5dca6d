#pragma once

// Everything the engine remembers between samples and blocks, and the values it derives once per block.

#include <array>
#include <limits>

#include "bench/frozen/Primitives.h"
#include "bench/frozen/TanhAdaa.h"

namespace oxlen::frozen {

// The engine's channel count is max(2, connected outputs); every channel configuration of this product has at
// most two outputs, so it is always 2 and all per-channel storage has room for exactly that.
inline constexpr int kChannelCapacity = 2;
inline constexpr int kBankSlots = 32;
inline constexpr int kHistoryLength = 8;

// The noise generator's fixed seed; only the exact succession of the noise depends on it.
inline constexpr NoiseState kNoiseSeed{0x9E3779B97F4A7C15ULL, 0xD1B54A32D192ED03ULL};

template <typename T>
using PerChannel = std::array<T, kChannelCapacity>;
using ChannelValues = PerChannel<double>;
using Bank = std::array<double, kBankSlots>;
using History = std::array<double, kHistoryLength>;

template <typename Array>
constexpr Array Filled(typename Array::value_type value) {
  Array array{};
  array.fill(value);
  return array;
}

// Slots of biquadBank.
enum BiquadSlotIndex : int {
  kSidechainHighPass = 0,
  kTubeBandPass = 2,
  kVariGainBandPass = 3,
  kTubeBandPassWide = 8,
};

// Slots of onePoleStates.
enum OnePoleSlotIndex : int {
  kFollower = 0,
  kFollowerAverage = 1,
  kRatioSmoother = 2,
  kEnvelope = 3,
  kChangeSmoother = 5,
  kReadoutSmoother = 10,
  kBypassReadoutSmoother = 20,
};

// Slots of averagerStates.
enum AveragerSlotIndex : int {
  kDeadZoneAverager = 4,
  kLevelAverager = 5,
  kEnvelopeAverager = 6,
};

// Entries of detectorHistory.
enum DetectorHistoryIndex : int {
  kPreviousDetectorInput = 0,
  kPreviousDetectorAverage = 1,
  kPreviousEnvelopeLevel = 6,
};

struct SlowTrackerStates {
  History level = Filled<History>(kTiny);
  History shape = Filled<History>(kTiny);
};

// What a band filter designed at every sample was last designed for: the same request again would write the
// same coefficients, so it is skipped.
struct BandDesign {
  double frequency = std::numeric_limits<double>::quiet_NaN();
  double q = std::numeric_limits<double>::quiet_NaN();
  double sampleRate = std::numeric_limits<double>::quiet_NaN();
};

struct EngineState {
  EngineState() {
    for (Bank& bank : onePoleStates) {
      bank[kEnvelope] = 1.0;
    }
  }

  NoiseState noiseRngState = kNoiseSeed;
  double sampleRateRatio = 1.0;
  int engineMuted = 0;
  int oversamplingFactor = 8;
  int lastOversamplingSetting = 0;
  float engineSampleRate = 0.0F;
  float sampleRateNorm = 0.0F;
  double slowTrackerRate = 0.0;
  double slowTrackerRetain = 0.0;
  int channelCount = kChannelCapacity;

  // Per-channel vectors.
  ChannelValues workSamples = Filled<ChannelValues>(kTiny);
  ChannelValues blendedKeySamples = Filled<ChannelValues>(kTiny);
  ChannelValues gainedInputSamples = Filled<ChannelValues>(kTiny);
  ChannelValues drySamples = Filled<ChannelValues>(kTiny);
  ChannelValues encodedInputSamples = Filled<ChannelValues>(kTiny);
  ChannelValues subStepSlopes = Filled<ChannelValues>(kTiny);
  ChannelValues stereoScratch = Filled<ChannelValues>(kTiny);
  ChannelValues envelopeLevels = Filled<ChannelValues>(kTiny);
  ChannelValues subStepSums = Filled<ChannelValues>(kTiny);
  ChannelValues feedbackSamples = Filled<ChannelValues>(kTiny);
  ChannelValues listenSamples = Filled<ChannelValues>(kTiny);
  ChannelValues characterHistory = Filled<ChannelValues>(kTiny);

  // Per-channel banks.
  PerChannel<std::array<BiquadSlot, kBankSlots>> biquadBank{};
  PerChannel<Bank> onePoleStates = Filled<PerChannel<Bank>>(Filled<Bank>(kTiny));
  PerChannel<Bank> averagerStates = Filled<PerChannel<Bank>>(Filled<Bank>(kTiny));
  PerChannel<History> detectorHistory = Filled<PerChannel<History>>(Filled<History>(kTiny));
  PerChannel<History> absChangeStates = Filled<PerChannel<History>>(Filled<History>(kTiny));
  PerChannel<SlowTrackerStates> slowTrackerStates{};

  // The anti-aliased tanh instances of the vari-gain stage, one row per channel, starting at 0. Nothing resets
  // them: they live as long as the engine.
  PerChannel<TanhAdaaState> tanhAdaaStates{};

  // The last designs of the tube band filters and of the vari-gain band filter.
  PerChannel<BandDesign> tubeBandDesigns{};
  PerChannel<BandDesign> variBandDesigns{};
};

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
  int delta = 0;
  int sidechainListen = 0;
  int channelLink = 0;
  int midSideMode = 0;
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
};

}  // namespace oxlen::frozen
