// What the virtual machine needs from the player object. The machine owns its
// position and stacks; the player owns the wait count, the quit flag and the
// result register (MachineState), and binds objects and state files.
#pragma once

#include <cstdint>

#include "contract/value.h"

namespace rv::player {

struct MachineState {
    Value result = Value::Zero();  // filled by the send statement
    bool quit = true;              // the main loop ends when set
    int32_t waitCount = 0;         // 0 run, >0 frames to wait, <0 stopped
};

class MachineHost {
public:
    // Operand kind 5: runs the call sequence that starts at call record `first`
    // and stores its result.
    virtual void RunCallSequence(int32_t first, Value* result) = 0;
    // The delete statement with operand A.
    virtual void DeleteObjects(int32_t kind, int32_t value) = 0;
    // The frame-period statement.
    virtual void SetFramePeriod(int32_t period) = 0;
    // The state-file statements (26, 27, 29, 31, 32, 33) with their file name
    // (operand A as text, CP932).
    virtual void RunStateStatement(int32_t opcode, const char* file) = 0;

protected:
    ~MachineHost() = default;
};

}  // namespace rv::player
