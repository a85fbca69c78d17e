/*
 * Turns a main source file and the files it includes into the Program's declarations and statement
 * trees by recursive descent. ParseProgram has a SourceLoader read the main file; each file that
 * passes the UTF-8 check is lexed and given its own Parser, which calls back into the loader when
 * it meets an include, so an included file is parsed before the rest of the including one. The
 * parsers share one Program, whose arenas own the nodes, and one Diagnostics. Grammar functions
 * report a problem where they find it and return null or false; the statement or declaration code
 * then calls Sync to skip ahead, so one run can report several errors.
 */
#include "tools/brontal/parser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/files.h"
#include "platform/text.h"
#include "player/opcodes.h"
#include "tools/brontal/lexer.h"
#include "tools/brontal/operators.h"

namespace rv::brontal {

namespace fs = std::filesystem;
namespace op = player::op;

namespace {

// Counted in CP932 bytes after conversion, not in characters or UTF-8 bytes.
constexpr std::size_t kMaxTextBytes = 255;
// 64 * 1024 * 1024 = 67108864 bytes; Read compares the file's size with it before loading
// anything.
constexpr std::uintmax_t kMaxSourceBytes = 64u << 20;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The first character of `utf8` that CP932 lacks, for the message.
std::string FirstUnencodable(const std::string& utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so n grows to cover one whole
        // character: 1 for 'a', 3 for a kana. Cutting inside a character would put a broken
        // sequence into the message.
        std::size_t n = 1;
        while (at + n < utf8.size() && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) ++n;
        std::string one = utf8.substr(at, n), out;
        if (!platform::TryUtf8ToCp932(one, &out)) return one;
        at += n;
    }
    // Reached when each character converts on its own, or when the text is empty.
    return "?";
}

// Parser and SourceLoader call each other: Parser::Include needs the loader, and
// SourceLoader::Parse creates a Parser.
class SourceLoader;

// Parses the tokens of one file. Declarations and top-level statements go into that file's
// SourceFile, while the nodes live in the Program's arenas and outlive the parser. The counters
// below belong to one file, so an included file starts again with zero loops and zero nesting.
class Parser {
public:
    Parser(SourceFile& file, std::vector<Token> tokens, Program& program, Diagnostics& diagnostics,
           SourceLoader& loader)
        : file_(file), tokens_(std::move(tokens)), program_(program), d_(diagnostics), loader_(loader) {}

