#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/platform/TestPlugin.h"

namespace platform {
namespace {

// An editor with one control per parameter (tags 10 + index) and one unbound control under tag 5.
void InstallEditor(TestPlugin& plugin, std::vector<RecordingControl*>& bound, RecordingControl*& unbound) {
  plugin.editorFactory = [] { return std::make_unique<IGraphics>(100, 50); };
  plugin.editorLayout = [&plugin, &bound, &unbound](IGraphics& editor) {
    bound.clear();
    for (int i = 0; i < plugin.NParams(); ++i) {
      bound.push_back(
          static_cast<RecordingControl*>(editor.AddEditorControl(std::make_unique<RecordingControl>(i), 10 + i)));
    }
    unbound = static_cast<RecordingControl*>(editor.AddEditorControl(std::make_unique<RecordingControl>(), 5));
  };
}

class EditorDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallEditor(plugin, controls, unbound);
    ASSERT_NE(plugin.OpenEditor(), nullptr);
  }
  TestPlugin plugin;
  std::vector<RecordingControl*> controls;
  RecordingControl* unbound = nullptr;
};

TEST(IGraphicsTest, ATagInUseLeavesTheControlUnattached) {
  IGraphics editor(10, 10);
  IControl* first = editor.AddEditorControl(std::make_unique<IControl>(), 3, "group");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Group(), "group");
  EXPECT_EQ(editor.AddEditorControl(std::make_unique<IControl>(), 3), nullptr);
  EXPECT_NE(editor.AddEditorControl(std::make_unique<IControl>()), nullptr);
  EXPECT_NE(editor.AddEditorControl(std::make_unique<IControl>()), nullptr);  // untagged controls never clash
  EXPECT_EQ(editor.NControls(), 3);
  EXPECT_EQ(editor.ControlWithTag(3), first);
  editor.RemoveTaggedControl(3);
  editor.RemoveTaggedControl(4);
  EXPECT_EQ(editor.ControlWithTag(3), nullptr);
  EXPECT_EQ(editor.NControls(), 2);
}

TEST_F(EditorDelegateTest, OpeningShowsEveryValueAndClosingRemembersTheSize) {
  EXPECT_DOUBLE_EQ(controls[1]->Value(), (20 - 0.2) / (40 - 0.2));
  EXPECT_DOUBLE_EQ(controls[3]->Value(), 2.0 / 3.0);
  plugin.Editor()->ResizeEditor(150, 75, 1.5f);
  plugin.CloseEditor();
  EXPECT_EQ(plugin.Editor(), nullptr);
  IGraphics* reopened = plugin.OpenEditor();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Width(), 150);
  EXPECT_EQ(reopened->Height(), 75);
  EXPECT_EQ(reopened->DrawScale(), 1.5f);
  EXPECT_EQ(reopened->NControls(), 5);  // laid out afresh
}

TEST_F(EditorDelegateTest, RefreshOnTheEditorThreadIsImmediate) {
  plugin.StoreParamValue(2, 8);
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 16.0 / 24.0);
  plugin.RefreshAllParamControls();
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 1.0);
}

TEST_F(EditorDelegateTest, RefreshAskedForOnAnotherThreadWaitsForTheNextTick) {
  std::thread host([this] {
    plugin.StoreParamValue(2, 8);
    plugin.RefreshAllParamControls();
    plugin.SendParamValueToControls(0, 0.0, false);
  });
  host.join();
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 16.0 / 24.0);
  plugin.StoreParamValue(0, 0);
  plugin.OnIdleTimerTick();
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 1.0);
  EXPECT_DOUBLE_EQ(controls[0]->Value(), 0.0);  // the value as it stands at the tick
  controls[2]->SetValueFromDelegate(0.5);
  plugin.OnIdleTimerTick();  // served once
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 0.5);
}

