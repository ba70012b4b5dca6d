#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// A control that counts how often a refresh reached it.
class CountingControl : public platform::IControl {
 public:
  explicit CountingControl(int paramIdx) : platform::IControl(paramIdx) {}
  void SetValueFromDelegate(double normalized) override {
    platform::IControl::SetValueFromDelegate(normalized);
    ++shown;
  }
  int shown = 0;
};

// A plug-in with an open editor holding one control per parameter.
class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin.editorFactory = [] { return std::make_unique<platform::IGraphics>(899, 500); };
    plugin.editorLayout = [this](platform::IGraphics& editor) {
      for (int i = 0; i < ParamCount; ++i) {
        controls.push_back(
            static_cast<CountingControl*>(editor.AddEditorControl(std::make_unique<CountingControl>(i))));
      }
    };
    plugin.OpenEditor();
    ResetCounts();
  }
  void ResetCounts() {
    for (CountingControl* c : controls) c->shown = 0;
  }
  // Every control was refreshed (once or more) since the last reset.
  bool AllRefreshed() const {
    for (const CountingControl* c : controls) {
      if (c->shown == 0) return false;
    }
    return true;
  }
  bool NoneRefreshed() const {
    for (const CountingControl* c : controls) {
      if (c->shown != 0) return false;
    }
    return true;
  }
  double Value(int i) const { return plugin.ParamAt(i)->Value(); }
  // The host sets a value: stored, then the hook.
  void HostSets(int i, double v) { plugin.SetParameterValueFromHost(i, v); }
  // Restores a saved state of the defaults with some values changed.
  void RestoreDefaultsWith(std::initializer_list<std::pair<int, double>> changed) {
    std::vector<double> values(ParamCount);
    for (int i = 0; i < ParamCount; ++i) values[static_cast<std::size_t>(i)] = plugin.ParamAt(i)->Default();
    for (const auto& [i, v] : changed) values[static_cast<std::size_t>(i)] = v;
    platform::ByteChunk state;
    for (double v : values) state.PutDouble(v);
    plugin.UnserializeParams(state, 0);
  }

  Oxlen plugin{platform::InstanceInfo{}};
  std::vector<CountingControl*> controls;
};

TEST_F(HookTest, LinkedControlsAreMirroredEitherWay) {
  HostSets(LThreshold, 12);
  EXPECT_EQ(Value(RThreshold), 12.0);
  EXPECT_TRUE(AllRefreshed());
  HostSets(RBypass, 0);
  EXPECT_EQ(Value(LBypass), 0.0);
  HostSets(LSidechainFrequency, 20);  // 50 at the left minimum, mirrored under the right range
  EXPECT_EQ(Value(RSidechainFrequency), 50.0);
  HostSets(RSidechainFrequency, 20);  // the right range reaches down to 5; the left one clamps to 50
  EXPECT_EQ(Value(LSidechainFrequency), 50.0);
  EXPECT_EQ(Value(RSidechainFrequency), 20.0);
}

TEST_F(HookTest, UnlinkedControlsStayApartAndOnlySomePairsStillRefresh) {
  HostSets(LinkChannelControls, 0);
  ResetCounts();
  HostSets(LThreshold, 12);
  EXPECT_EQ(Value(RThreshold), 0.0);
  EXPECT_TRUE(NoneRefreshed());
  for (int index : {LSyncRelease, RSyncRelease, LSidechainBlend, RSidechainBlend}) {
    ResetCounts();
    HostSets(index, 3);
    EXPECT_TRUE(AllRefreshed()) << index;
  }
  EXPECT_EQ(Value(RSyncRelease), 3.0);
  EXPECT_EQ(Value(LSidechainBlend), 3.0);
}

TEST_F(HookTest, SidechainInputsAreNeverLinked) {
  HostSets(LSidechainInput, 0);
  EXPECT_EQ(Value(RSidechainInput), 3.0);
  HostSets(LinkChannelControls, 0);
  HostSets(RSidechainInput, 1);
  EXPECT_EQ(Value(LSidechainInput), 0.0);
}

TEST_F(HookTest, SwitchingLinkingOnDoesNotEqualisePairs) {
  HostSets(LinkChannelControls, 0);
  HostSets(LAttack, 5);
  HostSets(LinkChannelControls, 1);
  EXPECT_EQ(Value(LAttack), 5.0);
  EXPECT_EQ(Value(RAttack), 20.0);
}

