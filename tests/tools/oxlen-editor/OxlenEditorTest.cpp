// Each deliverable's editor in a real window on the Xvfb fixture's display, through oxlen-editor (which hosts it
// through the module's own interface) or through the host side's editor hosts directly: its size, its picture
// against the headless snapshot, a knob and the size grip dragged with xdotool, reopening, open and close cycles,
// two editors at once, and the meters moving while audio plays.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ParamIndex.h"
#include "platform/graphics/IGraphics.h"
#include "plugin/Oxlen.h"
#include "tests/tools/oxlen-editor/EditorLayoutQuery.h"
#include "tools/hosts/EditorHost.h"

// X11 last: its macros (None, Bool, Status) would clash with names above.
#include <X11/Xutil.h>
#include <cairo.h>

#include "tests/platform/windows/TestDisplay.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(OXLEN_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Deliverable {
  const char* format;
  const char* path;
};
const Deliverable kDeliverables[] = {
    {"VST2", OXLEN_VST2_PATH}, {"VST3", OXLEN_VST3_BUNDLE}, {"AAX", OXLEN_AAX_MODULE_PATH}};

void PrintTo(const Deliverable& deliverable, std::ostream* out) { *out << deliverable.format; }

// Waits for a process that is expected to end by itself (a few seconds at most; a hang fails the test).
int WaitFor(pid_t pid) {
  for (int attempt = 0; attempt < 3000; ++attempt) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Runs a program to its end with standard output and error dropped; its exit status.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed != 0 ? -1 : WaitFor(pid);
}

// oxlen-editor with its commands on a pipe and its lines read back.
class EditorProcess {
 public:
  EditorProcess(const std::string& module, const std::vector<std::string>& options) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::vector<std::string> args = {OXLEN_EDITOR_PATH, module, "--commands"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    commands_ = in[1];
    output_ = out[0];
  }
  ~EditorProcess() { Quit(); }
  EditorProcess(const EditorProcess&) = delete;
  EditorProcess& operator=(const EditorProcess&) = delete;

  pid_t Pid() const { return pid_; }

  void Send(const std::string& line) {
    const std::string text = line + "\n";
    if (commands_ >= 0) (void)!write(commands_, text.data(), text.size());
  }

  // The next line that starts with prefix (the lines before it stay in Lines()); empty when the program ends
  // or stays silent for half a minute.
  std::string Await(const std::string& prefix) {
    for (;;) {
      for (std::size_t i = next_; i < lines_.size(); ++i) {
        if (lines_[i].rfind(prefix, 0) == 0) {
          next_ = i + 1;
          return lines_[i];
        }
      }
      pollfd fd{output_, POLLIN, 0};
      if (poll(&fd, 1, 30000) <= 0) return {};
      char buffer[4096];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return {};
      partial_.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
      }
    }
  }

  // Everything the program printed until it has done every command sent so far.
  void Sync() { Await((Send("sync"), "sync")); }
  const std::vector<std::string>& Lines() const { return lines_; }

  int Quit() {
    if (pid_ <= 0) return -1;
    Send("quit");
    close(commands_);
    commands_ = -1;
    const int status = WaitFor(pid_);
    close(output_);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int commands_ = -1;
  int output_ = -1;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::string partial_;
};

struct WindowLine {
  unsigned long id = 0;
  int width = 0;
  int height = 0;
};

WindowLine ParseWindow(const std::string& line) {
  WindowLine window;
  std::istringstream words(line);
  std::string word;
  words >> word >> std::hex >> window.id >> std::dec >> window.width >> window.height;
  return window;
}

