#pragma once

#include <algorithm>
#include <chrono>

namespace platform {

// When an editor's frames are due and how far each one steps its animations: at most 60 frames a second, on
// whatever ticks its window is given (a host's idle calls, a window timer, the display's vertical blanks). Times
// come from the caller, so that the rules can be checked against a clock of one's own.
class FrameScheduler {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kFrameInterval = std::chrono::microseconds(16667);  // 60 frames a second
  // A tick this much before a frame is due still takes it: ticks that come at the frame rate (a display's blank,
  // a host's timer) wander a little about their times, and a tick taken late would halve the rate. Frames stay
  // 60 a second over time, since each is due a frame interval after the last one was due.
  static constexpr Clock::duration kEarliestTick = std::chrono::microseconds(2667);
  // The longest frame step: after a pause of the ticks, animations jump rather than race.
  static constexpr double kLongestStepSeconds = 0.25;

  // Whether a tick at now runs a frame.
  bool Due(Clock::time_point now) const { return now >= EarliestTick(); }
  // The first time a tick runs a frame (in the past while one is due now).
  Clock::time_point EarliestTick() const { return nextFrame_ - kEarliestTick; }

  // Runs a frame at now and returns its step in seconds: the time since the last frame, at most
  // kLongestStepSeconds, or one frame interval for the first one. The next frame is due a frame interval after
  // this one was; when the ticks have fallen behind that, a frame interval after now, so that a late tick never
  // brings a burst of frames.
  double Take(Clock::time_point now) {
    const double seconds =
        lastFrame_ == Clock::time_point{}
            ? std::chrono::duration<double>(kFrameInterval).count()
            : std::min(std::chrono::duration<double>(now - lastFrame_).count(), kLongestStepSeconds);
    lastFrame_ = now;
    nextFrame_ += kFrameInterval;
    if (nextFrame_ <= now) nextFrame_ = now + kFrameInterval;
    return seconds;
  }

  // The window's pixels were made anew (a new window, a new size from either side): the next tick runs a frame,
  // now, not a frame later.
  void DueNow() { nextFrame_ = Clock::time_point{}; }

 private:
  Clock::time_point nextFrame_{};
  Clock::time_point lastFrame_{};
};

}  // namespace platform
