// Pictures through the service: formats, sizes and extents, the name cache
// and the pool, draw surfaces, and damaged files. On the software renderer
// under the dummy driver, as the headless tests of other plug-ins run.
#include <cstring>

#include "graphics/pictures/picture_file.h"
#include "graphics/pictures/picture_layout.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {
namespace {

using graphics::LayOutPicture;
using graphics::LoadKind;

// Builds picture files in memory, writes them to the test folder, loads them by name through the
// service and, where pixels matter, draws them and reads the screen back. Drawing goes through
// AddDrawer, then Frame, then BackBuffer, so the expected screen positions follow from where the
// drawer put each picture. Tests on this fixture start with a 640 x 480 window, a graphics object
// and a device, made in that order. The layout arithmetic is checked without the fixture, since
// LayOutPicture takes plain numbers.
class PicturesTest : public GraphicsTestBase {
protected:
    // A failed assertion here keeps the test body from running, so the tests use service_ without
    // checking it again.
    void SetUp() override {
        GraphicsTestBase::SetUp();
        OpenWindow(640, 480);
        ASSERT_NE(CreateGraphics(), nullptr);
        ASSERT_NE(service_->GetDevice(), nullptr);
        // The layout of a picture depends on this limit, so it is pinned before a test relies on
        // texture sizes.
        ASSERT_EQ(service_->GetMaxTextureSize(), 2048);
    }
};

// Each side grows to a power of two and the extents tell how much of it the picture fills: 640 x
// 480 gives 1024 x 512 with 640/1024 = 0.625 and 480/512 = 0.9375. Where the limit is smaller than
// the picture, as with 1600 x 1200 under 1024, the picture is scaled to fill the texture and both
// extents are 1. A side of 1 becomes 2.
TEST(PictureLayout, TextureSizesExtentsAndScaling) {
    struct Case {
        int32_t width, height;
        LoadKind kind;
        // The cell size for Cells, the wanted size for Sized, and 0 for Whole.
        int32_t a, b, maximum;
        int32_t textureWidth, textureHeight;
        float u, v;
        // For Sized the field is the texture's size and the cell keeps the size asked for: 3000 x
        // 50 gives a field of 2048 x 64 but a cell of 3000 x 50.
        int32_t fieldWidth, fieldHeight, cellWidth, cellHeight;
        bool scaled;
    } cases[] = {
        {640, 480, LoadKind::Whole, 0, 0, 2048, 1024, 512, 0.625f, 0.9375f, 640, 480, 640, 480, false},
        {1600, 1200, LoadKind::Whole, 0, 0, 1024, 1024, 1024, 1.0f, 1.0f, 1600, 1200, 1600, 1200, true},
        {1600, 1200, LoadKind::Whole, 0, 0, 2048, 2048, 2048, 0.78125f, 0.5859375f, 1600, 1200, 1600, 1200, false},
        {1, 3, LoadKind::Whole, 0, 0, 2048, 2, 4, 0.5f, 0.75f, 1, 3, 1, 3, false},
        {256, 64, LoadKind::Cells, 64, 64, 2048, 256, 64, 1.0f, 1.0f, 256, 64, 64, 64, false},
        {640, 480, LoadKind::Sized, 100, 50, 2048, 128, 64, 1.0f, 1.0f, 128, 64, 100, 50, true},
        {640, 480, LoadKind::Sized, 3000, 50, 2048, 2048, 64, 1.0f, 1.0f, 2048, 64, 3000, 50, true},
    };
    for (const Case& c : cases) {
        const auto layout = LayOutPicture(c.width, c.height, c.kind, c.a, c.b, c.maximum);
        // The maximum is part of the trace because two rows share 1600 x 1200 and differ in
        // nothing else that goes in.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " max " + std::to_string(c.maximum));
        EXPECT_EQ(layout.textureWidth, c.textureWidth);
        EXPECT_EQ(layout.textureHeight, c.textureHeight);
        EXPECT_FLOAT_EQ(layout.uExtent, c.u);
        EXPECT_FLOAT_EQ(layout.vExtent, c.v);
        EXPECT_EQ(layout.width, c.fieldWidth);
        EXPECT_EQ(layout.height, c.fieldHeight);
        EXPECT_EQ(layout.cellWidth, c.cellWidth);
        EXPECT_EQ(layout.cellHeight, c.cellHeight);
        EXPECT_EQ(layout.scaled, c.scaled);
    }
}

TEST_F(PicturesTest, EveryFormatLoadsWithItsSizeFromTheHeader) {
    // Red follows x and green follows y, so a flipped, shifted or channel-swapped picture shows.
    // The factor 4 keeps both within a byte (59 x 4 = 236), and the constant blue sets even pixel
    // 0,0 apart from a black background.
    auto pixel = [](int x, int y) { return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u; };
    WritePicture("a.png", MakePng(60, 20, pixel));
    // The upper-case extensions here and in big.PNG must pick the decoder just as lower-case ones
    // do.
    WritePicture("b.BMP", MakeBmp(60, 20, pixel));
    WritePicture("c.tga", MakeTga(60, 20, pixel));
    WritePicture("d.dds", MakeDds(60, 20, pixel));
    for (const char* fourCc : {"DXT1", "DXT3", "DXT5"})
        WritePicture(std::string("e") + fourCc + ".dds", MakeDxtDds(60, 20, fourCc, pixel));
    WritePicture("big.PNG", MakePng(640, 480, Solid(0xFFFFFFFFu)));
    for (const char* name : {"a.png", "b.BMP", "c.tga", "d.dds", "eDXT1.dds", "eDXT3.dds", "eDXT5.dds"}) {
        ImageObject* image = service_->LoadImage(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->GetWidth(), 60) << name;
        EXPECT_EQ(image->GetHeight(), 20) << name;
        // 60 x 20 rounds up to 64 x 32, while the image itself keeps reporting 60 x 20.
        EXPECT_EQ(image->GetTexture()->GetWidth(), 64) << name;
        EXPECT_EQ(image->GetTexture()->GetHeight(), 32) << name;
        EXPECT_FLOAT_EQ(image->GetUExtent(), 60.0f / 64.0f) << name;
    }
    ImageObject* big = service_->LoadImage("big.PNG");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetTexture()->GetWidth(), 1024);
    EXPECT_EQ(big->GetTexture()->GetHeight(), 512);
    EXPECT_FLOAT_EQ(big->GetUExtent(), 0.625f);
    EXPECT_FLOAT_EQ(big->GetVExtent(), 0.9375f);
    EXPECT_TRUE(Messages().empty());

