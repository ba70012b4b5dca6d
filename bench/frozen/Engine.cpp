/*
 * Runs the engine's per-block setup and per-sample processing. Process reads and maps the
 * settings, notes rate and oversampling changes, rebuilds the fixed filters when coefficientsDirty
 * is set, computes the block's derived values, then runs ProcessFrame for each frame. `block` is
 * recomputed every block, while `state` carries filter, smoother, envelope and history values from
 * sample to sample and block to block. Each sample runs the input stage, the detector of every
 * channel, the processed or bypass branch, optional mid/side decoding, the vari-gain stage and the
 * output. The meter atomics are stored and loaded with relaxed order, and later stages of the same
 * sample read them as inputs.
 */
#include "bench/frozen/Engine.h"

#include <algorithm>
#include <cmath>

#include "bench/frozen/Character.h"
#include "bench/frozen/Meters.h"
#include "bench/frozen/VariGain.h"

namespace oxlen::frozen {
namespace {

// Sub-steps per sample for each "OverSampling" setting, with the gain of the ramp term that goes with them.
struct OversamplingChoice {
  // Sub-steps per sample; the static_assert below keeps it within kMaxSubSteps.
  int factor;
  double rampGain;
};
// Indexed by the "OverSampling" setting: setting 2 gives 8 sub-steps with a ramp gain of
// 0.66994188.
constexpr std::array<OversamplingChoice, 5> kOversamplingChoices{{
    {2, 1.1547},
    {4, 0.74196552},
    {8, 0.66994188},
    {12, 0.65144},
    {16, 0.643},
}};

// Checked at compile time: the sub-step loops index the tables up to the factor, so no factor may
// exceed kMaxSubSteps.
static_assert(std::all_of(kOversamplingChoices.begin(), kOversamplingChoices.end(),
                          [](const OversamplingChoice& c) { return c.factor <= kMaxSubSteps; }));

// Looks up by factor, not by setting; a factor that is not in the table gets the first row's gain,
// 1.1547.
double RampGainForFactor(int factor) {
  for (const OversamplingChoice& choice : kOversamplingChoices) {
    if (choice.factor == factor) {
      return choice.rampGain;
    }
  }
  return kOversamplingChoices[0].rampGain;
}

// The fixed filters of the character and vari-gain stages, designed when the set-up is rebuilt.
enum class FilterDesign { LowPass, HighPass, BandPass };
// slot indexes a channel's biquadBank row; frequency is in hertz, held in single precision.
struct FixedFilter {
  int slot;
  FilterDesign design;
  float frequency;
  double q;
};
// The same 14 designs for every channel, differing only in the rate they are designed for.
constexpr std::array<FixedFilter, 14> kFixedFilters{{
    {kDifferenceLowPass320, FilterDesign::LowPass, 320.0F, 0.1371},
    {kDifferenceLowPass160, FilterDesign::LowPass, 160.0F, 0.1571},
    {kLowBandLowPass2100, FilterDesign::LowPass, 2100.0F, 0.707},
    {kDifferenceHighPass9274, FilterDesign::HighPass, 9274.0F, 0.5071},
    {kHarmonicHighPass, FilterDesign::HighPass, 80.0F, 0.7071},
    {kSharedHarmonicHighPass, FilterDesign::HighPass, 80.0F, 0.7071},
    {kInputLowPass50, FilterDesign::LowPass, 50.0F, 0.7071},
    {kInputBand60, FilterDesign::BandPass, 60.0F, 0.6},
    {kBand203, FilterDesign::BandPass, 203.0F, 0.6},
    {kBand10893, FilterDesign::BandPass, 10893.0F, 0.6},
    {kSideBand761, FilterDesign::BandPass, 761.0F, 0.6},
    {kDryBand1034, FilterDesign::BandPass, 1034.0F, 0.6},
    {kDryBand2981, FilterDesign::BandPass, 2981.0F, 0.4},
    {kDryHighPass6509, FilterDesign::HighPass, 6509.0F, 0.66},
}};

void Design(BiquadSlot& slot, FilterDesign design, double k, double q) {
  switch (design) {
    case FilterDesign::LowPass:
      DesignLowPass(slot, k, q);
      break;
    case FilterDesign::HighPass:
      DesignHighPass(slot, k, q);
      break;
    case FilterDesign::BandPass:
      DesignBandPass(slot, k, q);
      break;
  }
}

// Every channel configuration has at most kChannelCapacity outputs; the bound only guards the storage.
int ChannelCountFor(int connectedOutputChannels) {
  // Never fewer than 2 channels: 0 or 1 connected outputs still give 2.
  return std::min(std::max(2, connectedOutputChannels), kChannelCapacity);
}

// 48 kHz gives about 1.0884; every rate at or below 44.1 kHz gives 1.
double SampleRateRatio(float engineSampleRate) {
  const double ratio = static_cast<double>(engineSampleRate) * (1.0 / 44100.0);
  return ratio < 1.0 ? 1.0 : ratio;
}

// A sample that is not finite would poison state that nothing resets; it is read as silence.
double ReadInputSample(double x) { return std::isfinite(x) ? x : 0.0; }

// Which input a side's side-chain sample comes from: "ch 1", "ch 2", "ext 1", "ext 2"; any other choice falls
// back to the side's own main input.
int SidechainSourceFor(int choice, Side side) {
  // Choices 0 up to kInputChannelCount - 1 index the input array directly; -1 or
  // kInputChannelCount falls back.
  if (choice >= 0 && choice < kInputChannelCount) {
    return choice;
  }
  return side == kLeft ? kMainLeft : kMainRight;
}

// Side-chain compensation gain of one side: a cut for a boosted key, a boost for a cut key, faded in over the
// first dB of side-chain gain.
double CompensationGain(double frequency, double gainDb) {
  // t is the key frequency's position in 0..1800 Hz and u the weight of the side-chain gain's
  // magnitude; both are rounded to single precision.
  const double t = Single(NormaliseRange(0.0, 1800.0, frequency));
  const double u = Single(LimitWeight(std::fabs(gainDb)));
  double p = 1.0;
  // Boost: a cut a little deeper than the boost, e.g. +6 dB at 900 Hz (t 0.5) gives a cut of 5.8
  // dB.
  if (gainDb > 0.0) {
    p = DbToGain(-0.95 * gainDb - 0.2 * t);
  }
  // Cut: the boost in dB is scaled by the frequency term and then taken to the 1/16 power; s peaks
  // at -20 dB of key gain, where it can triple the boost.
  if (gainDb < 0.0) {
    const double d = NormaliseRange(-20.0, 0.0, gainDb);
    const double e = NormaliseRange(-48.0, -20.0, gainDb);
    const double h = DbToGain((10.0 * std::pow(t, 0.25) + 1.0) * (-0.35 * gainDb));
    p = std::pow(h, 0.0625);
    const double s = Single(Single(Single(1.0 - d) * e) * t);
    p = p * SmoothCrossfade(1.0, 3.0, s);
  }
  return SmoothCrossfade(1.0, p, u);
}

// Bounds of the follower's level weight, single-precision constants.
constexpr double kFollowerFloor = static_cast<double>(1e-7F);
// Clamp range of the follower level v before its weight is soft-clipped.
constexpr double kFollowerCeiling = static_cast<double>(3e-4F);

// Threshold weight: rises from 0 to 1 as the threshold goes from -36 dB to -35 dB.
constexpr double kThresholdFadeStart = 0.015848931924611134;
// Gains, not dB: a 30 dB threshold gives a gain of 0.0316, past the fade, so its weight is 1.
constexpr double kThresholdFadeWidth = 0.001933862175778095;

// The wet path fades in between -16 dB and -15 dB of wet gain.
constexpr double kWetFadeStart = 0.1584893192461113;
constexpr double kWetFadeEnd = 0.17782794100389226;

// Lowest gain change the readout can show; kMeterFallback is stored wherever a meter value is
// zero, subnormal, infinite or NaN.
constexpr double kReadoutFloorDb = -36.9;
constexpr double kMeterFallback = 0.001;

}  // namespace

// Only the first channelCount channels are reset; the tracker rate and retain hold kTiny until
// ComputeBlockValues sets them.
void Engine::Reset(double sampleRate, int connectedOutputChannels) {
  state.engineSampleRate = static_cast<float>(sampleRate);
  coefficientsDirty.store(true);
  state.sampleRateRatio = SampleRateRatio(state.engineSampleRate);
  state.slowTrackerRate = kTiny;
  state.slowTrackerRetain = kTiny;
  state.channelCount = ChannelCountFor(connectedOutputChannels);
  for (int ch = 0; ch < state.channelCount; ++ch) {
    state.stereoScratch[ch] = 0.0;
    state.onePoleStates[ch].fill(kTiny);
    state.absChangeStates[ch].fill(kTiny);
    for (BiquadSlot& slot : state.biquadBank[ch]) {
      slot.z1 = kTiny;
      slot.z2 = kTiny;
    }
    state.slowTrackerStates[ch].level.fill(kTiny);
    state.averagerStates[ch].fill(kTiny);
    state.envelopeLevels[ch] = kTiny;
    // 0.001 rather than 0, so the isnormal check in UpdateMeters does not replace it.
    meterReadoutValues[ch].store(kMeterFallback, std::memory_order_relaxed);
    meterNeedleValues[ch].store(kMeterFallback, std::memory_order_relaxed);
  }
  coefficientsDirty.store(true);
}

// The order matters: SetUpBlock needs the oversampling setting read in, the rebuild needs its rate
// and channel count, and ComputeBlockValues needs the factor the rebuild chose.
void Engine::Process(const double* const* inputs, double* const* outputs, int frames, const EngineSettings& settings,
                     double sampleRate, double hostTempo, int connectedOutputChannels) {
  ReadSettings(settings);
  SetUpBlock(sampleRate, connectedOutputChannels);
  // exchange reads and clears the flag in one step, so one rebuild serves every request made since
  // the last block.
  if (coefficientsDirty.exchange(false)) {
    RebuildFixedFilters();
  }
  ComputeBlockValues(hostTempo);
  // Each frame finishes every channel before the next frame starts, because the stages share
  // per-sample state across channels.
  for (int frame = 0; frame < frames; ++frame) {
    ProcessFrame(inputs, outputs, frame);
  }
}

// Step 1: every setting the engine uses, read once and mapped.
void Engine::ReadSettings(const EngineSettings& v) {
  for (int side = kLeft; side <= kRight; ++side) {
    const ChannelControls& c = v.sides[static_cast<std::size_t>(side)];
    ChannelSettings& s = block.sides[side];
    s.wetGain = DbToGain(c.wetGainDb) + kTiny;
    s.thresholdGain = DbToGain(-c.thresholdDb) + kTiny;
    s.attackTimeMs = c.attackMs + kTiny;
    s.releaseTimeMs = c.releaseMs + kTiny;
    s.sidechainFrequency = c.sidechainFrequencyHz + kTiny;
    s.sidechainGainDb = c.sidechainGainDb + kTiny;
    s.sidechainBlend = c.sidechainBlendPercent / 100.0;
    s.feedForward = TruncateToInt(c.feedForward);
    // processed 1 gives 0 (not bypassed) and processed 0 gives 1.
    s.bypassed = TruncateToInt(1.0 - c.processed);
    s.autoRelease = TruncateToInt(c.autoRelease);
    s.syncRelease = TruncateToInt(c.syncRelease);
    s.compensationOn = TruncateToInt(c.sidechainCompensation);
    // The source choice is resolved once per block, so RunInputStage indexes the input array
    // directly.
    s.sidechainSource = SidechainSourceFor(TruncateToInt(c.sidechainInput), static_cast<Side>(side));
    s.tubeMode = TruncateToInt(c.pentode);
  }
  block.calibrationGain = DbToGain(-v.levelCalibrationDb) + kTiny;
  block.inputGain = DbToGain(v.inputGainDb) + kTiny;
  block.outputGain = DbToGain(v.outputGainDb) + kTiny;
  block.variAmount = v.variGainPercent / 100.0 + kTiny;
  const double curveFade = NormaliseRange(0.0, 0.2, block.variAmount);
  // The fourth root of the vari amount, faded in over amounts 0..0.2: at 50% it is about 0.841, at
  // 10% about 0.281.
  block.variCurve = static_cast<float>(Single(std::pow(block.variAmount, 0.25) + kTiny) * curveFade + kTiny);
  // Divided by 110, so 100% gives about 0.909.
  block.muDiff = v.muDiffPercent / 110.0 + kTiny;
  block.noiseWeight = v.noiseAmount * v.noiseAmount + kTiny;
  block.dryMix = v.dryBlendPercent / 100.0 + kTiny;
  // Power 0 gives 1: the branch and output stages then pass the dry input through.
  state.engineMuted = TruncateToInt(1.0 - v.power + kTiny);
  block.delta = TruncateToInt(v.delta);
  block.sidechainListen = TruncateToInt(v.sidechainListen);
  // 1 means independent channels, 0 linked; ComputeChannelSettings, RunProcessedBranch and
  // UpdateMeters read it that way.
  block.channelLink = TruncateToInt(v.independentChannels);
  block.midSideMode = TruncateToInt(v.midSide);
  block.oversamplingSetting = TruncateToInt(v.oversampling);
}

// Step 2: what decides whether the set-up must be rebuilt.
void Engine::SetUpBlock(double sampleRate, int connectedOutputChannels) {
  // A changed setting requests a rebuild; the new setting is then recorded for the next block's
  // comparison.
  if (block.oversamplingSetting != state.lastOversamplingSetting) {
    coefficientsDirty.store(true);
  }
  state.lastOversamplingSetting = block.oversamplingSetting;
  // Written as a negated equality so that a NaN rate also requests a rebuild.
  if (!(static_cast<double>(state.engineSampleRate) == sampleRate)) {
    coefficientsDirty.store(true);
  }
  state.engineSampleRate = static_cast<float>(sampleRate);
  state.sampleRateRatio = SampleRateRatio(state.engineSampleRate);
  state.channelCount = ChannelCountFor(connectedOutputChannels);
}

// Step 3: sub-step count, sample-rate norm and the fixed filters.
void Engine::RebuildFixedFilters() {
  const int setting = block.oversamplingSetting;
  // A setting outside 0..4 leaves the previous factor in place.
  if (setting >= 0 && setting < static_cast<int>(kOversamplingChoices.size())) {
    state.oversamplingFactor = kOversamplingChoices[setting].factor;
  }
  const double rate = static_cast<double>(state.engineSampleRate);
  // 0 at 44.1 kHz and below, 1 at 768 kHz; 48 kHz gives about 0.0054.
  state.sampleRateNorm = static_cast<float>(NormaliseRange(44100.0, 768000.0, rate));
  for (int ch = 0; ch < state.channelCount; ++ch) {
    for (const FixedFilter& filter : kFixedFilters) {
      // Below 88.2 kHz the 9274 Hz high-pass is designed for twice the rate, matching the two runs
      // per sample in the character network.
      const bool doubleRate = filter.slot == kDifferenceHighPass9274 && rate < kDoubleRateBelow;
      const double designRate = doubleRate ? 2.0 * rate : rate;
      // The frequency-to-rate fraction is rounded to single precision before prewarping: 320 Hz at
      // 48 kHz gives about 0.006667.
      const double k = PrewarpedFraction(Single(static_cast<double>(filter.frequency) / designRate));
      Design(state.biquadBank[ch][filter.slot], filter.design, k, filter.q);
    }
  }
}

// Step 4: rates, weights and gains of the block, then the side-chain compensation and filters.
void Engine::ComputeBlockValues(double hostTempo) {
  const double rate = static_cast<double>(state.engineSampleRate);
  const double factor = state.oversamplingFactor;
  const double samplePeriod = Single(1.0 / rate);
  block.oversamplingGain = RampGainForFactor(state.oversamplingFactor);
  block.hostTempo = hostTempo == 0.0 ? 1.0 : hostTempo;
  // At 48 kHz the tracker rate is 2 / (48000 x 1460), about 2.85e-8, and retain is 1 minus that.
  state.slowTrackerRate = Single(2.0 / (rate * 1460.0));
  state.slowTrackerRetain = 1.0 - state.slowTrackerRate;
  for (ChannelSettings& s : block.sides) {
    // Per-sample rates: a 20 ms attack at 48 kHz gives 50 x 2.083e-5, about 1.04e-3.
    s.attackRate = 1000.0 / s.attackTimeMs * samplePeriod;
    s.releaseRate = 1000.0 / s.releaseTimeMs * samplePeriod;
  }
  // 1/F, the weight of one sub-step: 0.125 at 8 sub-steps.
  block.subStepWeight = std::min(1.0, 1.0 / factor);
  // Never above 1, since the ratio is at least 1: 48 kHz gives about 0.919.
  block.rateWeight = std::min(1.0, 1.0 / state.sampleRateRatio);
  // At 48 kHz and 8 sub-steps the follow coefficient is 2 x 330 / 48000 / 8, about 0.00172.
  block.followCoefficient = Single(2.0 / rate * 330.0 / factor);
  block.settleCoefficient = Single(2.0 / rate * 400.0 / factor);
  block.autoReleaseFastRate = Single(1.0 / rate * 25.0 / factor);
  block.autoReleaseSlowRate = samplePeriod * 0.5 / factor;
  // One-pole weight for the 0.2 s readout: 1/9600 at 48 kHz.
  block.meterCoefficient = 1.0 / (rate * 0.2);
  block.detectorMuDiffWeight = LimitWeight(block.muDiff * 0.4);
  block.sampleRateNormFactor = Single(1.0 - static_cast<double>(state.sampleRateNorm));
  // Needs subStepWeight, noiseWeight and the oversampling factor, all set above.
  ComputeSubStepTables();

  for (ChannelSettings& s : block.sides) {
    // Set on block.sides before ComputeChannelSettings copies the sides into block.channels.
    s.compensationGain = s.compensationOn == 1 ? CompensationGain(s.sidechainFrequency, s.sidechainGainDb) : 1.0;
  }
  ComputeChannelSettings();
  // Reads each channel's sidechainFrequency, so it must follow ComputeChannelSettings.
  DesignSidechainFilters();
}

// One row per noise bit, filled once per block; during the sample the detector and the gain
// computer pick a row per sub-step with NoiseBitIndex.
void Engine::ComputeSubStepTables() {
  SubStepTables& t = block.subSteps;
  const double o = block.subStepWeight;
  for (int bit = 0; bit < 2; ++bit) {
    const double jitter = JitterForBit(bit, block.noiseWeight);
    t.jitter[bit] = jitter;
    for (int l = 0; l < state.oversamplingFactor; ++l) {
      // Positions run 0, 1/F, ... (F-1)/F: with 4 sub-steps, 0, 0.25, 0.5 and 0.75, each scaled by
      // the bit's jitter.
      const double position = l * o;
      t.currentWeight[bit][l] = SmoothCrossfadeUnit(0.0, 1.0, (1.0 - position) * jitter);
      t.previousWeight[bit][l] = SmoothCrossfadeUnit(0.0, 1.0, position * jitter);
      // The two ramps group the same product differently, which can change the last bit of the
      // result.
      t.envelopeRamp[bit][l] = CircleRamp(l * o * jitter);
      t.gainRamp[bit][l] = CircleRamp(jitter * l * o);
    }
  }
}

// Channel 0 takes the L set; channel 1 the R set when the channels are independent, else the L set, except
// that its processing is always switched by "R Bypass".
void Engine::ComputeChannelSettings() {
  const double factor = state.oversamplingFactor;
  const double samplePeriod = Single(1.0 / static_cast<double>(state.engineSampleRate));
  for (int ch = 0; ch < state.channelCount; ++ch) {
    const Side own = ch == 1 ? kRight : kLeft;
    // Linked channels both read the L set; channel 1 reads the R set only when independent.
    const Side used = (ch == 1 && block.channelLink == 1) ? kRight : kLeft;
    ChannelSettings s = block.sides[used];
    // The detector follows the used side's bypass, the processing the channel's own: when linked,
    // "L Bypass" switches channel 1's detector and "R Bypass" its processing.
    s.detectorBypassed = s.bypassed;
    s.bypassed = block.sides[own].bypassed;

    s.attackStep = s.attackRate / factor + kTiny;
    s.releaseStep = s.releaseRate / factor + kTiny;
    s.releaseMode = ReleaseMode::Manual;
    if (s.autoRelease == 1) {
      s.releaseMode = s.syncRelease != 0 ? ReleaseMode::TempoSynced : ReleaseMode::ProgramDependent;
    }
    if (s.releaseMode == ReleaseMode::TempoSynced) {
      // One beat divided by the choice's index.
      const double seconds = 60.0 / block.hostTempo / s.syncRelease;
      // 1000 / (seconds x 1000) is 1/seconds: at 120 BPM and choice 2 the time is 0.25 s, so at 48
      // kHz with 8 sub-steps the step is 4 x 2.083e-5 / 8, about 1.04e-5.
      s.releaseStep = 1000.0 / (seconds * 1000.0) * samplePeriod / factor;
      // Catches a zero, negative or NaN step, e.g. from a negative host tempo.
      if (!(s.releaseStep > 0.0)) {
        s.releaseStep = 1e-37;
      }
    }

    // Below -36 dB the detector threshold goes to 0 and the gain threshold to 1e-5; above -35 dB
    // both are the threshold gain.
    const double thresholdWeight = ClampPosition((s.thresholdGain - kThresholdFadeStart) / kThresholdFadeWidth);
    s.detectorThreshold = LinearCrossfade(0.0, s.thresholdGain, thresholdWeight);
    s.gainThreshold = LinearCrossfade(1e-5, s.thresholdGain, thresholdWeight);

    s.blendWeight = LimitWeight(s.sidechainBlend);
    const double boost = NormaliseRange(0.0, 12.0, s.sidechainGainDb);
    // 0 at 0 dB of key gain, 1 at +12 dB; +6 dB gives 0.5 x 0.675, about 0.34.
    s.boostTiltWeight = (0.65 * boost + 0.35) * boost;
    // Weight of the unfiltered key in the cut branch: -6 dB gives 0.875^5.2, about 0.5; -48 dB
    // gives 0, leaving the high-passed key alone.
    s.cutTiltWeight = LimitWeight(std::pow(NormaliseRange(-48.0, 0.0, s.sidechainGainDb), 5.2));
    s.wetFade = NormaliseRange(kWetFadeStart, kWetFadeEnd, s.wetGain);
    block.channels[ch] = s;
  }
}

// Redesigned every block for each channel from its own frequency, at Q 0.6071 and without the
// single-precision rounding of the fixed filters.
void Engine::DesignSidechainFilters() {
  const double rate = static_cast<double>(state.engineSampleRate);
  for (int ch = 0; ch < state.channelCount; ++ch) {
    const double k = PrewarpedFraction(block.channels[ch].sidechainFrequency / rate);
    DesignHighPass(state.biquadBank[ch][kSidechainHighPass], k, 0.6071);
  }
}

// One sample, its stages in their fixed order: the meter values are inputs of later stages of the same sample.
void Engine::ProcessFrame(const double* const* inputs, double* const* outputs, int frame) {
  std::array<double, kInputChannelCount> in{};
  for (int c = 0; c < kInputChannelCount; ++c) {
    // Every input channel is read, including the ones only a side-chain choice uses.
    in[c] = ReadInputSample(inputs[c][frame]);
  }
  RunInputStage(in);
  const int channels = state.channelCount;
  // Every detector runs before any branch, because channel 0's processed branch averages both
  // channels' envelope levels when they are linked.
  for (int ch = 0; ch < channels; ++ch) {
    RunDetectorKey(ch);
    RunLevelDetector(ch);
  }
  for (int ch = 0; ch < channels; ++ch) {
    // Power off or the channel's own bypass switch selects the bypass branch.
    if (state.engineMuted != 0 || block.channels[ch].bypassed != 0) {
      RunBypassBranch(ch);
    } else {
      RunProcessedBranch(ch);
    }
  }
  if (block.midSideMode == 1) {
    DecodeMidSide();
  }
  // Loaded after all branches, so the vari-gain stage sees this sample's meter updates.
  ChannelValues readouts{};
  for (int ch = 0; ch < channels; ++ch) {
    readouts[ch] = meterReadoutValues[ch].load(std::memory_order_relaxed);
  }
  RunVariGainStage(state, block, readouts);
  for (int ch = 0; ch < channels; ++ch) {
    outputs[ch][frame] = RunOutput(ch);
  }
}

void Engine::RunInputStage(const std::array<double, kInputChannelCount>& in) {
  const double left = in[kMainLeft];
  const double right = in[kMainRight];
  // Mid is halved, side is not; DecodeMidSide relies on this.
  state.stereoScratch[0] = (left + right) * 0.5 + kTiny;
  state.stereoScratch[1] = left - right + kTiny;  // the side is not halved
  if (block.midSideMode == 1) {
    state.workSamples[0] = state.stereoScratch[0];
    state.workSamples[1] = state.stereoScratch[1];
  } else {
    state.workSamples[0] = left;
    state.workSamples[1] = right;
  }
  // The dry signal is always plain left and right, whatever the mid/side mode.
  state.drySamples[0] = left;
  state.drySamples[1] = right;
  // What the bypass branch passes on: mid/side when that mode is on, decoded again by
  // DecodeMidSide.
  state.encodedInputSamples[0] = state.workSamples[0];
  state.encodedInputSamples[1] = state.workSamples[1];
  for (int ch = 0; ch < state.channelCount; ++ch) {
    ChannelSettings& s = block.channels[ch];
    s.sidechainSample = in[s.sidechainSource] + kTiny;
  }
}

// The detector input: blend of side-chain source and input, feed-forward or feedback source, tilted by the
// side-chain filter and gain, compensated and calibrated.
void Engine::RunDetectorKey(int ch) {
  const ChannelSettings& s = block.channels[ch];
  double& work = state.workSamples[ch];
  const double inputGain = block.inputGain;
  // The gained input is kept before work is overwritten by the key; the gain computer, meters and
  // character network read it.
  state.gainedInputSamples[ch] = inputGain * work;
  const double b = s.blendWeight;
  // With a blend of 0.25, the key is a quarter of the gained side-chain sample plus three quarters
  // of the gained input.
  const double key = s.sidechainSample * inputGain * b + (1.0 - b) * (inputGain * work);
  work = key;
  state.blendedKeySamples[ch] = key;
  double source = key;
  // Feedback: the source is the gain computer's previous output, the key times the gain.
  if (s.feedForward == 0) {
    source = state.feedbackSamples[ch];
    work = source;
  }
  const double highPassed = RunBiquad(state.biquadBank[ch][kSidechainHighPass], source);
  const double g = s.sidechainGainDb;
  if (g > 0.0) {
    // Adds the band below the filter frequency back, up to three times at +12 dB.
    work = s.boostTiltWeight * ((work - highPassed) * 3.0) + work;
  } else if (g < 0.0) {
    // Cut: a crossfade from the high-passed source to the unfiltered work, by cutTiltWeight.
    work = (1.0 - s.cutTiltWeight) * highPassed + s.cutTiltWeight * work;
  }
  // The listen signal is taken before compensation, which reaches it only for a boosted key.
  state.listenSamples[ch] = work;
  if (s.compensationOn == 1) {
    work = s.compensationGain * work;
  }
  if (g > 0.0) {
    state.listenSamples[ch] = s.compensationGain * state.listenSamples[ch];
  }
  work = block.calibrationGain * work + kTiny;
}

// The level follower and the envelope, each in F sub-steps that interpolate from the previous value to the
// current one, their spacing jittered by the noise generator.
void Engine::RunLevelDetector(int ch) {
  // With Power off or the detector bypassed, the detector's state is left as it was.
  const ChannelSettings& s = block.channels[ch];
  if (state.engineMuted != 0 || s.detectorBypassed != 0) {
    return;
  }
  const int factor = state.oversamplingFactor;
  const double o = block.subStepWeight;
  const SubStepTables& tables = block.subSteps;
  const double threshold = s.detectorThreshold;
  Bank& smoothers = state.onePoleStates[ch];
  Bank& averagers = state.averagerStates[ch];
  History& history = state.detectorHistory[ch];
  NoiseState& noise = state.noiseRngState;

  const double current = state.workSamples[ch];
  const double previous = history[kPreviousDetectorInput];
  const double followCoefficient = block.followCoefficient;
  const double settleCoefficient = block.settleCoefficient;
  const double rampGain = block.oversamplingGain;
  const double rateNormFactor = block.sampleRateNormFactor;
  const double fastRelease = block.autoReleaseFastRate;
  const double slowRelease = block.autoReleaseSlowRate;
  const bool programDependent = s.releaseMode == ReleaseMode::ProgramDependent;
  const double rateWeight = block.rateWeight;
  // At 48 kHz and 8 sub-steps: (0.919 x 0.125 + 1) / 2, about 0.557.
  const double changeCoefficient = (rateWeight * o + 1.0) * 0.5;
  const double m = block.detectorMuDiffWeight;
  double sum = kTiny;
  for (int l = 0; l < factor; ++l) {
    const int bit = NoiseBitIndex(noise);
    const double x = tables.currentWeight[bit][l] * current + tables.previousWeight[bit][l] * previous;
    const double change = AbsoluteChange(state.absChangeStates[ch][0], x);
    // Grouped left to right, (change x rate weight) x o: change x (rate weight x o) rounds differently.
    const double f5 = OnePoleSmooth(smoothers[kChangeSmoother], change * rateWeight * o, changeCoefficient);
    // The follower rises with followCoefficient; when f5 is not above the previous value z, it is
    // pulled back toward z by settleCoefficient.
    double f0 = OnePoleSmooth(smoothers[kFollower], f5, followCoefficient);
    const double z = smoothers[kFollower];
    if (!(f5 > z)) {
      f0 = (1.0 - settleCoefficient) * z + settleCoefficient * f0;
    }
    smoothers[kFollower] = f0;
    const double f1 = OnePoleSmooth(smoothers[kFollowerAverage], f0, o);
    smoothers[kFollower] = f1;
    // f5's position between the follower's old value and its new average.
    const double ratio = NormaliseRange(z, f1, f5);
    const double f2 = OnePoleSmooth(smoothers[kRatioSmoother], ratio, o);
    const double v = f5 + f2 * x;
    const double levelWeight = LimitWeight(CubicSoftClip(NormaliseRange(kFollowerFloor, kFollowerCeiling, v)));
    const double e = SmoothCrossfade(1.0, v, levelWeight);
    // m mixes the plain sample (m 0) with the sample scaled by e + 1 (m 1).
    const double shaped = x * ((e + 1.0) * m + (1.0 - m)) * rateNormFactor;
    // Dead zone around the threshold.
    double d = kTiny;
    // With a threshold of 0.0316, a shaped 0.05 gives 0.0184, 0.02 gives kTiny, and -0.05 gives
    // -0.0184.
    if (shaped > 0.0) {
      d = shaped - threshold;
      if (d < 0.0) {
        d = kTiny;
      }
    } else if (shaped < 0.0) {
      d = shaped + threshold;
      if (d > 0.0) {
        d = kTiny;
      }
    }
    sum += TwoPointAverage(averagers[kDeadZoneAverager], d, 1.0) * 1.2;
  }
  // Kept so the next sample's sub-steps can interpolate from this one.
  history[kPreviousDetectorInput] = current;

  // The mean over the F sub-steps.
  const double average = o * sum;
  sum = kTiny;
  state.envelopeLevels[ch] = kTiny;
  // Sub-step l evaluates slope x l + mid, plus the jittered ramp term, to span the step from the
  // previous average to this one.
  const double slope = (average - history[kPreviousDetectorAverage]) * o;
  state.subStepSlopes[ch] = slope;
  const double mid = history[kPreviousDetectorAverage] * 0.5 + average * 0.5;
  const double attackStep = s.attackStep;
  double releaseStep = s.releaseStep;
  for (int l = 0; l < factor; ++l) {
    const int bit = NoiseBitIndex(noise);
    const double jitter = tables.jitter[bit];
    const double ramp = tables.envelopeRamp[bit][l];
    const double level =
        TwoPointAverage(averagers[kLevelAverager], std::fabs(ramp * slope * rampGain + (slope * l + mid)), 1.0);
    // Level 0 maps to 0 dB, since 1 is added before conversion.
    const double levelDb = AmplitudeToDb(level + 1.0);
    if (programDependent) {
      const double q = LimitWeight(CubicSoftClip(NormaliseRange(0.0, threshold, levelDb)));
      releaseStep = SmoothCrossfade(fastRelease, slowRelease, q);
    }
    const double envelope = smoothers[kEnvelope];
    // The release target decays the envelope; the attack target moves it toward levelDb + 1; t,
    // the jittered level, chooses between them.
    const double releaseTarget = (1.0 - releaseStep) * envelope;
    const double attackTarget = (1.0 - attackStep) * envelope + (levelDb + 1.0) * attackStep;
    const double t = LimitWeight(level * jitter);
    const double next =
        TwoPointAverage(averagers[kEnvelopeAverager], SmoothCrossfade(releaseTarget, attackTarget, t), 1.0);
    smoothers[kEnvelope] = next;
    sum += next;
  }
  history[kPreviousDetectorAverage] = average;
  state.subStepSums[ch] = sum;
  // The channel's envelope level is the mean of its sub-step envelopes.
  state.envelopeLevels[ch] = o * sum;
}

void Engine::RunProcessedBranch(int ch) {
  // Linked: channel 0's branch sets both envelope levels to their mean before channel 1 runs; if
  // channel 0 is bypassed, no averaging happens.
  if (ch == 0 && block.channelLink == 0) {
    const double linked = 0.5 * state.envelopeLevels[1] + 0.5 * state.envelopeLevels[0];
    state.envelopeLevels[0] = linked;
    state.envelopeLevels[1] = linked;
  }
  // The tube bands use the readout from before this sample's meter update; the character network
  // gets the one after it.
  const double readoutWeight =
      DesignTubeBandFilters(state, block, ch, meterReadoutValues[ch].load(std::memory_order_relaxed));
  RunGainComputer(ch);
  UpdateMeters(ch);
  RunCharacterNetwork(state, block, ch, meterReadoutValues[ch].load(std::memory_order_relaxed), readoutWeight);
  ApplyWetGain(ch);
}

// The gain: the mean of 1 / (1 + envelope) over F interpolated sub-steps, pulled to 1 near the threshold.
void Engine::RunGainComputer(int ch) {
  const ChannelSettings& s = block.channels[ch];
  const int factor = state.oversamplingFactor;
  const double o = block.subStepWeight;
  History& history = state.detectorHistory[ch];
  const double level = state.envelopeLevels[ch];
  double sum = kTiny;
  const double slope = (level - history[kPreviousEnvelopeLevel]) * o;
  state.subStepSlopes[ch] = slope;
  const double mid = history[kPreviousEnvelopeLevel] * 0.5 + level * 0.5;
  const double rampGain = block.oversamplingGain;
  for (int k = 0; k < factor; ++k) {
    const double ramp = block.subSteps.gainRamp[NoiseBitIndex(state.noiseRngState)][k];
    // With 2 sub-steps, no slope and a level of 1, each term is 1/2, so the gain is 0.5, about -6
    // dB.
    sum += 1.0 / (ramp * slope * rampGain + (slope * k + mid) + 1.0);
  }
  state.subStepSums[ch] = sum;
  history[kPreviousEnvelopeLevel] = level;
  const double gain = o * sum;
  state.workSamples[ch] = gain;
  // Pulled toward 1 by the gain plus the gain threshold: a gain of 0.5 with a threshold gain of
  // 0.0316 gives a weight of about 0.53.
  const double pulled = SmoothCrossfade(gain, 1.0, LimitWeight(gain + s.gainThreshold));
  state.feedbackSamples[ch] = pulled;
  state.workSamples[ch] = pulled * state.gainedInputSamples[ch];
  // The key times the gain is what the next sample's feedback detector reads.
  state.feedbackSamples[ch] = state.blendedKeySamples[ch] * pulled;
}

// Readout: the gain change in dB smoothed with a 0.2 s time constant; needle: its position. With linked
// channels channel 0 drives both meters.
void Engine::UpdateMeters(int ch) {
  const bool independent = block.channelLink != 0;
  if (!independent && ch != 0) {
    return;
  }
  for (MeterValues* meter : {&meterReadoutValues, &meterNeedleValues}) {
    // A stored value that is not normal is replaced before new values are computed.
    if (!std::isnormal((*meter)[ch].load(std::memory_order_relaxed))) {
      (*meter)[ch].store(kMeterFallback, std::memory_order_relaxed);
    }
  }
  const double inputDb = AmplitudeToDb(static_cast<double>(FloatMagnitude(state.gainedInputSamples[ch])));
  const double outputDb = AmplitudeToDb(static_cast<double>(FloatMagnitude(state.workSamples[ch])));
  // Input at -10 dB and output at -20 dB give -10; the result is held within -36.9..0.
  const double change = std::clamp(FlushTiny(std::fabs(inputDb) - std::fabs(outputDb)), kReadoutFloorDb, 0.0);
  double readout = OnePoleSmooth(state.onePoleStates[ch][kReadoutSmoother], change, block.meterCoefficient);
  if (!std::isnormal(readout)) {
    readout = kMeterFallback;
  }
  const double needle = NeedlePosition(readout);
  if (independent) {
    meterReadoutValues[ch].store(readout, std::memory_order_relaxed);
    meterNeedleValues[ch].store(needle, std::memory_order_relaxed);
    return;
  }
  // Channel 1's readout smoother takes channel 0's value, so both smoothers hold the same value.
  state.onePoleStates[1][kReadoutSmoother] = state.onePoleStates[0][kReadoutSmoother];
  for (int c = 0; c < 2; ++c) {
    meterReadoutValues[c].store(readout, std::memory_order_relaxed);
    meterNeedleValues[c].store(needle, std::memory_order_relaxed);
  }
}

// Silent at the bottom of the range (-16 dB), faded in up to -15 dB.
void Engine::ApplyWetGain(int ch) {
  const ChannelSettings& s = block.channels[ch];
  double& work = state.workSamples[ch];
  work = work * s.wetGain;
  // Scaled first, then faded: below -16 dB of wet gain the wet path is silent.
  work = LinearCrossfade(0.0, work, s.wetFade);
}

void Engine::RunBypassBranch(int ch) {
  state.workSamples[ch] = state.encodedInputSamples[ch];
  ClearChannel(ch);
  // The bypass readout falls through its own smoother slot, not kReadoutSmoother.
  WriteFallingMeter(ch, kBypassReadoutSmoother);
}

// The side was formed as left minus right without halving, so this gives back left and right.
void Engine::DecodeMidSide() {
  // Mid + side/2 = L and mid - side/2 = R: L 0.6 and R 0.2 give mid 0.4 and side 0.4, which decode
  // back to 0.6 and 0.2.
  for (ChannelValues* pair : {&state.workSamples, &state.listenSamples}) {
    const double mid = (*pair)[0];
    const double side = (*pair)[1];
    (*pair)[0] = mid + 0.5 * side;
    (*pair)[1] = mid - 0.5 * side;
  }
}

double Engine::RunOutput(int ch) {
  const double dry = state.drySamples[ch];
  // Dry mix first, then output gain; a dry mix of 1 keeps only the processed signal.
  double out = LinearCrossfade(dry, state.workSamples[ch], block.dryMix) * block.outputGain;
  // Side-chain listen replaces the mixed output; Power off and delta are applied after it, in that
  // order.
  if (block.sidechainListen == 1) {
    out = state.listenSamples[ch];
  }
  if (state.engineMuted == 1) {
    out = dry;
    ClearChannel(ch);
    WriteFallingMeter(ch, kReadoutSmoother);
  }
  if (block.delta == 1) {
    // Delta outputs only what the processing changed against the dry signal.
    out = ClampSigned(out - dry);
  }
  state.workSamples[ch] = out;
  return out;
}

// What the bypass branch and Power off reset for a channel.
void Engine::ClearChannel(int ch) {
  state.envelopeLevels[ch] = kTiny;
  state.subStepSlopes[ch] = kTiny;
  state.blendedKeySamples[ch] = kTiny;
  state.subStepSums[ch] = kTiny;
  state.gainedInputSamples[ch] = kTiny;
  state.feedbackSamples[ch] = kTiny;
  state.characterHistory[ch] = kTiny;
  state.slowTrackerStates[ch].level[0] = kTiny;
  state.slowTrackerStates[ch].shape[0] = kTiny;
  // The envelope smoother restarts at 1.0, not kTiny.
  state.onePoleStates[ch][kEnvelope] = 1.0;
}

// The readout falls toward 0 through the given smoother; the needle follows in a straight line.
void Engine::WriteFallingMeter(int ch, int smootherSlot) {
  // The readout decays toward 0 at the 0.2 s meter rate; the needle is derived from the same
  // readout.
  const double readout = OnePoleSmooth(state.onePoleStates[ch][smootherSlot], 0.0, block.meterCoefficient);
  meterReadoutValues[ch].store(readout, std::memory_order_relaxed);
  meterNeedleValues[ch].store(FallingNeedlePosition(readout), std::memory_order_relaxed);
}

}  // namespace oxlen::frozen
