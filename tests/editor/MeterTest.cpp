/*
 * Tests the VU meter control and the paths that feed it. A recording draw context captures the
 * lines and clips the meter draws, so that the pivot, colours, needle lengths and angle can be
 * checked against the layout's left meter rectangle. Messages go in through OnControlMessage with
 * a kind and a byte size, and the tests check clamping to 0..1, ignored kinds, short records, NaN
 * and the disabled state. Editor-level tests open a plug-in with its editor and check that the
 * meters stay dirty every frame while their dirty areas stay inside the two meter rectangles at
 * several scales. They also check that an idle timer tick carries engine meter values and queued
 * host parameter changes to the laid-out controls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "editor/VUMeterControl.h"
#include "tests/editor/EditorTestSupport.h"

namespace oxlen::editortest {
namespace {

using platform::IColor;
using platform::IRECT;

// Writes down the lines and clips a control draws.
class LineRecorder : public platform::IDrawContext {
 public:
  // One recorded DrawLine call: its colour, both end points in editor coordinates, and its
  // thickness.
  struct Line {
    IColor color;
    float x1, y1, x2, y2, thickness;
  };
  // Clips are kept in order and pops only counted, so a test can check that one clip was pushed
  // and popped around the drawing.
  void PushClip(const IRECT& bounds) override { clips.push_back(bounds); }
  void PopClip() override { ++pops; }
  // Every other drawing call does nothing, so only lines and clips reach the recorder.
  void FillRect(const IColor&, const IRECT&) override {}
  void DrawRect(const IColor&, const IRECT&, float) override {}
  void FillRoundRect(const IColor&, const IRECT&, float) override {}
  void DrawRoundRect(const IColor&, const IRECT&, float, float) override {}
  void FillEllipse(const IColor&, const IRECT&) override {}
  void DrawEllipse(const IColor&, const IRECT&, float) override {}
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) override {
    lines.push_back({color, x1, y1, x2, y2, thickness});
  }
  void DrawArc(const IColor&, float, float, float, float, float, float) override {}
  void DrawBitmap(const platform::IBitmap&, float, float, int) override {}
  void DrawRotatedBitmap(const platform::IBitmap&, float, float, float) override {}
  void DrawText(const platform::TextStyle&, std::string_view, const IRECT&) override {}
  // Text measures as an empty rectangle here.
  IRECT MeasureText(const platform::TextStyle&, std::string_view) override { return {}; }

  std::vector<Line> lines;
  std::vector<IRECT> clips;
  int pops = 0;
};

// The layout's left meter.
constexpr IRECT kLeftMeter{325.1f, 93, 442, 164};

// Sends a left-needle MeterMessage carrying value. Kind and size default to a meter update and a
// 16-byte record; tests override them to send other kinds and records that are cut short or
// longer.
void Send(VUMeterControl& meter, float value, int kind = MeterUpdateKind, int size = 16) {
  const MeterMessage message{LeftNeedleMeter, 1, 0, value};
  meter.OnControlMessage(kind, size, &message);
}

// The needle's angle in degrees (0 up, clockwise) as drawn: from the pivot to the tip of the first line.
double DrawnAngle(VUMeterControl& meter) {
  LineRecorder context;
  meter.DrawControl(context);
  // Two lines are expected: the red needle, then its grey root. On an empty recording NaN is
  // returned, so the angle check fails instead of reading past the vector.
  EXPECT_EQ(context.lines.size(), 2u);
  if (context.lines.empty()) return std::numeric_limits<double>::quiet_NaN();
  const LineRecorder::Line& red = context.lines[0];
  // Screen y grows downward, so atan2 of the rightward offset over the upward offset gives degrees
  // clockwise from vertical. A tip straight above the pivot gives 0, and one to the right a
  // positive angle.
  return std::atan2(static_cast<double>(red.x2 - red.x1), static_cast<double>(red.y1 - red.y2)) * 180.0 /
         std::numbers::pi;
}

TEST(VUMeterControlTest, PivotLiesBelowTheRectangleAndTheNeedleIsRedWithAGreyRoot) {
  // The pivot sits at the rectangle's horizontal centre, (325.1 + 442) / 2 = 383.55, and below its
  // bottom edge (164) at 179.75.
  VUMeterControl meter(kLeftMeter, -44.0f, 44.0f);
  EXPECT_NEAR(meter.PivotX(), 383.55, 1e-4);
  EXPECT_NEAR(meter.PivotY(), 179.75, 1e-6);
  EXPECT_EQ(meter.NeedlePosition(), 0.0f) << "a new meter rests at the start";

  // Position 0.5 is the middle of the -44..44 scale, angle 0, so both lines end straight above the
  // pivot.
  Send(meter, 0.5f);
  LineRecorder context;
  meter.DrawControl(context);
  ASSERT_EQ(context.lines.size(), 2u);
  // Straight up from the pivot: 0.63 and 0.45 of the width 116.9.
  const LineRecorder::Line& red = context.lines[0];
  const LineRecorder::Line& grey = context.lines[1];
  EXPECT_EQ(red.color, (IColor{255, 207, 12, 12}));
  EXPECT_EQ(grey.color, (IColor{255, 206, 206, 206}));
  for (const LineRecorder::Line& line : {red, grey}) {
    EXPECT_NEAR(line.x1, 383.55, 1e-3);
    EXPECT_NEAR(line.y1, 179.75, 1e-3);
    EXPECT_NEAR(line.x2, 383.55, 1e-3);
    EXPECT_EQ(line.thickness, 1.5f);
  }
  // The red line reaches 0.63 x 116.9 = 73.647 above the pivot, and the grey root reaches 0.45 x
  // 116.9 = 52.605.
  EXPECT_NEAR(179.75 - static_cast<double>(red.y2), 0.63 * 116.9, 1e-3);
  EXPECT_NEAR(179.75 - static_cast<double>(grey.y2), 0.45 * 116.9, 1e-3);
  // Kept inside its rectangle, so that no part of it is left behind where only the meter was redrawn.
  ASSERT_EQ(context.clips.size(), 1u);
  EXPECT_EQ(context.clips[0], kLeftMeter);
  EXPECT_EQ(context.pops, 1);

  // At the end of the scale the tip lies 44 degrees clockwise, 73.647 from the pivot.
  Send(meter, 1.0f);
  LineRecorder end;
  meter.DrawControl(end);
  ASSERT_EQ(end.lines.size(), 2u);
  const double length = 0.63 * 116.9;
  const double radians = 44.0 * std::numbers::pi / 180.0;
  // At 44 degrees: x = 383.55 + 73.647 x 0.69466 ≈ 434.71 and y = 179.75 - 73.647 x 0.71934 ≈
  // 126.77.
  EXPECT_NEAR(end.lines[0].x2, 383.55 + length * std::sin(radians), 1e-3);
  EXPECT_NEAR(end.lines[0].y2, 179.75 - length * std::cos(radians), 1e-3);
}

TEST(VUMeterControlTest, PositionsAreLimitedToTheScale) {
  struct Case {
    float sent;
    float stored;
    double angle;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Below 0 stores 0 and draws at -44 degrees; above 1 stores 1 and draws at 44, infinities
  // included. 0.25 maps to -44 + 0.25 x 88 = -22.
  const Case cases[] = {{-0.5f, 0.0f, -44.0},  {3.0f, 1.0f, 44.0}, {0.5f, 0.5f, 0.0},
                        {0.25f, 0.25f, -22.0}, {inf, 1.0f, 44.0},  {-inf, 0.0f, -44.0}};
  for (const Case& c : cases) {
    VUMeterControl meter(kLeftMeter, -44.0f, 44.0f);
    // Starting each case from 0.75 keeps an expected value from passing just because it was never
    // changed.
    Send(meter, 0.75f);
    Send(meter, c.sent);
    EXPECT_EQ(meter.NeedlePosition(), c.stored) << c.sent;
    EXPECT_NEAR(DrawnAngle(meter), c.angle, 1e-3) << c.sent;
  }
}

TEST(VUMeterControlTest, OtherKindsAreIgnoredAndShortMessagesCarryZero) {
  VUMeterControl meter(kLeftMeter, -44.0f, 44.0f);
  Send(meter, 0.75f);
  Send(meter, 0.2f, /*kind*/ 1);
  EXPECT_EQ(meter.NeedlePosition(), 0.75f) << "a message of another kind leaves the needle";
  // With only 12 bytes the value is not taken from the record, and the needle goes to 0, the start
  // of the scale.
  Send(meter, 0.2f, MeterUpdateKind, /*size*/ 12);
  EXPECT_EQ(meter.NeedlePosition(), 0.0f) << "a record cut short carries 0";
  EXPECT_NEAR(DrawnAngle(meter), -44.0, 1e-3);
  Send(meter, 0.2f, MeterUpdateKind, /*size*/ 20);
  EXPECT_EQ(meter.NeedlePosition(), 0.2f) << "bytes past the record are not looked at";
}

