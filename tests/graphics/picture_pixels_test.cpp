// What pictures, cells, blending, render targets and the frame bracket put on
// the back buffer, on each renderer.
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kBlack = 0xFF000000u;

// 64 x 32: left half red, right half green, with a blue top-left pixel.
uint32_t Halves(int x, int y) {
    if (x == 0 && y == 0) return kBlue;
    return x < 32 ? kRed : kGreen;
}

using PicturePixels = PixelTest;

TEST_P(PicturePixels, APictureLandsOnItsPixels) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("halves.png", MakePng(64, 32, Halves));
    ImageObject* image = service_->LoadImage("halves.png");
    ASSERT_NE(image, nullptr);
    AddDrawer([&] { image->DrawSprite({100, 50, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, kWhite); });
    Frame();
    SaveBackBuffer(std::string("lands_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), 320u * 240u);
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 100, 50), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 101, 50), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 131, 81), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 132, 50), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 163, 81), Tolerance()));
    for (auto [x, y] : {std::pair{99, 50}, {100, 49}, {164, 60}, {120, 82}})
        EXPECT_TRUE(Near(kBlack, PixelAt(pixels, x, y), 0)) << x << "," << y;
}

// A picture far larger than the screen drawn whole, and turned: the software
// renderer gets it in pieces small enough for its arithmetic, which the
// pixels do not show.
TEST_P(PicturePixels, APictureLargerThanTheScreenDrawsWholeAndTurned) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    // 1400 x 1000: a texture of 2048 x 1024, left of x = 150 red, then green;
    // above y = 100 blue.
    WritePicture("large.png", MakePng(1400, 1000, [](int x, int y) { return y < 100 ? kBlue : x < 150 ? kRed : kGreen; }));
    ImageObject* image = service_->LoadImage("large.png");
    ASSERT_NE(image, nullptr);
    bool turned = false;
    AddDrawer([&] {
        const Matrix at = MatrixTranslation(-50, -40, 0);
        if (!turned) image->DrawImage(&at, kWhite);
        // A quarter turn about the corner, moved so that the top rows lie at
        // the right: (x, y) of the picture lands at (319 - y, x).
        else image->DrawSprite({320, 0, 0}, {1, 1, 1}, {0, 0, 90}, nullptr, 0, kWhite);
    });
    Frame();
    std::vector<uint32_t> pixels = BackBuffer();
    ASSERT_EQ(pixels.size(), 320u * 240u);
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 10, 10), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 60, 100), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 150, 100), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 319, 239), Tolerance()));
    turned = true;
    Frame();
    pixels = BackBuffer();
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 280, 60), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 150, 60), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 150, 200), Tolerance()));
}

// 256 x 64 in four 64 x 64 cells of their own colours.
uint32_t Cells(int x, int) {
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    return colours[x / 64];
}

TEST_P(PicturePixels, CellsAndRectanglesPickTheirSource) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("cells.png", MakePng(256, 64, Cells));
    ImageObject* image = service_->LoadImageCells("cells.png", 64, 64);
    ASSERT_NE(image, nullptr);
    ImageObject* wide = service_->LoadImageCells("cells.png", 300, 64);  // found: the same picture
    EXPECT_EQ(wide, image);
    AddDrawer([&] {
        image->DrawSprite({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 2, kWhite);  // blue
        // Past the last row the texture repeats: cell 5 is drawn from (64, 0).
        image->DrawSprite({64, 0, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 5, kWhite);  // green
        const Matrix at = MatrixTranslation(0, 100, 0);
        image->DrawRect(&at, kWhite, 192, 0, 16, 8);  // white
        const Matrix cellAt = MatrixTranslation(100, 100, 0);
        image->DrawCell(&cellAt, 0, kWhite);  // red
    });
    Frame();
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 10, 10), Tolerance()));
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 63, 63), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 64, 0), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 127, 63), Tolerance()));
    EXPECT_TRUE(Near(kWhite, PixelAt(pixels, 0, 100), Tolerance()));
    EXPECT_TRUE(Near(kWhite, PixelAt(pixels, 15, 107), Tolerance()));
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 16, 100), 0));
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 0, 108), 0));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 100, 100), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 163, 163), Tolerance()));
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 164, 100), 0));

    // Cells wider than the picture draw nothing.
    image->SetCellWidth(300);
    float u[2] = {-1, -1}, v[2] = {-1, -1};
    image->GetCellUV(0, u, v);
    EXPECT_EQ(u[0], -1.0f);
    drawers_.back()->draw = [&] {
        image->DrawSprite({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, kWhite);
        image->DrawCell(nullptr, 0, kWhite);
    };
    Frame();
    pixels = BackBuffer();
    for (auto [x, y] : {std::pair{10, 10}, {70, 10}, {5, 5}}) EXPECT_TRUE(Near(kBlack, PixelAt(pixels, x, y), 0));
}

