/*
 * Keeps a process-wide count of sessions under a mutex. The first session starts GDI+, the last
 * one shuts it down, and each session records whether the start succeeded.
 */
#include "platform/graphics/drawing/gdiplus/GdiplusSession.h"

// GDI+ after what it needs, which the lean <windows.h> leaves out.
// clang-format off
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <mutex>

namespace platform {
namespace {

struct Startup {
  std::mutex mutex;
  int sessions = 0;
  bool started = false;
  ULONG_PTR token = 0;
};

Startup& State() {
  static Startup state;
  return state;
}

}  // namespace

GdiplusSession::GdiplusSession() {
  Startup& state = State();
  const std::lock_guard lock(state.mutex);
  // Only the first session of a run tries to start GDI+. A failed start is not retried until every
  // session has gone.
  if (state.sessions == 0) {
    Gdiplus::GdiplusStartupInput input;
    state.started = Gdiplus::GdiplusStartup(&state.token, &input, nullptr) == Gdiplus::Ok;
  }
  ++state.sessions;
  ok_ = state.started;
}

GdiplusSession::~GdiplusSession() {
  Startup& state = State();
  const std::lock_guard lock(state.mutex);
  // Shuts down only after a successful start.
  if (--state.sessions == 0 && state.started) {
    Gdiplus::GdiplusShutdown(state.token);
    state.started = false;
  }
}

}  // namespace platform
