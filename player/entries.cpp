// Tavoro.rvl's exports: 1 the development entry, 2 a plain run, 3 a run whose
// sent texts reach a callback, 4 the same answering its outcome. Every entry first makes the program's folder
// the working folder. No exception leaves an export.
#include "contract/exports.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "player/dev_dialog.h"
#include "player/player.h"

namespace {

// Process-wide, as the host's GetInstance and the dialog's memory need.
void* instanceHandle = nullptr;
rv::player::DevelopmentChecks rememberedChecks;

void Enter(void* instance) {
    rv::platform::EnterProgramFolder();
    instanceHandle = instance;
}

int32_t RunOnce(rv::TextCallback callback) {
    try {
        rv::player::Player player(instanceHandle, callback);
        return player.Run();
    } catch (...) {
        // A run that cannot go on ends; nothing may cross the export.
        return rv::kRunReplayUnusable;
    }
}

// Starts a tool of the program folder and waits for it; false when it could
// not be started.
bool RunTool(const char* name) { return rv::platform::RunAndWait(std::string("./") + name) >= 0; }

}  // namespace

RVL_EXPORT(int32_t, 1)(void* instance) {
    Enter(instance);
    for (;;) {
        rv::player::DevelopmentChecks checks = rememberedChecks;
        if (rv::player::ShowDevelopmentDialog(&checks) == rv::player::DevelopmentChoice::Quit) return 1;
        rememberedChecks = {};
        if (checks.compileScripts && RunTool("Brontal")) rememberedChecks.compileScripts = true;
        if (checks.packData && RunTool("Gremble")) rememberedChecks.packData = true;
        RunOnce(nullptr);
    }
}

RVL_EXPORT(void, 2)(void* instance) {
    Enter(instance);
    RunOnce(nullptr);
}

RVL_EXPORT(void, 3)(void* instance, rv::TextCallback callback) {
    Enter(instance);
    RunOnce(callback);
}

RVL_EXPORT(int32_t, 4)(void* instance, rv::TextCallback callback) {
    Enter(instance);
    return RunOnce(callback);
}
