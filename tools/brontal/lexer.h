// The tokens of a source file. The text is UTF-8; positions count lines and
// characters from 1. Comments are // to the end of the line and /* ... */.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/brontal/diagnostics.h"

namespace rv::brontal {

// X(identifier, spelling)
#define BRONTAL_KEYWORDS(X)                                                                                 \
    X(Int, "int") X(Float, "float") X(String, "string") X(Block, "block") X(Keep, "keep") X(Const, "const") \
    X(Include, "include") X(If, "if") X(ElseIf, "elseif") X(Else, "else") X(While, "while")              \
    X(Loop, "loop") X(For, "for") X(Break, "break") X(Continue, "continue") X(WaitWhile, "waitwhile")    \
    X(Goto, "goto") X(Gosub, "gosub") X(Return, "return") X(Wait, "wait") X(Stop, "stop") X(End, "end")  \
    X(EndRun, "endrun") X(FramePeriod, "frameperiod") X(Send, "send") X(SaveState, "savestate")          \
    X(LoadFlagged, "loadflagged") X(LoadVarBlock, "loadvarblock") X(LoadObjects, "loadobjects")          \
    X(SaveVars, "savevars") X(LoadVars, "loadvars") X(Create, "create") X(Delete, "delete")              \
    X(True, "true") X(False, "false")

enum class Tok : uint8_t {
    EndOfFile,
    Identifier,
    Integer,  // decimal or 0x hexadecimal
    Real,     // a number with a point or an exponent
    Text,     // a string literal; Token::text holds its decoded UTF-8
    LParen, RParen, LBrace, RBrace, LBracket, RBracket, Semicolon, Comma, Dot, Colon,
    Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign, PlusPlus, MinusMinus,
    Plus, Minus, Star, Slash, Percent, Bang, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    AndAnd, OrOr,
#define BRONTAL_KEYWORD_TOKEN(id, spelling) Kw##id,
    BRONTAL_KEYWORDS(BRONTAL_KEYWORD_TOKEN)
#undef BRONTAL_KEYWORD_TOKEN
};

struct Token {
    Tok kind = Tok::EndOfFile;
    bool hex = false;  // an Integer written in hexadecimal
    Pos pos;
    std::string_view spelling;  // the token as written (into the file's text)
    int64_t integer = 0;        // Integer: 0 to 2^32 - 1
    float real = 0;             // Real
    std::string text;           // Text: the decoded string, UTF-8
};

// How a token is shown in a message: its spelling, or "end of file".
std::string Describe(const Token& token);
// The spelling of a punctuation or keyword token kind.
const char* Spelling(Tok kind);
bool IsKeyword(Tok kind);

// Checks that `text` is UTF-8 and reports every bad sequence (up to a few a
// file); false when there was one.
bool CheckUtf8(std::string_view text, int32_t file, Diagnostics& diagnostics);

// Splits `text` into tokens, ending with EndOfFile. Lexical errors are
// reported and the offending characters skipped.
std::vector<Token> Lex(std::string_view text, int32_t file, Diagnostics& diagnostics);

}  // namespace rv::brontal
