// An index of the label records of a script, built once when the machine takes
// an image. It answers what the linear label walk from the first code record
// answers: the first label (before the first end record) whose operand equals
// the jump's operand in kind and value, or else whose text equals the jump's
// text.
//
// Only labels named by constants can be indexed: a label whose operand is a
// record, a call, an object or a variable may change its text or act when it
// is evaluated, so such a script is left to the linear walk (Usable() false).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "player/script_image.h"

namespace rv::player {

class LabelIndex {
public:
    static constexpr int32_t kNone = INT32_MAX;

    // Indexes the labels among code records [0, end).
    void Build(const ScriptImage* image, int32_t end);
    bool Usable() const { return usable_; }

    // The first label with this operand, or kNone.
    int32_t FindByOperand(int32_t kind, int32_t value) const;
    // The first label with this text, or kNone.
    int32_t FindByText(std::string_view text) const;

    // True for operand kinds whose text is fixed and whose evaluation does
    // nothing else.
    static bool IsConstantKind(int32_t kind) { return kind < 4 || kind > 9; }
    // The text ToText gives for a constant operand (at most 255 bytes).
    static std::string ConstantText(const ScriptImage* image, int32_t kind, int32_t value);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    bool usable_ = false;
    std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> byText_;
    std::unordered_map<uint64_t, int32_t> byOperand_;
};

}  // namespace rv::player
