// The graphics plug-in's service object (export 100 of Pixmoor.rvl, null
// before the PIXMOOR_INIT object exists): the one PIXMOOR_INIT script object,
// with these operations after the script-object ones. Owned by the graphics
// plug-in; the player destroys it as a script object.
//
// Drawing contract: plug-ins draw in their frame tasks' Draw. The graphics
// object's begin task (priority 1) opens the frame: the back buffer cleared to
// black, the default camera applied, the world transform set to the centring
// matrix (so (0, 0) is the top-left pixel of the game screen and y grows
// downwards) and the sprite batch open in object space; its end task
// (priority 254) draws the batch and presents. Pictures, fonts and cameras
// stay in the plug-in's pools and are handed back with their release
// operations; pointers to them stay valid while this object lives.
// The order of the operations is binding between libraries: append only.
#pragma once

#include <cstdint>

#include "contract/camera_object.h"
#include "contract/draw_surface.h"
#include "contract/font_object.h"
#include "contract/graphics_device.h"
#include "contract/image_object.h"
#include "contract/render_target.h"
#include "contract/script_object.h"
#include "contract/sprite_batch.h"

namespace rv {

class GraphicsService : public ScriptObject {
public:
    // 1. The device; null when there is none (then nothing draws).
    virtual GraphicsDevice* GetDevice() = 0;
    // 2. The shared sprite batch; null without a device.
    virtual SpriteBatch* GetSprite() = 0;
    // 3. True from creation and after each screen-mode change until the next
    //    frame begins: what depends on the device (render target content) is
    //    to be made again.
    virtual bool WasDeviceReset() = 0;
    // 4. Switches between windowed and full-screen presentation; `aspect`
    //    chooses the full-screen mode's height / width: 0 -> 0.75, 1 -> 0.8,
    //    2 -> the desktop's. A failure shows a message and ends the run.
    virtual void ChangeScreenMode(bool windowed, int32_t aspect) = 0;
    // 5. The current presentation mode.
    virtual bool IsWindowed() = 0;
    // 6. A draw surface of width x height from the pool, or null.
    virtual DrawSurface* CreateDrawSurface(int32_t width, int32_t height) = 0;
    // 7. LoadImage with a cell size (for a new picture only).
    virtual ImageObject* LoadImageCells(const char* name, int32_t cellWidth, int32_t cellHeight) = 0;
    // 8. The picture "Img\<name>" of the game data (BMP, PNG, DDS or TGA),
    //    shared by name; null when it cannot be loaded or the pool is full.
    virtual ImageObject* LoadImage(const char* name) = 0;
    // 9. A render target of width x height from the pool, or null.
    virtual RenderTarget* CreateRenderTarget(int32_t width, int32_t height, bool depthStencil,
                                             SurfaceFormat format) = 0;
    // 10. A camera from the pool with the initial values, or null.
    virtual CameraObject* CreateCamera() = 0;
    // 11. The font of this size, made with the current face when there is
    //     none (re-making the least recently used one).
    virtual FontObject* GetFont(int32_t size) = 0;
    // 12. The face of every font (CP932 family name), fonts already handed
    //     out included.
    virtual void SetFontFace(const char* face) = 0;
    // 13. The largest texture edge (512 .. 2048).
    virtual int32_t GetMaxTextureSize() = 0;
    // 14. The picture scaled to the texture sizes of width x height, with
    //     that cell size (for a new picture only).
    virtual ImageObject* LoadImageSized(const char* name, int32_t width, int32_t height) = 0;
    // 15. Draws the sprite batch, sets the vertex format XYZ|DIFFUSE|TEX1 and
    //     the centring matrix, and opens the batch again in object space.
    virtual void FlushSprite() = 0;
    // 16.-17. The cursor in game-screen pixels (letterboxing in full screen
    //     taken out).
    virtual int32_t GetScreenCursorX() = 0;
    virtual int32_t GetScreenCursorY() = 0;
    // 18. The back buffer: the last frame presented. Null without a device.
    virtual DeviceSurface* GetBackBuffer() = 0;
};

}  // namespace rv
