// The numbered exports of Default.rvl and its class and method tables.
#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "default/data_list.h"
#include "default/method_ids.h"
#include "default/system_object.h"

namespace rv::default_plugin {

namespace {

// Kept for the run; this plug-in calls no host operation.
HostServices* host = nullptr;

// The compiler reads these tables: their order and aliases are binding.
const ClassRecord kClasses[] = {
    {"System", kSystemClass},
    {"DataList", kDataListClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"Random", kRandom},
    {"r", kRandom},
    {"OpenExe", kOpenExe},
    {"TextOmitted", kTextOmitted},
    {"CheckFile", kCheckFile},
    {"CompChar", kCompChar},
    {"ShiftChar", kShiftChar},
    {"sc", kShiftChar},
    {"Push", kPush},
    {"Size", kSize},
    {"Get", kGet},
    {"Clear", kClear},
    {"GetTextLength", kGetTextLength},
    {"strlen", kGetTextLength},
    {"GetFileType", kGetFileType},
    {"GetDate", kGetDate},
    {nullptr, 0},
};

}  // namespace

}  // namespace rv::default_plugin

using namespace rv::default_plugin;

RVL_EXPORT(void, 1)(rv::HostServices* services) { host = services; }

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }

RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList* args) {
    try {
        switch (classId) {
            case kSystemClass: return new SystemObject();
            case kDataListClass: return new DataList(args);
            default: return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

// No service object.
RVL_EXPORT(void*, 100)() { return nullptr; }
