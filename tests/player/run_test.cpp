// Whole runs: frame timing, draw skipping, wait counts and frame tasks, seen
// through the probe plug-in.
#include <gtest/gtest.h>

#include "tests/player/probe_game.h"

namespace rv {
namespace {

using script::Operand;
using script::ScriptBuilder;
using test::ProbeGame;
namespace probe = test::probe;

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

class RunTest : public ::testing::Test {
protected:
    // Creates one probe in its own slot; calls on it go through `Call`.
    int32_t NewProbe(std::initializer_list<Operand> args = {}) {
        int32_t slot = s_.AddObjectSlot();
        s_.Do(s_.Create(slot, probe::kPosition, probe::kProbe, ++ids_, args));
        return slot;
    }
    Operand Call(int32_t slot, int32_t method, std::initializer_list<Operand> args = {}) {
        return s_.MethodCall(slot, method, args);
    }
    // Sends the value as text (numbers are sent through a string variable).
    void SendText(Operand value) {
        if (text_.count == 0) text_ = s_.AddString();
        s_.Set(ScriptBuilder::Var(text_), value);
        s_.Send(ScriptBuilder::Var(text_));
    }

    ScriptBuilder s_;
    ProbeGame game_;
    script::Variable text_{0, 0, 0};
    int32_t ids_ = 0;
};

TEST_F(RunTest, SixtyFramesTakeOneSecondInFramesOf17And17And16) {
    int32_t p = NewProbe();
    for (int i = 0; i < 7; ++i) {
        SendText(Call(p, probe::Clock));
        s_.Wait(script::Int(1));
    }
    SendText(Call(p, probe::Clock));
    s_.Wait(script::Int(60));
    SendText(Call(p, probe::Clock));
    test::RunResult r = game_.Play(s_);
    ASSERT_EQ(r.sent.size(), 9u) << r.errors;
    std::vector<int> lengths;
    for (int i = 1; i < 8; ++i) lengths.push_back(std::stoi(r.sent[i]) - std::stoi(r.sent[i - 1]));
    for (std::size_t i = 3; i < lengths.size(); ++i) EXPECT_EQ(lengths[i], lengths[i - 3]);
    EXPECT_EQ(lengths[1] + lengths[2] + lengths[3], 50);
    EXPECT_EQ(std::stoi(r.sent[8]) - std::stoi(r.sent[7]), 1000);
}

TEST_F(RunTest, AnOverrunFrameSkipsTheNextDrawPassesButNotItsUpdates) {
    int32_t p = NewProbe();
    s_.Wait(script::Int(1));
    script::Variable u = s_.AddInteger(), d = s_.AddInteger();
    s_.Set(ScriptBuilder::Var(u), Call(p, probe::Updates));
    s_.Set(ScriptBuilder::Var(d), Call(p, probe::Draws));
    s_.Do(Call(p, probe::SleepMs, {script::Int(40)}));  // this frame's work overruns its period
    s_.Wait(script::Int(1));
    SendText(Call(p, probe::DrawSkipped));
    SendText(s_.Expr(player::op::Subtract, Call(p, probe::Updates), ScriptBuilder::Var(u)));
    SendText(s_.Expr(player::op::Subtract, Call(p, probe::Draws), ScriptBuilder::Var(d)));
    s_.Wait(script::Int(1));
    SendText(Call(p, probe::DrawSkipped));
    SendText(s_.Expr(player::op::Subtract, Call(p, probe::Draws), ScriptBuilder::Var(d)));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "1", "0", "0", "2"})) << r.errors;
}

TEST_F(RunTest, TheFrameNumberCountsPacedFramesFromZero) {
    int32_t p = NewProbe();
    SendText(Call(p, probe::FrameNumber));
    SendText(Call(p, probe::Updates));
    s_.Wait(script::Int(1));
    SendText(Call(p, probe::FrameNumber));
    s_.Wait(script::Int(3));
    SendText(Call(p, probe::FrameNumber));
    SendText(Call(p, probe::Updates));
    test::RunResult r = game_.Play(s_);
    // Made in frame 0's script slice, the probe is updated in frames 1 to 4.
    EXPECT_EQ(r.sent, (std::vector<std::string>{"0", "0", "1", "4", "4"})) << r.errors;
}

