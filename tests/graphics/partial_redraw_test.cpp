// A pass that differs from the one on screen in a few places is drawn again
// only there: after every frame of a changing scene the back buffer and the
// window hold what a whole redraw of that frame gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw_context.h"
#include "graphics/fonts/font_entry.h"
#include "graphics/text/text_engine.h"
#include "platform/text.h"
#include "tests/graphics/device_fixture.h"

namespace rv::graphics {
namespace {

constexpr int kWidth = 240, kHeight = 160;

class PartialRedrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        OpenDevice(kWidth, kHeight);
        if (HasFatalFailure()) return;
        context_.device = device_.get();
        context_.sprite = sprite_.get();
        backBuffer_ = device_->CreateTexture(kWidth, kHeight, TextureKind::Target);
        ASSERT_NE(backBuffer_, nullptr);
        // A background with detail everywhere, so that a pixel drawn from
        // the wrong place shows.
        background_ = Picture(kWidth, kHeight, [](int x, int y) {
            return 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 11) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        });
        const auto spot = [](int x, int y) {
            const int dx = x - 6, dy = y - 6;
            return dx * dx + dy * dy < 30 ? 0xFFFFE040u - uint32_t(x * 0x100) : uint32_t(0x4000A0FFu);
        };
        spot_ = Picture(12, 12, spot);
        // Its own texture, so that its draw is a command of its own.
        still_ = Picture(12, 12, spot);
        glyphTarget_ = device_->CreateTexture(16, 16, TextureKind::Target);
        ASSERT_NE(glyphTarget_, nullptr);
        font_ = std::make_unique<FontEntry>(context_, engine_);
        font_->CreateFontFace(8, platform::Utf8ToCp932("HGP創英角ﾎﾟｯﾌﾟ体").c_str());
    }
    void TearDown() override {
        font_.reset();
        if (device_)
            for (Texture* t : {backBuffer_, background_, spot_, still_, glyphTarget_}) device_->DestroyTexture(t);
        CloseDevice();
    }

    template <typename F>
    Texture* Picture(int w, int h, F pixel) {
        Texture* t = device_->CreateTexture(w, h, TextureKind::Static);
        std::vector<uint32_t> texels(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) texels[std::size_t(y) * w + x] = pixel(x, y);
        EXPECT_TRUE(device_->Upload(t, texels.data(), w * 4));
        return t;
    }

    void DrawAt(Texture* texture, float x, float y, float sx, float sy, Color colour) {
        const Matrix m = MatrixMultiply(MatrixScaling(sx, sy, 1.0f), MatrixTranslation(x, y, 0.0f));
        sprite_->SetTransform(&m);
        const Vector3 origin{0, 0, 0};
        sprite_->Draw(texture, nullptr, nullptr, &origin, colour);
        sprite_->Flush();
    }

    // Frame k of a scene in which things move, fade, grow, appear and
    // disappear over a still background, a half-transparent box, a still
    // scaled picture and a line of text.
    bool DrawFrame(int k) {
        if (k == 3) {
            // A render target's content changes between frames.
            device_->PushTarget(glyphTarget_);
            device_->Clear(kClearTarget, 0x80FF0000u, 1.0f, 0);
            device_->PopTarget();
        }
        device_->BeginFrame(backBuffer_);
        device_->Clear(kClearTarget, 0, 1.0f, 0);
        sprite_->Begin(0);
        DrawAt(background_, 0, 0, 1, 1, 0xFFFFFFFFu);
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
        };
        const Vertex box[4] = {{20, 100, 0, 1, 0x80000040u}, {220, 100, 0, 1, 0x80000040u},
                               {220, 150, 0, 1, 0x80000040u}, {20, 150, 0, 1, 0x80000040u}};
        device_->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
        device_->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, box, sizeof(Vertex));
        device_->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
        DrawAt(still_, 150, 20, 4.5f, 3.0f, 0xFFFFFFFFu);           // still, scaled
        DrawAt(spot_, float(130 + 9 * k), 30, 1, 1, 0xFFFFFFFFu);   // moves over the scaled one
        DrawAt(spot_, 60, 60, 1, 1, uint32_t(40 * k + 20) << 24 | 0xFFFFFFu);  // fades in
        DrawAt(glyphTarget_, float(120 + 2 * k), 100, 1, 2.0f - 0.2f * float(k),
               uint32_t(30 * k + 30) << 24 | 0xFFFFFFu);  // shrinks over the box, fading in
        if (k >= 2) DrawAt(spot_, 100, 120, 1, 1, 0xFFFFFFFFu);  // appears
        if (k < 4) DrawAt(spot_, 30, 120, 1, 1, 0xFFFFFFFFu);    // disappears
        sprite_->SetTransform(nullptr);
        const std::string line = "frame " + std::to_string(k % 3);
        font_->DrawText(line.c_str(), 24, 104, 0xFFFFFFFFu);
        sprite_->End();
        return device_->EndFrame();
    }

    std::vector<uint32_t> BackBuffer() {
        std::vector<uint32_t> pixels(std::size_t(kWidth) * kHeight);
        EXPECT_TRUE(device_->ReadTarget(backBuffer_, pixels.data(), kWidth * 4));
        return pixels;
    }

    ::testing::AssertionResult Same(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ::testing::AssertionResult near = test::Near(expected[i], actual[i], 0);
            if (!near) return near << " at (" << i % kWidth << ", " << i / kWidth << ")";
        }
        return ::testing::AssertionSuccess();
    }

    DrawContext context_;
    text::TextEngine engine_{1024};
    std::unique_ptr<FontEntry> font_;
    Texture* backBuffer_ = nullptr;
    Texture* background_ = nullptr;
    Texture* spot_ = nullptr;
    Texture* still_ = nullptr;
    Texture* glyphTarget_ = nullptr;
};

