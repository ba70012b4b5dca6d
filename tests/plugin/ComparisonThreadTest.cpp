#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/ComparisonStoreGuard.h"
#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// While the editor thread holds the store for a copy, a switch on another thread returns at once without
// switching; the editor thread performs it when it lets the store go.
TEST(ComparisonStoreGuardTest, ASwitchNeverWaitsForACopyInProgress) {
  ComparisonStoreGuard guard;
  std::promise<void> copyStarted;
  std::promise<void> finishCopy;
  std::shared_future<void> finish = finishCopy.get_future().share();
  std::vector<int> performed;
  std::thread::id performedOn;
  const auto switchTo = [&](int slot) {
    performed.push_back(slot);
    performedOn = std::this_thread::get_id();
  };

  std::thread editor([&] {
    guard.Hold(
        [&] {
          copyStarted.set_value();
          finish.wait();
        },
        switchTo);
  });
  copyStarted.get_future().wait();

  std::thread audio([&] { guard.SwitchOrPost(1, switchTo); });
  audio.join();  // returns while the copy still holds the store
  EXPECT_TRUE(performed.empty());

  finishCopy.set_value();
  const std::thread::id editorId = editor.get_id();
  editor.join();
  EXPECT_EQ(performed, (std::vector<int>{1}));
  EXPECT_EQ(performedOn, editorId);

  guard.SwitchOrPost(0, switchTo);  // a free store: performed at once on the calling thread
  EXPECT_EQ(performed, (std::vector<int>{1, 0}));
  EXPECT_EQ(performedOn, std::this_thread::get_id());
}

// The audio thread processes blocks and switches comparison slots, a host thread restores saved state, and the
// editor thread copies slots and runs idle ticks with an open editor. Run under ThreadSanitizer: no data race.
// Afterwards every parameter lies in its range and the store holds only parameter values or the unset marker.
TEST(ComparisonThreadTest, SwitchesCopiesAndRestoresRunTogether) {
  constexpr int kRounds = 3000;
  auto plugin = std::make_unique<Oxlen>(platform::InstanceInfo{});
  plugin->editorFactory = [] { return std::make_unique<platform::IGraphics>(899, 500); };
  plugin->editorLayout = [](platform::IGraphics& editor) {
    for (int i = 0; i < ParamCount; ++i) editor.AddEditorControl(std::make_unique<platform::IControl>(i));
  };
  plugin->OpenEditor();

  std::vector<platform::ByteChunk> states(2);
  plugin->RecallPresetSlot(7);
  plugin->SerializeParams(states[0]);
  plugin->RecallPresetSlot(28);
  plugin->StoreParamValue(ComparisonSlot, 1);
  plugin->SerializeParams(states[1]);

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<double> left(64), right(64);
    const std::array<const double*, 4> inputs{left.data(), right.data(), left.data(), right.data()};
    const std::array<double*, 2> outputs{left.data(), right.data()};
    for (int i = 0; i < kRounds; ++i) {
      plugin->ProcessAudioBlock(inputs.data(), outputs.data(), 64);
      plugin->SetParameterValueFromHost(ComparisonSlot, i % 2);
      plugin->SetParameterValueFromHost(LThreshold, i % 37);
      plugin->MeterNeedleValues()[0].store(i % 3 == 0 ? 0.0 : 0.5, std::memory_order_relaxed);
    }
    stop = true;
  });
  std::thread host([&] {
    for (int i = 0; !stop; ++i) plugin->UnserializeParams(states[static_cast<std::size_t>(i % 2)], 0);
  });
  for (int i = 0; !stop; ++i) {
    if (i % 2 == 0) {
      plugin->CopyComparisonAToB();
    } else {
      plugin->CopyComparisonBToA();
    }
    plugin->Timer().Tick();
  }
  audio.join();
  host.join();

  for (int i = 0; i < ParamCount; ++i) {
    const platform::IParam& param = *plugin->ParamAt(i);
    EXPECT_EQ(param.Value(), param.ClampToParamRange(param.Value())) << i;
  }
  for (int slot = 0; slot < 2; ++slot) {
    for (int i = 0; i < ParamCount; ++i) {
      const double entry = plugin->comparisonSlots[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)];
      const platform::IParam& param = *plugin->ParamAt(i);
      if (entry != UnsetComparisonValue) {
        EXPECT_EQ(entry, param.ClampToParamRange(entry)) << slot << " " << i;
      }
    }
  }
  EXPECT_TRUE(plugin->activeComparisonSlot == 0 || plugin->activeComparisonSlot == 1);
}

}  // namespace
}  // namespace oxlen
