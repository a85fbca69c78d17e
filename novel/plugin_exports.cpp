// QnNovel.rvl: the text box (QNNOVEL), the picture that moves and fades
// (QNIMAGE) and the picture that can also be a movie (QNFLASH). The plug-in
// offers no service object.
#include "contract/exports.h"
#include "contract/tables.h"
#include "novel/method_ids.h"
#include "novel/novel_image.h"
#include "novel/novel_movie.h"
#include "novel/novel_window.h"
#include "novel/services.h"

namespace rv::novel {

namespace {

constexpr int32_t kFrameTaskPriority = 50;

// The compiler reads these tables: their order is binding.
const ClassRecord kClasses[] = {
    {"QNNOVEL", kNovelClass},
    {"QNIMAGE", kImageClass},
    {"QNFLASH", kMovieClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"SetText", kSetText},
    {"AddText", kAddText},
    {"SetDrawSpeed", kSetDrawSpeed},
    {"Show", kShow},
    {"Hide", kHide},
    {"Config", kConfig},
    {"ConfigDirect", kConfigDirect},
    {"GetActive", kGetActive},
    {"Finish", kFinish},
    {"SetImage", kSetImage},
    {"SetAlpha", kSetAlpha},
    {"PlayMove", kPlayMove},
    {"StopMove", kStopMove},
    {nullptr, 0},
};

ScriptObject* MakeObject(int32_t classId) {
    switch (classId) {
        case kNovelClass: return new NovelWindow();
        case kImageClass: return new NovelImage();
        case kMovieClass: return new NovelMovie();
        default: return nullptr;
    }
}

}  // namespace

}  // namespace rv::novel

using namespace rv::novel;

RVL_EXPORT(void, 1)(rv::HostServices* host) { SetHost(host); }

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }

// Constructor arguments are ignored. The new object is registered as a frame
// task and what AddFrameTask returns is the result.
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    if (!Host()) return nullptr;
    try {
        rv::ScriptObject* object = MakeObject(classId);
        return object ? Host()->AddFrameTask(object, kFrameTaskPriority) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

RVL_EXPORT(void*, 100)() { return nullptr; }
