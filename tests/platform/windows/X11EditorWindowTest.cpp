// The editor's X11 window, driven as a host drives it: a parent window of the test's own connection, events
// sent to the editor's window as the server would deliver them, and the window pumped from the test's thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/controls/IVectorControls.h"
#include "platform/graphics/windows/EditorWindow.h"
// X11 last: its macros (None, Bool, Status) would clash with names above.
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include "tests/platform/windows/TestDisplay.h"

namespace platform {
namespace {

// A control that fills its bounds with one colour and records what reaches it.
class PaintControl : public IControl {
 public:
  struct Event {
    std::string kind;
    float x = 0.0f;
    float y = 0.0f;
    float extra = 0.0f;  // drag: dx; wheel: delta
  };

  PaintControl(const IRECT& bounds, const IColor& color) : IControl(bounds), color_(color) {}

  void DrawControl(IDrawContext& context) override {
    ++draws;
    context.FillRect(color_, Bounds());
  }
  void OnPointerDown(float x, float y, const IMouseMod& mod) override {
    events.push_back({mod.right ? "right-down" : "down", x, y});
  }
  void OnPointerUp(float x, float y, const IMouseMod&) override { events.push_back({"up", x, y}); }
  void OnPointerDrag(float x, float y, float dx, float, const IMouseMod&) override {
    events.push_back({"drag", x, y, dx});
  }
  void OnPointerDblClick(float x, float y, const IMouseMod&) override { events.push_back({"double", x, y}); }
  void OnPointerWheel(float x, float y, const IMouseMod&, float delta) override {
    events.push_back({"wheel", x, y, delta});
  }
  void OnTextEntered(std::string_view text, int) override { entered.emplace_back(text); }

  int draws = 0;
  std::vector<Event> events;
  std::vector<std::string> entered;

 private:
  IColor color_;
};

constexpr IColor kRed{255, 255, 0, 0};
constexpr IColor kBlue{255, 0, 0, 255};

class X11EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(xtest::UseFixtureDisplay(why)) << why;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "cannot connect to " << getenv("DISPLAY");
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1400, 800, 0, 0, 0);
    XSelectInput(display_, parent_, KeyPressMask | KeyReleaseMask | SubstructureNotifyMask);
    XMapWindow(display_, parent_);
    XSync(display_, False);
  }

  void TearDown() override {
    window_.reset();
    if (display_ != nullptr) {
      if (parent_ != None) XDestroyWindow(display_, parent_);
      XCloseDisplay(display_);
    }
    EXPECT_EQ(errors_.Count(), 0) << "last X error code " << static_cast<int>(errors_.LastCode());
  }

  void Open(EditorKeys keys = EditorKeys::FromWindow) {
    window_ = IEditorWindow::Open(reinterpret_cast<void*>(parent_), editor_, keys);
    ASSERT_NE(window_, nullptr);
    child_ = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(window_->NativeHandle()));
    WaitUntilViewable();
  }

  void WaitUntilViewable() {
    for (int attempt = 0; attempt < 200; ++attempt) {
      window_->Pump();
      XWindowAttributes attributes{};
      XSync(display_, False);
      if (XGetWindowAttributes(display_, child_, &attributes) != 0 && attributes.map_state == IsViewable) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "the editor's window never became viewable";
  }

  // Pumps after a frame's time has passed, so that the pump runs a frame, and waits for the server to have
  // handled what the window sent.
  void PumpFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(18));
    window_->Pump();
    XSync(display_, False);
  }

  // Sends an event to the editor's window as the server delivers one.
  void Send(XEvent event, long mask) {
    event.xany.window = child_;
    XSendEvent(display_, child_, False, mask, &event);
    XSync(display_, False);
  }
  // Sends it, then lets the window handle it.
  void Deliver(XEvent event, long mask) {
    Send(event, mask);
    window_->Pump();
  }

  static XEvent ButtonEvent(int type, unsigned button, int x, int y, Time time, unsigned state = 0) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.button = button;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.time = time;
    event.xbutton.state = state;
    event.xbutton.same_screen = True;
    return event;
  }

  void Button(int type, unsigned button, int x, int y, Time time, unsigned state = 0) {
    Deliver(ButtonEvent(type, button, x, y, time, state), type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
  }

  void Motion(int x, int y, unsigned state) {
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.state = state;
    event.xmotion.same_screen = True;
    Deliver(event, PointerMotionMask);
  }

  void Key(KeySym symbol, bool down = true) {
    XEvent event{};
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.keycode = XKeysymToKeycode(display_, symbol);
    event.xkey.root = DefaultRootWindow(display_);
    event.xkey.same_screen = True;
    Deliver(event, down ? KeyPressMask : KeyReleaseMask);
  }

  // The colour of one device pixel of the editor's window, as 0xRRGGBB.
  unsigned long PixelAt(int x, int y) {
    XImage* image = XGetImage(display_, child_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  PaintControl* Add(const IRECT& bounds, const IColor& color) {
    return static_cast<PaintControl*>(editor_.AddEditorControl(std::make_unique<PaintControl>(bounds, color)));
  }

  xtest::ErrorCounter errors_;
  Display* display_ = nullptr;
  ::Window parent_ = None;
  ::Window child_ = None;
  IGraphics editor_{200, 100, 1.5f};
  std::unique_ptr<IEditorWindow> window_;
};

TEST_F(X11EditorWindowTest, OpensAsAChildOfTheHostsWindowAtTheEditorsPixelSize) {
  struct Case {
    int width;
    int height;
    float scale;
    unsigned pixelWidth;
    unsigned pixelHeight;
  };
  for (const Case& c :
       {Case{899, 500, 1.0f, 899, 500}, Case{899, 500, 1.5f, 1349, 750}, Case{200, 100, 0.75f, 150, 75}}) {
    editor_.ResizeEditor(c.width, c.height, c.scale);
    Open();
    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display_, child_, &root, &parent, &children, &count), 0);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parent, parent_);
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    ASSERT_NE(XGetGeometry(display_, child_, &root, &x, &y, &width, &height, &border, &depth), 0);
    EXPECT_EQ(width, c.pixelWidth) << c.scale;
    EXPECT_EQ(height, c.pixelHeight) << c.scale;
    EXPECT_EQ(window_->PixelWidth(), static_cast<int>(c.pixelWidth));
    window_.reset();
  }
}

