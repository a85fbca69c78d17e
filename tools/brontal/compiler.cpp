/*
 * Turns a parsed Program into the player's script image, driving one ScriptBuilder that collects
 * variables, object slots, records and call sequences. A run declares all names first, then
 * collects the labels, and generates code last, so statements can use names and labels from later
 * files. Expressions come back as operands, paired with the type known before the run, and the
 * statement functions pass them on to the builder. After most mistakes generation carries on, so
 * that one run can report several; the image is built only if no error was counted. Variable names
 * and offsets can be exported after a successful run.
 */
#include "tools/brontal/compiler.h"

#include <algorithm>
#include <unordered_map>

#include "platform/files.h"
#include "platform/text.h"
#include "player/opcodes.h"
#include "tools/script_builder/script_builder.h"

namespace rv::brontal {

namespace op = player::op;
namespace operand = player::operand;
namespace variable = player::variable;
using script::Operand;
using script::ScriptBuilder;

namespace {

// Bounds the loops that allocate one variable or slot per element, and keeps products of an index
// and an element's width far inside int32_t.
constexpr int32_t kMaxArrayElements = 65536;
constexpr uint64_t kMaxBodyWords = uint64_t(1) << 26;  // 256 MiB
// Slot offsets count words, and neighbouring slots lie this far apart: element 2 of an object
// array at offset 8 is at 8 + 2 * 4 = 16.
constexpr int32_t kSlotWords = 4;

// What the compiler knows of an expression's value before the run.
enum class Static : uint8_t { Integer, Float, String, Block, Unknown };

// An operand together with what is known of its value. A default Result stands for an expression
// that already got an error; its type Unknown keeps the type checks further up from adding
// warnings to it.
struct Result {
    Operand operand;
    Static type = Static::Unknown;
};

Static StaticOf(ValueType t) {
    switch (t) {
        case ValueType::Integer: return Static::Integer;
        case ValueType::Float: return Static::Float;
        case ValueType::String: return Static::String;
        case ValueType::Block: return Static::Block;
    }
    return Static::Unknown;
}

int32_t TypeWord(ValueType t) {
    switch (t) {
        case ValueType::Integer: return variable::Integer;
        case ValueType::Float: return variable::Float;
        case ValueType::String: return variable::String;
        case ValueType::Block: return variable::Block;
    }
    return variable::Integer;
}

const char* TypeName(ValueType t) {
    switch (t) {
        case ValueType::Integer: return "int";
        case ValueType::Float: return "float";
        case ValueType::String: return "string";
        case ValueType::Block: return "block";
    }
    return "?";
}

// One declared name. The declaration pointer refers to a node in the Program's arena, so the
// Program has to outlive the table. The kind tests below read through that pointer, which Declare
// sets before anything else uses the symbol.
struct Symbol {
    const Declaration* declaration = nullptr;
    // Variables: the first entry, its type and the element count (0: not an
    // array). Objects: the first slot and the count. Constants: the value.
    int32_t offset = 0;
    // A plain name has 0 and an array of one element has 1. The difference decides whether an
    // index is required or forbidden.
    int32_t count = 0;
    ValueType type = ValueType::Integer;
    // Stays null for an object whose class no plug-in publishes; FindObject uses that to keep such
    // an object away from the code that reads the plug-in's tables.
    const PluginTables* plugin = nullptr;
    int32_t classId = 0;
    // Points at a literal node, with names of other constants already resolved.
    const Expr* constant = nullptr;

    bool IsVariable() const { return declaration->kind == Declaration::Kind::Variable; }
    bool IsObject() const { return declaration->kind == Declaration::Kind::Object; }
    bool IsConstant() const { return declaration->kind == Declaration::Kind::Constant; }
    int32_t ElementWords() const { return variable::WordsOf(TypeWord(type)); }
};

// The loop a statement stands in, for break and continue.
struct LoopContext {
    bool isFor = false;
    std::string breakLabel, continueLabel;
    // Set when a statement jumps to the label, so that Loop places only the labels that are
    // needed.
    bool breakUsed = false, continueUsed = false;
};

// Holds the state of one compilation. Run is meant to be called once, and Symbols only after Run
// has succeeded, because it reads the offsets that the declarations were given.
class Generator {
public:
    Generator(const Program& program, const PluginFolder& plugins, Diagnostics& d)
        : program_(program), plugins_(plugins), d_(d) {}

    bool Run(std::vector<uint8_t>* image);
    void Symbols(player::ScriptSymbols* symbols) const;

private:
    // Declarations and labels, before any code.
    void Declare(const Declaration& decl);
    bool ArraySize(const Declaration& decl, int32_t* count);
    bool ConstantValue(const Expr* e, const Expr** literal);
    void DeclareVariable(const Declaration& decl, Symbol* s);
    void DeclareObject(const Declaration& decl, Symbol* s);
    void CollectLabels(const std::vector<Stmt*>& body);

    // Code.
    void Statements(const std::vector<Stmt*>& body);
    void Statement(const Stmt& s);
    void Assign(const Stmt& s);
    void If(const Stmt& s);
    void Loop(const Stmt& s);
    void Jump(const Stmt& s);
    void CreateOrDelete(const Stmt& s);
    void LeaveLoops(int32_t loops);

