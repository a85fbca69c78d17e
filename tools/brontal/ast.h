// The parsed program: declarations and statements of every source file, as
// trees of plain nodes that live in the Program's arenas.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tools/brontal/diagnostics.h"

namespace rv::brontal {

enum class ExprKind : uint8_t {
    Integer,  // integer
    Real,     // real
    Text,     // text: CP932 bytes
    Name,     // name
    Index,    // name[left]
    Call,     // name.method(args), or name[left].method(args)
    Unary,    // opcode left
    Binary,   // left opcode right
};

struct Expr {
    ExprKind kind;
    Pos pos;            // where the expression starts (a call: its method name)
    int16_t opcode = 0; // Unary and Binary: the operator's record opcode
    int32_t integer = 0;
    float real = 0;
    std::string text;   // Text: the string; Name, Index, Call: the name
    std::string method; // Call
    Pos namePos;        // Call: where the object's name is
    Expr* left = nullptr;
    Expr* right = nullptr;
    std::vector<Expr*> args;
    bool hasCall = false;  // a method call somewhere inside
    int32_t depth = 0;     // records nested in the expression (0: a constant or a name)
};

enum class ValueType : uint8_t { Integer, Float, String, Block };

struct Declaration {
    enum class Kind : uint8_t { Variable, Constant, Object } kind;
    Pos pos;              // the declared name
    std::string name;
    ValueType type = ValueType::Integer;  // variables and constants
    bool keep = false;    // flag bit 0: restored by the flagged restore
    Expr* size = nullptr;         // arrays: the element count, a constant expression
    std::vector<Expr*> initial;   // constant expressions; a list ({...}) for an array
    bool list = false;            // the values were given as {...}
    std::string className;       // objects
    Pos classPos;
};

struct Stmt;

struct Branch {
    Expr* condition = nullptr;  // null for else
    Pos pos;
    std::vector<Stmt*> body;
};

enum class StmtKind : uint8_t {
    Assign,     // target opcode= value (opcode: an assignment or a binary operator)
    Evaluate,   // value: a method call
    If,         // branches
    While,      // condition, body
    Loop,       // body
    For,        // init; condition; step; body
    Break,
    Continue,
    WaitWhile,  // value
    Label,      // label
    Goto,       // label, or value when computed
    Gosub,      // label, or value when computed
    Return,
    Simple,     // opcode with value (or none)
    Create,     // target, args
    Delete,     // target
};

struct Stmt {
    StmtKind kind;
    Pos pos;
    int16_t opcode = 0;
    Expr* target = nullptr;
    Expr* value = nullptr;
    Expr* condition = nullptr;
    Stmt* init = nullptr;
    Stmt* step = nullptr;
    std::string label;  // CP932
    bool computed = false;
    bool hasArgs = false;  // create with parentheses
    std::vector<Expr*> args;
    std::vector<Branch> branches;
    std::vector<Stmt*> body;
    int32_t loops = 0;  // loops around the statement (their bookkeeping to undo when leaving)
};

struct SourceFile {
    std::string name;  // as shown in diagnostics
    std::string path;  // on disk
    int32_t id = -1;   // diagnostics file index
    std::vector<Declaration*> declarations;
    std::vector<Stmt*> statements;
};

struct Program {
    // Files in program order: the main file first, then included files in
    // the order of their first include.
    std::vector<SourceFile*> files;

    std::deque<SourceFile> fileArena;
    std::deque<std::string> texts;  // the sources, which tokens point into
    std::deque<Expr> exprArena;
    std::deque<Stmt> stmtArena;
    std::deque<Declaration> declarationArena;
};

}  // namespace rv::brontal
