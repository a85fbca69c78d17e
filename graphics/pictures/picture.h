// ImageObject: a picture of the pool, loaded by name.
#pragma once

#include <cstdint>
#include <string>

#include "contract/image_object.h"
#include "graphics/device/texture.h"
#include "graphics/draw_context.h"
#include "graphics/pictures/picture_drawing.h"

namespace rv::graphics {

class Picture final : public ImageObject {
public:
    explicit Picture(DrawContext& context) : context_(context) {}
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // ImageObject, in its binding order.
    DeviceTexture* GetTexture() override { return texture; }
    void BindTexture() override;
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    float GetUExtent() override { return uExtent; }
    float GetVExtent() override { return vExtent; }
    void DrawCell(const Matrix* world, int32_t cell, Color colour) override;
    void DrawRect(const Matrix* world, Color colour, float sourceX, float sourceY, float sourceWidth,
                  float sourceHeight) override;
    void DrawImage(const Matrix* world, Color colour) override;
    Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                        const Vector2* centre) override;
    void ReleaseImage() override;
    void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t cell,
                    Color colour) override;
    int32_t GetCellWidth() override { return cellWidth; }
    int32_t GetCellHeight() override { return cellHeight; }
    void SetCellWidth(int32_t value) override { cellWidth = value; }
    void SetCellHeight(int32_t value) override { cellHeight = value; }
    void GetCellUV(int32_t cell, float* u, float* v) override;

    // Frees the texture and forgets the name (the entry holds no picture).
    void Clear();

    uint32_t useCount = 0;
    char name[32] = {};    // as requested, cut to 31 bytes
    std::string fullName;  // what loads compare with: the whole requested name
    Texture* texture = nullptr;
    int32_t width = 0, height = 0;
    float uExtent = 0.0f, vExtent = 0.0f;
    int32_t cellWidth = 0, cellHeight = 0;

private:
    // Source position of `cell` in picture pixels; false when the cells do
    // not fit the picture.
    bool CellOrigin(int32_t cell, float* x, float* y) const;
    // The part of the texture under the source rectangle.
    TextureArea AreaOf(float x, float y, float w, float h) const;

    DrawContext& context_;
};

}  // namespace rv::graphics
