#pragma once

// What the Windows window tests share (run under wine on the Xvfb fixture's display): a host's top-level window,
// this thread's message loop, the user's pointer (SendInput, so that input takes the system's whole road:
// hit-testing, capture, double clicks), pixels as the screen shows them, and the process's GDI and USER objects.

#include <windows.h>

// (after windows.h)
#include <winternl.h>
#undef DrawText  // the editor's drawing interface has a DrawText of its own

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace wintest {

// Dispatches this thread's messages, as a host's user-interface thread does, for the given time (a frame that
// takes longer than the frame interval always has the next one due: the time is checked between messages).
inline void PumpFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    MSG message;
    while (std::chrono::steady_clock::now() < end && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < end);
}

// Dispatches messages until done() holds (checked between messages), at most timeoutMs; whether it held.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    PumpFor(2);
  }
  return true;
}

// The host's window: a top-level window without a frame at a place on the screen, whose client area the
// plug-in's window is a child of. Keys that reach it are counted.
class HostWindow {
 public:
  HostWindow(int x, int y, int width, int height) {
    static const ATOM windowClass = [] {
      WNDCLASSEXW info{};
      info.cbSize = sizeof info;
      info.lpfnWndProc = &Proc;
      info.hInstance = GetModuleHandleW(nullptr);
      info.lpszClassName = L"OxlenTestHost";
      return RegisterClassExW(&info);
    }();
    (void)windowClass;
    window_ = CreateWindowExW(0, L"OxlenTestHost", L"Oxlen test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                              width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetForegroundWindow(window_);
    PumpFor(50);
  }
  ~HostWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND Handle() const { return window_; }
  void Resize(int width, int height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  int keysReceived = 0;
  int charactersReceived = 0;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_KEYDOWN) ++self->keysReceived;
    if (self != nullptr && message == WM_CHAR) ++self->charactersReceived;
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
};

// The user's buttons, through the system's input queue.
inline void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// Moves go to exact pixels (absolute SendInput positions are rounded through 65536ths of the screen).
inline void MoveTo(int x, int y) {
  SetCursorPos(x, y);
  PumpFor(30);
}
inline void LeftDown() {
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  PumpFor(30);
}
inline void LeftUp() {
  SendMouse(MOUSEEVENTF_LEFTUP);
  PumpFor(30);
}

// A point of a window's client area on the screen.
inline POINT OnScreen(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

// The colour of one pixel of a window's client area as the screen shows it, 0xRRGGBB.
inline std::uint32_t PixelAt(HWND window, int x, int y) {
  HDC context = GetDC(window);
  const COLORREF color = GetPixel(context, x, y);
  ReleaseDC(window, context);
  return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

inline SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// A window's client area as the screen shows it, copied at once (one pixel at a time is slow under wine).
struct Capture {
  explicit Capture(HWND window) {
    const SIZE size = ClientSize(window);
    width = size.cx;
    height = size.cy;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
      GdiFlush();
      std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
      SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
  }
  // 0xRRGGBB
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
           0xFFFFFFu;
  }

  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The process's GDI objects (bitmaps, device contexts, brushes, fonts, regions) and USER objects (windows,
// cursors, menus, timers' windows).
struct GuiObjects {
  long gdi = 0;
  long user = 0;
  bool operator==(const GuiObjects&) const = default;
};

namespace detail {

// wine answers GetGuiResources with "not implemented"; its GDI handle table, which the process block points to
// as Windows' does, tells instead: one 24-byte entry per handle, whose type byte (offset 14) is 0 when free.
inline long CountWineGdiHandles() {
  using QueryProc = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess");
  if (found == nullptr) return -1;
  PROCESS_BASIC_INFORMATION basic{};
  if (reinterpret_cast<QueryProc>(reinterpret_cast<void*>(found))(GetCurrentProcess(), ProcessBasicInformation, &basic,
                                                                  sizeof basic, nullptr) != 0) {
    return -1;
  }
  const auto* peb = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress);
  const unsigned char* table = nullptr;
  std::memcpy(&table, peb + 0xF8, sizeof table);  // GdiSharedHandleTable
  if (table == nullptr) return -1;
  long count = 0;
  for (std::size_t entry = 0; entry < 0x10000; ++entry) count += table[entry * 24 + 14] != 0 ? 1 : 0;
  return count;
}

inline BOOL CALLBACK CountWindow(HWND window, LPARAM counter) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<long*>(counter);
  EnumChildWindows(window, &CountWindow, counter);
  return TRUE;
}

// Without a USER object count: the process's windows, top-level, children and message-only.
inline long CountWindows() {
  long count = 0;
  EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
  for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountWindow(window, reinterpret_cast<LPARAM>(&count));
  }
  return count;
}

}  // namespace detail

inline GuiObjects CountGuiObjects() {
  SetLastError(ERROR_SUCCESS);
  GuiObjects objects{static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)),
                     static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))};
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return objects;
  return GuiObjects{detail::CountWineGdiHandles(), detail::CountWindows()};
}

}  // namespace wintest
