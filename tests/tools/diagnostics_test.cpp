// Compile errors and warnings: each points at the right line and column
// (characters, counted from 1) and says what is wrong; one compile reports
// every error it finds.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/brontal_fixture.h"

namespace rv::test {
namespace {

// One short program, compiled alone as Sorce.src, and a line its compile must print. The name
// becomes part of the test's name, so it must be unique in the table and hold no spaces or
// punctuation.
struct Case {
    const char* name;
    const char* source;
    // Compared as a whole line with file, position, severity and text, so a change of wording in
    // the compiler needs the same change here. It can also be a note that goes with an error, as
    // in ClassCaseHint.
    const char* diagnostic;  // one of the lines printed
};

// Positions count characters, not bytes: in ColumnsCountCharacters the string fills columns 12 to
// 16, so x is at 19, though its byte offset would make it 25. StringTooLong repeats ten kana 13
// times, 130 characters of two CP932 bytes each, hence 260. IndexOutside and NumberTooLarge go
// just one past what is allowed: index 3 of three elements, and 2147483648. MissingSemicolon has
// no final newline, so the end of file is at column 6, right after the 1. DuplicateName and
// DuplicateNameNote share a source, one checking the error and the other its note.
const Case kErrors[] = {
    {"UndeclaredName", "int x = 1;\nx = y;\n", "Sorce.src:2:5: error: 'y' is not declared"},
    {"ColumnsCountCharacters", "string s = \"日本語\"; x = 1;\n", "Sorce.src:1:19: error: 'x' is not declared"},
    {"UnknownClass", "\n  WINDOWX w;\n",
     "Sorce.src:2:3: error: unknown class 'WINDOWX': no plug-in of PlugIn publishes it"},
    {"ClassCaseHint", "datalist d;\n", "Sorce.src:1:1: note: did you mean 'DataList' (Default.rvl)?"},
    {"UnknownMethod", "DataList d;\ncreate d;\nd.Pus(1);\n",
     "Sorce.src:3:3: error: class 'DataList' (Default.rvl) has no method 'Pus'"},
    {"MethodOfAnotherPlugin", "System s;\nsend s.Updates();\n",
     "Sorce.src:2:8: error: class 'System' (Default.rvl) has no method 'Updates'"},
    {"UndefinedLabel", "goto nowhere;\n", "Sorce.src:1:6: error: undefined label 'nowhere'"},
    {"DuplicateName", "int a;\nfloat a;\n", "Sorce.src:2:7: error: 'a' is already declared"},
    {"DuplicateNameNote", "int a;\nfloat a;\n", "Sorce.src:1:5: note: 'a' is declared here"},
    {"DuplicateLabel", "top:\nsend \"x\";\n  top:\n", "Sorce.src:3:3: error: label 'top' is defined twice"},
    {"UnterminatedString", "send \"abc;\nsend 1;\n",
     "Sorce.src:1:6: error: unterminated string: the line ends before the closing \""},
    {"UnterminatedComment", "send 1;\n  /* never closed\n", "Sorce.src:2:3: error: unterminated comment: /* without */"},
    {"NotCp932", "send \"©\";\n", "Sorce.src:1:6: error: '©' cannot be written in CP932 (Shift-JIS)"},
    {"StringTooLong", "send \"あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけこ"
                      "あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけこ"
                      "あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこあいうえおかきくけこ"
                      "あいうえおかきくけこ\";\n",
     "Sorce.src:1:6: error: this string is 260 bytes in CP932; a string holds at most 255"},
    {"IndexOutside", "int a[3];\na[3] = 1;\n", "Sorce.src:2:1: error: index 3 is outside the array (0 to 2)"},
    {"MissingSemicolon", "int x;\nx = 1", "Sorce.src:2:6: error: expected ';' after the statement, found end of file"},
    {"LabelInLoop", "while (1) {\n    inside:\n}\n",
     "Sorce.src:2:5: error: a label cannot stand inside while, loop or for: a jump into the loop would skip its "
     "start; put the label outside or use a subroutine"},
    {"BreakOutsideLoop", "send 1;\nbreak;\n", "Sorce.src:2:1: error: break outside a loop"},
    {"ObjectAsValue", "DataList d;\nsend d;\n",
     "Sorce.src:2:6: error: 'd' is an object, not a value: call one of its methods, d.Method()"},
    {"ObjectAsArgument", "DataList d;\nDataList e;\nd.Push(e);\n",
     "Sorce.src:3:8: error: 'e' is an object, not a value: call one of its methods, e.Method()"},
    {"ArrayWithoutIndex", "int a[2];\nsend a;\n", "Sorce.src:2:6: error: 'a' is an array: name an element, a[i]"},
    {"ObjectArrayWithoutIndex", "Plain p[2];\np.Echo(1);\n",
     "Sorce.src:2:1: error: 'p' is an array of objects: name an element, p[i].Echo()"},
    {"IndexOnPlainObject", "Plain p;\np[0].Echo(1);\n", "Sorce.src:2:1: error: 'p' is not an array"},
    {"ChainedCall", "Plain p;\nsend p.Echo(1).Echo(2);\n",
     "Sorce.src:2:15: error: a method returns a value, not an object: its result has no methods"},
    {"NumberTooLarge", "send 2147483648;\n", "Sorce.src:1:6: error: number does not fit 32 bits (largest 2147483647)"},
    {"MissingBrace", "if x > 1 send \"a\";\n", "Sorce.src:1:10: error: expected '{' after the condition, found 'send'"},
    {"ElseWithoutIf", "send 1;\nelse { }\n", "Sorce.src:2:1: error: else without an if before it"},
    {"ConstantAssigned", "const C = 3;\nC = 4;\n", "Sorce.src:2:1: error: 'C' is a constant and cannot change"},
    {"KeepObject", "keep DataList d;\n",
     "Sorce.src:1:6: error: keep applies to variables: objects keep their state through savestate and loadobjects"},
    {"WrongInitialType", "int x = \"a\";\n", "Sorce.src:1:9: error: an int starts as a whole number"},
    {"NotConstantInitial", "int y;\nint x = y;\n",
     "Sorce.src:2:9: error: expected a constant value (a number, a string or a constant declared before)"},
    {"TooManyValues", "int a[2] = {1, 2, 3};\n", "Sorce.src:1:19: error: too many values: 'a' has 2 elements"},
    {"TextOperatorOnString", "string s;\ns -= 1;\n",
     "Sorce.src:2:1: error: this operator needs a number variable; 's' is a string"},
    {"DeclarationInBlock", "if (1) {\n  int x;\n}\n",
     "Sorce.src:2:3: error: declarations and includes belong at the top level of a file, outside every block"},
    {"UnexpectedCharacter", "int x;\nx = 1 & 2;\n", "Sorce.src:2:7: error: unexpected character '&'; write '&&'"},
    {"NonAsciiName", "int 名前 = 1;\nsend 名前;\n",
     "Sorce.src:2:6: error: '名前' is not a name: names use ASCII letters, digits and _ (text goes in double quotes)"},
    {"UnclosedBlock", "if (1) {\n  send 1;\n", "Sorce.src:1:8: error: this '{' is never closed"},
    {"CreateNonObject", "int x;\ncreate x;\n", "Sorce.src:2:8: error: 'x' is not an object"},
};

class CompileError : public testing::TestWithParam<Case> {};

// Other diagnostics may appear beside the expected one. The exact line is the check that counts: a
// Compile that could not enter the game folder also returns ok false and an empty image, but has
// no diagnostics.
TEST_P(CompileError, PointsAtTheMistake) {
    BrontalFixture f;
    Compiled c = f.Compile(GetParam().source);
    EXPECT_FALSE(c.ok);
    // Guards against a half-built image being handed out along with the errors.
    EXPECT_TRUE(c.image.empty());
    EXPECT_TRUE(c.Has(GetParam().diagnostic)) << c.All();
}

INSTANTIATE_TEST_SUITE_P(Sources, CompileError, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DiagnosticsTest, OneCompileReportsEveryError) {
    BrontalFixture f;
    Compiled c = f.Compile("int a;\nsend b;\nif (a) {\n  goto missing;\n  a = ;\n}\nc.Go();\nsend \"ok\";\n");
    // The exact count also catches follow-up errors: "a = ;" must give one error and not more, and
    // c.Go() must complain about c without a second error for Go. Errors from reading the plug-in
    // folder would count here as well.
    EXPECT_EQ(c.errors, 4u) << c.All();
    EXPECT_TRUE(c.Has("Sorce.src:2:6: error: 'b' is not declared")) << c.All();
    EXPECT_TRUE(c.Has("Sorce.src:4:8: error: undefined label 'missing'")) << c.All();
    EXPECT_TRUE(c.Has("Sorce.src:5:7: error: expected a value, found ';'")) << c.All();
    EXPECT_TRUE(c.Has("Sorce.src:7:1: error: 'c' is not declared")) << c.All();
}

TEST(DiagnosticsTest, ErrorsInIncludedFilesNameThatFile) {
    BrontalFixture f;
    Compiled c = f.Compile({{"Sorce.src", "include \"scenes/one.src\"\nsend 1;\n"},
                            {"scenes/one.src", "one:\n  send missing;\n  return;\n"}});
    EXPECT_TRUE(c.Has("scenes/one.src:2:8: error: 'missing' is not declared")) << c.All();
}

// Both statements are legal but probably not what a script writer means, so the compile must
// succeed and still speak up.
TEST(DiagnosticsTest, WarningsLeaveTheCompileGood) {
    BrontalFixture f;
    Compiled c = f.Compile("int n = 3;\nsend n + \"a\";\nsend 1 == \"1\";\n");
    EXPECT_TRUE(c.ok) << c.All();
    // Column 8 is the operator, not an operand: "send n " fills 1 to 7. The advice works because
    // an empty string on the left makes the + join texts.
    EXPECT_TRUE(c.Has("Sorce.src:2:8: warning: a number plus a string adds the string's number value; to join "
                      "texts, start with a string: \"\" + number + text"))
        << c.All();
    // The comparison warns at its operator too, again at column 8, after "send 1 ".
    EXPECT_TRUE(c.Has("Sorce.src:3:8: warning: a number compared with a string is compared with the string's "
                      "number value"))
        << c.All();
}

// A badly damaged source must not flood the output. Each of the 500 lines uses a name of its own,
// missing0 to missing499, so the result does not depend on whether a repeated name is reported
// again.
TEST(DiagnosticsTest, ManyErrorsStopAtTheLimit) {
    BrontalFixture f;
    std::string source;
    for (int i = 0; i < 500; ++i) source += "send missing" + std::to_string(i) + ";\n";
    Compiled c = f.Compile(source);
    EXPECT_FALSE(c.ok);
    // The error count and the list of printed lines are separate. The count must reach 100, which
    // shows that the compiler did not give up early, and may go higher.
    EXPECT_GE(c.errors, 100u);
    // The list is capped at 100 entries, with notes and warnings counted among them, since Compile
    // copies all kinds of diagnostics into it.
    EXPECT_LE(c.diagnostics.size(), 100u);
}

}  // namespace
}  // namespace rv::test