TEST_F(X11EditorWindowTest, DrawsTheEditorAtItsScale) {
  Add({10, 10, 20, 20}, kRed);
  Open();
  PumpFrame();
  // Scale 1.5: layout (10, 10)-(20, 20) covers device pixels 15 to 29.
  EXPECT_EQ(PixelAt(15, 15), 0xFF0000u);
  EXPECT_EQ(PixelAt(29, 29), 0xFF0000u);
  EXPECT_EQ(PixelAt(31, 31), 0x000000u);
  EXPECT_EQ(PixelAt(13, 20), 0x000000u);
}

TEST_F(X11EditorWindowTest, DrawsOnlyWhatChanged) {
  PaintControl* left = Add({0, 0, 50, 50}, kRed);
  PaintControl* right = Add({100, 0, 150, 50}, kBlue);
  Open();
  PumpFrame();
  ASSERT_EQ(left->draws, 1);
  ASSERT_EQ(right->draws, 1);

  PumpFrame();  // nothing changed
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 1);

  right->SetDirty(true);
  PumpFrame();
  EXPECT_EQ(left->draws, 1);
  EXPECT_EQ(right->draws, 2);
  EXPECT_EQ(PixelAt(160, 10), 0x0000FFu);
}

TEST_F(X11EditorWindowTest, AnExposedWindowIsCopiedNotDrawnAgain) {
  PaintControl* control = Add({0, 0, 50, 50}, kRed);
  Open();
  PumpFrame();
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.width = 300;
  expose.xexpose.height = 150;
  Deliver(expose, ExposureMask);
  PumpFrame();
  EXPECT_EQ(control->draws, 1);
  EXPECT_EQ(PixelAt(10, 10), 0xFF0000u);
}

