// Window.rvl: the game window, mouse, keyboard and file drops (WINDOW, which
// is also the plug-in's service) and a log window (LISTBOX).
#include "contract/exports.h"
#include "contract/host_services.h"
#include "contract/tables.h"
#include "platform/settings.h"
#include "window/arguments.h"
#include "window/input_recorder.h"
#include "window/log_box.h"
#include "window/log_window.h"
#include "window/main_window.h"
#include "window/method_ids.h"
#include "window/module_state.h"
#include "window/replay_feeder.h"

namespace rv::window {

namespace {

const ClassRecord kClasses[] = {
    {"WINDOW", kWindowClass},
    {"LISTBOX", kListBoxClass},
    {nullptr, 0},
};

const MethodRecord kMethods[] = {
    {"Open", kOpen},
    {"Close", kClose},
    {"SetWindowName", kSetWindowName},
    {"CursorX", kCursorX},
    {"CursorY", kCursorY},
    {"CursorZ", kCursorZ},
    {"LeftUp", kLeftUp},
    {"LeftDown", kLeftDown},
    {"LeftClick", kLeftClick},
    {"RightUp", kRightUp},
    {"RightDown", kRightDown},
    {"RightClick", kRightClick},
    {"SetCursor", kSetCursor},
    {"Active", kActive},
    {"Put", kPut},
    {"GetKey", kGetKey},
    {"GetKeyDown", kGetKeyDown},
    {"GetKeyUP", kGetKeyUp},
    {"ShowFps", kShowFps},
    {"MessageBox", kMessageBox},
    {"ActiveDrag", kActiveDrag},
    {"NonActiveDrag", kNonActiveDrag},
    {"GetDragFileName", kGetDragFileName},
    {nullptr, 0},
};

// Destroyed in reverse order at unload: a window object the player never
// destroyed gives its SDL resources back first; the recording ends with the
// run, in the frame the host has reached.
ModuleState moduleState;
LogWindow logWindow;
InputRecorder recorder;
ReplayFeeder feeder;
struct UnloadGuard {
    ~UnloadGuard() {
        if (moduleState.current) moduleState.current->ShutDownPlatform(true);
        recorder.Finish(FrameNumber());
    }
} unloadGuard;

// A new run: its recording starts, its replay is read.
void StartRun(HostServices* host) {
    moduleState.host = host;
    if (const char* path = platform::Setting(platform::kRecordSetting)) recorder.Open(path);
    else recorder.Close();
    if (const char* path = platform::Setting(platform::kReplaySetting)) feeder.Load(path);
    else feeder.Clear();
}

ScriptObject* CreateWindowObject(ArgumentList* args) {
    if (moduleState.current) return nullptr;
    auto* object = new MainWindow();
    if (ArgumentCount(args) >= 1) {
        Value width = Argument(args, 0), height = Argument(args, 1);
        object->SetClientSize(width.ToInteger(), height.ToInteger());
        object->CreateMainWindow();
    }
    if (!moduleState.host) return object;
    return moduleState.host->AddFrameTask(object, 0);
}

}  // namespace

ModuleState& Module() { return moduleState; }
LogWindow& Log() { return logWindow; }
InputRecorder& Recorder() { return recorder; }
ReplayFeeder& Feeder() { return feeder; }
int32_t FrameNumber() { return moduleState.host ? moduleState.host->GetFrameNumber() : 0; }

}  // namespace rv::window

RVL_EXPORT(void, 1)(rv::HostServices* host) {
    try {
        rv::window::StartRun(host);
    } catch (...) {
    }
}

RVL_EXPORT(const rv::NameIdRecord*, 2)() { return rv::window::kClasses; }

RVL_EXPORT(const rv::NameIdRecord*, 3)() { return rv::window::kMethods; }

RVL_EXPORT(rv::ScriptObject*, 4)(int32_t classId, rv::ArgumentList* args) {
    try {
        switch (classId) {
            case rv::window::kWindowClass: return rv::window::CreateWindowObject(args);
            case rv::window::kListBoxClass: return new rv::window::LogBox();
            default: return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}

RVL_EXPORT(void*, 100)() {
    return static_cast<rv::WindowService*>(rv::window::Module().current);
}

// The service has WaitMessage (operation 21) after the first twenty.
RVL_EXPORT(int32_t, 101)() { return 21; }
