// The VST2 deliverable loaded as a host loads it, its editor opened with effEditOpen into a window of the host's
// and then opened again, while it is open, into another window: the editor moves there, whether the host has
// kept the first window or destroyed it already, and the answer tells the host whether an editor is open now.
// Linux: X windows on the Xvfb fixture's display; Windows: the host's windows under wine on that display.

#include <gtest/gtest.h>

#ifdef _WIN32
#include "tests/platform/windows/Win32TestSupport.h"
#endif

// (after windows.h)
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/formats/vst2/Vst2Abi.h"
#include "tools/hosts/Vst2Host.h"

#ifndef _WIN32
// X11 last: its macros (None, Bool, Status) would clash with names above.
#include <X11/Xutil.h>

#include "tests/platform/windows/TestDisplay.h"
#endif

namespace {

using namespace platform::vst2;

// The host's top-level windows, each the editor's size, and what the plug-in has put inside them.
class HostWindows {
 public:
#ifdef _WIN32
  bool Ready(std::string&) { return true; }
  std::uintptr_t Make(int row) {
    windows_.push_back(std::make_unique<wintest::HostWindow>(0, 20 + 520 * row, 899, 500));
    return reinterpret_cast<std::uintptr_t>(windows_.back()->Handle());
  }
  void Destroy(std::uintptr_t window) {
    std::erase_if(windows_, [&](const auto& made) { return reinterpret_cast<std::uintptr_t>(made->Handle()) == window; });
    wintest::PumpFor(20);
  }
  std::vector<std::uintptr_t> Children(std::uintptr_t window) {
    std::vector<std::uintptr_t> children;
    for (HWND child = GetWindow(reinterpret_cast<HWND>(window), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      children.push_back(reinterpret_cast<std::uintptr_t>(child));
    }
    return children;
  }
  // Shown, and drawn: the middle of its upper half is not the black of a window never drawn.
  bool ShowsDrawnPicture(std::uintptr_t child) {
    const HWND window = reinterpret_cast<HWND>(child);
    if (!IsWindowVisible(window)) return false;
    const wintest::Capture shown(window);
    return shown.width > 0 && shown.At(shown.width / 2, shown.height / 4) != 0;
  }
  void Pump() { wintest::PumpFor(10); }

 private:
  std::vector<std::unique_ptr<wintest::HostWindow>> windows_;
#else
  ~HostWindows() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Ready(std::string& why) {
    if (!xtest::UseFixtureDisplay(why)) return false;
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) why = "cannot connect to the fixture's display";
    return display_ != nullptr;
  }
  std::uintptr_t Make(int row) {
    const ::Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 20 + 520 * row, 899, 500, 0,
                                                0, 0);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }
  void Destroy(std::uintptr_t window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
  }
  std::vector<std::uintptr_t> Children(std::uintptr_t window) {
    XSync(display_, False);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<std::uintptr_t> found;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return found;
    found.assign(children, children + count);
    if (children != nullptr) XFree(children);
    return found;
  }
  bool ShowsDrawnPicture(std::uintptr_t child) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, child, &attributes) == 0 || attributes.map_state != IsViewable) return false;
    XImage* image =
        XGetImage(display_, child, attributes.width / 2, attributes.height / 4, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const bool drawn = (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return drawn;
  }
  void Pump() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

 private:
  Display* display_ = nullptr;
#endif
};

class Vst2EditorParentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(windows_.Ready(why)) << why;
    module_ = hosts::Vst2Module::Load(OXLEN_VST2_PATH, why);
    ASSERT_NE(module_, nullptr) << why;
    plugin_ = hosts::Vst2Instance::Create(*module_);
    ASSERT_NE(plugin_, nullptr);
  }
  void TearDown() override { plugin_.reset(); }

  std::intptr_t EditOpen(std::uintptr_t parent) {
    return plugin_->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
  }
  // The host's loop for a while: its window system's messages and effEditIdle.
  void Idle(int turns = 30) {
    for (int turn = 0; turn < turns; ++turn) {
      windows_.Pump();
      plugin_->Dispatch(effEditIdle);
    }
  }
  // The one window the plug-in has put into the host's window, shown and drawn.
  void ExpectEditorIn(std::uintptr_t parent, const char* where) {
    const std::vector<std::uintptr_t> children = windows_.Children(parent);
    ASSERT_EQ(children.size(), 1u) << where;
    EXPECT_TRUE(windows_.ShowsDrawnPicture(children[0])) << where;
  }

  HostWindows windows_;
  std::unique_ptr<hosts::Vst2Module> module_;
  std::unique_ptr<hosts::Vst2Instance> plugin_;
};

TEST_F(Vst2EditorParentTest, OpeningAgainMovesTheEditorIntoTheNewWindow) {
  struct Case {
    const char* name;
    bool firstDestroyed;  // by the host, before it opens the editor again
  };
  for (const Case& c : {Case{"first window kept", false}, Case{"first window destroyed", true}}) {
    SCOPED_TRACE(c.name);
#ifndef _WIN32
    xtest::ErrorCounter errors;
#endif
    const std::uintptr_t first = windows_.Make(0);
    const std::uintptr_t second = windows_.Make(1);
    ASSERT_EQ(EditOpen(first), 1);
    Idle();
    ExpectEditorIn(first, "first");
    if (c.firstDestroyed) windows_.Destroy(first);

    EXPECT_EQ(EditOpen(second), 1);
    Idle();
    ExpectEditorIn(second, "second");
    if (!c.firstDestroyed) {
      EXPECT_TRUE(windows_.Children(first).empty()) << "the editor left the first window";
    }

    plugin_->Dispatch(effEditClose);
    EXPECT_TRUE(windows_.Children(second).empty());
#ifndef _WIN32
    EXPECT_EQ(errors.Count(), 0) << "X error " << static_cast<int>(errors.LastCode());
#endif
    windows_.Destroy(second);
    if (!c.firstDestroyed) windows_.Destroy(first);
  }
}

// A window that is gone takes no editor: the one open is closed, and the answer says none is open.
TEST_F(Vst2EditorParentTest, OpeningAgainIntoAWindowThatIsGoneLeavesNoEditorAndSaysSo) {
  const std::uintptr_t first = windows_.Make(0);
  const std::uintptr_t gone = windows_.Make(1);
  windows_.Destroy(gone);
  ASSERT_EQ(EditOpen(first), 1);
  Idle();
  EXPECT_EQ(EditOpen(gone), 0);
  Idle(3);
  EXPECT_TRUE(windows_.Children(first).empty());
  // The host may open it again where it can be shown.
  ASSERT_EQ(EditOpen(first), 1);
  Idle();
  ExpectEditorIn(first, "first");
  plugin_->Dispatch(effEditClose);
  windows_.Destroy(first);
}

}  // namespace
