#pragma once

#include <atomic>
#include <thread>

namespace platform {

// Frame ticks paced by the display: a thread that waits for each vertical blank of the display (gdi32's
// kernel-mode display calls, looked up at run time) and posts one message to a window per blank, never a
// second one before the window has taken the first. When there is no blank to wait for (no such calls, no
// adapter, a wait that fails) it sleeps 16 ms instead. It only posts; frames are drawn on the window's thread.
class VerticalBlankThread {
 public:
  // window: an HWND; message: what each tick posts to it (wParam and lParam 0).
  VerticalBlankThread(void* window, unsigned message);
  // Stops the thread and waits for it (at most one blank).
  ~VerticalBlankThread();
  VerticalBlankThread(const VerticalBlankThread&) = delete;
  VerticalBlankThread& operator=(const VerticalBlankThread&) = delete;

  // Window's thread, when it handles a tick: the next blank may post again.
  void TickTaken() { posted_.store(false, std::memory_order_release); }
  // Whether the last wait was for a real blank (false while the thread sleeps in its place).
  bool WaitsForBlanks() const { return waitsForBlanks_.load(std::memory_order_acquire); }

 private:
  void Run();

  void* window_;
  unsigned message_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> posted_{false};
  std::atomic<bool> waitsForBlanks_{false};
  std::thread thread_;
};

}  // namespace platform
