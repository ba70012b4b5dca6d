// oxlen-editor MODULE [options]: a deliverable's editor in a window of its own, opened through the module's own
// interface as a small host would show it. Options and commands in kUsage; bad input: one line on stderr, exit
// status 2; a module that cannot be loaded or shows no editor: exit status 1.

#include <malloc.h>
#include <poll.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/hosts/EditorHost.h"
#include "tools/oxlen-editor/CommandLine.h"

// X11 last: its macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

namespace {

using namespace editor_tool;

// The whole help text, handed to ToolMain below. The output lines it promises (window, closed,
// edit, resize, key, param, size, memory, sync, cycled, error) are the ones Say prints in this
// file, so a change to one side must be made to the other.
const char* const kUsage =
    "usage: oxlen-editor MODULE [--set INDEX=VALUE]... [--play FILE] [--commands]\n"
    "       oxlen-editor --help\n"
    "\n"
    "Shows the editor of a VST2, VST3 or AAX module (Oxlen-vst2.so, vst3/Oxlen.vst3, Oxlen-aax.so) in a window\n"
    "on $DISPLAY, through the module's own interface, as a small host would, until the window is closed.\n"
    "\n"
    "  --set INDEX=VALUE   a parameter's normalised value (0 to 1), set as the host's automation sets it, before\n"
    "                      the editor opens\n"
    "  --play FILE         plays the sound file through the plug-in over and over at real-time pace, with no\n"
    "                      sound output, so that the meters move\n"
    "  --commands          reads commands from standard input, one a line:\n"
    "                        open, close, reopen   open or close the editor, or both\n"
    "                        cycle N               open and close it N times (then it is closed)\n"
    "                        param INDEX           prints \"param INDEX VALUE\" (normalised)\n"
    "                        set INDEX VALUE       a host change of a parameter (normalised)\n"
    "                        screenshot FILE       writes the window as the display shows it to a PNG file, then\n"
    "                                              prints \"screenshot FILE\"\n"
    "                        size                  prints \"size WIDTH HEIGHT\", the editor's size as the format\n"
    "                                              gives it\n"
    "                        memory                prints \"memory BYTES\", the heap memory in use\n"
    "                        sync                  prints \"sync\" once everything before it is done, and the\n"
    "                                              input the display had sent the plug-in by then\n"
    "                        quit\n"
    "                      end of input quits too.\n"
    "\n"
    "What the host hears is printed on standard output, one line each:\n"
    "  window ID WIDTH HEIGHT   the editor opened in the host's window ID (hexadecimal), of that size\n"
    "  closed                   the editor closed\n"
    "  edit begin|set|end INDEX VALUE   an edit the editor made (normalised value)\n"
    "  resize WIDTH HEIGHT      the plug-in asked for a new window size (which the host gives it)\n"
    "  key NAME                 a key the editor did not use came back to the host\n"
    "Bad input: exit status 2; a module that cannot be loaded, or has no editor: 1.\n";

// Settings keep their command-line order and Run applies them in turn, so an index given twice
// ends at its last value. An empty playFile means no playback.
struct Options {
  std::string module;
  std::vector<std::pair<int, double>> settings;
  std::string playFile;
  bool commands = false;
};

// The lambda tells ReadArguments whether it took the option; next() fetches that option's
// argument. ParseSetting throws BadInput for a value outside 0 to 1, so a bad --set never reaches
// Run.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  options.module = ReadArguments(args, [&](const std::string& arg, const auto& next) {
    if (arg == "--set") {
      options.settings.push_back(ParseSetting(next(), arg));
    } else if (arg == "--play") {
      options.playFile = next();
    } else if (arg == "--commands") {
      options.commands = true;
    } else {
      return false;
    }
    return true;
  });
  return options;
}

// A sound file in memory, two planar channels (a mono file in both).
struct Sound {
  double sampleRate = 48000.0;
  std::vector<float> left;
  std::vector<float> right;
};

