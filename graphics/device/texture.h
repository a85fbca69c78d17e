// A texture of the device layer: a backend texture with its size and the
// identity of its current content, which changes whenever its texels do, so
// that a recorded pass knows whether what it read is still what it would
// read now.
#pragma once

#include <cstdint>

#include "contract/graphics_device.h"
#include "graphics/device/render_backend.h"

namespace rv::graphics {

class Texture final : public DeviceTexture {
public:
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }

    BackendTexture* handle = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    TextureKind kind = TextureKind::Static;
    // Render targets keep premultiplied colour.
    bool premultiplied = false;
    // Unique over the run: a texture made again never repeats an old value.
    uint64_t content = 0;
    // The content becomes `next`, with texels changed only within `area`
    // (an empty one: anywhere).
    void Change(uint64_t next, const IntRect& area);
    // Into *area, all that changed since the content was `since`; false when
    // that is not known (too many changes ago, or anywhere).
    bool ChangedSince(uint64_t since, IntRect* area) const;
    // Nothing uploaded into it yet.
    bool fresh = true;
    // The part drawn from (a picture or target may be smaller than its
    // texture); only this much is copied for `straight`.
    int32_t usedWidth = 0;
    int32_t usedHeight = 0;
    // Where the backend cannot blend premultiplied colour: a copy with straight
    // alpha, made from `straightContent`.
    BackendTexture* straight = nullptr;
    uint64_t straightContent = 0;
    IntRect straightUsed{};  // the used part when it was made

private:
    // The latest changes, the newest at changes_[(next_ + kKept - 1) % kKept]:
    // each took the content from `from` to the next one.
    struct Changed {
        uint64_t from;
        IntRect area;
    };
    static constexpr int kKept = 8;
    Changed changes_[kKept]{};
    int next_ = 0, count_ = 0;
};

}  // namespace rv::graphics
