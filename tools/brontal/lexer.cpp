/*
 * Turns source text into tokens in one forward scan and checks text for valid UTF-8 in a separate
 * pass. Lex builds a Lexer whose Run alternates between skipping blanks and scanning one token;
 * the scanning methods share one cursor of byte offset, line and column. Errors go to Diagnostics
 * and the scan carries on, so one run can report several mistakes. Token spellings are views into
 * the source text, which must therefore outlive the tokens.
 */
#include "tools/brontal/lexer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rv::brontal {

namespace {

// Read in both directions: KeywordOf goes from spelling to kind, Spelling from kind to spelling.
struct KeywordEntry {
    const char* spelling;
    Tok kind;
};

// Expanded from the same list as the Kw values of Tok, so a keyword added there gets its token
// kind and its row here together.
constexpr KeywordEntry kKeywords[] = {
#define BRONTAL_KEYWORD_ENTRY(id, spelling) {spelling, Tok::Kw##id},
    BRONTAL_KEYWORDS(BRONTAL_KEYWORD_ENTRY)
#undef BRONTAL_KEYWORD_ENTRY
};

// Expects the complete word and compares case exactly: "if" gives the keyword, while "If" and
// "iffy" are identifiers.
Tok KeywordOf(std::string_view word) {
    for (const KeywordEntry& k : kKeywords)
        if (word == k.spelling) return k.kind;
    return Tok::Identifier;
}

// Plain ASCII comparisons, so the result does not depend on the locale and a negative char is
// simply no match.
bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The length of the UTF-8 sequence at `p`, or 0 when it is not one (overlong
// forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(const unsigned char* p, std::size_t left) {
    // Read before `left` is looked at, so the caller must have at least one byte.
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t n;
    uint32_t cp;
    // 0xC0 and 0xC1 could only start overlong forms and are left out, which is why two-byte
    // sequences need no check of their minimum below. Lead bytes from 0xF5 up would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is invalid; testing this first also keeps the loop
    // within the buffer.
    if (left < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and then
        // 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // E0 80 80 decodes to 0 and fails as overlong; F4 90 80 80 decodes to 0x110000 and fails as
    // too large.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// Good for one Run, since the cursor is not reset. Apart from the byte-order mark, the cursor
// moves only through Advance, which keeps offset, line and column in step.
class Lexer {
public:
    Lexer(std::string_view text, int32_t file, Diagnostics& diagnostics)
        : text_(text), file_(file), diagnostics_(diagnostics) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        // A guess of one token per four bytes; the vector still grows when the text is denser.
        tokens.reserve(text_.size() / 4 + 1);
        // A byte-order mark at the start is not part of the text.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
        for (;;) {
            SkipBlanksAndComments();
            Token t;
            t.pos = Here();
            // The default kind of a Token is EndOfFile, so an empty text still yields one token,
            // placed where the text ends.
            if (at_ >= text_.size()) {
                tokens.push_back(std::move(t));
                return tokens;
            }
            std::size_t start = at_;
            // When Scan refuses a character it has already moved past it, so the loop makes
            // progress without adding a token.
            if (Scan(t)) {
                // Taken from the cursor's movement, so a string keeps its quotes and undecoded
                // escapes here, unlike Token::text.
                t.spelling = text_.substr(start, at_ - start);
                tokens.push_back(std::move(t));
            }
        }
    }

private:
    Pos Here() const { return {file_, line_, column_}; }
    // Reading past the end gives '\0', so lookahead needs no bounds check. A NUL byte in the text
    // looks the same, so code that must recognize the end compares at_ with the size.
    char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    // Moves past one character (a whole UTF-8 sequence), keeping the line
    // and column.
    void Advance() {
        // Needs at_ to be inside the text; Peek tolerates the end, this does not.
        unsigned char c = static_cast<unsigned char>(text_[at_]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
            ++at_;
            return;
        }
        std::size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(text_.data()) + at_, text_.size() - at_);
        // An invalid byte counts as one character, so the cursor moves on even in malformed text.
        // A two-byte letter moves the offset by 2 but the column by 1.
        at_ += n ? n : 1;
        ++column_;
    }

    void SkipBlanksAndComments() {
        while (at_ < text_.size()) {
            char c = Peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
                Advance();
            } else if (c == '/' && Peek(1) == '/') {
                while (at_ < text_.size() && Peek() != '\n') Advance();
            } else if (c == '/' && Peek(1) == '*') {
                // Kept so that the error points at the opening of the comment instead of the end
                // of the file.
                Pos start = Here();
                Advance();
                Advance();
                for (;;) {
                    if (at_ >= text_.size()) {
                        diagnostics_.Error(start, "unterminated comment: /* without */");
                        return;
                    }
                    if (Peek() == '*' && Peek(1) == '/') {
                        Advance();
                        Advance();
                        break;
                    }
                    Advance();
                }
            } else {
                return;
            }
        }
    }

