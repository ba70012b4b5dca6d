// The editor's Win32 window under wine, on the Xvfb fixture's display: a child of the host's window at the
// editor's pixel size, drawn at its scale and only where something changed, the pointer through the system
// (capture, double clicks), characters with surrogate pairs for the text entry and the keyboard focus around it,
// keys the editor does not use going on to the host, the host resizing it, frame ticks from the vertical-blank
// thread, and, through the plug-in base's editor seam, edits as host gestures, the size grip, sizes kept over a
// close, and open and close cycles that leave no GDI or USER objects behind.

#include <gtest/gtest.h>

#include "tests/platform/windows/Win32TestSupport.h"

// (after windows.h)
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/controls/IVectorControls.h"
#include "platform/graphics/windows/EditorWindow.h"
#include "platform/graphics/windows/win32/VerticalBlankThread.h"
#include "platform/win32/ModuleHandle.h"
#include "tests/platform/windows/SizedEditorPlugin.h"

namespace platform {
namespace {

using wintest::PumpFor;
using wintest::PumpUntil;

// A control that fills its bounds with one colour and records what reaches it.
class PaintControl : public IControl {
 public:
  struct Event {
    std::string kind;
    float x = 0.0f;
    float y = 0.0f;
    float extra = 0.0f;  // wheel: delta
  };

  PaintControl(const IRECT& bounds, const IColor& color) : IControl(bounds), color_(color) {}

  void DrawControl(IDrawContext& context) override {
    ++draws;
    context.FillRect(color_, Bounds());
  }
  void OnPointerDown(float x, float y, const IMouseMod&) override { events.push_back({"down", x, y}); }
  void OnPointerUp(float x, float y, const IMouseMod&) override { events.push_back({"up", x, y}); }
  void OnPointerDrag(float x, float y, float, float, const IMouseMod&) override { events.push_back({"drag", x, y}); }
  void OnPointerDblClick(float x, float y, const IMouseMod&) override { events.push_back({"double", x, y}); }
  void OnPointerWheel(float x, float y, const IMouseMod&, float delta) override {
    events.push_back({"wheel", x, y, delta});
  }
  void OnTextEntered(std::string_view text, int) override { entered.emplace_back(text); }

  void SetColor(const IColor& color) {
    color_ = color;
    SetDirty(true);
  }

  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const Event& event : events) {
      if (kinds.empty() || kinds.back() != event.kind) kinds.push_back(event.kind);
    }
    return kinds;
  }

  int draws = 0;
  std::vector<Event> events;
  std::vector<std::string> entered;

 private:
  IColor color_;
};

constexpr IColor kRed{255, 255, 0, 0};
constexpr IColor kBlue{255, 0, 0, 255};
constexpr IColor kGreen{255, 0, 255, 0};

// One host window for all the tests of a suite: wine takes a while to make and unmake a top-level window.
class SharedHostWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { shared_ = new wintest::HostWindow(10, 10, 800, 500); }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  void SetUp() override {
    host_.keysReceived = 0;
    host_.charactersReceived = 0;
    SetFocus(host_.Handle());
  }

  static inline wintest::HostWindow* shared_ = nullptr;
  wintest::HostWindow& host_ = *shared_;
};

class Win32EditorWindowTest : public SharedHostWindow {
 protected:
  void Open(EditorKeys keys = EditorKeys::FromWindow) { Open(host_.Handle(), keys); }
  void Open(HWND parent, EditorKeys keys = EditorKeys::FromWindow) {
    window_ = IEditorWindow::Open(parent, editor_, keys);
    ASSERT_NE(window_, nullptr);
    child_ = static_cast<HWND>(window_->NativeHandle());
    PumpFor(60);
  }
  PaintControl* Add(const IRECT& bounds, const IColor& color) {
    return static_cast<PaintControl*>(editor_.AddEditorControl(std::make_unique<PaintControl>(bounds, color)));
  }
  POINT Screen(int x, int y) const { return wintest::OnScreen(child_, x, y); }
  // The user presses the left button at one device pixel of the editor's window and lets go at another.
  void DragWithTheMouse(POINT from, POINT to) {
    wintest::MoveTo(from.x, from.y);
    wintest::LeftDown();
    wintest::MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
    wintest::MoveTo(to.x, to.y);
    wintest::LeftUp();
  }

