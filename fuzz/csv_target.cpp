// A CSV file through the CSV plug-in's loader, read from the dat folder by
// the resource store: every line walked with Next, every field read, then
// jumps back and forth, and a failed Load after it.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "csv/csv_loader.h"
#include "csv/method_ids.h"
#include "fuzz/stand_in_player.h"
#include "fuzz/targets.h"
#include "tests/support/values.h"

namespace rv::fuzz {

namespace {

// More lines than this are not walked one by one (a line costs a few calls).
constexpr int kMaxLines = 20000;

using test::Call;

int32_t IntegerOf(ScriptObject& loader, int32_t method, test::Args args = {}) {
    Value v = Call(loader, method, std::move(args));
    Require(v.type == kInteger, "a CSV method answered other than an integer");
    return v.integer;
}

// The fields of the current line; every index outside them answers Integer 0.
std::vector<std::string> Fields(ScriptObject& loader) {
    int32_t count = IntegerOf(loader, csv::kWordCount);
    Require(count >= 0, "a negative field count");
    std::vector<std::string> fields;
    for (int32_t i = -1; i <= count; ++i) {
        Value v = Call(loader, csv::kGet, {test::Int(i)});
        if (i < 0 || i == count) {
            Require(v.type == kInteger && v.integer == 0, "a field outside the line is not Integer 0");
            continue;
        }
        Require(v.type == kString && v.text[kMaxTextBytes] == 0, "a field is not a bounded String");
        fields.push_back(v.text);
    }
    return fields;
}

}  // namespace

void RunCsv(const uint8_t* data, std::size_t size) {
    mkdir("dat", 0755);
    WriteInput("dat/t.csv", data, size);
    StandInPlayer host(false);
    csv::CsvLoader loader(&host);

    int32_t loaded = IntegerOf(loader, csv::kLoad, {test::Str("t.csv")});
    std::vector<std::string> first = Fields(loader);
    int lines = loaded;
    while (lines < kMaxLines && IntegerOf(loader, csv::kNext) == 1) {
        Fields(loader);
        ++lines;
    }
    if (lines < kMaxLines) Require(IntegerOf(loader, csv::kCheckEnd) == 1, "Next failed before the end");

    // Back to the top: the first line reads as it did after Load.
    Require(IntegerOf(loader, csv::kSetLine, {test::Int(0)}) == loaded, "SetLine(0) differs from Load");
    Require(Fields(loader) == first, "the first line reads differently the second time");
    IntegerOf(loader, csv::kSetLine, {test::Int(lines / 2)});
    Fields(loader);
    IntegerOf(loader, csv::kSetLine, {test::Int(-1)});
    Require(IntegerOf(loader, csv::kNext) == loaded, "Next from before the first line differs from Load");
    IntegerOf(loader, csv::kSetLine, {test::Int(-5)});
    IntegerOf(loader, csv::kSetLine, {test::Int(INT32_MAX)});
    Fields(loader);

    // A failed Load forgets the file.
    Require(IntegerOf(loader, csv::kLoad, {test::Str("missing.csv")}) == 0, "a missing file loaded");
    Require(IntegerOf(loader, csv::kNext) == 0 && IntegerOf(loader, csv::kCheckEnd) == 1 && Fields(loader).empty(),
            "lines are left after a failed Load");
}

}  // namespace rv::fuzz
