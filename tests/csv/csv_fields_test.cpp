#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/csv/csv_fixture.h"

namespace rv::test {
namespace {

using CsvFields = CsvTestBase<>;

struct FieldCase {
    const char* what;
    std::string line;
    Texts fields;
};

TEST_F(CsvFields, SplitsLinesByTheFieldRules) {
    const std::string hyou = "\x95\x5C";  // a character whose trail byte is 0x5C
    const std::string so = "\x83\x5C";
    const std::string dame = "\x83\x5F\x83\x81";
    const std::vector<FieldCase> cases = {
        {"each comma adds an empty field", "a,b,c", {"a", "", "b", "", "c"}},
        {"a leading comma", ",a", {"", "a"}},
        {"two commas", "a,,b", {"a", "", "", "b"}},
        {"a trailing comma", "a,", {"a", ""}},
        {"tabs add nothing", "a\tb\t\tc", {"a", "b", "c"}},
        {"a stray CR adds nothing", "a\rb", {"a", "b"}},
        {"blanks belong to the field", " a b ,c", {" a b ", "", "c"}},
        {"empty line", "", {}},
        {"only tabs", "\t\t", {}},
        {"trail bytes 0x5C stay inside", hyou + "," + so + "x", {hyou, "", so + "x"}},
        {"double-byte characters whole", dame + "\t" + hyou + so, {dame, hyou + so}},
        // A trail byte in the lead-byte range must not start a character.
        {"trail byte that looks like a lead", "\x81\x81\x81\x40,z", {"\x81\x81\x81\x40", "", "z"}},
        // A lead byte takes the next byte whatever it is.
        {"a lead byte takes a comma", "\x81,z", {"\x81,z"}},
        {"half-width kana are single bytes", "\xB1,\xB2", {"\xB1", "", "\xB2"}},
        {"a lone lead byte ends the line's field", "x,\x82", {"x", "", "\x82"}},
        {"a lone lead byte after text", "ab\x82", {"ab\x82"}},
    };
    for (const FieldCase& c : cases) {
        int32_t loaded = 0;
        ScriptObject* loader = Loaded(c.line + "\r\n", &loaded);
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loaded, 1) << c.what;
        EXPECT_EQ(Fields(*loader), c.fields) << c.what;
    }
}

// The line ends before its LF (and a CR before that): a lead byte at the end
// of a line takes neither, and the next line is read whole.
TEST_F(CsvFields, LeadByteAtTheEndOfALineTakesNothingOfTheNext) {
    ScriptObject* loader = Loaded("a,b\x82\r\nc,d\n\x82\nlast,\x82");
    EXPECT_EQ(Fields(*loader), (Texts{"a", "", "b\x82"}));
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"c", "", "d"}));
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"\x82"}));
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    EXPECT_EQ(Fields(*loader), (Texts{"last", "", "\x82"}));
    EXPECT_EQ(IntOf(*loader, kCheckEnd), 1);
}

TEST_F(CsvFields, LongFieldsAreCutAt255Bytes) {
    const std::string longField(300, 'x');
    const std::string kana300 = [] {
        std::string s;
        while (s.size() < 300) s += "\x82\xA0";
        return s;
    }();
    ScriptObject* loader = Loaded(longField + ",y\n" + kana300 + "\n");
    EXPECT_EQ(Fields(*loader), (Texts{std::string(255, 'x'), "", "y"}));
    EXPECT_EQ(IntOf(*loader, kNext), 1);
    // The cut is a byte count: it falls after the lead byte of character 128.
    Texts fields = Fields(*loader);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], kana300.substr(0, 255));
}

}  // namespace
}  // namespace rv::test
