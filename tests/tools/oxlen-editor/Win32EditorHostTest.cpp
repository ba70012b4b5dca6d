// Each deliverable's editor on Windows (under wine, on the Xvfb fixture's display), opened through the module's
// own interface by the host side's editor hosts into a host's top-level window, with the pointer moved and
// pressed through the system's input: its size at the plugin scale, a click and a drag as one host gesture each,
// the size grip with the size kept over a close, open and close cycles that leave no GDI or USER objects, and the
// meters moving in an editor opened on a thread other than the one that made the plug-in.

#include <gtest/gtest.h>

#include "tests/platform/windows/Win32TestSupport.h"

// (after windows.h)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ControlTag.h"
#include "core/ParamIndex.h"
#include "tests/tools/oxlen-editor/EditorLayoutQuery.h"
#include "tools/hosts/EditorHost.h"

namespace {

struct Deliverable {
  const char* format;
  const char* path;
};
const Deliverable kDeliverables[] = {
    {"VST2", OXLEN_VST2_PATH}, {"VST3", OXLEN_VST3_BUNDLE}, {"AAX", OXLEN_AAX_MODULE_PATH}};

struct Edit {
  hosts::EditStep step;
  int paramIdx;
  double value;
};

class Win32EditorHostTest : public ::testing::TestWithParam<Deliverable> {
 protected:
  static void SetUpTestSuite() { window_ = new wintest::HostWindow(0, 0, 899, 500); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

  void SetUp() override {
    std::string error;
    host_ = hosts::EditorHost::Load(GetParam().path, error);
    ASSERT_NE(host_, nullptr) << error;
    host_->calls.edit = [this](hosts::EditStep step, int paramIdx, double value) {
      edits_.push_back({step, paramIdx, value});
    };
    host_->calls.resize = [this](int width, int height) {
      resizes_.emplace_back(width, height);
      window_->Resize(width, height);
      return true;
    };
  }
  void TearDown() override {
    if (host_) host_->CloseEditor();
    host_.reset();
  }

  // As a host opens an editor: its window made the editor's size, then the editor opened into it.
  void Open() {
    int width = 0;
    int height = 0;
    ASSERT_TRUE(host_->EditorSize(width, height));
    window_->Resize(width, height);
    ASSERT_TRUE(host_->OpenEditor(reinterpret_cast<std::uintptr_t>(window_->Handle())));
    Pump(60);
  }
  HWND Editor() const { return GetWindow(window_->Handle(), GW_CHILD); }

  // The host's loop: its messages and its idle calls.
  void Pump(int milliseconds) {
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 10) {
      wintest::PumpFor(10);
      host_->Idle();
    }
  }
  void MoveTo(int x, int y) {
    const POINT point = wintest::OnScreen(Editor(), x, y);
    wintest::MoveTo(point.x, point.y);
    Pump(10);
  }
  void Drag(int x1, int y1, int x2, int y2) {
    MoveTo(x1, y1);
    wintest::LeftDown();
    constexpr int kSteps = 6;
    for (int step = 1; step <= kSteps; ++step) MoveTo(x1 + (x2 - x1) * step / kSteps, y1 + (y2 - y1) * step / kSteps);
    wintest::LeftUp();
    Pump(150);  // buttons act when their click splash ends
  }

  // The steps the host heard, in order, for one parameter; any other parameter's edit fails the test.
  std::vector<hosts::EditStep> StepsOf(int paramIdx) const {
    std::vector<hosts::EditStep> steps;
    for (const Edit& edit : edits_) {
      EXPECT_EQ(edit.paramIdx, paramIdx);
      steps.push_back(edit.step);
    }
    return steps;
  }
  static void ExpectOneGesture(const std::vector<hosts::EditStep>& steps) {
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), hosts::EditStep::Begin);
    EXPECT_EQ(steps.back(), hosts::EditStep::End);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), hosts::EditStep::Begin), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), hosts::EditStep::End), 1);
  }

  static inline wintest::HostWindow* window_ = nullptr;
  std::unique_ptr<hosts::EditorHost> host_;
  std::vector<Edit> edits_;
  std::vector<std::pair<int, int>> resizes_;
};

TEST_P(Win32EditorHostTest, OpensAtThePluginScaleAndShowsTheEditor) {
  ASSERT_TRUE(host_->SetParameter(oxlen::PluginScale, 0.5));  // 1.5
  int width = 0;
  int height = 0;
  ASSERT_TRUE(host_->EditorSize(width, height));
  EXPECT_EQ(width, 1349);
  EXPECT_EQ(height, 750);
  Open();
  ASSERT_NE(Editor(), nullptr);
  const SIZE size = wintest::ClientSize(Editor());
  EXPECT_EQ(size.cx, 1349);
  EXPECT_EQ(size.cy, 750);
  // The background fills the window: hardly a pixel of a grid over it is black.
  const wintest::Capture shown(Editor());
  int black = 0;
  int seen = 0;
  for (int y = 10; y < shown.height; y += 37) {
    for (int x = 10; x < shown.width; x += 41, ++seen) black += shown.At(x, y) == 0 ? 1 : 0;
  }
  EXPECT_LT(black * 20, seen) << black << " of " << seen << " pixels black";
}

