// Every input of the fuzz corpora that the repository keeps (fuzz/seeds/<target>:
// small valid files; fuzz/regressions/<target>: inputs that once broke a
// reader) goes through the same target code the fuzzers run. A crash, a
// sanitizer report or a broken invariant fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesOf(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusReplayTest : public testing::TestWithParam<const char*> {};

TEST_P(CorpusReplayTest, EveryKeptInputRunsClean) {
    const fuzz::Target* target = fuzz::FindTarget(GetParam());
    ASSERT_NE(target, nullptr);
    const fs::path root = RV_FUZZ_FOLDER;
    std::vector<fs::path> seeds = FilesOf(root / "seeds" / GetParam());
    // A replay of nothing would prove nothing.
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << GetParam();
    std::vector<fs::path> files = seeds;
    for (const fs::path& f : FilesOf(root / "regressions" / GetParam())) files.push_back(f);
    for (const fs::path& file : files) {
        // Named before it runs: a crash ends the program before any report.
        std::printf("replaying %s\n", fs::relative(file, root).c_str());
        std::fflush(stdout);
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzz::RunTarget(*target, data.data(), data.size());
    }
}

std::vector<const char*> TargetNames() {
    std::size_t count = 0;
    const fuzz::Target* targets = fuzz::Targets(&count);
    std::vector<const char*> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(targets[i].name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest, testing::ValuesIn(TargetNames()),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace rv