  IGraphics editor_{200, 100, 1.5f};
  std::unique_ptr<IEditorWindow> window_;
  HWND child_ = nullptr;
};

TEST_F(Win32EditorWindowTest, OpensAsAChildOfTheHostsWindowAtTheEditorsPixelSize) {
  Open();
  EXPECT_EQ(GetParent(child_), host_.Handle());
  EXPECT_NE(GetWindowLongPtrW(child_, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_TRUE(IsWindowVisible(child_));
  const SIZE size = wintest::ClientSize(child_);
  EXPECT_EQ(size.cx, 300);
  EXPECT_EQ(size.cy, 150);
  EXPECT_EQ(window_->PixelWidth(), 300);
  EXPECT_EQ(window_->EventFd(), -1);
  // Its class belongs to the module recorded at load.
  EXPECT_EQ(reinterpret_cast<void*>(GetClassLongPtrW(child_, GCLP_HMODULE)), ModuleHandle());
}

TEST_F(Win32EditorWindowTest, AParentThatIsNoWindowGivesNoWindow) {
  EXPECT_EQ(IEditorWindow::Open(nullptr, editor_, EditorKeys::FromWindow), nullptr);
  EXPECT_EQ(IEditorWindow::Open(reinterpret_cast<void*>(0x7FFFFFF0), editor_, EditorKeys::FromWindow), nullptr);
}

TEST_F(Win32EditorWindowTest, DrawsTheEditorAtItsScaleAndOnlyWhatChanged) {
  PaintControl* red = Add({0, 0, 100, 50}, kRed);
  PaintControl* blue = Add({100, 50, 200, 100}, kBlue);
  Open();
  // Layout (99, 49) is device (148.5, 73.5): the red control ends at device pixel 150.
  ASSERT_TRUE(PumpUntil([&] { return wintest::PixelAt(child_, 148, 73) == 0xFF0000u; }));
  EXPECT_EQ(wintest::PixelAt(child_, 152, 77), 0x0000FFu);
  EXPECT_EQ(wintest::PixelAt(child_, 250, 20), 0x000000u);  // nothing there
  const int redDraws = red->draws;
  const int blueDraws = blue->draws;
  blue->SetColor(kGreen);
  ASSERT_TRUE(PumpUntil([&] { return blue->draws > blueDraws; }));
  PumpFor(60);
  EXPECT_EQ(red->draws, redDraws);
  // What changed reaches the screen where it lies, and nothing else moves.
  EXPECT_EQ(wintest::PixelAt(child_, 152, 77), 0x00FF00u);
  EXPECT_EQ(wintest::PixelAt(child_, 298, 148), 0x00FF00u);
  EXPECT_EQ(wintest::PixelAt(child_, 148, 73), 0xFF0000u);
  EXPECT_EQ(wintest::PixelAt(child_, 250, 20), 0x000000u);
}

TEST_F(Win32EditorWindowTest, ThePointerReachesTheEditorInLayoutUnitsAndDragsOutsideTheWindow) {
  PaintControl* control = Add({0, 0, 200, 100}, kRed);
  Open();
  // Pressed inside, dragged out past the window's edge: the capture keeps the drag and the release here.
  DragWithTheMouse(Screen(30, 60), Screen(400, 200));
  ASSERT_EQ(control->Kinds(), (std::vector<std::string>{"down", "drag", "up"}));
  EXPECT_FLOAT_EQ(control->events.front().x, 20.0f);
  EXPECT_FLOAT_EQ(control->events.front().y, 40.0f);
  EXPECT_NEAR(control->events.back().x, 400.0f / 1.5f, 0.01f);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Win32EditorWindowTest, TwoQuickClicksInOnePlaceAreADoubleClick) {
  PaintControl* control = Add({0, 0, 200, 100}, kRed);
  Open();
  const POINT at = Screen(45, 45);
  wintest::MoveTo(at.x, at.y);
  for (int click = 0; click < 2; ++click) {
    wintest::LeftDown();
    wintest::LeftUp();
  }
  EXPECT_EQ(control->Kinds(), (std::vector<std::string>{"down", "up", "double", "up"}));
}

TEST_F(Win32EditorWindowTest, WheelNotchesArriveAtThePointer) {
  PaintControl* control = Add({0, 0, 200, 100}, kRed);
  Open();
  const POINT at = Screen(75, 30);
  const auto notches = static_cast<WORD>(static_cast<short>(-2 * WHEEL_DELTA));
  SendMessageW(child_, WM_MOUSEWHEEL, MAKEWPARAM(0, notches), MAKELPARAM(at.x, at.y));
  ASSERT_EQ(control->events.size(), 1u);
  EXPECT_EQ(control->events[0].kind, "wheel");
  EXPECT_FLOAT_EQ(control->events[0].x, 50.0f);
  EXPECT_FLOAT_EQ(control->events[0].extra, -2.0f);
}

TEST_F(Win32EditorWindowTest, TheTextEntryTakesTheFocusAndCharactersAsUtf8WithSurrogatePairs) {
  PaintControl* control = Add({0, 0, 100, 50}, kRed);
  Open();
  SetFocus(host_.Handle());
  editor_.OpenTextEntry(*control, {0, 0, 100, 20}, TextStyle{}, "12");
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == child_; }));
  // "é", then U+1F600 as its two UTF-16 halves, then Return ends the entry.
  for (const wchar_t unit : {L'\u00e9', wchar_t(0xD83D), wchar_t(0xDE00)}) SendMessageW(child_, WM_CHAR, unit, 0);
  SendMessageW(child_, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(child_, WM_CHAR, L'\r', 0);
  ASSERT_EQ(control->entered.size(), 1u);
  EXPECT_EQ(control->entered[0], "\xC3\xA9\xF0\x9F\x98\x80");
  // The focus goes back where it was, and the entry's keys never reached the host.
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == host_.Handle(); }));
  PumpFor(30);
  EXPECT_EQ(host_.keysReceived, 0);
  EXPECT_EQ(host_.charactersReceived, 0);
}