TEST_P(Win32EditorHostTest, AClickAndADragAreOneHostGestureEach) {
  const platform::IRECT toggle = editor_test::ControlOfParam(oxlen::LBypass);
  const platform::IRECT knob = editor_test::ControlOfParam(oxlen::LThreshold);
  ASSERT_GT(toggle.W(), 10.0f);
  ASSERT_GT(knob.W(), 20.0f);
  ASSERT_TRUE(host_->SetParameter(oxlen::PluginScale, 0.5));
  Open();
  const double bypassBefore = host_->Parameter(oxlen::LBypass);
  Drag(static_cast<int>(toggle.MW() * 1.5f), static_cast<int>(toggle.MH() * 1.5f), static_cast<int>(toggle.MW() * 1.5f),
       static_cast<int>(toggle.MH() * 1.5f));
  ExpectOneGesture(StepsOf(oxlen::LBypass));
  EXPECT_NE(host_->Parameter(oxlen::LBypass), bypassBefore);

  edits_.clear();
  const double thresholdBefore = host_->Parameter(oxlen::LThreshold);
  const int x = static_cast<int>(knob.MW() * 1.5f);
  const int y = static_cast<int>(knob.MH() * 1.5f);
  Drag(x, y, x, y - 60);
  ExpectOneGesture(StepsOf(oxlen::LThreshold));
  ASSERT_FALSE(edits_.empty());
  const double lastSet = edits_[edits_.size() - 2].value;
  EXPECT_NE(host_->Parameter(oxlen::LThreshold), thresholdBefore);
  EXPECT_NEAR(host_->Parameter(oxlen::LThreshold), lastSet, 1e-5);
}

TEST_P(Win32EditorHostTest, TheSizeGripResizesTheHostsWindowAndReopeningKeepsTheSize) {
  ASSERT_TRUE(host_->SetParameter(oxlen::PluginScale, 0.0));
  Open();
  ASSERT_EQ(wintest::ClientSize(Editor()).cx, 899);
  // The grip in the bottom-right corner, dragged 20% outwards; the corner follows the pointer, aspect kept.
  Drag(889, 490, 1067, 588);
  ASSERT_FALSE(resizes_.empty()) << "the plug-in asked for no new size";
  const auto [width, height] = resizes_.back();
  const double scale = height / 500.0;
  EXPECT_GT(scale, 1.1);
  EXPECT_LT(scale, 1.25);
  EXPECT_NEAR(width, 899.0 * scale, 1.0);
  EXPECT_EQ(wintest::ClientSize(Editor()).cx, width);
  EXPECT_EQ(wintest::ClientSize(Editor()).cy, height);

  host_->CloseEditor();
  EXPECT_EQ(GetWindow(window_->Handle(), GW_CHILD), nullptr);
  Open();
  EXPECT_EQ(wintest::ClientSize(Editor()).cx, width);
  EXPECT_EQ(wintest::ClientSize(Editor()).cy, height);
  int reopenedWidth = 0;
  int reopenedHeight = 0;
  ASSERT_TRUE(host_->EditorSize(reopenedWidth, reopenedHeight));
  EXPECT_EQ(reopenedWidth, width);
  EXPECT_EQ(reopenedHeight, height);
}

// A preset name typed into the preset bar's name field is saved when the text entry loses the keyboard focus to
// another window, or when the editor closes with the entry open: the slot's file is there afterwards.
TEST_P(Win32EditorHostTest, ATypedPresetNameIsSavedWhenTheFocusGoesOrTheEditorCloses) {
  struct Case {
    const char* what;
    int slot;
    bool close;  // the editor closes rather than the focus going elsewhere
  };
  const Case cases[] = {{"focus to another window", 7, false}, {"editor closed", 8, true}};
  wintest::HostWindow other(950, 0, 60, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::IRECT item = editor_test::OverwriteMenuItemOfSlot(c.slot);
    ASSERT_FALSE(item.Empty()) << "no menu at the preset bar";
    editor_test::RemoveUserPresetFile(c.slot);  // the deliverables share the program's preset folder
    ASSERT_TRUE(host_->SetParameter(oxlen::PluginScale, 0.0));
    SetFocus(window_->Handle());
    Open();
    const auto click = [&](float x, float y) {
      MoveTo(static_cast<int>(x), static_cast<int>(y));
      wintest::LeftDown();
      wintest::LeftUp();
      Pump(300);  // buttons act when their click splash ends
    };
    click(editor_test::kPresetSaveX, editor_test::kPresetBarY);
    click(editor_test::kPresetNameX, editor_test::kPresetBarY);
    click(item.MW(), item.MH());
    click(editor_test::kPresetNameX, editor_test::kPresetBarY);  // its text entry opens and takes the focus
    ASSERT_EQ(GetFocus(), Editor());
    for (const wchar_t character : std::wstring(L"Drums")) SendMessageW(Editor(), WM_CHAR, character, 0);
    Pump(30);
    EXPECT_EQ(editor_test::UserPresetFileText(c.slot), "nada") << "saved before the entry ended";

    if (c.close) {
      host_->CloseEditor();
    } else {
      SetFocus(other.Handle());
      Pump(100);
    }
    EXPECT_NE(editor_test::UserPresetFileText(c.slot).find("\"PresetName\":\"Drums\""), std::string::npos);
    host_->CloseEditor();
  }
}

