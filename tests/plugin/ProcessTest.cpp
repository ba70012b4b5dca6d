// The plug-in object's audio callbacks: the parameters reach the engine once per block through the platform's
// processor, which puts zeroed scratch buffers behind the channels the host leaves unconnected.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// Builds a plug-in with the given rate, block size and number of connected inputs, and always two
// connected outputs. It then resets the engine so that the first block starts from these settings.
// The default of 2 inputs leaves the side-chain pair, channels 2 and 3, unconnected.
struct Host {
  explicit Host(double sampleRate = 48000.0, int blockSize = 256, int connectedInputs = 2)
      : plugin(std::make_unique<Oxlen>(platform::InstanceInfo{})) {
    plugin->SetSampleRate(sampleRate);
    plugin->SetBlockSize(blockSize);
    plugin->SetConnectedChannels(platform::Input, connectedInputs);
    plugin->SetConnectedChannels(platform::Output, 2);
    plugin->ResetEngine();
  }

  // Hands the host's buffers to the processor in one call.
  void Process(std::array<std::vector<double>, 4>& in, std::array<std::vector<double>, 2>& out) {
    // The frame count comes from channel 0, so all four input vectors must be at least that long.
    const int frames = static_cast<int>(in[0].size());
    // The outputs are resized and zeroed before each call, so any difference from the input comes
    // from the processor.
    for (auto& o : out) o.assign(static_cast<std::size_t>(frames), 0.0);
    std::array<const double*, 4> inputs{in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    std::array<double*, 2> outputs{out[0].data(), out[1].data()};
    // Four input pointers are always passed, whatever number is connected. Which channels are used
    // is left to the processor.
    plugin->ProcessBuffers(inputs.data(), 4, outputs.data(), 2, frames);
  }

  std::unique_ptr<Oxlen> plugin;
};

// Channel c gets a sine that advances 0.01*(c+1) radians per sample, so the four channels differ.
// For example, channel 1 at sample 50 is amplitude*sin(1.0).
std::array<std::vector<double>, 4> Tone(int frames, double amplitude) {
  std::array<std::vector<double>, 4> in;
  for (int c = 0; c < 4; ++c) {
    in[static_cast<std::size_t>(c)].resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = amplitude * std::sin(0.01 * (c + 1) * i);
    }
  }
  return in;
}

TEST(ProcessTest, PowerOffPlaysTheInput) {
  Host host;
  host.plugin->SetParameterValueFromHost(Power, 0.0);
  // A threshold that would compress while on shows that power off passes the input through
  // exactly.
  host.plugin->SetParameterValueFromHost(LThreshold, 30.0);
  auto in = Tone(1000, 0.8);
  std::array<std::vector<double>, 2> out;
  host.Process(in, out);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], in[1]);
  // A single processed block is expected to leave startupPresetGuard at 1.
  EXPECT_EQ(host.plugin->startupPresetGuard, 1);
}

TEST(ProcessTest, UnconnectedSidechainReadsZerosWhateverTheHostPasses) {
  // Keyed fully from "ext 1" while the host connects only the main inputs and hands garbage behind the
  // side-chain pointers: the key is silent, so nothing is compressed.
  Host host(48000.0, 256, 2);
  host.plugin->SetParameterValueFromHost(LThreshold, 36.0);
  host.plugin->SetParameterValueFromHost(LSidechainBlend, 100.0);
  // With no noise added, the output must match the input to 1e-12 once no compression takes place.
  host.plugin->SetParameterValueFromHost(NoiseAmount, 0.0);
  auto in = Tone(1000, 0.9);
  // NaN in one side-chain channel and a loud constant in the other: if either reached the
  // detector, the output would move away from the input, or turn NaN and fail ASSERT_NEAR.
  in[2].assign(1000, std::numeric_limits<double>::quiet_NaN());
  in[3].assign(1000, 0.95);
  std::array<std::vector<double>, 2> out;
  host.Process(in, out);
  for (std::size_t i = 0; i < 1000; ++i) {
    ASSERT_NEAR(out[0][i], in[0][i], 1e-12) << i;
  }
}

TEST(ProcessTest, ConnectedSidechainKeysTheDetector) {
  Host host(48000.0, 256, 4);
  host.plugin->SetParameterValueFromHost(LThreshold, 30.0);
  host.plugin->SetParameterValueFromHost(LSidechainBlend, 100.0);
  // 24000 frames are half a second at 48 kHz, giving the detector time to act. The loud constant
  // key on channel 2 must pull the first meter readout below -3 although the tone itself is only
  // 0.1.
  auto in = Tone(24000, 0.1);
  in[2].assign(24000, 0.9);
  std::array<std::vector<double>, 2> out;
  host.Process(in, out);
  EXPECT_LT(host.plugin->MeterReadoutValues()[0].load(), -3.0);
}

TEST(ProcessTest, BlockSetUpFollowsTheProcessorAndTheHook) {
  Host host(96000.0);
  auto in = Tone(64, 0.5);
  std::array<std::vector<double>, 2> out;
  host.Process(in, out);
  // The reference stays valid because Host owns the plug-in for the whole test.
  const engine::Engine& engine = host.plugin->AudioEngine();
  EXPECT_EQ(engine.State().engineSampleRate, 96000.0F);
  // Before any tempo is set, the engine sees a tempo of 120 and an oversampling factor of 2.
  EXPECT_EQ(engine.Block().hostTempo, 120.0);
  EXPECT_EQ(engine.State().oversamplingFactor, 2);

  // The setting marks the coefficients dirty at once. The next block clears the flag, applies
  // factor 12, and picks up the tempo set between blocks.
  host.plugin->SetParameterValueFromHost(OverSampling, 3.0);
  EXPECT_TRUE(host.plugin->CoefficientsDirty().load());
  host.plugin->SetHostTempo(90.0);
  host.Process(in, out);
  EXPECT_FALSE(host.plugin->CoefficientsDirty().load());
  EXPECT_EQ(engine.State().oversamplingFactor, 12);
  EXPECT_EQ(engine.Block().hostTempo, 90.0);
}

TEST(ProcessTest, ResetSetsTheMetersToTheirFallback) {
  Host host;
  auto in = Tone(512, 0.5);
  std::array<std::vector<double>, 2> out;
  host.Process(in, out);
  host.plugin->ResetEngine();
  for (std::size_t ch = 0; ch < 2; ++ch) {
    // After a reset both meters hold exactly 0.001, whatever the previous block showed.
    EXPECT_EQ(host.plugin->MeterReadoutValues()[ch].load(), 0.001);
    EXPECT_EQ(host.plugin->MeterNeedleValues()[ch].load(), 0.001);
  }
}

}  // namespace
}  // namespace oxlen