    // Gen and the functions it dispatches to add records but issue no Set or Do statement. That
    // matters for else-if and loop conditions, where an extra statement would land in the body
    // before them or run at the wrong time. Work that needs a statement of its own, such as saving
    // an index, is left to the statement functions.
    Result Gen(const Expr* e);
    Result Name(const Expr* e);
    Result Element(const Expr* e);
    Result Call(const Expr* e);
    Result Unary(const Expr* e);
    Result Binary(const Expr* e);
    Result Literal(const Expr* e);
    // The element `index` of array variable `s`, as an operand.
    Operand VariableElement(const Symbol& s, const Expr* index, Pos pos, bool hoist);
    // The index of an element, checked against the array when it is a
    // constant: true with *constant set for a constant index.
    bool ConstantIndex(const Result& index, int32_t count, Pos pos, int32_t* constant, bool* bad);

    const Symbol* Find(const std::string& name, Pos pos);
    const Symbol* FindObject(const std::string& name, Pos pos);
    int32_t Temporary();
    // One counter serves both kinds and is never reset, so hidden labels differ from each other:
    // the first loop gets #break1 and #continue2, a loop nested in it #break3 and #continue4. They
    // are not entered in labels_, so a goto that names one is reported as undefined.
    std::string HiddenLabel(const char* kind) { return "#" + std::string(kind) + std::to_string(++hiddenLabels_); }
    bool CheckLabel(const std::string& label, Pos pos);

    // One call sequence: arguments (once per created slot), then the call or
    // the creations, then the end record.
    Operand CreateSequence(const Symbol& s, const std::vector<int32_t>& slots, const std::vector<Operand>& args);

