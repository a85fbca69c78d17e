// Numbered exports. A library publishes entry N as the C symbol rvl_export_<N>;
// the platform layer finds it with FindExport(library, N).
//
// Plug-in exports:
//   1   void          SetHost(HostServices*)           once, before the script loads
//   2   NameIdRecord* GetClassTable()                  read by the compiler
//   3   NameIdRecord* GetMethodTable()                 read by the compiler
//   4   ScriptObject* CreateObject(int32_t, ArgumentList*)  null on failure
//   100 void*         GetService()                     the service object or null
//   101 int32_t       GetServiceOperationCount()       how many operations the service
//                                                      has after the script-object ones;
//                                                      absent: the first contract's count
//   102 WindowRenderer* (Pixmoor.rvl) GetWindowRenderer()  what the main window needs of its renderer
// Player exports (Tavoro.rvl):
//   1   int32_t Develop(void* instance)                development dialog, 1 on quit
//   2   void    Run(void* instance)
//   3   void    RunWithCallback(void* instance, TextCallback)
//   4   int32_t RunChecked(void* instance, TextCallback)  as 3; answers the run's
//                                                      outcome (RunOutcome)
// Manager export (Hubrel.rvl):
//   1   PluginLoader* GetLoader()
//
// No exception may leave an export.
#pragma once

#include <cstdint>

#define RVL_EXPORT_SYMBOL(N) rvl_export_##N
#define RVL_EXPORT_NAME(N) "rvl_export_" #N

// Usage: RVL_EXPORT(void, 1)(rv::HostServices* host) { ... }
#define RVL_EXPORT(ReturnType, N) \
    extern "C" __attribute__((visibility("default"))) ReturnType RVL_EXPORT_SYMBOL(N)

namespace rv {

class HostServices;
class ScriptObject;
class ArgumentList;
class PluginLoader;
struct NameIdRecord;

using SetHostExport = void (*)(HostServices* host);
using TableExport = const NameIdRecord* (*)();
using CreateObjectExport = ScriptObject* (*)(int32_t classId, ArgumentList* args);
using ServiceExport = void* (*)();
using ServiceOperationCountExport = int32_t (*)();

using TextCallback = void (*)(const char* text);
using DevelopExport = int32_t (*)(void* instance);
using RunExport = void (*)(void* instance);
using RunWithCallbackExport = void (*)(void* instance, TextCallback callback);
using RunCheckedExport = int32_t (*)(void* instance, TextCallback callback);

// What player export 4 answers: a run that replays a recording passes, fails
// one of its checks, or cannot replay it. A run without a replay passes.
enum RunOutcome : int32_t { kRunPassed = 0, kRunCheckFailed = 1, kRunReplayUnusable = 2 };

using GetLoaderExport = PluginLoader* (*)();

}  // namespace rv