    // `length` must be the number of characters in the operator. The result is true so that Scan
    // can return the call directly.
    bool Punct(Token& t, Tok kind, int length) {
        t.kind = kind;
        for (int i = 0; i < length; ++i) Advance();
        return true;
    }

    // One token from the current character; false (with the character
    // reported and skipped) when no token starts there.
    bool Scan(Token& t) {
        char c = Peek(), n = Peek(1);
        if (IsIdentifierStart(c)) {
            std::size_t start = at_;
            while (IsIdentifierChar(Peek())) Advance();
            t.kind = KeywordOf(text_.substr(start, at_ - start));
            return true;
        }
        // Tested before the punctuation below, so ".5" is a number while a point without a digit
        // after it becomes Dot.
        if (IsDigit(c) || (c == '.' && IsDigit(n))) return Number(t);
        if (static_cast<unsigned char>(c) >= 0x80) {
            // A word with letters beyond ASCII: one error, and a name token
            // so that the statement around it reads on.
            Pos pos = Here();
            std::size_t start = at_;
            // ASCII name characters are taken along, so "éa1" gives one error and one token.
            while (at_ < text_.size() && (static_cast<unsigned char>(Peek()) >= 0x80 || IsIdentifierChar(Peek())))
                Advance();
            diagnostics_.Error(pos, "'" + std::string(text_.substr(start, at_ - start)) +
                                        "' is not a name: names use ASCII letters, digits and _ (text goes in "
                                        "double quotes)");
            t.kind = Tok::Identifier;
            return true;
        }
        switch (c) {
            case '"': return Text(t);
            case '(': return Punct(t, Tok::LParen, 1);
            case ')': return Punct(t, Tok::RParen, 1);
            case '{': return Punct(t, Tok::LBrace, 1);
            case '}': return Punct(t, Tok::RBrace, 1);
            case '[': return Punct(t, Tok::LBracket, 1);
            case ']': return Punct(t, Tok::RBracket, 1);
            case ';': return Punct(t, Tok::Semicolon, 1);
            case ',': return Punct(t, Tok::Comma, 1);
            case '.': return Punct(t, Tok::Dot, 1);
            case ':': return Punct(t, Tok::Colon, 1);
            // Here and below the two-character operator is tried first, so "a+++b" reads as a, ++,
            // +, b.
            case '=': return n == '=' ? Punct(t, Tok::Equal, 2) : Punct(t, Tok::Assign, 1);
            case '+':
                if (n == '=') return Punct(t, Tok::PlusAssign, 2);
                return n == '+' ? Punct(t, Tok::PlusPlus, 2) : Punct(t, Tok::Plus, 1);
            case '-':
                if (n == '=') return Punct(t, Tok::MinusAssign, 2);
                return n == '-' ? Punct(t, Tok::MinusMinus, 2) : Punct(t, Tok::Minus, 1);
            case '*': return n == '=' ? Punct(t, Tok::StarAssign, 2) : Punct(t, Tok::Star, 1);
            case '/': return n == '=' ? Punct(t, Tok::SlashAssign, 2) : Punct(t, Tok::Slash, 1);
            case '%': return n == '=' ? Punct(t, Tok::PercentAssign, 2) : Punct(t, Tok::Percent, 1);
            case '!': return n == '=' ? Punct(t, Tok::NotEqual, 2) : Punct(t, Tok::Bang, 1);
            case '<': return n == '=' ? Punct(t, Tok::LessEqual, 2) : Punct(t, Tok::Less, 1);
            case '>': return n == '=' ? Punct(t, Tok::GreaterEqual, 2) : Punct(t, Tok::Greater, 1);
            case '&':
                // A single & or | is no operator and leaves the switch for the error below.
                if (n == '&') return Punct(t, Tok::AndAnd, 2);
                break;
            case '|':
                if (n == '|') return Punct(t, Tok::OrOr, 2);
                break;
            default: break;
        }
        std::size_t start = at_;
        Pos pos = Here();
        Advance();
        std::string shown(text_.substr(start, at_ - start));
        // Control characters would be invisible or disturb the terminal, so they are shown as hex;
        // a NUL byte appears as \x00.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            shown = hex;
        }
        // The closing quote is added by the message itself: for & it reads "unexpected character
        // '&'; write '&&'".
        if (c == '&' || c == '|') shown += "'; write '" + shown + shown;
        diagnostics_.Error(pos, "unexpected character '" + shown + "'");
        return false;
    }

    bool Number(Token& t) {
        Pos pos = Here();
        std::size_t start = at_;
        if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            Advance();
            Advance();
            std::size_t digits = at_;
            uint64_t value = 0;
            bool tooLarge = false;
            while (IsHexDigit(Peek())) {
                char d = Peek();
                // Setting bit 0x20 lowercases the letter: 'F' becomes 'f', which is 5 past 'a' and
                // so gives 15.
                value = value * 16 + uint64_t(IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
                // The flag stays set once raised, because with enough digits the 64-bit value
                // wraps and could look small again.
                tooLarge = tooLarge || value > 0xFFFFFFFFu;
                Advance();
            }
            t.kind = Tok::Integer;
            t.hex = true;
            // Keeps the token within the 32-bit range promised for Token::integer even after an
            // error.
            t.integer = int64_t(value & 0xFFFFFFFFu);
            if (at_ == digits) diagnostics_.Error(pos, "hexadecimal number without digits");
            else if (tooLarge) diagnostics_.Error(pos, "number does not fit 32 bits");
            return TrailingLetters(pos);
        }
        bool real = false;
        while (IsDigit(Peek())) Advance();
        // The point belongs to the number only if no name follows it: "1.5" and "1." are reals,
        // but "1.x" is an integer, a Dot and a name.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            real = true;
            Advance();
            while (IsDigit(Peek())) Advance();
        } else if (Peek() == '.' && !IsIdentifierStart(Peek(1))) {
            real = true;  // "1." is 1.0; "a.b" never starts with a digit
            Advance();
        }
        // An exponent needs at least one digit. In "1e" the letter is left over, and
        // TrailingLetters reports it.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            real = true;
            Advance();
            if (Peek() == '+' || Peek() == '-') Advance();
            while (IsDigit(Peek())) Advance();
        }
        std::string spelled(text_.substr(start, at_ - start));
        if (real) {
            t.kind = Tok::Real;
            // strtod sets errno on failure but does not clear it on success, so an older value
            // would be mistaken for a range error.
            errno = 0;
            double d = std::strtod(spelled.c_str(), nullptr);
            t.real = float(d);
            // The second test catches values that fit a double but not a float, such as 1e39.
            if (errno == ERANGE || std::isinf(t.real)) diagnostics_.Error(pos, "number does not fit a float");
        } else {
            t.kind = Tok::Integer;
            uint64_t value = 0;
            bool tooLarge = false;
            for (char d : spelled) {
                value = value * 10 + uint64_t(d - '0');
                // Clamping at each digit keeps the value from wrapping however long the number is:
                // 4294967296 ends as 4294967295. A leading zero has no meaning, so 010 is 10.
                if (value > 0xFFFFFFFFull) {
                    tooLarge = true;
                    value = 0xFFFFFFFFull;
                }
            }
            t.integer = int64_t(value);
            // The parser checks the range: -2147483648 is written with a minus.
            if (tooLarge) diagnostics_.Error(pos, "number does not fit 32 bits");
        }
        return TrailingLetters(pos);
    }

    // "12abc" is one mistake, not a number and a name.
    bool TrailingLetters(Pos pos) {
        // The number survives the error: "12abc" yields an Integer of 12 whose spelling is
        // "12abc", and the parser can continue.
        if (!IsIdentifierChar(Peek())) return true;
        while (IsIdentifierChar(Peek())) Advance();
        diagnostics_.Error(pos, "a number runs into letters");
        return true;
    }

    bool Text(Token& t) {
        Pos pos = Here();
        Advance();
        t.kind = Tok::Text;
        for (;;) {
            // The line break is not consumed, so scanning resumes on the next line with the text
            // collected so far as the token. A '\r' without '\n' after it is ordinary string
            // content.
            if (at_ >= text_.size() || Peek() == '\n' || (Peek() == '\r' && Peek(1) == '\n')) {
                diagnostics_.Error(pos, "unterminated string: the line ends before the closing \"");
                return true;
            }
            char c = Peek();
            if (c == '"') {
                Advance();
                return true;
            }
            if (c == '\\') {
                Pos escape = Here();
                Advance();
                char e = Peek();
                switch (e) {
                    case 'n': t.text += '\n'; break;
                    case 't': t.text += '\t'; break;
                    case 'r': t.text += '\r'; break;
                    case '"': t.text += '"'; break;
                    case '\\': t.text += '\\'; break;
                    default:
                        // A backslash at the end of the line or text goes back to the top of the
                        // loop, which reports the unterminated string; no escape error is added.
                        if (at_ >= text_.size() || e == '\n') continue;
                        // The unknown escape contributes nothing to the text: "a\qb" is reported
                        // and decodes to "ab".
                        diagnostics_.Error(escape, std::string("unknown escape '\\") + std::string(1, e) +
                                                       "'; write \\\\ for a backslash");
                        break;
                }
                Advance();
                continue;
            }
            // Copies a whole UTF-8 sequence unchanged, since Advance may move several bytes.
            std::size_t start = at_;
            Advance();
            t.text.append(text_.substr(start, at_ - start));
        }
    }

    std::string_view text_;
    int32_t file_;
    Diagnostics& diagnostics_;
    // A byte offset, whereas column_ counts characters; the two differ after any letter beyond
    // ASCII.
    std::size_t at_ = 0;
    int32_t line_ = 1;
    int32_t column_ = 1;
};

}  // namespace

