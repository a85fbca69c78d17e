/*
 * Reads other clients' windows over a connection opened and closed within each call, so the caller
 * needs only a display name and a window id.
 */
#include "tests/window/x_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rv::test {

bool WindowOnScreen(const std::string& display, unsigned long window, ScreenRect* rect) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XWindowAttributes a;
    Window child;
    // A window's own x and y are relative to its parent, so its corner (0, 0) is translated to the
    // root window.
    bool read = XGetWindowAttributes(x, window, &a) != 0 &&
                XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rect->x, &rect->y, &child) != 0;
    rect->width = a.width;
    rect->height = a.height;
    XCloseDisplay(x);
    return read;
}

int DarkPixels(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return -1;
    // Stays -1 unless an image is read; 0 means no dark pixels.
    int dark = -1;
    XWindowAttributes a;
    if (XGetWindowAttributes(x, window, &a) != 0) {
        if (XImage* image = XGetImage(x, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            dark = 0;
            for (int py = 0; py < a.height; ++py)
                for (int px = 0; px < a.width; ++px) {
                    unsigned long p = XGetPixel(image, px, py);
                    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    // All three channels must be below 128: 0x7F7F7F counts, pure blue 0x0000FF
                    // does not.
                    if (r < 128 && g < 128 && b < 128) ++dark;
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(x);
    return dark;
}

}  // namespace rv::test
