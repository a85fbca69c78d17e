// A HostServices that records what a plug-in asks of it, for testing a plug-in
// library without the player. Frame tasks are kept in priority order;
// resources are read from a folder on disk (as the dat folder would be).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "contract/host_services.h"
#include "platform/files.h"
#include "platform/heap.h"

namespace rv::test {

// Requests that would steer a player are only counted or stored in the public fields, so a test
// sets what the plug-in is told (fps, frame, drawSkipped) and reads back what it asked for. Tasks
// and resources do work: tasks are owned through RemoveFrameTask, and resources come from real
// files.
class FakeHost : public HostServices {
public:
    struct Task {
        ScriptObject* object;
        int32_t priority;
    };

    void RequestQuit() override { ++quitRequests; }
    void* GetInstance() override { return instance; }
    ScriptObject* AddFrameTask(ScriptObject* task, int32_t priority) override {
        priority = std::clamp(priority, 0, 255);
        // Finds the first task with a greater priority, so equal priorities keep the order they
        // were added in: with 10, 20, 30 in the list, a new 20 lands just before the 30.
        auto at = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.priority > priority; });
        task->OnFrameTaskAdded();
        tasks.insert(at, {task, priority});
        return task;
    }
    ScriptObject* RemoveFrameTask(ScriptObject* task) override {
        auto at = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.object == task; });
        // A task that isn't in the list comes back untouched; null tells the caller that it was
        // found and deleted.
        if (at == tasks.end()) return task;
        // Out of the list first, so that a call back into the host from ReleaseResources or the
        // destructor no longer finds this task.
        tasks.erase(at);
        task->ReleaseResources();
        delete task;
        return nullptr;
    }
    void SetFrameTaskPriority(ScriptObject* task, int32_t priority) override {
        auto at = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.object == task; });
        if (at == tasks.end()) return;
        // Taking the task out and inserting it again puts it behind others of the same priority,
        // even when its priority doesn't change.
        tasks.erase(at);
        priority = std::clamp(priority, 0, 255);
        tasks.insert(std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.priority > priority; }),
                     {task, priority});
    }
    void* CallPluginExport(const char* file, int32_t number) override {
        exportCalls.push_back(std::string(file) + "#" + std::to_string(number));
        return nullptr;
    }
    void* ReadResource(const char* name, void** buffer) override {
        std::string path;
        std::vector<uint8_t> data;
        if (!platform::ResolveGamePath(resourceFolder + "\\" + name, &path) || !platform::ReadWholeFile(path, &data))
            return nullptr;
        // The size doubles from 1024 until it holds the data rounded up to the next multiple of 4
        // above its length, so at least one zero byte follows the data. 1023 bytes need 1024 and
        // fit; 1024 bytes need 1028 and get 2048.
        std::size_t need = 1024;
        while (need < ((data.size() + 4) & ~std::size_t(3))) need *= 2;
        if (!*buffer) {
            *buffer = platform::HeapAlloc(need);
        } else if (platform::HeapSize(*buffer) < need) {
            // A failed reallocation leaves the old block in *buffer, still the caller's; the size
            // check below then answers null.
            if (void* grown = platform::HeapReAlloc(*buffer, need)) *buffer = grown;
        }
        if (!*buffer || platform::HeapSize(*buffer) < need) return nullptr;
        // Clears the whole block, not just the part to be filled, since a reused buffer can hold
        // the tail of a longer resource.
        std::memset(*buffer, 0, platform::HeapSize(*buffer));
        if (!data.empty()) std::memcpy(*buffer, data.data(), data.size());
        return *buffer;
    }
    // All shared reads use one buffer, so the next one overwrites, and may move, what an earlier
    // one returned.
    void* ReadResourceShared(const char* name) override { return ReadResource(name, &shared); }
    // Answers 0 for a missing file and for an empty one alike.
    uint32_t GetResourceSize(const char* name) override {
        std::string path;
        std::vector<uint8_t> data;
        if (!platform::ResolveGamePath(resourceFolder + "\\" + name, &path) || !platform::ReadWholeFile(path, &data))
            return 0;
        return uint32_t(data.size());
    }
    int32_t GetFps() override { return fps; }
    void SetFramePeriod(int32_t period) override { framePeriod = period; }
    bool IsDrawSkipped() override { return drawSkipped; }
    int32_t GetScriptPosition() override { return position; }
    void JumpToLabel(const char* label) override { jumps.push_back(label); }
    void SetScriptPosition(int32_t p) override { position = p; }
    void SetWaitFrames(int32_t frames) override { waitFrames = frames; }
    void LoadVariables(const char* file) override { loads.push_back(file); }
    void SaveVariables(const char* file) override { saves.push_back(file); }
    void* ReadResourceSized(const char* name, void** buffer, uint32_t* size) override {
        *size = 0;
        void* data = ReadResource(name, buffer);
        // The size is the file's length, not the block's: a 10-byte file gives 10 though its
        // buffer has at least 1024 bytes. After a failed read it stays 0.
        if (data) *size = GetResourceSize(name);
        return data;
    }
    int32_t GetFrameNumber() override { return frame; }

    // Runs one frame's update pass and both draw passes over the tasks (the
    // frame number is the test's to move).
    void RunFrame() {
        // The passes go over a copy, so a task added during them first runs in the next frame.
        std::vector<Task> snapshot = tasks;
        for (Task& t : snapshot) t.object->Update();
        for (int pass = 0; pass < 2; ++pass)
            for (Task& t : snapshot) t.object->Draw();
    }

    ~FakeHost() { platform::HeapFree(shared); }

    void* instance = reinterpret_cast<void*>(0x1234);
    std::vector<Task> tasks;
    int quitRequests = 0;
    std::vector<std::string> exportCalls, jumps, loads, saves;
    std::string resourceFolder = "dat";
    void* shared = nullptr;
    int32_t fps = 60, framePeriod = 50, position = 0, waitFrames = 0, frame = 0;
    bool drawSkipped = false;
};

}  // namespace rv::test