// Reads the whole file into one interleaved buffer, then splits it. Channel 0 goes left, channel 1
// goes right, a mono file's one channel goes to both, and any further channels are dropped. For
// example, a 3-channel file of 100 frames fills 300 floats and gives 100 samples on each side.
bool ReadSound(const std::string& path, Sound& sound, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t frames = sf_readf_float(file, interleaved.data(), info.frames);
  sf_close(file);
  // A file with no frames, or whose read failed, is refused here. Because of this, Player's
  // position modulo the length never divides by zero.
  if (frames <= 0 || info.channels < 1) {
    error = path + ": no sound in the file";
    return false;
  }
  // The 48000 default stays only when no file was read, and then no Player is made.
  sound.sampleRate = info.samplerate;
  for (sf_count_t f = 0; f < frames; ++f) {
    const float* frame = &interleaved[static_cast<std::size_t>(f * info.channels)];
    sound.left.push_back(frame[0]);
    sound.right.push_back(frame[info.channels > 1 ? 1 : 0]);
  }
  return true;
}

// The host's audio thread: the sound through the plug-in, block after block at the pace of its sample rate.
class Player {
 public:
  // Frames per Process call. It is also the block size StartProcessing is given, so Run never
  // passes more than this.
  static constexpr int kBlock = 512;

  Player(hosts::EditorHost& host, Sound sound) : host_(host), sound_(std::move(sound)) {}
  ~Player() { Stop(); }

