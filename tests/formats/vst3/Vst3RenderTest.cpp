#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/vst3/Vst3Abi.h"
#include "tests/support/DirectRender.h"
#include "tools/hosts/Vst3Host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kFrames = 10000;  // the last block is shorter

// The bundle's 64-bit road, with the values as parameter changes of its first process call, gives the samples of
// the direct road, bit for bit.
TEST(Vst3RenderTest, TheBundleRendersTheSameSamplesAsTheObjectItself) {
  struct Case {
    int channels;  // 1: mono; 2: stereo; 3 and 4: stereo with a mono or stereo key on the side-chain bus
    std::vector<std::pair<int, double>> normalized;
  };
  const Case cases[] = {
      {2, {}},
      {2, {{2, 0.6}, {4, 0.05}, {5, 0.3}, {20, 0.5}}},  // threshold, attack, release, oversampling
      {2, {{2, 0.8}, {23, 0.0}, {10, 0.2}, {19, 1.0}, {17, 0.7}, {31, 0.6}}},  // linked L, then unlinked R, mid/side
      {2, {{37, 1.0}, {1, 0.9}, {21, 1.0}}},                                   // comparison slot B, wet gain, delta
      {1, {{2, 0.6}}},
      {3, {{2, 0.6}, {41, 2.0 / 3.0}}},  // the key's one channel for both sides
      {4, {{2, 0.6}, {42, 1.0}}},        // by default the left side listens to key 1, the right to key 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
    EXPECT_TRUE(testsupport::ModuleRendersAsTheObject(OXLEN_VST3_BUNDLE, testsupport::TestSignal(c.channels, kFrames),
                                                      kRate, kBlock, c.normalized));
  }
}

// Input channels 3 and 4 reach the detector through the side-chain bus: by default the sides listen to the
// external keys, and at a side-chain blend of 100 % only to them, so the same main channels come out otherwise
// than without a key.
TEST(Vst3RenderTest, TheKeyOnTheSideChainBusChangesTheResult) {
  hosts::RenderSettings settings;
  settings.sampleRate = kRate;
  settings.blockSize = kBlock;
  settings.normalized = {{2, 0.6}, {42, 1.0}, {43, 1.0}};
  const auto keyed = testsupport::TestSignal(4, kFrames);
  const std::vector<std::vector<double>> unkeyed(keyed.begin(), keyed.begin() + 2);
  std::vector<std::vector<double>> withKey, withoutKey;
  std::string error;
  ASSERT_TRUE(hosts::RenderVst3(OXLEN_VST3_BUNDLE, settings, keyed, withKey, error)) << error;
  ASSERT_TRUE(hosts::RenderVst3(OXLEN_VST3_BUNDLE, settings, unkeyed, withoutKey, error)) << error;
  ASSERT_EQ(withKey.size(), 2u);
  EXPECT_NE(withKey, withoutKey);
}

// The engine is reset when the host sets up processing and when processing stops: the bundle's samples across a
// stop and a restart are those of the object reset at the same points.
TEST(Vst3RenderTest, ProcessingRestartsFromAResetEngine) {
  using namespace platform::vst3;
  constexpr int kBlocks = 6;
  const auto input = testsupport::TestSignal(2, kFrames);
  auto directRun = [&](bool resetBetween) {
    std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance(platform::InstanceInfo{}));
    plugin->SetConnectedChannels(platform::Input, 2);
    plugin->SetConnectedChannels(platform::Output, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetBlockSize(kBlock);
    plugin->ResetEngine();
    plugin->SetParameterNormalizedFromHost(2, 0.7);
    std::vector<std::vector<double>> output(2, std::vector<double>(2 * kBlocks * kBlock));
    for (int b = 0; b < 2 * kBlocks; ++b) {
      if (b == kBlocks && resetBetween) plugin->ResetEngine();
      const int from = (b % kBlocks) * kBlock;  // the same stretch of input again after the restart
      const double* in[2] = {input[0].data() + from, input[1].data() + from};
      double* out[2] = {output[0].data() + b * kBlock, output[1].data() + b * kBlock};
      plugin->ProcessBuffers(in, 2, out, 2, kBlock);
    }
    return output;
  };

  std::string error;
  const auto module = hosts::Vst3Module::Load(OXLEN_VST3_BUNDLE, error);
  ASSERT_NE(module, nullptr) << error;
  const auto plugin = hosts::Vst3Plugin::Create(*module, 0, error);
  ASSERT_NE(plugin, nullptr) << error;
  IAudioProcessor& processor = plugin->Processor();
  ProcessSetup setup{kRealtime, kSample64, kBlock, kRate};
  ASSERT_EQ(processor.setupProcessing(setup), kResultOk);
  plugin->Component().setActive(1);
  processor.setProcessing(1);
  hosts::ParameterChanges threshold;
  threshold.Add(2, 0, 0.7);
  std::vector<std::vector<double>> viaBundle(2, std::vector<double>(2 * kBlocks * kBlock));
  for (int b = 0; b < 2 * kBlocks; ++b) {
    if (b == kBlocks) {
      processor.setProcessing(0);
      processor.setProcessing(1);
    }
    const int from = (b % kBlocks) * kBlock;
    double* in[2] = {const_cast<double*>(input[0].data()) + from, const_cast<double*>(input[1].data()) + from};
    double* out[2] = {viaBundle[0].data() + b * kBlock, viaBundle[1].data() + b * kBlock};
    AudioBusBuffers inputs[2]{};
    inputs[0].numChannels = 2;
    inputs[0].channelBuffers64 = in;
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers64 = out;
    ProcessData data{};
    data.symbolicSampleSize = kSample64;
    data.numSamples = kBlock;
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = &output;
    data.inputParameterChanges = b == 0 ? &threshold : nullptr;
    ASSERT_EQ(processor.process(data), kResultOk);
  }
  processor.setProcessing(0);
  plugin->Component().setActive(0);

  const auto withReset = directRun(true);
  ASSERT_NE(withReset, directRun(false)) << "the reset must make a difference for this test to tell";
  EXPECT_EQ(viaBundle, withReset);
}

}  // namespace
