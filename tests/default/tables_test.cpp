#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/default/default_library.h"

namespace rv::test {
namespace {

std::vector<std::pair<std::string, int32_t>> Read(const NameIdRecord* table) {
    std::vector<std::pair<std::string, int32_t>> records;
    for (; table && table->name; ++table) records.emplace_back(table->name, table->id);
    return records;
}

// The compiler reads the tables, so their order, names and aliases are what
// compiled scripts depend on.
TEST(DefaultTables, ClassAndMethodTablesInTheirOrder) {
    auto classes = reinterpret_cast<TableExport>(DefaultLibrary::Get().Export(2));
    auto methods = reinterpret_cast<TableExport>(DefaultLibrary::Get().Export(3));
    ASSERT_TRUE(classes && methods);
    using Records = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(Read(classes()), (Records{{"System", 100}, {"DataList", 101}}));
    EXPECT_EQ(Read(methods()), (Records{{"Random", 100}, {"r", 100}, {"OpenExe", 101}, {"TextOmitted", 102},
                                        {"CheckFile", 105}, {"CompChar", 106}, {"ShiftChar", 107}, {"sc", 107},
                                        {"Push", 200}, {"Size", 201}, {"Get", 202}, {"Clear", 203},
                                        {"GetTextLength", 103}, {"strlen", 103}, {"GetFileType", 104},
                                        {"GetDate", 108}}));
}

TEST(DefaultTables, UnknownClassAndServiceAreNull) {
    DefaultLibrary& library = DefaultLibrary::Get();
    EXPECT_EQ(library.Create(102), nullptr);
    EXPECT_EQ(library.Create(0), nullptr);
    auto service = reinterpret_cast<ServiceExport>(library.Export(100));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service(), nullptr);
    // The plug-in asks nothing of its host.
    EXPECT_TRUE(library.host.tasks.empty());
    EXPECT_TRUE(library.host.exportCalls.empty());
}

// An id the receiving class does not answer yields Integer 0 and changes
// nothing, even where the other class answers it.
TEST(DefaultTables, MethodsOfTheOtherClassAnswerZero) {
    auto system = DefaultLibrary::Get().Create(kSystem);
    auto list = DefaultLibrary::Get().Create(kDataList);
    ASSERT_TRUE(system && list);
    EXPECT_TRUE(IsInteger(Call(*system, kPush, {Str("x")}), 0));
    EXPECT_TRUE(IsInteger(Call(*system, 999), 0));
    EXPECT_TRUE(IsInteger(Call(*list, kRandom), 0));
    EXPECT_TRUE(IsInteger(Call(*list, kTextOmitted, {Str("abcdef"), Int(4)}), 0));
    EXPECT_TRUE(IsInteger(Call(*list, kSize), 0));
}

}  // namespace
}  // namespace rv::test