    const Program& program_;
    const PluginFolder& plugins_;
    Diagnostics& d_;
    ScriptBuilder b_;
    std::unordered_map<std::string, Symbol> symbols_;
    std::unordered_map<std::string, Pos> labels_;
    // Innermost loop last. The entries point at LoopContext objects on the C++ stack of Loop,
    // which removes its own before it returns.
    std::vector<LoopContext*> loops_;
    // Offset of the shared temporary variable, or -1 until a statement needs it.
    int32_t temporary_ = -1;
    int32_t hiddenLabels_ = 0;
};

// ---------------------------------------------------------------- declarations

bool Generator::ConstantValue(const Expr* e, const Expr** literal) {
    if (e->kind == ExprKind::Integer || e->kind == ExprKind::Real || e->kind == ExprKind::Text) {
        *literal = e;
        return true;
    }
    // One lookup is enough, since a constant's symbol holds the literal itself: after A = 5 and B
    // = A both point at the same Integer node. Declarations are processed in order, so a constant
    // declared further down is not found here.
    if (e->kind == ExprKind::Name) {
        auto it = symbols_.find(e->text);
        if (it != symbols_.end() && it->second.IsConstant()) {
            *literal = it->second.constant;
            return true;
        }
    }
    d_.Error(e->pos, "expected a constant value (a number, a string or a constant declared before)");
    return false;
}

// Gives 0 for a declaration without a size and 1 to kMaxArrayElements for an array. When it
// returns false the error has been reported and the count is still 0, so the callers put in a
// count of their own.
bool Generator::ArraySize(const Declaration& decl, int32_t* count) {
    *count = 0;
    if (!decl.size) return true;
    const Expr* size;
    if (!ConstantValue(decl.size, &size)) return false;
    if (size->kind != ExprKind::Integer || size->integer < 1 || size->integer > kMaxArrayElements) {
        d_.Error(decl.size->pos, "an array holds 1 to " + std::to_string(kMaxArrayElements) + " elements");
        return false;
    }
    *count = size->integer;
    return true;
}

void Generator::Declare(const Declaration& decl) {
    // The first declaration of a name wins. All files share one table, so the same name in two
    // files collides as well.
    auto [it, added] = symbols_.try_emplace(decl.name);
    if (!added) {
        d_.Error(decl.pos, "'" + decl.name + "' is already declared");
        d_.Note(it->second.declaration->pos, "'" + decl.name + "' is declared here");
        return;
    }
    Symbol& s = it->second;
    s.declaration = &decl;
    switch (decl.kind) {
        case Declaration::Kind::Constant:
            if (!ConstantValue(decl.initial.front(), &s.constant)) s.constant = nullptr;
            // A constant without a value is taken out again. Left in, it would hand a null literal
            // to Literal at its first use; removed, later uses report an undeclared name.
            if (!s.constant) symbols_.erase(it);
            return;
        case Declaration::Kind::Variable: DeclareVariable(decl, &s); return;
        case Declaration::Kind::Object: DeclareObject(decl, &s); return;
    }
}

void Generator::DeclareVariable(const Declaration& decl, Symbol* s) {
    s->type = decl.type;
    // After a bad size the name still counts as an array of one element, so that indexing it does
    // not also report that it is not an array.
    if (!ArraySize(decl, &s->count)) s->count = 1;
    // A plain variable is handled as a single element, so the loop below serves both cases.
    const int32_t elements = std::max(s->count, 1);
    // The message points at the first surplus value: with a size of 2 and the list {1, 2, 3} that
    // is initial[2].
    if (decl.list && int32_t(decl.initial.size()) > elements)
        d_.Error(decl.initial[std::size_t(elements)]->pos,
                 "too many values: '" + decl.name + "' has " + std::to_string(elements) + " elements");
    const uint32_t flags = decl.keep ? 1u : 0u;
    // Each element's starting value: its own list entry, or the one value
    // given for all of them (checked once).
    const Expr* single = nullptr;
    if (!decl.list && !decl.initial.empty() && !ConstantValue(decl.initial.front(), &single)) single = nullptr;
    // Elements are allocated one after another with nothing in between, because later code finds
    // element i by adding i times the element width to the first offset. An element with a wrong
    // value is therefore still allocated, with a default value.
    for (int32_t i = 0; i < elements; ++i) {
        const Expr* given = nullptr;
        const Expr* value = single;
        if (decl.list) {
            given = std::size_t(i) < decl.initial.size() ? decl.initial[std::size_t(i)] : nullptr;
            // A list may be shorter than the array: {1, 2} for four ints gives 1, 2, 0, 0.
            if (!given || !ConstantValue(given, &value)) value = nullptr;
        } else if (i == 0 && !decl.initial.empty()) {
            given = decl.initial.front();
        }
        script::Variable v;
        const char* wrong = nullptr;
        switch (decl.type) {
            case ValueType::Integer:
                if (value && value->kind != ExprKind::Integer) wrong = "an int starts as a whole number";
                v = b_.AddInteger(value && !wrong ? value->integer : 0, flags);
                break;
            case ValueType::Float: {
                float f = 0;
                // A whole number is accepted for a float and converted, so 3 starts it as 3.0.
                if (value && value->kind == ExprKind::Integer) f = float(value->integer);
                else if (value && value->kind == ExprKind::Real) f = value->real;
                else if (value) wrong = "a float starts as a number";
                v = b_.AddFloat(f, flags);
                break;
            }
            case ValueType::String:
                if (value && value->kind != ExprKind::Text) wrong = "a string starts as a string in double quotes";
                v = b_.AddString(value && !wrong ? value->text : std::string(), flags);
                break;
            case ValueType::Block: v = b_.AddBlock(nullptr, flags); break;
        }
        if (wrong && given) d_.Error(given->pos, wrong);
        // Only the first element's offset is kept; the others are computed from it.
        if (i == 0) s->offset = v.offset;
    }
}

void Generator::DeclareObject(const Declaration& decl, Symbol* s) {
    if (!ArraySize(decl, &s->count)) s->count = 1;
    const int32_t slots = std::max(s->count, 1);
    // The slots are reserved before the class is looked up, so an unknown class still leaves the
    // symbol with an offset of its own.
    s->offset = b_.AddObjectArray(slots);
    std::vector<const PluginTables*> publishers = plugins_.FindClass(decl.className);
    if (publishers.empty()) {
        d_.Error(decl.classPos, "unknown class '" + decl.className + "': no plug-in of " + plugins_.path +
                                    " publishes it");
        for (const PluginTables& p : plugins_.plugins)
            for (const TableEntry& c : p.classes)
                if (platform::EqualsIgnoringCase(c.name, decl.className))
                    d_.Note(decl.classPos, "did you mean '" + c.name + "' (" + p.file + ")?");
        // The plug-in pointer stays null here, which silences later uses of the object.
        return;
    }
    s->plugin = publishers.front();
    // The class id is taken from the chosen plug-in's own table, since the plug-in position and
    // the class id are stored as a pair in the slot and have to belong together.
    for (const TableEntry& c : s->plugin->classes)
        if (c.name == decl.className) {
            s->classId = c.id;
            break;
        }
    if (publishers.size() > 1)
        d_.Warning(decl.classPos, "class '" + decl.className + "' is published by " + publishers[0]->file + " and " +
                                      publishers[1]->file + "; " + publishers[0]->file +
                                      " comes first in the plug-in order and is used");
    // Each slot of an array gets the same pair, written at steps of four words from the first
    // slot.
    for (int32_t i = 0; i < slots; ++i)
        b_.SetObjectSlotWords(s->offset + i * kSlotWords, uint32_t(s->plugin->position), uint32_t(s->classId));
}

// Goes down into the branches of an if and the bodies of loops, so that a goto can be checked
// before its label's code has been generated. After a duplicate the map keeps the first position,
// which the note then shows.
void Generator::CollectLabels(const std::vector<Stmt*>& body) {
    for (const Stmt* s : body) {
        if (s->kind == StmtKind::Label) {
            auto [it, added] = labels_.try_emplace(s->label, s->pos);
            if (!added) {
                std::string shown = platform::Cp932ToUtf8(s->label);
                d_.Error(s->pos, "label '" + shown + "' is defined twice");
                d_.Note(it->second, "label '" + shown + "' is first defined here");
            }
        }
        for (const Branch& b : s->branches) CollectLabels(b.body);
        CollectLabels(s->body);
    }
}

// ---------------------------------------------------------------- lookups

const Symbol* Generator::Find(const std::string& name, Pos pos) {
    // The pointer returned stays valid: an unordered_map does not move its elements, and no symbol
    // is added or erased once code generation has begun.
    auto it = symbols_.find(name);
    if (it != symbols_.end()) return &it->second;
    std::string message = "'" + name + "' is not declared";
    if (labels_.count(name)) message += " (it is a label: use goto or gosub)";
    d_.Error(pos, message);
    return nullptr;
}

// A null result means that an error has been reported, either here or at the object's declaration,
// so callers give up without a message of their own.
const Symbol* Generator::FindObject(const std::string& name, Pos pos) {
    const Symbol* s = Find(name, pos);
    if (!s) return nullptr;
    if (!s->IsObject()) {
        d_.Error(pos, "'" + name + "' is not an object");
        return nullptr;
    }
    return s->plugin ? s : nullptr;  // an unknown class was reported at the declaration
}

int32_t Generator::Temporary() {
    // Created at first use, after all declarations, so it cannot split an array's run of elements.
    // One variable is enough because each user sets it just before use and expressions never write
    // to it. It has no symbol and so does not appear in the exported variables.
    if (temporary_ < 0) temporary_ = b_.AddInteger().offset;
    return temporary_;
}

bool Generator::CheckLabel(const std::string& label, Pos pos) {
    if (labels_.count(label)) return true;
    std::string shown = platform::Cp932ToUtf8(label);
    d_.Error(pos, "undefined label '" + shown + "'");
    // Labels must match exactly, including case; names that differ only in case are offered as a
    // hint.
    for (const auto& [name, at] : labels_)
        if (platform::EqualsIgnoringCase(name, label))
            d_.Note(at, "did you mean '" + platform::Cp932ToUtf8(name) + "'?");
    return false;
}

// ---------------------------------------------------------------- expressions

Result Generator::Gen(const Expr* e) {
    switch (e->kind) {
        case ExprKind::Integer:
        case ExprKind::Real:
        case ExprKind::Text: return Literal(e);
        case ExprKind::Name: return Name(e);
        case ExprKind::Index: return Element(e);
        case ExprKind::Call: return Call(e);
        case ExprKind::Unary: return Unary(e);
        case ExprKind::Binary: return Binary(e);
    }
    return {};
}

Result Generator::Literal(const Expr* e) {
    switch (e->kind) {
        case ExprKind::Integer: return {script::Int(e->integer), Static::Integer};
        case ExprKind::Real: return {script::Flt(e->real), Static::Float};
        default: return {b_.Str(e->text), Static::String};
    }
}

Result Generator::Name(const Expr* e) {
    const Symbol* s = Find(e->text, e->pos);
    if (!s) return {};
    // A constant leaves no variable behind: its literal is generated anew at each use.
    if (s->IsConstant()) return Literal(s->constant);
    if (s->IsObject()) {
        d_.Error(e->pos, "'" + e->text + "' is an object, not a value: call one of its methods, " + e->text +
                             ".Method()");
        return {};
    }
    // An array used without an index is refused, since its bare offset would quietly mean element
    // 0.
    if (s->count > 0) {
        d_.Error(e->pos, "'" + e->text + "' is an array: name an element, " + e->text + "[i]");
        return {};
    }
    return {{operand::Variable, s->offset}, StaticOf(s->type)};
}

bool Generator::ConstantIndex(const Result& index, int32_t count, Pos pos, int32_t* constant, bool* bad) {
    *bad = false;
    // Tells constants by the operand and not by the expression, so a named constant counts as well
    // as a number. Any other operand leaves *constant unset and returns false, and callers must
    // not read it then.
    if (index.operand.kind != operand::Integer) return false;
    *constant = index.operand.value;
    // True is returned even for an index outside the array, with *bad set, so that callers do not
    // go on to generate a computed access. For count 5, index 4 passes and index 5 is reported.
    if (*constant < 0 || *constant >= count) {
        d_.Error(pos, "index " + std::to_string(*constant) + " is outside the array (0 to " +
                          std::to_string(count - 1) + ")");
        *bad = true;
    }
    return true;
}

Operand Generator::VariableElement(const Symbol& s, const Expr* indexExpr, Pos pos, bool hoist) {
    // A constant index needs no element record: its offset is worked out here, as the first offset
    // plus index times width. With two-word elements and a first offset of 10, index 3 gives 16.
    Result index = Gen(indexExpr);
    int32_t constant;
    bool bad;
    if (ConstantIndex(index, s.count, pos, &constant, &bad))
        return bad ? Operand{} : Operand{operand::Variable, s.offset + constant * s.ElementWords()};
    if (hoist && indexExpr->hasCall) {
        // The machine evaluates an assigned element's index twice; a method
        // call there would run twice, so its value is taken once first.
        int32_t t = Temporary();
        b_.Set({operand::Variable, t}, index.operand);
        index.operand = {operand::Variable, t};
    }
    // The array's first offset, type and count go along with a computed index, whose value cannot
    // be checked before the run.
    script::Variable array{s.offset, TypeWord(s.type), s.count};
    return b_.Element(array, index.operand);
}

Result Generator::Element(const Expr* e) {
    const Symbol* s = Find(e->text, e->pos);
    if (!s) return {};
    if (s->IsObject()) {
        d_.Error(e->pos, "'" + e->text + "' is an array of objects, not of values: call a method of an element, " +
                             e->text + "[i].Method()");
        return {};
    }
    if (s->IsConstant() || s->count == 0) {
        d_.Error(e->pos, "'" + e->text + "' is not an array");
        return {};
    }
    return {VariableElement(*s, e->left, e->pos, false), StaticOf(s->type)};
}

Result Generator::Call(const Expr* e) {
    const Symbol* s = FindObject(e->text, e->namePos);
    if (!s) {
        // The arguments are still generated, only to report mistakes inside them. What this adds
        // to the builder is never used, since an error has been counted and Run will return false.
        for (const Expr* a : e->args) Gen(a);
        return {};
    }
    int32_t methodId = 0;
    bool found = false;
    // Methods are looked up in the table of the whole plug-in, and the comparison is exact,
    // including case.
    for (const TableEntry& m : s->plugin->methods)
        if (m.name == e->method) {
            methodId = m.id;
            found = true;
            break;
        }
    if (!found) {
        d_.Error(e->pos, "class '" + s->declaration->className + "' (" + s->plugin->file + ") has no method '" +
                             e->method + "'");
        for (const TableEntry& m : s->plugin->methods)
            if (platform::EqualsIgnoringCase(m.name, e->method)) {
                d_.Note(e->pos, "did you mean '" + m.name + "'?");
                break;
            }
    }
    // A constant index or a plain object is named by the slot alone, with -1 for the index record.
    // A computed index keeps the first slot here and adds an element record.
    int32_t slot = s->offset, indexRecord = -1;
    if (s->count > 0 && !e->left) {
        d_.Error(e->namePos, "'" + e->text + "' is an array of objects: name an element, " + e->text + "[i]." +
                                 e->method + "()");
    } else if (s->count == 0 && e->left) {
        d_.Error(e->namePos, "'" + e->text + "' is not an array");
    } else if (e->left) {
        Result index = Gen(e->left);
        int32_t constant;
        bool bad;
        if (ConstantIndex(index, s->count, e->namePos, &constant, &bad)) {
            // With a first slot at 8 and index 2 this is 8 + 2 * 4 = 16.
            slot = s->offset + constant * kSlotWords;
        } else {
            // The record gives the element's slot; word 8 names the array's
            // first slot, which the machine checks first.
            indexRecord = b_.Emit(op::Element, {operand::Object, s->offset}, index.operand, 0);
        }
    }
    std::vector<Operand> args;
    // All arguments are generated before the start of this sequence is taken. An argument that is
    // itself a call appends a whole sequence of its own, which would otherwise end up in the
    // middle of this one. For a.M(b.N(1)) on an empty call table, N takes records 0 to 2 and M
    // starts at record 3, with 0 as its argument.
    for (const Expr* a : e->args) args.push_back(Gen(a).operand);
    const int32_t start = b_.CallCount();
    for (std::size_t i = 0; i < args.size(); ++i)
        b_.AddCallRecord(i == 0 ? player::call_op::FirstArgument : player::call_op::NextArgument, args[i].kind,
                         args[i].value);
    b_.AddCallRecord(player::call_op::MethodCall, methodId, slot, indexRecord, args.empty() ? 0 : 1);
    b_.AddCallRecord(player::call_op::EndSequence);
    // The type of a method's result is known only when the script runs.
    return {{operand::CallSequence, start}, Static::Unknown};
}

Result Generator::Unary(const Expr* e) {
    Result a = Gen(e->left);
    Static type = Static::Integer;
    // Only a negation can keep a float or an unknown type; other cases count as integer.
    if (e->opcode == op::Negate && (a.type == Static::Float || a.type == Static::Unknown)) type = a.type;
    return {b_.Expr(e->opcode, a.operand, script::Zero()), type};
}

Result Generator::Binary(const Expr* e) {
    Result a = Gen(e->left);
    Result b = Gen(e->right);
    // The machine locates a left operand that is an element once more after
    // evaluating it; an index with a method call would run twice. Behind a
    // neutral addition the element is a right operand, evaluated once.
    if (a.operand.kind == operand::ComputedVariable && e->left->hasCall) {
        // The added zero has the element's own type, because the left operand takes part in
        // deciding the result's type.
        if (a.type == Static::Integer) a.operand = b_.Expr(op::Add, script::Int(0), a.operand);
        else if (a.type == Static::Float) a.operand = b_.Expr(op::Add, script::Flt(0.0f), a.operand);
        else if (a.type == Static::String) a.operand = b_.Expr(op::Add, b_.Str(""), a.operand);
    }
    const bool number = a.type == Static::Integer || a.type == Static::Float;
    const int16_t opcode = e->opcode;
    // The left operand decides: with a number in front, text is read as a number, while a string
    // in front joins. No warning is given when the left type is Unknown, as with a method's
    // result.
    if (number && b.type == Static::String) {
        if (opcode == op::Add)
            d_.Warning(e->pos, "a number plus a string adds the string's number value; to join texts, "
                               "start with a string: \"\" + number + text");
        else if (opcode >= op::Equal && opcode <= op::Greater)
            d_.Warning(e->pos, "a number compared with a string is compared with the string's number value");
    }
    Static type = Static::Integer;
    // Works out the type for the operators around this one. "a" + 1 is a String, 1 + 2.5 a Float
    // and 1 + "a" an Integer. The tests with >= rely on the comparison and logic opcodes being
    // numbered from Equal upwards.
    if (opcode == op::Add && a.type == Static::String) {
        type = Static::String;
    } else if (opcode >= op::Equal || a.type == Static::Block || b.type == Static::Block) {
        type = Static::Integer;  // comparisons and logic; a block in arithmetic gives 0
    } else if (a.type == Static::Float || b.type == Static::Float) {
        type = Static::Float;
    } else if (a.type == Static::Unknown || b.type == Static::Unknown) {
        type = Static::Unknown;
    }
    // Comes after the chain so that it overrides a Float or Unknown found there.
    if (opcode == op::Remainder) type = Static::Integer;
    return {b_.Expr(opcode, a.operand, b.operand), type};
}

// ---------------------------------------------------------------- statements

void Generator::Statements(const std::vector<Stmt*>& body) {
    for (const Stmt* s : body) Statement(*s);
}

// Drops the bookkeeping of that many loops, for a statement that jumps out of them and so never
// reaches their own loop ends.
void Generator::LeaveLoops(int32_t loops) {
    for (int32_t i = 0; i < loops; ++i) b_.LoopEnd();
}

void Generator::Statement(const Stmt& s) {
    switch (s.kind) {
        case StmtKind::Assign: return Assign(s);
        case StmtKind::Evaluate: b_.Do(Gen(s.value).operand); return;
        case StmtKind::If: return If(s);
        case StmtKind::While:
        case StmtKind::Loop:
        case StmtKind::For: return Loop(s);
        case StmtKind::Break: {
            // There has to be a loop around the statement: back() on an empty list is undefined,
            // so break and continue outside loops must be refused before they get here.
            LoopContext* loop = loops_.back();
            loop->breakUsed = true;
            // The loop's entry is dropped here because the break label stands behind the loop's
            // own end record, which this path skips.
            b_.LoopEnd();
            b_.Goto(loop->breakLabel);
            return;
        }
        case StmtKind::Continue: {
            LoopContext* loop = loops_.back();
            // A for loop still has to run its step, so continue jumps to the label in front of it.
            // The other loops have no step and can start again at once. The loop's entry stays in
            // both cases.
            if (loop->isFor) {
                loop->continueUsed = true;
                b_.Goto(loop->continueLabel);
            } else {
                b_.LoopAgain();
            }
            return;
        }
        case StmtKind::WaitWhile: {
            // A loop test reached through an operand walks back to itself and
            // so runs the evaluate statement behind it again next frame, for
            // as long as its value is 1.
            Result c = Gen(s.value);
            b_.Do(b_.Expr(op::LoopTest, c.operand));
            return;
        }
        case StmtKind::Label: b_.Label(s.label); return;
        case StmtKind::Goto:
        case StmtKind::Gosub: return Jump(s);
        case StmtKind::Return:
            // A return can stand inside loops, whose entries have to go before control leaves
            // them.
            LeaveLoops(s.loops);
            b_.Return();
            return;
        case StmtKind::Simple: {
            // Without a value, wait gets 1 and the other simple statements get zero.
            Operand a = s.value ? Gen(s.value).operand : s.opcode == op::Wait ? script::Int(1) : script::Zero();
            b_.Statement(s.opcode, a);
            return;
        }
        case StmtKind::Create:
        case StmtKind::Delete: return CreateOrDelete(s);
    }
}

void Generator::Assign(const Stmt& s) {
    const Expr* target = s.target;
    const Symbol* sym = Find(target->text, target->pos);
    if (!sym) {
        // The value is generated for its diagnostics only, as the error already prevents an image.
        Gen(s.value);
        return;
    }
    if (!sym->IsVariable()) {
        d_.Error(target->pos, sym->IsConstant() ? "'" + target->text + "' is a constant and cannot change"
                                                : "'" + target->text + "' is an object: objects are made by create");
        Gen(s.value);
        return;
    }
    Operand t;
    if (target->kind == ExprKind::Index) {
        if (sym->count == 0) {
            d_.Error(target->pos, "'" + target->text + "' is not an array");
            return;
        }
        // The index may have to be saved first, so this is the one place that asks for hoisting:
        // the assigned element is evaluated more than once.
        t = VariableElement(*sym, target->left, target->pos, true);
    } else if (sym->count > 0) {
        d_.Error(target->pos, "'" + target->text + "' is an array: assign to an element, " + target->text + "[i]");
        return;
    } else {
        t = {operand::Variable, sym->offset};
    }
    // Strings allow plain assignment and +=, blocks only plain assignment; the two checks below
    // sort this out before the value is generated.
    const bool text = sym->type == ValueType::String || sym->type == ValueType::Block;
    if (s.opcode == op::AddTo && sym->type == ValueType::Block) {
        d_.Error(s.pos, "nothing can be added to a block");
        return;
    }
    if (s.opcode != op::Assign && s.opcode != op::AddTo && text) {
        d_.Error(s.pos, std::string("this operator needs a number variable; '") + target->text + "' is a " +
                            TypeName(sym->type));
        return;
    }
    Result v = Gen(s.value);
    // These two opcodes store into their left operand themselves, so the record is simply run. Any
    // other operator only computes, and x -= 3 becomes x = x - 3 with the target used on both
    // sides.
    if (s.opcode == op::Assign || s.opcode == op::AddTo) {
        b_.Do(b_.Expr(s.opcode, t, v.operand));
    } else {
        b_.Set(t, b_.Expr(s.opcode, t, v.operand));
    }
}

void Generator::If(const Stmt& s) {
    for (std::size_t i = 0; i < s.branches.size(); ++i) {
        const Branch& branch = s.branches[i];
        // Each condition is generated just before its own If or ElseIf, after the previous
        // branch's body. A branch without a condition is the else.
        if (i == 0) b_.If(Gen(branch.condition).operand);
        else if (branch.condition) b_.ElseIf(Gen(branch.condition).operand);
        else b_.Else();
        Statements(branch.body);
    }
    b_.EndIf();
}

void Generator::Loop(const Stmt& s) {
    // loop start, [if condition], body, loop again, [endif], loop end: a false
    // condition skips to the endif, and the loop end drops the loop's entry.
    LoopContext loop;
    loop.isFor = s.kind == StmtKind::For;
    loop.breakLabel = HiddenLabel("break");
    loop.continueLabel = HiddenLabel("continue");
    // Emitted before the loop start, so the repeat at the end does not run it again.
    if (s.init) Statement(*s.init);
    const Expr* condition = s.kind == StmtKind::Loop ? nullptr : s.condition;
    // A literal other than 0, as in while (1), needs no test and is compiled like an endless loop.
    // A named constant is still tested at each pass.
    if (condition && condition->kind == ExprKind::Integer && condition->integer != 0) condition = nullptr;
    // The condition has to follow the loop start, so that each repeat evaluates it anew.
    b_.LoopStart();
    if (condition) b_.If(Gen(condition).operand);
    loops_.push_back(&loop);
    Statements(s.body);
    loops_.pop_back();
    // The continue label goes between body and step, so a continue runs the step and then repeats.
    if (loop.continueUsed) b_.Label(loop.continueLabel);
    if (s.step) Statement(*s.step);
    b_.LoopAgain();
    // Placed after the loop-again record, so only a false condition arrives here and goes on to
    // the loop end.
    if (condition) b_.EndIf();
    b_.LoopEnd();
    // Behind the loop end, since a break has already dropped the entry itself and must not drop a
    // second one.
    if (loop.breakUsed) b_.Label(loop.breakLabel);
}

void Generator::Jump(const Stmt& s) {
    const bool gosub = s.kind == StmtKind::Gosub;
    Operand target;
    // A computed target is known only at run time and cannot be checked against the labels; a
    // written one must exist or the jump is refused.
    if (s.computed) target = Gen(s.value).operand;
    else if (!CheckLabel(s.label, s.target->pos)) return;
    else target = b_.Str(s.label);
    // Labels stand outside every loop, so a goto leaves all loops around it.
    if (!gosub) LeaveLoops(s.loops);
    // A gosub keeps the loops around it, because control comes back into them.
    b_.Statement(gosub ? op::Gosub : op::Goto, target);
}

Operand Generator::CreateSequence(const Symbol& s, const std::vector<int32_t>& slots,
                                  const std::vector<Operand>& args) {
    const int32_t start = b_.CallCount();
    // The arguments are repeated in front of each slot's create record. For three slots and two
    // arguments that makes 3 * (2 + 1) records plus one end record, all run as a single sequence.
    // The arguments must have been generated before, so that nested calls do not fall between
    // these records.
    for (int32_t slot : slots) {
        for (std::size_t i = 0; i < args.size(); ++i)
            b_.AddCallRecord(i == 0 ? player::call_op::FirstArgument : player::call_op::NextArgument, args[i].kind,
                             args[i].value);
        b_.AddCallRecord(player::call_op::Create, s.plugin->position, s.classId, slot, args.empty() ? 0 : 1,
                         slot / kSlotWords + 1);
    }
    b_.AddCallRecord(player::call_op::EndSequence);
    return {operand::CallSequence, start};
}

void Generator::CreateOrDelete(const Stmt& s) {
    const bool create = s.kind == StmtKind::Create;
    const Symbol* sym = FindObject(s.target->text, s.target->pos);
    std::vector<Operand> args;
    // Generated before the check for a missing object, so that mistakes in the arguments are
    // reported along with it.
    for (const Expr* a : s.args) args.push_back(Gen(a).operand);
    if (!sym) return;
    // The slots this statement names: one, all of an array, or one chosen by
    // an index computed while the script runs.
    auto act = [&](const std::vector<int32_t>& slots) {
        // Creating takes one sequence for all slots. Deleting names a single slot directly and
        // several through an object array, which needs them to be adjacent, as slots of one
        // declaration are.
        if (create) {
            b_.Do(CreateSequence(*sym, slots, args));
        } else if (slots.size() == 1) {
            b_.Delete(ScriptBuilder::Object(slots.front()));
        } else {
            b_.Delete(b_.ObjectArray(slots.front(), int32_t(slots.size())));
        }
    };
    // A name without an index means the whole array, or the one slot of a plain object.
    if (s.target->kind == ExprKind::Name) {
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < std::max(sym->count, 1); ++i) slots.push_back(sym->offset + i * kSlotWords);
        act(slots);
        return;
    }
    if (sym->count == 0) {
        d_.Error(s.target->pos, "'" + s.target->text + "' is not an array");
        return;
    }
    Result index = Gen(s.target->left);
    int32_t constant;
    bool bad;
    if (ConstantIndex(index, sym->count, s.target->pos, &constant, &bad)) {
        if (!bad) act({sym->offset + constant * kSlotWords});
        return;
    }
    // A create or delete record names its slot itself: choose the element
    // with a chain of conditions on the index, taken once.
    Operand t{operand::Variable, Temporary()};
    // Saved once, so an index with a method call does not run again for each comparison in the
    // chain.
    b_.Set(t, index.operand);
    // Only the branch whose number equals the index acts; an index outside the array matches none,
    // and nothing is created or deleted. The chain grows with the array: 100 elements give 100
    // tests and 100 actions.
    for (int32_t i = 0; i < sym->count; ++i) {
        Operand test = b_.Expr(op::Equal, t, script::Int(i));
        if (i == 0) b_.If(test);
        else b_.ElseIf(test);
        act({sym->offset + i * kSlotWords});
    }
    b_.EndIf();
}

// ---------------------------------------------------------------- the whole

bool Generator::Run(std::vector<uint8_t>* image) {
    // Declarations of all files are finished before any code, as statements need their offsets.
    // Constants are the exception in order: one used in a declaration must already have been
    // declared.
    for (const SourceFile* file : program_.files)
        for (const Declaration* decl : file->declarations) Declare(*decl);
    for (const SourceFile* file : program_.files) CollectLabels(file->statements);

    // The main file runs first; included files follow it. Reaching the end of
    // a file ends the run, so one file's code never runs into the next one's
    // (nor an included file's code at the start, when the main file has none).
    std::vector<const SourceFile*> parts;
    // The main file stays in the list even without statements, so that an end of run still
    // separates the start from the included files' code.
    for (const SourceFile* file : program_.files)
        if (file == program_.files.front() || !file->statements.empty()) parts.push_back(file);
    // The error limit is looked at between files; a file once begun is generated to its end.
    for (std::size_t i = 0; i < parts.size() && !d_.TooManyErrors(); ++i) {
        Statements(parts[i]->statements);
        if (i + 1 < parts.size()) b_.EndRun();
    }
    // From here on nothing has failed, so the operands left empty after errors never reach an
    // image.
    if (d_.ErrorCount()) return false;

    // The raw variable block is header word 3 bytes long: make that at least
    // the variable area, and pad the area to exactly that length.
    const script::Layout plain = b_.ComputeLayout();
    // The same number serves as an offset in words and as a length in bytes, hence the factor 4.
    // With 40 object words and 25 variable words the offset is max(40, 100) = 100 and the area 100
    // / 4 = 25 words. With 200 object words the offset is 200 and the area is padded to 50 words.
    const uint64_t offset = std::max<uint64_t>(plain.objectWords, uint64_t(plain.variableWords) * 4);
    // The size is computed in 64 bits and checked before anything is built, so the conversions to
    // uint32_t below cannot cut anything off. The last term is the part from the strings onwards,
    // which the padding only moves.
    const uint64_t bodyWords = offset + offset / 4 + (plain.bodyWords - plain.stringOffset);
    if (bodyWords > kMaxBodyWords) {
        d_.Error({}, "the compiled script would be " + std::to_string(bodyWords * 4 >> 20) +
                         " MiB; at most 256 MiB fit (fewer or smaller arrays)");
        return false;
    }
    b_.SetMinimumVariableOffset(uint32_t(offset));
    b_.SetVariableAreaWords(uint32_t(offset / 4));
    *image = b_.Build();
    return true;
}

}  // namespace

