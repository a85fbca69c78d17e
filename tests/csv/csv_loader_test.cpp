#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "contract/tables.h"
#include "platform/heap.h"
#include "tests/csv/csv_fixture.h"

namespace rv::test {
namespace {

using CsvLoader = CsvTestBase<>;

std::string FirstField(ScriptObject& loader) {
    Value v;
    Args args{Int(0)};
    loader.CallMethod(&v, kGet, &args);
    return v.type == kString ? v.text : "<integer " + std::to_string(v.integer) + ">";
}

TEST_F(CsvLoader, TablesAndRegistration) {
    using Records = std::vector<std::pair<std::string, int32_t>>;
    auto read = [](int number) {
        Records records;
        auto table = reinterpret_cast<TableExport>(CsvExport(number));
        for (const NameIdRecord* r = table ? table() : nullptr; r && r->name; ++r) records.emplace_back(r->name, r->id);
        return records;
    };
    EXPECT_EQ(read(2), (Records{{"CSVLOADER", 100}}));
    EXPECT_EQ(read(3), (Records{{"Load", 100}, {"Next", 101}, {"Get", 102}, {"SetLine", 103}, {"CheckEnd", 104},
                                {"WordCount", 105}}));
    EXPECT_EQ(CsvExport(100), nullptr);  // no service object

    // A new loader is a frame task at priority 50, and the result is what
    // AddFrameTask returned.
    ScriptObject* loader = Create();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(host_.tasks.size(), 1u);
    EXPECT_EQ(host_.tasks[0].object, loader);
    EXPECT_EQ(host_.tasks[0].priority, 50);
    EXPECT_EQ(Create(101), nullptr);
    EXPECT_EQ(host_.tasks.size(), 1u);
    // Before any Load there is nothing to read.
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
    EXPECT_EQ(IntOf(*loader, kNext), 0);
    EXPECT_EQ(IntOf(*loader, kSetLine, {Int(0)}), 0);
    EXPECT_EQ(IntOf(*loader, kWordCount), 0);
    EXPECT_EQ(IntOf(*loader, kGet, {Int(0)}), 0);
    EXPECT_EQ(IntOf(*loader, 999), 0);
}

TEST_F(CsvLoader, WithoutAHostNoLoaderIsMade) {
    SetHost(nullptr);
    EXPECT_EQ(Create(), nullptr);
}

TEST_F(CsvLoader, WalksCrLfLines) {
    int32_t loaded = 0;
    ScriptObject* loader = Loaded("id,name\r\n1,sword\r\n", &loaded);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Fields(*loader), (Texts{"id", "", "name"}));
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 0);
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"1", "", "sword"}));
    // The line break after the last line leaves a position, but no line.
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 0);
    EXPECT_EQ(IntOf(*loader, kNext), 0);
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"1", "", "sword"}));  // kept
    EXPECT_EQ(IntOf(*loader, kNext), 0);
    // Get outside the fields.
    for (Value index : {Int(-1), Int(3), Int(INT32_MIN), Str("7")}) {
        Args args{index};
        EXPECT_EQ(IntOf(*loader, kGet, args), 0) << index.type;
    }
    EXPECT_EQ(IntOf(*loader, kGet), 0);  // no argument
}

TEST_F(CsvLoader, LastLineWithoutALineBreak) {
    struct Case {
        std::string data, last;
    };
    for (const Case& c : {Case{"id,name\n1,sword", "sword"}, Case{"id,name\r\n1,sword\r", "sword"},
                          Case{"id,name\n\xE9\xE0", "\xE9\xE0"}}) {
        ScriptObject* loader = Loaded(c.data);
        EXPECT_EQ(IntOf(*loader, kNext), 1);
        EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);  // at once
        EXPECT_EQ(Fields(*loader).back(), c.last);
        EXPECT_EQ(IntOf(*loader, kNext), 0);
    }
}

TEST_F(CsvLoader, EmptySecondLine) {
    ScriptObject* loader = Loaded("a,b\n\nc\n");
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(IntOf(*loader, kWordCount), 0);
    EXPECT_EQ(IntOf(*loader, kGet, {Int(0)}), 0);
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"c"}));
}

// One loader walked through a sequence of moves; each step gives the result,
// the first field afterwards and CheckEnd.
TEST_F(CsvLoader, SetLineWalksForwardAndRestartsBackward) {
    ScriptObject* loader = Loaded("l0\nl1\nl2\nl3\n");
    struct Step {
        int32_t method;
        std::vector<Value> args;
        int32_t result;
        const char* first;
        int32_t end;
    };
    const std::vector<Step> steps = {
        {kSetLine, {Int(2)}, 1, "l2", 0},
        {kSetLine, {Int(2)}, 1, "l2", 0},  // the current line: nothing read
        {kSetLine, {Int(1)}, 1, "l1", 0},  // backward: from the top
        {kNext, {}, 1, "l2", 0},
        {kSetLine, {Str("3")}, 1, "l3", 0},
        {kSetLine, {Int(9)}, 0, "l3", 1},  // past the end: the line is kept
        {kNext, {}, 0, "l3", 1},
        {kSetLine, {Int(0)}, 1, "l0", 0},
        {kSetLine, {Int(INT32_MAX)}, 0, "l0", 1},
        // Having walked off the end there is no position to walk on from...
        {kSetLine, {Int(3)}, 0, "l0", 1},
        // ...until a backward jump starts from the top again. Line -1 is
        // before the first line: nothing is read, and the walk counts anew.
        {kSetLine, {Int(-1)}, 1, "l0", 0},
        {kNext, {}, 1, "l0", 0},
        {kNext, {}, 1, "l1", 0},
        {kSetLine, {Int(-1)}, 1, "l1", 0},
        {kSetLine, {Int(-1)}, 1, "l1", 0},
        {kSetLine, {Int(3)}, 1, "l3", 0},
        {kSetLine, {Int(-5)}, 0, "l3", 0},  // below -1: no move at all
        {kSetLine, {}, 0, "l3", 0},         // no argument: nothing done
        {kNext, {}, 0, "l3", 1},
    };
    int n = 0;
    for (const Step& s : steps) {
        Args args;
        args.values_ = s.args;
        EXPECT_EQ(IntOf(*loader, s.method, args), s.result) << "step " << n;
        EXPECT_EQ(FirstField(*loader), s.first) << "step " << n;
        EXPECT_EQ(IntOf(*loader, kCheckEnd), s.end) << "step " << n;
        ++n;
    }
}

