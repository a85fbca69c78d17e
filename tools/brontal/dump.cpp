/*
 * Writes a compiled script image as readable text, section by section: header, objects, variables,
 * strings, call records and code. DumpScript loads the bytes and hands the image to a Dumper,
 * whose Run prints the sections in turn. Objects and call records are shown mostly as raw fields,
 * while code lines also get a source-like rendering, built by Source, RecordSource and CallSource
 * calling one another along the operand references. That recursion is held in by a depth argument
 * and by a record budget that Code refills for each line. Plug-in tables are optional and only add
 * names.
 */
#include "tools/brontal/dump.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "platform/text.h"
#include "player/opcodes.h"
#include "player/script_image.h"
#include "player/value_text.h"
#include "player/variable_area.h"
#include "tools/brontal/operators.h"

namespace rv::brontal {

namespace {

namespace op = player::op;
namespace call_op = player::call_op;
namespace operand = player::operand;
namespace variable = player::variable;
using player::Record;
using player::ScriptImage;

// Nested records are written out this deep, and this many for one line;
// deeper ones, further ones and records that refer to themselves in a damaged
// script appear as rec<index> (a record whose two operands are itself would
// otherwise double the line at every level).
constexpr int kMaxRenderDepth = 32;
constexpr int kMaxRenderedRecords = 1000;

// By type word, from variable::Integer on.
constexpr const char* kTypeNames[] = {"int", "float", "string", "block"};

// The attribute lets the compiler check the arguments against the format string; it sits on a
// separate declaration because GCC does not accept it in this position on a definition. The result
// is cut to 511 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

using player::FloatText;
using player::QuotedText;

class Dumper {
public:
    Dumper(ScriptImage& image, const PluginFolder* plugins, std::FILE* out)
        : image_(image), plugins_(plugins), out_(out) {}

    void Run() {
        Header();
        Objects();
        Variables();
        Strings();
        Calls();
        Code();
    }

private:
    // 0 outside the body; `word` comes from the file (a slot operand of -1 is
    // the largest word of all).
    uint32_t BodyWord(std::size_t word) const {
        // Comparing word indexes rather than byte offsets means a huge index is rejected before
        // the multiplication by 4 could wrap. memcpy reads the word without needing the body to be
        // aligned.
        uint32_t w = 0;
        if (word < image_.BodySize() / 4) std::memcpy(&w, image_.Body() + word * 4, 4);
        return w;
    }

    void Header() {
        std::fprintf(out_,
                     "header: object words %u, variable words %u, reserved %u, variable offset %u, "
                     "string offset %u, call offset %u, code offset %u; body %zu bytes\n",
                     image_.HeaderWord(0), image_.HeaderWord(1), image_.HeaderWord(2), image_.HeaderWord(3),
                     image_.HeaderWord(4), image_.HeaderWord(5), image_.HeaderWord(6), image_.BodySize());
    }

    // The class a slot's words 1 and 2 name, as the compiler stores them.
    std::string SlotClass(int32_t slot) const {
        // The mark test also protects the reads after it: for slot -1 the first index is the
        // largest size_t and reads as 0, so the function returns before -1 + 1 wraps round to word
        // 0 and picks up an unrelated value.
        if (BodyWord(std::size_t(slot)) != 1 || !plugins_) return "";
        const PluginTables* p = plugins_->AtPosition(int32_t(BodyWord(std::size_t(slot) + 1)));
        const TableEntry* c = p ? PluginFolder::ClassById(*p, int32_t(BodyWord(std::size_t(slot) + 2))) : nullptr;
        return c ? c->name : "";
    }

