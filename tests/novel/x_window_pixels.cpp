/*
 * Finds a viewable window by its title in the window tree of a display and copies its content into
 * a row-by-row pixel array. The search starts at the root window, and the outputs are written only
 * once an image has been obtained.
 */
#include "tests/novel/x_window_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rv::test {

namespace {

// Searches depth first below the parent, without testing the parent itself; 0 means no match or a
// failed query.
Window FindNamed(Display* x, Window parent, const std::string& name) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        char* title = nullptr;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
            XFetchName(x, children[i], &title) && title) {
            if (name == title) found = children[i];
        }
        if (title) XFree(title);
        // Children are searched even if they have no title, since window managers often wrap a
        // program's window in a frame of their own.
        if (!found) found = FindNamed(x, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

bool ReadNamedWindow(const std::string& display, const std::string& name, std::vector<uint32_t>* pixels, int* width,
                     int* height) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    bool read = false;
    XWindowAttributes a;
    if (Window window = FindNamed(x, DefaultRootWindow(x), name); window && XGetWindowAttributes(x, window, &a)) {
        if (XImage* image = XGetImage(x, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            pixels->resize(std::size_t(a.width) * std::size_t(a.height));
            // XGetPixel deals with the image's byte order and depth. The mask keeps the low 24
            // bits, and alpha is set to opaque.
            for (int py = 0; py < a.height; ++py)
                for (int px = 0; px < a.width; ++px)
                    (*pixels)[std::size_t(py) * std::size_t(a.width) + std::size_t(px)] =
                        0xFF000000u | uint32_t(XGetPixel(image, px, py) & 0xFFFFFFu);
            *width = a.width;
            *height = a.height;
            read = true;
            XDestroyImage(image);
        }
    }
    XCloseDisplay(x);
    return read;
}

}  // namespace rv::test
