/*
 * Runs the plug-in across threads. The first test creates instances on two threads at once and
 * checks that each one comes out with every parameter at its default and its channel names set.
 * The second test opens the editor on a thread other than the one that created the plug-in.
 * Meanwhile an audio thread feeds a loud sine through the engine, and the creating thread keeps
 * ticking its timer and host idle. At the end it checks that both needle controls moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "core/ControlTag.h"
#include "editor/VUMeterControl.h"
#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

TEST(InstanceCreationTest, TwoThreadsCreatingInstancesGetTwoCompleteObjects) {
  constexpr int kPerThread = 20;
  std::vector<std::unique_ptr<Oxlen>> first;
  std::vector<std::unique_ptr<Oxlen>> second;
  auto create = [](std::vector<std::unique_ptr<Oxlen>>& into) {
    // Each thread appends only to its own vector, so the vectors need no lock; only what
    // CreatePluginInstance touches is shared between the threads.
    for (int i = 0; i < kPerThread; ++i) into.emplace_back(CreatePluginInstance(platform::InstanceInfo{}));
  };
  std::thread a(create, std::ref(first));
  std::thread b(create, std::ref(second));
  a.join();
  b.join();
  // Checks every instance in both vectors, 40 in all.
  for (const auto* objects : {&first, &second}) {
    ASSERT_EQ(objects->size(), static_cast<std::size_t>(kPerThread));
    for (const auto& plugin : *objects) {
      ASSERT_NE(plugin, nullptr);
      for (int i = 0; i < ParamCount; ++i) {
        EXPECT_EQ(plugin->ParamAt(i)->Value(), plugin->ParamAt(i)->Default());
        EXPECT_GE(plugin->ParamAt(i)->DeclarationSerial(), 0);
      }
      EXPECT_STREQ(plugin->ChannelLabel(platform::Input, 3), "SideChain R");
    }
  }
}

// A host that makes the plug-in on one thread and opens its editor on another (an editor event loop), while the
// creating thread goes on with its idle calls and the audio thread plays a loud tone into deep thresholds: the
// needles of the editor move. Run under ThreadSanitizer: no data race.
TEST(EditorThreadTest, TheNeedlesMoveInAnEditorOpenedOffTheCreatingThread) {
  constexpr int kBlocks = 400;
  constexpr int kFrames = 256;
  // Sample rate, block size, channel connections and the engine reset are all set before any
  // thread starts.
  std::unique_ptr<Oxlen> plugin(CreatePluginInstance(platform::InstanceInfo{}));
  plugin->SetSampleRate(48000.0);
  plugin->SetBlockSize(kFrames);
  plugin->SetConnectedChannels(platform::Input, 2);
  plugin->SetConnectedChannels(platform::Output, 2);
  plugin->ResetEngine();
  plugin->SetHostChangesReachEditorThroughQueue(true);
  // Both channels get a threshold of 36. With the 0.9-amplitude tone below, each needle is
  // expected to pass 0.2.
  plugin->SetParameterValueFromHost(LThreshold, 36.0);
  plugin->SetParameterValueFromHost(RThreshold, 36.0);

  std::atomic<bool> editorOpen{false};
  std::atomic<bool> audioDone{false};
  std::atomic<bool> editorDone{false};
  // Written only by the editor thread and read by the test only after joining it, so plain floats
  // are enough.
  std::array<float, 2> farthest{};
  std::thread editorLoop([&] {
    // If the editor fails to open, editorDone is set anyway, so the audio thread and the creating
    // thread's loop both stop waiting.
    if (plugin->OpenEditor() == nullptr) {
      editorDone = true;
      return;
    }
    editorOpen = true;
    const auto* left = dynamic_cast<const VUMeterControl*>(plugin->Editor()->ControlWithTag(LeftNeedleMeter));
    const auto* right = dynamic_cast<const VUMeterControl*>(plugin->Editor()->ControlWithTag(RightNeedleMeter));
    // audioDone is read before the idle and tick, so one more pass runs after the audio thread
    // finishes, and the meter values from the last blocks still reach the needles.
    for (bool last = false; !last;) {
      last = audioDone.load();
      plugin->EditorIdle();
      plugin->Timer().Tick();
      // dynamic_cast gives null if the tag holds another control type. That needle is then skipped
      // and its farthest value stays at 0, which fails the checks at the end.
      if (left != nullptr) farthest[0] = std::max(farthest[0], left->NeedlePosition());
      if (right != nullptr) farthest[1] = std::max(farthest[1], right->NeedlePosition());
      std::this_thread::yield();
    }
    plugin->CloseEditor();
    editorDone = true;
  });
  std::thread audio([&] {
    while (!editorOpen && !editorDone) std::this_thread::yield();
    std::vector<double> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    // The same left and right buffers serve as both the main inputs and the sidechain inputs.
    const std::array<const double*, 4> inputs{left.data(), right.data(), left.data(), right.data()};
    const std::array<double*, 2> outputs{outLeft.data(), outRight.data()};
    for (int block = 0; block < kBlocks; ++block) {
      for (int i = 0; i < kFrames; ++i) {
        // The sample index runs on across blocks, so the 200 Hz tone at 48 kHz is continuous from
        // block to block. For example, frame 0 of block 1 is sample 256.
        const double phase = 2.0 * std::numbers::pi * 200.0 * static_cast<double>(block * kFrames + i) / 48000.0;
        left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = 0.9 * std::sin(phase);
      }
      plugin->ProcessBuffers(inputs.data(), 4, outputs.data(), 2, kFrames);
      // Changing the attack every block keeps parameter changes arriving while the editor thread
      // reads them.
      plugin->SetParameterValueFromHost(LAttack, static_cast<double>(block % 20) + 1.0);  // automation meanwhile
    }
    audioDone = true;
  });
  // The creating thread: its own timer's ticks and a host's idle calls, until the editor has closed.
  while (!editorDone) {
    // Runs on the creating thread alongside the editor thread's own ticks until the editor has
    // closed or failed to open.
    plugin->Timer().Tick();
    plugin->HostIdleTick();
  }
  audio.join();
  editorLoop.join();

  // Both needles must have passed 0.2 at some point during the run.
  EXPECT_GT(farthest[0], 0.2f) << "the left needle never moved";
  EXPECT_GT(farthest[1], 0.2f) << "the right needle never moved";
}

}  // namespace
}  // namespace oxlen
