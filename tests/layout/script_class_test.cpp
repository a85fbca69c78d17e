// Panefold.rvl through its exports, as the player and the compiler use it:
// the tables, creation, and every method with its result.
#include <cstring>
#include <string>
#include <vector>

#include "contract/tables.h"
#include "layout/method_ids.h"
#include "platform/library.h"
#include "tests/layout/layout_fixture.h"

namespace rv::test {
namespace {

using Strings = std::vector<std::string>;

// Loads the plug-in as a library and drives it by export numbers and method ids alone, so the
// tests cover what a script can reach. Create makes a Panefold object, which registers itself with
// the fake host as a frame task; Call passes it a method id with arguments, and Step then lets the
// object run a frame. All tests share the fixture's host, which records messages, export calls and
// tasks. Pages, folder and lock belong to one object and carry over from call to call, so the
// order of calls within a test matters.
class ScriptClass : public LayoutTestBase {
protected:
    // The base fixture must be set up before the library is loaded. A failed ASSERT here makes the
    // test framework skip the test body, so no test runs with a null library.
    void SetUp() override {
        LayoutTestBase::SetUp();
        library_ = LoadPanefoldPlugin();
        ASSERT_NE(library_, nullptr);
    }
    ScriptObject* NewObject(Args args) { return Create(library_, layout::kPanefoldClass, std::move(args)); }
    // The method answers through a pointer, here to a local result, so the value is copied out
    // before that goes away.
    Value Call(ScriptObject* object, int32_t method, Args args = {}) {
        Value result = Value::Zero();
        return *object->CallMethod(&result, method, &args);
    }
    // Also checks the type, so a method that answers with text fails here even if its integer
    // field happens to match.
    int32_t CallInt(ScriptObject* object, int32_t method, Args args = {}) {
        const Value v = Call(object, method, std::move(args));
        EXPECT_EQ(v.type, kInteger) << "method " << method;
        return v.integer;
    }
    std::string EventOf(ScriptObject* object) {
        const Value v = Call(object, layout::kGetEvent);
        EXPECT_EQ(v.type, kString);
        return TextOf(v);
    }
    void* library_ = nullptr;
};

// Walks the table up to the record with a null name. A missing export or a null table gives an
// empty list, so the comparison fails instead of reading through null.
std::vector<std::pair<std::string, int32_t>> TableOf(void* library, int32_t number) {
    auto table = reinterpret_cast<TableExport>(platform::FindExport(library, number));
    std::vector<std::pair<std::string, int32_t>> records;
    for (const NameIdRecord* r = table ? table() : nullptr; r && r->name; ++r) records.emplace_back(r->name, r->id);
    return records;
}

TEST_F(ScriptClass, TablesAndCreation) {
    using Records = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(TableOf(library_, 2), (Records{{"Panefold", 100}}));
    EXPECT_EQ(TableOf(library_, 3),
              (Records{{"OpenPage", 100}, {"ClosePage", 101}, {"LockPage", 104}, {"UnLockPage", 105},
                       {"GetEvent", 103}, {"SetFolder", 108}, {"GetValue", 106}, {"SetValue", 107},
                       {"GetVal", 106}, {"SetVal", 107}, {"CommandTxt", 109}, {"Active", 110},
                       {"Skip", 111}, {"Show", 112}, {"Hide", 113}}));
    EXPECT_EQ(platform::FindExport(library_, 100), nullptr) << "no service";

    EXPECT_EQ(Create(library_, 101, {Str("t.txt")}), nullptr);
    // Clearing first leaves just the calls made by the creation itself.
    host_.exportCalls.clear();
    ScriptObject* object = NewObject({Str("t.txt")});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(host_.exportCalls, Strings{"Pixmoor.rvl#100"}) << "the layout file is not read yet";
    const auto task = std::find_if(host_.tasks.begin(), host_.tasks.end(),
                                   [&](const FakeHost::Task& t) { return t.object == object; });
    ASSERT_NE(task, host_.tasks.end());
    EXPECT_EQ(task->priority, 50);
    EXPECT_EQ(EventOf(object), "") << "before the first frame";
    EXPECT_FALSE(object->IsBusy());
}

TEST_F(ScriptClass, MethodsAndTheirResults) {
    WriteLayout("title.txt", "1\nClick one\n2\n#RECT 100 100 10 10\nClick two\nTList 3 0 0 100 10 16 FFFFFF FFFFFF\n");
    WriteLayout("title.txt", "3\n#RECT 200 200 10 10\nClick menu\n", "menu");
    ScriptObject* object = NewObject({Str("title.txt"), Int(7)});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CallInt(object, layout::kOpenPage, {Int(1)}), 0);
    EXPECT_EQ(CallInt(object, layout::kActive), 1);
    EXPECT_TRUE(object->IsBusy());
    EXPECT_EQ(CallInt(object, layout::kSkip), 0);
    EXPECT_EQ(CallInt(object, layout::kActive), 0);
    // A page number given as text is converted: "2" opens page 2.
    EXPECT_EQ(CallInt(object, layout::kOpenPage, {Str("2")}), 0);
    EXPECT_EQ(CallInt(object, layout::kLockPage), 0);
    EXPECT_EQ(CallInt(object, layout::kActive), 0) << "locked pages are not running";
    // Skipping has no effect on locked pages, which is why page 2 is still running after the
    // unlock.
    EXPECT_EQ(CallInt(object, layout::kSkip), 0);
    EXPECT_EQ(CallInt(object, layout::kUnLockPage), 0);
    EXPECT_EQ(CallInt(object, layout::kActive), 1);