TEST_F(EditorDelegateTest, SendParamValueShowsOneValueAndNotifiesTheEditorSide) {
  plugin.SendParamValueToControls(2, -4.0, false);
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 12.0 / 24.0);
  plugin.SendParamValueToControls(2, 0.25, true);
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 0.25);
  EXPECT_DOUBLE_EQ(plugin.ParamAt(2)->Value(), 0.0);  // the parameter itself is not changed
  ASSERT_EQ(plugin.notifications.size(), 2u);
  EXPECT_TRUE(plugin.notifications[0].editorSide);
  EXPECT_EQ(plugin.notifications[0].source, ParamChangeSource::Delegate);
}

TEST_F(EditorDelegateTest, MessagesReachTheTaggedControlOnTheEditorThreadOnly) {
  const unsigned char data[3] = {1, 2, 3};
  plugin.SendMessageToControl(5, 7, 3, data);
  plugin.SendMessageToControl(99, 7, 3, data);
  std::thread other([&] { plugin.SendMessageToControl(5, 8, 3, data); });
  other.join();
  ASSERT_EQ(unbound->messages.size(), 1u);
  EXPECT_EQ(unbound->messages[0].kind, 7);
  EXPECT_EQ(unbound->messages[0].data, (std::vector<unsigned char>{1, 2, 3}));
  plugin.CloseEditor();
  plugin.SendMessageToControl(5, 7, 3, data);  // nothing to deliver to
}

// Some hosts make the plug-in on one thread and open and idle its editor on another (an editor event loop).
TEST(EditorThreadTest, TheThreadThatOpensTheEditorRunsItsControls) {
  TestPlugin plugin;
  std::vector<RecordingControl*> controls;
  RecordingControl* unbound = nullptr;
  InstallEditor(plugin, controls, unbound);
  const unsigned char data[1] = {9};
  std::thread editorLoop([&] {
    ASSERT_NE(plugin.OpenEditor(), nullptr);
    plugin.SendMessageToControl(5, 7, 1, data);
    plugin.StoreParamValue(2, 8);
    plugin.RefreshAllParamControls();
  });
  editorLoop.join();
  ASSERT_EQ(unbound->messages.size(), 1u);
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 1.0);
  // The creating thread is now another thread to the editor: its messages wait for nothing and reach nobody.
  plugin.SendMessageToControl(5, 7, 1, data);
  EXPECT_EQ(unbound->messages.size(), 1u);
}

// While an editor is open the thread that opened it runs every idle tick: a tick asked for on another thread (the
// creating thread's timer, a host's idle call made there) stands aside, and the controls are touched by the
// editor's thread alone. Once the editor has closed, ticks run wherever they are asked for again.
TEST(EditorThreadTest, WhileAnEditorIsOpenOnlyItsThreadTicks) {
  TestPlugin plugin;
  std::vector<RecordingControl*> controls;
  RecordingControl* unbound = nullptr;
  InstallEditor(plugin, controls, unbound);
  struct Tick {
    std::thread::id thread;
    bool editorOpen;
  };
  std::vector<Tick> ticks;
  plugin.onIdleTick = [&] { ticks.push_back({std::this_thread::get_id(), plugin.Editor() != nullptr}); };
  const std::thread::id creating = std::this_thread::get_id();
  plugin.Timer().Tick();

  std::promise<void> opened;
  std::promise<void> othersAsked;
  std::thread::id editorThread;
  std::thread editorLoop([&] {
    editorThread = std::this_thread::get_id();
    EXPECT_NE(plugin.OpenEditor(), nullptr);
    opened.set_value();
    othersAsked.get_future().wait();
    plugin.Timer().Tick();
    plugin.CloseEditor();
  });
  opened.get_future().wait();
  plugin.Timer().Tick();
  plugin.HostIdleTick();
  othersAsked.set_value();
  editorLoop.join();
  plugin.Timer().Tick();

  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].thread, creating);
  EXPECT_EQ(ticks[1].thread, editorThread);
  EXPECT_TRUE(ticks[1].editorOpen);
  EXPECT_EQ(ticks[2].thread, creating);
  EXPECT_FALSE(ticks[2].editorOpen);
}