    // The decoded texels are the file's (DXT is lossy; the plain ones exact).
    std::vector<ImageObject*> plain;
    for (const char* name : {"a.png", "b.BMP", "c.tga", "d.dds"}) plain.push_back(service_->LoadImage(name));
    // The lambda holds plain and pixel by reference, so both have to outlive the Frame call.
    AddDrawer([&] {
        // The four pictures are stacked without gaps, picture k on rows k x 20 to k x 20 + 19, so
        // a picture one row too tall or too short disturbs its neighbour.
        for (int k = 0; k < 4; ++k)
            plain[std::size_t(k)]->DrawSprite({0, float(k * 20), 0}, {1, 1, 1}, {0, 0, 0}, nullptr, 0, 0xFFFFFFFFu);
        // The whole 64 x 32 texture: around the picture it is clear.
        const Vector3 at{200, 0, 0};
        service_->GetSprite()->Draw(plain[1]->GetTexture(), nullptr, nullptr, &at, 0xFFFFFFFFu);
    });
    Frame();
    const std::vector<uint32_t> pixels = BackBuffer();
    // Two opposite corners and one inner pixel are compared with no tolerance.
    for (int k = 0; k < 4; ++k)
        for (auto [x, y] : {std::pair{0, 0}, {59, 19}, {31, 7}})
            EXPECT_TRUE(Near(pixel(x, y), PixelAt(pixels, x, k * 20 + y), 0)) << k << " at " << x << "," << y;
    EXPECT_TRUE(Near(pixel(59, 19), PixelAt(pixels, 259, 19), 0));
    // The texture covers columns 200 to 263 and rows 0 to 31. These points are the first column
    // right of the picture, the texture's last corner, the first row below the picture and a point
    // on the bottom row.
    for (auto [x, y] : {std::pair{260, 0}, {263, 31}, {200, 20}, {230, 31}})
        EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, x, y), 0)) << x << "," << y;
}

