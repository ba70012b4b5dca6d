/*
 * Drives instances of the registered AAX effect through render calls and compares output samples
 * with the input or with a reference render. Signal builds planar sine channels and hands out
 * per-channel pointer arrays offset to a block start; Render walks those blocks through
 * AaxInstance::Render into a new Signal. The tests cover master bypass across stems and block
 * sizes, allocation counting, an offline render with the host bypass through RenderAax, key
 * indices outside the inputs, and sample rates refused at initialisation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AaxTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace oxlen::aaxtest {
namespace {

// A stem's worth of channels, each a different tone, with the pointers a host hands over.
struct Signal {
  // Channel c is a sine of peak 0.8 stepping 0.01 × (c + 1) radians per frame, so channels differ:
  // channel 1 at frame 100 is 0.8 × sin(2.0), about 0.727.
  Signal(int channels, int frames) : samples(static_cast<std::size_t>(channels), std::vector<float>(frames)) {
    for (std::size_t c = 0; c < samples.size(); ++c) {
      for (int i = 0; i < frames; ++i) {
        samples[c][static_cast<std::size_t>(i)] =
            static_cast<float>(0.8 * std::sin(0.01 * static_cast<double>(c + 1) * i));
      }
    }
  }
  // The pointers stay valid only while samples is not resized; offset must not pass the channel
  // length.
  std::vector<const float*> In(int offset) const {
    std::vector<const float*> pointers;
    for (const auto& channel : samples) pointers.push_back(channel.data() + offset);
    return pointers;
  }
  std::vector<float*> Out(int offset) {
    std::vector<float*> pointers;
    for (auto& channel : samples) pointers.push_back(channel.data() + offset);
    return pointers;
  }
  std::vector<std::vector<float>> samples;
};

// Renders the whole signal in blocks of the given size into a new signal of the same shape.
Signal Render(AaxInstance& instance, const Signal& input, int block, const Signal* key = nullptr) {
  const int frames = static_cast<int>(input.samples.front().size());
  // The output takes the instance's channel count, not the input's.
  Signal output(instance.Channels(), frames);
  for (int start = 0; start < frames; start += block) {
    // The last block may be short: 12000 frames in blocks of 512 give 23 full blocks and a final
    // one of 224.
    const int count = std::min(block, frames - start);
    const std::vector<const float*> in = input.In(start);
    const std::vector<float*> out = output.Out(start);
    // Only the key's first channel is passed; null means no key.
    const float* keyChannel = key != nullptr ? key->samples[0].data() + start : nullptr;
    instance.Render(in.data(), keyChannel, out.data(), count);
  }
  return output;
}

struct BypassCase {
  aax::AaxStemFormat stem;
  int block;
};

TEST(AaxRenderTest, WithMasterBypassOnTheOutputIsTheInput) {
  const BypassCase cases[] = {
      {aax::AaxStemFormat::Mono, 512},
      {aax::AaxStemFormat::Stereo, 512},
      {aax::AaxStemFormat::Stereo, 10000},  // longer than the pieces the engine is handed
      {aax::AaxStemFormat::Stereo, 1},
  };
  for (const BypassCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << platform::aax::StemChannelCount(c.stem) << " channels, blocks of " << c.block);
    auto instance = MakeInstance({.stem = c.stem});
    // Settings under which the engine would change the signal: a deep threshold and 16 dB more input.
    ASSERT_EQ(instance->SetParameter("3", 1.0), 0);
    ASSERT_EQ(instance->SetParameter("25", 1.0), 0);
    const Signal input(instance->Channels(), 12000);
    const Signal processed = Render(*instance, input, c.block);
    // The first render must differ, or the bypass comparison below would prove nothing.
    EXPECT_NE(processed.samples, input.samples);

    // Set by its display name and read back by its id, showing that both name the same parameter.
    ASSERT_EQ(instance->SetParameter(instance->ParameterIdByName("Master Bypass"), 1.0), 0);
    EXPECT_EQ(instance->ParameterValue("MasterBypassID"), 1.0);
    const Signal key(1, 12000);
    // With bypass on, even a key passed in leaves the output exactly equal to the input.
    EXPECT_EQ(Render(*instance, input, c.block, &key).samples, input.samples);

    ASSERT_EQ(instance->SetParameter("MasterBypassID", 0.0), 0);
    EXPECT_NE(Render(*instance, input, c.block).samples, input.samples);
  }
}

TEST(AaxRenderTest, TheAllocationCounterSeesTheModulesAllocations) {
  if (!testsupport::kCountsModuleAllocations) GTEST_SKIP() << testsupport::kModuleAllocationsNotCounted;
  auto instance = MakeInstance();
  std::uint32_t size = 0;
  // Opened after MakeInstance, so creating the instance is not counted.
  testsupport::AllocationScope scope;
  instance->Effect().GetChunkSize(kQebz, &size);  // serialises into a fresh buffer
  EXPECT_GT(scope.Count(), 0u);
}

TEST(AaxRenderTest, RenderingAllocatesNothing) {
  if (!testsupport::kCountsModuleAllocations) GTEST_SKIP() << testsupport::kModuleAllocationsNotCounted;
  auto instance = MakeInstance();
  const Signal input(2, 4096);
  Signal output(2, 4096);
  const Signal key(1, 4096);
  // The pointer arrays are built before the scope opens, so their allocations are not counted.
  const auto in = input.In(0);
  const auto out = output.Out(0);
  const float* keyChannel = key.samples[0].data();
  testsupport::AllocationScope scope;
  // Growing blocks reset the engine with a larger block size each time.
  for (int frames : {16, 512, 4096, 0, 100}) {
    // Each size is rendered with and without a key; 0 frames is included, and no size exceeds the
    // 4096-frame buffers.
    instance->Render(in.data(), keyChannel, out.data(), frames);
    instance->Render(in.data(), nullptr, out.data(), frames);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

TEST(AaxRenderTest, AnOfflineRenderWithTheHostBypassGivesTheMainInputs) {
  std::vector<std::vector<double>> inputs(3, std::vector<double>(3000));
  for (std::size_t c = 0; c < inputs.size(); ++c) {
    for (std::size_t i = 0; i < inputs[c].size(); ++i) {
      // Passing each value through float makes it exactly representable as a float, so a bypassed
      // render can return it bit for bit.
      inputs[c][i] = static_cast<double>(static_cast<float>(std::sin(0.003 * static_cast<double>((c + 1) * i))));
    }
  }
  RenderSettings settings;
  settings.blockSize = 700;
  settings.bypass = true;
  std::vector<std::vector<double>> outputs;
  std::string error;
  ASSERT_TRUE(RenderAax(OXLEN_AAX_MODULE_PATH, settings, inputs, outputs, error)) << error;
  // Three inputs give two outputs, equal to the first two inputs.
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0], inputs[0]);
  EXPECT_EQ(outputs[1], inputs[1]);

  inputs.resize(1);
  ASSERT_TRUE(RenderAax(OXLEN_AAX_MODULE_PATH, settings, inputs, outputs, error)) << error;
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0], inputs[0]);

  // Four copies of the one channel: this input count is refused and an error text is given.
  inputs.resize(4, inputs[0]);
  EXPECT_FALSE(RenderAax(OXLEN_AAX_MODULE_PATH, settings, inputs, outputs, error));
  EXPECT_FALSE(error.empty());
}

// A key announced at an index that is not one of the inputs is no key at all.
TEST(AaxRenderTest, AKeyIndexOutsideTheInputsIsIgnored) {
  const Signal input(2, 1024);
  const Signal key(1, 1024);
  auto reference = MakeInstance();
  const Signal expected = Render(*reference, input, 256);
  for (const std::int32_t index : {3, 7, 1 << 30}) {
    auto instance = MakeInstance();
    Signal output(2, 1024);
    for (int start = 0; start < 1024; start += 256) {
      const std::vector<const float*> in = input.In(start);
      const std::vector<float*> out = output.Out(start);
      // The last argument is the key index; the output must match the keyless reference exactly.
      instance->Render(in.data(), key.samples[0].data() + start, out.data(), 256, index);
    }
    EXPECT_EQ(output.samples, expected.samples) << index;
  }
}

// The host's sample rate is refused at initialisation when the engine is not made for it.
TEST(AaxRenderTest, UnsupportedSampleRatesFailInitialisation) {
  for (const double rate : {0.0, -48000.0, std::nan(""), 1e12, 5e-324, 4000.0}) {
    InstanceSetup setup;
    setup.sampleRate = rate;
    // Built directly rather than through MakeInstance, whose EXPECT_TRUE(Valid) would fail for
    // these rates.
    AaxInstance instance(RegisteredEffect(), setup);
    EXPECT_FALSE(instance.Valid()) << rate;
  }
  InstanceSetup lowest;
  lowest.sampleRate = 8000.0;
  EXPECT_TRUE(AaxInstance(RegisteredEffect(), lowest).Valid());
}

}  // namespace
}  // namespace oxlen::aaxtest