// A PNG as 0xRRGGBB pixels, composited over black.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadPng(const std::string& path) {
  Picture picture;
  cairo_surface_t* file = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(file) == CAIRO_STATUS_SUCCESS) {
    picture.width = cairo_image_surface_get_width(file);
    picture.height = cairo_image_surface_get_height(file);
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    cairo_t* cairo = cairo_create(flat);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    cairo_set_source_surface(cairo, file, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(flat);
    const unsigned char* data = cairo_image_surface_get_data(flat);
    const int stride = cairo_image_surface_get_stride(flat);
    for (int y = 0; y < picture.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
    cairo_surface_destroy(flat);
  }
  cairo_surface_destroy(file);
  return picture;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    largest =
        std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return largest;
}

// The window's picture as the X server shows it (ImageMagick's import).
Picture Screenshot(unsigned long window, const fs::path& folder, const std::string& name) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  const fs::path file = folder / (name + ".png");
  EXPECT_EQ(RunProgram({"import", "-window", id, "png:" + file.string()}), 0) << "import could not take " << id;
  return ReadPng(file.string());
}

using editor_test::ControlOfParam;
using editor_test::ControlWithTag;

std::string Hex(unsigned long window) {
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  return id;
}

// A press at (x1, y1), a drag in steps to (x2, y2) and the release, in the window's pixels.
void DragWithXdotool(unsigned long window, int x1, int y1, int x2, int y2) {
  std::vector<std::string> args = {"xdotool",          "mousemove",        "--window",  Hex(window),
                                   std::to_string(x1), std::to_string(y1), "mousedown", "1"};
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    args.insert(args.end(), {"mousemove", "--window", Hex(window), std::to_string(x1 + (x2 - x1) * step / kSteps),
                             std::to_string(y1 + (y2 - y1) * step / kSteps), "sleep", "0.03"});
  }
  args.insert(args.end(), {"mouseup", "1", "mousemove", "0", "0"});
  ASSERT_EQ(RunProgram(args), 0) << "xdotool failed";
}

double NormalizedParam(EditorProcess& editor, int paramIdx) {
  editor.Send("param " + std::to_string(paramIdx));
  const std::string line = editor.Await("param " + std::to_string(paramIdx) + " ");
  return line.empty() ? -1.0 : std::stod(line.substr(line.rfind(' ') + 1));
}

// What the process and the X server hold, for the leak checks.
struct Holdings {
  long heapBytes = 0;  // the heap in use, as the process reports it
  long rssKb = 0;
  int threads = 0;
  int files = 0;
  xtest::ServerResources server;
};

Holdings HoldingsOf(EditorProcess& editor, Display* display) {
  Holdings held;
  editor.Send("memory");
  const std::string memory = editor.Await("memory ");
  held.heapBytes = memory.empty() ? -1 : std::stol(memory.substr(7));
  const pid_t pid = editor.Pid();
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) held.rssKb = std::stol(line.substr(6));
    if (line.rfind("Threads:", 0) == 0) held.threads = std::stoi(line.substr(8));
  }
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  held.files = static_cast<int>(std::distance(fs::directory_iterator(fds), fs::directory_iterator{}));
  XSync(display, False);
  held.server = xtest::CountServerResources(display);
  return held;
}

