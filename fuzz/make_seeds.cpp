// Writes the seed corpora: small valid files of every kind the targets read,
// into <fuzz folder>/seeds/<target>/, and the source target's dictionary
// (<fuzz folder>/source.dict: every keyword and punctuation of the language
// and the stand-in plug-in's names). All of it is committed; run this again
// when the formats, the language or the stand-in plug-in change.
//   fuzz_seeds <fuzz folder>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/stand_in_folder.h"
#include "fuzz/stand_in_plugin.h"
#include "fuzz/targets.h"
#include "player/opcodes.h"
#include "tests/graphics/picture_files.h"
#include "tests/sound/test_sounds.h"
#include "tools/brontal/compiler.h"
#include "tools/brontal/lexer.h"
#include "tools/brontal/parser.h"
#include "tools/gremble/pack_file.h"
#include "tools/script_builder/script_builder.h"

namespace {

namespace fs = std::filesystem;
namespace op = rv::player::op;
using rv::script::Int;
using rv::script::ScriptBuilder;

fs::path seeds;

void Save(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(seeds / target);
    std::ofstream(seeds / target / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void Save(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    Save(target, name, std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sources in the script language, with the stand-in plug-in's classes (UTF-8).
const std::map<std::string, std::string> kSources = {
    {"arithmetic.src",
     "int a = 7, b = -2, table[4] = {1, 2, 3};\n"
     "float f = 7.0, g;\n"
     "string s = \"abc\", t;\n"
     "const N = 4;\n"
     "g = f / 2; a = a / b + a % b * 3 - -a;\n"
     "t = s + a + \" \" + g; s += \"d\";\n"
     "if (s < \"abe\" && !(a == 3) || g >= 3.5) { send t; } elseif (a > 0) { send \"pos\"; } else { send \"neg\"; }\n"
     "table[a % N] = table[1] * 2; a++; b--; a *= 2; a /= 3; a %= 5; b -= 1;\n"
     "send \"\" + table[0] + table[1] + table[2] + table[3];\n"
     "end;\n"},
    {"loops.src",
     "int i, j, n;\n"
     "for (i = 0; i < 5; i++) { if (i % 2) { continue; } n += i; }\n"
     "while (j < 3) { j++; wait 1; }\n"
     "loop { n--; if (n < 0) { break; } }\n"
     "waitwhile (j == 1);\n"
     "gosub sub; goto \"last\";\n"
     "sub: send \"in sub \" + n; return;\n"
     "\"last\": frameperiod 100; wait 2; send \"done\"; endrun;\n"},
    {"objects.src",
     "STANDIN one, many[3];\n"
     "PLAIN plain;\n"
     "int i;\n"
     "create one(1, \"two\");\n"
     "create many;\n"
     "create plain;\n"
     "one.Keep(\"kept\");\n"
     "for (i = 0; i < 3; i++) { many[i].Keep(\"m\" + i); send many[i].Saved(); }\n"
     "send one.Count() + \" \" + one.Arg(1, \"x\");\n"
     "delete many[1];\n"
     "many[1].Saved();\n"
     "one.Wait(2);\n"
     "one.Jump(\"there\");\n"
     "send \"skipped\";\n"
     "\"there\": plain.Remove(); delete many; delete one; end;\n"},
    {"saves.src",
     "keep int volume = 80;\n"
     "keep string name = \"太郎\";\n"
     "float x = 1.5;\n"
     "block raw;\n"
     "STANDIN obj;\n"
     "create obj; obj.Keep(\"state\");\n"
     "savestate \"save01.dat\"; volume = 1; name = \"花子\";\n"
     "loadflagged \"save01.dat\"; loadvarblock \"save01.dat\"; loadobjects \"save01.dat\";\n"
     "savevars \"config.dat\"; loadvars \"config.dat\";\n"
     "raw = name; send name + \" \" + volume + \" \" + x;\n"
     "stop;\n"},
    {"errors.src",
     "int a = \"text\"; int a;\n"
     "UNKNOWN thing;\n"
     "STANDIN obj;\n"
     "obj.NoSuchMethod(1);\n"
     "goto nowhere; while (1) { here: }\n"
     "include \"Sorce.src\"\n"
     "x = (1 + ;\n"},
};

void SourceSeeds() {
    for (const auto& [name, text] : kSources) {
        Save("source", name, text);
        // What compiles is also a script seed.
        if (FILE* f = std::fopen("Sorce.src", "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        rv::brontal::Diagnostics d;
        rv::brontal::Program program;
        std::vector<uint8_t> image;
        bool ok = rv::brontal::ParseProgram("Sorce.src", &program, d);
        ok = rv::brontal::CompileProgram(program, rv::fuzz::StandInPluginFolder(), d, &image) && ok;
        if (ok) Save("script", fs::path(name).replace_extension(".rvs").string(), image);
        else if (name != "errors.src") d.Print(stderr);
    }
}

// Scripts laid out record by record: what a compiler would not write.
void BuiltScriptSeeds() {
    {
        ScriptBuilder s;  // string and block variables, an index past the array, self-made end
        rv::script::Variable t = s.AddString("x"), b = s.AddBlock(), arr = s.AddArray(rv::player::variable::String, 2);
        rv::script::Variable n = s.AddInteger(5);
        s.Set(ScriptBuilder::Var(b), s.Str("block"));
        s.Set(s.Element(arr, ScriptBuilder::Var(n)), ScriptBuilder::Var(t));
        s.LoopStart();
        s.AddTo(ScriptBuilder::Var(t), s.Str("yz"));
        s.LoopTest(s.Expr(op::Less, ScriptBuilder::Var(n), Int(3)));
        s.LoopAgain();
        s.LoopEnd();
        s.Send(ScriptBuilder::Var(t));
        s.EndRun();
        Save("script", "built-text.rvs", s.Build());
    }
    {
        ScriptBuilder s;  // objects used as values, a missing label, an unknown operator
        int32_t slot = s.AddObjectSlot();
        s.Do(s.Create(slot, 1, rv::fuzz::kStandInClass, 1));
        s.Send(ScriptBuilder::Object(slot));
        s.Do(s.Expr(199, Int(1), Int(2)));
        s.Return();
        s.Gosub("missing");
        Save("script", "built-errors.rvs", s.Build());
    }
    {
        ScriptBuilder s;  // the variable area last in the body
        s.SetVariablesLast(true);
        rv::script::Variable v = s.AddInteger(1);
        s.AddVariableWords(2);
        s.If(s.Expr(op::Equal, ScriptBuilder::Var(v), Int(1)));
        s.Wait(Int(0));
        s.Else();
        s.Stop();
        s.EndIf();
        Save("script", "built-last.rvs", s.Build());
    }
}

void PackSeeds() {
    const std::map<std::string, std::string> files = {
        {"dat/a.csv", "id,name\r\n1,sword\r\n"},
        {"dat/Img/pic.png", std::string(1024, 'p')},
        {"dat/Img/empty.bin", ""},
        {"dat/Layout/odd.txt", "odd"},
    };
    for (const auto& [path, bytes] : files) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::vector<rv::gremble::PackInput> inputs;
    std::vector<std::string> errors;
    std::string error;
    if (!rv::gremble::CollectInputs("dat", "", &inputs, &errors) || !rv::gremble::WritePack("a.rvp", inputs, &error)) {
        std::fprintf(stderr, "fuzz_seeds: the pack cannot be written: %s\n", error.c_str());
        return;
    }
    std::string pack = ReadFile("a.rvp");
    Save("pack", "packed.rvp", pack);
    std::string damaged = pack;  // a count far past the end, an entry past it
    damaged[36] = char(0xFF);
    damaged[40 + 32] = char(0xF0);
    Save("pack", "damaged.rvp", damaged);
    Save("pack", "empty.rvp", std::string(40, '\0'));
}

void CsvSeeds() {
    Save("csv", "crlf.csv", "id,name\r\n1,sword\r\n");
    Save("csv", "open-end.csv", "id,name\n1,sword");
    Save("csv", "tabs.csv", "a\tb\t\tc\n\n,,x,\r\n\r\r\n");
    // CP932: a trail byte equal to a comma's neighbours, and a line ending in a lead byte.
    Save("csv", "cp932.csv", "\x95\x5c,\x83\x41\x83\x43\n\x82\xa0,\x81\n\x81");
    Save("csv", "long.csv", std::string(300, 'f') + "," + std::string(10, 'g') + "\n");
}

void StateSeeds() {
    // The state target's own saves of its fixed script: a StateFile and a
    // raw variable block.
    const rv::fuzz::Target* state = rv::fuzz::FindTarget("state");
    rv::fuzz::RunTarget(*state, nullptr, 0);
    const fs::path folder = rv::fuzz::TargetFolder(*state);
    std::string saved = ReadFile(folder / "out.sav"), raw = ReadFile(folder / "out.raw");
    Save("state", "saved.sav", saved);
    Save("state", "raw.dat", raw);
    Save("state", "truncated.sav", saved.substr(0, saved.size() / 2));
    Save("state", "end-only.sav", std::string("\0\0\0\0\xFF\xFF\xFF\xFF", 8));
}

void SourceDictionary(const fs::path& file) {
    std::ofstream out(file);
    out << "# Tokens of the script language and the stand-in plug-in's names (written by fuzz_seeds).\n";
    auto entry = [&](const std::string& text) {
        out << '"';
        for (char c : text) out << (c == '"' || c == '\\' ? "\\" : "") << c;
        out << "\"\n";
    };
    for (int k = int(rv::brontal::Tok::LParen); k <= int(rv::brontal::Tok::KwFalse); ++k)
        entry(rv::brontal::Spelling(rv::brontal::Tok(k)));
    for (const rv::ClassRecord* c = rv::fuzz::StandInClasses(); c->name; ++c) entry(c->name);
    for (const rv::MethodRecord* m = rv::fuzz::StandInMethods(); m->name; ++m) entry(m->name);
}

// WAV and MIDI laid out byte by byte; the compressed formats encoded by sox
// (left out where sox is missing).
void SoundSeeds() {
    rv::test::Samples tone;
    for (int i = 0; i < 64; ++i) tone.insert(tone.end(), {int16_t(i * 500), int16_t(-i * 500)});
    Save("sound", "tone.wav", rv::test::WaveBytes(tone));
    Save("sound", "mono-8000.wav", rv::test::WaveBytes(rv::test::Samples(tone.begin(), tone.begin() + 32), 1, 8000));
    Save("sound", "claims-more.wav", rv::test::WaveBytes(tone, 2, rv::test::kRate, 1u << 30));
    Save("sound", "notes.mid", rv::test::MidiBytes({60, 64, 67}, 48));
    for (const char* name : {"tone.ogg", "tone.mp3", "tone.flac"}) {
        if (rv::test::SoxTone(name, 0.05)) Save("sound", name, ReadFile(name));
        else std::fprintf(stderr, "fuzz_seeds: sox cannot write %s; that seed is left out\n", name);
    }
}

// Layout files with every keyword, on the target's pictures a.png and cells.png.
void LayoutSeeds() {
    Save("layout", "menu.txt",
         "; a menu page and a nested one\r\n1\r\n#Frame 4\r\nImage a.png 0 10 20\r\nClick go\r\nRClick back\r\n"
         "Action cells.png 0 10 50 20 20\r\nOnMouse over\r\nText hi 0 0 0 100 20 16 FF0000\r\n"
         "PurText note 0 0 30 100 20 24\r\nOpenPage 2\r\n2\r\n#RECT 0 0 300 300\r\nClick second\r\n"
         "TList 3 0 100 100 10 16 FFFFFF FFFF00\r\nINS\r\n3\r\nClick hidden\r\n");
    Save("layout", "effects.txt",
         "1\n#Frame 0\nImage a.png 0 300 300\n&ActionColor 0 255 2\n&ActionAlpha 255 0 2\n"
         "Image cells.png 0 200 200\n&AlwaysAlpha 0 200 2\n&AlwaysRotation 4\nPurImg cells.png 1 0 0\n"
         "#All\nClick all\n#RECT 10 100 100 20\nOnMouse over\n");
    Save("layout", "pages.txt",
         "1\nClosePage 1\nOpenPage 1\nClick x\n7abc\nLockPage\nClick seven\nUnLockPage\n"
         "01\nOpenPage 7\nSetText x\nSetVal 1\n");
    Save("layout", "damaged.txt", std::string("1\nOpenPage 1\n\x81\x00\xFF,,,\nImage\nTList 99999999999 -9\n", 47));
}

// Settings texts of the novel box and picture, every key, in the reader's
// spellings (separators, comments, CP932, a key without a value).
void SettingsSeeds() {
    Save("settings", "box.ini",
         "# the text box\r\nNovelBackType 1\r\nNovelLeft = 40\r\nNovelTop,30\r\nNovelRight\t600\r\n"
         "NovelBottom 200\r\nNovelBackColor 0xCCFFFFFF\r\nNovelForeColor ff0000\r\nNovelFramColor 0X00FF00\r\n"
         "NovelFontSize 32\r\nNovelFontName \x82\x6c\x82\x72\r\nNovelStartLeft 0\r\nNovelStartTop 0\r\n"
         "NovelStartRight 640\r\nNovelStartBottom 480\r\n");
    Save("settings", "pictures.ini",
         "NovelBackType 2\nNovelBackImage a.png\nNovelForeImage b.png\nNovelWaitImage a.png\n"
         "ImageName a.png\nImageBack b.png\nImageAlpha 255\nImageDrawX 100\nImageDrawY -20\n"
         "ImageStartAlpha 0\nImageStartDrawX 0\nImageStartDrawY 0\n");
    Save("settings", "odd.ini", std::string("NovelLeft\n\n   \nImageName NULL\nNovelFontSize -7\rImageAlpha\x81\n\0NovelTop 5", 70));
}

// One small picture in each format the graphics plug-in reads, and two
// damaged ones.
void PictureSeeds() {
    auto gradient = [](int x, int y) { return 0x80000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40u; };
    Save("picture", "small.png", rv::test::MakePng(12, 10, gradient));
    Save("picture", "small.bmp", rv::test::MakeBmp(12, 10, gradient));
    Save("picture", "small.tga", rv::test::MakeTga(12, 10, gradient));
    Save("picture", "small.dds", rv::test::MakeDds(12, 10, gradient));
    Save("picture", "dxt1.dds", rv::test::MakeDxtDds(8, 8, "DXT1", gradient));
    Save("picture", "dxt5.dds", rv::test::MakeDxtDds(8, 8, "DXT5", gradient));
    std::vector<uint8_t> cut = rv::test::MakePng(12, 10, gradient);
    cut.resize(cut.size() / 2);
    Save("picture", "cut.png", cut);
    std::vector<uint8_t> tall = rv::test::MakeBmp(4, 4, gradient);
    tall[22] = 0xFF, tall[23] = 0x7F;  // a height of 32767 rows in 4 rows' data
    Save("picture", "tall.bmp", tall);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <fuzz folder>\n");
        return 2;
    }
    seeds = fs::absolute(argv[1]) / "seeds";
    fs::remove_all(seeds);
    SourceDictionary(fs::absolute(argv[1]) / "source.dict");
    rv::fuzz::PrepareTargets();
    StateSeeds();
    // The other seeds are made in a folder of their own.
    const fs::path work = rv::fuzz::TargetFolder({"seeds", nullptr});
    fs::create_directories(work);
    fs::current_path(work);
    SourceSeeds();
    BuiltScriptSeeds();
    PackSeeds();
    CsvSeeds();
    SoundSeeds();
    LayoutSeeds();
    SettingsSeeds();
    PictureSeeds();
    return 0;
}
