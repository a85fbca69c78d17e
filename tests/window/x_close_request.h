// The X calls of the real-window tests, kept apart from the tests because
// Xlib's macros clash with GoogleTest's names.
#pragma once

#include <string>

namespace rv::test {

// Asks an X window to close the way a window manager does when the user
// clicks its close box (WM_DELETE_WINDOW). False when the display cannot be
// opened or the event cannot be sent.
bool SendCloseRequest(const std::string& display, unsigned long window);

// True when a client can connect to the display.
bool DisplayAcceptsClients(const std::string& display);

}  // namespace rv::test
