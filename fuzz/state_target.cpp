// A state file read into a fixed script by all four readers (the raw variable
// block, the flagged variables, the variable block, the object states); the
// script then runs over the values they restored, reading every variable and
// array element and every object's data, and saves again. What it saved must
// read back unchanged: the variable area and every object's data stay as
// they were when the file is loaded again.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/stand_in_player.h"
#include "fuzz/stand_in_plugin.h"
#include "fuzz/targets.h"
#include "player/opcodes.h"
#include "player/state_files.h"
#include "tools/script_builder/script_builder.h"

namespace rv::fuzz {

namespace {

namespace op = player::op;
using script::Operand;
using script::ScriptBuilder;

constexpr int32_t kSlots = 3;
constexpr int32_t kSlotWords = int32_t(player::ScriptImage::kObjectSlotWords);

std::vector<uint8_t> BuildScript() {
    ScriptBuilder s;
    int32_t slots[kSlots];
    for (int32_t& slot : slots) slot = s.AddObjectSlot();
    std::vector<script::Variable> vars = {
        s.AddInteger(1, 1), s.AddFloat(2.5f), s.AddString("three", 1), s.AddBlock(nullptr, 1),
        s.AddArray(player::variable::Integer, 3, 1), s.AddArray(player::variable::String, 2),
    };
    script::Variable out = s.AddString();
    // As the compiler lays it out: the raw block covers the whole area.
    s.SetMinimumVariableOffset(4 * s.ComputeLayout().variableWords);

    const int32_t classes[kSlots] = {kStandInClass, kStandInClass, kPlainClass};
    const char* kept[kSlots] = {"one", "", "three"};
    for (int32_t k = 0; k < kSlots; ++k) {
        s.Do(s.Create(slots[k], 1, classes[k], k + 1));
        s.Do(s.MethodCall(slots[k], 1, {s.Str(kept[k])}));
    }
    for (int16_t reader : {op::LoadVariables, op::LoadFlaggedVariables, op::LoadObjectStates, op::LoadVariableBlock})
        s.Statement(reader, s.Str("s.sav"));

    // Every variable as a value, as an assignment's target and as an index
    // (whatever type and value the file gave it).
    for (const script::Variable& v : vars) {
        Operand value = ScriptBuilder::Var(v);
        if (v.count > 1) value = s.Element(v, ScriptBuilder::Var(vars[0]));
        s.Set(ScriptBuilder::Var(out), value);
        s.AddTo(ScriptBuilder::Var(out), value);
        s.Send(ScriptBuilder::Var(out));
        s.AddTo(value, s.Str("x"));
    }
    for (int32_t slot : slots) s.Send(s.MethodCall(slot, 2));
    s.Statement(op::SaveState, s.Str("out.sav"));
    s.Statement(op::SaveVariables, s.Str("out.raw"));
    return s.Build();
}

// The data every live object would save.
std::vector<std::vector<uint8_t>> SaveData(StandInPlayer& player) {
    std::vector<std::vector<uint8_t>> all;
    for (int32_t slot = 0; slot < kSlots * kSlotWords; slot += kSlotWords) {
        std::vector<uint8_t>& data = all.emplace_back();
        ScriptObject* object = player.Objects().ObjectAt(slot);
        void* bytes = nullptr;
        int32_t size = 0;
        if (object) object->GetSaveData(&bytes, &size);
        if (bytes && size > 0) data.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    }
    return all;
}

}  // namespace

void RunState(const uint8_t* data, std::size_t size) {
    static const std::vector<uint8_t> script = BuildScript();
    WriteInput("s.sav", data, size);
    std::remove("out.sav");
    std::remove("out.raw");

    StandInPlayer player(true);
    Require(player.Load(script.data(), script.size()), "the fixed script does not load");
    player.Run(10, 1000);
    FILE* saved = std::fopen("out.sav", "rb");
    Require(saved != nullptr, "the fixed script saved nothing");
    std::fclose(saved);

    player::ScriptImage& image = player.Image();
    const std::vector<uint8_t> area(image.VariableArea(), image.VariableArea() + image.VariableAreaSize());
    const std::vector<std::vector<uint8_t>> objects = SaveData(player);
    for (int16_t reader : {op::LoadVariableBlock, op::LoadFlaggedVariables, op::LoadObjectStates}) {
        player::RunStateFileStatement(reader, "out.sav", image, player.Objects());
        Require(std::memcmp(image.VariableArea(), area.data(), area.size()) == 0,
                "a state file read back changed the variables");
        Require(SaveData(player) == objects, "a state file read back changed an object's data");
    }
    player::RunStateFileStatement(op::LoadVariables, "out.raw", image, player.Objects());
    Require(std::memcmp(image.VariableArea(), area.data(), area.size()) == 0,
            "the raw variable block read back changed the variables");
}

}  // namespace rv::fuzz
