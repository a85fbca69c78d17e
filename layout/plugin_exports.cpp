// The numbered exports of Panefold.rvl and its class and method tables. The
// plug-in offers no service object, so it has no export 100.
#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "layout/method_ids.h"
#include "layout/panefold_object.h"

namespace rv::layout {

namespace {

// Kept for the run; every Panefold object reaches the player through it.
HostServices* host = nullptr;

constexpr int32_t kFrameTaskPriority = 50;

// The compiler reads these tables: their order is binding.
const ClassRecord kClasses[] = {
    {"Panefold", kPanefoldClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"OpenPage", kOpenPage},     {"ClosePage", kClosePage}, {"LockPage", kLockPage},   {"UnLockPage", kUnLockPage},
    {"GetEvent", kGetEvent},     {"SetFolder", kSetFolder}, {"GetValue", kGetValue},   {"SetValue", kSetValue},
    {"GetVal", kGetValue},       {"SetVal", kSetValue},     {"CommandTxt", kCommandTxt}, {"Active", kActive},
    {"Skip", kSkip},             {"Show", kShow},           {"Hide", kHide},           {nullptr, 0},
};

}  // namespace

}  // namespace rv::layout

using namespace rv::layout;

RVL_EXPORT(void, 1)(rv::HostServices* services) { host = services; }

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }

// Argument 0, as text, names the layout file. The graphics service is looked
// up for each new object; the layout file is not read before a page opens.
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList* args) {
    if (classId != kPanefoldClass || !host) return nullptr;
    try {
        rv::Value file = rv::Argument(args, 0);
        LayoutServices services;
        services.host = host;
        services.graphics = static_cast<rv::GraphicsService*>(host->CallPluginExport("Pixmoor.rvl", 100));
        return host->AddFrameTask(new PanefoldObject(services, file.ToText()), kFrameTaskPriority);
    } catch (...) {
        return nullptr;
    }
}