// A 2 x 2 picture of one colour, stretched over an area by its sprite scale.
void Fill(ImageObject* solid, float x, float y, float w, float h, Color colour) {
    solid->DrawSprite({x, y, 0}, {w / 2, h / 2, 1}, {0, 0, 0}, nullptr, 0, colour);
}

TEST_P(PicturePixels, AlphaBlendingAndColourModulation) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("white.png", MakePng(2, 2, Solid(kWhite)));
    WritePicture("half.png", MakePng(2, 2, Solid(0x80FF0000u)));
    ImageObject* white = service_->LoadImage("white.png");
    ImageObject* half = service_->LoadImage("half.png");
    ASSERT_TRUE(white && half);
    AddDrawer([&] {
        Fill(white, 0, 0, 200, 100, kBlue);               // modulated to blue
        Fill(white, 0, 0, 50, 50, 0x80FF0000u);            // half-transparent colour over blue
        Fill(half, 50, 0, 50, 50, kWhite);                 // half-transparent texel over blue
        Fill(half, 100, 0, 50, 50, 0x8000FF00u);           // both: red x green is black, a quarter opaque
        Fill(white, 150, 0, 50, 50, 0xFF808080u);          // grey over blue: opaque
    });
    Frame();
    SaveBackBuffer(std::string("blend_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 10, 80), Tolerance()));
    EXPECT_TRUE(Near(0xFF80007Fu, PixelAt(pixels, 20, 20), Tolerance()));
    EXPECT_TRUE(Near(0xFF80007Fu, PixelAt(pixels, 70, 20), Tolerance()));
    EXPECT_TRUE(Near(0xFF0000BFu, PixelAt(pixels, 120, 20), Tolerance() + 1));
    EXPECT_TRUE(Near(0xFF808080u, PixelAt(pixels, 170, 20), Tolerance()));
}

TEST_P(PicturePixels, ARenderTargetDrawnBackShowsWhatWasRenderedIntoIt) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("white.png", MakePng(2, 2, Solid(kWhite)));
    WritePicture("halves.png", MakePng(64, 32, Halves));
    ImageObject* white = service_->LoadImage("white.png");
    ImageObject* halves = service_->LoadImage("halves.png");
    RenderTarget* target = service_->CreateRenderTarget(100, 60, false, SurfaceFormat::Argb8888);
    ASSERT_TRUE(white && halves && target);
    ASSERT_NE(target->GetTexture(), nullptr);
    EXPECT_EQ(target->GetTexture()->GetWidth(), 128);
    EXPECT_EQ(target->GetTexture()->GetHeight(), 64);
    // Rendered outside the frame, as the novel's page is: a half-transparent
    // red ground with the picture on it at (10, 10).
    ASSERT_TRUE(target->BeginRender());
    target->ClearTarget(0x80FF0000u);
    halves->DrawSprite({10, 10, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, kWhite);
    target->EndRender();
    AddDrawer([&] {
        Fill(white, 0, 0, 320, 240, kBlue);
        target->DrawSprite({50, 40, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, kWhite);
        target->DrawSprite({200, 40, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0x80FFFFFFu);
    });
    Frame();
    SaveBackBuffer(std::string("target_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(0xFF80007Fu, PixelAt(pixels, 52, 42), Tolerance()));   // ground over blue
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 60, 50), Tolerance()));       // the picture's top-left texel
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 61, 51), Tolerance()));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 93, 51), Tolerance()));
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 150, 41), Tolerance()));      // right of the target
    // At half opacity: the ground is a quarter, the picture half.
    EXPECT_TRUE(Near(0xFF4000BFu, PixelAt(pixels, 202, 42), Tolerance() + 1));
    EXPECT_TRUE(Near(0xFF80007Fu, PixelAt(pixels, 211, 51), Tolerance() + 1));
}

