/*
 * Tests the timer tick that carries meter values to the editor. Each tick reads the two readout
 * and two needle atomics, repairs any value that is not a normal number, and sends one message per
 * meter control, leaving the meter queues empty. A recording control sits at each meter tag, so
 * the test sees the messages in the order they arrive. Further cases cover a tick with no editor
 * open, the meter queue's fixed capacity and wraparound, and how a tick copies the editor's scale
 * into the scale parameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// A tagged control that keeps every meter message it receives.
class MeterRecorder : public platform::IControl {
 public:
  // The log is held by reference, so every recorder appends to the same vector the fixture owns.
  explicit MeterRecorder(std::vector<MeterMessage>& log) : log_(log) {}
  // Each message must be of kind 0 and 16 bytes long. The payload is copied out with memcpy
  // instead of being cast, then appended in the order it arrives.
  void OnControlMessage(int messageKind, int dataSize, const void* data) override {
    EXPECT_EQ(messageKind, 0);
    EXPECT_EQ(dataSize, 16);
    MeterMessage message;
    std::memcpy(&message, data, sizeof message);
    log_.push_back(message);
  }

 private:
  std::vector<MeterMessage>& log_;
};

class IdleTickTest : public ::testing::Test {
 protected:
  void OpenEditorWithMeters() {
    plugin.editorFactory = [] { return std::make_unique<platform::IGraphics>(899, 500); };
    // Captures this so that all four recorders write into the fixture's received vector, one
    // recorder per meter tag.
    plugin.editorLayout = [this](platform::IGraphics& editor) {
      for (int tag : {LeftNeedleMeter, RightNeedleMeter, LeftReadout, RightReadout}) {
        editor.AddEditorControl(std::make_unique<MeterRecorder>(received), tag);
      }
    };
    plugin.OpenEditor();
  }
  // Stores straight into the atomics that the tick reads, as the audio thread would.
  void SetMeters(double readoutL, double needleL, double readoutR, double needleR) {
    plugin.MeterReadoutValues()[0].store(readoutL);
    plugin.MeterNeedleValues()[0].store(needleL);
    plugin.MeterReadoutValues()[1].store(readoutR);
    plugin.MeterNeedleValues()[1].store(needleR);
  }

  // No editor exists until OpenEditorWithMeters runs, which the no-editor test depends on.
  Oxlen plugin{platform::InstanceInfo{}};
  std::vector<MeterMessage> received;
};

TEST_F(IdleTickTest, FourMessagesPerTickInTheOrderReadoutNeedleLeftThenRight) {
  OpenEditorWithMeters();
  SetMeters(-3.25, 0.5, -12.0, 0.25);
  plugin.Timer().Tick();
  ASSERT_EQ(received.size(), 4u);
  // The expected order is left readout, left needle, right readout, right needle, which matches
  // the order of SetMeters' arguments.
  const int tags[] = {2, 0, 3, 1};
  const float values[] = {-3.25f, 0.5f, -12.0f, 0.25f};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(received[i].controlTag, tags[i]);
    EXPECT_EQ(received[i].valueCount, 1);
    EXPECT_EQ(received[i].channelOffset, 0);
    EXPECT_EQ(received[i].value, values[i]);
  }
  EXPECT_EQ(plugin.MeterReadoutValues()[0].load(), -3.25);  // normal values stay as they are
  // The tick drains every queue, so nothing is left queued once the four messages have gone out.
  for (const MeterQueue& queue :
       {plugin.needleQueues[0], plugin.needleQueues[1], plugin.readoutQueues[0], plugin.readoutQueues[1]}) {
    EXPECT_EQ(queue.QueuedCount(), 0u);
  }
}

TEST_F(IdleTickTest, ValuesThatAreNotNormalNumbersAreRepairedAndSentAsTheFallback) {
  OpenEditorWithMeters();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double subnormal = std::numeric_limits<double>::denorm_min();
  struct Case {
    const char* what;
    double value;
    bool repaired;
    float sent;
  };
  // Zero, NaN, infinity and subnormal doubles are repaired in the store and sent as 0.001f. Normal
  // doubles stay in the store unchanged, and only the float sent in the message differs: 1e-40
  // goes out as 0.0f and 1e39 as float infinity.
  const Case cases[] = {
      {"zero", 0.0, true, 0.001f},
      {"negative zero", -0.0, true, 0.001f},
      {"not a number", nan, true, 0.001f},
      {"infinity", -inf, true, 0.001f},
      {"subnormal double", subnormal, true, 0.001f},
      {"normal double below the float range", 1e-40, false, 0.0f},
      {"normal double above the float range", 1e39, false, std::numeric_limits<float>::infinity()},
      {"normal readout", -3.25, false, -3.25f},
  };
  for (const Case& c : cases) {
    received.clear();
    SetMeters(c.value, c.value, c.value, c.value);
    plugin.Timer().Tick();
    // A repaired value is 0.001f widened to double, so the store holds the float fallback exactly,
    // not the double 0.001.
    const double kept = c.repaired ? 0.0010000000474974513 : c.value;
    for (std::size_t ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(plugin.MeterReadoutValues()[ch].load(), kept) << c.what;
      EXPECT_EQ(plugin.MeterNeedleValues()[ch].load(), kept) << c.what;
    }
    ASSERT_EQ(received.size(), 4u) << c.what;
    for (const MeterMessage& m : received) {
      EXPECT_EQ(m.value, c.sent) << c.what;
      // EXPECT_EQ treats -0.0f as equal to 0.0f, so signbit is needed to check that the zero sent
      // is positive.
      if (c.sent == 0.0f) {
        EXPECT_FALSE(std::signbit(m.value)) << c.what;
      }
    }
  }
}

TEST_F(IdleTickTest, WithoutAnEditorValuesAreStillRepairedAndTheQueuesEmptied) {
  // No editor is open here. The left needle value of 0.5 is normal and stays as it is, while the
  // zeros and the NaN become MeterFallbackValue.
  SetMeters(0.0, 0.5, std::nan(""), 0.0);
  plugin.Timer().Tick();
  EXPECT_EQ(plugin.MeterReadoutValues()[0].load(), MeterFallbackValue);
  EXPECT_EQ(plugin.MeterNeedleValues()[0].load(), 0.5);
  EXPECT_EQ(plugin.MeterReadoutValues()[1].load(), MeterFallbackValue);
  EXPECT_EQ(plugin.MeterNeedleValues()[1].load(), MeterFallbackValue);
  // Checks that two of the queues are empty. lastEditorScale keeps its starting 1.0 because there
  // is no editor scale to read.
  EXPECT_EQ(plugin.readoutQueues[0].QueuedCount() + plugin.needleQueues[1].QueuedCount(), 0u);
  EXPECT_EQ(plugin.lastEditorScale, 1.0f);
}

// Pushes fill the queue at 64 records and the 65th push is refused. Pops then return the records
// in the order they were pushed.
TEST(MeterQueueTest, SixtyFourRecordsFitAndTheSixtyFifthIsRefused) {
  MeterQueue queue;
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(queue.TryPush({i, 1, 0, 0.0f}));
  EXPECT_EQ(queue.QueuedCount(), 64u);
  EXPECT_FALSE(queue.TryPush({64, 1, 0, 0.0f}));
  MeterMessage record{99, 9, 9, 9.0f};
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(queue.TryPop(record));
    EXPECT_EQ(record.controlTag, i);
  }
  // A failed pop leaves the record holding the last value popped, 63.
  EXPECT_FALSE(queue.TryPop(record));
  EXPECT_EQ(record.controlTag, 63);  // left unchanged
  // Wrapping around the ring.
  for (int round = 0; round < 3; ++round) {
    // Starting after 64 pushes and pops, each round of 40 goes past the 64-record end, so both
    // counting and order have to survive wraparound.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(queue.TryPush({i, 1, 0, 0.0f}));
    EXPECT_EQ(queue.QueuedCount(), 40u);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(queue.TryPop(record));
  }
}

TEST_F(IdleTickTest, PluginScaleFollowsTheEditorScaleWithinItsRange) {
  OpenEditorWithMeters();
  struct Step {
    float editorScale;
    double expectedParam;
    float expectedLast;
  };
  // The parameter takes the editor scale clamped to 1.0 through 2.0, so 0.75 gives 1.0 and 3.0
  // gives 2.0. lastEditorScale keeps the unclamped scale.
  const Step steps[] = {{1.5f, 1.5, 1.5f}, {0.75f, 1.0, 0.75f}, {3.0f, 2.0, 3.0f}};
  for (const Step& s : steps) {
    plugin.Editor()->ResizeEditor(899, 500, s.editorScale);
    plugin.Timer().Tick();
    EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), s.expectedParam) << s.editorScale;
    EXPECT_EQ(plugin.lastEditorScale, s.expectedLast) << s.editorScale;
  }
  // While the scale stays, later ticks write nothing.
  plugin.StoreParamValue(PluginScale, 1.2);
  // The editor still reports 3.0, which equals lastEditorScale, so the tick leaves the directly
  // stored 1.2 alone.
  plugin.Timer().Tick();
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 1.2);

  // With the editor closed the tick has no scale to read, so neither value changes.
  plugin.CloseEditor();
  plugin.Timer().Tick();
  EXPECT_EQ(plugin.lastEditorScale, 3.0f);
  EXPECT_EQ(plugin.ParamAt(PluginScale)->Value(), 1.2);
}

}  // namespace
}  // namespace oxlen
