#pragma once

#include <functional>
#include <memory>

namespace platform {

// A window timer on the thread that starts it: a message-only window of that thread carries the timer, so
// ticks run whenever the thread dispatches its messages, as a host's UI thread does. Stop may be called from
// any thread.
class WindowTimer {
 public:
  struct State;

  WindowTimer() = default;
  ~WindowTimer() { Stop(); }
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  // Ticks every intervalMs on the calling thread; false when the window or its timer could not be made.
  bool Start(unsigned intervalMs, std::function<void()> onTick);
  // No tick starts after Stop has returned; one running on the timer's thread is waited for (unless Stop is
  // called from inside it).
  void Stop();
  bool IsRunning() const { return state_ != nullptr; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
