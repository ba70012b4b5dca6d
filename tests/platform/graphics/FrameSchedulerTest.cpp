// The editor's frame scheduler on a clock of the test's own: when ticks run frames, the steps the frames take,
// the whole-window frame that follows new pixels, and which frames show a change.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/graphics/FrameScheduler.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/controls/ITextControls.h"
#include "tests/platform/graphics/EditorTestSupport.h"

namespace platform {
namespace {

using Clock = FrameScheduler::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Any time well after the clock's epoch.
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

// Ticks every period (with the offsets given in turn added to each tick's time) for the duration; the number of
// frames they run.
int FramesOver(Clock::duration duration, Clock::duration period, const std::vector<Clock::duration>& wobble = {}) {
  FrameScheduler frames;
  int count = 0;
  std::size_t i = 0;
  for (Clock::time_point tick = kStart; tick < kStart + duration; tick += period, ++i) {
    const Clock::time_point now = tick + (wobble.empty() ? Clock::duration{} : wobble[i % wobble.size()]);
    if (frames.Due(now)) {
      frames.Take(now);
      ++count;
    }
  }
  return count;
}

TEST(FrameSchedulerTest, FramesKeepToSixtyASecondOnAnyFasterTicks) {
  struct Case {
    Clock::duration period;
    const char* what;
  };
  const Case cases[] = {
      {milliseconds(1), "a busy event loop"},
      {microseconds(6944), "a 144 Hz display"},
      {microseconds(15600), "a window timer of 15.6 ms"},
      {milliseconds(16), "16 ms sleeps"},
  };
  for (const Case& c : cases) {
    // Ten seconds: 600 frames, give or take the one at either end.
    EXPECT_NEAR(FramesOver(std::chrono::seconds(10), c.period), 600, 1) << c.what;
  }
}

TEST(FrameSchedulerTest, EveryTickAtSixtyASecondOrSlowerRunsAFrame) {
  // A display's blanks at 60 Hz, each up to a millisecond early or late.
  const std::vector<Clock::duration> wobble = {microseconds(1000), microseconds(-1000), microseconds(300),
                                               microseconds(-900)};
  EXPECT_EQ(FramesOver(std::chrono::seconds(10), microseconds(16667), wobble), 600);
  // A host's 20 ms timer: 50 frames a second.
  EXPECT_EQ(FramesOver(std::chrono::seconds(10), milliseconds(20)), 500);
  EXPECT_EQ(FramesOver(std::chrono::seconds(10), milliseconds(100)), 100);
}

TEST(FrameSchedulerTest, ATickTooSoonAfterAFrameRunsNone) {
  FrameScheduler frames;
  ASSERT_TRUE(frames.Due(kStart));  // the first tick runs one
  frames.Take(kStart);
  EXPECT_FALSE(frames.Due(kStart + milliseconds(1)));
  EXPECT_FALSE(frames.Due(kStart + microseconds(13900)));
  EXPECT_TRUE(frames.Due(kStart + microseconds(14000)));  // 2.667 ms before the 60th of a second
  EXPECT_EQ(frames.EarliestTick(), kStart + microseconds(14000));
}

TEST(FrameSchedulerTest, StepsAreTheTimeSinceTheLastFrameAtMostAQuarterSecond) {
  FrameScheduler frames;
  EXPECT_DOUBLE_EQ(frames.Take(kStart), 0.016667);  // the first: one frame interval
  EXPECT_DOUBLE_EQ(frames.Take(kStart + milliseconds(20)), 0.020);
  // A pause of two seconds: the step is a quarter of a second, not two.
  const Clock::time_point afterPause = kStart + milliseconds(2020);
  ASSERT_TRUE(frames.Due(afterPause));
  EXPECT_DOUBLE_EQ(frames.Take(afterPause), 0.25);
  // The next frame is a frame interval later, not at once to catch up.
  EXPECT_FALSE(frames.Due(afterPause + milliseconds(1)));
  EXPECT_FALSE(frames.Due(afterPause + milliseconds(13)));
  EXPECT_TRUE(frames.Due(afterPause + milliseconds(15)));
}

TEST(FrameSchedulerTest, NewPixelsMakeTheNextTickAFrameAtOnce) {
  FrameScheduler frames;
  frames.Take(kStart);
  ASSERT_FALSE(frames.Due(kStart + milliseconds(2)));
  frames.DueNow();
  EXPECT_TRUE(frames.Due(kStart + milliseconds(2)));
  EXPECT_LE(frames.EarliestTick(), kStart + milliseconds(2));
  EXPECT_DOUBLE_EQ(frames.Take(kStart + milliseconds(2)), 0.002);
  // Then frames keep their pace from there.
  EXPECT_FALSE(frames.Due(kStart + milliseconds(3)));
  EXPECT_TRUE(frames.Due(kStart + milliseconds(2) + microseconds(14000)));
}

// A control that counts its draws.
class CountingControl : public IControl {
 public:
  using IControl::IControl;
  void DrawControl(IDrawContext&) override { ++draws; }
  int draws = 0;
};

// A window's frame at scale 2: a tick, then the areas it would draw, drawn as the window draws them (in layout
// units). The areas, in device pixels; none when the tick ran no frame.
std::vector<IRECT> Frame(IGraphics& editor, Clock::time_point now, int pixelWidth, int pixelHeight) {
  if (!editor.OnFrameTick(now)) return {};
  const std::vector<IRECT> areas = editor.TakeFrameAreas(2.0f, pixelWidth, pixelHeight);
  RecordingDrawContext context;
  for (const IRECT& area : areas) editor.Draw(context, IRECT{area.L / 2, area.T / 2, area.R / 2, area.B / 2});
  return areas;
}

TEST(FrameSchedulerTest, TheEditorRunsFramesOnTicksAndDrawsTheWholeWindowAfterNewPixels) {
  IGraphics editor(200, 100, 2.0f);
  auto* control = static_cast<CountingControl*>(
      editor.AddEditorControl(std::make_unique<CountingControl>(IRECT{10.0f, 10.0f, 20.0f, 20.0f})));
  editor.DrawWholeWindowNow();

  EXPECT_EQ(Frame(editor, kStart, 400, 200), (std::vector<IRECT>{{0.0f, 0.0f, 400.0f, 200.0f}}));
  EXPECT_DOUBLE_EQ(editor.Time(), 0.016667);
  EXPECT_EQ(control->draws, 1);

  // A tick too soon runs no frame; a frame with nothing changed draws nothing.
  EXPECT_FALSE(editor.OnFrameTick(kStart + milliseconds(5)));
  EXPECT_TRUE(Frame(editor, kStart + milliseconds(20), 400, 200).empty());
  EXPECT_DOUBLE_EQ(editor.Time(), 0.036667);
  EXPECT_EQ(control->draws, 1);

  // A changed control: its own device pixels.
  control->SetDirty(true);
  EXPECT_EQ(Frame(editor, kStart + milliseconds(40), 400, 200), (std::vector<IRECT>{{20.0f, 20.0f, 40.0f, 40.0f}}));
  EXPECT_EQ(control->draws, 2);

  // New pixels 3 ms after a frame: the next tick is a frame, of the whole window at its new size, and the
  // control marked meanwhile is drawn once with it.
  ASSERT_TRUE(editor.OnFrameTick(kStart + milliseconds(60)));
  editor.TakeFrameAreas(2.0f, 400, 200);
  control->SetDirty(true);
  editor.DrawWholeWindowNow();
  EXPECT_EQ(Frame(editor, kStart + milliseconds(63), 300, 150), (std::vector<IRECT>{{0.0f, 0.0f, 300.0f, 150.0f}}));
  EXPECT_EQ(control->draws, 3);
  EXPECT_TRUE(Frame(editor, kStart + milliseconds(80), 300, 150).empty());
  EXPECT_EQ(control->draws, 3);
}

// A control that asks to be drawn again every time it draws, as a meter animating at the frame rate does: a line
// at its position.
class RedrawingControl : public IControl {
 public:
  using IControl::IControl;
  void DrawControl(IDrawContext& context) override {
    ++draws;
    context.DrawLine(IColor{}, position, 10.0f, position, 20.0f, 1.0f);
    if (keepsRedrawing) RequestRedraw();
  }
  float position = 55.0f;
  bool keepsRedrawing = true;
  int draws = 0;
};

TEST(FrameSchedulerTest, AFrameOfAnimationsThatRedrawThemselvesShowsNoChange) {
  IGraphics editor(200, 100, 2.0f);
  auto* still = static_cast<CountingControl*>(
      editor.AddEditorControl(std::make_unique<CountingControl>(IRECT{10.0f, 10.0f, 20.0f, 20.0f})));
  auto* redrawing = static_cast<RedrawingControl*>(
      editor.AddEditorControl(std::make_unique<RedrawingControl>(IRECT{50.0f, 10.0f, 60.0f, 20.0f})));
  editor.DrawWholeWindowNow();
  Clock::time_point now = kStart;
  const auto next = [&] { return now += milliseconds(20); };

  ASSERT_FALSE(Frame(editor, now, 400, 200).empty());
  EXPECT_TRUE(editor.FrameShowsChange());  // the whole window, new
  // The animation alone, frame after frame.
  for (int frame = 0; frame < 3; ++frame) {
    redrawing->position = 51.0f + static_cast<float>(frame);
    EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{100.0f, 20.0f, 120.0f, 40.0f}}));
    EXPECT_FALSE(editor.FrameShowsChange());
  }
  // A control that changed, and an area marked: changes, with the animation or without it.
  still->SetDirty(true);
  redrawing->position = 55.0f;
  EXPECT_EQ(Frame(editor, next(), 400, 200).size(), 2u);
  EXPECT_TRUE(editor.FrameShowsChange());
  editor.MarkAreaDirty(IRECT{0.0f, 50.0f, 5.0f, 55.0f});
  EXPECT_EQ(Frame(editor, next(), 400, 200).size(), 1u);  // the animation at rest
  EXPECT_TRUE(editor.FrameShowsChange());
  redrawing->position = 58.0f;
  EXPECT_EQ(Frame(editor, next(), 400, 200).size(), 1u);
  EXPECT_FALSE(editor.FrameShowsChange());
}

