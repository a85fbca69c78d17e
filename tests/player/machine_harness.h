// Runs a script image on the virtual machine the way the player's main loop
// does, with a MachineHost that records what the machine asks of the player,
// and collects the message boxes shown meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/machine.h"
#include "player/script_image.h"
#include "tools/script_builder/script_builder.h"

namespace rv::test {

// Message lines ("[caption] text") shown while it lives; headless boxes only.
class MessageLog {
public:
    MessageLog() {
        char name[] = "/tmp/rv_messages_XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("RV_MESSAGE_LOG", path_.c_str(), 1);
    }
    ~MessageLog() {
        unsetenv("RV_MESSAGE_LOG");
        std::remove(path_.c_str());
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string path_;
};

// Records every host call in one log, in order, beside typed lists.
class RecordingHost : public player::MachineHost {
public:
    void RunCallSequence(int32_t first, Value* result) override {
        calls.push_back(first);
        events.push_back("call " + std::to_string(first));
        if (onCall) onCall(first, result);
    }
    void DeleteObjects(int32_t kind, int32_t value) override {
        deletes.push_back({kind, value});
        events.push_back("delete " + std::to_string(kind) + " " + std::to_string(value));
    }
    void SetFramePeriod(int32_t period) override {
        periods.push_back(period);
        events.push_back("period " + std::to_string(period));
    }
    void RunStateStatement(int32_t opcode, const char* file) override {
        stateStatements.push_back({opcode, file});
        events.push_back("state " + std::to_string(opcode) + " " + file);
    }

    std::function<void(int32_t first, Value* result)> onCall;
    std::vector<int32_t> calls;
    std::vector<std::pair<int32_t, int32_t>> deletes;
    std::vector<int32_t> periods;
    std::vector<std::pair<int32_t, std::string>> stateStatements;
    std::vector<std::string> events;
};

class MachineHarness {
public:
    MachineHarness() = default;
    explicit MachineHarness(const script::ScriptBuilder& builder) { Load(builder.Build()); }
    explicit MachineHarness(const std::vector<uint8_t>& file) { Load(file); }

    void Load(const std::vector<uint8_t>& file) {
        ASSERT_EQ(player::ReadScriptImage(file.data(), file.size(), &image), player::LoadStatus::Loaded);
        machine.Attach(image.get());
        state.quit = false;
        state.waitCount = 0;
    }

    // Frames as the main loop runs them: a slice of statements while the wait
    // count is 0, every String sent handed on right after its statement, then
    // the countdown. Stops when the quit flag is set, after `maxFrames`, or
    // (a guard against a hanging test) after `maxSteps` statements in total.
    // Returns the frames run, the one that saw the quit flag included.
    int Run(int maxFrames = 100, long maxSteps = 1000000) {
        int frames = 0;
        long steps = 0;
        while (!state.quit && frames < maxFrames) {
            ++frames;
            while (state.waitCount == 0 && steps < maxSteps) {
                machine.Step();
                ++steps;
                if (state.quit) break;
                if (state.result.type == kString) {
                    sent.push_back(state.result.text);
                    host.events.push_back("sent " + sent.back());
                    state.result = Value::Integer(0);
                }
            }
            if (steps >= maxSteps) break;
            if (state.waitCount > 0) --state.waitCount;
        }
        return frames;
    }

    player::MachineState state;
    RecordingHost host;
    std::unique_ptr<player::ScriptImage> image;
    player::Machine machine{state, host};
    std::vector<std::string> sent;
};

}  // namespace rv::test
