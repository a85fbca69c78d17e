// Texture edges are powers of two: the smallest one at least the requested
// edge, never below 2.
#pragma once

#include <cstdint>

namespace rv::graphics {

constexpr int32_t TextureEdge(int64_t edge) {
    int64_t size = 2;
    while (size < edge && size < (int64_t(1) << 30)) size *= 2;
    return int32_t(size);
}

static_assert(TextureEdge(1) == 2 && TextureEdge(2) == 2 && TextureEdge(3) == 4 && TextureEdge(512) == 512 &&
              TextureEdge(513) == 1024);

}  // namespace rv::graphics