class OxlenEditorTest : public ::testing::TestWithParam<Deliverable> {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(xtest::UseFixtureDisplay(why)) << why;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    folder_ = fs::temp_directory_path() / ("oxlen-editor-test-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The window's size as the server has it, and the size of the plug-in's window inside it.
  void ExpectWindowSizes(const WindowLine& window) {
    XSync(display_, False);
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    ASSERT_NE(XGetGeometry(display_, window.id, &root, &x, &y, &width, &height, &border, &depth), 0);
    EXPECT_EQ(static_cast<int>(width), window.width);
    EXPECT_EQ(static_cast<int>(height), window.height);
    ASSERT_NE(XQueryTree(display_, window.id, &root, &parent, &children, &count), 0);
    ASSERT_EQ(count, 1u) << "the plug-in's window inside the host's";
    const ::Window editor = children[0];
    XFree(children);
    ASSERT_NE(XGetGeometry(display_, editor, &root, &x, &y, &width, &height, &border, &depth), 0);
    EXPECT_EQ(static_cast<int>(width), window.width);
    EXPECT_EQ(static_cast<int>(height), window.height);
  }

  Display* display_ = nullptr;
  fs::path folder_;
};

TEST_P(OxlenEditorTest, OpensAtThePluginScaleAndLooksLikeTheSnapshot) {
  struct Case {
    const char* normalized;  // "Plugin Scale" 1 to 2
    const char* scale;
    int width;
    int height;
  };
  for (const Case& c : {Case{"0", "1", 899, 500}, Case{"0.5", "1.5", 1349, 750}}) {
    EditorProcess editor(GetParam().path, {"--set", std::string("26=") + c.normalized});
    const WindowLine window = ParseWindow(editor.Await("window "));
    ASSERT_NE(window.id, 0u) << "no window";
    EXPECT_EQ(window.width, c.width);
    EXPECT_EQ(window.height, c.height);
    ExpectWindowSizes(window);
    // The picture once the editor has drawn its first frames: two screenshots in a row the same.
    Picture shown;
    for (int attempt = 0; attempt < 20; ++attempt) {
      editor.Sync();
      Picture next = Screenshot(window.id, folder_, std::string("window-") + c.scale);
      const bool settled = next.pixels == shown.pixels;
      shown = std::move(next);
      if (settled) break;
    }
    const fs::path snapshotFile = folder_ / (std::string("snapshot-") + c.scale + ".png");
    ASSERT_EQ(RunProgram({OXLEN_SNAPSHOT_PATH, snapshotFile.string(), "--scale", c.scale, "--set",
                          std::string("26=") + c.scale}),
              0);
    const Picture drawn = ReadPng(snapshotFile.string());
    ASSERT_EQ(shown.width, drawn.width);
    ASSERT_EQ(shown.height, drawn.height);
    long total = 0;
    long far = 0;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        const int difference = ChannelDifference(shown.At(x, y), drawn.At(x, y));
        total += difference;
        far += difference > 24 ? 1 : 0;
      }
    }
    const double pixels = static_cast<double>(drawn.width) * drawn.height;
    EXPECT_LT(static_cast<double>(total) / pixels, 1.0) << "mean difference per pixel, scale " << c.scale;
    EXPECT_LT(static_cast<double>(far) / pixels, 0.002) << "share of pixels far apart, scale " << c.scale;
    EXPECT_EQ(editor.Quit(), 0);
  }
}

TEST_P(OxlenEditorTest, AKnobDraggedIsOneEditTheHostSeesFromBeginToEnd) {
  const int param = oxlen::LThreshold;
  const platform::IRECT knob = ControlOfParam(param);
  ASSERT_GT(knob.W(), 20.0f) << "no knob for the parameter in the layout";
  EditorProcess editor(GetParam().path, {"--set", "26=0.5"});
  const WindowLine window = ParseWindow(editor.Await("window "));
  ASSERT_NE(window.id, 0u);
  editor.Sync();
  const double before = NormalizedParam(editor, param);
  const int x = static_cast<int>(knob.MW() * 1.5f);
  const int y = static_cast<int>(knob.MH() * 1.5f);
  DragWithXdotool(window.id, x, y, x, y - 60);
  editor.Sync();
  editor.Sync();

  std::vector<std::string> steps;
  double lastSet = -1.0;
  for (const std::string& line : editor.Lines()) {
    std::istringstream words(line);
    std::string kind;
    std::string step;
    int index = -1;
    double value = 0.0;
    if (!(words >> kind >> step >> index >> value) || kind != "edit") continue;
    EXPECT_EQ(index, param) << line;
    steps.push_back(step);
    if (step == "set") lastSet = value;
  }
  ASSERT_GE(steps.size(), 3u) << "knob at " << knob.L << "," << knob.T << "-" << knob.R << "," << knob.B;
  EXPECT_EQ(steps.front(), "begin");
  EXPECT_EQ(steps.back(), "end");
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "begin"), 1);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "end"), 1);
  const double after = NormalizedParam(editor, param);
  EXPECT_NE(after, before);
  EXPECT_NEAR(after, lastSet, 1e-5);
  EXPECT_EQ(editor.Quit(), 0);
}

