// The plug-in base's side of the editor seam with a real window: opening into a host's parent window, the size
// remembered across a close, the size grip asking the host, the configured size limits, and the host's idle
// calls pumping the window and ticking the idle timer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/windows/EditorWindow.h"
#include "tests/platform/windows/SizedEditorPlugin.h"

// X11 last: its macros (None, Bool, Status) would clash with names above.
#include "tests/platform/windows/TestDisplay.h"

namespace platform {
namespace {

class EditorDelegateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(xtest::UseFixtureDisplay(why)) << why;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 800, 400, 0, 0, 0);
    XMapWindow(display_, parent_);
    XSync(display_, False);
    plugin_.SetEditorHost(&host_);
  }
  void TearDown() override {
    plugin_.CloseEditor();
    if (display_ != nullptr) {
      XDestroyWindow(display_, parent_);
      XCloseDisplay(display_);
    }
    EXPECT_EQ(errors_.Count(), 0);
  }

  void* Parent() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_)); }

  // The editor's window as the server has it: its parent and size.
  struct Seen {
    ::Window parent = 0;
    unsigned width = 0;
    unsigned height = 0;
  };
  Seen SeenWindow() {
    Seen seen;
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(plugin_.EditorWindow()->NativeHandle()));
    XSync(display_, False);
    ::Window root = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, window, &root, &seen.parent, &children, &count);
    if (children != nullptr) XFree(children);
    int x = 0;
    int y = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display_, window, &root, &x, &y, &seen.width, &seen.height, &border, &depth);
    return seen;
  }

  xtest::ErrorCounter errors_;
  Display* display_ = nullptr;
  ::Window parent_ = 0;
  SizedPlugin plugin_;
  RecordingHost host_;
};

TEST_F(EditorDelegateWindowTest, OpensInTheParentAtTheEditorsSizeAndClosesItsWindow) {
  plugin_.openScale = 1.5f;
  int width = 0;
  int height = 0;
  plugin_.EditorPixelSize(width, height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 150);
  ASSERT_NE(plugin_.OpenEditor(Parent()), nullptr);
  ASSERT_NE(plugin_.EditorWindow(), nullptr);
  const Seen seen = SeenWindow();
  EXPECT_EQ(seen.parent, parent_);
  EXPECT_EQ(seen.width, 300u);
  EXPECT_EQ(seen.height, 150u);
  plugin_.CloseEditor();
  EXPECT_EQ(plugin_.EditorWindow(), nullptr);
  XSync(display_, False);
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display_, parent_, &root, &parent, &children, &count);
  if (children != nullptr) XFree(children);
  EXPECT_EQ(count, 0u) << "the editor's window outlived the editor";
}

TEST_F(EditorDelegateWindowTest, AParentThatIsNoWindowOpensNoEditor) {
  EXPECT_EQ(plugin_.OpenEditor(reinterpret_cast<void*>(std::uintptr_t{0x3ffffff})), nullptr);
  EXPECT_EQ(plugin_.Editor(), nullptr);
  EXPECT_NE(plugin_.OpenEditor(Parent()), nullptr);  // and a real one still does
}

TEST_F(EditorDelegateWindowTest, TheSizeGripAsksTheHostAndTheWindowFollowsWithinTheLimits) {
  IGraphics* editor = plugin_.OpenEditor(Parent());
  ASSERT_NE(editor, nullptr);
  EXPECT_FLOAT_EQ(editor->MinScale(), 1.0f);  // 200 x 100 at least
  EXPECT_FLOAT_EQ(editor->MaxScale(), 3.0f);  // 600 x 300 at most
  editor->ResizeEditorAndHostWindow(200, 100, 1.25f);
  ASSERT_EQ(host_.sizes.size(), 1u);
  EXPECT_EQ(host_.sizes[0], std::make_pair(250, 125));
  EXPECT_EQ(SeenWindow().width, 250u);
  EXPECT_EQ(SeenWindow().height, 125u);
  int width = 0;
  int height = 0;
  plugin_.EditorPixelSize(width, height);
  EXPECT_EQ(width, 250);

  // Closed and opened again: the size comes back, whatever scale the factory makes.
  plugin_.CloseEditor();
  plugin_.EditorPixelSize(width, height);
  EXPECT_EQ(width, 250);
  EXPECT_EQ(height, 125);
  ASSERT_NE(plugin_.OpenEditor(Parent()), nullptr);
  EXPECT_EQ(SeenWindow().width, 250u);
  EXPECT_EQ(plugin_.Editor()->DrawScale(), 1.25f);
}

