// CSV.rvl loaded from the build's PlugIn folder, with a recording host, run
// inside a fresh game folder that is the working folder (resources are read
// from its dat folder) and whose message log the tests read.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/script_object.h"
#include "platform/library.h"
#include "tests/support/fake_host.h"
#include "tests/support/game_folder.h"
#include "tests/support/values.h"

namespace rv::test {

constexpr int32_t kCsvLoader = 100;
constexpr int32_t kLoad = 100, kNext = 101, kGet = 102, kSetLine = 103, kCheckEnd = 104, kWordCount = 105;

// Loaded once for the test program and never unloaded.
inline void* CsvLibrary() {
    static void* library = platform::LoadLibrary(RV_BIN_DIR "/PlugIn/CSV.rvl");
    return library;
}

inline void* CsvExport(int number) { return CsvLibrary() ? platform::FindExport(CsvLibrary(), number) : nullptr; }

template <class Host = FakeHost>
class CsvTestBase : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(CsvLibrary(), nullptr);
        old_ = std::filesystem::current_path();
        root_.MakeFolder("game/dat");
        std::filesystem::current_path(root_.PathOf("game"));
        setenv("RV_MESSAGE_LOG", root_.PathOf("messages.log").c_str(), 1);
        SetHost(&host_);
    }
    void TearDown() override {
        // Destroys every loader the way the player removes a frame task.
        while (!host_.tasks.empty()) host_.RemoveFrameTask(host_.tasks.front().object);
        SetHost(nullptr);
        unsetenv("RV_MESSAGE_LOG");
        std::filesystem::current_path(old_);
    }

    static void SetHost(HostServices* host) {
        if (auto setHost = reinterpret_cast<SetHostExport>(CsvExport(1))) setHost(host);
    }
    ScriptObject* Create(int32_t classId = kCsvLoader) {
        auto create = reinterpret_cast<CreateObjectExport>(CsvExport(4));
        Args args;
        return create ? create(classId, &args) : nullptr;
    }
    // A new loader with `bytes` loaded from dat/<name>; the result of Load.
    ScriptObject* Loaded(const std::string& bytes, int32_t* loadResult = nullptr,
                         const std::string& name = "test.csv") {
        folder_.Write("dat/" + name, bytes);
        ScriptObject* loader = Create();
        EXPECT_NE(loader, nullptr);
        int32_t r = Call(*loader, kLoad, {Str(name)}).integer;
        if (loadResult) *loadResult = r;
        return loader;
    }

    // The fields of the current line, read back through WordCount and Get.
    static std::vector<std::string> Fields(ScriptObject& loader) {
        std::vector<std::string> fields;
        int32_t count = IntOf(loader, kWordCount);
        for (int32_t i = 0; i < count; ++i) {
            Value v = Call(loader, kGet, {test::Int(i)});
            EXPECT_EQ(v.type, kString) << "field " << i;
            fields.push_back(v.type == kString ? v.text : "<not a string>");
        }
        return fields;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> lines;
        std::ifstream in(root_.PathOf("messages.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The game folder is game/ inside a temporary folder, so names can try
    // to climb out of it. Paths written through folder_ are relative to it.
    struct Folder {
        GameFolder& root;
        void Write(const std::string& relative, const std::string& bytes) { root.Write("game/" + relative, bytes); }
    };
    GameFolder root_;
    Folder folder_{root_};
    Host host_;
    std::filesystem::path old_;
};

using Texts = std::vector<std::string>;

}  // namespace rv::test