TEST_F(HookTest, DeltaAndSidechainListenExcludeEachOther) {
  HostSets(SidechainListen, 1);
  HostSets(Delta, 1);
  EXPECT_EQ(Value(SidechainListen), 0.0);
  EXPECT_EQ(Value(Delta), 1.0);
  EXPECT_EQ(controls[SidechainListen]->Value(), 0.0);

  HostSets(SidechainListen, 1);
  EXPECT_EQ(Value(Delta), 0.0);
  HostSets(SidechainListen, 0);  // off leaves the other as it is and shows it off
  EXPECT_EQ(Value(Delta), 0.0);
  controls[Delta]->SetValueFromDelegate(1.0);
  HostSets(SidechainListen, 0);
  EXPECT_EQ(controls[Delta]->Value(), 0.0);
}

TEST_F(HookTest, ARestoreWithDeltaAndListenBothOnKeepsDelta) {
  RestoreDefaultsWith({{Delta, 1}, {SidechainListen, 1}});
  EXPECT_EQ(Value(Delta), 1.0);
  EXPECT_EQ(Value(SidechainListen), 0.0);
  EXPECT_EQ(controls[Delta]->Value(), 1.0);
  EXPECT_EQ(controls[SidechainListen]->Value(), 0.0);
}

TEST_F(HookTest, OverSamplingMarksTheSetUpDirtyAndTouchesNoControl) {
  plugin.CoefficientsDirty().store(false);
  HostSets(OverSampling, 0);  // the same value
  EXPECT_TRUE(plugin.CoefficientsDirty().load());
  EXPECT_TRUE(NoneRefreshed());
}

TEST_F(HookTest, IndicesOutsideTheTableAndPowerDoNothing) {
  plugin.OnParamChange(-1, platform::ParamChangeSource::Host, 0);
  plugin.OnParamChange(44, platform::ParamChangeSource::Host, 0);
  HostSets(Power, 0);
  EXPECT_TRUE(NoneRefreshed());
}

// The A/B sequences.
TEST_F(HookTest, FirstSwitchToBCopiesTheCurrentValuesAndChangesNothing) {
  HostSets(LAttack, 33);
  HostSets(ComparisonSlot, 1);
  EXPECT_EQ(plugin.activeComparisonSlot, 1);
  EXPECT_EQ(Value(ComparisonSlot), 1.0);
  EXPECT_EQ(Value(LAttack), 33.0);
  EXPECT_EQ(Value(RAttack), 33.0);
  EXPECT_EQ(plugin.comparisonSlots[0][Power], 1.0);  // the initial 0.0 is overwritten
  EXPECT_EQ(plugin.comparisonSlots[0][ComparisonSlot], 1.0);
  EXPECT_EQ(plugin.comparisonSlots[1][LAttack], 33.0);
  for (int i : {OverSampling, Delta, PluginScale}) {
    EXPECT_EQ(plugin.comparisonSlots[0][static_cast<std::size_t>(i)], UnsetComparisonValue) << i;
    EXPECT_EQ(plugin.comparisonSlots[1][static_cast<std::size_t>(i)], UnsetComparisonValue) << i;
  }
  for (std::size_t slot = 0; slot < 4; ++slot) {
    for (std::size_t entry = 44; entry < 64; ++entry)
      EXPECT_EQ(plugin.comparisonSlots[slot][entry], UnsetComparisonValue);
  }
  EXPECT_TRUE(AllRefreshed());
}

TEST_F(HookTest, SwitchingBackAndForthRestoresEachSlotsEdits) {
  HostSets(ComparisonSlot, 1);
  HostSets(LThreshold, 20);
  HostSets(InputGain, 6);
  HostSets(OverSampling, 3);
  HostSets(Delta, 1);
  HostSets(PluginScale, 1.5);
  HostSets(ComparisonSlot, 0);
  EXPECT_EQ(plugin.activeComparisonSlot, 0);
  EXPECT_EQ(Value(ComparisonSlot), 0.0);
  EXPECT_EQ(Value(LThreshold), 0.0);
  EXPECT_EQ(Value(RThreshold), 0.0);
  EXPECT_EQ(Value(InputGain), 0.0);
  EXPECT_EQ(plugin.comparisonSlots[1][LThreshold], 20.0);
  EXPECT_EQ(plugin.comparisonSlots[1][InputGain], 6.0);
  // These keep their values across switches.
  EXPECT_EQ(Value(OverSampling), 3.0);
  EXPECT_EQ(Value(Delta), 1.0);
  EXPECT_EQ(Value(PluginScale), 1.5);

  HostSets(ComparisonSlot, 1);
  EXPECT_EQ(Value(LThreshold), 20.0);
  EXPECT_EQ(Value(RThreshold), 20.0);
  EXPECT_EQ(Value(InputGain), 6.0);
  EXPECT_EQ(Value(ComparisonSlot), 1.0);
}

