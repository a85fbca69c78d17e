// The device layer on its own, on a real SDL renderer: passes equal to the one
// on screen are neither drawn nor presented, changed ones are, and a texture
// that changes while the recorded pass reads it does not change what the
// pass shows. Where nobody sees the window, only the passes something reads
// are drawn, and the back buffer reads as if every pass had been. Triangles
// that make up a rectangle fill it once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/graphics/device_fixture.h"

namespace rv::graphics {
namespace {

using test::Near;

class DeviceTest : public DeviceFixture {
protected:
    void SetUp() override {
        OpenDevice(64, 32);
        if (HasFatalFailure()) return;
        backBuffer_ = device_->CreateTexture(64, 32, TextureKind::Target);
        picture_ = device_->CreateTexture(4, 4, TextureKind::Static);
        ASSERT_TRUE(backBuffer_ && picture_);
        Paint(picture_, 0xFFFF0000u);
    }
    void TearDown() override {
        if (device_)
            for (Texture* t : {backBuffer_, picture_}) device_->DestroyTexture(t);
        CloseDevice();
    }

    void Paint(Texture* texture, uint32_t colour) {
        std::vector<uint32_t> texels(std::size_t(texture->width) * texture->height, colour);
        ASSERT_TRUE(device_->Upload(texture, texels.data(), texture->width * 4));
    }
    // One pass: cleared to black, `texture` drawn 1:1 at (x, 0) in pixels.
    bool Pass(Texture* texture, float x) {
        device_->BeginFrame(backBuffer_);
        device_->Clear(kClearTarget, 0, 1.0f, 0);
        sprite_->Begin(0);
        const Vector3 at{x, 0, 0};
        sprite_->Draw(texture, nullptr, nullptr, &at, 0xFFFFFFFFu);
        sprite_->End();
        return device_->EndFrame();
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> pixels(64 * 32);
        EXPECT_TRUE(device_->ReadTarget(backBuffer_, pixels.data(), 64 * 4));
        return pixels;
    }

    Texture* backBuffer_ = nullptr;
    Texture* picture_ = nullptr;
};

TEST_P(DeviceTest, AnEqualPassIsSkippedAndAChangedOneDrawn) {
    EXPECT_TRUE(Pass(picture_, 10));
    const std::vector<uint32_t> first = Pixels();
    EXPECT_TRUE(Near(0xFFFF0000u, first[10], GetParam().tolerance));
    EXPECT_FALSE(Pass(picture_, 10));
    EXPECT_FALSE(Pass(picture_, 10));
    EXPECT_EQ(Pixels(), first);
    EXPECT_EQ(device_->Stats().passesDrawn, 1u);
    EXPECT_EQ(device_->Stats().passesSkipped, 2u);
    EXPECT_EQ(device_->Stats().presents, 1u);

    // One sprite moved by a pixel.
    EXPECT_TRUE(Pass(picture_, 11));
    const std::vector<uint32_t> moved = Pixels();
    EXPECT_TRUE(Near(0xFF000000u, moved[10], 0));
    EXPECT_TRUE(Near(0xFFFF0000u, moved[14], GetParam().tolerance));
    // New texels in the same texture.
    Paint(picture_, 0xFF00FF00u);
    EXPECT_TRUE(Pass(picture_, 11));
    EXPECT_TRUE(Near(0xFF00FF00u, Pixels()[11], GetParam().tolerance));
    // A window that must be drawn again.
    device_->InvalidateScreen();
    EXPECT_TRUE(Pass(picture_, 11));
    EXPECT_EQ(device_->Stats().presents, 4u);
}

TEST_P(DeviceTest, ATextureChangedDuringThePassKeepsWhatThePassSaw) {
    Texture* target = device_->CreateTexture(4, 4, TextureKind::Target);
    ASSERT_NE(target, nullptr);
    device_->FillTarget(target, 0xFF0000FFu);
    device_->BeginFrame(backBuffer_);
    device_->Clear(kClearTarget, 0, 1.0f, 0);
    sprite_->Begin(0);
    const Vector3 left{0, 0, 0}, right{20, 0, 0};
    sprite_->Draw(target, nullptr, nullptr, &left, 0xFFFFFFFFu);
    sprite_->Flush();
    device_->FillTarget(target, 0xFFFFFF00u);  // after the first draw was recorded
    sprite_->Draw(target, nullptr, nullptr, &right, 0xFFFFFFFFu);
    sprite_->End();
    EXPECT_TRUE(device_->EndFrame());
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_TRUE(Near(0xFF0000FFu, pixels[1], GetParam().tolerance));
    EXPECT_TRUE(Near(0xFFFFFF00u, pixels[21], GetParam().tolerance));
    device_->DestroyTexture(target);
}

TEST_P(DeviceTest, WhenNobodyLooksOnlyThePassesReadAreDrawn) {
    device_->DrawOnlyWhenRead();
    for (float x : {10.0f, 11.0f, 12.0f}) EXPECT_FALSE(Pass(picture_, x));
    EXPECT_EQ(device_->Stats().passesDrawn, 0u);
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_TRUE(Near(0xFF000000u, pixels[11], 0));
    EXPECT_TRUE(Near(0xFFFF0000u, pixels[12], GetParam().tolerance));
    EXPECT_EQ(device_->Stats().passesDrawn, 1u);
    EXPECT_EQ(device_->Stats().passesDropped, 2u);
    EXPECT_EQ(device_->Stats().presents, 0u);

    // A texture the waiting pass reads changes: the pass is drawn first, with
    // what it saw.
    EXPECT_FALSE(Pass(picture_, 20));
    Paint(picture_, 0xFF00FF00u);
    EXPECT_TRUE(Near(0xFFFF0000u, Pixels()[20], GetParam().tolerance));
    // So is one waiting when the window must be drawn again.
    EXPECT_FALSE(Pass(picture_, 25));
    device_->InvalidateScreen();
    EXPECT_TRUE(Near(0xFF00FF00u, Pixels()[25], GetParam().tolerance));

    // A pass that does not paint over the whole back buffer draws over the
    // one that waited.
    EXPECT_FALSE(Pass(picture_, 30));
    device_->BeginFrame(backBuffer_);
    sprite_->Begin(0);
    const Vector3 at{40, 0, 0};
    sprite_->Draw(picture_, nullptr, nullptr, &at, 0xFFFFFFFFu);
    sprite_->End();
    EXPECT_FALSE(device_->EndFrame());
    pixels = Pixels();
    EXPECT_TRUE(Near(0xFF00FF00u, pixels[30], GetParam().tolerance));
    EXPECT_TRUE(Near(0xFF00FF00u, pixels[40], GetParam().tolerance));
    EXPECT_TRUE(Near(0xFF000000u, pixels[20], 0));
    EXPECT_EQ(device_->Stats().presents, 0u);
}

TEST_P(DeviceTest, GeometryBehindTheEyeIsClippedAway) {
    // A perspective camera at the origin looking along +z. The first triangle
    // lies in front (upper half of the screen). The second reaches behind the
    // eye: cut at the near plane, what is left projects below the screen; a
    // plain divide by w would fold its far corner onto the lower half.
    device_->BeginFrame(backBuffer_);
    device_->Clear(kClearTarget, 0, 1.0f, 0);
    const Matrix projection = MatrixPerspectiveFovLH(1.5707964f, 2.0f, 0.1f, 100.0f);
    device_->SetTransform(TransformKind::Projection, &projection);
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const Vertex front[3] = {{-1, 0, 1, 0xFFFFFFFFu}, {1, 0, 1, 0xFFFFFFFFu}, {0, 1, 1, 0xFFFFFFFFu}};
    const Vertex through[3] = {{-1, -1, 1, 0xFFFFFFFFu}, {1, -1, 1, 0xFFFFFFFFu}, {0, 1, -5, 0xFFFFFFFFu}};
    device_->SetVertexFormat(kFvfXyz | kFvfDiffuse);
    EXPECT_TRUE(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, front, sizeof(Vertex)));
    EXPECT_TRUE(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, through, sizeof(Vertex)));
    EXPECT_TRUE(device_->EndFrame());
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_TRUE(Near(0xFFFFFFFFu, pixels[10 * 64 + 32], 0));
    EXPECT_TRUE(Near(0xFF000000u, pixels[25 * 64 + 32], 0));
}

