#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/text.h"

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

// Two names that differ only in bytes that are no CP932 name two files.
TEST_F(PathsTest, InvalidCp932BytesStayDistinguishable) {
    std::string a, b;
    ASSERT_TRUE(ResolveGamePath("save\xFF.dat", &a));
    ASSERT_TRUE(ResolveGamePath("save\xFE.dat", &b));
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find('?'), std::string::npos);
    // A lead byte with a wrong second byte, and the same text with '?'.
    std::string c, d;
    ASSERT_TRUE(ResolveGamePath("x\x81\x20y", &c));
    ASSERT_TRUE(ResolveGamePath("x? y", &d));
    EXPECT_NE(c, d);
    // Valid CP932 still becomes plain UTF-8.
    EXPECT_EQ(Cp932ToFileName("\x89\xE6\x91\x9C"), "画像");
}

// Links that stay inside the game folder work; links (of files or folders,
// relative or absolute) that lead out of it, or nowhere, are refused. The
// program's own files may lead anywhere.
TEST_F(PathsTest, SymbolicLinksMustStayInsideTheGameFolder) {
    fs::path outside = root_.string() + "-outside";
    fs::create_directories(outside / "Data");
    std::ofstream(outside / "secret.txt") << "x";
    fs::create_symlink("Img/Sub/Face.png", root_ / "relative.png");
    fs::create_symlink(root_ / "Img" / "Sub", root_ / "absolute");
    fs::create_symlink(outside / "secret.txt", root_ / "secret.txt");
    fs::create_symlink(outside / "Data", root_ / "Data");
    fs::create_symlink("../../" + outside.filename().string() + "/secret.txt", root_ / "Img" / "up.txt");
    fs::create_symlink("missing/target", root_ / "dangling");
    struct Case {
        const char* name;
        bool inside;
    } cases[] = {
        {"relative.png", true}, {"ABSOLUTE\\face.png", true}, {"secret.txt", false}, {"data\\new.sav", false},
        {"Data", false},        {"img\\UP.txt", false},       {"dangling", false},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(ResolveGamePath(c.name, &path), c.inside) << c.name;
        EXPECT_TRUE(ResolveProgramPath(c.name, &path)) << c.name;
    }
    fs::remove_all(outside);
}

TEST_F(PathsTest, TellsTheProgramsOwnFiles) {
    fs::create_directories(root_ / "PlugIn");
    fs::create_symlink("PlugIn", root_ / "plugs");
    struct Case {
        const char* name;
        bool own;
    } cases[] = {
        {"Tavoro.rvl", true},       {"tavoro.RVL", true},       {"Hubrel.rvl", true}, {"libplatform.so", true},
        {"Sorce.rvs", true},        {"RUN", true},              {"RunDev", true},     {"RunHeadless", true},
        {"PlugIn\\Window.rvl", true}, {"plugin\\any.dat", true}, {"plugs\\x.rvl", true},
        {"save.dat", false},        {"Img\\Tavoro.rvl", false}, {"Runner", false},    {"Sorce.rvs.bak", false},
    };
    for (const Case& c : cases) {
        std::string path;
        ASSERT_TRUE(ResolveGamePath(c.name, &path)) << c.name;
        EXPECT_EQ(IsProgramFile(path), c.own) << c.name;
    }
}

// A name found only by its case comes from the folder's cached listing; a
// file the engine writes, or one that appears later, is found all the same.
TEST_F(PathsTest, CachedListingsFollowChangesOfTheFolder) {
    // Listings are kept only for folders that did not change lately.
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& p : {root_, root_ / "Img", root_ / "Img" / "Sub"}) fs::last_write_time(p, old);
    std::string path;
    ASSERT_TRUE(ResolveGamePath("IMG\\SUB\\FACE.PNG", &path));
    EXPECT_EQ(path, "Img/Sub/Face.png");
    {
        ReplacingFileWriter w("Img/Sub/Saved.DAT");
        w.Write("x", 1);
        ASSERT_TRUE(w.Commit());
    }
    ASSERT_TRUE(ResolveGamePath("img\\sub\\saved.dat", &path));
    EXPECT_EQ(path, "Img/Sub/Saved.DAT");
    std::ofstream(root_ / "Img" / "Sub" / "Later.TXT") << "x";
    ASSERT_TRUE(ResolveGamePath("img\\sub\\later.txt", &path));
    EXPECT_EQ(path, "Img/Sub/Later.TXT");
}

}  // namespace
}  // namespace rv::platform