TEST_F(HookTest, ASwitchToTheCurrentSlotChangesNoParameter) {
  HostSets(ComparisonSlot, 1);
  HostSets(VariGain, 40);
  const auto before = plugin.comparisonSlots[0];
  HostSets(ComparisonSlot, 1);  // the host hands back the switch
  EXPECT_EQ(Value(VariGain), 40.0);
  EXPECT_EQ(plugin.comparisonSlots[1][VariGain], 40.0);
  EXPECT_EQ(plugin.comparisonSlots[0], before);
}

TEST_F(HookTest, ARestoreToTheOtherSlotKeepsTheRestoredValuesAndMakesThatSlotActive) {
  HostSets(ComparisonSlot, 1);
  HostSets(ComparisonSlot, 0);  // both slots hold the defaults now
  RestoreDefaultsWith({{ComparisonSlot, 1}, {LAttack, 7}, {RAttack, 9}, {LSidechainBlend, 30}});
  EXPECT_EQ(plugin.activeComparisonSlot, 1);
  EXPECT_EQ(Value(ComparisonSlot), 1.0);
  EXPECT_EQ(Value(LAttack), 7.0);  // as restored, and mirrored while linked
  EXPECT_EQ(Value(RAttack), 7.0);
  EXPECT_EQ(Value(LSidechainBlend), 30.0);
  EXPECT_EQ(Value(RSidechainBlend), 30.0);
  EXPECT_EQ(plugin.comparisonSlots[0][LAttack], 20.0);  // neither slot's entries were touched
  EXPECT_EQ(plugin.comparisonSlots[1][LAttack], 20.0);

  HostSets(ComparisonSlot, 0);  // leaving B saves the restored values into it and loads A's entries
  EXPECT_EQ(Value(LAttack), 20.0);
  EXPECT_EQ(Value(LSidechainBlend), 0.0);
  EXPECT_EQ(plugin.comparisonSlots[1][LAttack], 7.0);
}

