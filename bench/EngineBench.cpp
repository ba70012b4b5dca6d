// Speed of the engine's block processing: stereo, 48 kHz, 512-frame blocks, a program signal compressed by
// about 10 dB, at each "OverSampling" setting. Reports frames per second and the multiple of real time.
// bench/compare runs this program beside the one of an earlier commit (bench/README.md).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "core/EngineSettingsMap.h"
#include "engine/Engine.h"

namespace {

using oxlen::ParamValues;
using oxlen::engine::kInputChannelCount;
using oxlen::engine::kOutputChannelCount;

constexpr double kSampleRate = 48000.0;
constexpr int kBlockFrames = 512;
constexpr int kProgramFrames = 48000 * 4;

// Bass, mid tone and noise under a slow swell, different on the two sides.
std::vector<double> ProgramSignal(double phaseOffset, unsigned seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, 0.08);
  std::vector<double> out(kProgramFrames);
  const double w = 2.0 * std::numbers::pi / kSampleRate;
  for (int i = 0; i < kProgramFrames; ++i) {
    const double swell = 0.7 + 0.3 * std::sin(w * 0.75 * i + phaseOffset);
    const double tone = 0.55 * std::sin(w * 98.0 * i) + 0.25 * std::sin(w * 587.0 * i + phaseOffset);
    out[static_cast<std::size_t>(i)] = 0.7 * swell * (tone + noise(generator));
  }
  return out;
}

ParamValues ProgramParams(int oversampling, double variAndMuDiff) {
  using namespace oxlen;
  ParamValues v{};
  v[Power] = 1;
  for (ParamIndex p : {LThreshold, RThreshold}) v[p] = 30;
  for (ParamIndex p : {LFeedBack, RFeedBack, LBypass, RBypass}) v[p] = 1;
  for (ParamIndex p : {LAttack, RAttack}) v[p] = 20;
  for (ParamIndex p : {LRelease, RRelease}) v[p] = 450;
  for (ParamIndex p : {LSidechainFrequency, RSidechainFrequency}) v[p] = 150;
  v[LSidechainInput] = 2;
  v[RSidechainInput] = 3;
  v[NoiseAmount] = 0.3;
  v[DryBlend] = 100;
  v[InputGain] = 6;
  v[OverSampling] = oversampling;
  v[VariGain] = variAndMuDiff;
  v[MuDiff] = variAndMuDiff;
  return v;
}

void ProcessAudioBlock(benchmark::State& state) {
  const int setting = static_cast<int>(state.range(0));
  const oxlen::engine::EngineSettings settings =
      oxlen::EngineSettingsFrom(ProgramParams(setting, static_cast<double>(state.range(1))));
  const std::vector<double> left = ProgramSignal(0.0, 1);
  const std::vector<double> right = ProgramSignal(1.3, 2);
  const std::vector<double> silence(kProgramFrames, 0.0);
  std::vector<double> outLeft(kBlockFrames);
  std::vector<double> outRight(kBlockFrames);
  auto engine = std::make_unique<oxlen::engine::Engine>();
  engine->Reset(kSampleRate, 2);

  std::size_t position = 0;
  double reductionSum = 0;
  std::int64_t blocks = 0;
  const auto processBlock = [&] {
    if (position + kBlockFrames > kProgramFrames) {
      position = 0;
    }
    std::array<const double*, kInputChannelCount> inputs{left.data() + position, right.data() + position,
                                                         silence.data(), silence.data()};
    std::array<double*, kOutputChannelCount> outputs{outLeft.data(), outRight.data()};
    engine->Process(inputs.data(), outputs.data(), kBlockFrames, settings, kSampleRate, 120.0, 2);
    position += kBlockFrames;
  };
  for (int i = 0; i < 48000 / kBlockFrames; ++i) {
    processBlock();  // one second to settle
  }
  for (auto _ : state) {
    processBlock();
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::ClobberMemory();
    reductionSum += engine->meterReadoutValues[0].load(std::memory_order_relaxed);
    ++blocks;
  }
  const auto frames = static_cast<double>(state.iterations()) * kBlockFrames;
  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["x_realtime"] = benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
  state.counters["reduction_dB"] = blocks > 0 ? reductionSum / static_cast<double>(blocks) : 0.0;
}

// Each setting with the vari-gain stage off ("Vari Gain" and "μ-Diff" 0) and at work (both 50).
// With --benchmark_repetitions the fastest repetition is reported too ("_min"): on a shared machine it is the
// figure least disturbed by other work.
void Settings(benchmark::internal::Benchmark* b) {
  b->ArgNames({"OverSampling", "VariMuDiff"})->ArgsProduct({{0, 1, 2, 3, 4}, {0, 50}})->Unit(benchmark::kMicrosecond);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}
BENCHMARK(ProcessAudioBlock)->Name("Engine")->Apply(Settings);

}  // namespace

BENCHMARK_MAIN();
