// The grab goes through Qt's own connection: with the owner's events kept, the pointer's events
// reach the program's windows as Qt asked for them, and confinement keeps the pointer on the
// grabbing window, so moving towards another monitor moves it over the window's edge.
#include "platform/qt/PointerGrab.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <xcb/xcb.h>

namespace qt {
namespace {

xcb_connection_t* QtConnection() {
  const auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x ? x->connection() : nullptr;
}

}  // namespace

void PointerGrab::Hold(QWidget& window) {
  xcb_connection_t* connection = QtConnection();
  if (!connection) return;
  // A window made anew (a frame change recreates it) took the grab away with the old one.
  const WId wanted = window.winId();
  if (held_ == wanted) return;
  held_ = 0;
  const auto id = static_cast<xcb_window_t>(wanted);
  constexpr std::uint16_t kEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                    XCB_EVENT_MASK_POINTER_MOTION;
  const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(connection, 1, id, kEvents, XCB_GRAB_MODE_ASYNC,
                                                            XCB_GRAB_MODE_ASYNC, id, XCB_NONE, XCB_CURRENT_TIME);
  // A refusal is an answer here, not a fault to report: the run goes on without the grab.
  xcb_generic_error_t* error = nullptr;
  xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(connection, cookie, &error);
  if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) held_ = wanted;
  std::free(reply);
  std::free(error);
}

void PointerGrab::Release() {
  if (std::exchange(held_, 0) == 0) return;
  if (xcb_connection_t* connection = QtConnection()) {
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }
}

}  // namespace qt