// The host hands the editor a size (VST3 onSize): the window takes it within the configured limits, 200 x 100 to
// 600 x 300, before anything is made for it; and the size the host is told is within them too.
TEST_F(EditorDelegateWindowTest, SizesTheHostHandsOverAreKeptWithinTheConfiguredLimits) {
  ASSERT_NE(plugin_.OpenEditor(Parent()), nullptr);
  plugin_.SetEditorPixelSize(40000, 40000);
  EXPECT_EQ(SeenWindow().width, 600u);
  EXPECT_EQ(SeenWindow().height, 300u);
  plugin_.SetEditorPixelSize(20, 10);
  EXPECT_EQ(SeenWindow().width, 200u);
  EXPECT_EQ(SeenWindow().height, 100u);
  plugin_.SetEditorPixelSize(0, -5);
  EXPECT_EQ(SeenWindow().width, 200u);
  EXPECT_EQ(SeenWindow().height, 100u);
  plugin_.EditorIdle();

  // A factory scale beyond the limits: the size reported before opening (VST3 getSize, checkSizeConstraint) is
  // kept as an open editor's is.
  SizedPlugin fresh;
  fresh.openScale = 5.0f;
  int width = 0;
  int height = 0;
  fresh.EditorPixelSize(width, height);
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 300);
  ASSERT_NE(fresh.OpenEditor(Parent()), nullptr);
  fresh.EditorPixelSize(width, height);
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 300);
  fresh.CloseEditor();
}

TEST_F(EditorDelegateWindowTest, AResizeWithoutTheHostReachesItAtTheNextIdleCall) {
  IGraphics* editor = plugin_.OpenEditor(Parent());
  ASSERT_NE(editor, nullptr);
  editor->ResizeEditor(200, 100, 2.0f);
  EXPECT_TRUE(host_.sizes.empty());
  plugin_.EditorIdle();
  ASSERT_EQ(host_.sizes.size(), 1u);
  EXPECT_EQ(host_.sizes[0], std::make_pair(400, 200));
  EXPECT_EQ(SeenWindow().width, 400u);
}

TEST_F(EditorDelegateWindowTest, TheHostsIdleCallsTickTheIdleTimerWhileTheEditorIsOpen) {
  ASSERT_NE(plugin_.OpenEditor(Parent()), nullptr);
  plugin_.EditorIdle();
  EXPECT_EQ(plugin_.ticks, 1);
}

TEST_F(EditorDelegateWindowTest, EditsReachTheEditorHost) {
  ASSERT_NE(plugin_.OpenEditor(Parent()), nullptr);
  plugin_.SetParameterValueFromUI(0, 5.0);
  ASSERT_EQ(host_.edits.size(), 3u);
  EXPECT_EQ(host_.edits[0].step, ParamEditStep::Begin);
  EXPECT_EQ(host_.edits[1].step, ParamEditStep::Set);
  EXPECT_DOUBLE_EQ(host_.edits[1].normalized, 0.75);
  EXPECT_EQ(host_.edits[2].step, ParamEditStep::End);
}

TEST_F(EditorDelegateWindowTest, ClosingTheEditorEndsAnOpenTextEntryWithItsTextBeforeTheControlsGo) {
  std::vector<std::string> entered;
  bool editorWhole = false;
  plugin_.editorLayout = [&](IGraphics& editor) {
    editor.AddEditorControl(std::make_unique<EntryControl>(IRECT{0, 0, 100, 20}, entered, editorWhole));
  };
  IGraphics* editor = plugin_.OpenEditor(Parent());
  ASSERT_NE(editor, nullptr);
  editor->OpenTextEntry(*editor->ControlAt(0), {0, 0, 100, 20}, TextStyle{}, "Old");
  plugin_.EditorIdle();
  IKeyPress key;
  key.vk = 'N';
  key.utf8 = "N";
  editor->OnKeyDown(10, 10, key);
  plugin_.CloseEditor();
  EXPECT_EQ(entered, std::vector<std::string>{"N"});
  EXPECT_TRUE(editorWhole);

  // Escape still ends it without its text: closing afterwards hands over nothing.
  entered.clear();
  editor = plugin_.OpenEditor(Parent());
  ASSERT_NE(editor, nullptr);
  editor->OpenTextEntry(*editor->ControlAt(0), {0, 0, 100, 20}, TextStyle{}, "Old");
  key.vk = kVK_ESCAPE;
  key.utf8.clear();
  editor->OnKeyDown(10, 10, key);
  plugin_.CloseEditor();
  EXPECT_TRUE(entered.empty());
}

}  // namespace
}  // namespace platform