// Debug and sanitizer builds stop the program when a thread other than the editor's calls into its controls.
TEST(EditorThreadTest, ControlsTouchedOffTheEditorThreadStopCheckingBuilds) {
  if (!IGraphics::kChecksEditorThread) GTEST_SKIP() << "this build does not check the editor thread";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        IGraphics editor(10, 10);
        editor.AddEditorControl(std::make_unique<RecordingControl>(0));
        std::thread other([&editor] { editor.ShowParamValue(0, 0.5); });
        other.join();
      },
      "off the editor thread");
}

TEST_F(EditorDelegateTest, AnEditorEditIsSnappedStoredToldToTheHostThenNotified) {
  struct Host : IEditorHost {
    explicit Host(TestPlugin& p) : plugin(p) {}
    void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) override {
      told.emplace_back(step, paramIdx, normalized, plugin.notifications.size());
    }
    bool ResizeHostWindow(int, int) override { return false; }
    TestPlugin& plugin;
    std::vector<std::tuple<ParamEditStep, int, double, std::size_t>> told;
  } host(plugin);
  auto& told = host.told;
  plugin.SetEditorHost(&host);
  plugin.SetParameterValueFromUI(3, 0.6);  // snapped to 1
  EXPECT_EQ(plugin.ParamAt(3)->Value(), 1.0);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(std::get<0>(told[0]), ParamEditStep::Begin);
  EXPECT_EQ(std::get<0>(told[1]), ParamEditStep::Set);
  EXPECT_EQ(std::get<0>(told[2]), ParamEditStep::End);
  for (const auto& t : told) {
    EXPECT_EQ(std::get<1>(t), 3);
    EXPECT_DOUBLE_EQ(std::get<2>(t), 1.0 / 3.0);
    EXPECT_EQ(std::get<3>(t), 0u);  // before OnParamChange
  }
  ASSERT_EQ(plugin.notifications.size(), 1u);
  EXPECT_EQ(plugin.notifications[0].paramIdx, 3);
  EXPECT_EQ(plugin.notifications[0].source, ParamChangeSource::UI);

  plugin.SetParameterValueFromUI(1, 1000);  // clamped
  EXPECT_EQ(plugin.ParamAt(1)->Value(), 40.0);
}

TEST_F(EditorDelegateTest, HostChangesReachTheControlsThroughTheQueueBeforeTheIdleHandler) {
  double shownAtIdle = -1;
  plugin.onIdleTick = [&] { shownAtIdle = controls[2]->Value(); };
  plugin.SetParameterValueFromHost(2, 8);  // not routed: the format updates its editor itself
  plugin.OnIdleTimerTick();
  EXPECT_DOUBLE_EQ(shownAtIdle, 16.0 / 24.0);

  plugin.SetHostChangesReachEditorThroughQueue(true);
  std::thread host([this] { plugin.SetParameterValueFromHost(2, -16); });
  host.join();
  plugin.OnIdleTimerTick();
  EXPECT_DOUBLE_EQ(shownAtIdle, 0.0);

  plugin.onIdleTick = nullptr;
  plugin.CloseEditor();  // without an editor the records are dropped
  plugin.SetParameterValueFromHost(2, 4);
  plugin.OnIdleTimerTick();
  ParamChangeRecord record;
  EXPECT_FALSE(plugin.ParamChangesToEditor().TryPop(record));
}

// More host changes between two ticks than the ring holds: those that found it full are not lost, the next tick
// shows every parameter as it stands.
TEST_F(EditorDelegateTest, HostChangesBeyondTheRingReachTheControlsAtTheNextTick) {
  plugin.SetHostChangesReachEditorThroughQueue(true);
  constexpr int kBurst = static_cast<int>(ParamChangeQueue::kCapacity) + 88;
  std::thread host([this] {
    for (int i = 0; i < kBurst - 1; ++i) plugin.SetParameterValueFromHost(2, i % 2 == 0 ? -4.0 : 4.0);
    plugin.SetParameterValueFromHost(2, -12.5);
  });
  host.join();
  plugin.OnIdleTimerTick();
  EXPECT_DOUBLE_EQ(controls[2]->Value(), 3.5 / 24.0);
  ParamChangeRecord record;
  EXPECT_FALSE(plugin.ParamChangesToEditor().TryPop(record));
}

}  // namespace
}  // namespace platform