TEST(VUMeterControlTest, NotANumberIsStoredAndDrawnAsZero) {
  VUMeterControl meter(kLeftMeter, -44.0f, 44.0f);
  Send(meter, std::numeric_limits<float>::quiet_NaN());
  // Receiving leaves NaN as it came; drawing replaces it with 0, so DrawControl changes the stored
  // position.
  EXPECT_TRUE(std::isnan(meter.NeedlePosition())) << "stored as it came";
  EXPECT_NEAR(DrawnAngle(meter), -44.0, 1e-3);
  EXPECT_EQ(meter.NeedlePosition(), 0.0f) << "and made 0 by the draw";
}

TEST(VUMeterControlTest, ADisabledMeterIgnoresMessagesUntilEnabled) {
  VUMeterControl meter(kLeftMeter, -44.0f, 44.0f);
  Send(meter, 0.4f);
  // While disabled, updates are dropped rather than held: the 0.9 sent here is lost, and only a
  // message sent after enabling moves the needle.
  meter.SetDisabled(true);
  Send(meter, 0.9f);
  EXPECT_EQ(meter.NeedlePosition(), 0.4f);
  meter.SetDisabled(false);
  Send(meter, 0.9f);
  EXPECT_EQ(meter.NeedlePosition(), 0.9f);
}

