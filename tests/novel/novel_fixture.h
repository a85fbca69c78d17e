// The built QnNovel.rvl beside Window.rvl and Pixmoor.rvl, driven as the
// player drives them: objects made through the plug-ins' exports, methods
// called with argument lists (Call, IntOf), frames run as the main loop runs
// them and the back buffer read back. Settings texts go to dat/ini, pictures to dat/Img.
#pragma once

#include <string>

#include "platform/library.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {

class NovelPixelTest : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        novel_ = platform::LoadLibrary((BinDir() + "/PlugIn/QnNovel.rvl").c_str());
        ASSERT_NE(novel_, nullptr);
        auto setHost = reinterpret_cast<SetHostExport>(platform::FindExport(novel_, 1));
        ASSERT_NE(setHost, nullptr);
        setHost(&host_);
        host_.libraries.emplace_back("QnNovel.rvl", novel_);
    }

    // A window of 640 x 480 with the graphics object.
    void OpenScreen(int32_t width = 640, int32_t height = 480) {
        OpenWindow(width, height);
        ASSERT_NE(CreateGraphics(), nullptr);
    }
    ScriptObject* CreateNovel(int32_t classId) {
        ScriptObject* object = Create(novel_, classId, {});
        EXPECT_NE(object, nullptr);
        return object;
    }
    void WriteSettings(const std::string& name, const std::string& text) { folder_.Write("dat/ini/" + name, text); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    ::testing::AssertionResult PixelNear(int x, int y, uint32_t expected) {
        return Near(expected, PixelAt(BackBuffer(), x, y), Tolerance());
    }

    void* novel_ = nullptr;  // QnNovel.rvl
};

inline uint32_t Over(uint32_t colour, uint32_t alpha, uint32_t background = 0xFF000000u) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        out |= ((c * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace rv::test