TEST_P(PicturePixels, OnlyDrawsBetweenTheBeginAndTheEndStepAppear) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("white.png", MakePng(2, 2, Solid(kWhite)));
    ImageObject* white = service_->LoadImage("white.png");
    ASSERT_NE(white, nullptr);
    GraphicsDevice* device = service_->GetDevice();
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    auto box = [&](float x, Color colour) {
        const Vertex quad[4] = {{x, 0, 0, 1, colour}, {x, 20, 0, 1, colour}, {x + 20, 20, 0, 1, colour},
                                {x + 20, 0, 0, 1, colour}};
        device->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
        device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(Vertex));
        device->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
    };
    AddDrawer([&] { Fill(white, 0, 0, 20, 20, kRed), box(0, kRed); }, 0);        // before the begin step
    AddDrawer([&] { Fill(white, 40, 0, 20, 20, kGreen), box(40, kGreen); }, 50);   // inside
    AddDrawer([&] { Fill(white, 80, 0, 20, 20, kBlue), box(80, kBlue); }, 255);    // after the end step
    Frame();
    // Outside any frame too.
    Fill(white, 120, 0, 20, 20, kWhite);
    box(120, kWhite);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 10, 10), 0));
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 50, 10), Tolerance()));
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 90, 10), 0));
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 130, 10), 0));
}