TEST_P(PartialRedrawTest, EachFrameDrawnInPartEqualsItDrawnWhole) {
    ASSERT_TRUE(DrawFrame(0));
    for (int k = 1; k < 8; ++k) {
        const uint64_t inPart = device_->Stats().passesDrawnInPart;
        ASSERT_TRUE(DrawFrame(k)) << "frame " << k;
        EXPECT_EQ(device_->Stats().passesDrawnInPart, inPart + 1) << "frame " << k;
        const std::vector<uint32_t> partial = BackBuffer();
        // The same frame drawn whole.
        device_->InvalidateScreen();
        const uint64_t whole = device_->Stats().passesDrawn - device_->Stats().passesDrawnInPart;
        ASSERT_TRUE(DrawFrame(k));
        ASSERT_EQ(device_->Stats().passesDrawn - device_->Stats().passesDrawnInPart, whole + 1);
        EXPECT_TRUE(Same(BackBuffer(), partial)) << "frame " << k;
    }
}

// A scaled picture drawn at the same place frame after frame shows what it
// holds now: new pixels uploaded into it, or a render target cleared anew.
TEST_P(PartialRedrawTest, AScaledPictureShowsItsNewPixelsInTheSamePlace) {
    const auto frame = [&] {
        device_->BeginFrame(backBuffer_);
        device_->Clear(kClearTarget, 0xFF000000u, 1.0f, 0);
        sprite_->Begin(0);
        DrawAt(still_, 10, 10, 4.5f, 3.0f, 0xFFFFFFFFu);
        DrawAt(glyphTarget_, 100, 10, 2.5f, 2.5f, 0xFFFFFFFFu);
        sprite_->End();
        device_->EndFrame();  // false when nothing changed
        return BackBuffer();
    };
    const auto at = [](const std::vector<uint32_t>& pixels, int x, int y) { return pixels[std::size_t(y) * kWidth + x]; };
    const std::vector<uint32_t> red(12 * 12, 0xFFFF0000u), green(12 * 12, 0xFF00FF00u);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(device_->Upload(still_, (round ? green : red).data(), 12 * 4));
        device_->PushTarget(glyphTarget_);
        device_->Clear(kClearTarget, round ? 0xFF0000FFu : 0xFFFFFF00u, 1.0f, 0);
        device_->PopTarget();
        for (int again = 0; again < 2; ++again) {
            const std::vector<uint32_t> pixels = frame();
            EXPECT_TRUE(test::Near(round ? 0xFF00FF00u : 0xFFFF0000u, at(pixels, 37, 28), 2)) << round << again;
            EXPECT_TRUE(test::Near(round ? 0xFF0000FFu : 0xFFFFFF00u, at(pixels, 120, 30), 2)) << round << again;
        }
    }
}