    // The folder changes the next opening only.
    EXPECT_EQ(CallInt(object, layout::kSetFolder, {Str("menu")}), 0);
    EXPECT_EQ(CallInt(object, layout::kOpenPage, {Int(3)}), 0);
    EXPECT_EQ(TakeMessages(), Strings{});
    // Page 1's Click covers the whole screen, but page 2 was opened later and wins at (105, 105).
    Step(ClickAt(105, 105));
    EXPECT_EQ(EventOf(object), "two");
    Step();
    Step(ClickAt(205, 205));
    EXPECT_EQ(EventOf(object), "menu");
    // Page 1 exists in the first title.txt but not in the one in "menu", which is now searched.
    EXPECT_EQ(CallInt(object, layout::kOpenPage, {Int(1)}), 0);
    EXPECT_EQ(TakeMessages(), Strings{"指定されたページが見つかりませんでした\\n[title.txt,1]"});

    // Values, by both names of each method.
    EXPECT_EQ(CallInt(object, layout::kSetValue, {Int(2), Int(1), Str("row"), Int(0)}), 0);
    EXPECT_EQ(CallInt(object, layout::kSetValue, {Int(2), Int(0), Int(42)}), 0);
    const Value set = Call(object, layout::kGetValue, {Int(2), Int(0)});
    EXPECT_EQ(set.type, kInteger);
    EXPECT_EQ(set.integer, 42);
    Step({Motion(5, 5)});
    EXPECT_EQ(CallInt(object, layout::kGetValue, {Int(2), Int(1), Int(0)}), 0) << "the cursor is on row 0";
    EXPECT_EQ(CallInt(object, layout::kGetValue, {Int(2), Int(1), Int(1)}), 0);
    // y 15 is on row 1, and the list has one item, so the answer is -1. The third argument may be
    // left out and then counts as 0.
    Step({Motion(5, 15)});
    EXPECT_EQ(CallInt(object, layout::kGetValue, {Int(2), Int(1)}), -1);

    EXPECT_EQ(CallInt(object, layout::kCommandTxt, {Str("anything"), Int(3)}), 0);
    EXPECT_EQ(CallInt(object, 999), 0);
    // Page 7 is not open, so nothing closes and the transitions go on; -1 closes all pages.
    EXPECT_EQ(CallInt(object, layout::kClosePage, {Int(7)}), 0);
    EXPECT_TRUE(object->IsBusy());
    EXPECT_EQ(CallInt(object, layout::kClosePage, {Int(-1)}), 0);
    EXPECT_FALSE(object->IsBusy());
    EXPECT_EQ(CallInt(object, layout::kGetValue, {Int(2), Int(0)}), 0);
    EXPECT_EQ(CallInt(object, layout::kShow), 0);
    EXPECT_EQ(CallInt(object, layout::kHide), 0);
}

TEST_F(ScriptClass, NamesAreCut) {
    const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789.txt";
    ASSERT_EQ(name40.size(), 40u);
    ScriptObject* object = NewObject({Str(name40)});
    ASSERT_NE(object, nullptr);
    CallInt(object, layout::kOpenPage, {Int(1)});
    // The name is cut to 31 bytes, here 26 letters and 5 digits, so the extension is lost as well.
    // The message shows the cut name.
    EXPECT_EQ(TakeMessages(), Strings{"指定されたページが見つかりませんでした\\n[" + name40.substr(0, 31) + ",1]"});

    // A file under its cut name is the one read; without a name, "0".
    WriteLayout(name40.substr(0, 31), "1\nClick cut\n");
    CallInt(object, layout::kClosePage, {Int(-1)});
    CallInt(object, layout::kOpenPage, {Int(1)});
    EXPECT_EQ(TakeMessages(), Strings{});
    ScriptObject* unnamed = NewObject({});
    CallInt(unnamed, layout::kOpenPage, {Int(4)});
    EXPECT_EQ(TakeMessages(), Strings{"指定されたページが見つかりませんでした\\n[0,4]"});

    // A folder keeps 255 bytes; the path then has no room for the name.
    CallInt(unnamed, layout::kSetFolder, {Str(std::string(300, 'f'))});
    CallInt(unnamed, layout::kOpenPage, {Int(4)});
    EXPECT_EQ(TakeMessages(), Strings{"指定されたページが見つかりませんでした\\n[0,4]"});
}

}  // namespace
}  // namespace rv::test
