#include "player/frame_tasks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rv::player {
namespace {

// A task that logs its calls and may run an action from inside Update.
class Task : public ScriptObject {
public:
    Task(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
    void OnFrameTaskAdded() override {
        *log_ += "+" + name_ + " ";
        if (onAdded) onAdded();
    }
    void Update() override {
        *log_ += name_ + " ";
        if (onUpdate) onUpdate();
    }
    void Draw() override { *log_ += "d" + name_ + " "; }
    Value* CallMethod(Value* r, int32_t, ArgumentList*) override { return r; }
    std::function<void()> onUpdate, onAdded;

private:
    std::string name_;
    std::string* log_;
};

class FrameTasksTest : public ::testing::Test {
protected:
    std::string RunUpdate() {
        log_.clear();
        list_.UpdatePass(stop_);
        return log_;
    }
    std::string log_;
    bool stop_ = false;
    FrameTaskList list_;
    Task a_{"a", &log_}, b_{"b", &log_}, c_{"c", &log_}, d_{"d", &log_}, e_{"e", &log_};
};

TEST_F(FrameTasksTest, PrioritiesAreClampedAndEqualsKeepInsertionOrder) {
    list_.Add(&a_, 5);
    list_.Add(&b_, 0);
    list_.Add(&c_, 5);
    list_.Add(&d_, 300);
    list_.Add(&e_, -2);
    EXPECT_EQ(log_, "+a +b +c +d +e ");
    EXPECT_EQ(RunUpdate(), "b e a c d ");
    list_.SetPriority(&b_, 5);  // behind the tasks that already have 5
    EXPECT_EQ(RunUpdate(), "e a c b d ");
    EXPECT_EQ(log_.find('+'), std::string::npos) << "re-prioritising calls no hook";
}

TEST_F(FrameTasksTest, APlaceIsChosenBeforeTheHookRuns) {
    // a's hook registers b with the same priority: a still takes the place
    // found before its hook ran, in front of b.
    a_.onAdded = [&] { list_.Add(&b_, 5); };
    list_.Add(&a_, 5);
    EXPECT_EQ(RunUpdate(), "a b ");
}

// A removed task is about to be destroyed: no entry of it may stay behind.
TEST_F(FrameTasksTest, DuplicatesRunTwiceAndRemoveTakesEveryEntry) {
    list_.Add(&a_, 1);
    list_.Add(&b_, 2);
    list_.Add(&a_, 3);
    EXPECT_EQ(RunUpdate(), "a b a ");
    EXPECT_TRUE(list_.Remove(&a_));
    EXPECT_EQ(RunUpdate(), "b ");
    EXPECT_EQ(list_.Size(), 1u);
    EXPECT_FALSE(list_.Remove(&a_));
    EXPECT_FALSE(list_.SetPriority(&a_, 9));
}

TEST_F(FrameTasksTest, ATaskRegisteredTwiceRemovingItselfEndsThePassCleanly) {
    list_.Add(&a_, 1);
    list_.Add(&b_, 2);
    list_.Add(&a_, 3);
    list_.Add(&c_, 4);
    a_.onUpdate = [&] { list_.Remove(&a_); };
    EXPECT_EQ(RunUpdate(), "a b c ");
    EXPECT_EQ(RunUpdate(), "b c ");
}

TEST_F(FrameTasksTest, ChangesDuringAPassNeverBreakIt) {
    list_.Add(&a_, 1);
    list_.Add(&b_, 2);
    list_.Add(&c_, 3);
    // b removes itself and c, and adds e in front and d behind itself.
    b_.onUpdate = [&] {
        list_.Remove(&b_);
        list_.Remove(&c_);
        list_.Add(&e_, 0);
        list_.Add(&d_, 9);
    };
    EXPECT_EQ(RunUpdate(), "a b +e +d d ");
    b_.onUpdate = nullptr;
    EXPECT_EQ(RunUpdate(), "e a d ");
}

TEST_F(FrameTasksTest, ATaskMovedDuringItsOwnUpdateRunsOncePerPass) {
    list_.Add(&a_, 1);
    list_.Add(&b_, 2);
    a_.onUpdate = [&] { list_.SetPriority(&a_, 5); };
    EXPECT_EQ(RunUpdate(), "a b ");
    a_.onUpdate = nullptr;
    EXPECT_EQ(RunUpdate(), "b a ");
}

TEST_F(FrameTasksTest, PassStopsAtTheQuitFlag) {
    list_.Add(&a_, 1);
    list_.Add(&b_, 2);
    a_.onUpdate = [&] { stop_ = true; };
    EXPECT_EQ(RunUpdate(), "a ");
    log_.clear();
    list_.DrawPass(stop_);
    EXPECT_EQ(log_, "");
}

}  // namespace
}  // namespace rv::player
