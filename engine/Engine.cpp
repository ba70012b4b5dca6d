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
    {.factor = 2, .rampGain = 1.1547},
    {.factor = 4, .rampGain = 0.74196552},
    {.factor = 8, .rampGain = 0.66994188},
    {.factor = 12, .rampGain = 0.65144},
    {.factor = 16, .rampGain = 0.643},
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

// A channel's coefficients, the running state left alone.
void SetCoefficients(Biquad<Lanes>& filter, int lane, const BiquadSlot& design) {
  filter.b0.Set(lane, design.b0);
  filter.b1.Set(lane, design.b1);
  filter.b2.Set(lane, design.b2);
  filter.a1.Set(lane, design.a1);
  filter.a2.Set(lane, design.a2);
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

// Which input a side's side-chain sample comes from: "ch 1", "ch 2", "ext 1", "ext 2" are the inputs in this
// order; any other choice falls back to the side's own main input.
int SidechainSourceFor(SidechainInput choice, Side side) {
  const int input = static_cast<int>(choice);
  if (input >= 0 && input < kInputChannelCount) {
    return input;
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
    const double h = DbToGain((10.0 * math::Pow(t, 0.25) + 1.0) * (-0.35 * gainDb));
    p = math::Pow(h, 0.0625);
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
  state.ResetRunningState();
  for (int ch = 0; ch < state.channelCount; ++ch) {
    meterReadoutValues[ch].store(kMeterFallback, std::memory_order_relaxed);
    meterNeedleValues[ch].store(kMeterFallback, std::memory_order_relaxed);
  }
  coefficientsDirty.store(true);
}

void Engine::Process(const double* const* inputs, double* const* outputs, int frames, const EngineSettings& settings,
                     double sampleRate, double hostTempo, int connectedOutputChannels) {
  ReadSettings(settings);
  SetUpBlock(sampleRate, connectedOutputChannels);
  if (coefficientsDirty.exchange(false)) {
    RebuildFixedFilters();
  }
  ComputeBlockValues(hostTempo);
  // Each sample's noise bits are drawn while the sample before runs; the first sample's here.
  NoiseDraws first(state.noiseRngState, runNoiseBits[0].data(), frames > 0 ? noiseLayout.count : 0);
  first.Finish();
  for (int start = 0; start < frames; start += kRunLength) {
    const int end = std::min(frames, start + kRunLength);
    RunControlStages(inputs, start, end, frames);
    FinishRun(outputs, start, end);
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
    s.feedForward = c.feedForward ? 1 : 0;
    s.bypassed = c.active ? 0 : 1;
    s.autoRelease = c.autoRelease ? 1 : 0;
    s.syncRelease = static_cast<int>(c.syncRelease);
    s.compensationOn = c.sidechainCompensation ? 1 : 0;
    s.sidechainSource = SidechainSourceFor(c.sidechainInput, static_cast<Side>(side));
    s.tubeMode = static_cast<int>(c.tubeMode);
  }
  block.calibrationGain = DbToGain(-v.levelCalibrationDb) + kTiny;
  block.inputGain = DbToGain(v.inputGainDb) + kTiny;
  block.outputGain = DbToGain(v.outputGainDb) + kTiny;
  block.variAmount = v.variGainPercent / 100.0 + kTiny;
  const double curveFade = NormaliseRange(0.0, 0.2, block.variAmount);
  block.variCurve = static_cast<float>(Single(math::Pow(block.variAmount, 0.25) + kTiny) * curveFade + kTiny);
  block.muDiff = v.muDiffPercent / 110.0 + kTiny;
  block.noiseWeight = v.noiseAmount * v.noiseAmount + kTiny;
  block.dryMix = v.dryBlendPercent / 100.0 + kTiny;
  state.engineMuted = v.power ? 0 : 1;
  block.delta = v.delta;
  block.sidechainListen = v.sidechainListen;
  block.linked = v.linked;
  block.midSide = v.midSide;
  block.oversamplingSetting = v.oversampling;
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
  CharacterFilters& filters = state.character.filters;
  for (const auto& row : kCharacterFilterDesigns) {
    // Designed for twice the rate where it runs twice per sample.
    const bool doubleRate = row.filter == &CharacterFilters::reductionHighPass9274 && rate < kDoubleRateBelow;
    BiquadSlot design;
    DesignFixed(design, row.design, doubleRate ? 2.0 * rate : rate);
    for (int ch = 0; ch < state.channelCount; ++ch) {
      SetCoefficients(filters.*row.filter, ch, design);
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
  state.slowTrackerRate = Single(ExactSlowTrackerRate(rate));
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
  LaneSubStepTables& lanes = block.laneSubSteps;
  for (std::size_t bits = 0; bits < 4; ++bits) {
    const std::size_t first = bits & 1U;
    const std::size_t second = bits >> 1;
    lanes.jitter[bits] = Lanes(t.jitter[first], t.jitter[second]);
    for (std::size_t l = 0; l < static_cast<std::size_t>(state.oversamplingFactor); ++l) {
      lanes.currentWeight[bits][l] = Lanes(t.currentWeight[first][l], t.currentWeight[second][l]);
      lanes.previousWeight[bits][l] = Lanes(t.previousWeight[first][l], t.previousWeight[second][l]);
      lanes.envelopeRamp[bits][l] = Lanes(t.envelopeRamp[first][l], t.envelopeRamp[second][l]);
      lanes.gainRamp[bits][l] = Lanes(t.gainRamp[first][l], t.gainRamp[second][l]);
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
    const Side used = (ch == 1 && !block.linked) ? kRight : kLeft;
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
    s.cutTiltWeight = LimitWeight(math::Pow(NormaliseRange(-48.0, 0.0, s.sidechainGainDb), 5.2));
    s.wetFade = NormaliseRange(kWetFadeStart, kWetFadeEnd, s.wetGain);
    block.channels[ch] = s;
    detectorRuns[ch] = state.engineMuted == 0 && s.detectorBypassed == 0;
    processed[ch] = state.engineMuted == 0 && s.bypassed == 0;
  }
  controlInPhases = detectorRuns[0] && detectorRuns[1] && processed[0] && processed[1] &&
                    block.channels[0].feedForward != 0 && block.channels[1].feedForward != 0;
  // The loops draw in this order: each channel's follower and envelope, then each channel's gain computer.
  const int subSteps = state.oversamplingFactor;
  noiseLayout = {};
  int drawn = 0;
  for (int ch = 0; ch < kChannelCapacity; ++ch) {
    if (detectorRuns[ch]) {
      noiseLayout.follower[ch] = drawn;
      noiseLayout.envelope[ch] = drawn + subSteps;
      drawn += 2 * subSteps;
    }
  }
  for (int ch = 0; ch < kChannelCapacity; ++ch) {
    if (processed[ch]) {
      noiseLayout.gain[ch] = drawn;
      drawn += subSteps;
    }
  }
  noiseLayout.count = drawn;
  const PerChannel<ChannelSettings>& c = block.channels;
  stages.key = KeyLanesFor(c);
  stages.detector = DetectorLanesFor(c);
  stages.detectorConstants = DetectorConstantsFor(block);
  stages.gainThreshold = Lanes(c[0].gainThreshold, c[1].gainThreshold);
  stages.character = CharacterLanesFor(c, state.channelCount);
  stages.wetFade = Lanes(c[0].wetFade, c[1].wetFade);
  stages.variBand = kVariBandConstants[TubeRow(c[state.channelCount - 1].tubeMode)];
  stages.variRange = VariBandRangeFor(stages.variBand, c);
}

void Engine::DesignSidechainFilters() {
  const double rate = static_cast<double>(state.engineSampleRate);
  for (int ch = 0; ch < state.channelCount; ++ch) {
    const double k = PrewarpedFraction(block.channels[ch].sidechainFrequency / rate);
    BiquadSlot design;
    DesignHighPass(design, k, kSidechainHighPassQ);
    SetCoefficients(state.key.highPass, ch, design);
  }
}

namespace {

// Runs a stage on both lanes of its state, then puts back the lane of the channel that does not run it (at least
// one channel runs it).
template <typename State, typename Stage>
[[gnu::always_inline]] inline void RunForChannels(State& state, const PerChannel<bool>& runs, Stage&& stage) {
  if (runs[0] && runs[1]) {
    stage();
    return;
  }
  const State before = state;
  stage();
  KeepLane(state, before, runs[0] ? 1 : 0);
}

}  // namespace

// The control stages of one sample, in their fixed order: the input stage and the detector key; the level detector
// of each channel whose detector runs (its follower, then its envelope); the linking of the levels and the gain
// computer of the processed channels; then their meter updates, and the bypass branch for the others. The meter
// values are inputs of later stages of the same sample. The two channels run side by side, each in its lane.
//
// kParts chooses the parts this call runs, which RunControlStages calls in this order for the sample; `pending`
// carries what each part leaves for the next and for FinishRun. The call with the follower draws the next sample's
// noise bits beside the detector's loops: half in the follower's and half in the envelope's when both run in it.
template <unsigned kParts>
[[gnu::always_inline]] inline void Engine::ControlStep(const double* const* inputs, int frame, int frames,
                                                       int index) {
  constexpr bool kWithKey = (kParts & kKeyAndFollower) != 0;
  constexpr bool kWithEnvelope = (kParts & kEnvelope) != 0;
  PendingSample& pending = pendingSamples[static_cast<std::size_t>(index)];
  const NoiseBits& bits = runNoiseBits[static_cast<std::size_t>(index)];
  const bool anyDetector = detectorRuns[0] || detectorRuns[1];
  const int subSteps = state.oversamplingFactor;
  NoiseDraws next(state.noiseRngState, kWithKey ? runNoiseBits[static_cast<std::size_t>(index + 1)].data() : nullptr,
                  kWithKey && frame + 1 < frames ? noiseLayout.count : 0);

  if constexpr (kWithKey) {
    std::array<double, kInputChannelCount> in{};
    for (int c = 0; c < kInputChannelCount; ++c) {
      in[c] = ReadInputSample(inputs[c][frame]);
    }
    RunInputStage(in);
    ChannelSignals& s = state.signals;
    RunSidechainKey(state.key, s, state.gain.feedbackKey, stages.key, block);
    pending.work = s.work;
    pending.gainedInput = s.gainedInput;
    pending.dry = s.dry;
    pending.listen = s.listen;
    pending.encodedInput = s.encodedInput;
    pending.blendedKey = s.blendedKey;
    if (anyDetector) {
      RunForChannels(state.detector, detectorRuns, [&] {
        pending.followerMean = RunLevelFollower<kWithEnvelope ? 4 : 6>(
            state.detector, pending.work, stages.detector, stages.detectorConstants, block, subSteps,
            NoiseOf(bits, noiseLayout.follower), next);
      });
    }
  }

  if constexpr (kWithEnvelope) {
    if (anyDetector) {
      RunForChannels(state.detector, detectorRuns, [&] {
        RunEnvelope<kWithKey ? 2 : 0>(state.detector, pending.followerMean, stages.detector,
                                      stages.detectorConstants, block, subSteps, NoiseOf(bits, noiseLayout.envelope),
                                      next);
      });
    }
    pending.level = state.detector.level;
    pending.previousAverage = state.detector.previousAverage;
  }
  next.Finish();

  if constexpr ((kParts & kGain) != 0) {
    if (processed[0] || processed[1]) {
      state.detector.level = pending.level;  // as the sample's envelope left it
      pending.work = RunGainStage(bits, pending);
      pending.level = state.detector.level;
    }
  }

  if constexpr ((kParts & kMeters) != 0) {
    RunMeterStage(pending);
    if (state.engineMuted == 1) {
      ClearMutedChannels();
    }
  }
}

// The control stages of a run's samples (start to end). Where no sample's key depends on the sample before (both
// channels processed with feed-forward detectors), each part of the step goes over the whole run before the next
// part starts: each part meets its own state in sample order and reads only what earlier parts left for the same
// sample, so every value is the one the sample-by-sample order gives, but within a part the samples' long chains of
// dependent operations no longer wait on each other, only their short recurrences do. Otherwise the samples run
// one after the other, each whole.
void Engine::RunControlStages(const double* const* inputs, int start, int end, int frames) {
  const int count = end - start;
  if (controlInPhases) {
    for (int i = 0; i < count; ++i) {
      ControlStep<kKeyAndFollower>(inputs, start + i, frames, i);
    }
    for (int i = 0; i < count; ++i) {
      ControlStep<kEnvelope>(inputs, start + i, frames, i);
    }
    for (int i = 0; i < count; ++i) {
      ControlStep<kGain>(inputs, start + i, frames, i);
    }
    for (int i = 0; i < count; ++i) {
      ControlStep<kMeters>(inputs, start + i, frames, i);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      ControlStep<kWholeSample>(inputs, start + i, frames, i);
    }
  }
  runNoiseBits[0] = runNoiseBits[static_cast<std::size_t>(count)];
}

// The rest of the run's samples, whose control stages ran: the character network of the processed channels, the
// mid/side decode, the vari-gain stage and the output stage, in this order for each sample. They go in three phases
// over the run, as each stage meets its own state in sample order and reads only what earlier phases left for the
// same sample: the tube band designs; then the network, the decode and the vari-gain stage up to its tanh (which
// shares a high-pass with the network); then the tanh and the output stage. The character network's state is
// cleared where the control stages cleared the channel's: before the network for a bypassed channel, after the
// vari-gain stage with Power off. The outputs are written only in the last phase; an output that aliases an input
// has had the run's samples read.
void Engine::FinishRun(double* const* outputs, int start, int end) {
  const int count = end - start;
  DesignTubeBands(count);
  for (int i = 0; i < count; ++i) {
    RunCharacterAndDecode(pendingSamples[static_cast<std::size_t>(i)]);
  }
  const bool saturated = block.variAmount > kVariGain.threshold;
  for (int i = 0; i < count; ++i) {
    const PendingSample& pending = pendingSamples[static_cast<std::size_t>(i)];
    const Lanes work = saturated ? FinishVariSaturation(state.vari, pending.saturation, block) : pending.decodedWork;
    const Lanes out = RunOutputStage(pending, work, pending.decodedListen);
    for (int ch = 0; ch < kOutputChannelCount; ++ch) {
      outputs[ch][start + i] = out[ch];
    }
    state.signals.work = out;
  }
}

// The tube band filters of the processed channels for the first `count` pending samples, each from the readouts
// before its meter update: the designs depend on nothing the networks compute. Each sample keeps its
// coefficients, which its network takes.
void Engine::DesignTubeBands(int count) {
  if (!processed[0] && !processed[1]) {
    return;
  }
  const LaneMask processedLanes = MaskOf(processed[0], processed[1]);
  const double sampleRate = static_cast<double>(state.engineSampleRate);
  TubeBandFilters& tube = state.character.tube;
  for (int i = 0; i < count; ++i) {
    PendingSample& pending = pendingSamples[static_cast<std::size_t>(i)];
    pending.readoutWeight =
        DesignTubeBandFilters(tube, stages.character, pending.level, pending.tubeReadouts, sampleRate, processedLanes);
    pending.tubeBand = tube.band;
    pending.tubeWideBand = tube.wideBand;
  }
}

// The character network, the mid/side decode and the vari-gain stage up to its tanh, of one sample.
void Engine::RunCharacterAndDecode(PendingSample& pending) {
  for (int ch = 0; ch < kChannelCapacity; ++ch) {
    if (!processed[ch]) {
      state.character.Clear(ch);
    }
  }
  Lanes work = RunCharacterStage(pending);
  Lanes listen = pending.listen;
  if (block.midSide) {
    // The side was formed as left minus right without halving, so this gives back left and right.
    for (Lanes* pair : {&work, &listen}) {
      const double mid = (*pair)[0];
      const double side = (*pair)[1];
      *pair = Lanes(mid + 0.5 * side, mid - 0.5 * side);
    }
  }
  VariGainStage& vari = state.vari;
  DesignVariBandFilters(vari, stages.variBand, stages.variRange, pending.readouts,
                        static_cast<double>(state.engineSampleRate));
  if (block.variAmount > kVariGain.threshold) {
    pending.saturation = StartVariSaturation(vari, state.character.filters, work, VariLevelWeight(pending.readouts));
  }
  if (state.engineMuted == 1) {
    for (int ch = 0; ch < kChannelCapacity; ++ch) {
      state.character.Clear(ch);
    }
  }
  pending.decodedWork = work;
  pending.decodedListen = listen;
}

void Engine::RunInputStage(const std::array<double, kInputChannelCount>& in) {
  const double left = in[kMainLeft];
  const double right = in[kMainRight];
  ChannelSignals& s = state.signals;
  const double mid = (left + right) * 0.5 + kTiny;
  const double side = left - right + kTiny;  // the side is not halved
  s.work = block.midSide ? Lanes(mid, side) : Lanes(left, right);
  s.dry = Lanes(left, right);
  s.encodedInput = s.work;
  s.sidechain = Lanes(in[block.channels[0].sidechainSource] + kTiny, in[block.channels[1].sidechainSource] + kTiny);
}

LaneNoise Engine::NoiseOf(const NoiseBits& bits, const PerChannel<int>& offsets) const {
  return {{bits.data() + offsets[0], bits.data() + offsets[1]}};
}

// The linking of the levels and the gain computer of the processed channels; returns the work of the sample: the
// gained input times the gain in the processed lanes, the detector key in the others.
Lanes Engine::RunGainStage(const NoiseBits& bits, const PendingSample& pending) {
  if (processed[0] && block.linked) {
    const Lanes level = state.detector.level;
    const double linked = 0.5 * level[1] + 0.5 * level[0];
    state.detector.level = linked;
  }
  Lanes gain;
  RunForChannels(state.gain, processed, [&] {
    gain = RunGainComputer(state.gain, state.detector.level, stages.gainThreshold, block, state.oversamplingFactor,
                           NoiseOf(bits, noiseLayout.gain));
    state.gain.feedbackKey = pending.blendedKey * gain;
  });
  return Select(MaskOf(processed[0], processed[1]), gain * pending.gainedInput, pending.work);
}

// The meters of a sample whose gain stage ran: the processed channels' updates from the levels of the gained input
// and of the work, the others' bypass branch. Leaves the readouts after the updates, and each channel's readout
// before its own update for the tube band design.
void Engine::RunMeterStage(PendingSample& pending) {
  const Lanes gainedInput = pending.gainedInput;
  const Lanes work = pending.work;
  Lanes inputDb;
  Lanes outputDb;
  if (processed[0] || processed[1]) {
    if (block.linked) {
      // Linked: only channel 0's meters move; its input and output levels side by side.
      const Lanes levels = AmplitudeToDb(FloatMagnitude(Lanes(gainedInput[0], work[0])));
      inputDb = levels;
      outputDb = levels[1];
    } else {
      inputDb = AmplitudeToDb(FloatMagnitude(gainedInput));
      outputDb = AmplitudeToDb(FloatMagnitude(work));
    }
  }
  for (int ch = 0; ch < kChannelCapacity; ++ch) {
    pending.tubeReadouts.Set(ch, meterReadoutValues[ch].load(std::memory_order_relaxed));
    if (processed[ch]) {
      UpdateMeters(ch, inputDb[ch], outputDb[ch]);
    } else {
      RunBypassBranch(ch, pending);
    }
  }
  pending.readouts = Lanes(meterReadoutValues[0].load(std::memory_order_relaxed),
                           meterReadoutValues[1].load(std::memory_order_relaxed));
}

// The tube bands (with the coefficients designed for the sample), the character network and the wet gain of the
// processed channels.
Lanes Engine::RunCharacterStage(const PendingSample& pending) {
  const bool any = processed[0] || processed[1];
  if (!any) {
    return pending.work;
  }
  const LaneMask processedLanes = MaskOf(processed[0], processed[1]);
  const double sampleRate = static_cast<double>(state.engineSampleRate);
  TakeDesign(state.character.tube.band, pending.tubeBand, MaskOf(true, true));
  TakeDesign(state.character.tube.wideBand, pending.tubeWideBand, MaskOf(true, true));
  const CharacterInputs inputs{pending.gainedInput,     pending.dry,      pending.level,
                               pending.previousAverage, pending.readouts, pending.readoutWeight};
  Lanes work;
  RunForChannels(state.character, processed, [&] {
    work = RunCharacterNetwork(state.character, pending.work, inputs, stages.character, block, sampleRate,
                               {state.slowTrackerRate, state.slowTrackerRetain});
  });
  // The wet gain: silent at the bottom of the range (-16 dB), faded in up to -15 dB.
  work = work * stages.character.wetGain;
  work = LinearCrossfade(0.0, work, stages.wetFade);
  return Select(processedLanes, work, pending.work);
}

// Readout: the gain change in dB smoothed with a 0.2 s time constant; needle: its position. With linked
// channels channel 0 drives both meters. inputDb and outputDb are the levels of the gained input and of the gain
// computer's output.
void Engine::UpdateMeters(int ch, double inputDb, double outputDb) {
  if (block.linked && ch != 0) {
    return;
  }
  for (MeterValues* meter : {&meterReadoutValues, &meterNeedleValues}) {
    if (!std::isnormal((*meter)[ch].load(std::memory_order_relaxed))) {
      (*meter)[ch].store(kMeterFallback, std::memory_order_relaxed);
    }
  }
  const double change = std::clamp(FlushTiny(std::fabs(inputDb) - std::fabs(outputDb)), kReadoutFloorDb, 0.0);
  double readout = OnePoleSmooth(state.meters[ch].readout, change, block.meterCoefficient);
  if (!std::isnormal(readout)) {
    readout = kMeterFallback;
  }
  const double needle = NeedlePosition(readout);
  if (!block.linked) {
    meterReadoutValues[ch].store(readout, std::memory_order_relaxed);
    meterNeedleValues[ch].store(needle, std::memory_order_relaxed);
    return;
  }
  // Linked: channel 1's smoother follows channel 0's, so that it resumes from there when the link is undone.
  state.meters[1].readout = state.meters[0].readout;
  for (int c = 0; c < 2; ++c) {
    meterReadoutValues[c].store(readout, std::memory_order_relaxed);
    meterNeedleValues[c].store(needle, std::memory_order_relaxed);
  }
}

void Engine::RunBypassBranch(int ch, PendingSample& pending) {
  pending.work.Set(ch, pending.encodedInput[ch]);
  state.ClearChannelControls(ch);
  WriteFallingMeter(ch, state.meters[ch].bypassReadout);
}

// Power off: every channel's control state cleared and its meters falling, at each sample after the stages that
// read them.
void Engine::ClearMutedChannels() {
  for (int ch = 0; ch < kChannelCapacity; ++ch) {
    state.ClearChannelControls(ch);
    WriteFallingMeter(ch, state.meters[ch].readout);
  }
}

Lanes Engine::RunOutputStage(const PendingSample& pending, Lanes work, Lanes listen) {
  const Lanes dry = pending.dry;
  Lanes out = LinearCrossfade(dry, work, block.dryMix) * block.outputGain;
  if (block.sidechainListen) {
    out = listen;
  }
  if (state.engineMuted == 1) {
    out = dry;
  }
  if (block.delta) {
    out = ClampSigned(out - dry);
  }
  return out;
}

// The readout falls toward 0 through the given smoother; the needle follows in a straight line.
void Engine::WriteFallingMeter(int ch, double& smoother) {
  const double readout = OnePoleSmooth(smoother, 0.0, block.meterCoefficient);
  meterReadoutValues[ch].store(readout, std::memory_order_relaxed);
  meterNeedleValues[ch].store(FallingNeedlePosition(readout), std::memory_order_relaxed);
}

}  // namespace oxlen::engine
