// Script objects through whole runs: creation by plug-in position, method
// calls on slots and array elements, argument lists, delete, and failures.
#include <gtest/gtest.h>

#include "tests/player/probe_game.h"

namespace rv {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using test::ProbeGame;
namespace probe = test::probe;

// Says that the object has been deleted or was not created. Tests compare messages whole, so
// wording, spaces and punctuation all count.
constexpr const char* kMissingObject = "[エラー報告] オブジェクトが削除されているか、作成されていない";
// Says that creating the object failed.
constexpr const char* kCreateFailed = "[エラー報告] オブジェクトの作成に失敗しました…";

// Calls on s_ just add to the script; nothing runs until game_.Play(s_), so operands built earlier
// are evaluated in the order of the statements that use them.
class BindingTest : public ::testing::Test {
protected:
    ScriptBuilder s_;
    ProbeGame game_;
};

TEST_F(BindingTest, CreateOnlySequenceYieldsZeroAndACreateRunTwiceKeepsTheFirstObject) {
    int32_t slot = s_.AddObjectSlot();
    script::Variable text = s_.AddString("x"), number = s_.AddInteger(5);
    s_.Set(ScriptBuilder::Var(text), s_.Create(slot, probe::kPosition, probe::kPlain, 7));
    s_.Set(ScriptBuilder::Var(number), s_.Create(slot, probe::kPosition, probe::kPlain, 8));
    // The creation's all-zero result reads as empty text in the string variable, so "[" goes out
    // alone. The integer variable receives the same result and is sent as "0" below.
    s_.Send(s_.Expr(player::op::Add, s_.Str("["), ScriptBuilder::Var(text)));
    s_.Set(ScriptBuilder::Var(text), ScriptBuilder::Var(number));
    s_.Send(ScriptBuilder::Var(text));
    s_.Set(ScriptBuilder::Var(text), s_.MethodCall(slot, probe::PlainId));  // the ObjectId of the first creation
    s_.Send(ScriptBuilder::Var(text));
    // The last entry is 7, not 8: the second Create found the slot occupied and left its object in
    // place.
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"[", "0", "7"})) << r.errors;
}

TEST_F(BindingTest, NestedCallsKeepTheOuterArgumentList) {
    int32_t slot = s_.AddObjectSlot();
    s_.Do(s_.Create(slot, probe::kPosition, probe::kProbe, 1, {Int(50), s_.Str("")}));
    // Used as the middle argument of the outer call, so its own list "b", "c" is gathered while
    // the outer one is half built. Sharing one list would lose "a" or mix the two.
    Operand inner = s_.MethodCall(slot, probe::Join, {s_.Str("b"), s_.Str("c")});
    s_.Send(s_.MethodCall(slot, probe::Join, {s_.Str("a"), inner, s_.Str("d")}));
    script::Variable count = s_.AddString();
    s_.Set(ScriptBuilder::Var(count), s_.MethodCall(slot, probe::ArgumentCount));
    s_.Send(ScriptBuilder::Var(count));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"a|b|c|d", "2"})) << r.errors;
}

TEST_F(BindingTest, ArraysCallByIndexAndDeleteEveryElement) {
    int32_t first = s_.AddObjectArray(3);
    script::Variable i = s_.AddInteger(0);
    // Slots of an array lie 4 words apart, so elements 0 and 2 sit at first and first + 8 with ids
    // 10 and 12. Element 1 stays empty on purpose.
    for (int k : {0, 2}) s_.Do(s_.Create(first + 4 * k, probe::kPosition, probe::kPlain, 10 + k));
    // The slot of element i: first + 4 * i.
    Operand element = s_.Expr(player::op::Element, Int(first), ScriptBuilder::Var(i));
    // The call takes the number of the record that computes the slot, not the slot itself. The
    // record is evaluated at each call and so follows the current value of i.
    int32_t indexRecord = element.value;
    // Starts with a text of its own, so the empty result of the failed call is seen to overwrite
    // it.
    script::Variable out = s_.AddString("unchanged");
    for (int k : {2, 1}) {
        s_.Set(ScriptBuilder::Var(i), Int(k));
        s_.Set(ScriptBuilder::Var(out), s_.MethodCall(first, probe::PlainId, {}, indexRecord));
        s_.Send(ScriptBuilder::Var(out));
    }
    s_.Delete(s_.ObjectArray(first, 3));
    s_.Set(ScriptBuilder::Var(i), Int(0));
    // Element 0 held an object until the array was deleted, so this call must now report it
    // missing.
    s_.Do(s_.MethodCall(first, probe::PlainId, {}, indexRecord));
    s_.Delete(ScriptBuilder::Object(first));  // an empty slot: nothing but clearing
    s_.Send(s_.Str("done"));
    test::RunResult r = game_.Play(s_);
    // Element 1 is empty: the message, and the sequence keeps its all-zero
    // result (the empty text).
    EXPECT_EQ(r.sent, (std::vector<std::string>{"12", "", "done"})) << r.errors;
    // One message comes from the call on element 1, the other from the call after the delete.
    // Deleting the empty element and the empty slot adds none.
    EXPECT_EQ(r.messages, (std::vector<std::string>{"SetHost", kMissingObject, kMissingObject}));
}