// Names a kind without a token at hand, so kinds with varying text get a description. Keywords are
// not in the switch and are found in the table after it.
const char* Spelling(Tok kind) {
    switch (kind) {
        case Tok::EndOfFile: return "end of file";
        case Tok::Identifier: return "a name";
        case Tok::Integer: return "a number";
        case Tok::Real: return "a number";
        case Tok::Text: return "a string";
        case Tok::LParen: return "(";
        case Tok::RParen: return ")";
        case Tok::LBrace: return "{";
        case Tok::RBrace: return "}";
        case Tok::LBracket: return "[";
        case Tok::RBracket: return "]";
        case Tok::Semicolon: return ";";
        case Tok::Comma: return ",";
        case Tok::Dot: return ".";
        case Tok::Colon: return ":";
        case Tok::Assign: return "=";
        case Tok::PlusAssign: return "+=";
        case Tok::MinusAssign: return "-=";
        case Tok::StarAssign: return "*=";
        case Tok::SlashAssign: return "/=";
        case Tok::PercentAssign: return "%=";
        case Tok::PlusPlus: return "++";
        case Tok::MinusMinus: return "--";
        case Tok::Plus: return "+";
        case Tok::Minus: return "-";
        case Tok::Star: return "*";
        case Tok::Slash: return "/";
        case Tok::Percent: return "%";
        case Tok::Bang: return "!";
        case Tok::Equal: return "==";
        case Tok::NotEqual: return "!=";
        case Tok::Less: return "<";
        case Tok::LessEqual: return "<=";
        case Tok::Greater: return ">";
        case Tok::GreaterEqual: return ">=";
        case Tok::AndAnd: return "&&";
        case Tok::OrOr: return "||";
        default: break;
    }
    for (const KeywordEntry& k : kKeywords)
        if (k.kind == kind) return k.spelling;
    return "?";
}