    void Run();

private:
    // ------------------------------------------------------------- tokens
    const Token& Peek(std::size_t ahead = 0) const {
        // Clamped to the last token, so looking ahead near the end yields that token again. The
        // vector must not be empty, or size() - 1 would wrap around, and the loops here count on
        // its last token being EndOfFile.
        std::size_t i = std::min(at_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    bool At(Tok kind) const { return Peek().kind == kind; }
    const Token& Next() {
        const Token& t = tokens_[at_];
        // The cursor stays on the last token, so repeated calls at the end of the file are
        // harmless but make no progress; loops must test for EndOfFile themselves.
        if (at_ + 1 < tokens_.size()) ++at_;
        return t;
    }
    bool Accept(Tok kind) {
        if (!At(kind)) return false;
        Next();
        return true;
    }
    // Leaves the unexpected token in place, so the caller's Sync starts from it and can still see
    // a ';' or '}'.
    bool Expect(Tok kind, const char* context = nullptr) {
        if (Accept(kind)) return true;
        std::string message = std::string("expected '") + Spelling(kind) + "'";
        if (context) message += std::string(" ") + context;
        ErrorHere(message + ", found " + Describe(Peek()));
        return false;
    }
    void ErrorHere(std::string message) { d_.Error(Peek().pos, std::move(message)); }
    // Skips the rest of a broken statement: to behind the next ';', or to a
    // '}' that closes the enclosing block, or past a whole {...} block.
    void Sync();

    // Bounds the parser's own recursion, as blocks, expressions, signs and argument lists pass
    // through here. A true result must be paired with Leave. After a refusal no Leave is due:
    // aborted_ is set, later calls fail at once, and the count no longer matters.
    bool Enter(Pos pos) {
        if (aborted_) return false;
        if (++nesting_ <= kMaxNesting) return true;
        d_.Error(pos, "nested too deeply (more than " + std::to_string(kMaxNesting) +
                          " levels of blocks or parentheses); the rest of this file is not read");
        aborted_ = true;
        return false;
    }
    void Leave() { --nesting_; }

    // ------------------------------------------------------------- nodes
    Expr* NewExpr(ExprKind kind, Pos pos) {
        // The callers keep raw pointers to nodes while more are added, so the arena must not move
        // its elements when it grows, as a deque does not. The same holds for the arenas of
        // statements, declarations and files.
        Expr& e = program_.exprArena.emplace_back();
        e.kind = kind;
        e.pos = pos;
        return &e;
    }
    Stmt* NewStmt(StmtKind kind, Pos pos) {
        Stmt& s = program_.stmtArena.emplace_back();
        s.kind = kind;
        s.pos = pos;
        // The number of loops around the statement at the moment its node is made. A while at top
        // level records 0 and the statements in its body 1, because loops_ is raised after the
        // loop's own node exists.
        s.loops = loops_;
        return &s;
    }
    static int Depth(const Expr* e) { return e->depth; }
    // Sets depth and hasCall of a node from its children, so it must run after they are attached.
    // Returns null when the tree has become too high; callers must continue with the result and
    // not with their own pointer.
    Expr* Finish(Expr* e);

    // ------------------------------------------------------------- grammar
    void TopLevel();
    void Include();
    void VariableDeclaration();
    void ObjectDeclaration();
    // name or name[size]: a new declaration of `kind`; null (after Sync)
    // when it is broken.
    Declaration* Declarator(Declaration::Kind kind, const char* what);
    // After a declarator: true when a ',' announces another.
    bool MoreDeclarators();
    bool StartsDeclaration() const;
    Stmt* Statement();
    bool Block(std::vector<Stmt*>* body, const char* after);
    Stmt* If();
    Stmt* While();
    Stmt* LoopStatement();
    Stmt* For();
    Stmt* Jump(StmtKind kind);
    Stmt* Label();
    Stmt* WithValue(const StatementSpelling& spelling);
    Stmt* CreateOrDelete(bool create);
    Stmt* Simple();
    Expr* Reference();  // a name, an element or a call: what a simple statement starts with
    Expr* Condition();

    Expr* Expression();
    Expr* BinaryLevel(int level);
    Expr* Unary();
    Expr* Postfix();
    Expr* Primary();
    bool Arguments(std::vector<Expr*>* args);
    Expr* NumberLiteral(const Token& t, bool negated, Pos pos);
    bool LabelText(const Token& t, std::string* out);

    SourceFile& file_;
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    Program& program_;
    Diagnostics& d_;
    SourceLoader& loader_;
    // Levels currently open through Enter.
    int nesting_ = 0;
    // Loops around the current token. If blocks do not count, which is why a label may stand in an
    // if but not in a loop.
    int loops_ = 0;
    // Set when the rest of the file is to be given up, by nesting that is too deep or by too many
    // errors inside a block. Run and Block test it to unwind.
    bool aborted_ = false;
    // Limits the message about expression depth to one per file.
    bool depthReported_ = false;
};

// Reads files and answers includes: resolves their names, refuses files
// outside the game folder and cycles, and parses each file once.
class SourceLoader {
public:
    SourceLoader(Program& program, Diagnostics& diagnostics) : program_(program), d_(diagnostics) {}

    bool LoadMain(const std::string& path);
    void Include(const Token& name, SourceFile& from);

private:
    // Parses the file at `canonical`; `shown` is its name in diagnostics.
    void Parse(const fs::path& canonical, const std::string& shown, std::string text);
    bool Read(const fs::path& path, std::string* text, std::string* why);
    std::string Shown(const fs::path& canonical) const;

    Program& program_;
    Diagnostics& d_;
    // The main file's folder; includes must resolve to files below it. Set in LoadMain before
    // parsing starts.
    fs::path root_;
    fs::path workingFolder_;
    // Files already started, by canonical path. An entry is made before the file is parsed, so
    // files still on chain_ are in here too.
    std::map<std::string, SourceFile*> byPath_;
    std::vector<SourceFile*> chain_;  // the files being parsed, outermost first
};

// ---------------------------------------------------------------- parser

void Parser::Run() {
    while (!At(Tok::EndOfFile) && !aborted_ && !d_.TooManyErrors()) TopLevel();
}

void Parser::Sync() {
    // Braces opened since the skip began. A ';' inside them does not end it: from "b { c; d; } e;"
    // the skip stops in front of e. With no brace open, a '}' is left unread so that the enclosing
    // Block can close on it.
    int braces = 0;
    for (;;) {
        switch (Peek().kind) {
            case Tok::EndOfFile: return;
            case Tok::Semicolon:
                Next();
                if (braces == 0) return;
                break;
            case Tok::LBrace:
                ++braces;
                Next();
                break;
            case Tok::RBrace:
                if (braces == 0) return;
                Next();
                if (--braces == 0) return;
                break;
            default: Next(); break;
        }
    }
}

Expr* Parser::Finish(Expr* e) {
    int depth = 0;
    switch (e->kind) {
        case ExprKind::Integer:
        case ExprKind::Real:
        case ExprKind::Text:
        // Leaves have no children to measure and are returned untouched.
        case ExprKind::Name: return e;
        case ExprKind::Index:
            // For Index and Call, left is the index expression. A call on a plain name has none,
            // hence the null test below.
            depth = 1 + Depth(e->left);
            e->hasCall = e->left->hasCall;
            break;
        case ExprKind::Call:
            depth = 1 + (e->left ? Depth(e->left) : 0);
            for (Expr* a : e->args) depth = std::max(depth, 1 + Depth(a));
            e->hasCall = true;
            break;
        case ExprKind::Unary:
            depth = 1 + Depth(e->left);
            e->hasCall = e->left->hasCall;
            break;
        case ExprKind::Binary:
            // A chain such as a + b + c + d leans to the left and is three operators high, though
            // parsing it does not nest. The limit on nesting_ therefore does not cover long
            // chains, and this height is checked separately.
            depth = 1 + std::max(Depth(e->left), Depth(e->right));
            e->hasCall = e->left->hasCall || e->right->hasCall;
            break;
    }
    e->depth = depth;
    if (depth <= kMaxExpressionDepth) return e;
    // Deeper trees are dropped here, so nothing later walks them.
    if (!depthReported_)
        d_.Error(e->pos, "expression too deeply nested (more than " + std::to_string(kMaxExpressionDepth) +
                             " operators inside each other); split it with a variable");
    depthReported_ = true;
    return nullptr;
}

bool Parser::StartsDeclaration() const {
    switch (Peek().kind) {
        case Tok::KwInt:
        case Tok::KwFloat:
        case Tok::KwString:
        case Tok::KwBlock:
        case Tok::KwKeep:
        case Tok::KwConst: return true;
        // Two names in a row are a class and an object, as in "CLASS name"; no statement starts
        // that way, so one token of lookahead decides.
        case Tok::Identifier: return Peek(1).kind == Tok::Identifier;
        default: return false;
    }
}

void Parser::TopLevel() {
    if (At(Tok::KwInclude)) return Include();
    if (StartsDeclaration()) return VariableDeclaration();
    // Block consumes its own '}', so one seen here is surplus. It must be consumed, because Sync
    // stops in front of it and the loop in Run would otherwise not move on.
    if (At(Tok::RBrace)) {
        ErrorHere("'}' without a matching '{'");
        Next();
        return;
    }
    // Null covers both a broken statement, already reported, and an empty one, a lone ';'.
    if (Stmt* s = Statement()) file_.statements.push_back(s);
}

void Parser::Include() {
    Next();
    const Token& name = Peek();
    if (name.kind != Tok::Text) {
        ErrorHere("expected the file name of include as a string, found " + Describe(name));
        Sync();
        return;
    }
    Token copy = Next();
    // The semicolon after an include is optional.
    Accept(Tok::Semicolon);
    // Parses the other file right here, before the next token of this one. Its content goes to its
    // own SourceFile and is not merged into file_.
    loader_.Include(copy, file_);
}

void Parser::VariableDeclaration() {
    if (At(Tok::Identifier)) return ObjectDeclaration();
    bool keep = Accept(Tok::KwKeep);
    // After keep, const is not accepted; "keep const" falls through to the message below that asks
    // for a type.
    bool constant = !keep && Accept(Tok::KwConst);
    if (keep && At(Tok::Identifier) && Peek(1).kind == Tok::Identifier) {
        ErrorHere("keep applies to variables: objects keep their state through savestate and loadobjects");
        Sync();
        return;
    }
    if (constant) {
        // const NAME = value;
        if (!At(Tok::Identifier)) {
            ErrorHere("expected the name of the constant, found " + Describe(Peek()));
            Sync();
            return;
        }
        Declaration& c = program_.declarationArena.emplace_back();
        c.kind = Declaration::Kind::Constant;
        c.pos = Peek().pos;
        c.name = std::string(Next().spelling);
        // The half-built constant stays in the arena but is not listed in file_.declarations.
        // Broken variables and objects are treated the same way.
        if (!Expect(Tok::Assign, "after the constant's name")) return Sync();
        Expr* value = Expression();
        if (!value) return Sync();
        c.initial.push_back(value);
        // Listed before the semicolon is checked: a constant that lacks just its ';' is still
        // declared, so the slip does not make its name unknown.
        file_.declarations.push_back(&c);
        if (!Expect(Tok::Semicolon, "after the constant")) Sync();
        return;
    }
    ValueType type;
    switch (Peek().kind) {
        case Tok::KwInt: type = ValueType::Integer; break;
        case Tok::KwFloat: type = ValueType::Float; break;
        case Tok::KwString: type = ValueType::String; break;
        case Tok::KwBlock: type = ValueType::Block; break;
        default:
            ErrorHere("expected a type (int, float, string or block) after keep, found " + Describe(Peek()));
            Sync();
            return;
    }
    Next();
    // One type and one keep serve the whole list: "keep int a, b[3] = {1, 2, 3}, c;" adds three
    // kept integer declarations, b with a size and a list of three values.
    do {
        Declaration* v = Declarator(Declaration::Kind::Variable, "a variable name");
        // Declarator has already reported the error and called Sync; a second Sync here would
        // swallow the following declaration.
        if (!v) return;
        v->type = type;
        v->keep = keep;
        if (Accept(Tok::Assign)) {
            if (type == ValueType::Block) {
                d_.Error(v->pos, "a block has no initial value: it starts as 256 zero bytes");
                return Sync();
            }
            if (Accept(Tok::LBrace)) {
                // Tells "= {5}" from "= 5", since both leave a single expression in initial. An
                // empty list "{}" is accepted too and leaves initial empty. The number of values
                // is not compared with the size here, as the size is still an unevaluated
                // expression.
                v->list = true;
                if (!v->size) {
                    d_.Error(v->pos, "a list of values needs an array: write " + v->name + "[n] = {...}");
                    return Sync();
                }
                while (!At(Tok::RBrace)) {
                    Expr* e = Expression();
                    if (!e) return Sync();
                    v->initial.push_back(e);
                    if (!Accept(Tok::Comma)) break;  // a trailing comma may follow the last value
                }
                if (!Expect(Tok::RBrace, "after the list of values")) return Sync();
            } else {
                Expr* e = Expression();
                if (!e) return Sync();
                v->initial.push_back(e);
            }
        }
        file_.declarations.push_back(v);
    } while (MoreDeclarators());
}

Declaration* Parser::Declarator(Declaration::Kind kind, const char* what) {
    if (!At(Tok::Identifier)) {
        ErrorHere(std::string("expected ") + what + ", found " + Describe(Peek()));
        Sync();
        return nullptr;
    }
    Declaration& d = program_.declarationArena.emplace_back();
    d.kind = kind;
    d.pos = Peek().pos;
    d.name = std::string(Next().spelling);
    if (Accept(Tok::LBracket)) {
        // The size may be a full expression; it is stored as a tree and not computed here.
        d.size = Expression();
        if (!d.size || !Expect(Tok::RBracket, "after the array size")) {
            Sync();
            return nullptr;
        }
    }
    return &d;
}

bool Parser::MoreDeclarators() {
    if (Accept(Tok::Comma)) return true;
    // A missing ';' ends the declaration as well, but the declarators read so far are already
    // listed and stay valid.
    if (!Expect(Tok::Semicolon, "after the declaration")) Sync();
    return false;
}

void Parser::ObjectDeclaration() {
    // CLASS name, name[n];
    Pos classPos = Peek().pos;
    std::string className(Next().spelling);
    do {
        Declaration* o = Declarator(Declaration::Kind::Object, "an object name");
        if (!o) return;
        o->className = className;
        o->classPos = classPos;
        // Caught before the object is listed, so that "CLASS a = ..." or "CLASS a(...)" gets a
        // hint about create instead of a bare complaint about a missing semicolon.
        if (At(Tok::Assign) || At(Tok::LParen)) {
            ErrorHere("objects are made by create: write create " + o->name + "(...); in the code");
            return Sync();
        }
        file_.declarations.push_back(o);
    } while (MoreDeclarators());
}

bool Parser::Block(std::vector<Stmt*>* body, const char* after) {
    if (!At(Tok::LBrace)) {
        ErrorHere(std::string("expected '{' ") + after + ", found " + Describe(Peek()));
        return false;
    }
    // Kept so that an unclosed block is reported at its '{' and not at the end of the file, where
    // the cause would be hard to find.
    Pos open = Peek().pos;
    if (!Enter(open)) return false;
    Next();
    while (!At(Tok::RBrace) && !aborted_) {
        if (At(Tok::EndOfFile)) {
            d_.Error(open, "this '{' is never closed");
            Leave();
            return false;
        }
        if (d_.TooManyErrors()) {
            // Makes the enclosing blocks stop as well, since each of them tests aborted_ in its
            // loop and after it.
            aborted_ = true;
            break;
        }
        if (StartsDeclaration() || At(Tok::KwInclude)) {
            ErrorHere("declarations and includes belong at the top level of a file, outside every block");
            // Sync consumes the declaration up to its ';', and the block goes on with the next
            // statement.
            Sync();
            continue;
        }
        if (Stmt* s = Statement()) body->push_back(s);
    }
    Leave();
    // After an abort the current token need not be a '}', so it must not be consumed as one.
    if (aborted_) return false;
    Next();
    return true;
}

Stmt* Parser::Statement() {
    const Token& t = Peek();
    // Keywords listed in kValueStatements share WithValue; a new statement of that shape needs a
    // table entry and no case below.
    if (const StatementSpelling* simple = ValueStatementOf(t.kind)) return WithValue(*simple);
    switch (t.kind) {
        case Tok::KwIf: return If();
        case Tok::KwWhile: return While();
        case Tok::KwLoop: return LoopStatement();
        case Tok::KwFor: return For();
        case Tok::KwBreak:
        case Tok::KwContinue: {
            bool isBreak = t.kind == Tok::KwBreak;
            Stmt* s = NewStmt(isBreak ? StmtKind::Break : StmtKind::Continue, t.pos);
            Next();
            // Reported but not skipped: the ';' is still read normally, and then null is returned
            // so that the stray jump stays out of the tree.
            if (loops_ == 0) d_.Error(s->pos, std::string(isBreak ? "break" : "continue") + " outside a loop");
            if (!Expect(Tok::Semicolon)) Sync();
            return loops_ ? s : nullptr;
        }
        case Tok::KwWaitWhile: {
            Stmt* s = NewStmt(StmtKind::WaitWhile, t.pos);
            Next();
            s->value = Condition();
            // The usual failure path for statements: the cause was reported deeper down, Sync
            // moves to where the next statement can start, and null keeps the broken node out of
            // the body.
            if (!s->value) return Sync(), nullptr;
            if (!Expect(Tok::Semicolon)) Sync();
            return s;
        }
        case Tok::KwGoto: return Jump(StmtKind::Goto);
        case Tok::KwGosub: return Jump(StmtKind::Gosub);
        case Tok::KwReturn: {
            Stmt* s = NewStmt(StmtKind::Return, t.pos);
            Next();
            if (!Expect(Tok::Semicolon)) Sync();
            return s;
        }
        case Tok::KwCreate: return CreateOrDelete(true);
        case Tok::KwDelete: return CreateOrDelete(false);
        case Tok::KwElse:
        case Tok::KwElseIf:
            ErrorHere(std::string(Spelling(t.kind)) + " without an if before it");
            Next();
            Sync();
            return nullptr;
        case Tok::Text:
            // A string starts a statement as a label name; without the ':' it falls to the error
            // at the end.
            if (Peek(1).kind == Tok::Colon) return Label();
            break;
        case Tok::Identifier:
            // Must be tested before Simple, which would read the name as the start of an
            // assignment and complain about the ':'.
            if (Peek(1).kind == Tok::Colon) return Label();
            {
                Stmt* s = Simple();
                if (!s) return Sync(), nullptr;
                if (!Expect(Tok::Semicolon, "after the statement")) Sync();
                return s;
            }
        case Tok::Semicolon:
            Next();  // an empty statement
            return nullptr;
        default: break;
    }
    ErrorHere("expected a statement, found " + Describe(t));
    Next();
    Sync();
    return nullptr;
}

Expr* Parser::Condition() {
    // Parentheses around a condition are usual but not needed: a
    // parenthesized expression is an expression.
    return Expression();
}

Stmt* Parser::If() {
    Stmt* s = NewStmt(StmtKind::If, Peek().pos);
    Next();
    // Each round reads one condition and its block. Since elseif chains are handled by this loop
    // and not by recursion, a long chain uses up no nesting levels.
    for (bool first = true;; first = false) {
        Branch b;
        // For the first branch this is where the condition starts, because the if itself is
        // already consumed; for later ones it is the elseif, or the if of "else if".
        b.pos = Peek().pos;
        if (!first) Next();  // elseif, or the if of "else if"
        b.condition = Condition();
        if (!b.condition) return Sync(), nullptr;
        if (!Block(&b.body, "after the condition")) return Sync(), nullptr;
        s->branches.push_back(std::move(b));
        if (At(Tok::KwElseIf)) continue;
        if (At(Tok::KwElse) && Peek(1).kind == Tok::KwIf) {
            // Consumes just the else. The if stays for the next round, which skips it as it would
            // an elseif, so both spellings give the same tree.
            Next();
            continue;
        }
        if (At(Tok::KwElse)) {
            // The final else is a branch whose condition is left unset, and it can only be the
            // last one.
            Branch e;
            e.pos = Next().pos;
            if (!Block(&e.body, "after else")) return Sync(), nullptr;
            s->branches.push_back(std::move(e));
        }
        return s;
    }
}

Stmt* Parser::While() {
    Stmt* s = NewStmt(StmtKind::While, Peek().pos);
    Next();
    s->condition = Condition();
    if (!s->condition) return Sync(), nullptr;
    // Raised after the condition and lowered whether or not Block succeeds; otherwise a broken
    // loop would let later code use break and have its labels refused.
    ++loops_;
    bool ok = Block(&s->body, "after the condition");
    --loops_;
    return ok ? s : (Sync(), nullptr);
}

Stmt* Parser::LoopStatement() {
    Stmt* s = NewStmt(StmtKind::Loop, Peek().pos);
    Next();
    ++loops_;
    bool ok = Block(&s->body, "after loop");
    --loops_;
    return ok ? s : (Sync(), nullptr);
}

Stmt* Parser::For() {
    Stmt* s = NewStmt(StmtKind::For, Peek().pos);
    Next();
    if (!Expect(Tok::LParen, "after for")) return Sync(), nullptr;
    // Each of the three parts may be empty, so "for (;;)" is accepted with init, condition and
    // step left unset.
    if (!At(Tok::Semicolon) && !(s->init = Simple())) return Sync(), nullptr;
    if (!Expect(Tok::Semicolon, "after the first part of for")) return Sync(), nullptr;
    if (!At(Tok::Semicolon) && !(s->condition = Expression())) return Sync(), nullptr;
    if (!Expect(Tok::Semicolon, "after the condition of for")) return Sync(), nullptr;
    // Raised before the step is read: the step's node records the loop depth of the body, while
    // init records the depth outside.
    ++loops_;
    bool ok = true;
    if (!At(Tok::RParen) && !(s->step = Simple())) ok = false;
    ok = ok && Expect(Tok::RParen, "after the last part of for");
    ok = ok && Block(&s->body, "after for (...)");
    --loops_;
    return ok ? s : (Sync(), nullptr);
}

bool Parser::LabelText(const Token& t, std::string* out) {
    if (t.kind == Tok::Identifier) {
        *out = std::string(t.spelling);
        return true;
    }
    // A name given as a string is converted to CP932. Label and Jump both come through here, so
    // the same spelling gives the same bytes at the label and at the jump.
    if (!SourceTextToCp932(t.text, t.pos, d_, out)) return false;
    if (out->empty()) {
        d_.Error(t.pos, "a label needs a name");
        return false;
    }
    return true;
}

Stmt* Parser::Label() {
    Stmt* s = NewStmt(StmtKind::Label, Peek().pos);
    Token t = Next();
    Next();  // ':'
    // No Sync on failure: the name and the ':' are already consumed, so the next statement starts
    // at the current token.
    if (!LabelText(t, &s->label)) return nullptr;
    if (loops_ > 0) {
        d_.Error(s->pos,
                 "a label cannot stand inside while, loop or for: a jump into the loop would "
                 "skip its start; put the label outside or use a subroutine");
        return nullptr;
    }
    return s;
}

Stmt* Parser::Jump(StmtKind kind) {
    Stmt* s = NewStmt(kind, Peek().pos);
    Next();
    const Token& t = Peek();
    if (t.kind == Tok::Identifier || t.kind == Tok::Text) {
        Token copy = Next();
        if (!LabelText(copy, &s->label)) return Sync(), nullptr;
        // This node carries a position and no text; the name itself is in s->label.
        s->target = NewExpr(ExprKind::Name, copy.pos);  // where the label is named
    } else if (t.kind == Tok::LParen) {
        s->computed = true;
        // The '(' is not consumed above: Expression reads it as an ordinary parenthesis, so "goto
        // (a) + 1;" takes the whole sum as its value.
        s->value = Expression();
        if (!s->value) return Sync(), nullptr;
    } else {
        ErrorHere("expected a label name, a string or (an expression) after " +
                  std::string(kind == StmtKind::Goto ? "goto" : "gosub") + ", found " + Describe(t));
        return Sync(), nullptr;
    }
    if (!Expect(Tok::Semicolon)) Sync();
    return s;
}

Stmt* Parser::WithValue(const StatementSpelling& spelling) {
    Stmt* s = NewStmt(StmtKind::Simple, Peek().pos);
    Tok keyword = Next().kind;
    s->opcode = spelling.opcode;
    // With Optional, a ';' straight after the keyword means no value, and s->value stays unset;
    // Required goes to Expression regardless and gets its error message from there.
    if (spelling.value == StatementSpelling::Required ||
        (spelling.value == StatementSpelling::Optional && !At(Tok::Semicolon))) {
        s->value = Expression();
        if (!s->value) return Sync(), nullptr;
    }
    // The temporary string lives until the whole condition has been evaluated, so the pointer is
    // valid while Expect runs.
    if (!Expect(Tok::Semicolon, (std::string("after ") + Spelling(keyword)).c_str())) Sync();
    return s;
}

Stmt* Parser::CreateOrDelete(bool create) {
    Stmt* s = NewStmt(create ? StmtKind::Create : StmtKind::Delete, Peek().pos);
    Next();
    if (!At(Tok::Identifier)) {
        ErrorHere(std::string("expected the object to ") + (create ? "create" : "delete") + ", found " +
                  Describe(Peek()));
        return Sync(), nullptr;
    }
    const Token& name = Next();
    s->target = NewExpr(ExprKind::Name, name.pos);
    s->target->text = std::string(name.spelling);
    if (Accept(Tok::LBracket)) {
        Expr* index = Expression();
        if (!index || !Expect(Tok::RBracket, "after the index")) return Sync(), nullptr;
        // The name node is replaced by an element node. "create a[2](5);" ends with target text a,
        // left 2 and one argument, 5.
        Expr* element = NewExpr(ExprKind::Index, name.pos);
        element->text = s->target->text;
        element->left = index;
        s->target = Finish(element);
        if (!s->target) return Sync(), nullptr;
    }
    if (create && At(Tok::LParen)) {
        // Separates "create a();" from "create a;": args is empty in both.
        s->hasArgs = true;
        if (!Arguments(&s->args)) return Sync(), nullptr;
    }
    if (!Expect(Tok::Semicolon, create ? "after create" : "after delete")) Sync();
    return s;
}

// An assignment, a count up or down, or a method call, without the closing ';', because for uses
// it for its first and last parts. It reports errors but leaves Sync to the caller.
Stmt* Parser::Simple() {
    Pos pos = Peek().pos;
    Expr* target = Reference();
    if (!target) return nullptr;
    // Starts out as an assignment; a bare method call is turned into Evaluate further down.
    Stmt* s = NewStmt(StmtKind::Assign, pos);
    s->target = target;
    switch (Peek().kind) {
        case Tok::Assign: s->opcode = op::Assign; break;
        case Tok::PlusAssign: s->opcode = op::AddTo; break;
        case Tok::MinusAssign: s->opcode = op::Subtract; break;
        case Tok::StarAssign: s->opcode = op::Multiply; break;
        case Tok::SlashAssign: s->opcode = op::Divide; break;
        case Tok::PercentAssign: s->opcode = op::Remainder; break;
        case Tok::PlusPlus:
        case Tok::MinusMinus: {
            bool up = At(Tok::PlusPlus);
            // Counting becomes an addition: i++ adds 1 and i-- adds -1, both with AddTo. In
            // contrast, "i -= 1" keeps Subtract.
            s->opcode = op::AddTo;
            s->value = NewExpr(ExprKind::Integer, Next().pos);
            s->value->integer = up ? 1 : -1;
            return target->kind == ExprKind::Call ? (d_.Error(pos, "a method call cannot be counted up"), nullptr)
                                                  : s;
        }
        default:
            // A call can stand alone as a statement; it moves from target to value. A bare name or
            // element does nothing and is an error.
            if (target->kind == ExprKind::Call) {
                s->kind = StmtKind::Evaluate;
                s->value = target;
                s->target = nullptr;
                return s;
            }
            ErrorHere("expected '=', '+=' or a method call after " + Quoted(target->text) + ", found " +
                      Describe(Peek()));
            return nullptr;
    }
    Pos opPos = Next().pos;
    if (target->kind == ExprKind::Call) {
        d_.Error(opPos, "a method call's result cannot be assigned to");
        return nullptr;
    }
    s->value = Expression();
    return s->value ? s : nullptr;
}

Expr* Parser::Reference() {
    if (!At(Tok::Identifier)) {
        ErrorHere("expected a name, found " + Describe(Peek()));
        return nullptr;
    }
    return Postfix();
}

// ------------------------------------------------------------- expressions

Expr* Parser::Expression() {
    // Parentheses, indexes and arguments come back through here, so each such level inside an
    // expression counts towards kMaxNesting.
    if (!Enter(Peek().pos)) return nullptr;
    Expr* e = BinaryLevel(0);
    Leave();
    return e;
}

// Reads operands of the next tighter level, joined by the operators of this one. In 1 + 2 * 3 - 4,
// level 4 reads 1, takes 2 * 3 whole from level 5 as the right side, makes that sum the new left
// side and then subtracts 4. Growing the left side in a loop is what makes operators
// left-associative.
Expr* Parser::BinaryLevel(int level) {
    if (level == kBinaryLevels) return Unary();
    Expr* left = BinaryLevel(level + 1);
    if (!left) return nullptr;
    for (;;) {
        const OperatorSpelling* found = nullptr;
        // Minus is in the table twice, as Subtract with level 4 and as Negate with level -1. As
        // level runs from 0 to 5 here, the entries with -1 never match.
        for (const OperatorSpelling& o : kOperators)
            if (o.level == level && At(o.token)) found = &o;
        if (!found) return left;
        Pos pos = Next().pos;
        Expr* right = BinaryLevel(level + 1);
        if (!right) return nullptr;
        Expr* e = NewExpr(ExprKind::Binary, pos);
        e->opcode = found->opcode;
        e->left = left;
        e->right = right;
        left = Finish(e);
        if (!left) return nullptr;
    }
}

Expr* Parser::Unary() {
    const Token& t = Peek();
    if (t.kind != Tok::Minus && t.kind != Tok::Bang && t.kind != Tok::Plus) return Postfix();
    Pos pos = t.pos;
    Tok kind = Next().kind;
    // A minus before a number is part of the number: -2147483648 fits.
    if (kind == Tok::Minus && (At(Tok::Integer) || At(Tok::Real))) return NumberLiteral(Next(), true, pos);
    // A run of signs such as - - - x recurses once per sign without passing through Expression, so
    // it needs its own count.
    if (!Enter(pos)) return nullptr;
    Expr* operand = Unary();
    Leave();
    if (!operand) return nullptr;
    // A leading plus leaves no trace in the tree.
    if (kind == Tok::Plus) return operand;
    Expr* e = NewExpr(ExprKind::Unary, pos);
    e->opcode = kind == Tok::Minus ? op::Negate : op::Not;
    e->left = operand;
    return Finish(e);
}

// Makes the node for a number; negated says that a minus before it was consumed, and pos is then
// the minus's position.
Expr* Parser::NumberLiteral(const Token& t, bool negated, Pos pos) {
    if (t.kind == Tok::Real) {
        Expr* e = NewExpr(ExprKind::Real, pos);
        e->real = negated ? -t.real : t.real;
        return e;
    }
    Expr* e = NewExpr(ExprKind::Integer, pos);
    if (t.hex) {
        // Hex digits are taken as a 32-bit pattern, so 0xFFFFFFFF becomes -1. Negation is done
        // unsigned, where wrapping is well defined: -0x1 gives 0 - 1 = 0xFFFFFFFF, again -1.
        uint32_t bits = uint32_t(t.integer);
        e->integer = int32_t(negated ? 0u - bits : bits);
    } else if (t.integer > (negated ? 2147483648LL : 2147483647LL)) {
        if (t.integer <= 0xFFFFFFFFLL)  // larger ones were reported by the lexer
            d_.Error(t.pos, std::string("number does not fit 32 bits (") + (negated ? "smallest -2147483648" : "largest 2147483647") + ")");
    } else {
        e->integer = int32_t(negated ? -t.integer : t.integer);
    }
    // A number out of range still yields a node, its value left unset, so parsing continues after
    // the message.
    return e;
}

Expr* Parser::Postfix() {
    Expr* e = Primary();
    // Just a name can be followed by an index or a method. A parenthesized name is still a Name
    // node, so it passes as well.
    if (!e || e->kind != ExprKind::Name) return e;
    if (Accept(Tok::LBracket)) {
        Expr* index = Expression();
        if (!index || !Expect(Tok::RBracket, "after the index")) return nullptr;
        Expr* element = NewExpr(ExprKind::Index, e->pos);
        element->text = e->text;
        element->left = index;
        e = Finish(element);
        if (!e) return nullptr;
    }
    if (!At(Tok::Dot)) return e;
    Next();
    const Token& method = Peek();
    // Keywords count as plain names after a dot, so a method may be spelled like a statement.
    if (method.kind != Tok::Identifier && !IsKeyword(method.kind)) {
        ErrorHere("expected a method name after '.', found " + Describe(method));
        return nullptr;
    }
    Next();
    Expr* call = NewExpr(ExprKind::Call, method.pos);
    call->text = e->text;
    call->namePos = e->pos;
    call->method = std::string(method.spelling);
    // The Index node is dropped and its index moved into the call: a[2].m(1) becomes a Call with
    // text a, left 2, method m and one argument. A null left means that the name had no index.
    call->left = e->kind == ExprKind::Index ? e->left : nullptr;
    // The parentheses may be left out: a.m is the same call as a.m().
    if (At(Tok::LParen) && !Arguments(&call->args)) return nullptr;
    if (At(Tok::Dot)) {
        ErrorHere("a method returns a value, not an object: its result has no methods");
        return nullptr;
    }
    return Finish(call);
}

// The caller must have checked that the current token is '('. Unlike a list of initial values,
// arguments allow no trailing comma, because a ',' must be followed by another expression.
bool Parser::Arguments(std::vector<Expr*>* args) {
    Pos open = Peek().pos;
    Next();
    if (Accept(Tok::RParen)) return true;
    if (!Enter(open)) return false;
    for (;;) {
        Expr* a = Expression();
        if (!a) return Leave(), false;
        args->push_back(a);
        if (Accept(Tok::Comma)) continue;
        Leave();
        return Expect(Tok::RParen, "after the arguments");
    }
}

Expr* Parser::Primary() {
    const Token& t = Peek();
    switch (t.kind) {
        case Tok::Integer:
        case Tok::Real: return NumberLiteral(Next(), false, t.pos);
        case Tok::KwTrue:
        case Tok::KwFalse: {
            Expr* e = NewExpr(ExprKind::Integer, t.pos);
            e->integer = t.kind == Tok::KwTrue;
            Next();
            return e;
        }
        case Tok::Text: {
            Expr* e = NewExpr(ExprKind::Text, t.pos);
            // A string that cannot be converted is reported and replaced by an empty one, since
            // the output may already hold bytes. The surrounding statement is still parsed, so its
            // other errors show up too.
            if (!SourceTextToCp932(t.text, t.pos, d_, &e->text)) e->text.clear();
            Next();
            return e;
        }
        case Tok::Identifier: {
            Expr* e = NewExpr(ExprKind::Name, t.pos);
            e->text = std::string(t.spelling);
            Next();
            return e;
        }
        case Tok::LParen: {
            Next();
            Expr* e = Expression();
            if (!e || !Expect(Tok::RParen, "to close the parenthesis")) return nullptr;
            return e;
        }
        default: break;
    }
    ErrorHere("expected a value, found " + Describe(t));
    return nullptr;
}

// ---------------------------------------------------------------- files

std::string SourceLoader::Shown(const fs::path& canonical) const {
    std::error_code ec;
    fs::path relative = canonical.lexically_relative(workingFolder_);
    // Files below the working folder are shown relative to it; others, whose relative path would
    // begin with "..", are shown with their full path. With /g as working folder, /g/src/a is
    // shown as src/a and /h/a stays as it is.
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return canonical.generic_string();
}

bool SourceLoader::Read(const fs::path& path, std::string* text, std::string* why) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        *why = fs::exists(path, ec) ? "not a file" : "no such file";
        return false;
    }
    if (fs::file_size(path, ec) > kMaxSourceBytes) {
        *why = "larger than 64 MiB";
        return false;
    }
    // Binary mode keeps the bytes as they are on disk, with no translation of line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = "cannot be opened";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// False means that the main file could not be read. Syntax errors do not change the result; they
// are found in the diagnostics.
bool SourceLoader::LoadMain(const std::string& path) {
    std::error_code ec;
    workingFolder_ = fs::current_path(ec);
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    std::string text, why;
    if (ec || !Read(canonical, &text, &why)) {
        d_.Error({}, "cannot read the source file '" + path + "': " + (why.empty() ? "no such file" : why));
        return false;
    }
    // Must be set before Parse, because includes are compared with it as soon as they are met.
    root_ = canonical.parent_path();
    Parse(canonical, Shown(canonical), std::move(text));
    return true;
}

namespace {

// `relative` under `base`, each component matched without regard to ASCII
// case when the exact name is absent (sources written on systems that ignore
// case keep working).
fs::path FindIgnoringCase(const fs::path& base, const fs::path& relative) {
    fs::path at = base;
    std::error_code ec;
    for (const fs::path& part : relative) {
        fs::path exact = at / part;
        // An exact match wins over one that differs in case. "." and ".." are appended as they are
        // and resolved later, when the caller makes the path canonical.
        if (part == "." || part == ".." || fs::exists(exact, ec)) {
            at = exact;
            continue;
        }
        // Stays the exact spelling when nothing matches, so that Read then reports "no such file"
        // for the name as written.
        fs::path found = exact;
        for (const auto& entry : fs::directory_iterator(at, ec)) {
            if (platform::EqualsIgnoringCase(entry.path().filename().string(), part.string())) {
                found = entry.path();
                break;
            }
        }
        at = found;
    }
    return at;
}

// Compares whole components, not characters: with root /game, the path /game2/a fails at "game2",
// though it starts with the same letters. The root itself does not count as inside. Both paths
// must be canonical, or a ".." could pass as an ordinary component.
bool Inside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return p != path.end();
}

}  // namespace

void SourceLoader::Include(const Token& name, SourceFile& from) {
    std::string spec = name.text;
    // Lets sources written with backslashes name their folders on systems that use '/'.
    std::replace(spec.begin(), spec.end(), '\\', '/');
    std::string quoted = "include \"" + name.text + "\"";
    if (spec.empty() || spec.front() == '/') {
        d_.Error(name.pos, quoted + ": name a source file relative to the including file");
        return;
    }
    std::error_code ec;
    // Names are relative to the including file's folder, not to the working folder or the main
    // file.
    fs::path base = fs::path(from.path).parent_path();
    fs::path canonical = fs::weakly_canonical(FindIgnoringCase(base, fs::path(spec)), ec);
    // Tested on the canonical path, after ".." and symbolic links are resolved. With the main file
    // in /g/src, "../x" is refused there but accepted in /g/src/sub/a, where it means /g/src/x.
    if (ec || !Inside(canonical, root_)) {
        d_.Error(name.pos, quoted + " names a file outside the game folder");
        return;
    }
    // Must come before the look into byPath_: a file still being parsed is listed there too, and a
    // cycle would pass silently as a repeated include.
    for (std::size_t i = 0; i < chain_.size(); ++i) {
        if (chain_[i]->path != canonical.string()) continue;
        d_.Error(name.pos, quoted + " makes a cycle of includes");
        // One note per link of the cycle. If a includes b, b includes c and c includes a, the
        // notes read "a includes b", "b includes c" and "c includes a"; the last wraps round to
        // entry i.
        for (std::size_t j = i; j < chain_.size(); ++j)
            d_.Note({chain_[j]->id, 0, 0}, chain_[j]->name + " includes " +
                                               (j + 1 < chain_.size() ? chain_[j + 1]->name : chain_[i]->name));
        return;
    }
    if (byPath_.count(canonical.string())) return;  // included before: once is enough
    // The chain counts the main file as well. A file parsed earlier returned above, so it can be
    // named again at full depth.
    if (chain_.size() >= std::size_t(kMaxIncludeDepth)) {
        d_.Error(name.pos, quoted + ": includes nested more than " + std::to_string(kMaxIncludeDepth) +
                               " files deep");
        return;
    }
    std::string text, why;
    if (!Read(canonical, &text, &why)) {
        d_.Error(name.pos, quoted + ": " + why);
        return;
    }
    Parse(canonical, Shown(canonical), std::move(text));
}

void SourceLoader::Parse(const fs::path& canonical, const std::string& shown, std::string text) {
    // This reference, and the one to the text below, stay in use while nested includes append to
    // the same containers, so those must keep their elements in place when they grow.
    SourceFile& file = program_.fileArena.emplace_back();
    file.name = shown;
    file.path = canonical.string();
    file.id = d_.AddFile(shown);
    // Registered before the content is checked or parsed, so a file is tried once: if it fails the
    // UTF-8 check, later includes of it return without repeating the errors.
    byPath_[file.path] = &file;
    program_.files.push_back(&file);
    // The tokens point into the text, which the program keeps.
    program_.texts.push_back(std::move(text));
    const std::string& kept = program_.texts.back();
    if (!CheckUtf8(kept, file.id, d_)) return;
    // On the chain exactly while its parser runs; the early return above must stay in front of
    // this push, or the entry would never be removed.
    chain_.push_back(&file);
    Parser(file, Lex(kept, file.id, d_), program_, d_, *this).Run();
    chain_.pop_back();
}

}  // namespace

