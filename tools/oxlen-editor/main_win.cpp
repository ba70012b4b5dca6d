// oxlen-editor.exe MODULE [options]: the Windows build of oxlen-editor. A deliverable's editor in a top-level
// window of its own, opened through the module's own interface as a small host would show it, until the window
// is closed. Options in kUsage; bad input: one line on stderr, exit status 2; a module that cannot be loaded or
// shows no editor: exit status 1.

#include <windows.h>

// GDI+ after what it needs, which the lean <windows.h> leaves out.
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/hosts/EditorHost.h"
#include "tools/oxlen-editor/CommandLine.h"

namespace {

using namespace editor_tool;

const char* const kUsage =
    "usage: oxlen-editor MODULE [--set INDEX=VALUE]... [--seconds N] [--screenshot FILE]\n"
    "       oxlen-editor --help\n"
    "\n"
    "Shows the editor of a VST2, VST3 or AAX module (Oxlen-vst2.dll, vst3/Oxlen.vst3, Oxlen.aaxplugin) in a\n"
    "window of its own, through the module's own interface, as a small host would, until the window is closed.\n"
    "\n"
    "  --set INDEX=VALUE   a parameter's normalised value (0 to 1), set as the host's automation sets it, before\n"
    "                      the editor opens\n"
    "  --seconds N         closes the window after N seconds\n"
    "  --screenshot FILE   once the editor has drawn, writes the window's contents to a PNG file and closes it\n"
    "\n"
    "What the host hears is printed on standard output, one line each:\n"
    "  window WIDTH HEIGHT               the editor opened, of that size\n"
    "  edit begin|set|end INDEX VALUE   an edit the editor made (normalised value)\n"
    "  resize WIDTH HEIGHT              the plug-in asked for a new window size (which the host gives it)\n"
    "Bad input: exit status 2; a module that cannot be loaded, or has no editor: 1.\n";

struct Options {
  std::string module;
  std::vector<std::pair<int, double>> settings;
  double seconds = 0.0;
  std::string screenshot;
};

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  options.module = ReadArguments(args, [&](const std::string& arg, const auto& next) {
    if (arg == "--set") {
      options.settings.push_back(ParseSetting(next(), arg));
    } else if (arg == "--seconds") {
      options.seconds = ParseNumber(next(), arg);
      if (options.seconds <= 0.0) throw BadInput("--seconds: a time above 0");
    } else if (arg == "--screenshot") {
      options.screenshot = next();
    } else {
      return false;
    }
    return true;
  });
  return options;
}

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