    void Objects() {
        std::fprintf(out_, "objects (%d slots):\n", image_.ObjectSlotCount());
        for (int32_t i = 0; i < image_.ObjectSlotCount(); ++i) {
            // Slots are numbered by their first word, four words apart, which is the same
            // numbering the operands use: the object at index 3 is slot12, and its words 12, 13
            // and 14 are printed.
            int32_t slot = i * 4;
            std::string line = Format("  slot%-6d words %u %u %u", slot, BodyWord(std::size_t(slot)),
                                      BodyWord(std::size_t(slot) + 1), BodyWord(std::size_t(slot) + 2));
            if (BodyWord(std::size_t(slot)) == 1 && BodyWord(std::size_t(slot) + 1))
                line += Format("  plug-in %u class %d", BodyWord(std::size_t(slot) + 1),
                               int32_t(BodyWord(std::size_t(slot) + 2)));
            std::string name = SlotClass(slot);
            if (!name.empty()) line += "  " + name;
            std::fprintf(out_, "%s\n", line.c_str());
        }
    }

    void Variables() {
        std::fprintf(out_, "variables (%u words; the state block holds %u):\n", image_.VariableAreaWords(),
                     image_.VariableWords());
        using Kind = player::VariablePiece::Kind;
        // The whole area is split, not just the words the state block holds, so padding and
        // leftover words show up as pieces of their own.
        for (const player::VariablePiece& piece :
             player::SplitVariableArea(image_.VariableWordsData(), image_.VariableAreaWords())) {
            const uint32_t* w = piece.entry;
            std::string prefix = Format("  v%-7u ", piece.offset);
            // Only a flags value of exactly 1 is printed as keep; 1 combined with other bits falls
            // through to the hexadecimal form so that no bit is hidden.
            if (piece.flags == 1) prefix += "keep ";
            else if (piece.flags) prefix += Format("flags 0x%X ", piece.flags);
            switch (piece.kind) {
                case Kind::Trailing: std::fprintf(out_, "  v%-7u %u trailing words\n", piece.offset, piece.words); break;
                case Kind::Padding: std::fprintf(out_, "  v%-7u padding, %u zero words\n", piece.offset, piece.words); break;
                case Kind::Other:
                    std::fprintf(out_, "%sentry of type %d, words %u %u %u %u\n", prefix.c_str(), piece.type, w[0], w[1],
                                 w[2], w[3]);
                    break;
                case Kind::Value:
                    // The type indexes kTypeNames directly, so Kind::Value may only be given to
                    // the four types listed there; a new value type needs a name in that table as
                    // well.
                    std::fprintf(out_, "%s%s %s\n", prefix.c_str(), kTypeNames[piece.type - variable::Integer],
                                 player::VariableValueText(piece).c_str());
                    break;
            }
        }
    }

    void Strings() {
        std::fprintf(out_, "strings (%d):\n", image_.StringConstantCount());
        for (int32_t k = 0; k < image_.StringConstantCount(); ++k) {
            std::size_t bound = 0;
            // A null text leaves just the index on the line, so the numbering of the constants
            // stays complete.
            const char* text = image_.StringConstant(k, &bound);
            std::fprintf(out_, "  s%-7d %s\n", k, text ? QuotedText(text, bound).c_str() : "");
        }
    }

    // ------------------------------------------------------------ operands

    std::string RawOperand(int32_t kind, int32_t value) const {
        // Names the operand without following it, so it is usable on damaged records: a reference
        // is printed as its number whether or not the target exists, and an unknown kind shows
        // both raw fields.
        switch (kind) {
            case operand::Integer: return Format("int %d", value);
            case operand::Float: return "float " + FloatText(value);
            case operand::String: return Format("s%d", value);
            case operand::Zero: return "zero";
            case operand::Record: return Format("rec%d", value);
            case operand::CallSequence: return Format("call%d", value);
            case operand::Object: return Format("slot%d", value);
            case operand::Variable: return Format("v%d", value);
            case operand::ObjectArray: return Format("objects rec%d", value);
            case operand::ComputedVariable: return Format("element rec%d", value);
            default: return Format("kind %d value %d", kind, value);
        }
    }