TEST_F(PicturesTest, OtherFormatsShowTheMessageWithTheExtension) {
    folder_.Write("dat/Img/photo.jpg", "\xFF\xD8\xFF\xE0 not decoded");
    EXPECT_EQ(service_->LoadImage("photo.jpg"), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "[この形式は、現段階ではサポートしてません] jpg");
    // A missing file is no message, only null.
    EXPECT_EQ(service_->LoadImage("missing.jpg"), nullptr);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(PicturesTest, SizedLoadsAndDrawSurfaces) {
    WritePicture("a.png", MakePng(640, 480, Solid(0xFF123456u)));
    ImageObject* sized = service_->LoadImageSized("a.png", 100, 50);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetTexture()->GetWidth(), 128);
    EXPECT_EQ(sized->GetTexture()->GetHeight(), 64);
    // A sized load stretches the picture over the full texture, so the width is the texture's 128
    // and the extent is 1. The 100 x 50 asked for survives as the cell.
    EXPECT_EQ(sized->GetWidth(), 128);
    EXPECT_EQ(sized->GetCellWidth(), 100);
    EXPECT_EQ(sized->GetCellHeight(), 50);
    EXPECT_EQ(sized->GetUExtent(), 1.0f);
    // Found by name: a later cell load changes nothing.
    EXPECT_EQ(service_->LoadImageCells("a.png", 10, 10), sized);
    EXPECT_EQ(sized->GetCellWidth(), 100);

    DrawSurface* surface = service_->CreateDrawSurface(640, 128);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetTexture()->GetWidth(), 1024);
    EXPECT_EQ(surface->GetTexture()->GetHeight(), 128);
    PixelContext* dc = surface->GetSurfaceDC();
    ASSERT_TRUE(dc && dc->pixels);
    // The context spans the whole texture, not the 640 columns asked for, and its pitch is in
    // bytes. Stepping through 32-bit pixels therefore takes pitch / 4.
    EXPECT_EQ(dc->width, 1024);
    EXPECT_EQ(dc->pitch, 1024 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 640; ++x)
            dc->pixels[y * (dc->pitch / 4) + x] = x < 320 ? 0x00FF0000u : 0x0000FF00u;  // alpha is ignored
    surface->ReleaseSurfaceDC();
    AddDrawer([&] {
        // The surface lands on rows 100 to 227, below the 64 rows of the sized picture. Pixel
        // 639,227 is thus its last one, in the green half.
        const Matrix at = MatrixTranslation(0, 100, 0);
        surface->DrawImage(&at, 0xFFFFFFFFu);
        sized->DrawImage(nullptr, 0xFFFFFFFFu);
    });
    Frame();
    const std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(0xFFFF0000u, PixelAt(pixels, 10, 110), 0));
    EXPECT_TRUE(Near(0xFF00FF00u, PixelAt(pixels, 639, 227), 0));
    // The whole picture stretched into 128 x 64.
    EXPECT_TRUE(Near(0xFF123456u, PixelAt(pixels, 127, 63), 2));
    // Column 128 is the first beyond the sized picture, which is drawn 128 wide and not at its
    // cell width of 100.
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, 128, 10), 0));
}

TEST_F(PicturesTest, OneNameIsOnePictureWithAUseForEachLoad) {
    for (int i = 0; i < 40; ++i) WritePicture("p" + std::to_string(i) + ".png", MakePng(4, 4, Solid(0xFF000000u + i)));
    ImageObject* first = service_->LoadImage("p0.png");
    // A repeated load hands back the same object and adds a use, so two releases are needed to
    // free the entry.
    EXPECT_EQ(service_->LoadImage("p0.png"), first);
    first->ReleaseImage();
    // Still used once: 31 more pictures fill the pool, the 32nd finds no room.
    for (int i = 1; i < 32; ++i) ASSERT_NE(service_->LoadImage(("p" + std::to_string(i) + ".png").c_str()), nullptr);
    EXPECT_EQ(service_->LoadImage("p32.png"), nullptr);
    // Released once more, its entry is the free one and is taken.
    first->ReleaseImage();
    ImageObject* reused = service_->LoadImage("p32.png");
    EXPECT_EQ(reused, first);
    // Released pictures stay cached under their name.
    ImageObject* again = service_->LoadImage("p5.png");
    ASSERT_NE(again, nullptr);
    // One use comes from the loop and one from the load just above, so two releases bring the
    // count to zero.
    again->ReleaseImage();
    again->ReleaseImage();
    EXPECT_EQ(service_->LoadImage("p5.png"), again);
    // Names compare exactly.
    EXPECT_EQ(service_->LoadImage("P5.png"), nullptr);
}

