// Whole runs of the player with Window.rvl, Pixmoor.rvl, QnNovel.rvl and
// the Snapshot.rvl test plug-in, whose scripts are built here: a screen of
// 640 x 480, objects of the novel plug-in, frames counted by the script, and
// numbers (GetActive, back-buffer pixels) sent at chosen frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "novel/method_ids.h"
#include "player/opcodes.h"
#include "tests/support/game_folder.h"
#include "tools/script_builder/script_builder.h"

namespace rv::test {

using namespace rv::novel;
using script::Operand;
using script::ScriptBuilder;
namespace op = player::op;

// The manager orders the PlugIn files by name, Z to A.
inline constexpr int32_t kWindowPosition = 1, kSnapshotPosition = 2, kNovelPosition = 3, kGraphicsPosition = 4;
inline constexpr int32_t kPixel = 1;

inline constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                          kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

class NovelRun : public ::testing::Test {
protected:
    NovelRun() {
        game_.AddEngine();
        for (const char* file : {"Window.rvl", "Pixmoor.rvl", "QnNovel.rvl"}) game_.AddPlugin(file);
        game_.Link(RV_SNAPSHOT_PLUGIN, "PlugIn/Snapshot.rvl");
        frame_ = s_.AddInteger();
        text_ = s_.AddString();
    }

    // The window (640 x 480), the graphics object and the snapshot; with
    // `graphics` false, no graphics object.
    void OpenScreen(bool graphics = true) {
        const int32_t window = s_.AddObjectSlot();
        s_.Do(s_.Create(window, kWindowPosition, 100, ++ids_, {script::Int(640), script::Int(480)}));
        if (graphics) {
            const int32_t slot = s_.AddObjectSlot();
            s_.Do(s_.Create(slot, kGraphicsPosition, 100, ++ids_, {script::Int(1)}));
        }
        snapshot_ = s_.AddObjectSlot();
        s_.Do(s_.Create(snapshot_, kSnapshotPosition, 100, ++ids_));
    }
    int32_t Make(int32_t classId) {
        const int32_t slot = s_.AddObjectSlot();
        s_.Do(s_.Create(slot, kNovelPosition, classId, ++ids_));
        return slot;
    }
    Operand Call(int32_t slot, int32_t method, std::initializer_list<Operand> args = {}) {
        return s_.MethodCall(slot, method, args);
    }
    Operand Pixel(int x, int y) { return Call(snapshot_, kPixel, {script::Int(x), script::Int(y)}); }
    // Sends a number as its text (the player hands scripts' texts only).
    void SendNumber(Operand value) {
        const Operand text = ScriptBuilder::Var(text_);
        s_.Set(text, s_.Str(""));
        s_.AddTo(text, value);
        s_.Send(text);
    }

    // Frames from here on: `each` runs in every frame's script slice after the
    // frame counter went up (so in the slice of frame 1 after the first
    // update, and so on), until frame `last` ends the run.
    void RunFrames(int32_t last, const std::function<void()>& each) {
        const Operand frame = ScriptBuilder::Var(frame_);
        s_.Label("frame");
        s_.Wait(script::Int(1));
        s_.AddTo(frame, script::Int(1));
        each();
        s_.If(s_.Expr(op::GreaterOrEqual, frame, script::Int(last)));
        s_.EndRun();
        s_.EndIf();
        s_.Goto("frame");
    }
    // At frame `n`: the script's statements of `body`.
    void At(int32_t n, const std::function<void()>& body) {
        s_.If(s_.Expr(op::Equal, ScriptBuilder::Var(frame_), script::Int(n)));
        body();
        s_.EndIf();
    }

    // The texts sent, as the numbers they are.
    static std::vector<uint32_t> Numbers(const RunResult& r) {
        std::vector<uint32_t> numbers;
        for (const std::string& s : r.sent) numbers.push_back(uint32_t(std::stoll(s)));
        return numbers;
    }

    RunResult Play(const std::string& renderer = "software") {
        s_.WriteFile(game_.PathOf("Sorce.rvs"));
        RunOptions options;
        if (renderer == "opengl") options.environment = {{"SDL_VIDEODRIVER", "offscreen"}, {"RV_RENDERER", "opengl"}};
        return game_.Run(options);
    }

    ScriptBuilder s_;
    GameFolder game_;
    script::Variable frame_, text_;
    int32_t snapshot_ = 0;
    int32_t ids_ = 0;
};

}  // namespace rv::test