// The caption under a knob takes a typed value: the click opens the text entry, which holds the keyboard focus
// (the keys come from the window system even where the format hands keys over from the host), Enter sets the
// value and the host hears of it.
TEST_P(OxlenEditorTest, ACaptionTakesATypedValue) {
  const int param = oxlen::LAttack;
  std::unique_ptr<oxlen::Oxlen> reference(oxlen::CreatePluginInstance({}));
  const double expected = reference->ParamAt(param)->ToNormalized(12.0);
  platform::IRECT caption{};
  {
    platform::IGraphics* layout = reference->OpenEditor();
    for (int i = 0; layout != nullptr && i < layout->NControls(); ++i) {
      const platform::IControl* control = layout->ControlAt(i);
      if (control->ParamIdx() == param && control->Bounds().H() < 20.0f) caption = control->Bounds();
    }
    reference->CloseEditor();
  }
  ASSERT_FALSE(caption.Empty()) << "no caption for the parameter in the layout";

  EditorProcess editor(GetParam().path, {});
  const WindowLine window = ParseWindow(editor.Await("window "));
  ASSERT_NE(window.id, 0u);
  editor.Sync();
  ASSERT_EQ(
      RunProgram({"xdotool", "mousemove", "--window", Hex(window.id), std::to_string(static_cast<int>(caption.MW())),
                  std::to_string(static_cast<int>(caption.MH())), "click", "1"}),
      0);
  editor.Sync();
  editor.Sync();
  ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "20", "12"}), 0);
  ASSERT_EQ(RunProgram({"xdotool", "key", "Return", "mousemove", "0", "0"}), 0);
  editor.Sync();
  editor.Sync();
  EXPECT_NEAR(NormalizedParam(editor, param), expected, 1e-6);
  bool told = false;
  for (const std::string& line : editor.Lines()) told = told || line.rfind("edit set " + std::to_string(param), 0) == 0;
  EXPECT_TRUE(told) << "the host heard of no edit";
  EXPECT_EQ(editor.Quit(), 0);
}

// The preset bar's menu, opened with a click on the bar's name and chosen with a click on the second item, loads
// that slot: every parameter as a plug-in object of the product that took the same two clicks headless.
TEST_P(OxlenEditorTest, AChoiceInThePresetMenuLoadsTheSlot) {
  constexpr float kBarX = 450.0f;  // the middle of the preset bar, where its name opens the menu
  constexpr float kBarY = 12.0f;
  std::unique_ptr<oxlen::Oxlen> reference(oxlen::CreatePluginInstance({}));
  platform::IGraphics* layout = reference->OpenEditor();
  ASSERT_NE(layout, nullptr);
  const platform::IMouseMod mod;
  // The bar's buttons act when their click splash ends, a tenth of a second on the editor's clock.
  const auto click = [&](float x, float y) {
    layout->OnMouseDown(x, y, mod);
    layout->OnMouseUp(x, y, mod);
    for (int frame = 0; frame < 12; ++frame) layout->OnFrame(1.0 / 60.0);
  };
  click(kBarX, kBarY);
  ASSERT_TRUE(layout->PopupMenuOpen()) << "no menu at the preset bar";
  const platform::IRECT item = layout->PopupMenuItemBounds(1);
  ASSERT_FALSE(item.Empty());
  click(item.MW(), item.MH());
  ASSERT_FALSE(layout->PopupMenuOpen());
  reference->CloseEditor();

  EditorProcess editor(GetParam().path, {});
  const WindowLine window = ParseWindow(editor.Await("window "));
  ASSERT_NE(window.id, 0u);
  editor.Sync();
  ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", Hex(window.id), std::to_string(static_cast<int>(kBarX)),
                        std::to_string(static_cast<int>(kBarY)), "click", "1", "sleep", "0.4"}),
            0);
  editor.Sync();
  editor.Sync();
  ASSERT_EQ(
      RunProgram({"xdotool", "mousemove", "--window", Hex(window.id), std::to_string(static_cast<int>(item.MW())),
                  std::to_string(static_cast<int>(item.MH())), "click", "1", "mousemove", "0", "0", "sleep", "0.2"}),
      0);
  editor.Sync();
  editor.Sync();
  int changed = 0;
  for (int i = 0; i < reference->NParams(); ++i) {
    const double expected = reference->ParamAt(i)->NormalizedValue();
    changed += reference->ParamAt(i)->Value() != reference->ParamAt(i)->Default() ? 1 : 0;
    EXPECT_NEAR(NormalizedParam(editor, i), expected, 1e-5) << "parameter " << i;
  }
  EXPECT_GT(changed, 0) << "the slot chosen holds the defaults: a poor witness";
  EXPECT_EQ(editor.Quit(), 0);
}