// The focus taken for the text entry going elsewhere ends the entry with its text, as a click elsewhere in the
// editor does, and the focus stays where it went; Escape still ends it without its text.
TEST_F(Win32EditorWindowTest, TheTextEntryEndsWithItsTextWhenTheFocusGoesToAnotherWindow) {
  wintest::HostWindow other(500, 10, 60, 60);
  struct Case {
    const char* what;
    bool escapeFirst;
    HWND focusTo;
    std::vector<std::string> entered;
  };
  const Case cases[] = {
      {"focus to the host's window", false, host_.Handle(), {"7"}},
      {"focus to another top-level window", false, other.Handle(), {"7"}},
      {"Escape, then the focus elsewhere", true, other.Handle(), {}},
  };
  PaintControl* control = Add({0, 0, 100, 50}, kRed);
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->entered.clear();
    SetFocus(host_.Handle());
    editor_.OpenTextEntry(*control, {0, 0, 100, 20}, TextStyle{}, "12");
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == child_; }));
    SendMessageW(child_, WM_CHAR, L'7', 0);  // replaces the selected text
    if (c.escapeFirst) {
      SendMessageW(child_, WM_KEYDOWN, VK_ESCAPE, 0);
      SendMessageW(child_, WM_CHAR, 0x1B, 0);
    }
    SetFocus(c.focusTo);
    PumpFor(30);
    EXPECT_EQ(control->entered, c.entered);
    EXPECT_FALSE(editor_.TextEntryOpen());
    EXPECT_EQ(GetFocus(), c.focusTo);
  }
}

TEST_F(Win32EditorWindowTest, KeysTheEditorDoesNotUseGoOnToTheHostUnlessTheHostHandsThemOver) {
  for (const EditorKeys keys : {EditorKeys::FromWindow, EditorKeys::FromHost}) {
    Open(keys);
    host_.keysReceived = 0;
    SendMessageW(child_, WM_KEYDOWN, VK_F5, 0);
    SendMessageW(child_, WM_KEYDOWN, VK_LEFT, 0);
    PumpFor(30);
    EXPECT_EQ(host_.keysReceived, keys == EditorKeys::FromWindow ? 2 : 0);
    window_.reset();
  }
}

TEST_F(Win32EditorWindowTest, TheCursorHidesWhileDraggingAControlWhoseStyleAsks) {
  WidgetStyle hiding;
  hiding.hideCursor = true;
  editor_.AddEditorControl(std::make_unique<IVKnobControl>(IRECT{0, 0, 50, 50}, kNoParameter, "", hiding));
  Open();
  const POINT at = Screen(30, 30);
  wintest::MoveTo(at.x, at.y);
  wintest::LeftDown();
  wintest::MoveTo(at.x, at.y + 20);
  EXPECT_EQ(GetCursor(), nullptr);
  wintest::LeftUp();
  EXPECT_NE(GetCursor(), nullptr);
}