TEST_F(X11EditorWindowTest, PointerInputArrivesInLayoutUnits) {
  PaintControl* control = Add({0, 0, 100, 100}, kRed);
  Open();
  Button(ButtonPress, Button1, 30, 45, 1000);
  Motion(60, 45, Button1Mask);
  Button(ButtonRelease, Button1, 60, 45, 1100, Button1Mask);
  Button(ButtonPress, Button3, 15, 15, 5000);
  Button(ButtonRelease, Button3, 15, 15, 5050, Button3Mask);
  ASSERT_EQ(control->events.size(), 5u);
  EXPECT_EQ(control->events[0].kind, "down");
  EXPECT_FLOAT_EQ(control->events[0].x, 20.0f);
  EXPECT_FLOAT_EQ(control->events[0].y, 30.0f);
  EXPECT_EQ(control->events[1].kind, "drag");
  EXPECT_FLOAT_EQ(control->events[1].x, 40.0f);
  EXPECT_FLOAT_EQ(control->events[1].extra, 20.0f);
  EXPECT_EQ(control->events[2].kind, "up");
  EXPECT_EQ(control->events[3].kind, "right-down");
  EXPECT_EQ(control->events[4].kind, "up");
}

// A host that watches the connection itself (VST3's run loop) pumps from its timer without a look at it, and
// with one when the connection turns readable.
TEST_F(X11EditorWindowTest, APumpThatLooksOnlyAtEventsReadAlreadyLeavesTheConnectionToTheNextLook) {
  PaintControl* control = Add({0, 0, 100, 100}, kRed);
  Open();
  Send(ButtonEvent(ButtonPress, Button1, 30, 45, 1000), ButtonPressMask);
  window_->Pump(EventLook::AlreadyRead);
  EXPECT_TRUE(control->events.empty());
  window_->Pump(EventLook::Connection);
  ASSERT_EQ(control->events.size(), 1u);
  EXPECT_EQ(control->events[0].kind, "down");
  // What a frame's round trip read on the way is handled by the next pump of either kind.
  Send(ButtonEvent(ButtonRelease, Button1, 30, 45, 1100, Button1Mask), ButtonReleaseMask);
  control->SetDirty(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(18));
  window_->Pump(EventLook::AlreadyRead);  // a frame that changed pixels, and its round trip
  window_->Pump(EventLook::AlreadyRead);
  ASSERT_EQ(control->events.size(), 2u);
  EXPECT_EQ(control->events[1].kind, "up");
}

TEST_F(X11EditorWindowTest, WheelNotchesArriveAsSteps) {
  PaintControl* control = Add({0, 0, 100, 100}, kRed);
  Open();
  Button(ButtonPress, Button4, 30, 30, 10);
  Button(ButtonPress, Button5, 30, 30, 20);
  ASSERT_EQ(control->events.size(), 2u);
  EXPECT_EQ(control->events[0].kind, "wheel");
  EXPECT_FLOAT_EQ(control->events[0].extra, 1.0f);
  EXPECT_FLOAT_EQ(control->events[1].extra, -1.0f);
}

TEST_F(X11EditorWindowTest, ADoubleClickIsTwoPressesCloseInTimeAndPlace) {
  struct Case {
    const char* what;
    unsigned secondButton;
    Time gap;
    int moved;
    const char* secondPress;
  };
  const Case cases[] = {
      {"quick, in place", Button1, 250, 0, "double"},
      {"quick, a little apart", Button1, 250, 4, "double"},
      {"too slow", Button1, 450, 0, "down"},
      {"too far apart", Button1, 100, 9, "down"},
      {"another button", Button3, 100, 0, "right-down"},
  };
  PaintControl* control = Add({0, 0, 200, 100}, kRed);
  Open();
  Time time = 10000;
  for (const Case& c : cases) {
    control->events.clear();
    time += 5000;
    Button(ButtonPress, Button1, 50, 50, time);
    Button(ButtonRelease, Button1, 50, 50, time + 50, Button1Mask);
    Button(ButtonPress, c.secondButton, 50 + c.moved, 50, time + c.gap);
    Button(ButtonRelease, c.secondButton, 50 + c.moved, 50, time + c.gap + 50,
           c.secondButton == Button1 ? Button1Mask : Button3Mask);
    ASSERT_EQ(control->events.size(), 4u) << c.what;
    EXPECT_EQ(control->events[2].kind, c.secondPress) << c.what;
  }
  // A third quick press is a new first press.
  control->events.clear();
  time += 5000;
  for (int press = 0; press < 3; ++press) {
    Button(ButtonPress, Button1, 50, 50, time + press * 100);
    Button(ButtonRelease, Button1, 50, 50, time + press * 100 + 20, Button1Mask);
  }
  ASSERT_EQ(control->events.size(), 6u);
  EXPECT_EQ(control->events[0].kind, "down");
  EXPECT_EQ(control->events[2].kind, "double");
  EXPECT_EQ(control->events[4].kind, "down");
}