// Converts a string from the source to CP932 and checks it. On failure an error is reported and
// *cp932 may still hold the converted bytes, so callers must go by the result. An empty string
// passes; LabelText refuses it for labels itself.
bool SourceTextToCp932(const std::string& utf8, Pos pos, Diagnostics& diagnostics, std::string* cp932) {
    if (!platform::TryUtf8ToCp932(utf8, cp932)) {
        diagnostics.Error(pos, "'" + FirstUnencodable(utf8) + "' cannot be written in CP932 (Shift-JIS)");
        return false;
    }
    if (cp932->find('\0') != std::string::npos) {
        diagnostics.Error(pos, "a string cannot hold a zero byte");
        return false;
    }
    // Characters that take two bytes count double: 127 of them make 254 bytes and fit, 128 make
    // 256 and do not.
    if (cp932->size() > kMaxTextBytes) {
        diagnostics.Error(pos, "this string is " + std::to_string(cp932->size()) +
                                   " bytes in CP932; a string holds at most 255");
        return false;
    }
    return true;
}

// The program is filled even when the sources have errors, with the broken statements left out, so
// a caller must look at the diagnostics as well as the result before using it.
bool ParseProgram(const std::string& mainPath, Program* program, Diagnostics& diagnostics) {
    return SourceLoader(*program, diagnostics).LoadMain(mainPath);
}

}  // namespace rv::brontal