// A control that draws the same again at every frame puts the pixels the window shows already: such a frame is
// not drawn, though the control still draws (into a recording) and asks for the next frame.
TEST(FrameSchedulerTest, AFrameThatWouldRepeatTheWindowsPixelsHasNoAreas) {
  IGraphics editor(200, 100, 2.0f);
  auto* redrawing = static_cast<RedrawingControl*>(
      editor.AddEditorControl(std::make_unique<RedrawingControl>(IRECT{50.0f, 10.0f, 60.0f, 20.0f})));
  auto* readout = static_cast<IRTTextControl*>(
      editor.AddEditorControl(std::make_unique<IRTTextControl>(IRECT{10.0f, 50.0f, 40.0f, 60.0f})));
  editor.DrawWholeWindowNow();
  Clock::time_point now = kStart;
  const auto next = [&] { return now += milliseconds(20); };
  const std::vector<IRECT> needle{{100.0f, 20.0f, 120.0f, 40.0f}};

  ASSERT_FALSE(Frame(editor, now, 400, 200).empty());  // the whole window
  EXPECT_EQ(Frame(editor, next(), 400, 200), needle);  // recorded, with nothing to compare with
  for (int frame = 0; frame < 2; ++frame) {
    const int draws = redrawing->draws;
    EXPECT_TRUE(Frame(editor, next(), 400, 200).empty());
    EXPECT_EQ(redrawing->draws, draws + 1);
    EXPECT_TRUE(redrawing->IsDirty());
  }
  // A new position, and the same again.
  redrawing->position = 52.5f;
  EXPECT_EQ(Frame(editor, next(), 400, 200), needle);
  EXPECT_TRUE(Frame(editor, next(), 400, 200).empty());
  // Of two, the one that moved.
  auto* other = static_cast<RedrawingControl*>(
      editor.AddEditorControl(std::make_unique<RedrawingControl>(IRECT{150.0f, 10.0f, 160.0f, 20.0f})));
  other->position = 155.0f;
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{300.0f, 20.0f, 320.0f, 40.0f}}));
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{300.0f, 20.0f, 320.0f, 40.0f}}));
  other->position = 156.0f;
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{300.0f, 20.0f, 320.0f, 40.0f}}));
  redrawing->position = 53.0f;
  EXPECT_EQ(Frame(editor, next(), 400, 200), needle);

  // Anything else marked is drawn: a new reading, an area, the whole window.
  const unsigned char reading[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};  // 1.0f
  readout->OnControlMessage(IRTTextControl::kUpdateMessage, sizeof reading, reading);
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{20.0f, 100.0f, 80.0f, 120.0f}}));
  editor.MarkAreaDirty(IRECT{0.0f, 80.0f, 5.0f, 85.0f});
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{0.0f, 160.0f, 10.0f, 170.0f}}));
  editor.DrawWholeWindowNow();
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{0.0f, 0.0f, 400.0f, 200.0f}}));
  EXPECT_TRUE(Frame(editor, next(), 400, 200).empty());

  // Drawn at a frame without being recorded (it had stopped asking, then was marked): what it drew then is not
  // known, so the first recording after that is drawn.
  redrawing->keepsRedrawing = false;
  EXPECT_TRUE(Frame(editor, next(), 400, 200).empty());  // recorded as before, and no longer asks
  EXPECT_FALSE(redrawing->IsDirty());
  redrawing->keepsRedrawing = true;
  redrawing->SetDirty(true);
  EXPECT_EQ(Frame(editor, next(), 400, 200), needle);  // drawn, not recorded
  EXPECT_EQ(Frame(editor, next(), 400, 200), needle);  // recorded, with nothing to compare with
  EXPECT_TRUE(Frame(editor, next(), 400, 200).empty());
}