// A preset name typed into the preset bar's name field is saved when the text entry loses the keyboard focus to
// another window, or when the editor closes with the entry open: the slot's file is there afterwards.
TEST_P(OxlenEditorTest, ATypedPresetNameIsSavedWhenTheFocusGoesOrTheEditorCloses) {
  using editor_test::kPresetBarY;
  using editor_test::kPresetNameX;
  using editor_test::kPresetSaveX;
  struct Case {
    const char* what;
    int slot;
    bool close;  // the editor closes rather than the focus going elsewhere
  };
  const Case cases[] = {{"focus to another window", 7, false}, {"editor closed", 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::IRECT item = editor_test::OverwriteMenuItemOfSlot(c.slot);
    ASSERT_FALSE(item.Empty()) << "no menu at the preset bar";

    const fs::path dataHome = folder_ / c.what;
    const fs::path slotFile = dataHome / "Tellmarsh" / "Oxlen Presets" / (std::to_string(c.slot) + " User Preset.json");
    const std::string before = getenv("XDG_DATA_HOME") != nullptr ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    EditorProcess editor(GetParam().path, {});
    setenv("XDG_DATA_HOME", before.c_str(), 1);
    const WindowLine window = ParseWindow(editor.Await("window "));
    ASSERT_NE(window.id, 0u);
    editor.Sync();
    const auto clickAt = [&](float x, float y) {
      ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", Hex(window.id), std::to_string(static_cast<int>(x)),
                            std::to_string(static_cast<int>(y)), "click", "1", "sleep", "0.3"}),
                0);
      editor.Sync();
      editor.Sync();
    };
    clickAt(kPresetSaveX, kPresetBarY);
    clickAt(kPresetNameX, kPresetBarY);
    clickAt(item.MW(), item.MH());
    clickAt(kPresetNameX, kPresetBarY);  // on the name field: its text entry opens and takes the keyboard focus
    ASSERT_EQ(RunProgram({"xdotool", "type", "--delay", "20", "Drums"}), 0);
    editor.Sync();
    editor.Sync();
    EXPECT_FALSE(fs::exists(slotFile)) << "saved before the entry ended";

    ::Window other = 0;
    if (c.close) {
      editor.Send("close");
      editor.Await("closed");
    } else {
      other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 40, 40, 0, 0, 0);
      XMapWindow(display_, other);
      XSync(display_, False);
      XSetInputFocus(display_, other, RevertToParent, CurrentTime);
      XSync(display_, False);
    }
    editor.Sync();
    editor.Sync();
    std::ifstream file(slotFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_NE(bytes.str().find("\"PresetName\":\"Drums\""), std::string::npos) << slotFile << ": " << bytes.str();
    EXPECT_EQ(editor.Quit(), 0);
    if (other != 0) XDestroyWindow(display_, other);
  }
}

