// Class and method ids of QnNovel.rvl. The numbers are written into compiled
// scripts, so they never change. One method table serves all three classes;
// an id means what the receiving class makes of it.
#pragma once

#include <cstdint>

namespace rv::novel {

enum ClassId : int32_t {
    kNovelClass = 101,  // QNNOVEL
    kImageClass = 102,  // QNIMAGE
    kMovieClass = 103,  // QNFLASH
};

enum MethodId : int32_t {
    kSetText = 100,       // QNNOVEL
    kSetImage = 100,      // QNIMAGE, QNFLASH
    kAddText = 101,       // QNNOVEL
    kSetAlpha = 101,      // QNIMAGE, QNFLASH
    kSetDrawSpeed = 102,  // QNNOVEL
    kShow = 201,
    kHide = 202,
    kConfig = 203,
    kConfigDirect = 204,
    kGetActive = 205,
    kFinish = 206,
    kPlayMove = 300,  // QNFLASH
    kStopMove = 301,  // QNFLASH
};

}  // namespace rv::novel