TEST(FrameSchedulerTest, AFrameOfNewLiveReadingsShowsNoChange) {
  IGraphics editor(200, 100, 2.0f);
  auto* readout = static_cast<IRTTextControl*>(
      editor.AddEditorControl(std::make_unique<IRTTextControl>(IRECT{10.0f, 10.0f, 40.0f, 20.0f})));
  auto* caption = static_cast<ITextControl*>(
      editor.AddEditorControl(std::make_unique<ITextControl>(IRECT{10.0f, 50.0f, 40.0f, 60.0f}, "a")));
  editor.DrawWholeWindowNow();
  Clock::time_point now = kStart;
  const auto next = [&] { return now += milliseconds(20); };
  ASSERT_FALSE(Frame(editor, now, 400, 200).empty());

  const unsigned char reading[16] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};  // 1.0f
  readout->OnControlMessage(IRTTextControl::kUpdateMessage, sizeof reading, reading);
  EXPECT_EQ(Frame(editor, next(), 400, 200), (std::vector<IRECT>{{20.0f, 20.0f, 80.0f, 40.0f}}));
  EXPECT_FALSE(editor.FrameShowsChange());
  caption->SetText("b");
  EXPECT_EQ(Frame(editor, next(), 400, 200).size(), 1u);
  EXPECT_TRUE(editor.FrameShowsChange());
}

}  // namespace
}  // namespace platform
