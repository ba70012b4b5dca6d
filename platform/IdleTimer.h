#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#include "platform/win32/WindowTimer.h"
#endif

namespace platform {

// The plug-in's 20 ms idle timer. Whoever owns a thread's message loop drives it: a window timer, the editor's
// event loop, a format's idle call, or a test calling Tick(). Ticks outside Start/Stop do nothing, and no two ticks
// ever run at once.
//
// While an editor is open, its thread holds the ticks (HoldForThisThread): a tick asked for on any other thread
// stands aside, so that only the editor's thread touches its controls. On Windows, Start also makes a window timer
// on the calling thread, which ticks through that thread's message loop while no editor holds the ticks (an open
// editor's window ticks from a timer of its own); Stop (from any thread) waits for a tick that is running there.
class IdleTimer {
 public:
  static constexpr int kIntervalMs = 20;

  explicit IdleTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}

  void Start() {
    running_.store(true, std::memory_order_release);
#ifdef _WIN32
    windowTimer_.Start(kIntervalMs, [this] { TickUnlessHeld(); });
#endif
  }
  void Stop() {
    running_.store(false, std::memory_order_release);
#ifdef _WIN32
    windowTimer_.Stop();
#endif
  }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }

  // A tick now, unless another thread holds the ticks.
  void Tick() {
    std::lock_guard<std::recursive_mutex> lock(tickLock_);
    if (MayTickHere()) onTick_();
  }

  // A host's idle call (VST2 effIdle and effEditIdle, the AAX timer wake-up, the VST3 run loop's timer). On Linux,
  // where nothing else drives the timer, a tick at most once every kIntervalMs. On Windows the window timers
  // alone tick: a host may make its idle calls on any thread.
  void HostIdle() {
#ifndef _WIN32
    std::lock_guard<std::recursive_mutex> lock(tickLock_);
    if (!MayTickHere()) return;
    const auto now = std::chrono::steady_clock::now();
    // A host timer at the tick's own interval is measured from before the last call's work, so it may come a
    // little sooner after the last tick than the interval: such a call still ticks.
    constexpr auto kEarly = std::chrono::milliseconds(3);
    if (now - lastHostTick_ < std::chrono::milliseconds(kIntervalMs) - kEarly) return;
    lastHostTick_ = now;
    onTick_();
#endif
  }

  // The calling thread (an editor's) holds the ticks until Release: ticks asked for on other threads stand aside.
  // Waits for a tick running on another thread.
  void HoldForThisThread() {
    std::lock_guard<std::recursive_mutex> lock(tickLock_);
    holder_ = std::this_thread::get_id();
  }
  // Runs release (the editor going) with no tick running, then lets ticks run on any thread again.
  template <typename Release>
  void ReleaseAfter(Release release) {
    std::lock_guard<std::recursive_mutex> lock(tickLock_);
    release();
    holder_ = std::thread::id{};
  }

 private:
  // Under tickLock_.
  bool MayTickHere() const {
    return IsRunning() && onTick_ && (holder_ == std::thread::id{} || holder_ == std::this_thread::get_id());
  }
#ifdef _WIN32
  // The window timer of the thread that started the timer: it stands aside while an editor holds the ticks, even
  // one on the same thread, whose window ticks for it.
  void TickUnlessHeld() {
    std::lock_guard<std::recursive_mutex> lock(tickLock_);
    if (holder_ == std::thread::id{} && MayTickHere()) onTick_();
  }
#endif

  std::function<void()> onTick_;
  std::atomic<bool> running_{false};
  // Held while a tick runs and while the ticks change hands. Recursive: the editor may close from inside a tick.
  std::recursive_mutex tickLock_;
  std::thread::id holder_;
#ifndef _WIN32
  std::chrono::steady_clock::time_point lastHostTick_{};
#else
  WindowTimer windowTimer_;
#endif
};

}  // namespace platform
