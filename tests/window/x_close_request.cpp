/*
 * Each call opens its own connection to the named display and closes it before returning, so
 * nothing is shared with SDL's connection.
 */
#include "tests/window/x_close_request.h"

#include <X11/Xlib.h>

namespace rv::test {

bool SendCloseRequest(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, hence data.l.
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // Success means only that the event was sent, not that the window reacted.
    bool sent = XSendEvent(x, window, False, NoEventMask, &close) != 0;
    XFlush(x);
    XCloseDisplay(x);
    return sent;
}

bool DisplayAcceptsClients(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XCloseDisplay(x);
    return true;
}

}  // namespace rv::test