TEST_F(RunTest, WaitCountsAndHostsRestartingAStoppedScript) {
    int32_t p = NewProbe();
    script::Variable u = s_.AddInteger();
    // A wait of 0 or below waits one frame.
    for (int frames : {0, -5, 2}) {
        s_.Set(ScriptBuilder::Var(u), Call(p, probe::Updates));
        s_.Wait(script::Int(frames));
        SendText(s_.Expr(player::op::Subtract, Call(p, probe::Updates), ScriptBuilder::Var(u)));
    }
    // SetWaitFrames(0) from an Update lets the stopped script run in that frame.
    s_.Set(ScriptBuilder::Var(u), Call(p, probe::Updates));
    s_.Do(Call(p, probe::WaitAtUpdate, {script::Int(0)}));
    s_.Stop();
    SendText(s_.Expr(player::op::Subtract, Call(p, probe::Updates), ScriptBuilder::Var(u)));
    // JumpToLabel restarts a stopped script at the label.
    s_.Do(Call(p, probe::JumpAtUpdate, {s_.Str("there")}));
    s_.Stop();
    s_.Send(s_.Str("not reached"));
    s_.Label("there");
    s_.Send(s_.Str("jumped"));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "1", "2", "1", "jumped"})) << r.errors;
}

TEST_F(RunTest, AJumpToAMissingLabelShowsItAndEndsTheRun) {
    int32_t p = NewProbe();
    s_.Do(Call(p, probe::JumpAtUpdate, {s_.Str("nowhere")}));
    s_.Stop();
    s_.Send(s_.Str("not reached"));
    test::RunResult r = game_.Play(s_);
    EXPECT_TRUE(r.sent.empty());
    EXPECT_EQ(r.messages, (std::vector<std::string>{"SetHost", "[エラー報告] nowhere", "Probe released",
                                                    "Probe destroyed"}));
}

TEST_F(RunTest, FrameTasksRunInPriorityOrder) {
    int32_t a = NewProbe({script::Int(5), s_.Str("a")});
    NewProbe({script::Int(0), s_.Str("b")});
    NewProbe({script::Int(5), s_.Str("c")});
    NewProbe({script::Int(300), s_.Str("d")});
    int32_t e = NewProbe({script::Int(-2), s_.Str("e")});
    s_.Do(Call(a, probe::UpdateLog));  // clears what the creations logged
    s_.Wait(script::Int(1));
    s_.Send(Call(a, probe::UpdateLog));
    s_.Do(Call(e, probe::SetPriority, {script::Int(5)}));  // behind the tasks that have 5
    s_.Do(Call(a, probe::AddAgain, {script::Int(255)}));   // registered twice: runs twice
    s_.Wait(script::Int(1));
    s_.Send(Call(a, probe::UpdateLog));
    test::RunResult r = game_.Play(s_);
    ASSERT_GE(r.sent.size(), 2u) << r.errors;
    EXPECT_EQ(Split(r.sent[0]), (std::vector<std::string>{"b", "e", "a", "c", "d"}));
    EXPECT_EQ(Split(r.sent[1]), (std::vector<std::string>{"b", "a", "c", "e", "d", "a"}));
}

TEST_F(RunTest, RemoveFrameTaskReleasesOnceAndDestroys) {
    int32_t p = NewProbe();
    int32_t q = NewProbe();
    SendText(Call(p, probe::RemoveNow));  // from inside its own method call
    s_.Do(Call(q, probe::RemoveAtUpdate));  // from inside its own Update
    s_.Wait(script::Int(2));
    s_.Do(Call(q, probe::Updates));  // the slot's object is gone
    s_.Send(s_.Str("end"));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "end"})) << r.errors;
    std::vector<std::string> expected = {"SetHost", "Probe released", "Probe destroyed", "Probe released",
                                         "Probe destroyed",
                                         "[エラー報告] オブジェクトが削除されているか、作成されていない"};
    EXPECT_EQ(r.messages, expected);
}

// Registered twice, then removed (by the object itself, or by deleting its
// slot): both entries go before the object is destroyed, and the frames after
// it call nothing that is gone.
TEST_F(RunTest, ATaskRegisteredTwiceIsRemovedWhole) {
    int32_t p = NewProbe();
    int32_t q = NewProbe();
    s_.Do(Call(p, probe::AddAgain, {script::Int(200)}));
    s_.Do(Call(q, probe::AddAgain, {script::Int(200)}));
    s_.Wait(script::Int(1));
    SendText(Call(p, probe::RemoveNow));
    s_.Delete(Operand{player::operand::Object, q});
    s_.Wait(script::Int(3));
    s_.Send(s_.Str("end"));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "end"})) << r.errors;
    std::vector<std::string> expected = {"SetHost", "Probe released", "Probe destroyed", "Probe released",
                                         "Probe destroyed"};
    EXPECT_EQ(r.messages, expected);
}

}  // namespace
}  // namespace rv
