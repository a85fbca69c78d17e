#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace rv::platform {
namespace {

namespace fs = std::filesystem;

// Runs each case inside a fresh game folder used as the working folder.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("rv-paths-" + std::to_string(getpid()));
        fs::create_directories(root_ / "Img" / "Sub");
        std::ofstream(root_ / "Img" / "Sub" / "Face.png") << "x";
        std::ofstream(root_ / "readme.TXT") << "x";
        fs::current_path(root_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    fs::path old_, root_;
};

TEST_F(PathsTest, MatchesComponentsIgnoringCaseAndTurnsBackslashes) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"Img\\Sub\\Face.png", "Img/Sub/Face.png"},
        {"IMG\\sub\\FACE.PNG", "Img/Sub/Face.png"},
        {"img/SUB/face.png", "Img/Sub/Face.png"},
        {"README.txt", "readme.TXT"},
        {"Img\\new.sav", "Img/new.sav"},  // a new file keeps its written name
        {"Img\\Sub\\..\\Sub\\face.png", "Img/Sub/Face.png"},
        {".\\readme.txt", "readme.TXT"},
    };
    for (const Case& c : cases) {
        std::string path;
        ASSERT_TRUE(ResolveGamePath(c.name, &path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
}

TEST_F(PathsTest, RefusesNamesOutsideTheGameFolder) {
    for (const char* name : {"", "/etc/passwd", "\\etc\\passwd", "..\\x", "Img\\..\\..\\x", "C:\\x", "a/../../b", "."}) {
        std::string path = "unchanged";
        EXPECT_FALSE(ResolveGamePath(name, &path)) << name;
        EXPECT_EQ(path, "unchanged");
    }
}

TEST_F(PathsTest, ConvertsCp932NamesToUtf8) {
    std::ofstream(root_ / "画像.png") << "x";
    std::string path;
    // 画像 in CP932: 0x89 0xE6 0x91 0x9C
    ASSERT_TRUE(ResolveGamePath("\x89\xE6\x91\x9C.PNG", &path));
    EXPECT_EQ(path, "画像.png");
}

}  // namespace
}  // namespace rv::platform