// The novel's glyph fill: a picture shows through a shape already in a render
// target (source x target alpha, target x 0), then the target over blue.
TEST_P(PicturePixels, DestinationAlphaBlendFillsAShape) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("white.png", MakePng(2, 2, Solid(kWhite)));
    WritePicture("fore.png", MakePng(4, 4, Solid(kGreen)));
    ImageObject* white = service_->LoadImage("white.png");
    ImageObject* fore = service_->LoadImage("fore.png");
    RenderTarget* target = service_->CreateRenderTarget(40, 40, false, SurfaceFormat::Argb8888);
    ASSERT_TRUE(white && fore && target);
    GraphicsDevice* device = service_->GetDevice();
    ASSERT_TRUE(target->BeginRender());
    target->ClearTarget(0);
    Fill(white, 0, 0, 20, 20, kRed);          // the opaque shape
    Fill(white, 20, 0, 20, 20, 0x80FF0000u);  // a half-covered one
    service_->GetSprite()->Flush();
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    const Vertex quad[4] = {{0, 0, 0, 1, kWhite, 0, 0}, {0, 40, 0, 1, kWhite, 0, 1}, {40, 40, 0, 1, kWhite, 1, 1},
                            {40, 0, 0, 1, kWhite, 1, 0}};
    device->SetRenderState(RenderState::SrcBlend, kBlendDestAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendZero);
    device->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
    fore->BindTexture();
    EXPECT_TRUE(device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof(Vertex)));
    device->SetTexture(0, nullptr);
    device->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    target->EndRender();
    AddDrawer([&] {
        Fill(white, 0, 0, 320, 240, kBlue);
        target->DrawSprite({100, 100, 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, kWhite);
    });
    Frame();
    SaveBackBuffer(std::string("fill_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(kGreen, PixelAt(pixels, 110, 110), Tolerance()));
    EXPECT_TRUE(Near(0xFF007F80u, PixelAt(pixels, 130, 110), Tolerance() + 1));  // half green over blue
    EXPECT_TRUE(Near(kBlue, PixelAt(pixels, 110, 130), Tolerance()));          // no shape: nothing
}

// Vertices and indices kept in buffers, drawn indexed, as the novel draws its
// nine-part frame.
TEST_P(PicturePixels, IndexedDrawingFromBuffers) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    GraphicsDevice* device = service_->GetDevice();
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
    };
    VertexBuffer* vertices = device->CreateVertexBuffer(4 * sizeof(Vertex), kFvfXyzRhw | kFvfDiffuse);
    IndexBuffer* indices = device->CreateIndexBuffer(6 * sizeof(uint16_t), IndexFormat::Index16);
    ASSERT_TRUE(vertices && indices);
    auto* v = static_cast<Vertex*>(vertices->Lock(0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vertices->Lock(0, 0), nullptr);  // locked already
    v[0] = {10, 10, 0, 1, kRed}, v[1] = {60, 10, 0, 1, kRed}, v[2] = {10, 40, 0, 1, kRed}, v[3] = {60, 40, 0, 1, kRed};
    vertices->Unlock();
    auto* i = static_cast<uint16_t*>(indices->Lock(0, 0));
    const uint16_t list[6] = {0, 1, 2, 1, 2, 3};
    std::copy(list, list + 6, i);
    indices->Unlock();
    EXPECT_EQ(indices->Lock(10, 4), nullptr);  // past the end
    bool drawn = false, outOfRange = true;
    AddDrawer([&] {
        device->SetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
        device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
        device->SetIndices(indices);
        drawn = device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2);
        // Indices beyond the vertices given draw nothing.
        outOfRange = device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 2, 0, 4, 0, 2);
        device->SetVertexFormat(kFvfXyz | kFvfDiffuse | kFvfTex1);
    });
    Frame();
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(outOfRange);
    std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 10, 10), Tolerance()));
    EXPECT_TRUE(Near(kRed, PixelAt(pixels, 59, 39), Tolerance()));
    EXPECT_TRUE(Near(kBlack, PixelAt(pixels, 60, 40), 0));
    vertices->Release();
    indices->Release();
}

// Turned a quarter about its centre: the 64 x 32 picture stands 32 x 64 on
// the same centre; BuildMatrix gives the same placement for DrawImage.
TEST_P(PicturePixels, RotationAboutTheCentre) {
    OpenWindow(320, 240);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("halves.png", MakePng(64, 32, Halves));
    ImageObject* image = service_->LoadImage("halves.png");
    ASSERT_NE(image, nullptr);
    Matrix built;
    EXPECT_EQ(image->BuildMatrix(&built, {150, 100, 0}, {1, 1, 1}, {0, 0, 90}, nullptr), &built);
    AddDrawer([&] {
        const Vector3 centre{32, 16, 0};
        image->DrawSprite({0, 100, 0}, {1, 1, 1}, {0, 0, 90}, &centre, 0, kWhite);
        image->DrawImage(&built, kWhite);
    });
    Frame();
    SaveBackBuffer(std::string("rotation_") + Renderer().renderer);
    std::vector<uint32_t> pixels = BackBuffer();
    // Centre (32, 116): the picture now covers x 16..47, y 84..147; a
    // clockwise quarter turn puts its left (red) half at the top.
    for (int dx : {0, 150}) {
        EXPECT_TRUE(Near(kRed, PixelAt(pixels, dx + 20, 90), Tolerance())) << dx;
        EXPECT_TRUE(Near(kGreen, PixelAt(pixels, dx + 20, 140), Tolerance())) << dx;
        EXPECT_TRUE(Near(kBlack, PixelAt(pixels, dx + 12, 116), 0)) << dx;
        EXPECT_TRUE(Near(kBlack, PixelAt(pixels, dx + 32, 80), 0)) << dx;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, PicturePixels, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