    // Follows an operand to the text it stands for. Going into a record or a call sequence adds 1
    // to the depth, which RecordSource and CallSource test on entry; plain values end the
    // recursion here.
    std::string Source(int32_t kind, int32_t value, int depth) const {
        switch (kind) {
            case operand::Integer: return std::to_string(value);
            case operand::Float: return FloatText(value);
            case operand::String: {
                std::size_t bound = 0;
                const char* text = image_.StringConstant(value, &bound);
                return text ? QuotedText(text, bound) : Format("s%d (missing)", value);
            }
            case operand::Zero: return "0";
            case operand::Record:
            case operand::ComputedVariable: return RecordSource(value, depth + 1);
            case operand::CallSequence: return CallSource(value, depth + 1);
            case operand::Object: return Format("slot%d", value);
            case operand::Variable: return Format("v%d", value);
            case operand::ObjectArray: {
                const Record& r = image_.Code(value);
                return Format("slot%d..(%d slots)", r.aValue, r.bValue);
            }
            default: return "0";
        }
    }

    std::string RecordSource(int32_t index, int depth) const {
        // The budget is tested last, so a reference refused for its depth or range does not use
        // any of it. Depth alone would not be enough: a record with itself as both operands could
        // still expand to about 2 to the power 32 copies.
        if (depth > kMaxRenderDepth || index < 0 || index >= image_.CodeCount() || !TakeRenderBudget())
            return Format("rec%d", index);
        const Record& r = image_.Code(index);
        if (r.opcode == op::Element || r.opcode == op::TextElement) {
            // Operand a is the base, an object slot or otherwise a variable, and operand b is the
            // index: base variable 8 with integer index 2 gives v8[2].
            std::string base = r.aKind == operand::Object ? Format("slot%d", r.aValue) : Format("v%d", r.aValue);
            return base + "[" + Source(r.bKind, r.bValue, depth) + "]";
        }
        if (const OperatorSpelling* o = OperatorOf(r.opcode)) {
            std::string a = Source(r.aKind, r.aValue, depth);
            if (r.opcode == op::Negate || r.opcode == op::Not) return std::string(o->spelling) + a;
            if (r.opcode == op::Assign || r.opcode == op::AddTo)
                return a + " " + o->spelling + " " + Source(r.bKind, r.bValue, depth);
            // Parentheses go round every other two-operand operator, so the nesting of the records
            // stays visible without knowing precedence. If the spelling is *, variable 8 and
            // integer 2 give (v8 * 2).
            return "(" + a + " " + o->spelling + " " + Source(r.bKind, r.bValue, depth) + ")";
        }
        // Reached by operators that have no entry in the spelling table. The lines below handle
        // statement records that an operand refers to, which are named in braces instead of
        // expanded.
        if (player::IsOperator(r.opcode)) return Format("?operator%d", r.opcode);
        if (r.opcode == op::LoopTest) return "looptest " + Source(r.aKind, r.aValue, depth);
        if (const player::OpcodeInfo* info = player::FindOpcode(r.opcode)) return Format("{%s}", info->name);
        return Format("{statement %d}", r.opcode);
    }

    std::string MethodName(int32_t slot, int32_t id) const {
        if (BodyWord(std::size_t(slot)) == 1 && plugins_) {
            if (const PluginTables* p = plugins_->AtPosition(int32_t(BodyWord(std::size_t(slot) + 1)))) {
                std::string names;
                // An id can match several methods of one plug-in, and the record does not tell
                // which was written, so all the names are joined with a bar. Without tables or a
                // match the number is printed.
                for (const TableEntry& m : p->methods)
                    if (m.id == id) names += (names.empty() ? "" : "|") + m.name;
                if (!names.empty()) return names;
            }
        }
        return Format("method%d", id);
    }

