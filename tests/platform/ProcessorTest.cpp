/*
 * Checks the audio processor's channel handling. It parses the configuration string into channel
 * counts, and formats and cuts channel labels. The engine always receives its full channel count:
 * unconnected inputs read zeroed scratch, and unconnected outputs write to scratch. When scratch
 * is needed, long host blocks are split into pieces of the set block size. The RecordingProcessor
 * subclass logs each block length, sums every input, and writes 7.0 to every output, so the tests
 * can see what the engine was handed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/IPlugProcessor.h"

namespace platform {
namespace {

TEST(ChannelIOsTest, ParsesEveryEntryOfTheConfigurationString) {
  // Each entry reads main.sidechain-outputs, separated by any amount of space. With no sidechain
  // part the count is 0, so 1-1 gives {1, 0, 1} and 1.2-2 gives {1, 2, 2}.
  const auto ios = ParseChannelIOs("  1-1   1.1-1   1.2-1   1.2-2   2.1-1   2.1-2   2-2   2.2-2");
  ASSERT_EQ(ios.size(), 8u);
  EXPECT_EQ(ios[0].mainInputs, 1);
  EXPECT_EQ(ios[0].sidechainInputs, 0);
  EXPECT_EQ(ios[0].outputs, 1);
  EXPECT_EQ(ios[3].mainInputs, 1);
  EXPECT_EQ(ios[3].sidechainInputs, 2);
  EXPECT_EQ(ios[3].outputs, 2);
  EXPECT_EQ(ios[7].mainInputs, 2);
  EXPECT_EQ(ios[7].sidechainInputs, 2);
  EXPECT_EQ(ios[7].outputs, 2);
}

// Records what the engine side was handed.
class RecordingProcessor : public IPlugProcessor {
 public:
  explicit RecordingProcessor(const PluginConfig& config) : IPlugProcessor(config) {}
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs, int frames) override {
    blockSizes.push_back(frames);
    // It reads every channel up to the maximum, not just the connected ones, so unconnected inputs
    // must still point at readable memory.
    for (int c = 0; c < MaxChannelCount(Input); ++c) {
      for (int i = 0; i < frames; ++i) inputSums[static_cast<std::size_t>(c)] += inputs[c][i];
    }
    for (int c = 0; c < MaxChannelCount(Output); ++c) {
      lastOutputs[static_cast<std::size_t>(c)] = outputs[c];
      for (int i = 0; i < frames; ++i) outputs[c][i] = 7.0;
    }
  }
  void ResetEngine() override {}
  std::vector<int> blockSizes;
  std::array<double, 4> inputSums{};
  std::array<double*, 2> lastOutputs{};
};

PluginConfig TwoInTwoOutWithSidechain() {
  PluginConfig config;
  // The widest entry gives the maximum counts: 2 + 2 = 4 inputs and 2 outputs.
  config.channelIOs = "2-2 2.2-2";
  return config;
}

TEST(ProcessorTest, LabelsAreFormattedWithTheChannelNumberAndCut) {
  RecordingProcessor processor(TwoInTwoOutWithSidechain());
  processor.LabelChannel(Input, 2, "SideChain L");
  // %d takes the 1-based channel number, so index 1 reads "In 2".
  processor.LabelChannel(Input, 1, "In %d");
  processor.LabelChannel(Input, 0, "A label that is much longer than thirty-one characters");
  EXPECT_STREQ(processor.ChannelLabel(Input, 2), "SideChain L");
  EXPECT_STREQ(processor.ChannelLabel(Input, 1), "In 2");
  // Labels keep at most 31 characters.
  EXPECT_STREQ(processor.ChannelLabel(Input, 0), "A label that is much longer tha");
}

TEST(ProcessorTest, UnconnectedChannelsReadZeroedScratchAndWriteScratch) {
  RecordingProcessor processor(TwoInTwoOutWithSidechain());
  EXPECT_EQ(processor.MaxChannelCount(Input), 4);
  EXPECT_EQ(processor.MaxChannelCount(Output), 2);
  processor.SetBlockSize(8);
  processor.SetConnectedChannels(Input, 2);  // the side-chain is not connected
  processor.SetConnectedChannels(Output, 1);
  EXPECT_EQ(processor.ConnectedChannelCount(Input), 2);
  EXPECT_EQ(processor.ConnectedChannelCount(Output), 1);

  std::vector<double> ones(8, 1.0);
  std::vector<double> out0(8, 0.0);
  std::vector<double> out1(8, 0.0);
  const double* inputs[4] = {ones.data(), ones.data(), ones.data(), ones.data()};
  double* outputs[2] = {out0.data(), out1.data()};
  processor.ProcessBuffers(inputs, 4, outputs, 2, 8);
  processor.ProcessBuffers(inputs, 4, outputs, 2, 8);  // scratch outputs never leak into scratch inputs

  // 2 calls times 8 frames times 1.0 gives 16 on each connected input.
  EXPECT_EQ(processor.inputSums[0], 16.0);
  EXPECT_EQ(processor.inputSums[1], 16.0);
  // The host passed ones on inputs 2 and 3 as well, but unconnected inputs read zeros. After the
  // second call they are still zero, so the 7.0 the engine wrote into scratch outputs never
  // reached them.
  EXPECT_EQ(processor.inputSums[2], 0.0);
  EXPECT_EQ(processor.inputSums[3], 0.0);
  EXPECT_EQ(out0[7], 7.0);
  // The engine's writes for output 1 went to scratch.
  EXPECT_EQ(out1[0], 0.0);  // the host's buffer behind an unconnected output is not written
}

TEST(ProcessorTest, LongBlocksNeedingScratchArePiecedAndShortOnesPassWhole) {
  RecordingProcessor processor(TwoInTwoOutWithSidechain());
  processor.SetBlockSize(4);
  processor.SetConnectedChannels(Input, 2);
  processor.SetConnectedChannels(Output, 2);
  std::vector<double> in(10, 1.0), out0(10), out1(10);
  const double* inputs[2] = {in.data(), in.data()};
  double* outputs[2] = {out0.data(), out1.data()};
  processor.ProcessBuffers(inputs, 2, outputs, 2, 10);
  // The side-chain inputs are unconnected, so scratch is used, and the 10 frames go to the engine
  // as 4 + 4 + 2.
  EXPECT_EQ(processor.blockSizes, (std::vector<int>{4, 4, 2}));
  // The sum is 10, so every frame reached the engine exactly once across the pieces.
  EXPECT_EQ(processor.inputSums[0], 10.0);
  EXPECT_EQ(out1[9], 7.0);

  processor.blockSizes.clear();
  processor.ProcessBuffers(inputs, 2, outputs, 2, 0);
  // An empty block still reaches the engine.
  EXPECT_EQ(processor.blockSizes, (std::vector<int>{0}));  // an empty block still reaches the engine
}

TEST(ProcessorTest, FullyConnectedBlocksNeedNoScratch) {
  RecordingProcessor processor(TwoInTwoOutWithSidechain());
  processor.SetConnectedChannels(Input, 4);
  processor.SetConnectedChannels(Output, 2);
  std::vector<double> in(100, 1.0), out0(100), out1(100);
  const double* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
  double* outputs[2] = {out0.data(), out1.data()};
  // With every channel connected, the host's 100 frames pass in one call, no matter the block
  // size.
  processor.ProcessBuffers(inputs, 4, outputs, 2, 100);  // no block size was ever set
  EXPECT_EQ(processor.blockSizes, (std::vector<int>{100}));
  // The engine wrote straight into the host's buffer, not into a copy.
  EXPECT_EQ(processor.lastOutputs[1], out1.data());
}

TEST(ProcessorTest, TempoDefaultsTo120) {
  RecordingProcessor processor(TwoInTwoOutWithSidechain());
  // With no tempo given, the processor reports 120.
  EXPECT_EQ(processor.HostTempo(), 120.0);
}

}  // namespace
}  // namespace platform