// A key the editor has no use for (F5) goes on to the host: from the plug-in's window (VST2, AAX) or unanswered
// by the view that the host handed it to (VST3).
TEST_P(OxlenEditorTest, AKeyTheEditorDoesNotUseReachesTheHost) {
  EditorProcess editor(GetParam().path, {});
  const WindowLine window = ParseWindow(editor.Await("window "));
  ASSERT_NE(window.id, 0u);
  editor.Sync();
  ASSERT_EQ(RunProgram(
                {"xdotool", "mousemove", "--window", Hex(window.id), "450", "250", "key", "F5", "mousemove", "0", "0"}),
            0);
  editor.Sync();
  editor.Sync();
  EXPECT_EQ(std::count(editor.Lines().begin(), editor.Lines().end(), "key F5"), 1);
  EXPECT_EQ(editor.Quit(), 0);
}

TEST_P(OxlenEditorTest, TheSizeGripResizesTheWindowThePluginScaleFollowsAndReopeningKeepsTheSize) {
  EditorProcess editor(GetParam().path, {"--set", "26=0"});
  const WindowLine first = ParseWindow(editor.Await("window "));
  ASSERT_EQ(first.width, 899);
  editor.Sync();
  // The grip in the bottom-right corner, dragged 20% outwards; the corner follows the pointer, aspect kept.
  DragWithXdotool(first.id, 889, 490, 1067, 588);
  editor.Sync();
  editor.Sync();
  int width = 0;
  int height = 0;
  for (const std::string& line : editor.Lines()) {
    if (line.rfind("resize ", 0) == 0) std::istringstream(line.substr(7)) >> width >> height;
  }
  ASSERT_GT(height, 0) << "the plug-in asked for no new size";
  const double scale = height / 500.0;
  EXPECT_GT(scale, 1.1);
  EXPECT_LT(scale, 1.25);
  EXPECT_NEAR(width, 899.0 * scale, 1.0);
  ExpectWindowSizes({first.id, width, height});
  // "Plugin Scale" (1 to 2) follows at the next idle tick.
  double followed = -1.0;
  for (int attempt = 0; attempt < 100 && std::abs(followed - (scale - 1.0)) > 0.01; ++attempt) {
    followed = NormalizedParam(editor, oxlen::PluginScale);
  }
  EXPECT_NEAR(followed, scale - 1.0, 0.01);

  editor.Send("reopen");
  const WindowLine again = ParseWindow(editor.Await("window "));
  EXPECT_EQ(again.width, width);
  EXPECT_EQ(again.height, height);
  ExpectWindowSizes(again);
  editor.Send("size");
  EXPECT_EQ(editor.Await("size "), "size " + std::to_string(width) + " " + std::to_string(height));
  EXPECT_EQ(editor.Quit(), 0);
}

