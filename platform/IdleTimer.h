#pragma once

#include <atomic>
#include <functional>
#include <utility>

#ifdef _WIN32
#include "platform/win/WindowTimer.h"
#endif

namespace platform {

// The plug-in's 20 ms idle timer. Whoever owns the thread's message loop drives it: a window timer, the
// editor's event loop, a format's idle call, or a test calling Tick(). Ticks outside Start/Stop do nothing.
// On Windows, Start also makes a window timer on the calling thread, which ticks through that thread's
// message loop; Stop (from any thread) waits for a tick that is running there.
class IdleTimer {
 public:
  static constexpr int kIntervalMs = 20;

  explicit IdleTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}

  void Start() {
    running_.store(true, std::memory_order_release);
#ifdef _WIN32
    windowTimer_.Start(kIntervalMs, [this] { Tick(); });
#endif
  }
  void Stop() {
    running_.store(false, std::memory_order_release);
#ifdef _WIN32
    windowTimer_.Stop();
#endif
  }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }

  void Tick() {
    if (IsRunning() && onTick_) onTick_();
  }

  // A host's idle call (VST2 effEditIdle, AAX timer wake-up). It ticks on Linux, where nothing else drives the
  // timer while no editor is open. On Windows the window timer alone ticks, on the creating thread: a host may
  // make its idle calls on another thread, and two threads must never run ticks at once.
  void HostIdle() {
#ifndef _WIN32
    Tick();
#endif
  }

 private:
  std::function<void()> onTick_;
  std::atomic<bool> running_{false};
#ifdef _WIN32
  WindowTimer windowTimer_;
#endif
};

}  // namespace platform