TEST(VUMeterControlTest, TheMeterAsksToBeDrawnAgainAtEveryFrame) {
  PluginWithEditor p;
  platform::IGraphics& editor = p.Open();
  // Control 3 is the left needle meter and control 1 the left readout, as the idle-tick test below
  // also uses them.
  auto& meter = p.At<VUMeterControl>(3);
  LineRecorder context;
  editor.Draw(context, {0, 0, 899, 500});
  EXPECT_TRUE(meter.IsDirty()) << "drawn, and marked for the next frame";
  EXPECT_FALSE(p.At<platform::IControl>(1).IsDirty()) << "a readout is drawn only when it changes";
}

TEST(VUMeterControlTest, AnOpenEditorWithNothingElseChangingDrawsWithinTheTwoMetersRectangles) {
  PluginWithEditor p;
  platform::IGraphics& editor = p.Open();
  // Runs one 60 Hz frame, takes the dirty areas in device pixels for an 899 x 500 canvas scaled
  // and rounded up, draws each area after dividing it back into editor coordinates, and returns
  // the device-pixel areas.
  const auto drawFrame = [&](float scale) {
    editor.OnFrame(1.0 / 60);
    const int width = static_cast<int>(std::ceil(899 * scale));
    const int height = static_cast<int>(std::ceil(500 * scale));
    const std::vector<IRECT> areas = editor.TakeDirtyPixelAreas(scale, width, height);
    LineRecorder context;
    for (const IRECT& a : areas) editor.Draw(context, {a.L / scale, a.T / scale, a.R / scale, a.B / scale});
    return areas;
  };
  const auto sendReadouts = [&](float left, float right) {
    const MeterMessage l{LeftReadout, 1, 0, left};
    const MeterMessage r{RightReadout, 1, 0, right};
    editor.SendMessageToControl(LeftReadout, 0, sizeof l, &l);
    editor.SendMessageToControl(RightReadout, 0, sizeof r, &r);
  };
  // Bounds are in editor coordinates; they are scaled to device pixels with px below.
  const IRECT readout = editor.ControlWithTag(LeftReadout)->Bounds();
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    editor.ResizeEditor(899, 500, scale);
    sendReadouts(-3.5f, -12.0f);
    // The first frame after a resize redraws everything, which leaves a clean start for the
    // per-frame checks.
    drawFrame(scale);  // the whole editor
    // Meters (325.1, 93, 442, 164) and (460, 93, 576.9, 164), in whole device pixels.
    const auto px = [scale](float low, float high) {
      // Low edges are floored and high edges ceiled: at scale 1.5 the left meter spans
      // floor(487.65) = 487 to ceil(663) = 663.
      return std::pair{std::floor(low * scale), std::ceil(high * scale)};
    };
    const auto [l0, r0] = px(325.1f, 442.0f);
    const auto [l1, r1] = px(460.0f, 576.9f);
    const auto [t, b] = px(93.0f, 164.0f);
    const IRECT leftMeter{l0, t, r0, b};
    const IRECT rightMeter{l1, t, r1, b};
    // One area in each meter, and less than half of it: the needles' part.
    const auto expectWithinMeters = [&](const std::vector<IRECT>& areas) {
      ASSERT_EQ(areas.size(), 2u);
      EXPECT_EQ(areas[0].Intersection(leftMeter), areas[0]);
      EXPECT_EQ(areas[1].Intersection(rightMeter), areas[1]);
      for (const IRECT& area : areas) EXPECT_LT(area.W() * area.H(), 0.5f * leftMeter.W() * leftMeter.H());
    };
    // Three quiet frames in a row: the meters stay dirty every frame, and nothing else joins them.
    for (int frame = 0; frame < 3; ++frame) expectWithinMeters(drawFrame(scale));
    // Resending unchanged texts must not mark the readouts dirty.
    sendReadouts(-3.5f, -12.0f);  // the same texts: nothing changes
    expectWithinMeters(drawFrame(scale));
    // The left readout's text changes: it lies inside the left meter's rectangle and is drawn with its needle.
    sendReadouts(-3.25f, -12.0f);
    EXPECT_TRUE(editor.ControlWithTag(LeftReadout)->IsDirty());
    const std::vector<IRECT> areas = drawFrame(scale);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].Intersection(leftMeter), areas[0]);
    EXPECT_EQ(areas[1].Intersection(rightMeter), areas[1]);
    const auto [readoutL, readoutR] = px(readout.L, readout.R);
    const auto [readoutT, readoutB] = px(readout.T, readout.B);
    // The whole readout, in device pixels, must lie inside the left area, so its redraw is folded
    // into the meter's area rather than added as a third one.
    EXPECT_EQ(areas[0].Intersection({readoutL, readoutT, readoutR, readoutB}),
              (IRECT{readoutL, readoutT, readoutR, readoutB}));
    EXPECT_FALSE(editor.ControlWithTag(LeftReadout)->IsDirty());
    // These bounds keep the readout inside the left meter's rectangle, which the area count above
    // relies on.
    EXPECT_GE(readout.L, 325.1f);
    EXPECT_LE(readout.B, 164.0f);
  }
}

