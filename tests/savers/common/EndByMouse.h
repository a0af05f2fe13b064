// A user ending a screensaver by moving the pointer over the virtual display.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "tests/savers/common/Launcher.h"

namespace launcher {

struct ScreenPoint {
  int X = 0, Y = 0;
};

// Moves the pointer to and fro over the display, between `from` and `to`, until the program
// ends, as a user ending the screensaver does; the wait status, or none when it did not end in
// time.
inline std::optional<int> EndByMouse(const std::string& display, pid_t child, ScreenPoint from = {200, 200},
                                     ScreenPoint to = {400, 300}) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return std::nullopt;
  std::optional<int> status;
  const auto until = Clock::now() + 120s;
  for (int move = 0; !status && Clock::now() < until; ++move) {
    const ScreenPoint& at = move % 2 ? to : from;
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, at.X, at.Y);
    XFlush(x);
    status = WaitUntil(child, Clock::now() + 100ms);
  }
  XCloseDisplay(x);
  return status;
}

}  // namespace launcher