TEST_F(Win32EditorWindowTest, TheHostResizingTheWindowIsFollowed) {
  Open();
  SetWindowPos(child_, nullptr, 0, 0, 420, 210, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window_->PixelWidth(), 420);
  EXPECT_EQ(window_->PixelHeight(), 210);
  window_->SetPixelSize(360, 180);
  EXPECT_EQ(wintest::ClientSize(child_).cx, 360);
  EXPECT_EQ(wintest::ClientSize(child_).cy, 180);
}

// Whatever size the host gives the window, its back buffer stays within the editor's limits (200 x 100 at draw
// scales 0.5 to 4: from 100 x 50 to 800 x 400 pixels), and the editor is still drawn.
TEST_F(Win32EditorWindowTest, SizesTheHostGivesAreKeptWithinTheEditorsLimits) {
  Add({0, 0, 200, 100}, kRed);
  Open();
  SetWindowPos(child_, nullptr, 0, 0, 3000, 2000, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window_->PixelWidth(), 800);
  EXPECT_EQ(window_->PixelHeight(), 400);
  SetWindowPos(child_, nullptr, 0, 0, 40, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window_->PixelWidth(), 100);
  EXPECT_EQ(window_->PixelHeight(), 50);
  window_->SetPixelSize(5000, 4000);
  EXPECT_EQ(wintest::ClientSize(child_).cx, 800);
  EXPECT_EQ(wintest::ClientSize(child_).cy, 400);
  EXPECT_TRUE(PumpUntil([&] { return wintest::PixelAt(child_, 298, 148) == 0xFF0000u; }));
  EXPECT_EQ(wintest::PixelAt(child_, 305, 155), 0x000000u);
}

TEST_F(Win32EditorWindowTest, ClosingAfterTheHostDestroyedItsWindowIsClean) {
  wintest::HostWindow host(20, 20, 400, 300);
  Open(host.Handle());
  DestroyWindow(host.Handle());
  EXPECT_FALSE(IsWindow(child_));
  window_.reset();
}

// A window that counts the ticks posted to it.
struct TickCounter {
  static constexpr UINT kTick = WM_APP + 7;
  TickCounter() {
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  ~TickCounter() { DestroyWindow(window); }
  int Drain() {
    int ticks = 0;
    MSG message;
    while (PeekMessageW(&message, window, kTick, kTick, PM_REMOVE)) ++ticks;
    return ticks;
  }
  HWND window;
};

TEST(VerticalBlankThreadTest, PostsOneTickAtATimeAndNothingAfterItStops) {
  TickCounter counter;
  {
    VerticalBlankThread blanks(counter.window, TickCounter::kTick);
    Sleep(200);  // a dozen blanks or sleeps: still only one tick waits
    EXPECT_EQ(counter.Drain(), 1);
    int ticks = 0;
    for (int frame = 0; frame < 10; ++frame) {
      blanks.TickTaken();
      for (int wait = 0; wait < 200 && ticks <= frame; ++wait) {
        Sleep(5);
        ticks += counter.Drain();
      }
    }
    EXPECT_EQ(ticks, 10);
    blanks.TickTaken();
  }
  Sleep(60);
  counter.Drain();
  Sleep(60);
  EXPECT_EQ(counter.Drain(), 0);
}

class Win32EditorDelegateTest : public SharedHostWindow {
 protected:
  void SetUp() override {
    SharedHostWindow::SetUp();
    // The parameter shown by a knob.
    plugin_.editorLayout = [](IGraphics& editor) {
      editor.AddEditorControl(std::make_unique<IVKnobControl>(IRECT{0, 0, 100, 100}, 0));
    };
    plugin_.SetEditorHost(&recorder_);
  }
  void TearDown() override { plugin_.CloseEditor(); }
  HWND Child() const { return static_cast<HWND>(plugin_.EditorWindow()->NativeHandle()); }