TEST_F(CsvLoader, NamesResolveInsideTheGameFolder) {
    folder_.Write("dat/Sub/Items.CSV", "sword,10\n");
    folder_.Write("../outside.csv", "no\n");  // beside the game folder
    // Names in CP932 (the script's text) match UTF-8 names on disk.
    folder_.Write("dat/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.csv", "data\n");
    ScriptObject* loader = Create();
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("sub\\items.csv")}), 1);
    EXPECT_EQ(FirstField(*loader), "sword");
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("\x83\x66\x81\x5B\x83\x5E.csv")}), 1);
    EXPECT_EQ(FirstField(*loader), "data");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("..\\..\\outside.csv")}), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"[csv not found.] ..\\..\\outside.csv"}));
}

TEST_F(CsvLoader, MissingFileShowsTheNameAndForgetsTheEarlierFile) {
    ScriptObject* loader = Loaded("a,b\nc,d\n");
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("\x83\x66\x81\x5B\x83\x5E.csv")}), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"[csv not found.] \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.csv"}));
    // The failed Load leaves nothing to read.
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
    EXPECT_EQ(IntOf(*loader, kWordCount), 0);
    EXPECT_EQ(IntOf(*loader, kGet, {Int(0)}), 0);
    EXPECT_EQ(IntOf(*loader, kNext), 0);
    EXPECT_EQ(IntOf(*loader, kSetLine, {Int(0)}), 0);
    // A later Load works again, through the same buffer.
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("test.csv")}), 1);
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(FirstField(*loader), "c");
    // Load without an argument does nothing at all.
    EXPECT_EQ(IntOf(*loader, kLoad), 0);
    EXPECT_EQ(FirstField(*loader), "c");
    EXPECT_EQ(Messages().size(), 1u);
}

// The store gives an empty file as a cleared 1024-byte buffer.
class EmptyFileHost : public FakeHost {
public:
    void* ReadResource(const char*, void** buffer) override {
        if (!*buffer) *buffer = platform::HeapAlloc(1024);
        std::memset(*buffer, 0, platform::HeapSize(*buffer));
        return *buffer;
    }
};

using CsvEmptyFile = CsvTestBase<EmptyFileHost>;

TEST_F(CsvEmptyFile, LoadsNoLineWithoutAMessage) {
    ScriptObject* loader = Create();
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("empty.csv")}), 0);
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
    EXPECT_EQ(IntOf(*loader, kWordCount), 0);
    EXPECT_TRUE(Messages().empty());
}

// The buffer is reused: a short file after a long one sees only its own
// bytes, because the data ends at the first zero byte.
TEST_F(CsvLoader, AShortFileAfterALongOneInTheSameBuffer) {
    std::string longFile;
    for (int i = 0; i < 200; ++i) longFile += "row" + std::to_string(i) + ",value\n";
    ScriptObject* loader = Loaded(longFile);
    EXPECT_EQ(IntOf(*loader, kSetLine, {Int(199)}), 1);
    EXPECT_EQ(FirstField(*loader), "row199");
    folder_.Write("dat/short.csv", "only");
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("short.csv")}), 1);
    EXPECT_EQ(FirstField(*loader), "only");
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
    EXPECT_EQ(IntOf(*loader, kNext), 0);
}

// A pack entry whose size is a power of two of 1024 or more fills its buffer
// with no zero byte behind it; the data then ends with the buffer.
class ExactFitHost : public FakeHost {
public:
    void* ReadResource(const char*, void** buffer) override {
        if (!*buffer) *buffer = platform::HeapAlloc(1024);
        std::string data(1024, 'x');
        data.replace(0, 4, "a,b\n");
        data.replace(1016, 8, "\nlast,yz");
        std::memcpy(*buffer, data.data(), data.size());
        return *buffer;
    }
};

using CsvExactFit = CsvTestBase<ExactFitHost>;

TEST_F(CsvExactFit, DataThatFillsTheBufferEndsWithIt) {
    ScriptObject* loader = Create();
    EXPECT_EQ(IntOf(*loader, kLoad, {Str("packed.csv")}), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"a", "", "b"}));
    EXPECT_EQ(IntOf(*loader, kSetLine, {Int(2)}), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"last", "", "yz"}));
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
}

}  // namespace
}  // namespace rv::test
