// The virtual machine's statement loop on three kinds of script: integer
// arithmetic, string building and jumps. Each reports the time of one loop
// turn (per_turn) besides the time of the whole run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "player/machine.h"
#include "player/opcodes.h"
#include "player/script_image.h"
#include "tools/script_builder/script_builder.h"

namespace {

using rv::Value;
using namespace rv::player;
using rv::script::Int;
using rv::script::Operand;
using rv::script::ScriptBuilder;
using rv::script::Variable;

class NullHost : public MachineHost {
public:
    void RunCallSequence(int32_t, Value*) override {}
    void DeleteObjects(int32_t, int32_t) override {}
    void SetFramePeriod(int32_t) override {}
    void RunStateStatement(int32_t, const char*) override {}
};

// while (condition) { body } built from the loop statements.
template <typename Body>
void While(ScriptBuilder& b, Operand condition, Body body) {
    b.LoopStart();
    b.If(condition);
    body();
    b.LoopAgain();
    b.EndIf();
    b.LoopEnd();
}

// A machine with a compiled script attached, ready to run.
struct LoadedScript {
    explicit LoadedScript(const std::vector<uint8_t>& file) {
        ReadScriptImage(file.data(), file.size(), &image);
        machine.Attach(image.get());
        machineState.quit = false;
    }
    std::unique_ptr<ScriptImage> image;
    MachineState machineState;
    NullHost host;
    Machine machine{machineState, host};
};

// Runs the script to its end as the main loop's slice does, with a callback
// that takes every String sent.
void RunScript(benchmark::State& state, const std::vector<uint8_t>& file, int64_t turns) {
    std::size_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadedScript script(file);
        MachineState& machineState = script.machineState;
        Machine& machine = script.machine;
        state.ResumeTiming();
        while (machineState.waitCount == 0) {
            machine.Step();
            if (machineState.quit) break;
            if (machineState.result.type == rv::kString) {
                sent += machineState.result.text[0] != 0;
                machineState.result = Value::Integer(0);
            }
        }
        if (!machineState.quit) state.SkipWithError("the script did not end");
    }
    benchmark::DoNotOptimize(sent);
    state.SetItemsProcessed(state.iterations() * turns);
    // Seconds per turn, printed with an SI prefix ("21.5n" is 21.5 ns).
    state.counters["per_turn"] = benchmark::Counter(
        double(turns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A turn: compare, add-to, add-to.
void BM_IntegerLoop(benchmark::State& state) {
    const int32_t turns = int32_t(state.range(0));
    ScriptBuilder b;
    Variable i = b.AddInteger(), sum = b.AddInteger();
    While(b, b.Expr(op::Less, i.operand(), Int(turns)), [&] {
        b.AddTo(i.operand(), Int(1));
        b.AddTo(sum.operand(), i.operand());
    });
    b.Send(b.Expr(op::Add, b.Str(""), sum.operand()));
    b.End();
    RunScript(state, b.Build(), turns);
}
BENCHMARK(BM_IntegerLoop)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// A turn: the loop's compare, a string assignment, appending the counter,
// comparing the string with a constant, and the counter's add-to.
void BM_StringLoop(benchmark::State& state) {
    const int32_t turns = int32_t(state.range(0));
    ScriptBuilder b;
    Variable i = b.AddInteger(), s = b.AddString(), hits = b.AddInteger();
    While(b, b.Expr(op::Less, i.operand(), Int(turns)), [&] {
        b.Set(s.operand(), b.Str("item number "));
        b.AddTo(s.operand(), i.operand());
        b.If(b.Expr(op::Equal, s.operand(), b.Str("item number 4321")));
        b.AddTo(hits.operand(), Int(1));
        b.EndIf();
        b.AddTo(i.operand(), Int(1));
    });
    b.Send(b.Expr(op::Add, s.operand(), hits.operand()));
    b.End();
    RunScript(state, b.Build(), turns);
}
BENCHMARK(BM_StringLoop)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A turn: a gosub to one of many labels and a goto back, with the targets
// far from the start of the code. range(1) = 1 adds a label named by a
// variable, which leaves every search to the linear walk.
void BM_JumpLoop(benchmark::State& state) {
    const int32_t turns = int32_t(state.range(0));
    const bool linear = state.range(1) != 0;
    ScriptBuilder b;
    Variable i = b.AddInteger(), never = b.AddString("\x01no label has this name");
    b.Goto("start");
    for (int k = 0; k < 200; ++k) {
        b.Label("filler " + std::to_string(k));
        b.Return();
    }
    if (linear) b.Statement(op::Label, never.operand());
    b.Label("start");
    While(b, b.Expr(op::Less, i.operand(), Int(turns)), [&] {
        b.Gosub("sub");
        b.Goto("back");
        b.Label("skipped");
        b.Label("back");
        b.AddTo(i.operand(), Int(1));
    });
    b.Goto("end");
    b.Label("sub");
    b.Return();
    b.Label("end");
    b.End();
    RunScript(state, b.Build(), turns);
}
BENCHMARK(BM_JumpLoop)->Args({1'000'000, 0})->Args({100'000, 1})->Unit(benchmark::kMillisecond);

// One statement of a damaged or hostile script: records that refer to each
// other so that the expression is a tree far deeper than any budget, where
// every node turns a float into text or a text into a float (the dearest
// evaluations). The statement ends at the evaluation budget; its time is
// what such a script can take from one frame.
void BM_HostileStatement(benchmark::State& state) {
    ScriptBuilder b;
    const int32_t product = b.CodeCount();
    b.Expr(op::Multiply, Operand{operand::Record, product + 1}, Operand{operand::Record, product + 1});
    b.Expr(op::Add, b.Str("1.8e19 "), Operand{operand::Record, product});
    b.Do(Operand{operand::Record, product});
    b.End();
    LoadedScript script(b.Build());
    for (auto _ : state) {
        script.machine.SetPosition(0);
        script.machine.Step();
    }
}
BENCHMARK(BM_HostileStatement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
