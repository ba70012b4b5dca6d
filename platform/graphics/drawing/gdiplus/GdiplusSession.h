#pragma once

#include <memory>

namespace platform {

// GDI+ started for as long as anyone holds a session: the first one starts it, the last one to go shuts it
// down. Everything made with GDI+ (bitmaps, fonts, graphics) must go before the session it was made under, so
// objects kept beyond one frame (the font faces of the resource cache) hold a session of their own. Never made
// or released inside DllMain, where GDI+ may not start or stop. Any thread.
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  // False when GDI+ could not be started; nothing may then be drawn.
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace platform