    // Renders the sequence starting at `first` up to its EndSequence record. Arguments come before
    // the call that uses them, so they gather in `args` until a MethodCall or Create takes and
    // clears them. First argument 1, next argument 2, then a call of method 7 on slot 4 with
    // bValue set gives slot4.method7(1, 2) when no tables are at hand. Further calls in the
    // sequence are joined with semicolons.
    std::string CallSource(int32_t first, int depth) const {
        if (depth > kMaxRenderDepth || first < 0 || first >= image_.CallCount() || !TakeRenderBudget())
            return Format("call%d", first);
        std::string out, args;
        for (int32_t i = first; i < image_.CallCount(); ++i) {
            const Record& r = image_.Call(i);
            switch (r.opcode) {
                case call_op::FirstArgument: args = Source(r.aKind, r.aValue, depth); break;
                case call_op::NextArgument: args += ", " + Source(r.aKind, r.aValue, depth); break;
                case call_op::MethodCall: {
                    // A MethodCall keeps the method id in aKind and the slot in aValue. bKind is
                    // -1 for a plain object, otherwise the index of the code record that selects
                    // an array element; the method name is still looked up through the slot in
                    // aValue.
                    std::string object = r.bKind == -1 ? Format("slot%d", r.aValue) : RecordSource(r.bKind, depth);
                    out += (out.empty() ? "" : "; ") + object + "." + MethodName(r.aValue, r.aKind) + "(" +
                           (r.bValue ? args : "") + ")";
                    args.clear();
                    break;
                }
                case call_op::Create:
                    out += (out.empty() ? "" : "; ") + Format("create slot%d", r.bKind) + "(" +
                           (r.bValue ? args : "") + ")";
                    args.clear();
                    break;
                case call_op::EndSequence: return out.empty() ? "{nothing}" : out;
                default: break;
            }
        }
        // The call records ran out before an EndSequence, so whatever was gathered is returned,
        // which may be an empty string.
        return out;
    }

    // ------------------------------------------------------------ records

    void Calls() {
        std::fprintf(out_, "calls (%d records):\n", image_.CallCount());
        for (int32_t i = 0; i < image_.CallCount(); ++i) {
            const Record& r = image_.Call(i);
            std::string line = Format("  call%-6d ", i);
            switch (r.opcode) {
                case call_op::FirstArgument: line += "firstarg  " + RawOperand(r.aKind, r.aValue); break;
                case call_op::NextArgument: line += "nextarg   " + RawOperand(r.aKind, r.aValue); break;
                case call_op::EndSequence: line += "endseq"; break;
                case call_op::MethodCall:
                    line += Format("call      %s slot%d", MethodName(r.aValue, r.aKind).c_str(),
                                   r.aValue);
                    if (r.bKind != -1) line += Format(" element rec%d", r.bKind);
                    line += r.bValue ? ", arguments" : ", no arguments";
                    break;
                case call_op::Create: {
                    line += Format("create    plug-in %d class %d slot%d, %s, id %d", r.aKind, r.aValue, r.bKind,
                                   r.bValue ? "arguments" : "no arguments", r.extra);
                    // A Create record carries the plug-in position and class id itself, so the
                    // class is looked up from those fields and not through the slot's words as in
                    // SlotClass.
                    const PluginTables* p = plugins_ ? plugins_->AtPosition(r.aKind) : nullptr;
                    const TableEntry* c = p ? PluginFolder::ClassById(*p, r.aValue) : nullptr;
                    if (c) line += "  " + c->name + " of " + p->file;
                    break;
                }
                default:
                    line += Format("record %d: %d %d %d %d %d", r.opcode, r.aKind, r.aValue, r.bKind, r.bValue,
                                   r.extra);
            }
            std::fprintf(out_, "%s\n", line.c_str());
        }
    }

    // False once this line has written out its share of records.
    bool TakeRenderBudget() const {
        // Shared by RecordSource and CallSource, so records and call sequences draw on the same
        // allowance. Once it reaches 0, every further reference on the line is printed as its
        // index only.
        if (renderBudget_ <= 0) return false;
        --renderBudget_;
        return true;
    }