TEST_F(BindingTest, DeletedFrameTasksAreReleasedAndCreatedAgain) {
    int32_t slot = s_.AddObjectSlot();
    // One creation record run by two statements, with the delete between them; without the delete
    // the second run would keep the first object.
    Operand create = s_.Create(slot, probe::kPosition, probe::kProbe, 1);
    s_.Do(create);
    s_.Delete(ScriptBuilder::Object(slot));
    s_.Do(create);  // a deleted object can be created again in its slot
    // Lets a frame pass, so the new object has been updated once when it is asked.
    s_.Wait(Int(1));
    script::Variable updates = s_.AddString();
    s_.Set(ScriptBuilder::Var(updates), s_.MethodCall(slot, probe::Updates));
    s_.Send(ScriptBuilder::Var(updates));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, std::vector<std::string>{"1"}) << r.errors;
    // Released and destroyed by the delete, and once more at shutdown.
    EXPECT_EQ(r.messages, (std::vector<std::string>{"SetHost", "Probe released", "Probe destroyed",
                                                    "Probe released", "Probe destroyed"}));
}

// With two objects the order shows: both releases come before the first destroy, rather than
// release and destroy in pairs.
TEST_F(BindingTest, ShutdownReleasesEveryObjectBeforeDestroyingAny) {
    for (int k = 0; k < 2; ++k) s_.Do(s_.Create(s_.AddObjectSlot(), probe::kPosition, probe::kProbe, k + 1));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"SetHost", "Probe released", "Probe released", "Probe destroyed",
                                                    "Probe destroyed"}));
}

TEST_F(BindingTest, PluginsFindEachOtherByFileNameIgnoringCase) {
    int32_t slot = s_.AddObjectSlot();
    s_.Do(s_.Create(slot, probe::kPosition, probe::kPlain, 1));
    int32_t p = s_.AddObjectSlot();
    s_.Do(s_.Create(p, probe::kPosition, probe::kProbe, 2));
    script::Variable out = s_.AddString();
    // The first two names differ just in case and must both be found; the third belongs to no
    // loaded plug-in and gives "0".
    for (const char* name : {"PROBE.RVL", "probe.rvl", "Other.rvl"}) {
        s_.Set(ScriptBuilder::Var(out), s_.MethodCall(p, probe::FindsItself, {s_.Str(name)}));
        s_.Send(ScriptBuilder::Var(out));
    }
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, (std::vector<std::string>{"1", "1", "0"})) << r.errors;
}

TEST_F(BindingTest, FailedCreationsShowTheMessageAndEndTheRun) {
    // The first two cases ask for a known class at the wrong plug-in position, the third for an
    // unknown class at the right one. All of them must fail in the same way.
    struct Case {
        int32_t position, classId;
    } cases[] = {{0, probe::kProbe}, {2, probe::kProbe}, {probe::kPosition, 999}};
    for (const Case& c : cases) {
        // A builder of its own for each case, since s_ would still hold the statements of the
        // cases before.
        ScriptBuilder s;
        int32_t slot = s.AddObjectSlot();
        s.Send(s.Str("before"));
        s.Do(s.Create(slot, c.position, c.classId, 1));
        s.Send(s.Str("after"));
        test::RunResult r = game_.Play(s);
        // "after" is missing because the failed creation ends the run at that statement.
        EXPECT_EQ(r.sent, std::vector<std::string>{"before"}) << c.position << " " << c.classId;
        EXPECT_EQ(r.messages, (std::vector<std::string>{"SetHost", kCreateFailed}));
        // The run still counts as a normal exit; the failure shows in the message alone.
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST_F(BindingTest, ObjectsUsedAsValuesShowAMessage) {
    int32_t slot = s_.AddObjectSlot();
    script::Variable v = s_.AddString();
    // Reading an object as a plain value gives 0 and a message, and the script goes on. Unlike the
    // all-zero result of a creation, this 0 becomes the text "0".
    s_.Set(ScriptBuilder::Var(v), ScriptBuilder::Object(slot));
    s_.Send(s_.Expr(player::op::Add, s_.Str("v="), ScriptBuilder::Var(v)));
    test::RunResult r = game_.Play(s_);
    EXPECT_EQ(r.sent, std::vector<std::string>{"v=0"});
    EXPECT_EQ(r.messages, (std::vector<std::string>{"SetHost", "[エラー報告] オブジェクトが参照されました"}));
}

}  // namespace
}  // namespace rv
