// Cameras: the pool and the initial values, the matrices UpdateCamera makes,
// drawing with a camera, and the default view.
#include <cmath>

#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"

namespace rv::test {
namespace {

using CamerasTest = GraphicsTestBase;

bool NearlyIdentity(const Matrix& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(m.m[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-4f) return false;
    return true;
}

TEST_F(CamerasTest, APoolOfEightWithTheInitialValues) {
    ASSERT_NE(OpenWindow(640, 480), nullptr);
    ASSERT_NE(CreateGraphics(), nullptr);
    CameraObject* camera = service_->CreateCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->eye.z, 500.0f);
    EXPECT_EQ(camera->rotation.z, 180.0f);
    EXPECT_NEAR(camera->fieldOfView, 2.0 * std::atan2(240.0, 500.0) * 180.0 / M_PI, 1e-4);
    EXPECT_EQ(camera->viewType, 0);
    EXPECT_EQ(camera->orthoScale, 1.0f);
    EXPECT_EQ(camera->viewport.width, 640u);
    EXPECT_EQ(camera->viewport.height, 480u);
    EXPECT_EQ(camera->useCount, 1u);
    // The billboard of mode 0 undoes the view.
    EXPECT_TRUE(NearlyIdentity(MatrixMultiply(camera->view, camera->billboard)));
    const Matrix* billboard = camera->GetBillboardMatrix({1, 2, 3});
    EXPECT_EQ(billboard->m[3][0], 1.0f);
    EXPECT_EQ(billboard->m[3][2], 3.0f);
    // Orthographic: one unit a pixel at scale 1, half a pixel at 0.5.
    camera->viewType = 1;
    camera->UpdateCamera();
    EXPECT_FLOAT_EQ(camera->projection.m[0][0], 2.0f / 640.0f);
    camera->orthoScale = 0.5f;
    camera->UpdateCamera();
    EXPECT_FLOAT_EQ(camera->projection.m[0][0], 4.0f / 640.0f);

    std::vector<CameraObject*> more;
    for (int i = 0; i < 7; ++i) more.push_back(service_->CreateCamera());
    for (CameraObject* c : more) EXPECT_NE(c, nullptr);
    EXPECT_EQ(service_->CreateCamera(), nullptr);
    camera->ReleaseCamera();
    EXPECT_EQ(service_->CreateCamera(), camera);  // taken again, with the initial values
    EXPECT_EQ(camera->viewType, 0);
    EXPECT_EQ(camera->orthoScale, 1.0f);
}

class CameraPixels : public PixelTest {};

// A camera made now equals the default one: with it (and the centring world
// matrix) a picture lands where it does with the default view; a camera that
// looks from further away shows it smaller about the screen's centre.
TEST_P(CameraPixels, DrawingThroughACamera) {
    ASSERT_NE(OpenWindow(320, 240), nullptr);
    ASSERT_NE(CreateGraphics(), nullptr);
    WritePicture("white.png", MakePng(32, 32, Solid(0xFFFFFFFFu)));
    ImageObject* white = service_->LoadImage("white.png");
    CameraObject* camera = service_->CreateCamera();
    CameraObject* far = service_->CreateCamera();
    ASSERT_TRUE(white && camera && far);
    far->eye.z = 1000;
    far->UpdateCamera();
    GraphicsDevice* device = service_->GetDevice();
    Matrix centring;
    AddDrawer([&] {
        device->GetTransform(TransformKind::World, &centring);
        camera->ApplyCamera();
        const Matrix at = MatrixTranslation(10, 10, 0);
        white->DrawImage(&at, 0xFFFF0000u);  // DrawImage applies the centring itself
        far->ApplyCamera();
        const Matrix middle = MatrixTranslation(144, 104, 0);  // 32 x 32 about (160, 120)
        white->DrawImage(&middle, 0xFF00FF00u);
        camera->RestoreDefaultView();
    });
    Frame();
    const std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_TRUE(Near(0xFFFF0000u, PixelAt(pixels, 10, 10), Tolerance()));
    EXPECT_TRUE(Near(0xFFFF0000u, PixelAt(pixels, 41, 41), Tolerance()));
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, 42, 42), 0));
    // Twice as far: 16 x 16 about the centre.
    EXPECT_TRUE(Near(0xFF00FF00u, PixelAt(pixels, 152, 112), Tolerance()));
    EXPECT_TRUE(Near(0xFF00FF00u, PixelAt(pixels, 167, 127), Tolerance()));
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, 150, 110), 0));
    EXPECT_TRUE(Near(0xFF000000u, PixelAt(pixels, 169, 129), 0));
    // RestoreDefaultView put the centring matrix back.
    Matrix world;
    device->GetTransform(TransformKind::World, &world);
    EXPECT_EQ(std::memcmp(&world, &centring, sizeof world), 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, CameraPixels, ::testing::ValuesIn(kRenderers), RendererName);

}  // namespace
}  // namespace rv::test
