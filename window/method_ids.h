// Class and method ids of the window plug-in. The method table lists the
// methods of both classes; each object reads an id in its own way (200 is
// GetKey on a window and Put on a log).
#pragma once

#include <cstdint>

namespace rv::window {

enum ClassId : int32_t {
    kWindowClass = 100,
    kListBoxClass = 200,
};

enum MethodId : int32_t {
    kOpen = 100,
    kClose = 101,
    kCursorX = 110,
    kCursorY = 111,
    kCursorZ = 112,
    kLeftUp = 120,
    kLeftDown = 121,
    kLeftClick = 122,
    kRightUp = 130,
    kRightDown = 131,
    kRightClick = 132,
    kSetCursor = 140,
    kActive = 141,
    kSetWindowName = 142,
    kShowFps = 143,
    kMessageBox = 144,
    kGetKey = 200,
    kPut = 200,
    kGetKeyDown = 201,
    kGetKeyUp = 202,
    kActiveDrag = 300,
    kNonActiveDrag = 301,
    kGetDragFileName = 302,
};

}  // namespace rv::window