void Generator::Symbols(player::ScriptSymbols* symbols) const {
    for (const auto& [name, s] : symbols_) {
        // Constants have no storage, and objects lie in slots and not in the variable area, so
        // neither is exported.
        if (!s.IsVariable()) continue;
        player::VariableSymbol v{name, uint32_t(s.offset), uint32_t(s.count), 0};
        // Stays 0 for a variable that is not an array.
        if (s.count > 0) v.words = uint32_t(s.ElementWords());
        symbols->variables.push_back(std::move(v));
    }
    // An unordered_map has no fixed order; sorting by offset makes the list the same from run to
    // run.
    std::sort(symbols->variables.begin(), symbols->variables.end(),
              [](const player::VariableSymbol& a, const player::VariableSymbol& b) { return a.offset < b.offset; });
}

bool CompileProgram(const Program& program, const PluginFolder& plugins, Diagnostics& diagnostics,
                    std::vector<uint8_t>* image, player::ScriptSymbols* symbols) {
    // Run fills the image only at its very end, so after a failure the caller holds an empty one.
    image->clear();
    Generator generator(program, plugins, diagnostics);
    if (!generator.Run(image)) return false;
    // The symbols are optional: with a null pointer only the image is made.
    if (symbols) generator.Symbols(symbols);
    return true;
}

}  // namespace rv::brontal