// The window's client area as the screen shows it, into a PNG file (GDI+'s encoder).
bool WriteScreenshot(HWND window, const std::string& path) {
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  bool written = false;
  {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
      {
        static const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
        Gdiplus::Bitmap picture(bitmap, nullptr);
        written = picture.Save(Wide(path).c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
      }
      Gdiplus::GdiplusShutdown(token);
    }
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return written;
}

// The host's top-level window, whose client area the editor fills.
class HostWindow {
 public:
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

  HostWindow(const std::string& title, int width, int height) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = &Proc;
    info.hInstance = GetModuleHandleW(nullptr);
    info.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    info.lpszClassName = L"OxlenEditorHost";
    RegisterClassExW(&info);
    const SIZE outer = OuterSize(width, height);
    window_ = CreateWindowExW(0, L"OxlenEditorHost", Wide(title).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.cx, outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~HostWindow() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND Handle() const { return window_; }
  void Show() {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
  }
  // A client area of this size.
  bool Resize(int width, int height) {
    const SIZE outer = OuterSize(width, height);
    return SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
  }
  static bool closed;

 private:
  static SIZE OuterSize(int width, int height) {
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, kStyle, FALSE, 0);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
      closed = true;
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

bool HostWindow::closed = false;

int Run(const Options& options) {
  std::string error;
  std::unique_ptr<hosts::EditorHost> host = hosts::EditorHost::Load(options.module, error);
  if (!host) {
    std::fprintf(stderr, "oxlen-editor: %s\n", error.c_str());
    return 1;
  }
  for (const auto& [index, value] : options.settings) {
    if (!host->SetParameter(index, value)) {
      std::fprintf(stderr, "oxlen-editor: --set: no parameter has index %d\n", index);
      return 2;
    }
  }
  int width = 0;
  int height = 0;
  if (!host->EditorSize(width, height)) {
    std::fprintf(stderr, "oxlen-editor: the %s plug-in gives no editor size\n", host->FormatName());
    return 1;
  }
  HostWindow window(std::string("Oxlen (") + host->FormatName() + ")", width, height);
  host->calls.edit = [](hosts::EditStep step, int paramIdx, double value) {
    const char* name = step == hosts::EditStep::Begin ? "begin" : step == hosts::EditStep::Set ? "set" : "end";
    char line[96];
    std::snprintf(line, sizeof line, "edit %s %d %.6f", name, paramIdx, value);
    Say(line);
  };
  host->calls.resize = [&window](int newWidth, int newHeight) {
    Say("resize " + std::to_string(newWidth) + " " + std::to_string(newHeight));
    return window.Resize(newWidth, newHeight);
  };
  window.Show();
  if (!host->OpenEditor(reinterpret_cast<std::uintptr_t>(window.Handle()))) {
    std::fprintf(stderr, "oxlen-editor: the %s plug-in did not open its editor\n", host->FormatName());
    return 1;
  }
  // The editor's size may have changed while it opened (a size remembered from the last close).
  if (host->EditorSize(width, height)) window.Resize(width, height);
  Say("window " + std::to_string(width) + " " + std::to_string(height));

  // The host's loop: messages, and the idle call when the host says it is due. It sleeps in between: the
  // editor's frames and ticks are messages of its window.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // A screenshot once the first frames have been drawn and painted.
  constexpr double kScreenshotAfterSeconds = 1.0;
  // When the loop has something of its own to do: the screenshot, or the end of --seconds (0: nothing).
  double deadline = options.seconds;
  if (!options.screenshot.empty() && (deadline <= 0.0 || kScreenshotAfterSeconds < deadline)) {
    deadline = kScreenshotAfterSeconds;
  }
  int status = 0;
  while (!HostWindow::closed) {
    // The waiting messages, for a turn of at most 50 ms: a frame slower than the frame interval always has the
    // next one due.
    const Clock::time_point turnEnd = Clock::now() + std::chrono::milliseconds(50);
    MSG message;
    while (Clock::now() < turnEnd && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    host->Idle();
    if (!options.screenshot.empty() && elapsed() >= kScreenshotAfterSeconds) {
      if (WriteScreenshot(window.Handle(), options.screenshot)) {
        Say("screenshot " + options.screenshot);
      } else {
        std::fprintf(stderr, "oxlen-editor: cannot write %s\n", options.screenshot.c_str());
        status = 1;
      }
      break;
    }
    if (options.seconds > 0.0 && elapsed() >= options.seconds) break;
    const int idleWaitMs = host->IdleWaitMs();
    DWORD waitMs = idleWaitMs < 0 ? INFINITE : static_cast<DWORD>(idleWaitMs);
    if (deadline > 0.0) {
      // Rounded up, so that the wait ends with the deadline passed.
      const double left = std::min(std::ceil(std::max(0.0, deadline - elapsed()) * 1000.0), 3600000.0);
      waitMs = std::min<DWORD>(waitMs, static_cast<DWORD>(left));
    }
    // Also wakes for messages that were already waiting when the turn ended.
    MsgWaitForMultipleObjectsEx(0, nullptr, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  host->CloseEditor();
  Say("closed");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return ToolMain(argc, argv, kUsage, [](const std::vector<std::string>& args) { return Run(ParseOptions(args)); });
}
