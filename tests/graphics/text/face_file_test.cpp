// Font files read through a descriptor: a real face opens and renders its
// glyphs; what is no font fails to open, and nothing is left open or held
// (the sanitizer build checks for leaks).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/text/face_file.h"
#include "graphics/text/face_finder.h"

namespace rv::graphics::text {
namespace {

// Each test has a FreeType library of its own, made before it and released after it.
class FaceFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override { FT_Done_FreeType(library_); }
    // Counts the entries of /proc/self/fd, so it needs Linux. The iterator's own descriptor is in
    // every count and cancels out when two counts are compared.
    static int OpenDescriptors() {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
        return count;
    }
    FT_Library library_ = nullptr;
};

TEST_F(FaceFileTest, AFaceReadThroughItsFileRendersItsGlyphsAndClosesIt) {
    FaceFinder finder;
    std::optional<FaceFile> file = finder.Fallback(400);
    ASSERT_TRUE(file);
    // Taken after the finder has searched, so a descriptor it might keep is not blamed on the
    // face.
    const int before = OpenDescriptors();
    FT_Face face = nullptr;
    ASSERT_EQ(OpenFaceFile(library_, file->path, file->index, &face), 0) << file->path;
    EXPECT_EQ(OpenDescriptors(), before + 1);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
    for (char32_t c : U"あ漢字A") {
        // The loop runs over the literal's whole array, whose last element is the closing zero and
        // no character to render.
        if (!c) break;
        ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0) << uint32_t(c);
        EXPECT_GT(face->glyph->bitmap.width, 0u) << uint32_t(c);
    }
    FT_Done_Face(face);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FaceFileTest, WhatIsNoFontDoesNotOpen) {
    const std::string folder = testing::TempDir() + "/face_file_test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/empty.ttf").close();
    std::ofstream(folder + "/noise.ttf") << std::string(4096, '\x5a');
    // The length is given because the first byte is zero: without it the string would end at once
    // and this would be a second empty file.
    std::ofstream(folder + "/cut.ttf") << std::string("\x00\x01\x00\x00\x00\x10", 6);
    const int before = OpenDescriptors();
    // The empty name leaves the path at the folder itself, which exists but is no font.
    for (const std::string name : {"missing.ttf", "empty.ttf", "noise.ttf", "cut.ttf", ""}) {
        FT_Face face = nullptr;
        EXPECT_NE(OpenFaceFile(library_, folder + "/" + name, 0, &face), 0) << name;
        EXPECT_EQ(face, nullptr) << name;
    }
    EXPECT_EQ(OpenDescriptors(), before);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rv::graphics::text
