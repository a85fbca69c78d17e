// Makes the demo game's data when the game is built:
//   demo_assets <data sources> <output folder>
// The output is the game's dat/ tree: the generated pictures (Img), sounds
// (Wav) and opening movie (SWF), and the text files of <data sources>
// (layout pages, settings texts, CSV files), turned from UTF-8 into the
// engine's CP932.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "demo/assets/opening_movie.h"
#include "demo/assets/pictures.h"
#include "demo/assets/sounds.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

bool ConvertTexts(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), from);
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream utf8;
        utf8 << in.rdbuf();
        std::string cp932;
        if (!rv::platform::TryUtf8ToCp932(utf8.str(), &cp932)) {
            std::fprintf(stderr, "demo_assets: %s holds a character CP932 does not have\n",
                         entry.path().string().c_str());
            return false;
        }
        fs::create_directories((to / relative).parent_path());
        std::ofstream out(to / relative, std::ios::binary | std::ios::trunc);
        out << cp932;
        if (!out) {
            std::fprintf(stderr, "demo_assets: cannot write %s\n", (to / relative).string().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demo_assets <data sources> <output folder>\n");
        return 2;
    }
    const fs::path sources = argv[1], output = argv[2];
    std::error_code error;
    for (const char* folder : {"Img", "Wav", "SWF"}) fs::create_directories(output / folder, error);
    if (error) {
        std::fprintf(stderr, "demo_assets: cannot make %s: %s\n", output.string().c_str(), error.message().c_str());
        return 1;
    }
    if (!ConvertTexts(sources, output)) return 1;
    if (!rv::demo::WritePictures((output / "Img").string())) return 1;
    if (!rv::demo::WriteSounds((output / "Wav").string())) return 1;
    if (!rv::demo::WriteOpeningMovie((output / "SWF" / "opening.mp4").string())) return 1;
    return 0;
}