TEST_F(X11EditorWindowTest, KeysTheEditorUsesStayAndOthersGoOnToTheHost) {
  std::vector<IKeyPress> keys;
  editor_.keyHandler = [&](float, float, const IKeyPress& key) {
    keys.push_back(key);
    return key.vk == 'A';
  };
  Open();
  Key(XK_a);
  Key(XK_a, false);
  Key(XK_Left);
  Key(XK_Left, false);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].vk, 'A');
  EXPECT_EQ(keys[0].utf8, "a");
  EXPECT_EQ(keys[1].vk, kVK_LEFT);

  // The host's window received the unused key, down and up, and nothing of the used one.
  std::vector<std::pair<int, KeySym>> atHost;
  XSync(display_, False);
  XEvent event;
  while (XCheckWindowEvent(display_, parent_, KeyPressMask | KeyReleaseMask, &event)) {
    atHost.emplace_back(event.type, XLookupKeysym(&event.xkey, 0));
  }
  ASSERT_EQ(atHost.size(), 2u);
  EXPECT_EQ(atHost[0], std::make_pair(static_cast<int>(KeyPress), static_cast<KeySym>(XK_Left)));
  EXPECT_EQ(atHost[1], std::make_pair(static_cast<int>(KeyRelease), static_cast<KeySym>(XK_Left)));
}

TEST_F(X11EditorWindowTest, WithKeysFromTheHostTheWindowReadsNoneOfItsOwn) {
  std::vector<IKeyPress> keys;
  editor_.keyHandler = [&](float, float, const IKeyPress& key) {
    keys.push_back(key);
    return true;
  };
  Open(EditorKeys::FromHost);
  Key(XK_a);
  EXPECT_TRUE(keys.empty());
  IKeyPress host;
  host.vk = 'B';
  host.utf8 = "b";
  EXPECT_TRUE(window_->OnHostKey(host));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].utf8, "b");
}

TEST_F(X11EditorWindowTest, TheTextEntryHoldsTheKeyboardFocusWhileOpen) {
  for (const EditorKeys keys : {EditorKeys::FromWindow, EditorKeys::FromHost}) {
    PaintControl* control = Add({0, 0, 100, 50}, kRed);
    Open(keys);
    XSetInputFocus(display_, parent_, RevertToParent, CurrentTime);
    XSync(display_, False);

    editor_.OpenTextEntry(*control, {0, 0, 100, 20}, TextStyle{}, "12");
    window_->Pump();
    XSync(display_, False);
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    EXPECT_EQ(focus, child_);

    // Typed keys reach the entry from the window system, whichever way keys come otherwise; Escape closes it.
    Key(XK_Escape);
    EXPECT_FALSE(editor_.TextEntryOpen());
    window_->Pump();
    XSync(display_, False);
    XGetInputFocus(display_, &focus, &revert);
    EXPECT_EQ(focus, parent_);
    window_.reset();
    editor_.RemoveControl(control);
  }
}

