// Pictures from the game data's "Img" folder (GraphicsService::LoadImage,
// LoadImageCells, LoadImageSized). They live in the graphics plug-in's pool
// of 32 and are shared by name: every load adds one use, ReleaseImage drops
// one, and a released picture stays cached under its name until its entry is
// taken for another. Callers never free them.
//
// A picture sits in the top-left corner of its texture (sizes are powers of
// two); the U and V extents give the part it covers. Drawing operations with
// a world matrix draw in the device's current transforms (the centring
// matrix is applied after `world`, so with the frame's default camera (0, 0)
// is the top-left pixel of the game screen); the sprite operations queue into
// the shared sprite batch. Cells are the picture cut into cells of the cell
// size, numbered row by row; a cell width above the picture width draws
// nothing.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"

namespace rv {

class ImageObject {
public:
    // 1. The texture, null when the entry holds no picture.
    virtual DeviceTexture* GetTexture() = 0;
    // 2. Sets the texture on the device's stage 0.
    virtual void BindTexture() = 0;
    // 3.-4. The picture's size in pixels (the texture size for LoadImageSized).
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // 5.-6. The part of the texture the picture covers, 0..1.
    virtual float GetUExtent() = 0;
    virtual float GetVExtent() = 0;
    // 7. Draws cell `cell` as a quad of the cell size with `world`.
    virtual void DrawCell(const Matrix* world, int32_t cell, Color colour) = 0;
    // 8. Draws the source rectangle (picture pixels) as a quad of its size.
    virtual void DrawRect(const Matrix* world, Color colour, float sourceX, float sourceY, float sourceWidth,
                          float sourceHeight) = 0;
    // 9. Draws the whole picture as a quad of its size.
    virtual void DrawImage(const Matrix* world, Color colour) = 0;
    // 10. *out = T(-centre) x rotation x scaling x T(centre) x T(position),
    //     rotation in degrees as yaw x, pitch y, roll z; centre null: half the
    //     cell size. Returns out.
    virtual Matrix* BuildMatrix(Matrix* out, Vector3 position, Vector3 scale, Vector3 rotation,
                                const Vector2* centre) = 0;
    // 11. Drops one use.
    virtual void ReleaseImage() = 0;
    // 12. Queues cell `cell` into the sprite batch with T(-centre) x rotation x
    //     scaling x T(centre) x T(position), or without a centre rotation x
    //     scaling x T(position) (about the picture's corner).
    virtual void DrawSprite(Vector3 position, Vector3 scale, Vector3 rotation, const Vector3* centre, int32_t cell,
                            Color colour) = 0;
    // 13.-16. The cell size in pixels.
    virtual int32_t GetCellWidth() = 0;
    virtual int32_t GetCellHeight() = 0;
    virtual void SetCellWidth(int32_t width) = 0;
    virtual void SetCellHeight(int32_t height) = 0;
    // 17. Texture coordinates of cell `cell`: u[0]..u[1] and v[0]..v[1];
    //     unchanged when the cells do not fit the picture.
    virtual void GetCellUV(int32_t cell, float* u, float* v) = 0;

protected:
    ~ImageObject() = default;
};

}  // namespace rv