// The meter road from the engine's arrays through an idle tick to the open editor's controls.
TEST(MeterRoadTest, AnIdleTickSendsReadoutsAndNeedlesToTheOpenEditor) {
  PluginWithEditor p;
  p.Open();
  p.plugin->MeterReadoutValues()[0].store(0.5);
  p.plugin->MeterNeedleValues()[0].store(0.25);
  // Shown with two decimals: -3.256 becomes "-3.26".
  p.plugin->MeterReadoutValues()[1].store(-3.256);
  // A needle value of 7 is beyond the scale; the control stores 1.
  p.plugin->MeterNeedleValues()[1].store(7.0);
  p.plugin->Timer().Tick();

  EXPECT_EQ(p.At<platform::ITextControl>(1).Text(), "0.50");
  EXPECT_EQ(p.At<platform::ITextControl>(2).Text(), "-3.26");
  EXPECT_EQ(p.At<VUMeterControl>(3).NeedlePosition(), 0.25f);
  EXPECT_EQ(p.At<VUMeterControl>(4).NeedlePosition(), 1.0f) << "limited to the end of the scale";

  // A zero is no normal number: it is repaired to 0.001 in the array and shown as that.
  p.plugin->MeterReadoutValues()[0].store(0.0);
  p.plugin->Timer().Tick();
  EXPECT_EQ(p.At<platform::ITextControl>(1).Text(), "0.00");
  // The array holds single-precision 0.001 widened to double, so the comparison with the cast
  // value is exact.
  EXPECT_EQ(p.plugin->MeterReadoutValues()[0].load(), static_cast<double>(0.001f));
}

TEST(MeterRoadTest, ThePlatformsQueueOfHostChangesReachesTheLaidOutControls) {
  PluginWithEditor p;
  p.Open();
  p.plugin->SetHostChangesReachEditorThroughQueue(true);
  p.plugin->SetParameterValueFromHost(VariGain, 40.0);
  p.plugin->SetParameterValueFromHost(OverSampling, 3);
  // With the queue in use, host changes wait for the timer tick before reaching the controls.
  EXPECT_EQ(p.At<platform::ICaptionControl>(59).Text(), "0 %") << "shown at the next tick, not before";
  p.plugin->Timer().Tick();
  // Vari Gain 40 reaches its knob as the normalized value 0.4.
  EXPECT_EQ(p.At<platform::IControl>(43).Value(), 0.4);
  EXPECT_EQ(p.At<platform::ICaptionControl>(59).Text(), "40 %");
  // Oversampling setting 3 selects frame 3 of the switch's bitmap.
  EXPECT_EQ(p.At<platform::IBSwitchControl>(46).FrameForValue(p.At<platform::IControl>(46).Value()), 3);
}

}  // namespace
}  // namespace oxlen::editortest
