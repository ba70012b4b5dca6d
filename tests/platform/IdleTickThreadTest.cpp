#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/platform/TestPlugin.h"

namespace platform {
namespace {

constexpr int kMeterTag = 7;

// A control that counts what reaches it, and what reaches it from a thread other than the editor's.
class ThreadRecordingControl : public IControl {
 public:
  ThreadRecordingControl(int paramIdx, std::thread::id editorThread, std::atomic<int>& offThread)
      : IControl(paramIdx), editorThread_(editorThread), offThread_(offThread) {}
  void SetValueFromDelegate(double normalized) override {
    Record();
    IControl::SetValueFromDelegate(normalized);
  }
  void OnControlMessage(int, int, const void*) override {
    Record();
    ++messages;
  }
  int messages = 0;

 private:
  void Record() {
    if (std::this_thread::get_id() != editorThread_) offThread_.fetch_add(1);
  }
  std::thread::id editorThread_;
  std::atomic<int>& offThread_;
};

// The test plug-in without its record of notifications (which several threads would write here); every tick
// sends the latest meter value to the control with the meter tag.
class MeterPlugin : public TestPlugin {
 public:
  void OnParamChange(int, ParamChangeSource, int) override {}
  void OnParamChangeUI(int, ParamChangeSource) override {}
  void HandleIdleTick() override {
    const float value = meter.load(std::memory_order_relaxed);
    SendMessageToControl(kMeterTag, 0, sizeof value, &value);
  }
  std::atomic<float> meter{0.0f};
};

// A host that makes the plug-in on one thread and opens, idles and closes its editor on another (an editor event
// loop), while the creating thread goes on setting parameters and asking for ticks, automation arrives on a third
// thread and the audio thread writes the meter. Run under ThreadSanitizer: no data race. Every control is touched by
// the editor's thread alone, and every tick the editor's thread asks for reaches its meter.
TEST(IdleTickThreadTest, AnEditorOpenedOffTheCreatingThreadRunsTheTicksAndControlsAlone) {
  constexpr int kOpenings = 20;
  constexpr int kTicksPerOpening = 50;
  auto plugin = std::make_unique<MeterPlugin>();
  plugin->SetHostChangesReachEditorThroughQueue(true);
  std::atomic<int> offThread{0};
  std::atomic<bool> done{false};
  std::atomic<int> ticksAsked{0};
  int missedMessages = 0;

  std::thread editorLoop([&] {
    const std::thread::id self = std::this_thread::get_id();
    ThreadRecordingControl* meter = nullptr;
    plugin->editorFactory = [] { return std::make_unique<IGraphics>(100, 50); };
    plugin->editorLayout = [&](IGraphics& editor) {
      for (int i = 0; i < plugin->NParams(); ++i) {
        editor.AddEditorControl(std::make_unique<ThreadRecordingControl>(i, self, offThread));
      }
      meter = static_cast<ThreadRecordingControl*>(
          editor.AddEditorControl(std::make_unique<ThreadRecordingControl>(kNoParameter, self, offThread), kMeterTag));
    };
    for (int opening = 0; opening < kOpenings; ++opening) {
      if (plugin->OpenEditor() == nullptr || meter == nullptr) {
        ++missedMessages;
        continue;
      }
      // The creating thread asks for a tick, with a host change waiting, while this editor is open.
      for (const int asked = ticksAsked.load(); ticksAsked.load() < asked + 2;) std::this_thread::yield();
      for (int tick = 0; tick < kTicksPerOpening; ++tick) {
        const int before = meter->messages;
        plugin->EditorIdle();
        plugin->Timer().Tick();
        if (meter->messages == before) ++missedMessages;
      }
      plugin->CloseEditor();
    }
    done = true;
  });
  std::thread automation([&] {
    for (int i = 0; !done; ++i) {
      plugin->SetParameterValueFromHost(i % 4, static_cast<double>(i % 9));
      if (i % 64 == 0) plugin->RefreshAllParamControls();
    }
  });
  std::thread audio([&] {
    for (int i = 0; !done; ++i) plugin->meter.store(static_cast<float>(i % 100) / 100.0f, std::memory_order_relaxed);
  });
  // The creating thread: host changes, its own timer's ticks and a host's idle calls.
  for (int i = 0; !done; ++i) {
    plugin->SetParameterValueFromHost(i % 4, static_cast<double>(i % 5));
    plugin->Timer().Tick();
    plugin->HostIdleTick();
    ticksAsked.fetch_add(1);
  }
  editorLoop.join();
  automation.join();
  audio.join();

  EXPECT_EQ(offThread.load(), 0) << "controls touched off the editor thread";
  EXPECT_EQ(missedMessages, 0) << "ticks of the editor thread that did not reach its meter";
}

}  // namespace
}  // namespace platform
