/*
 * Tests of the editor's bitmap, text and vector controls, and of reading and formatting parameter
 * text. Most tests draw a control once into a RecordingDrawContext and check the recorded calls by
 * operation name. Interaction tests build an IGraphics editor, add controls to it and drive them
 * with Click or mouse events in editor coordinates. Real-time text controls are fed byte records
 * built by MeterRecord. One test swaps the global web-page launcher and restores it before
 * checking what it captured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/IParam.h"
#include "platform/OpenWebPage.h"
#include "platform/graphics/Controls.h"
#include "tests/platform/graphics/EditorTestSupport.h"

namespace platform {
namespace {

// A fresh context per call, so the returned record holds only the calls of this one DrawControl.
RecordingDrawContext DrawOnce(IControl& control) {
  RecordingDrawContext context;
  control.DrawControl(context);
  return context;
}

// A 128 by 128 picture at (10, 20) gives bounds 10..138 by 20..148, so the centre is (74, 84). The
// angle runs -135 + 270 * value, e.g. 0.25 gives -67.5. Values outside 0..1 (1.5, -1.0) land on
// the end angles.
TEST(BitmapControlTest, TheRotaterTurnsItsPictureAboutTheCentreFromMinus135To135Degrees) {
  IBKnobRotaterControl knob(10.0f, 20.0f, Bitmap(5, 128, 128), kNoParameter);
  EXPECT_EQ(knob.Bounds(), (IRECT{10, 20, 138, 148}));
  const double values[] = {0.0, 0.25, 0.5, 1.0, 1.5, -1.0};
  const float angles[] = {-135.0f, -67.5f, 0.0f, 135.0f, 135.0f, -135.0f};
  for (std::size_t i = 0; i < std::size(values); ++i) {
    knob.SetValue(values[i]);
    const auto calls = DrawOnce(knob).Of("DrawRotatedBitmap");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].angle, angles[i]) << values[i];
    EXPECT_FLOAT_EQ(calls[0].x, 74.0f);
    EXPECT_FLOAT_EQ(calls[0].y, 84.0f);
    EXPECT_EQ(calls[0].bitmapId, 5);
  }
}

// The frame is the value times (frames - 1), rounded. With 5 frames, 0.6 gives 2.4, so frame 2,
// and 0.65 gives 2.6, so frame 3. With 2 frames, 0.49 gives frame 0. A single frame always shows
// frame 0.
TEST(BitmapControlTest, SwitchesAndKnobsShowTheFrameNearestTheirValue) {
  struct Case {
    int frames;
    double value;
    int frame;
  };
  const Case cases[] = {{5, 0.0, 0}, {5, 0.25, 1}, {5, 0.5, 2},  {5, 0.75, 3}, {5, 1.0, 4},
                        {5, 0.6, 2}, {5, 0.65, 3}, {2, 0.49, 0}, {2, 1.0, 1},  {1, 1.0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.frames << " frames, value " << k.value);
    IBSwitchControl sw(3.0f, 4.0f, Bitmap(1, 40, 12, k.frames));
    sw.SetValue(k.value);
    const auto calls = DrawOnce(sw).Of("DrawBitmap");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, k.frame);
    EXPECT_EQ(calls[0].x, 3.0f);
    EXPECT_EQ(calls[0].y, 4.0f);
    IBKnobControl knob(3.0f, 4.0f, Bitmap(1, 40, 12, k.frames), kNoParameter);
    knob.SetValue(k.value);
    EXPECT_EQ(DrawOnce(knob).Of("DrawBitmap")[0].frame, k.frame);
  }
}

// With 5 frames each click adds 1/(5 - 1) = 0.25, starting from 0. After 1.0 the next click wraps
// to 0.0. The one-frame switch below instead toggles between 1 and 0.
TEST(BitmapControlTest, ASwitchClickMovesOnByOneFrameAndWrapsFromTheLast) {
  IGraphics editor(100, 100);
  auto* sw = static_cast<IBSwitchControl*>(
      editor.AddEditorControl(std::make_unique<IBSwitchControl>(0.0f, 0.0f, Bitmap(1, 40, 12, 5))));
  std::vector<double> seen;
  for (int i = 0; i < 6; ++i) {
    Click(editor, 10, 5);
    seen.push_back(sw->Value());
  }
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 0.0, 0.25}));
  auto* one = static_cast<IBSwitchControl*>(
      editor.AddEditorControl(std::make_unique<IBSwitchControl>(0.0f, 50.0f, Bitmap(1, 40, 12, 1))));
  Click(editor, 10, 55);
  EXPECT_EQ(one->Value(), 1.0);
  Click(editor, 10, 55);
  EXPECT_EQ(one->Value(), 0.0);
}

TEST(BitmapControlTest, APictureButtonActsOnMouseDownAndShowsItsSecondFrameWhilePressed) {
  IGraphics editor(100, 100);
  int actions = 0;
  auto* button = static_cast<IBButtonControl*>(editor.AddEditorControl(
      std::make_unique<IBButtonControl>(5.0f, 5.0f, Bitmap(2, 13, 15, 2), [&](IControl*) { ++actions; })));
  // Bounds are the position plus the frame size: 5 + 13 = 18 and 5 + 15 = 20.
  EXPECT_EQ(button->Bounds(), (IRECT{5, 5, 18, 20}));
  editor.OnMouseDown(10, 10, {});
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(DrawOnce(*button).Of("DrawBitmap")[0].frame, 1);
  // Releasing shows frame 0 again but does not run the action a second time.
  editor.OnMouseUp(10, 10, {});
  EXPECT_EQ(DrawOnce(*button).Of("DrawBitmap")[0].frame, 0);
  EXPECT_EQ(actions, 1);
}

// The background is attached after the plain control yet ends up at index 0, and it is not
// returned as the control under the pointer. Only it draws a bitmap, so exactly one DrawBitmap is
// recorded.
TEST(BitmapControlTest, TheBackgroundLiesBeneathEveryControlAndLetsTheMouseThrough) {
  IGraphics editor(899, 500);
  editor.AddEditorControl(std::make_unique<IControl>(IRECT{10, 10, 20, 20}));
  IBitmapControl* background = editor.AttachBackground(Bitmap(9, 899, 500));
  ASSERT_EQ(editor.NControls(), 2);
  EXPECT_EQ(editor.ControlAt(0), background);
  EXPECT_EQ(background->Bounds(), (IRECT{0, 0, 899, 500}));
  EXPECT_EQ(editor.ControlUnderPointer(100, 100), nullptr);
  RecordingDrawContext context;
  editor.Draw(context, editor.DirtyArea());
  const auto bitmaps = context.Of("DrawBitmap");
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].bitmapId, 9);
  EXPECT_EQ(bitmaps[0].frame, 0);
}

TEST(TextControlTest, ATextFittedToItsTextShrinksToItsMeasuredSizeAboutTheSameCentre) {
  IGraphics editor(200, 100);
  // With this measurer, "Hello" at size 10 measures 30 by 10, so the fitted control shrinks to
  // 35..65 by 5..15, keeping the centre (50, 10) of its 100 by 20 bounds.
  editor.textMeasurer = &RecordingDrawContext::Measure;
  TextStyle style;
  style.size = 10;
  auto* fitted = static_cast<ITextControl*>(editor.AddEditorControl(
      std::make_unique<ITextControl>(IRECT{0, 0, 100, 20}, "Hello", style, kTransparent, true)));
  EXPECT_EQ(fitted->Bounds(), (IRECT{35, 5, 65, 15}));
  auto* kept = static_cast<ITextControl*>(editor.AddEditorControl(
      std::make_unique<ITextControl>(IRECT{0, 30, 100, 50}, "Hello", style, IColor{255, 1, 2, 3})));
  EXPECT_EQ(kept->Bounds(), (IRECT{0, 30, 100, 50}));
  EXPECT_TRUE(kept->IgnoresMouse());

  // An opaque background gives a FillRect before the text. The fitted control below, with a
  // transparent one, gives none.
  const auto calls = DrawOnce(*kept).calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "FillRect");
  EXPECT_EQ(calls[0].color, (IColor{255, 1, 2, 3}));
  EXPECT_EQ(calls[1].op, "DrawText");
  EXPECT_EQ(calls[1].text, "Hello");
  EXPECT_TRUE(DrawOnce(*fitted).Of("FillRect").empty());  // a transparent background is not drawn
}

// One meter record: tag, channel count, channel offset, value.
std::vector<unsigned char> MeterRecord(float value) {
  // Bytes 0..11 take the three header ints and bytes 12..15 the single float value.
  std::vector<unsigned char> bytes(16);
  const int header[3] = {2, 1, 0};
  std::memcpy(bytes.data(), header, sizeof header);
  std::memcpy(bytes.data() + 12, &value, sizeof value);
  return bytes;
}

// The cases run in order on one control, so a refused message leaves the previous text, -12.35.
// Refused are another message kind, a 15-byte record too short for the 16-byte layout, and a
// disabled control. A 20-byte record is still read.
TEST(TextControlTest, ARealTimeTextShowsTheLastValueItReceivedInItsFormat) {
  IRTTextControl readout(IRECT{0, 0, 40, 20});
  EXPECT_EQ(readout.Text(), "");
  EXPECT_TRUE(readout.IgnoresMouse());
  struct Case {
    int kind;
    float value;
    int size;
    bool disabled;
    const char* shown;
  };
  const Case cases[] = {
      {0, 0.5f, 16, false, "0.50"},   {0, -12.345f, 16, false, "-12.35"},
      {1, 3.0f, 16, false, "-12.35"},  // another kind of message
      {0, 3.0f, 15, false, "-12.35"},  // too short
      {0, 3.0f, 16, true, "-12.35"},   // disabled
      {0, 3.0f, 20, false, "3.00"},
  };
  for (const Case& k : cases) {
    readout.SetDisabled(k.disabled);
    std::vector<unsigned char> data = MeterRecord(k.value);
    data.resize(static_cast<std::size_t>(k.size));
    readout.OnControlMessage(k.kind, k.size, data.data());
    EXPECT_EQ(readout.Text(), k.shown) << k.value;
  }
  // The format is applied to each channel and the results are joined by the separator. The second
  // channel's float is placed right after the first, at bytes 16..19.
  IRTTextControl twoChannels(IRECT{}, "%.1f dB", " | ", "", TextStyle{}, kTransparent, 2);
  std::vector<unsigned char> two = MeterRecord(1.24f);
  const float second = -3.0f;
  two.resize(20);
  std::memcpy(two.data() + 16, &second, sizeof second);
  twoChannels.OnControlMessage(IRTTextControl::kUpdateMessage, 20, two.data());
  EXPECT_EQ(twoChannels.Text(), "1.2 dB | -3.0 dB");
}

TEST(TextControlTest, AValueSentAgainLeavesARealTimeTextAsItsValueShowsIt) {
  // One control through a run of steps, each a value sent or a text set from outside, then what it shows and
  // whether it asks to be drawn again. NaNs show as this system's C library prints them.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN with its sign bit set. It may print differently from the positive one, which is why it
  // is expected to redraw.
  const float negativeNan = std::copysign(nan, -1.0f);
  const auto printed = [](float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(value));
    return std::string(text);
  };
  // Guards the table below: if a NaN printed like a number, its steps would not test anything.
  ASSERT_NE(printed(nan), printed(1.0f));
  struct Step {
    float value;
    const char* setText;  // instead of a value, when not null
    std::string shown;
    bool dirty;
  };
  // -0.0 equals 0.0 as a number but prints "-0.00", so it must count as a change. A repeated NaN
  // must not redraw, even though NaN != NaN.
  const Step steps[] = {
      {1.0f, nullptr, "1.00", true},
      {1.0f, nullptr, "1.00", false},  // the same value: nothing to draw
      {0.0f, nullptr, "0.00", true},
      {-0.0f, nullptr, "-0.00", true},  // an equal number, not the same text
      {nan, nullptr, printed(nan), true},
      {nan, nullptr, printed(nan), false},
      {2.0f, nullptr, "2.00", true},
      {0.0f, "held", "held", true},
      {2.0f, nullptr, "2.00", true},  // shown again after a text set from outside
      {negativeNan, nullptr, printed(negativeNan), true},
      {2.0f, nullptr, "2.00", true},
  };
  IRTTextControl readout(IRECT{0, 0, 40, 20});
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "value " << step.value << ", text " << (step.setText ? step.setText : "none"));
    // Cleared before every step so that IsDirty reflects only that step's message or SetText.
    readout.SetDirty(false);
    if (step.setText != nullptr) {
      readout.SetText(step.setText);
    } else {
      const std::vector<unsigned char> record = MeterRecord(step.value);
      readout.OnControlMessage(IRTTextControl::kUpdateMessage, 16, record.data());
    }
    EXPECT_EQ(readout.Text(), step.shown);
    EXPECT_EQ(readout.IsDirty(), step.dirty);
  }
  // Two channels: a change in either one shows.
  IRTTextControl twoChannels(IRECT{}, "%.1f", "/", "", TextStyle{}, kTransparent, 2);
  // Builds a 20-byte two-channel record, sends it and returns the resulting text.
  const auto send = [&](float first, float second) {
    std::vector<unsigned char> two = MeterRecord(first);
    two.resize(20);
    std::memcpy(two.data() + 16, &second, sizeof second);
    twoChannels.OnControlMessage(IRTTextControl::kUpdateMessage, 20, two.data());
    return twoChannels.Text();
  };
  EXPECT_EQ(send(1.0f, 2.0f), "1.0/2.0");
  EXPECT_EQ(send(1.0f, 2.0f), "1.0/2.0");
  EXPECT_EQ(send(1.0f, 3.0f), "1.0/3.0");
  EXPECT_EQ(send(4.0f, 3.0f), "4.0/3.0");
}

TEST(TextControlTest, OnlyAFormatOfOneFloatingPointConversionIsTaken) {
  struct Case {
    const char* format;
    bool taken;
  };
  // Taken: exactly one floating-point conversion, with flags, width, precision, an l modifier or a
  // literal %%. Refused: other conversions, two conversions, none, a lone %, %n and a * width.
  const Case cases[] = {{"%0.2f", true}, {"%.1f dB", true}, {"%+8.3e", true}, {"%g%%", true},
                        {"%lf", true},   {"%s", false},     {"%d", false},    {"%f %f", false},
                        {"text", false}, {"%", false},      {"%n", false},    {"%*f", false}};
  for (const Case& k : cases) EXPECT_EQ(IsSingleFloatFormat(k.format), k.taken) << k.format;
  IRTTextControl refused(IRECT{}, "%s");
  const auto record = MeterRecord(0.5f);
  refused.OnControlMessage(0, 16, record.data());
  // The message kind here is 0, the kind the first real-time test also shows.
  EXPECT_EQ(refused.Text(), "0.50");  // the default format in its place
}

TEST(TextControlTest, ALinkOpensItsAddressAndChangesColourWhenPointedAtAndClicked) {
  IGraphics editor(200, 100);
  std::vector<std::string> opened;
  editor.webPageOpener = [&](const char* url) {
    opened.emplace_back(url);
    return true;
  };
  TextStyle style;
  style.color = {255, 10, 10, 10};
  auto* link = static_cast<IURLControl*>(editor.AddEditorControl(
      std::make_unique<IURLControl>(IRECT{0, 0, 100, 20}, "site", "https://example.com/", style)));
  // The link is drawn in its style's colour until pointed at, white while the pointer is over it,
  // and in another colour after it has been clicked and the pointer has moved away.
  EXPECT_EQ(DrawOnce(*link).Of("DrawText")[0].color, style.color);
  editor.OnMouseOver(10, 10, {});
  EXPECT_EQ(DrawOnce(*link).Of("DrawText")[0].color, (IColor{255, 255, 255, 255}));
  Click(editor, 10, 10);
  // The editor's webPageOpener receives the address exactly as given.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
  editor.OnMouseOver(150, 50, {});
  EXPECT_EQ(DrawOnce(*link).Of("DrawText")[0].color, (IColor{255, 0, 0, 255}));

  // With an empty text the link draws nothing at all.
  IURLControl invisible(IRECT{0, 0, 100, 20}, "", "https://example.com/");
  EXPECT_TRUE(DrawOnce(invisible).calls.empty());
}

// The launcher below is a lambda without captures, so it records into this global. Each element is
// one command as WebPageCommand builds it.
std::vector<std::vector<std::string>> launched;

TEST(TextControlTest, WithoutAnOpenerOfItsOwnTheEditorOpensLinksInTheSystemsBrowser) {
  // Cleared so that only this test's click is seen.
  launched.clear();
  const WebPageLauncher previous =
      SetWebPageLauncher([](const std::vector<std::string>& command) { launched.push_back(command); });
  IGraphics editor(200, 100);
  editor.AddEditorControl(std::make_unique<IURLControl>(IRECT{0, 0, 100, 20}, "", "https://example.com/a b"));
  Click(editor, 10, 10);
  // Restored before the checks so that later tests get the launcher in place before this one.
  SetWebPageLauncher(previous);
  // An address with a space is passed on whole and becomes the command WebPageCommand builds for
  // it.
  EXPECT_EQ(launched, std::vector<std::vector<std::string>>{WebPageCommand("https://example.com/a b")});
  // An empty address is refused.
  EXPECT_FALSE(editor.OpenURL(""));
}

TEST(VectorControlTest, AButtonShowsItsPressedColourWhilePressedAndItsLabelInside) {
  IGraphics editor(200, 100);
  WidgetStyle style = DefaultWidgetStyle();
  style.drawShadows = false;
  style.colors[ColorRole::Background] = {255, 1, 1, 1};
  style.colors[ColorRole::Pressed] = {255, 2, 2, 2};
  int actions = 0;
  auto* button = static_cast<IVButtonControl*>(editor.AddEditorControl(std::make_unique<IVButtonControl>(
      IRECT{0, 0, 100, 40}, [&](IControl*) { ++actions; }, "Go", style, true, false)));
  // With shadows off the button draws a single FillRect, in the background colour when idle and
  // the pressed colour while held.
  auto fills = DrawOnce(*button).Of("FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, style.colors[ColorRole::Background]);
  editor.OnMouseDown(10, 10, {});
  EXPECT_EQ(actions, 1);
  fills = DrawOnce(*button).Of("FillRect");
  EXPECT_EQ(fills[0].color, style.colors[ColorRole::Pressed]);
  editor.OnMouseUp(10, 10, {});
  const auto texts = DrawOnce(*button).Of("DrawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Go");
  // The label's rect is the top 24 of the button's 40 pixels.
  EXPECT_EQ(texts[0].rect, (IRECT{0, 0, 100, 24}));  // inside the widget, above the value's place

  button->SetDirty(false);
  // The button is the last control added. Changing its label marks it dirty without running its
  // action; a plain IControl has no label to set, so SetLabelText returns false.
  EXPECT_TRUE(SetLabelText(editor.ControlAt(editor.NControls() - 1), "Stop"));  // redrawn, action not run
  EXPECT_TRUE(button->IsDirty());
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(DrawOnce(*button).Of("DrawText")[0].text, "Stop");
  IControl plain;
  EXPECT_FALSE(SetLabelText(&plain, "x"));
}

TEST(VectorControlTest, AHiddenStyleDrawsNothingButWhatItsColoursShow) {
  WidgetStyle hidden;
  hidden.showLabel = false;
  hidden.showValue = false;
  hidden.drawFrame = false;
  hidden.drawShadows = false;
  hidden.frameThickness = 20;
  for (IColor& c : hidden.colors.colors) c = kTransparent;
  // Even with a frame thickness of 20, no label, value, frame, shadow or visible colour means no
  // draw call.
  IVButtonControl button(IRECT{2, 27, 14, 39}, EmptyClickAction, "", hidden, false, false);
  EXPECT_TRUE(DrawOnce(button).calls.empty());
}

TEST(VectorControlTest, AVectorKnobDrawsItsTrackFromTheAnchorToTheValuesAngle) {
  WidgetStyle style;
  style.showLabel = false;
  style.showValue = false;
  style.drawFrame = false;
  style.drawShadows = false;
  for (IColor& c : style.colors.colors) c = kTransparent;
  style.colors[ColorRole::Extra1] = {255, 151, 151, 151};
  IVKnobControl knob(IRECT{0, 0, 20, 20}, kNoParameter, "Level", style);
  knob.SetValue(0.75);
  auto calls = DrawOnce(knob).calls;
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "DrawArc");
  // The arc starts at -135 and ends at -135 + 270 * 0.75 = 67.5, about the centre (10, 10) of the
  // 20 by 20 widget.
  EXPECT_FLOAT_EQ(calls[0].a, -135.0f);
  EXPECT_FLOAT_EQ(calls[0].b, 67.5f);
  EXPECT_FLOAT_EQ(calls[0].x, 10.0f);
  EXPECT_FLOAT_EQ(calls[0].y, 10.0f);
  EXPECT_FLOAT_EQ(calls[0].angle, 9.0f);  // radius: half the widget less half the track
  knob.SetValue(0.0);
  // At value 0 the value's angle is the anchor's, so no track is drawn.
  EXPECT_TRUE(DrawOnce(knob).calls.empty());  // no track at the anchor

  // With a pointer colour: a radial stroke at the value's angle, from the centre outwards.
  style.colors[ColorRole::Foreground] = {255, 0, 0, 0};
  IVKnobControl pointed(IRECT{0, 0, 20, 20}, kNoParameter, "", style);
  pointed.SetValue(0.5);
  const auto lines = DrawOnce(pointed).Of("DrawLine");
  ASSERT_EQ(lines.size(), 1u);
  // A value of 0.5 gives angle 0, so the line's x stays at the centre and its end (B) lies above
  // its start (T).
  EXPECT_NEAR(lines[0].rect.L, 10.0f, 1e-5);  // straight up
  EXPECT_LT(lines[0].rect.B, lines[0].rect.T);
}

TEST(VectorControlTest, ARadioButtonPaintsTheSelectedOptionPressed) {
  WidgetStyle style = DefaultWidgetStyle();
  style.drawShadows = false;
  style.colors[ColorRole::Background] = {255, 1, 1, 1};
  style.colors[ColorRole::Pressed] = {255, 2, 2, 2};
  IVRadioButtonControl radio(IRECT{98, 3, 271, 22}, kNoParameter, {" ", " "}, "", style, EVShape::Ellipse,
                             EDirection::Horizontal, 5);
  radio.SetValue(1.0);
  const auto ellipses = DrawOnce(radio).Of("FillEllipse");
  ASSERT_EQ(ellipses.size(), 2u);
  EXPECT_EQ(ellipses[0].color, style.colors[ColorRole::Background]);
  EXPECT_EQ(ellipses[1].color, style.colors[ColorRole::Pressed]);
  EXPECT_EQ(ellipses[1].rect, (IRECT{184.5f, 10, 189.5f, 15}));  // the second half, size 5, at its left
  EXPECT_EQ(radio.OptionAt(100, 10), 0);
  EXPECT_EQ(radio.OptionAt(270, 10), 1);
  // x 272 lies past the right edge 271, so no option is hit.
  EXPECT_EQ(radio.OptionAt(272, 10), -1);
}

TEST(ParamTextTest, TypedTextsAreReadInTheParametersUnit) {
  IParam gain;
  gain.InitDoubleParam("Gain", 0, -16, 8, 0.1, "dB");
  IParam frequency;
  frequency.InitFrequencyParam("Frequency", 1000, 20, 20000, 1);
  IParam negated;
  negated.InitDoubleParam("Threshold", 0, -40, 0, 0.1, "dB", NegateDisplayFlag);
  IParam named;
  named.InitDoubleParam("Release", 100, 0, 1000, 1, "ms");
  named.SetParamDisplayText(0, "Auto");

  struct Case {
    const IParam* param;
    const char* text;
    bool read;
    double value;
  };
  // Surrounding blanks, a leading +, a decimal comma and exponents are read. The unit is optional
  // and matched without regard to case, and a wrong unit is refused. Trailing words, NaN, infinity
  // and a lone sign are refused. "k" multiplies a frequency by 1000. A negated parameter turns
  // typed 12 into -12. A display text is matched without regard to case or a trailing blank and
  // gives its value.
  const Case cases[] = {
      {&gain, "-4.5", true, -4.5},
      {&gain, "  3 ", true, 3},
      {&gain, "+2", true, 2},
      {&gain, "2,5", true, 2.5},
      {&gain, "1e1", true, 10},
      {&gain, "6 dB", true, 6},
      {&gain, "6dB", true, 6},
      {&gain, "6 DB", true, 6},
      {&gain, "6 Hz", false, 0},
      {&gain, "abc", false, 0},
      {&gain, "", false, 0},
      {&gain, "12abc", false, 0},
      {&gain, "nan", false, 0},
      {&gain, "inf", false, 0},
      {&gain, "-", false, 0},
      {&frequency, "1.5k", true, 1500},
      {&frequency, "1.5 kHz", true, 1500},
      {&frequency, "200 Hz", true, 200},
      {&frequency, "200 dB", false, 0},
      {&negated, "12", true, -12},
      {&negated, "-3", true, 3},
      {&named, "auto", true, 0},
      {&named, "Auto ", true, 0},
      {&named, "250 ms", true, 250},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.param->Name()) + ": \"" + k.text + "\"");
    // A sentinel that none of the expected values equals, so a success that left value unset would
    // fail.
    double value = -999;
    EXPECT_EQ(ParseParamText(*k.param, k.text, value), k.read);
    if (k.read) {
      EXPECT_DOUBLE_EQ(value, k.value);
    }
  }
}

TEST(ParamTextTest, TheShownTextIsTheDisplayTextOrTheNumberWithItsLabel) {
  IParam named;
  named.InitDoubleParam("Release", 100, 0, 1000, 1, "ms");
  named.SetParamDisplayText(0, "Auto");
  // The flag adds the label after a blank. A value with a display text shows that text instead.
  EXPECT_EQ(ParamValueText(named, 250, true), "250 ms");
  EXPECT_EQ(ParamValueText(named, 250, false), "250");
  EXPECT_EQ(ParamValueText(named, 0, true), "Auto");
  IParam bare;
  bare.InitDoubleParam("Mix", 50, 0, 100, 0.1);
  // Rounded to one decimal.
  EXPECT_EQ(ParamValueText(bare, 12.26, true), "12.3");  // no label, no trailing blank
}

}  // namespace
}  // namespace platform