  // Processing must be accepted before the thread exists. On refusal no thread is made, and Stop
  // then returns at once.
  bool Start() {
    if (!host_.StartProcessing(sound_.sampleRate, kBlock)) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  // The thread is joined before StopProcessing, so no Process call overlaps the end of processing.
  // A second call finds the thread no longer joinable and does nothing.
  void Stop() {
    if (!thread_.joinable()) return;
    stop_.store(true);
    thread_.join();
    host_.StopProcessing();
  }

 private:
  // Loops the sound without end, and the plug-in's output is discarded. Each deadline counts from
  // the start, not from the last wake, so late wake-ups do not add up. At 48000 Hz, block n ends
  // at (n+1)*512/48000 s, about 10.7 ms per block.
  void Run() {
    std::vector<float> in[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    // The pointer arrays are built once. The vectors never resize, so the pointers stay valid for
    // the whole loop.
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    const auto start = std::chrono::steady_clock::now();
    const std::size_t length = sound_.left.size();
    std::size_t position = 0;
    // stop_ is checked once per block, so Stop waits at most one Process call and one block's
    // sleep.
    for (long long block = 0; !stop_.load(); ++block) {
      // position wraps at the end of the sound. With a 1000-frame file, block 1 takes frames 512
      // to 999 and then 0 to 23.
      for (int i = 0; i < kBlock; ++i, position = (position + 1) % length) {
        in[0][static_cast<std::size_t>(i)] = sound_.left[position];
        in[1][static_cast<std::size_t>(i)] = sound_.right[position];
      }
      host_.Process(inputs, outputs, kBlock);
      std::this_thread::sleep_until(
          start + std::chrono::duration<double>(static_cast<double>((block + 1) * kBlock) / sound_.sampleRate));
    }
  }

  hosts::EditorHost& host_;
  Sound sound_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// The host's window and its loop.
class EditorWindowHost {
 public:
  // Routes the host's callbacks to output lines. Edits are only printed. A resize request is
  // printed, then granted by resizing the window, and the result goes back to the plug-in. The
  // resize callback captures this window host.
  EditorWindowHost(hosts::EditorHost& host, Display* display) : host_(host), display_(display) {
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    host_.calls.edit = [](hosts::EditStep step, int paramIdx, double value) {
      const char* name = step == hosts::EditStep::Begin ? "begin" : step == hosts::EditStep::Set ? "set" : "end";
      char line[96];
      std::snprintf(line, sizeof line, "edit %s %d %.6f", name, paramIdx, value);
      Say(line);
    };
    host_.calls.resize = [this](int width, int height) {
      Say("resize " + std::to_string(width) + " " + std::to_string(height));
      return ResizeWindow(width, height);
    };
  }
  ~EditorWindowHost() { Close(); }

  // Does nothing when already open. The window is made at the plug-in's size, fixed by the size
  // hints, mapped and synced before the editor is attached. On refusal the window is destroyed and
  // window_ reset, so the host is left closed.
  bool Open(std::string& error) {
    if (window_ != 0) return true;
    int width = 0;
    int height = 0;
    if (!host_.EditorSize(width, height)) {
      error = std::string("the ") + host_.FormatName() + " plug-in gives no editor size";
      return false;
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                  BlackPixel(display_, screen));
    XStoreName(display_, window_, (std::string("Oxlen (") + host_.FormatName() + ")").c_str());
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    FixSize(width, height);
    XMapWindow(display_, window_);
    XSync(display_, False);
    width_ = width;
    height_ = height;
    if (!host_.OpenEditor(window_)) {
      error = std::string("the ") + host_.FormatName() + " plug-in did not open its editor";
      XDestroyWindow(display_, window_);
      window_ = 0;
      return false;
    }
    // The editor's size may have changed while it opened (a size remembered from the last close).
    if (host_.EditorSize(width, height) && (width != width_ || height != height_)) ResizeWindow(width, height);
    XSync(display_, False);
    char line[96];
    // Printed after any resize, so the line carries the final size. The window ID is hexadecimal,
    // as the usage says.
    std::snprintf(line, sizeof line, "window 0x%lx %d %d", window_, width_, height_);
    Say(line);
    return true;
  }

  // The editor is closed before its parent window is destroyed. The sync makes the destruction
  // reach the server before "closed" is printed.
  void Close() {
    if (window_ == 0) return;
    host_.CloseEditor();
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    window_ = 0;
    Say("closed");
  }

  bool IsOpen() const { return window_ != 0; }

  // The window with the plug-in's inside it, as the display shows it, into a PNG file.
  bool Screenshot(const std::string& path) {
    // Captures at width_ and height_, which ResizeWindow keeps current, so a resized editor is
    // captured whole.
    if (window_ == 0) return false;
    XSync(display_, False);
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    const Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    // Scales one colour field of a pixel to 0..255, with rounding. The mask is shifted down to its
    // lowest set bit, and the field is scaled by 255/top. For a mask of 0xF800, low is 11 and top
    // is 31; a field of 16 gives (16*255+15)/31 = 132. An 8-bit mask passes the field through
    // unchanged.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      int low = 0;
      while (low < 32 && ((mask >> low) & 1) == 0) ++low;
      const unsigned long top = mask >> low;
      return top == 0 ? 0ul : (((pixel & mask) >> low) * 255 + top / 2) / top;
    };
    for (int y = 0; y < height_; ++y) {
      // In cairo's RGB24 format each pixel is one native-endian 32-bit word: red in bits 16-23,
      // green in 8-15, blue in 0-7, and the top byte unused.
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < width_; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        row[x] =
            static_cast<std::uint32_t>((channel(pixel, visual->red_mask) << 16) |
                                       (channel(pixel, visual->green_mask) << 8) | channel(pixel, visual->blue_mask));
      }
    }
    XDestroyImage(image);
    // cairo requires this after pixels are written straight into a surface's data, before the
    // surface is used again.
    cairo_surface_mark_dirty(picture);
    const bool written = cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(picture);
    return written;
  }

  // One turn of the loop: waits for the display, the plug-in's descriptors or the commands, at most until the
  // host's next idle call is due (and no longer than longestWaitMs, when that is not negative), then serves them
  // and the idle call. False when the user closed the window.
  bool Turn(int commandsFd, bool& commandReady, int longestWaitMs = -1) {
    // The order is fixed: fds[0] is the display, fds[1] is the commands only when commandsFd is
    // not negative, and the plug-in's descriptors come last. The indexes read after the poll
    // depend on this order.
    std::vector<pollfd> fds;
    fds.push_back({ConnectionNumber(display_), POLLIN, 0});
    if (commandsFd >= 0) fds.push_back({commandsFd, POLLIN, 0});
    const std::vector<int> watched = host_.WatchedFds();
    for (int fd : watched) fds.push_back({fd, POLLIN, 0});
    // Events read from the connection already would not wake the poll. Asking the queue what it holds reads
    // nothing (a flush or XPending reads the connection each time): the poll itself watches the connection.
    if (NextRequest(display_) - 1 != LastKnownRequestProcessed(display_)) XFlush(display_);
    int waitMs = host_.IdleWaitMs();
    // A negative wait from the host means no idle call is due, and the poll would block.
    // longestWaitMs caps it: a wait of 40 with a longest of 0 makes the poll only check readiness.
    if (longestWaitMs >= 0 && (waitMs < 0 || waitMs > longestWaitMs)) waitMs = longestWaitMs;
    ::poll(fds.data(), fds.size(), XEventsQueued(display_, QueuedAlready) > 0 ? 0 : waitMs);
    // POLLHUP counts as ready, so a closed input is still read, and that read of 0 bytes ends
    // Run's loop.
    commandReady = commandsFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0;
    for (std::size_t i = fds.size() - watched.size(); i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) != 0) host_.OnFdReadable(fds[i].fd);
    }
    bool keepGoing = true;
    // XPending reads the connection as it goes, so this drains everything that has arrived.
    // keepGoing is ANDed, so one close event among many still ends the loop after the rest are
    // handled.
    if ((fds[0].revents & POLLIN) != 0 || XEventsQueued(display_, QueuedAlready) > 0) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        keepGoing = HandleEvent(event) && keepGoing;
      }
    }
    // Called on every turn, whether anything arrived or not.
    host_.Idle();
    return keepGoing;
  }

  // Serves what the display has sent the plug-in so far (input another client made, say). After a round trip
  // the server has handed those events to the plug-in's own connection. A turn that finds that connection
  // readable serves them; events the plug-in read already, during a frame's round trip, wait for its next idle
  // call, which the turns up to then make. False when the user closed the window meanwhile.
  bool Settle() {
    XSync(display_, False);
    const int idleDueMs = host_.IdleWaitMs();  // negative: no idle call is due, the readable connection is all
    // The deadline is just past the due idle call. With no idle call due (for example -1), the
    // deadline is now, so the loop runs exactly one turn, with a zero wait.
    const auto nextIdle = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleDueMs + 1);
    bool ignored = false;
    do {
      if (!Turn(-1, ignored, idleDueMs < 0 ? 0 : -1)) return false;
    } while (std::chrono::steady_clock::now() < nextIdle);
    return true;
  }

 private:
  // Equal minimum and maximum sizes ask the window manager not to let the user resize the window.
  // Only the plug-in's requests change its size.
  void FixSize(int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
  }

  // Refused before the window exists, or for a size below 1x1. The hints are updated before the
  // resize so that the window manager allows the new size.
  bool ResizeWindow(int width, int height) {
    if (window_ == 0 || width < 1 || height < 1) return false;
    FixSize(width, height);
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
    width_ = width;
    height_ = height;
    return true;
  }

  // Returns false only for the window manager's close request on this window, or for this window's
  // destruction. Every other event keeps the loop going.
  bool HandleEvent(XEvent& event) {
    switch (event.type) {
      case ClientMessage:
        return !(event.xclient.window == window_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_);
      case DestroyNotify:
        return event.xdestroywindow.window != window_;
      case KeyPress:
      case KeyRelease:
        HandleKey(event.xkey);
        return true;
      default:
        return true;
    }
  }

  // Keys that reach the host's window: a plug-in that takes keys from the host is handed them; otherwise they
  // came back from the editor unused.
  void HandleKey(XKeyEvent& key) {
    char text[8] = {};
    KeySym symbol = 0;
    // Only the key symbol is used; the text buffer is filled but not read.
    XLookupString(&key, text, sizeof text, &symbol, nullptr);
    const bool down = key.type == KeyPress;
    if (host_.TakesKeysFromHost()) {
      static constexpr std::pair<KeySym, int> kKeys[] = {
          {XK_BackSpace, hosts::kHostKeyBack},  {XK_Tab, hosts::kHostKeyTab},       {XK_Return, hosts::kHostKeyReturn},
          {XK_KP_Enter, hosts::kHostKeyReturn}, {XK_Escape, hosts::kHostKeyEscape}, {XK_Left, hosts::kHostKeyLeft},
          {XK_Right, hosts::kHostKeyRight},     {XK_Up, hosts::kHostKeyUp},         {XK_Down, hosts::kHostKeyDown},
          {XK_Home, hosts::kHostKeyHome},       {XK_End, hosts::kHostKeyEnd},       {XK_Delete, hosts::kHostKeyDelete},
      };
      int virtualKey = hosts::kHostKeyNone;
      for (const auto& [sym, host] : kKeys) {
        if (sym == symbol) virtualKey = host;
      }
      // Keys outside the table carry a character only when their keysym is 0x20 to 0xFF, where
      // Latin-1 keysyms equal their character codes. XK_a (0x61) gives 'a'.
      const char32_t character =
          virtualKey == hosts::kHostKeyNone && symbol >= 0x20 && symbol <= 0xFF ? static_cast<char32_t>(symbol) : 0;
      // A key the plug-in takes prints nothing. Otherwise, and when the plug-in takes no keys from
      // the host, a press (never a release) is printed by its keysym name.
      if (host_.HandKey(character, virtualKey, down, (key.state & ShiftMask) != 0, (key.state & ControlMask) != 0,
                        (key.state & Mod1Mask) != 0)) {
        return;
      }
    }
    if (down) {
      const char* name = XKeysymToString(symbol);
      Say(std::string("key ") + (name != nullptr ? name : "?"));
    }
  }

  hosts::EditorHost& host_;
  Display* display_;
  Atom deleteWindow_ = 0;
  ::Window window_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// One command line; false to quit.
