// Holds the pointer for one of the program's windows while it shows a display in exclusive mode:
// every movement of the mouse reaches that window, on whichever monitor the user moves it.
#pragma once

#include <qwindowdefs.h>

namespace qt {

// An active pointer grab on the X11 display, confined to the window. Where it cannot be had
// (another client holds the pointer, the window is not shown yet, no X11), nothing is held and
// the window gets what the pointer does over it, as any window does.
class PointerGrab {
 public:
  PointerGrab() = default;
  ~PointerGrab() { Release(); }
  PointerGrab(const PointerGrab&) = delete;
  PointerGrab& operator=(const PointerGrab&) = delete;

  // Takes the pointer for `window` unless it holds it already.
  void Hold(QWidget& window);
  // Gives it back; also when the server has already let it go with a window that went out of
  // sight.
  void Release();

 private:
  WId held_ = 0;  // the native window it holds the pointer for
};

}  // namespace qt
