#include "platform/win32/WindowTimer.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/win32/ModuleHandle.h"

namespace platform {

struct WindowTimer::State {
  std::function<void()> onTick;
  // Held while a tick runs, so that Stop on another thread waits for it; Stop from inside a tick re-enters it.
  std::recursive_mutex tickLock;
  bool stopped = false;
  HWND window = nullptr;
  DWORD threadId = 0;
};

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr const wchar_t* kWindowClassName = L"OxlenIdleTimer";

// The live timer windows of this module; the window procedure finds its timer here, so that no window
// holds a pointer that a stop on another thread could free under it.
class TimerWindows {
 public:
  void Add(HWND window, std::shared_ptr<WindowTimer::State> state) {
    std::lock_guard<std::mutex> guard(lock_);
    windows_[window] = std::move(state);
  }
  std::shared_ptr<WindowTimer::State> Find(HWND window) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second;
  }
  // True when the window's entry was this state's and is gone now.
  bool Remove(HWND window, const WindowTimer::State* state) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = windows_.find(window);
    if (found == windows_.end() || found->second.get() != state) return false;
    windows_.erase(found);
    return true;
  }

 private:
  std::mutex lock_;
  std::map<HWND, std::shared_ptr<WindowTimer::State>> windows_;
};

TimerWindows& LiveTimerWindows() {
  static TimerWindows windows;
  return windows;
}

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    if (std::shared_ptr<WindowTimer::State> state = LiveTimerWindows().Find(window)) {
      std::lock_guard<std::recursive_mutex> tick(state->tickLock);
      if (!state->stopped) state->onTick();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The timer windows' class, registered for this module on first use and unregistered when it unloads.
class TimerWindowClass {
 public:
  TimerWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = TimerWindowProc;
    windowClass.hInstance = Module();
    windowClass.lpszClassName = kWindowClassName;
    registered_ = RegisterClassExW(&windowClass) != 0;
  }
  ~TimerWindowClass() {
    if (registered_) UnregisterClassW(kWindowClassName, Module());
  }
  TimerWindowClass(const TimerWindowClass&) = delete;
  TimerWindowClass& operator=(const TimerWindowClass&) = delete;

  HWND CreateWindowOnThisThread() const {
    if (!registered_) return nullptr;
    return CreateWindowExW(0, kWindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module(), nullptr);
  }

 private:
  static HINSTANCE Module() { return static_cast<HINSTANCE>(ModuleHandle()); }
  bool registered_ = false;
};

const TimerWindowClass& WindowClass() {
  static const TimerWindowClass windowClass;
  return windowClass;
}

}  // namespace

bool WindowTimer::Start(unsigned intervalMs, std::function<void()> onTick) {
  Stop();
  auto state = std::make_shared<State>();
  state->onTick = std::move(onTick);
  state->threadId = GetCurrentThreadId();
  state->window = WindowClass().CreateWindowOnThisThread();
  if (state->window == nullptr) return false;
  LiveTimerWindows().Add(state->window, state);
  if (SetTimer(state->window, kTimerId, intervalMs, nullptr) == 0) {
    LiveTimerWindows().Remove(state->window, state.get());
    DestroyWindow(state->window);
    return false;
  }
  state_ = std::move(state);
  return true;
}

void WindowTimer::Stop() {
  if (state_ == nullptr) return;
  const std::shared_ptr<State> state = std::move(state_);
  {
    std::lock_guard<std::recursive_mutex> tick(state->tickLock);
    state->stopped = true;
  }
  if (!LiveTimerWindows().Remove(state->window, state.get())) return;
  if (GetCurrentThreadId() == state->threadId) {
    KillTimer(state->window, kTimerId);
    DestroyWindow(state->window);
  } else if (GetWindowThreadProcessId(state->window, nullptr) == state->threadId) {
    // Only the owning thread may destroy the window. It gets the system's window procedure, which needs
    // nothing of this module (which may be unloaded before that thread reads its messages), and is asked to
    // close. A window whose thread has ended is gone already.
    SetWindowLongPtrW(state->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    KillTimer(state->window, kTimerId);
    PostMessageW(state->window, WM_CLOSE, 0, 0);
  }
}

}  // namespace platform