bool RunCommand(const std::string& line, hosts::EditorHost& host, EditorWindowHost& window) {
  std::istringstream words(line);
  std::string command;
  // A blank line is skipped. Every other command answers with at least one line, except open,
  // close, reopen and set when they succeed.
  words >> command;
  std::string error;
  if (command.empty()) return true;
  if (command == "quit") return false;
  if (command == "open" || command == "reopen") {
    if (command == "reopen") window.Close();
    if (!window.Open(error)) Say("error " + error);
  } else if (command == "close") {
    window.Close();
  } else if (command == "cycle") {
    int count = 0;
    words >> count;
    // Closes first, so each round starts closed. One Turn between open and close lets the display
    // and plug-in handle the open. An error stops the rounds, but "cycled" still reports the count
    // asked for.
    window.Close();
    for (int i = 0; i < count; ++i) {
      if (!window.Open(error)) {
        Say("error " + error);
        break;
      }
      bool ignored = false;
      window.Turn(-1, ignored);
      window.Close();
    }
    Say("cycled " + std::to_string(count));
  } else if (command == "param") {
    int index = -1;
    words >> index;
    char text[64];
    std::snprintf(text, sizeof text, "param %d %.6f", index, host.Parameter(index));
    Say(text);
  } else if (command == "set") {
    int index = -1;
    double value = 0.0;
    words >> index >> value;
    if (!host.SetParameter(index, value)) Say("error no parameter " + std::to_string(index));
  } else if (command == "screenshot") {
    std::string path;
    // The path is the rest of the line after leading spaces, so it may contain spaces.
    std::getline(words >> std::ws, path);
    Say(window.Screenshot(path) ? "screenshot " + path : "error cannot write " + path);
  } else if (command == "size") {
    int width = 0;
    int height = 0;
    // The result is not checked, so a size line is printed even when the plug-in gives none.
    host.EditorSize(width, height);
    Say("size " + std::to_string(width) + " " + std::to_string(height));
  } else if (command == "memory") {
    // uordblks is the glibc count of bytes in allocated heap chunks.
    Say("memory " + std::to_string(mallinfo2().uordblks));
  } else if (command == "sync") {
    // Ends the session when the user closed the window during the settling turns.
    if (!window.Settle()) return false;
    Say("sync");
  } else {
    Say("error unknown command " + command);
  }
  return true;
}