// Relies on the keywords closing the Tok enum and on Int being first in BRONTAL_KEYWORDS;
// reordering either changes the answer.
bool IsKeyword(Tok kind) { return kind >= Tok::KwInt; }

// Unlike Spelling, shows the words of the source: a name foo gives 'foo'. An end-of-file token has
// an empty spelling and needs its own text.
std::string Describe(const Token& token) {
    if (token.kind == Tok::EndOfFile) return "end of file";
    if (token.kind == Tok::Text) return "a string";
    return "'" + std::string(token.spelling) + "'";
}

bool CheckUtf8(std::string_view text, int32_t file, Diagnostics& diagnostics) {
    constexpr int kMaxReports = 5;
    int reports = 0;
    int32_t line = 1, column = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n = Utf8Length(p + at, text.size() - at);
        if (n == 0) {
            // The count goes on past the limit; only the messages stop, and the result still
            // depends on the count being zero.
            if (reports++ < kMaxReports) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", p[at]);
                diagnostics.Error({file, line, column},
                                  std::string("invalid UTF-8 (byte ") + hex + "); sources are UTF-8 text");
            }
            // Stepping a single byte finds the next valid character again, so a newline right
            // after a truncated sequence still counts as a line.
            n = 1;
        }
        if (p[at] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        at += n;
    }
    return reports == 0;
}

std::vector<Token> Lex(std::string_view text, int32_t file, Diagnostics& diagnostics) {
    // The Lexer is gone after this call, but the spellings refer to the caller's text and stay
    // valid as long as that does.
    return Lexer(text, file, diagnostics).Run();
}

}  // namespace rv::brontal