TEST_P(OxlenEditorTest, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
  EditorProcess editor(GetParam().path, {});
  ASSERT_NE(editor.Await("window ").size(), 0u);
  // Cairo keeps the last 256 scaled fonts it made, and every opening makes its fonts anew (the resource cache
  // lets go of them with the last editor): the first 250 cycles fill that cache, after which the heap stays.
  // Under the address sanitizer the heap is not measured (its leak check at the tool's exit is stricter), and a
  // short start does.
  const std::string warmUp = kSanitized ? "10" : "250";
  editor.Send("cycle " + warmUp);
  ASSERT_EQ(editor.Await("cycled "), "cycled " + warmUp);
  const Holdings before = HoldingsOf(editor, display_);
  editor.Send("cycle 100");
  ASSERT_EQ(editor.Await("cycled "), "cycled 100");
  const Holdings after = HoldingsOf(editor, display_);
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(after.files, before.files);
  EXPECT_EQ(after.server, before.server) << "X clients " << before.server.clients << " -> " << after.server.clients
                                         << ", resources " << before.server.resources << " -> "
                                         << after.server.resources;
  if (!kSanitized) {
    // One window's image alone is 1.8 MB: a leak of anything drawn would be hundreds of megabytes.
    EXPECT_LT(after.heapBytes - before.heapBytes, 64 * 1024) << "heap in use grew from " << before.heapBytes;
    EXPECT_LT(after.rssKb - before.rssKb, 1024) << "resident memory grew from " << before.rssKb << " kB";
  }
  for (const std::string& line : editor.Lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
  EXPECT_EQ(editor.Quit(), 0);
}

TEST_P(OxlenEditorTest, TheMetersMoveWhileSoundPlays) {
  // Two seconds of a loud 200 Hz tone, which drives the compressor well into gain reduction.
  const fs::path sound = folder_ / "tone.wav";
  {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(sound.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> frames(2 * 96000);
    for (std::size_t i = 0; i < 96000; ++i) {
      const auto value = static_cast<float>(0.9 * std::sin(2.0 * M_PI * 200.0 * static_cast<double>(i) / 48000.0) *
                                            (i % 48000 < 24000 ? 1.0 : 0.05));
      frames[2 * i] = frames[2 * i + 1] = value;
    }
    sf_writef_float(file, frames.data(), 96000);
    sf_close(file);
  }
  const platform::IRECT meter = ControlWithTag(0);
  ASSERT_FALSE(meter.Empty()) << "no needle meter in the layout";
  // Both thresholds at their deepest (-36 dB), so that the tone's loud half-seconds pull the needles far.
  EditorProcess editor(GetParam().path, {"--play", sound.string(), "--set", "2=1", "--set", "10=1"});
  const WindowLine window = ParseWindow(editor.Await("window "));
  ASSERT_NE(window.id, 0u);
  editor.Sync();
  const Picture first = Screenshot(window.id, folder_, "meters-0");
  bool moved = false;
  for (int attempt = 1; attempt <= 20 && !moved; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const Picture later = Screenshot(window.id, folder_, "meters-" + std::to_string(attempt));
    for (int y = static_cast<int>(meter.T); y < static_cast<int>(meter.B) && !moved; ++y) {
      for (int x = static_cast<int>(meter.L); x < static_cast<int>(meter.R) && !moved; ++x) {
        moved = ChannelDifference(first.At(x, y), later.At(x, y)) > 48;
      }
    }
  }
  EXPECT_TRUE(moved) << "the needle pixels never changed";
  EXPECT_EQ(editor.Quit(), 0);
}

// Two instances of the same deliverable in one process, each with its editor open in a window of its own.
TEST_P(OxlenEditorTest, TwoInstancesShowTheirEditorsAtOnce) {
  std::string error;
  std::unique_ptr<hosts::EditorHost> hosts[2];
  ::Window windows[2] = {};
  for (int i = 0; i < 2; ++i) {
    hosts[i] = hosts::EditorHost::Load(GetParam().path, error);
    ASSERT_NE(hosts[i], nullptr) << error;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(hosts[i]->EditorSize(width, height));
    windows[i] = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 600 * i, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, windows[i]);
    XSync(display_, False);
    ASSERT_TRUE(hosts[i]->OpenEditor(windows[i]));
  }
  // The host's loop for a while: both editors pumped from the same thread.
  for (int turn = 0; turn < 20; ++turn) {
    for (auto& host : hosts) {
      for (int fd : host->WatchedFds()) host->OnFdReadable(fd);
      host->Idle();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XSync(display_, False);
  for (const ::Window window : windows) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display_, window, &root, &parent, &children, &count), 0);
    ASSERT_EQ(count, 1u);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, children[0], &attributes);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // Drawn: the middle of the editor is not the black of a window never drawn.
    XImage* image =
        XGetImage(display_, children[0], attributes.width / 2, attributes.height / 4, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(XGetPixel(image, 0, 0) & 0xFFFFFF, 0u);
    XDestroyImage(image);
    XFree(children);
  }
  for (int i = 0; i < 2; ++i) {
    hosts[i]->CloseEditor();
    XDestroyWindow(display_, windows[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Deliverables, OxlenEditorTest, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& param) { return param.param.format; });

}  // namespace
