// Lays out the demo game's script: a window with the frame rate in its
// caption, a log window listing dat/demo.csv, and a loop that logs clicks and
// random numbers (SPACE) until ENTER, the close box or 30 seconds end it.
// Every line it logs is also sent, so a headless run prints it.
//   demo_script <output Sorce.rvs> <plug-in file>...
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "csv/method_ids.h"
#include "default/method_ids.h"
#include "platform/text.h"
#include "tools/script_builder/script_builder.h"
#include "window/method_ids.h"

using rv::script::Int;
using rv::script::Operand;
using rv::script::ScriptBuilder;
namespace op = rv::player::op;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: demo_script <Sorce.rvs> <plug-in file>...\n");
        return 2;
    }
    // Plug-in positions follow the manager's order: descending byte order of
    // the file names, counted from 1.
    std::vector<std::string> plugins(argv + 2, argv + argc);
    std::sort(plugins.begin(), plugins.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(a.c_str(), b.c_str()) > 0;
    });
    auto position = [&](const char* file) {
        return int32_t(std::find(plugins.begin(), plugins.end(), file) - plugins.begin()) + 1;
    };
    const int32_t windowPlugin = position("Window.rvl"), defaultPlugin = position("Default.rvl"),
                  csvPlugin = position("CSV.rvl");

    ScriptBuilder s;
    const int32_t window = s.AddObjectSlot(), log = s.AddObjectSlot(), system = s.AddObjectSlot(),
                  csv = s.AddObjectSlot();
    auto text = [&](const char* utf8) { return s.Str(rv::platform::Utf8ToCp932(utf8)); };
    auto var = ScriptBuilder::Var;
    rv::script::Variable line = s.AddString(), frames = s.AddInteger();

    // Logs `line` to the log window and sends it.
    auto put = [&] {
        s.Do(s.MethodCall(log, rv::window::kPut, {var(line)}));
        s.Send(var(line));
    };

    s.Do(s.Create(window, windowPlugin, rv::window::kWindowClass, 1, {Int(640), Int(480)}));
    s.Do(s.MethodCall(window, rv::window::kSetWindowName, {text("Lumivane デモ")}));
    s.Do(s.MethodCall(window, rv::window::kShowFps, {Int(1)}));
    s.Do(s.Create(log, windowPlugin, rv::window::kListBoxClass, 2));
    s.Do(s.MethodCall(log, rv::window::kOpen));
    s.Do(s.Create(system, defaultPlugin, rv::default_plugin::kSystemClass, 3));
    s.Do(s.Create(csv, csvPlugin, rv::csv::kCsvLoaderClass, 4));

    // The CSV file after its heading line, fields 2 and 4 (a comma adds an
    // empty field).
    s.If(s.MethodCall(csv, rv::csv::kLoad, {s.Str("demo.csv")}));
    s.LoopStart();
    s.If(s.MethodCall(csv, rv::csv::kNext));
    s.Set(var(line), s.MethodCall(csv, rv::csv::kGet, {Int(2)}));
    s.Do(s.Expr(op::AddTo, var(line), s.Str(": ")));
    s.Do(s.Expr(op::AddTo, var(line), s.MethodCall(csv, rv::csv::kGet, {Int(4)})));
    put();
    s.LoopAgain();
    s.EndIf();
    s.LoopEnd();
    s.EndIf();

    s.Label("frame");
    s.If(s.MethodCall(window, rv::window::kLeftClick));
    s.Set(var(line), s.Str("click "));
    s.Do(s.Expr(op::AddTo, var(line), s.MethodCall(window, rv::window::kCursorX)));
    s.Do(s.Expr(op::AddTo, var(line), s.Str(",")));
    s.Do(s.Expr(op::AddTo, var(line), s.MethodCall(window, rv::window::kCursorY)));
    put();
    s.EndIf();
    s.If(s.MethodCall(window, rv::window::kGetKeyDown, {s.Str("SPACE")}));
    s.Set(var(line), s.Str("random "));
    s.Do(s.Expr(op::AddTo, var(line), s.MethodCall(system, rv::default_plugin::kRandom)));
    put();
    s.EndIf();
    s.If(s.MethodCall(window, rv::window::kGetKeyDown, {s.Str("ENTER")}));
    s.Goto("done");
    s.EndIf();
    s.Do(s.Expr(op::AddTo, var(frames), Int(1)));
    s.If(s.Expr(op::GreaterOrEqual, var(frames), Int(30 * 60)));
    s.Goto("done");
    s.EndIf();
    s.Wait(Int(1));
    s.Goto("frame");

    s.Label("done");
    s.Set(var(line), s.Str("bye"));
    put();
    s.End();
    return s.WriteFile(argv[1]) ? 0 : 1;
}
