#pragma once

// What the window tests share: the fixture's display, a check for X errors, and the X resources and client count
// of the server, through which a leaked window, pixmap, cursor, font or connection shows.

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace xtest {

// Points DISPLAY at the display of the Xvfb fixture (its number in the file the fixture writes). False, with the
// reason, when the fixture has not started one.
inline bool UseFixtureDisplay(std::string& why) {
#ifdef OXLEN_XVFB_DISPLAY_FILE
  std::ifstream file(OXLEN_XVFB_DISPLAY_FILE);
  int number = -1;
  if (!(file >> number) || number < 0) {
    why = std::string("no display number in ") + OXLEN_XVFB_DISPLAY_FILE + " (ctest starts Xvfb as fixture xvfb)";
    return false;
  }
  setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
  return true;
#else
  why = "built without the Xvfb fixture";
  return false;
#endif
}

// Counts the X errors of every connection in the process while it lives (the default handler would end the
// process instead).
class ErrorCounter {
 public:
  ErrorCounter() {
    count_ = 0;
    previous_ = XSetErrorHandler(&Count);
  }
  ~ErrorCounter() { XSetErrorHandler(previous_); }
  ErrorCounter(const ErrorCounter&) = delete;
  ErrorCounter& operator=(const ErrorCounter&) = delete;
  int Count() const { return count_; }
  unsigned char LastCode() const { return lastCode_; }

 private:
  static int Count(Display*, XErrorEvent* error) {
    ++count_;
    lastCode_ = error->error_code;
    return 0;
  }
  static inline int count_ = 0;
  static inline unsigned char lastCode_ = 0;
  static inline XErrorHandler previous_ = nullptr;
};

// What the server holds for all its clients.
struct ServerResources {
  int clients = 0;
  long resources = 0;  // windows, pixmaps, cursors, fonts, graphics contexts, ... of every client
  bool operator==(const ServerResources&) const = default;
};

inline ServerResources CountServerResources(Display* display) {
  ServerResources total;
  int count = 0;
  XResClient* clients = nullptr;
  if (XResQueryClients(display, &count, &clients) == 0) return total;
  total.clients = count;
  for (int i = 0; i < count; ++i) {
    int types = 0;
    XResType* kinds = nullptr;
    if (XResQueryClientResources(display, clients[i].resource_base, &types, &kinds) == 0) continue;
    for (int t = 0; t < types; ++t) total.resources += kinds[t].count;
    XFree(kinds);
  }
  XFree(clients);
  return total;
}

}  // namespace xtest