// A restore or recall that makes slot B active stores nothing into slot A. Where A was never stored, switching
// to it or copying it into B keeps every parameter as restored, "Power" included (its entry in A starts at 0.0,
// not unset); where A was stored before, its entries come back.
TEST(ComparisonRestoreTest, AfterARestoreOrRecallOnBOnlyStoredEntriesOfAReachTheParameters) {
  struct Case {
    const char* what;
    bool storeAWithPowerOff;  // before the restore: "Power" off on A, then a switch to B and back on
    bool recall;              // a recall of the current preset slot instead of a restore
    bool copy;                // the "->" copy instead of a switch to A
  };
  const Case cases[] = {
      {"restore, switch to A", false, false, false},
      {"restore, copy A into B", false, false, true},
      {"recall, switch to A", false, true, false},
      {"recall, copy A into B", false, true, true},
      {"A stored with Power off, restore, switch to A", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Oxlen fresh{platform::InstanceInfo{}};
    if (c.storeAWithPowerOff) {
      fresh.SetParameterValueFromHost(Power, 0);
      fresh.SetParameterValueFromHost(ComparisonSlot, 1);
      fresh.SetParameterValueFromHost(Power, 1);
    }
    if (c.recall) {
      // The current preset slot holds a setting saved on B.
      fresh.StoreParamValue(ComparisonSlot, 1);
      fresh.StoreParamValue(LAttack, 7);
      fresh.StoreParamValue(RAttack, 7);
      fresh.ModifyCurrentPreset();
      fresh.StoreParamValue(ComparisonSlot, 0);
      fresh.RecallPresetSlot(fresh.activePresetIndex);
    } else {
      std::vector<double> values(ParamCount);
      for (int i = 0; i < ParamCount; ++i) values[static_cast<std::size_t>(i)] = fresh.ParamAt(i)->Default();
      values[ComparisonSlot] = 1;
      values[LAttack] = values[RAttack] = 7;
      platform::ByteChunk state;
      for (double v : values) state.PutDouble(v);
      ASSERT_EQ(fresh.UnserializeParams(state, 0), 352);
    }
    ASSERT_EQ(fresh.activeComparisonSlot, 1);
    std::vector<double> expected(ParamCount);
    for (int i = 0; i < ParamCount; ++i) expected[static_cast<std::size_t>(i)] = fresh.ParamAt(i)->Value();
    ASSERT_EQ(expected[Power], 1.0);
    ASSERT_EQ(expected[LAttack], 7.0);

    if (c.copy) {
      fresh.CopyComparisonAToB();
    } else {
      fresh.SetParameterValueFromHost(ComparisonSlot, 0);
      expected[ComparisonSlot] = 0;
    }
    if (c.storeAWithPowerOff) {
      expected[Power] = 0;  // the entry stored when A was left
      expected[LAttack] = expected[RAttack] = 20;
    }
    for (int i = 0; i < ParamCount; ++i) {
      EXPECT_EQ(fresh.ParamAt(i)->Value(), expected[static_cast<std::size_t>(i)]) << "parameter " << i;
    }
  }
}

// The copy buttons.
TEST_F(HookTest, CopyIntoTheSelectedSlotLoadsItsEntriesAtOnce) {
  HostSets(ComparisonSlot, 1);
  HostSets(ComparisonSlot, 0);
  HostSets(LThreshold, 10);
  HostSets(ComparisonSlot, 1);  // A holds threshold 10, B the defaults
  HostSets(OverSampling, 2);
  HostSets(Delta, 1);
  HostSets(PluginScale, 1.25);
  ResetCounts();
  plugin.CopyComparisonAToB();
  EXPECT_EQ(Value(LThreshold), 10.0);
  EXPECT_EQ(Value(RThreshold), 10.0);
  EXPECT_EQ(Value(ComparisonSlot), 1.0);  // the copied A entry of "Comparison slot" is 1 (saved on leaving A)
  EXPECT_EQ(Value(OverSampling), 2.0);
  EXPECT_EQ(Value(Delta), 1.0);
  EXPECT_EQ(Value(PluginScale), 1.25);
  EXPECT_EQ(plugin.comparisonSlots[1][LThreshold], 10.0);
  EXPECT_EQ(plugin.activeComparisonSlot, 1);
  EXPECT_TRUE(AllRefreshed());
}

TEST_F(HookTest, CopyIntoTheOtherSlotChangesNoParameterUntilTheSwitch) {
  HostSets(LThreshold, 10);  // slot A selected, never switched
  plugin.CopyComparisonAToB();
  EXPECT_EQ(Value(LThreshold), 10.0);
  EXPECT_EQ(Value(Power), 1.0);
  HostSets(LThreshold, 4);
  HostSets(ComparisonSlot, 1);
  // B holds what A held at the copy: the current values then, not the initial 0.0 entry of "Power".
  EXPECT_EQ(Value(LThreshold), 10.0);
  EXPECT_EQ(Value(Power), 1.0);
}

TEST_F(HookTest, CopyFromANeverUsedSlotChangesNothing) {
  HostSets(LThreshold, 10);
  plugin.CopyComparisonBToA();
  EXPECT_EQ(Value(LThreshold), 10.0);
  EXPECT_EQ(Value(Power), 1.0);
  EXPECT_EQ(plugin.comparisonSlots[1], std::vector<double>(64, UnsetComparisonValue));
  EXPECT_EQ(plugin.comparisonSlots[0], std::vector<double>(64, UnsetComparisonValue));
}

TEST_F(HookTest, CopyBToAWhileAIsSelectedLoadsBAndLeavesBAsItIs) {
  HostSets(ComparisonSlot, 1);
  HostSets(MuDiff, 60);
  HostSets(ComparisonSlot, 0);  // B holds μ-Diff 60
  const auto b = plugin.comparisonSlots[1];
  plugin.CopyComparisonBToA();
  EXPECT_EQ(Value(MuDiff), 60.0);
  EXPECT_EQ(Value(ComparisonSlot), 0.0);
  EXPECT_EQ(plugin.comparisonSlots[1], b);
}

// The hook on another thread leaves the controls to the editor thread's next tick.
TEST_F(HookTest, ControlUpdatesAskedForOffTheEditorThreadArriveWithTheNextTick) {
  std::thread audio([this] {
    plugin.SetParameterValueFromHost(LThreshold, 12);
    plugin.SetParameterValueFromHost(SidechainListen, 1);
  });
  audio.join();
  EXPECT_EQ(Value(RThreshold), 12.0);
  EXPECT_TRUE(NoneRefreshed());
  plugin.Timer().Tick();
  EXPECT_TRUE(AllRefreshed());
  EXPECT_DOUBLE_EQ(controls[RThreshold]->Value(), 12.0 / 36.0);
  EXPECT_EQ(controls[SidechainListen]->Value(), 1.0);
}

}  // namespace
}  // namespace oxlen