// Two triangles that make up a rectangle fill it once, whichever diagonal they
// share; two that leave the same corner out are no rectangle.
TEST_P(DeviceTest, TrianglesOfARectangleFillItOnceAndOthersOnlyThemselves) {
    BackendTexture* target = backend_->CreateTexture(16, 16, TextureKind::Target);
    ASSERT_NE(target, nullptr);
    const auto corner = [](float x, float y) { return ScreenVertex{x, y, 255, 0, 0, 128, 0, 0}; };
    const ScreenVertex quad[4] = {corner(2, 2), corner(2, 8), corner(10, 8), corner(10, 2)};
    struct Case {
        int32_t indices[6];
        bool wholeRectangle;
    };
    for (const Case& c : {Case{{0, 1, 2, 0, 2, 3}, true}, Case{{1, 2, 3, 3, 0, 1}, true},
                          Case{{0, 1, 2, 2, 1, 0}, false}}) {
        ASSERT_TRUE(backend_->Fill(target, {0, 0, 16, 16}, 0xFF0000FFu));
        ASSERT_TRUE(backend_->Draw(target, nullptr, {BlendMode::Alpha}, {0, 0, 16, 16}, quad, 4, c.indices, 6));
        std::vector<uint32_t> pixels(16 * 16);
        ASSERT_TRUE(backend_->Read(target, {0, 0, 16, 16}, pixels.data(), 16 * 4));
        const uint32_t inside = pixels[3 * 16 + 3];
        EXPECT_NE(inside, 0xFF0000FFu);
        // Top right: inside the rectangle, outside the first case's half.
        EXPECT_EQ(pixels[2 * 16 + 9] == inside, c.wholeRectangle) << c.indices[0];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool in = x >= 2 && x < 10 && y >= 2 && y < 8;
                if (!in) EXPECT_EQ(pixels[y * 16 + x], 0xFF0000FFu) << x << ", " << y;
                else if (c.wholeRectangle) EXPECT_EQ(pixels[y * 16 + x], inside) << x << ", " << y;
            }
    }
    backend_->DestroyTexture(target);
}

INSTANTIATE_TEST_SUITE_P(Renderers, DeviceTest, ::testing::ValuesIn(test::kRenderers), test::RendererName);

}  // namespace
}  // namespace rv::graphics
