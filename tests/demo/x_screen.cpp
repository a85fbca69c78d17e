#include "tests/demo/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rv::test {

namespace {

// A window that went away meanwhile is a failed read, not the end of the test
// (Xlib's own handler would end the process).
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool ReadWindow(const std::string& display, unsigned long window, platform::ArgbPicture* picture) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XSetErrorHandler(IgnoreError);
    bool read = false;
    XWindowAttributes a;
    if (XGetWindowAttributes(x, Window(window), &a)) {
        if (XImage* image = XGetImage(x, Window(window), 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes,
                                      ZPixmap)) {
            picture->width = a.width;
            picture->height = a.height;
            picture->pixels.resize(std::size_t(a.width) * std::size_t(a.height));
            for (int py = 0; py < a.height; ++py)
                for (int px = 0; px < a.width; ++px)
                    picture->pixels[std::size_t(py) * std::size_t(a.width) + std::size_t(px)] =
                        0xFF000000u | uint32_t(XGetPixel(image, px, py) & 0xFFFFFFu);
            XDestroyImage(image);
            read = true;
        }
    }
    XCloseDisplay(x);
    return read;
}

}  // namespace rv::test