  SizedPlugin plugin_;
  RecordingHost recorder_;
};

TEST_F(Win32EditorDelegateTest, AKnobDraggedWithTheMouseIsOneHostGesture) {
  plugin_.openScale = 1.5f;
  ASSERT_NE(plugin_.OpenEditor(host_.Handle()), nullptr);
  PumpFor(60);
  const POINT from = wintest::OnScreen(Child(), 75, 75);
  wintest::MoveTo(from.x, from.y);
  wintest::LeftDown();
  for (int step = 1; step <= 4; ++step) wintest::MoveTo(from.x, from.y - 10 * step);
  wintest::LeftUp();
  const auto& edits = recorder_.edits;
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits.front().step, ParamEditStep::Begin);
  EXPECT_EQ(edits.back().step, ParamEditStep::End);
  for (std::size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].step, ParamEditStep::Set) << i;
  for (const RecordingHost::Edit& edit : edits) EXPECT_EQ(edit.paramIdx, 0);
  EXPECT_GT(plugin_.ParamAt(0)->Value(), 0.0);
}

TEST_F(Win32EditorDelegateTest, TheSizeGripAsksTheHostAndTheSizeIsKeptOverAClose) {
  IGraphics* editor = plugin_.OpenEditor(host_.Handle());
  ASSERT_NE(editor, nullptr);
  editor->ResizeEditorAndHostWindow(200, 100, 1.25f);
  ASSERT_EQ(recorder_.sizes.size(), 1u);
  EXPECT_EQ(recorder_.sizes[0], std::make_pair(250, 125));
  EXPECT_EQ(wintest::ClientSize(Child()).cx, 250);
  plugin_.CloseEditor();
  ASSERT_NE(plugin_.OpenEditor(host_.Handle()), nullptr);
  EXPECT_EQ(wintest::ClientSize(Child()).cx, 250);
  EXPECT_EQ(wintest::ClientSize(Child()).cy, 125);
}

// Hosts that make no idle calls (VST3 on Windows): the window's own frames take a size the editor took without
// the grip to the host.
TEST_F(Win32EditorDelegateTest, AResizeWithoutTheHostReachesItAtTheNextFrame) {
  IGraphics* editor = plugin_.OpenEditor(host_.Handle());
  ASSERT_NE(editor, nullptr);
  editor->ResizeEditor(200, 100, 2.0f);
  EXPECT_TRUE(recorder_.sizes.empty());
  ASSERT_TRUE(PumpUntil([&] { return !recorder_.sizes.empty(); }));
  EXPECT_EQ(recorder_.sizes[0], std::make_pair(400, 200));
  EXPECT_EQ(wintest::ClientSize(Child()).cx, 400);
}

TEST_F(Win32EditorDelegateTest, ClosingTheEditorEndsAnOpenTextEntryWithItsTextBeforeTheControlsGo) {
  std::vector<std::string> entered;
  bool editorWhole = false;
  plugin_.editorLayout = [&](IGraphics& editor) {
    editor.AddEditorControl(std::make_unique<EntryControl>(IRECT{0, 0, 100, 20}, entered, editorWhole));
  };
  IGraphics* editor = plugin_.OpenEditor(host_.Handle());
  ASSERT_NE(editor, nullptr);
  editor->OpenTextEntry(*editor->ControlAt(0), {0, 0, 100, 20}, TextStyle{}, "Old");
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Child(); }));
  SendMessageW(Child(), WM_CHAR, L'N', 0);
  plugin_.CloseEditor();
  EXPECT_EQ(entered, std::vector<std::string>{"N"});
  EXPECT_TRUE(editorWhole);
  EXPECT_EQ(GetFocus(), host_.Handle()) << "the focus goes back to the host";
}

TEST_F(Win32EditorDelegateTest, OpeningAndClosingFiftyTimesLeavesNoGdiOrUserObjects) {
  // The first opening makes what stays for the process (the window class, GDI+ and the font collections).
  ASSERT_NE(plugin_.OpenEditor(host_.Handle()), nullptr);
  PumpFor(60);
  plugin_.CloseEditor();
  PumpFor(20);
  const wintest::GuiObjects before = wintest::CountGuiObjects();
  ASSERT_GT(before.gdi, 0);
  for (int cycle = 0; cycle < 50; ++cycle) {
    ASSERT_NE(plugin_.OpenEditor(host_.Handle()), nullptr);
    PumpFor(20);  // a frame drawn and painted
    plugin_.CloseEditor();
  }
  PumpFor(20);
  const wintest::GuiObjects after = wintest::CountGuiObjects();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

}  // namespace
}  // namespace platform