// The focus taken for the text entry going elsewhere ends the entry with its text, as a click elsewhere in the
// editor does; the focus stays where it went. A keyboard grab only borrows the keys: the entry stays open and
// takes the keys again when the grab ends. Escape still ends it without its text.
TEST_F(X11EditorWindowTest, TheTextEntryEndsWithItsTextWhenTheFocusGoesToAnotherWindow) {
  const ::Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(display_, other);
  struct Case {
    const char* what;
    std::function<void()> away;  // what the user does while the entry holds the focus
    ::Window focusAfter;         // where the focus is afterwards; None: on the editor's window still
    std::vector<std::string> entered;
  };
  const Case cases[] = {
      {"focus to the host's window",
       [&] { XSetInputFocus(display_, parent_, RevertToParent, CurrentTime); },
       parent_,
       {"7"}},
      {"focus to another top-level window",
       [&] { XSetInputFocus(display_, other, RevertToParent, CurrentTime); },
       other,
       {"7"}},
      {"the keyboard grabbed and let go",
       [&] {
         ASSERT_EQ(XGrabKeyboard(display_, parent_, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
         XSync(display_, False);
         window_->Pump();
         XUngrabKeyboard(display_, CurrentTime);
       },
       None,
       {}},
      {"Escape, then the focus elsewhere",
       [&] {
         Key(XK_Escape);
         XSetInputFocus(display_, other, RevertToParent, CurrentTime);
       },
       other,
       {}},
  };
  PaintControl* control = Add({0, 0, 100, 50}, kRed);
  Open(EditorKeys::FromHost);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->entered.clear();
    XSetInputFocus(display_, parent_, RevertToParent, CurrentTime);
    XSync(display_, False);  // before the window takes the focus
    editor_.OpenTextEntry(*control, {0, 0, 100, 20}, TextStyle{}, "12");
    window_->Pump();
    XSync(display_, False);
    Key(XK_7);  // replaces the selected text
    c.away();
    XSync(display_, False);
    window_->Pump();
    XSync(display_, False);
    EXPECT_EQ(control->entered, c.entered);
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    EXPECT_EQ(focus, c.focusAfter == None ? child_ : c.focusAfter);
    EXPECT_EQ(editor_.TextEntryOpen(), c.focusAfter == None);
    if (editor_.TextEntryOpen()) {
      Key(XK_8);
      Key(XK_Return);
      EXPECT_EQ(control->entered, std::vector<std::string>{"78"}) << "the keys came back to the entry";
    }
  }
  XDestroyWindow(display_, other);
}

TEST_F(X11EditorWindowTest, TheHostResizingTheWindowIsFollowed) {
  Add({0, 0, 200, 100}, kRed);
  Open();
  window_->SetPixelSize(240, 130);
  XSync(display_, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, child_, &attributes);
  EXPECT_EQ(attributes.width, 240);
  EXPECT_EQ(attributes.height, 130);

  XResizeWindow(display_, child_, 320, 160);
  XSync(display_, False);
  PumpFrame();
  EXPECT_EQ(window_->PixelWidth(), 320);
  EXPECT_EQ(window_->PixelHeight(), 160);
  EXPECT_EQ(PixelAt(299, 149), 0xFF0000u);  // the whole editor drawn again at its scale, 300 x 150
  EXPECT_EQ(PixelAt(310, 155), 0x000000u);
}

// Whatever size the host gives the window, the editor's image behind it stays within the editor's limits (200 x 100
// at draw scales 0.5 to 4: from 100 x 50 to 800 x 400 pixels), and the editor is still drawn.
TEST_F(X11EditorWindowTest, SizesTheHostGivesAreKeptWithinTheEditorsLimits) {
  Add({0, 0, 200, 100}, kRed);
  Open();
  PumpFrame();
  struct Case {
    const char* what;
    unsigned width;
    unsigned height;
    int keptWidth;
    int keptHeight;
  };
  const Case cases[] = {
      {"wider than any image can be", 40000, 160, 800, 160},
      {"beyond the largest scale", 2000, 1000, 800, 400},
      {"below the smallest scale", 40, 20, 100, 50},
      {"within the limits", 320, 160, 320, 160},
  };
  for (const Case& c : cases) {
    XResizeWindow(display_, child_, c.width, c.height);  // the host's own resize
    XSync(display_, False);
    PumpFrame();
    EXPECT_EQ(window_->PixelWidth(), c.keptWidth) << c.what;
    EXPECT_EQ(window_->PixelHeight(), c.keptHeight) << c.what;
    EXPECT_EQ(PixelAt(10, 10), 0xFF0000u) << c.what;
  }
  // The size the host hands over (VST3 onSize) sizes the window itself, within the same limits.
  window_->SetPixelSize(40000, 40000);
  XSync(display_, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, child_, &attributes);
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 400);
  PumpFrame();
  EXPECT_EQ(PixelAt(299, 149), 0xFF0000u);
  EXPECT_EQ(PixelAt(310, 155), 0x000000u);
}

