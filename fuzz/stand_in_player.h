// A small stand-in for the player, for the fuzz targets and the replay of
// their corpora: the real script image, virtual machine, object binding,
// frame-task list, state files and resource store (the dat folder only: no
// packs are mounted), without the plug-in manager, the window or pacing. Its one plug-in, at position 1, is the
// program itself: the stand-in plug-in's exports live in fuzz/stand_in_plugin.cpp,
// so a program that runs scripts here must export its symbols (ENABLE_EXPORTS).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "contract/host_services.h"
#include "contract/plugin_loader.h"
#include "player/frame_tasks.h"
#include "player/machine.h"
#include "player/machine_host.h"
#include "player/object_binding.h"
#include "player/resource_store.h"
#include "player/script_image.h"

namespace rv::fuzz {

class StandInPlayer final : public HostServices, public player::MachineHost, private PluginLoader {
public:
    // `stateFiles`: the state statements and LoadVariables/SaveVariables read
    // and write files of the working folder; otherwise they do nothing.
    explicit StandInPlayer(bool stateFiles);
    // Destroys every object, as shutdown does.
    ~StandInPlayer();
    StandInPlayer(const StandInPlayer&) = delete;
    StandInPlayer& operator=(const StandInPlayer&) = delete;

    // Loads a compiled script from the bytes of a whole file; false when it
    // is damaged beyond loading.
    bool Load(const uint8_t* file, std::size_t size);
    // Frames as the main loop runs them (the update pass, the script slice,
    // the wait countdown) until the run ends, `maxFrames` have run,
    // `maxStatements` statements have run in all, or the statements have
    // spent the evaluation budget of a few statements that each spend it all
    // (a damaged script can make every statement do that).
    void Run(int maxFrames, int maxStatements);

    player::ScriptImage& Image() { return *image_; }
    player::ObjectBinding& Objects() { return objects_; }

    // HostServices.
    void RequestQuit() override { state_.quit = true; }
    void* GetInstance() override { return nullptr; }
    ScriptObject* AddFrameTask(ScriptObject* task, int32_t priority) override;
    ScriptObject* RemoveFrameTask(ScriptObject* task) override;
    void SetFrameTaskPriority(ScriptObject* task, int32_t priority) override { tasks_.SetPriority(task, priority); }
    void* CallPluginExport(const char*, int32_t) override { return nullptr; }
    void* ReadResource(const char* name, void** buffer) override { return store_.ReadResource(name, buffer); }
    void* ReadResourceShared(const char* name) override { return store_.ReadResourceShared(name); }
    uint32_t GetResourceSize(const char* name) override { return store_.GetResourceSize(name); }
    int32_t GetFps() override { return 60; }
    void SetFramePeriod(int32_t) override {}
    bool IsDrawSkipped() override { return false; }
    int32_t GetScriptPosition() override { return machine_.Position(); }
    void JumpToLabel(const char* label) override;
    void SetScriptPosition(int32_t position) override { machine_.SetPosition(position); }
    void SetWaitFrames(int32_t frames) override { state_.waitCount = frames; }
    void LoadVariables(const char* file) override;
    void SaveVariables(const char* file) override;
    void* ReadResourceSized(const char* name, void** buffer, uint32_t* size) override {
        return size ? store_.ReadResourceSized(name, buffer, size) : nullptr;
    }
    int32_t GetFrameNumber() override { return frame_; }

    // MachineHost.
    void RunCallSequence(int32_t first, Value* result) override { objects_.RunCallSequence(first, result); }
    void DeleteObjects(int32_t kind, int32_t value) override { objects_.Delete(kind, value); }
    void RunStateStatement(int32_t opcode, const char* file) override;

private:
    // PluginLoader: position 0 is this program; there is nothing else.
    bool LoadAll() override { return true; }
    void ModulesBegin(ModuleHandle const** out) override { *out = &module_; }
    void ModulesEnd(ModuleHandle const** out) override { *out = &module_ + 1; }
    ModuleHandle FindModule(const char*) override { return nullptr; }
    ModuleHandle GetModule(int32_t position) override { return position == 0 ? module_ : nullptr; }

    const bool stateFiles_;
    ModuleHandle module_;
    player::MachineState state_;
    int32_t frame_ = 0;
    player::ResourceStore store_;
    player::FrameTaskList tasks_;
    std::unique_ptr<player::ScriptImage> image_;
    player::Machine machine_;
    player::ObjectBinding objects_;
};

}  // namespace rv::fuzz
