#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/Character.h"
#include "engine/Detector.h"
#include "engine/GainComputer.h"
#include "engine/Meters.h"
#include "engine/SidechainKey.h"
#include "engine/VariGain.h"

namespace oxlen::engine {
namespace {

// Sub-steps per sample for each "OverSampling" setting, with the gain of the ramp term that goes with them.
struct OversamplingChoice {
  int factor;
  double rampGain;
};
constexpr std::array<OversamplingChoice, 5> kOversamplingChoices{{
    {2, 1.1547},
    {4, 0.74196552},
    {8, 0.66994188},
    {12, 0.65144},
    {16, 0.643},
}};

static_assert(std::all_of(kOversamplingChoices.begin(), kOversamplingChoices.end(),
                          [](const OversamplingChoice& c) { return c.factor <= kMaxSubSteps; }));

double RampGainForFactor(int factor) {
  for (const OversamplingChoice& choice : kOversamplingChoices) {
    if (choice.factor == factor) {
      return choice.rampGain;
    }
  }
  return kOversamplingChoices[0].rampGain;
}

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

// A fixed filter designed against the rate: K from the single-precision ratio of frequency and rate.
void DesignFixed(BiquadSlot& slot, const FixedFilterDesign& d, double designRate) {
  const double k = PrewarpedFraction(Single(static_cast<double>(d.frequency) / designRate));
  Design(slot, d.design, k, d.q);
}

// Every channel configuration has at most kChannelCapacity outputs; the bound only guards the storage.
int ChannelCountFor(int connectedOutputChannels) {
  return std::min(std::max(2, connectedOutputChannels), kChannelCapacity);
}

double SampleRateRatio(float engineSampleRate) {
  const double ratio = static_cast<double>(engineSampleRate) * (1.0 / 44100.0);
  return ratio < 1.0 ? 1.0 : ratio;
}

// A sample that is not finite would poison state that nothing resets; it is read as silence.
double ReadInputSample(double x) { return std::isfinite(x) ? x : 0.0; }

// Which input a side's side-chain sample comes from: "ch 1", "ch 2", "ext 1", "ext 2"; any other choice falls
// back to the side's own main input.
int SidechainSourceFor(int choice, Side side) {
  if (choice >= 0 && choice < kInputChannelCount) {
    return choice;
  }
  return side == kLeft ? kMainLeft : kMainRight;
}

// Side-chain compensation gain of one side: a cut for a boosted key, a boost for a cut key, faded in over the
// first dB of side-chain gain.
double CompensationGain(double frequency, double gainDb) {
  const double t = Single(NormaliseRange(0.0, 1800.0, frequency));
  const double u = Single(LimitWeight(std::fabs(gainDb)));
  double p = 1.0;
  if (gainDb > 0.0) {
    p = DbToGain(-0.95 * gainDb - 0.2 * t);
  }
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

// The wet path fades in between -16 dB and -15 dB of wet gain.
constexpr double kWetFadeStart = 0.1584893192461113;
constexpr double kWetFadeEnd = 0.17782794100389226;

}  // namespace

void Engine::Reset(double sampleRate, int connectedOutputChannels) {
  state.engineSampleRate = static_cast<float>(sampleRate);
  coefficientsDirty.store(true);
  state.sampleRateRatio = SampleRateRatio(state.engineSampleRate);
  state.slowTrackerRate = kTiny;
  state.slowTrackerRetain = kTiny;
  state.channelCount = ChannelCountFor(connectedOutputChannels);
  state.vari.ResetRunningState();
  for (int ch = 0; ch < state.channelCount; ++ch) {
    state.channels[ch].ResetRunningState();
    meterReadoutValues[ch].store(kMeterFallback, std::memory_order_relaxed);
    meterNeedleValues[ch].store(kMeterFallback, std::memory_order_relaxed);
  }
  coefficientsDirty.store(true);
}

void Engine::Process(const double* const* inputs, double* const* outputs, int frames,
                     const EngineSettings& settings, double sampleRate, double hostTempo,
                     int connectedOutputChannels) {
  ReadSettings(settings);
  SetUpBlock(sampleRate, connectedOutputChannels);
  if (coefficientsDirty.exchange(false)) {
    RebuildFixedFilters();
  }
  ComputeBlockValues(hostTempo);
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
    s.bypassed = TruncateToInt(1.0 - c.processed);
    s.autoRelease = TruncateToInt(c.autoRelease);
    s.syncRelease = TruncateToInt(c.syncRelease);
    s.compensationOn = TruncateToInt(c.sidechainCompensation);
    s.sidechainSource = SidechainSourceFor(TruncateToInt(c.sidechainInput), static_cast<Side>(side));
    s.tubeMode = TruncateToInt(c.pentode);
  }
  block.calibrationGain = DbToGain(-v.levelCalibrationDb) + kTiny;
  block.inputGain = DbToGain(v.inputGainDb) + kTiny;
  block.outputGain = DbToGain(v.outputGainDb) + kTiny;
  block.variAmount = v.variGainPercent / 100.0 + kTiny;
  const double curveFade = NormaliseRange(0.0, 0.2, block.variAmount);
  block.variCurve =
      static_cast<float>(Single(std::pow(block.variAmount, 0.25) + kTiny) * curveFade + kTiny);
  block.muDiff = v.muDiffPercent / 110.0 + kTiny;
  block.noiseWeight = v.noiseAmount * v.noiseAmount + kTiny;
  block.dryMix = v.dryBlendPercent / 100.0 + kTiny;
  state.engineMuted = TruncateToInt(1.0 - v.power + kTiny);
  block.delta = TruncateToInt(v.delta);
  block.sidechainListen = TruncateToInt(v.sidechainListen);
  block.channelLink = TruncateToInt(v.independentChannels);
  block.midSideMode = TruncateToInt(v.midSide);
  block.oversamplingSetting = TruncateToInt(v.oversampling);
}

// Step 2: what decides whether the set-up must be rebuilt.
void Engine::SetUpBlock(double sampleRate, int connectedOutputChannels) {
  if (block.oversamplingSetting != state.lastOversamplingSetting) {
    coefficientsDirty.store(true);
  }
  state.lastOversamplingSetting = block.oversamplingSetting;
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
  if (setting >= 0 && setting < static_cast<int>(kOversamplingChoices.size())) {
    state.oversamplingFactor = kOversamplingChoices[setting].factor;
  }
  const double rate = static_cast<double>(state.engineSampleRate);
  state.sampleRateNorm = static_cast<float>(NormaliseRange(44100.0, 768000.0, rate));
  for (int ch = 0; ch < state.channelCount; ++ch) {
    CharacterFilters& filters = state.channels[ch].character.filters;
    for (const auto& row : kCharacterFilterDesigns) {
      // Designed for twice the rate where it runs twice per sample.
      const bool doubleRate = row.filter == &CharacterFilters::reductionHighPass9274 && rate < kDoubleRateBelow;
      DesignFixed(filters.*row.filter, row.design, doubleRate ? 2.0 * rate : rate);
    }
  }
  DesignFixed(state.vari.sideBand, kSideBandDesign, rate);
}

// Step 4: rates, weights and gains of the block, then the side-chain compensation and filters.
void Engine::ComputeBlockValues(double hostTempo) {
  const double rate = static_cast<double>(state.engineSampleRate);
  const double factor = state.oversamplingFactor;
  const double samplePeriod = Single(1.0 / rate);
  block.oversamplingGain = RampGainForFactor(state.oversamplingFactor);
  block.hostTempo = hostTempo == 0.0 ? 1.0 : hostTempo;
  state.slowTrackerRate = Single(2.0 / (rate * 1460.0));
  state.slowTrackerRetain = 1.0 - state.slowTrackerRate;
  for (ChannelSettings& s : block.sides) {
    s.attackRate = 1000.0 / s.attackTimeMs * samplePeriod;
    s.releaseRate = 1000.0 / s.releaseTimeMs * samplePeriod;
  }
  block.subStepWeight = std::min(1.0, 1.0 / factor);
  block.rateWeight = std::min(1.0, 1.0 / state.sampleRateRatio);
  block.followCoefficient = Single(2.0 / rate * 330.0 / factor);
  block.settleCoefficient = Single(2.0 / rate * 400.0 / factor);
  block.autoReleaseFastRate = Single(1.0 / rate * 25.0 / factor);
  block.autoReleaseSlowRate = samplePeriod * 0.5 / factor;
  block.meterCoefficient = 1.0 / (rate * 0.2);
  block.detectorMuDiffWeight = LimitWeight(block.muDiff * kDetector.muDiffShare);
  block.sampleRateNormFactor = Single(1.0 - static_cast<double>(state.sampleRateNorm));
  ComputeSubStepTables();

  for (ChannelSettings& s : block.sides) {
    s.compensationGain = s.compensationOn == 1 ? CompensationGain(s.sidechainFrequency, s.sidechainGainDb) : 1.0;
  }
  ComputeChannelSettings();
  DesignSidechainFilters();
}

void Engine::ComputeSubStepTables() {
  SubStepTables& t = block.subSteps;
  const double o = block.subStepWeight;
  for (int bit = 0; bit < 2; ++bit) {
    const double jitter = JitterForBit(bit, block.noiseWeight);
    t.jitter[bit] = jitter;
    for (int l = 0; l < state.oversamplingFactor; ++l) {
      const double position = l * o;
      t.currentWeight[bit][l] = SmoothCrossfadeUnit(0.0, 1.0, (1.0 - position) * jitter);
      t.previousWeight[bit][l] = SmoothCrossfadeUnit(0.0, 1.0, position * jitter);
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
    const Side used = (ch == 1 && block.channelLink == 1) ? kRight : kLeft;
    ChannelSettings s = block.sides[used];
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
      s.releaseStep = 1000.0 / (seconds * 1000.0) * samplePeriod / factor;
      if (!(s.releaseStep > 0.0)) {
        s.releaseStep = 1e-37;
      }
    }

    const double thresholdWeight =
        ClampPosition((s.thresholdGain - kDetector.thresholdFadeStart) / kDetector.thresholdFadeWidth);
    s.detectorThreshold = LinearCrossfade(0.0, s.thresholdGain, thresholdWeight);
    s.gainThreshold = LinearCrossfade(kDetector.gainThresholdFloor, s.thresholdGain, thresholdWeight);

    s.blendWeight = LimitWeight(s.sidechainBlend);
    const double boost = NormaliseRange(0.0, 12.0, s.sidechainGainDb);
    s.boostTiltWeight = (0.65 * boost + 0.35) * boost;
    s.cutTiltWeight = LimitWeight(std::pow(NormaliseRange(-48.0, 0.0, s.sidechainGainDb), 5.2));
    s.wetFade = NormaliseRange(kWetFadeStart, kWetFadeEnd, s.wetGain);
    block.channels[ch] = s;
  }
}

void Engine::DesignSidechainFilters() {
  const double rate = static_cast<double>(state.engineSampleRate);
  for (int ch = 0; ch < state.channelCount; ++ch) {
    const double k = PrewarpedFraction(block.channels[ch].sidechainFrequency / rate);
    DesignHighPass(state.channels[ch].key.highPass, k, kSidechainHighPassQ);
  }
}

// One sample, its stages in their fixed order: the meter values are inputs of later stages of the same sample.
void Engine::ProcessFrame(const double* const* inputs, double* const* outputs, int frame) {
  std::array<double, kInputChannelCount> in{};
  for (int c = 0; c < kInputChannelCount; ++c) {
    in[c] = ReadInputSample(inputs[c][frame]);
  }
  RunInputStage(in);
  const int channels = state.channelCount;
  for (int ch = 0; ch < channels; ++ch) {
    RunDetector(ch);
  }
  for (int ch = 0; ch < channels; ++ch) {
    if (state.engineMuted != 0 || block.channels[ch].bypassed != 0) {
      RunBypassBranch(ch);
    } else {
      RunProcessedBranch(ch);
    }
  }
  if (block.midSideMode == 1) {
    DecodeMidSide();
  }
  RunVariGainStage();
  for (int ch = 0; ch < channels; ++ch) {
    outputs[ch][frame] = RunOutput(ch);
  }
}

void Engine::RunInputStage(const std::array<double, kInputChannelCount>& in) {
  const double left = in[kMainLeft];
  const double right = in[kMainRight];
  ChannelSignals& first = state.channels[0].signals;
  ChannelSignals& second = state.channels[1].signals;
  const double mid = (left + right) * 0.5 + kTiny;
  const double side = left - right + kTiny;  // the side is not halved
  if (block.midSideMode == 1) {
    first.work = mid;
    second.work = side;
  } else {
    first.work = left;
    second.work = right;
  }
  first.dry = left;
  second.dry = right;
  first.encodedInput = first.work;
  second.encodedInput = second.work;
  for (int ch = 0; ch < state.channelCount; ++ch) {
    ChannelSettings& s = block.channels[ch];
    s.sidechainSample = in[s.sidechainSource] + kTiny;
  }
}

// The detector key, then the level detector unless the channel's detector is off.
void Engine::RunDetector(int ch) {
  ChannelState& c = state.channels[ch];
  const ChannelSettings& s = block.channels[ch];
  RunSidechainKey(c.key, c.signals, c.gain.feedbackKey, s, block);
  if (state.engineMuted != 0 || s.detectorBypassed != 0) {
    return;
  }
  RunLevelDetector(c.detector, c.signals.work, s, block, state.oversamplingFactor, state.noiseRngState);
}

void Engine::RunProcessedBranch(int ch) {
  ChannelState& c = state.channels[ch];
  const ChannelSettings& s = block.channels[ch];
  if (ch == 0 && block.channelLink == 0) {
    LevelDetector& first = state.channels[0].detector;
    LevelDetector& second = state.channels[1].detector;
    const double linked = 0.5 * second.level + 0.5 * first.level;
    first.level = linked;
    second.level = linked;
  }
  const double sampleRate = static_cast<double>(state.engineSampleRate);
  const double readoutWeight =
      DesignTubeBandFilters(c.character.tube, block, ch, state.channelCount, c.detector.level,
                            meterReadoutValues[ch].load(std::memory_order_relaxed), sampleRate);
  const double gain = RunGainComputer(c.gain, c.detector.level, s, block, state.oversamplingFactor,
                                      state.noiseRngState);
  c.signals.work = gain * c.signals.gainedInput;
  c.gain.feedbackKey = c.signals.blendedKey * gain;
  UpdateMeters(ch);
  const CharacterInputs inputs{c.signals.gainedInput,
                               c.signals.dry,
                               c.detector.level,
                               c.detector.previousAverage,
                               meterReadoutValues[ch].load(std::memory_order_relaxed),
                               readoutWeight};
  c.signals.work = RunCharacterNetwork(c.character, c.signals.work, inputs, s, block, sampleRate,
                                       {state.slowTrackerRate, state.slowTrackerRetain});
  ApplyWetGain(ch);
}

// Readout: the gain change in dB smoothed with a 0.2 s time constant; needle: its position. With linked
// channels channel 0 drives both meters.
void Engine::UpdateMeters(int ch) {
  const bool independent = block.channelLink != 0;
  if (!independent && ch != 0) {
    return;
  }
  for (MeterValues* meter : {&meterReadoutValues, &meterNeedleValues}) {
    if (!std::isnormal((*meter)[ch].load(std::memory_order_relaxed))) {
      (*meter)[ch].store(kMeterFallback, std::memory_order_relaxed);
    }
  }
  const ChannelSignals& signals = state.channels[ch].signals;
  const double inputDb = AmplitudeToDb(static_cast<double>(FloatMagnitude(signals.gainedInput)));
  const double outputDb = AmplitudeToDb(static_cast<double>(FloatMagnitude(signals.work)));
  const double change = std::clamp(FlushTiny(std::fabs(inputDb) - std::fabs(outputDb)), kReadoutFloorDb, 0.0);
  double readout = OnePoleSmooth(state.channels[ch].meters.readout, change, block.meterCoefficient);
  if (!std::isnormal(readout)) {
    readout = kMeterFallback;
  }
  const double needle = NeedlePosition(readout);
  if (independent) {
    meterReadoutValues[ch].store(readout, std::memory_order_relaxed);
    meterNeedleValues[ch].store(needle, std::memory_order_relaxed);
    return;
  }
  // Linked: channel 1's smoother follows channel 0's, so that it resumes from there when the link is undone.
  state.channels[1].meters.readout = state.channels[0].meters.readout;
  for (int c = 0; c < 2; ++c) {
    meterReadoutValues[c].store(readout, std::memory_order_relaxed);
    meterNeedleValues[c].store(needle, std::memory_order_relaxed);
  }
}

// Silent at the bottom of the range (-16 dB), faded in up to -15 dB.
void Engine::ApplyWetGain(int ch) {
  const ChannelSettings& s = block.channels[ch];
  double& work = state.channels[ch].signals.work;
  work = work * s.wetGain;
  work = LinearCrossfade(0.0, work, s.wetFade);
}

void Engine::RunBypassBranch(int ch) {
  ChannelState& c = state.channels[ch];
  c.signals.work = c.signals.encodedInput;
  c.Clear();
  WriteFallingMeter(ch, c.meters.bypassReadout);
}

// The side was formed as left minus right without halving, so this gives back left and right.
void Engine::DecodeMidSide() {
  ChannelSignals& first = state.channels[0].signals;
  ChannelSignals& second = state.channels[1].signals;
  for (auto pair : {std::array<double*, 2>{&first.work, &second.work},
                    std::array<double*, 2>{&first.listen, &second.listen}}) {
    const double mid = *pair[0];
    const double side = *pair[1];
    *pair[0] = mid + 0.5 * side;
    *pair[1] = mid - 0.5 * side;
  }
}

// After the channel loop, on the readouts it left.
void Engine::RunVariGainStage() {
  ChannelValues readouts{};
  for (int ch = 0; ch < state.channelCount; ++ch) {
    readouts[ch] = meterReadoutValues[ch].load(std::memory_order_relaxed);
  }
  ChannelSignals& first = state.channels[0].signals;
  ChannelSignals& second = state.channels[1].signals;
  ChannelValues work{first.work, second.work};
  engine::RunVariGainStage(state.vari, {&state.channels[0].character.filters, &state.channels[1].character.filters},
                           work, block, readouts, state.channelCount, static_cast<double>(state.engineSampleRate));
  first.work = work[0];
  second.work = work[1];
}

double Engine::RunOutput(int ch) {
  ChannelState& c = state.channels[ch];
  const double dry = c.signals.dry;
  double out = LinearCrossfade(dry, c.signals.work, block.dryMix) * block.outputGain;
  if (block.sidechainListen == 1) {
    out = c.signals.listen;
  }
  if (state.engineMuted == 1) {
    out = dry;
    c.Clear();
    WriteFallingMeter(ch, c.meters.readout);
  }
  if (block.delta == 1) {
    out = ClampSigned(out - dry);
  }
  c.signals.work = out;
  return out;
}

// The readout falls toward 0 through the given smoother; the needle follows in a straight line.
void Engine::WriteFallingMeter(int ch, double& smoother) {
  const double readout = OnePoleSmooth(smoother, 0.0, block.meterCoefficient);
  meterReadoutValues[ch].store(readout, std::memory_order_relaxed);
  meterNeedleValues[ch].store(FallingNeedlePosition(readout), std::memory_order_relaxed);
}

}  // namespace oxlen::engine
