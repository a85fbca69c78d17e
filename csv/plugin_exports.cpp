// The numbered exports of CSV.rvl and its class and method tables. The
// plug-in offers no service object, so it has no export 100.
#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "csv/csv_loader.h"
#include "csv/method_ids.h"

namespace rv::csv {

namespace {

// Kept for the run; every CSVLOADER reads through it.
HostServices* host = nullptr;

constexpr int32_t kFrameTaskPriority = 50;

// The compiler reads these tables: their order is binding.
const ClassRecord kClasses[] = {
    {"CSVLOADER", kCsvLoaderClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"Load", kLoad},
    {"Next", kNext},
    {"Get", kGet},
    {"SetLine", kSetLine},
    {"CheckEnd", kCheckEnd},
    {"WordCount", kWordCount},
    {nullptr, 0},
};

}  // namespace

}  // namespace rv::csv

using namespace rv::csv;

RVL_EXPORT(void, 1)(rv::HostServices* services) { host = services; }

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return kMethods; }

// Constructor arguments are ignored. The new object is registered as a frame
// task and what AddFrameTask returns is the result. Without a host nothing
// could be read, so creation fails.
RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList*) {
    if (classId != kCsvLoaderClass || !host) return nullptr;
    try {
        return host->AddFrameTask(new CsvLoader(host), kFrameTaskPriority);
    } catch (...) {
        return nullptr;
    }
}