// With limits that let the window grow beyond what an image can be, the image that failed to be made is neither
// drawn into nor copied to the window: frames are skipped until a size that can be drawn comes.
TEST_F(X11EditorWindowTest, AnImageThatCouldNotBeMadeIsNeverDrawnFrom) {
  editor_.SetScaleLimits(0.5f, 400.0f);
  PaintControl* control = Add({0, 0, 200, 100}, kRed);
  Open();
  PumpFrame();
  ASSERT_EQ(control->draws, 1);

  XResizeWindow(display_, child_, 40000, 160);
  XSync(display_, False);
  PumpFrame();
  EXPECT_EQ(control->draws, 1);
  XEvent expose{};
  expose.xexpose.type = Expose;
  expose.xexpose.width = 300;
  expose.xexpose.height = 150;
  Deliver(expose, ExposureMask);
  control->SetDirty(true);
  PumpFrame();
  EXPECT_EQ(control->draws, 1);

  XResizeWindow(display_, child_, 300, 150);
  XSync(display_, False);
  PumpFrame();
  EXPECT_EQ(control->draws, 2);
  EXPECT_EQ(PixelAt(10, 10), 0xFF0000u);
}

TEST_F(X11EditorWindowTest, TheCursorHidesWhileDraggingAControlWhoseStyleAsks) {
  WidgetStyle hiding = DefaultWidgetStyle();
  hiding.hideCursor = true;
  WidgetStyle showing = hiding;
  showing.hideCursor = false;
  int fixes = 0;
  int fixesError = 0;
  ASSERT_TRUE(XFixesQueryExtension(display_, &fixes, &fixesError));
  const auto cursorIsBlank = [&] {
    XSync(display_, False);
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    bool blank = true;
    for (unsigned long i = 0; cursor != nullptr && i < static_cast<unsigned long>(cursor->width) * cursor->height;
         ++i) {
      blank = blank && (cursor->pixels[i] >> 24) == 0;
    }
    if (cursor != nullptr) XFree(cursor);
    return blank;
  };
  editor_.AddEditorControl(std::make_unique<IVKnobControl>(IRECT{0, 0, 50, 50}, kNoParameter, "", hiding));
  editor_.AddEditorControl(std::make_unique<IVKnobControl>(IRECT{100, 0, 150, 50}, kNoParameter, "", showing));
  Open();
  XWarpPointer(display_, None, child_, 0, 0, 0, 0, 30, 30);
  EXPECT_FALSE(cursorIsBlank());

  Button(ButtonPress, Button1, 30, 30, 100);
  Motion(30, 20, Button1Mask);
  EXPECT_TRUE(cursorIsBlank());
  Button(ButtonRelease, Button1, 30, 20, 200, Button1Mask);
  EXPECT_FALSE(cursorIsBlank());

  XWarpPointer(display_, None, child_, 0, 0, 0, 0, 180, 30);
  Button(ButtonPress, Button1, 180, 30, 1000);
  Motion(180, 20, Button1Mask);
  EXPECT_FALSE(cursorIsBlank());
  Button(ButtonRelease, Button1, 180, 20, 1100, Button1Mask);
}

TEST_F(X11EditorWindowTest, AParentThatIsNoWindowGivesNoWindowAndNoError) {
  EXPECT_EQ(IEditorWindow::Open(reinterpret_cast<void*>(std::uintptr_t{0x3fffff0}), editor_, EditorKeys::FromWindow),
            nullptr);
  EXPECT_EQ(IEditorWindow::Open(nullptr, editor_, EditorKeys::FromWindow), nullptr);
}

TEST_F(X11EditorWindowTest, ClosingAfterTheHostDestroyedItsWindowIsClean) {
  Add({0, 0, 50, 50}, kRed);
  Open();
  PumpFrame();
  XDestroyWindow(display_, parent_);
  parent_ = None;
  XSync(display_, False);
  window_->Pump();
  window_.reset();  // TearDown checks that no X error came
}

TEST_F(X11EditorWindowTest, OpeningAndClosingLeavesNothingBehind) {
  Add({0, 0, 50, 50}, kRed);
  const auto cycle = [&] {
    Open();
    PumpFrame();
    editor_.OpenTextEntry(*editor_.ControlAt(0), {0, 0, 50, 20}, TextStyle{}, "1");
    window_->Pump();
    window_.reset();
    editor_.OnKeyDown(0, 0, IKeyPress{kVK_ESCAPE, "", false, false, false});
  };
  const auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
  };
  cycle();
  XSync(display_, False);
  const xtest::ServerResources before = xtest::CountServerResources(display_);
  const auto filesBefore = openFiles();
  for (int i = 0; i < 100; ++i) cycle();
  XSync(display_, False);
  EXPECT_EQ(xtest::CountServerResources(display_), before);
  EXPECT_EQ(openFiles(), filesBefore);
}

}  // namespace
}  // namespace platform