// A render target drawn 1:1 that changes in a small part, as a page of text
// gains a character: only about that part is drawn again, and the screen
// shows the old and the new parts of it.
TEST_P(PartialRedrawTest, ATargetChangedInPartIsDrawnAgainOnlyThere) {
    Texture* page = device_->CreateTexture(96, 32, TextureKind::Target);
    ASSERT_NE(page, nullptr);
    const auto frame = [&] {
        device_->BeginFrame(backBuffer_);
        device_->Clear(kClearTarget, 0, 1.0f, 0);
        sprite_->Begin(0);
        DrawAt(background_, 0, 0, 1, 1, 0xFFFFFFFFu);
        DrawAt(page, 40, 60, 1, 1, 0xFFFFFFFFu);
        sprite_->End();
        device_->EndFrame();
        return BackBuffer();
    };
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const auto mark = [&](int k) {  // an 8 x 8 square of half-transparent red
        const float x = float(4 + 12 * k);
        const Vertex square[4] = {{x, 8, 0, 1, 0x80FF0000u}, {x + 8, 8, 0, 1, 0x80FF0000u},
                                  {x + 8, 16, 0, 1, 0x80FF0000u}, {x, 16, 0, 1, 0x80FF0000u}};
        device_->PushTarget(page);
        device_->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
        device_->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, square, sizeof(Vertex));
        device_->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
        device_->PopTarget();
    };
    const std::vector<uint32_t> plain = frame();
    const auto at = [](const std::vector<uint32_t>& pixels, int x, int y) { return pixels[std::size_t(y) * kWidth + x]; };
    for (int k = 0; k < 5; ++k) {
        mark(k);
        const uint64_t pixels = device_->Stats().pixelsDrawnInPart;
        const std::vector<uint32_t> partial = frame();
        EXPECT_LT(device_->Stats().pixelsDrawnInPart - pixels, 16u * 16u) << k;
        for (int done = 0; done <= k; ++done) {
            const int x = 40 + 4 + 12 * done + 4, y = 60 + 12;
            const uint32_t under = at(plain, x, y), seen = at(partial, x, y);
            // Half red over what was there.
            EXPECT_TRUE(test::Near(0xFF000000u | ((0xFF + ((under >> 16) & 0xFF) + 1) / 2) << 16 |
                                       (((under >> 8) & 0xFF) / 2) << 8 | ((under & 0xFF) / 2),
                                   seen, 3))
                << k << " " << done;
        }
        EXPECT_EQ(at(partial, 40 + 4 + 12 * (k + 1) + 4, 72), at(plain, 40 + 4 + 12 * (k + 1) + 4, 72)) << k;
        device_->InvalidateScreen();
        EXPECT_TRUE(Same(frame(), partial)) << "frame " << k;
    }
    device_->DestroyTexture(page);
}

// More scaled draws in a frame than the software renderer keeps scaled
// pictures for: each is drawn, and a frame drawn in part still equals it
// drawn whole.
TEST_P(PartialRedrawTest, ManyScaledDrawsAreAllDrawnAndDrawnAgainInPart) {
    const auto frame = [&](int k) {
        device_->BeginFrame(backBuffer_);
        device_->Clear(kClearTarget, 0xFF000000u, 1.0f, 0);
        sprite_->Begin(0);
        // Two textures by turns, so that no two draws join into one.
        for (int i = 0; i < 400; ++i)
            DrawAt(i % 2 ? still_ : spot_, float(i % 25 * 9 + 3), float(i / 25 * 9 + 3), 0.7f, 0.7f, 0xFFFFFFFFu);
        DrawAt(background_, float(20 + 7 * k), 40, 0.2f, 0.2f, 0x80FFFFFFu);  // moves over them
        sprite_->End();
        device_->EndFrame();
        return BackBuffer();
    };
    const std::vector<uint32_t> first = frame(0);
    // The centre of the first and of the last draw shows the spot's middle.
    const uint32_t middle = 0xFFFFE040u - 6 * 0x100;
    EXPECT_TRUE(test::Near(middle, first[std::size_t(3 + 4) * kWidth + 3 + 4], 8));
    EXPECT_TRUE(test::Near(middle, first[std::size_t(15 * 9 + 3 + 4) * kWidth + 24 * 9 + 3 + 4], 8));
    for (int k = 1; k < 4; ++k) {
        const std::vector<uint32_t> partial = frame(k);
        device_->InvalidateScreen();
        EXPECT_TRUE(Same(frame(k), partial)) << "frame " << k;
    }
}

// The software renderer presents parts alone; its window surface is what
// the window shows.
using PartialPresentTest = PartialRedrawTest;

TEST_P(PartialPresentTest, TheWindowShowsTheBackBufferAfterPartialPresents) {
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(DrawFrame(k));
    ASSERT_EQ(device_->Stats().passesDrawnInPart, 5u);
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->w, kWidth);
    const std::vector<uint32_t> pixels = BackBuffer();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t r, g, b;
            const auto* row = static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch;
            SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], shown->format, &r, &g, &b);
            ASSERT_EQ(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b, pixels[std::size_t(y) * kWidth + x] | 0xFF000000u)
                << "(" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Renderers, PartialRedrawTest, ::testing::ValuesIn(test::kRenderers), test::RendererName);
INSTANTIATE_TEST_SUITE_P(Renderers, PartialPresentTest, ::testing::Values(test::kRenderers[1]), test::RendererName);

}  // namespace
}  // namespace rv::graphics
