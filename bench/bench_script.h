// Script pieces the benchmark games share.
#pragma once

#include <cstdint>

#include "player/opcodes.h"
#include "tools/script_builder/script_builder.h"

namespace rv::bench {

// The game's last part: a frame at a time until a left click on `window` or
// `frames` frames, counted in `count`, then the run ends.
inline void LoopUntilClickOrFrames(script::ScriptBuilder& s, int32_t window, script::Variable count, int frames) {
    using script::Int;
    using script::ScriptBuilder;
    s.Label("loop");
    s.Wait(Int(1));
    s.AddTo(ScriptBuilder::Var(count), Int(1));
    s.If(s.MethodCall(window, 122));  // LeftClick
    s.EndRun();
    s.EndIf();
    s.If(s.Expr(player::op::Greater, ScriptBuilder::Var(count), Int(frames)));
    s.EndRun();
    s.EndIf();
    s.Goto("loop");
}

}  // namespace rv::bench
