/*
 * Checks the plug-in's configuration record and the state of a newly made instance: parameter
 * defaults, the display text of the sidechain inputs, the comparison store, counters, the running
 * timer, and the names and maximum counts of its channels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ParamIndex.h"
#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

TEST(PluginConfigTest, RecordHoldsTheProductIdentity) {
  const platform::PluginConfig config = BuildPluginConfig();
  EXPECT_EQ(config.paramCount, 44);
  EXPECT_EQ(config.presetCount, 40);
  EXPECT_EQ(config.channelIOs, "  1-1   1.1-1   1.2-1   1.2-2   2.1-1   2.1-2   2-2   2.2-2");
  EXPECT_EQ(config.pluginName, "Qeb Oxlen");
  EXPECT_EQ(config.productName, "Qeb Oxlen");
  EXPECT_EQ(config.makerName, "Tellmarsh");
  EXPECT_EQ(config.version, 0x00010007);
  EXPECT_EQ(config.uniqueId, 0x5165627A);  // 'Q' 'e' 'b' 'z'
  EXPECT_EQ(config.makerId, 0x544C4D53);   // 'T' 'L' 'M' 'S'
  EXPECT_EQ(config.latency, 0);
  EXPECT_FALSE(config.stateChunks);
  EXPECT_TRUE(config.hasEditor);
  EXPECT_EQ(config.pluginType, 0);
  EXPECT_EQ(config.editorWidth, 899);
  EXPECT_EQ(config.editorHeight, 500);
  EXPECT_EQ(config.minEditorWidth, 899);
  // The maximum editor size is three times the default 899 by 500, which gives 2697 by 1500.
  EXPECT_EQ(config.maxEditorWidth, 2697);
  EXPECT_EQ(config.minEditorHeight, 500);
  EXPECT_EQ(config.maxEditorHeight, 1500);
  EXPECT_FALSE(config.hostResize);
}

TEST(OxlenTest, NewObjectHoldsItsDefaultsAndEmptyStores) {
  Oxlen plugin{platform::InstanceInfo{}};
  EXPECT_EQ(plugin.ParamAt(Power)->Value(), 1.0);
  EXPECT_EQ(plugin.ParamAt(LRelease)->Value(), 450.0);
  EXPECT_EQ(plugin.ParamAt(DryBlend)->Value(), 100.0);
  EXPECT_EQ(plugin.ParamAt(NoiseAmount)->Value(), 0.3);
  // The sidechain parameters are checked through their formatted text, so the test passes for
  // whatever stored value formats as "ext 1" or "ext 2".
  EXPECT_EQ(plugin.ParamAt(LSidechainInput)->FormatParamValue(plugin.ParamAt(LSidechainInput)->Value()), "ext 1");
  EXPECT_EQ(plugin.ParamAt(RSidechainInput)->FormatParamValue(plugin.ParamAt(RSidechainInput)->Value()), "ext 2");

  // There are four slots of 64 entries each. Across all 256 entries, only the first entry of slot
  // 0 starts at 0.0.
  ASSERT_EQ(plugin.comparisonSlots.size(), 4u);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    ASSERT_EQ(plugin.comparisonSlots[slot].size(), 64u);
    for (std::size_t entry = 0; entry < 64; ++entry) {
      EXPECT_EQ(plugin.comparisonSlots[slot][entry], slot == 0 && entry == 0 ? 0.0 : -200.0);
    }
  }
  EXPECT_EQ(plugin.activeComparisonSlot, 0);
  EXPECT_EQ(plugin.startupPresetGuard, 0);
  EXPECT_EQ(plugin.lastEditorScale, 1.0f);
  EXPECT_EQ(plugin.channelCount, 2);
  EXPECT_EQ(plugin.NPresets(), 40);
  EXPECT_EQ(plugin.activePresetIndex, 0);
  EXPECT_TRUE(plugin.Timer().IsRunning());
}

TEST(OxlenTest, InputChannelsCarryTheirNames) {
  Oxlen plugin{platform::InstanceInfo{}};
  EXPECT_STREQ(plugin.ChannelLabel(platform::Input, 0), "Main L");
  EXPECT_STREQ(plugin.ChannelLabel(platform::Input, 1), "Main R");
  EXPECT_STREQ(plugin.ChannelLabel(platform::Input, 2), "SideChain L");
  EXPECT_STREQ(plugin.ChannelLabel(platform::Input, 3), "SideChain R");
  // Four inputs cover the main pair and the sidechain pair, while there are only two outputs.
  EXPECT_EQ(plugin.MaxChannelCount(platform::Input), 4);
  EXPECT_EQ(plugin.MaxChannelCount(platform::Output), 2);
}

}  // namespace
}  // namespace oxlen