TEST_P(Win32EditorHostTest, FiftyOpenAndCloseCyclesLeaveNoGdiOrUserObjects) {
  // The first opening makes what stays for the module's life (window class, GDI+, fonts, pictures).
  Open();
  host_->CloseEditor();
  Pump(20);
  const wintest::GuiObjects before = wintest::CountGuiObjects();
  ASSERT_GT(before.gdi, 0);
  for (int cycle = 0; cycle < 50; ++cycle) {
    Open();  // frames drawn and painted
    host_->CloseEditor();
  }
  Pump(20);
  const wintest::GuiObjects after = wintest::CountGuiObjects();
  EXPECT_EQ(after.gdi, before.gdi);
  EXPECT_EQ(after.user, before.user);
}

// Some hosts make the plug-in on one thread and open its editor on another, each thread with a message loop of
// its own. While a tone plays, the needle meters of that editor move.
TEST_P(Win32EditorHostTest, TheMetersMoveInAnEditorOpenedOffTheCreatingThread) {
  const platform::IRECT meter = editor_test::ControlWithTag(oxlen::LeftNeedleMeter);
  ASSERT_FALSE(meter.Empty()) << "no needle meter in the layout";
  ASSERT_TRUE(host_->SetParameter(oxlen::PluginScale, 0.0));
  // Both thresholds at their deepest, so that the tone pulls the needles far.
  ASSERT_TRUE(host_->SetParameter(oxlen::LThreshold, 1.0));
  ASSERT_TRUE(host_->SetParameter(oxlen::RThreshold, 1.0));
  constexpr double kSampleRate = 48000.0;
  constexpr int kBlock = 256;
  ASSERT_TRUE(host_->StartProcessing(kSampleRate, kBlock));

  std::atomic<bool> playing{false};
  std::atomic<bool> editorDone{false};
  std::atomic<bool> opened{false};
  std::atomic<bool> moved{false};
  // The host's audio thread: a loud 200 Hz tone at the pace of its sample rate, once the editor shows the needles
  // at rest.
  std::thread audio([&] {
    std::vector<float> tone(kBlock);
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    const float* inputs[2] = {tone.data(), tone.data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    while (!playing && !editorDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    for (long long block = 0; !editorDone; ++block) {
      for (int i = 0; i < kBlock; ++i) {
        const double t = static_cast<double>(block * kBlock + i) / kSampleRate;
        tone[static_cast<std::size_t>(i)] = static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * 200.0 * t));
      }
      host_->Process(inputs, outputs, kBlock);
      std::this_thread::sleep_until(
          start + std::chrono::duration<double>(static_cast<double>((block + 1) * kBlock) / kSampleRate));
    }
  });
  // The host's editor thread, with its own window and message loop.
  std::thread editorThread([&] {
    {
      wintest::HostWindow window(0, 0, 899, 500);
      host_->calls.resize = [&window](int width, int height) {
        window.Resize(width, height);
        return true;
      };
      if (host_->OpenEditor(reinterpret_cast<std::uintptr_t>(window.Handle()))) {
        opened = true;
        const auto pump = [this](int milliseconds) {
          for (int elapsed = 0; elapsed < milliseconds; elapsed += 10) {
            wintest::PumpFor(10);
            host_->Idle();
          }
        };
        pump(200);
        const HWND editor = GetWindow(window.Handle(), GW_CHILD);
        const wintest::Capture rest(editor);
        playing = true;
        for (int attempt = 0; attempt < 30 && !moved; ++attempt) {
          pump(100);
          const wintest::Capture later(editor);
          for (int y = static_cast<int>(meter.T); y < static_cast<int>(meter.B) && !moved; ++y) {
            for (int x = static_cast<int>(meter.L); x < static_cast<int>(meter.R) && !moved; ++x) {
              const std::uint32_t a = rest.At(x, y);
              const std::uint32_t b = later.At(x, y);
              for (int shift = 0; shift < 24 && !moved; shift += 8) {
                moved = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48;
              }
            }
          }
        }
        host_->CloseEditor();
      }
      host_->calls.resize = nullptr;
    }
    editorDone = true;
  });
  // The creating thread goes on dispatching its own messages meanwhile, as a host's main thread does.
  while (!editorDone) wintest::PumpFor(10);
  editorThread.join();
  audio.join();
  host_->StopProcessing();

  ASSERT_TRUE(opened.load()) << "the editor did not open on the second thread";
  EXPECT_TRUE(moved.load()) << "the needle pixels never changed";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Win32EditorHostTest, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& param) { return param.param.format; });

}  // namespace
