// The update step of the open pages, once per frame: transitions advance,
// hit areas test the cursor and the buttons, hover states and effects move.
#pragma once

#include <cstdint>

#include "layout/layout_services.h"
#include "layout/page_table.h"

namespace rv::layout {

// The cursor and buttons of one frame.
struct PointerState {
    int32_t screenX = 0, screenY = 0;  // back-buffer pixels (graphics service)
    int32_t clientX = 0, clientY = 0;  // client pixels (window service)
    bool leftClick = false, rightClick = false;
};

PointerState SamplePointer(const LayoutServices& services);

// Runs the step over every open page; the text of the last event in page and
// object order goes into `event` (256 bytes), which is left as it is when no
// event happened.
void UpdatePages(PageTable& table, const PointerState& pointer, char* event);

// Area tests: half-open x <= px < x + w, closed x <= px <= x + w (the same
// for y), without overflow.
bool ContainsHalfOpen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t px, int32_t py);
bool ContainsClosed(int32_t x, int32_t y, int32_t width, int32_t height, int32_t px, int32_t py);

// The TList row under the client cursor: the first row i (0 <= i < rows)
// with y + i * rowHeight <= cy <= y + (i + 1) * rowHeight, when x <= cx <=
// x + width; -1 for none.
int32_t RowAt(const LayoutObject& list, int32_t cx, int32_t cy);

}  // namespace rv::layout