// The sound is read and the display opened before the module loads. The --set values are applied
// before playback and before the editor opens. Exit status is 1 for a failed sound, display,
// module, processing or editor, and 2 for a --set index the plug-in lacks.
int Run(const Options& options) {
  std::string error;
  Sound sound;
  if (!options.playFile.empty() && !ReadSound(options.playFile, sound, error)) {
    std::fprintf(stderr, "oxlen-editor: %s\n", error.c_str());
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "oxlen-editor: cannot open the display \"%s\"\n", XDisplayName(nullptr));
    return 1;
  }
  int status = 0;
  {
    // The host lives inside this block, so on the normal path it is destroyed before the display
    // is closed.
    std::unique_ptr<hosts::EditorHost> host = hosts::EditorHost::Load(options.module, error);
    if (!host) {
      std::fprintf(stderr, "oxlen-editor: %s\n", error.c_str());
      XCloseDisplay(display);
      return 1;
    }
    for (const auto& [index, value] : options.settings) {
      if (!host->SetParameter(index, value)) {
        std::fprintf(stderr, "oxlen-editor: --set: no parameter has index %d\n", index);
        XCloseDisplay(display);
        return 2;
      }
    }
    std::unique_ptr<Player> player;
    if (!options.playFile.empty()) {
      // The sound is moved into the player; nothing else reads it afterwards.
      player = std::make_unique<Player>(*host, std::move(sound));
      if (!player->Start()) {
        std::fprintf(stderr, "oxlen-editor: the plug-in does not process\n");
        player.reset();
        // With status 1, the editor is not opened and the loop does not run, but the cleanup below
        // still runs.
        status = 1;
      }
    }
    EditorWindowHost window(*host, display);
    if (status == 0 && !window.Open(error)) {
      std::fprintf(stderr, "oxlen-editor: %s\n", error.c_str());
      status = 1;
    }
    std::string pending;
    const int commandsFd = options.commands ? STDIN_FILENO : -1;
    // Runs only when everything opened. It ends when the window closes, input ends, or a command
    // returns false.
    for (bool running = status == 0; running;) {
      bool commandReady = false;
      if (!window.Turn(commandsFd, commandReady)) break;
      if (!commandReady) continue;
      char buffer[4096];
      const ssize_t n = ::read(commandsFd, buffer, sizeof buffer);
      if (n <= 0) break;  // end of input
      pending.append(buffer, static_cast<std::size_t>(n));
      // Text arrives in reads of up to 4096 bytes, so a command may be split across reads. Partial
      // lines wait in pending until their newline. Several lines from one read run in order, and
      // after quit the rest are left unrun.
      for (std::size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        running = RunCommand(line, *host, window);
      }
    }
    // The editor is closed (printing "closed") and then playback is stopped, both before the host
    // is destroyed at the end of the block.
    window.Close();
    player.reset();
  }
  XCloseDisplay(display);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Option parsing runs inside ToolMain's callback, so a BadInput from a bad --set is raised
  // within ToolMain.
  return ToolMain(argc, argv, kUsage, [](const std::vector<std::string>& args) { return Run(ParseOptions(args)); });
}