    std::string StatementSource(const Record& r) const {
        // Kept as a lambda so that the operand is rendered, and budget spent, only for statements
        // that show it.
        auto a = [&] { return Source(r.aKind, r.aValue, 0); };
        switch (r.opcode) {
            case op::Evaluate: return a();
            case op::Delete: return "delete " + a();
            case op::End: return "(end of the code)";
            case op::If: return "if " + a() + " {";
            case op::ElseIf: return "} elseif " + a() + " {";
            case op::Else: return "} else {";
            case op::EndIf: return "}";
            case op::LoopTest: return "looptest " + a();
            case op::Label: return a() + ":";
            case op::Gosub: return "gosub " + a();
            case op::Goto: return "goto " + a();
            case op::Return: return "return";
            case op::LoopStart: return "loop start";
            case op::LoopAgain: return "loop again";
            case op::LoopEnd: return "loop end";
            default: break;
        }
        // The index is recovered from the address, so `r` must be a reference into the image's own
        // code array; passing a copy would make the subtraction meaningless.
        if (player::IsOperator(r.opcode)) return RecordSource(int32_t(&r - image_.CodeRecords()), 0);
        // Statements not covered above take their keyword from the spelling table, and the operand
        // is left out when the table says the statement has no value. An empty result tells Code
        // to print no source column.
        if (const StatementSpelling* s = ValueStatementOfOpcode(r.opcode))
            return std::string(Spelling(s->keyword)) + (s->value == StatementSpelling::None ? "" : " " + a());
        return "";
    }

    void Code() {
        std::fprintf(out_, "code (%d records):\n", image_.CodeCount());
        for (int32_t i = 0; i < image_.CodeCount(); ++i) {
            const Record& r = image_.Code(i);
            const player::OpcodeInfo* info = player::FindOpcode(r.opcode);
            std::string name = info ? info->name : r.opcode == player::kDataRecord ? "data" : Format("op%d", r.opcode);
            std::string line = Format("  %6d %c %-13s %s, %s", i, r.marker ? '*' : ' ', name.c_str(),
                                      RawOperand(r.aKind, r.aValue).c_str(), RawOperand(r.bKind, r.bValue).c_str());
            if (r.extra) line += Format(", extra %d", r.extra);
            // Must be refilled before each rendering, otherwise one large expression would leave
            // the following lines with bare indexes.
            renderBudget_ = kMaxRenderedRecords;
            // Marked records are rendered as statements. Unmarked ones are parts of expressions,
            // and only operators among them get a source text; data records and the like stay raw.
            std::string source = r.marker ? StatementSource(r) : player::IsOperator(r.opcode) ? RecordSource(i, 0) : "";
            if (!source.empty()) {
                // Pads short lines so that the source column starts at the same place; longer
                // lines are left as they are and push it to the right.
                if (line.size() < 56) line.resize(56, ' ');
                line += "  | " + source;
            }
            std::fprintf(out_, "%s\n", line.c_str());
        }
    }

    ScriptImage& image_;
    const PluginFolder* plugins_;
    std::FILE* out_;
    // Mutable because the rendering methods are const but still have to count down.
    mutable int renderBudget_ = kMaxRenderedRecords;
};

}  // namespace

// On failure nothing is printed and `error`, which must not be null, receives the reason; on
// success it is left untouched. `plugins` may be null, in which case classes and methods appear as
// numbers.
bool DumpScript(const std::vector<uint8_t>& file, const PluginFolder* plugins, std::FILE* out, std::string* error) {
    std::unique_ptr<ScriptImage> image;
    if (player::ReadScriptImage(file.data(), file.size(), &image) != player::LoadStatus::Loaded) {
        *error = "not a script the player would load: shorter than its 28-byte header, or a section lies "
                 "outside the file";
        return false;
    }
    Dumper(*image, plugins, out).Run();
    return true;
}

}  // namespace rv::brontal