TEST_F(PicturesTest, DamagedPicturesLoadNothing) {
    std::vector<uint8_t> png = MakePng(64, 64, Solid(0xFFFFFFFFu));
    std::vector<uint8_t> cut(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> huge = png;
    // A PNG has an 8-byte signature, then the header chunk's length and type, so the width sits at
    // bytes 16 to 19 and the height at 20 to 23, high byte first.
    huge[16] = 0x00, huge[17] = 0x00, huge[18] = 0x3F, huge[19] = 0xFF;  // width 16383 ...
    huge[20] = 0x00, huge[21] = 0x00, huge[22] = 0x3F, huge[23] = 0xFF;  // ... height 16383, in a small file
    std::vector<uint8_t> enormous = png;
    // The low bytes still hold 64, which gives 0x7FFF0040. Multiplied by 4 bytes a pixel, that no
    // longer fits 32 bits.
    enormous[16] = 0x7F, enormous[17] = 0xFF;  // width 2147418176
    std::vector<uint8_t> bmp = MakeBmp(8, 8, Solid(0xFFFFFFFFu));
    std::vector<uint8_t> bmpHuge = bmp;
    // BMP stores its width at byte 18, low byte first, so this is 0x7FFFFFFF, the largest signed
    // 32-bit value.
    bmpHuge[18] = 0xFF, bmpHuge[19] = 0xFF, bmpHuge[20] = 0xFF, bmpHuge[21] = 0x7F;
    std::vector<uint8_t> bmpCut(bmp.begin(), bmp.begin() + 100);
    std::vector<uint8_t> dds = MakeDds(16, 16, Solid(0xFFFFFFFFu));
    std::vector<uint8_t> ddsCut(dds.begin(), dds.begin() + 200);
    std::vector<uint8_t> dxt = MakeDxtDds(16, 16, "DXT5", Solid(0xFFFFFFFFu));
    // DXT5 takes 16 bytes for each 4 x 4 block, so one missing byte leaves the last of 16 blocks
    // short.
    std::vector<uint8_t> dxtCut(dxt.begin(), dxt.end() - 1);
    std::vector<uint8_t> tga = MakeTga(8, 8, Solid(0xFFFFFFFFu));
    std::vector<uint8_t> tgaCut(tga.begin(), tga.begin() + 40);
    std::vector<uint8_t> tgaNegative = tga;
    // This is the high byte of the 16-bit width: 8 becomes 0x8008, which is 32776 unsigned and
    // negative when read as signed.
    tgaNegative[13] = 0x80;
    // After the header, a chunk claiming a gigabyte in a file of a few bytes.
    std::vector<uint8_t> longChunk(png.begin(), png.begin() + 33);
    longChunk.insert(longChunk.end(), {0x40, 0x00, 0x00, 0x00, 't', 'E', 'X', 't', 'a', 'b', 'c', 'd'});
    // bmp.png is an intact BMP under a PNG name: the extension decides the decoder, not the
    // content.
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"cut.png", cut},      {"huge.png", huge},    {"enormous.png", enormous},   {"bmp.png", bmp},
        {"huge.bmp", bmpHuge}, {"cut.bmp", bmpCut},   {"cut.dds", ddsCut},   {"cut5.dds", dxtCut},         {"cut.tga", tgaCut},
        {"neg.tga", tgaNegative}, {"empty.png", {}},  {"text.bmp", {'h', 'i'}}, {"long-chunk.png", longChunk},
    };
    for (const auto& [name, bytes] : files) {
        WritePicture(name, bytes);
        EXPECT_EQ(service_->LoadImage(name), nullptr) << name;
    }
    // The long chunk is refused from the header, before the decoder runs
    // through a gigabyte that is not there.
    int32_t w = 0, h = 0;
    // Both inputs begin with the same 33 bytes, so the refusal below comes from the chunk after
    // them.
    EXPECT_TRUE(graphics::ReadPictureSize(graphics::PictureKind::Png, png.data(), png.size(), &w, &h));
    EXPECT_FALSE(graphics::ReadPictureSize(graphics::PictureKind::Png, longChunk.data(), longChunk.size(), &w, &h));
    // The entries tried stay free: 32 good pictures still fit.
    for (int i = 0; i < 32; ++i) {
        WritePicture("g" + std::to_string(i) + ".png", MakePng(2, 2, Solid(0xFFFFFFFFu)));
        EXPECT_NE(service_->LoadImage(("g" + std::to_string(i) + ".png").c_str()), nullptr) << i;
    }
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace rv::test
