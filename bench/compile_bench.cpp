// The script compiler on generated novel-game sources: scenes of text,
// conditions, loops and method calls, each a subroutine the main part calls.
// A run is the whole compile: reading and parsing the sources, reading the
// plug-in tables (each library in a child process) and laying out the image.
//   compile_bench [--lines=N]   (with --lines, writes a source of about N
//                                lines to standard output and exits)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/brontal/compiler.h"
#include "tools/brontal/parser.h"
#include "tools/brontal/plugin_tables.h"

namespace {

namespace fs = std::filesystem;

// One scene: 20 lines.
void Scene(std::string& out, int n) {
    const std::string k = std::to_string(n);
    out += "scene" + k + ":\n";
    out += "    log.Push(\"第" + k + "場面: 太郎は言った。「おはよう、花子さん」\");\n";
    out += "    count += 1;\n";
    out += "    if (count % 3 == 0) {\n";
    out += "        flags[" + std::to_string(n % 10) + "] = 1;\n";
    out += "    } elseif (count > 100 && flags[2] == 1) {\n";
    out += "        name = \"花子\" + count;\n";
    out += "    } else {\n";
    out += "        speed = speed * 1.5 + 2;\n";
    out += "    }\n";
    out += "    for (i = 0; i < 3; i++) {\n";
    out += "        total += log.Size() * i - (i + 1) / 2;\n";
    out += "    }\n";
    out += "    while (n < 2) { n++; }\n";
    out += "    n = 0;\n";
    out += "    if (sys.strlen(name) > 10 || total < 0) { gosub helper; }\n";
    out += "    wait 1;\n";
    out += "    send \"scene \" + " + k + ";\n";
    out += "    return;\n";
    out += "\n";
}

// About `lines` lines: declarations, a main part that calls every scene,
// the scenes and a helper.
std::string Source(int lines) {
    const int scenes = std::max(1, lines / 21);
    std::string out;
    out += "// generated: " + std::to_string(scenes) + " scenes\n";
    out += "DataList log;\nSystem sys;\n";
    out += "int count;  int total;  int i;  int n;  int flags[10];\n";
    out += "float speed = 1.0;\nstring name = \"太郎\";\n\n";
    out += "create log(1000);\ncreate sys;\n";
    for (int s = 0; s < scenes; ++s) out += "gosub scene" + std::to_string(s) + ";\n";
    out += "end;\n\n";
    for (int s = 0; s < scenes; ++s) Scene(out, s);
    out += "helper:\n    total = 0;\n    return;\n";
    return out;
}

class Folder {
public:
    explicit Folder(int lines) {
        char name[] = "/tmp/rv-compile-bench-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        path_ = name;
        fs::create_directories(path_ + "/PlugIn");
        fs::create_symlink(std::string(RV_BIN_DIR) + "/PlugIn/Default.rvl", path_ + "/PlugIn/Default.rvl");
        std::ofstream(path_ + "/Sorce.src") << Source(lines);
    }
    ~Folder() { fs::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void Compile(benchmark::State& state) {
    Folder folder(int(state.range(0)));
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    std::size_t bytes = 0;
    for (auto _ : state) {
        rv::brontal::Diagnostics d;
        rv::brontal::Program program;
        rv::brontal::PluginFolder plugins;
        std::vector<uint8_t> image;
        bool ok = rv::brontal::ReadPluginFolder("PlugIn", &plugins, d) &&
                  rv::brontal::ParseProgram("Sorce.src", &program, d) &&
                  rv::brontal::CompileProgram(program, plugins, d, &image);
        if (!ok) {
            d.Print(stderr);
            state.SkipWithError("the generated source does not compile");
            break;
        }
        bytes = image.size();
    }
    fs::current_path(previous);
    state.counters["image_bytes"] = double(bytes);
}

// 2,000 lines stands for the demo game's sources; 100,000 is the large case.
BENCHMARK(Compile)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--lines=", 8) == 0) {
            std::fputs(Source(std::atoi(argv[i] + 8)).c_str(), stdout);
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
