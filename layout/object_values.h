// Reading and changing the value of one object of an open page (the script's
// GetValue and SetValue).
#pragma once

#include <cstdint>

#include "contract/value.h"
#include "layout/layout_services.h"
#include "layout/page_table.h"

namespace rv::layout {

// Record `index` (a negative index counts as 0) of the first page `id`: a
// TList's hovered item (with flag 0, -1 when the cursor is on no item), else
// a copy of the first value with its own type; Integer 0 when there is none.
Value GetObjectValue(PageTable& table, int32_t id, int32_t index, int32_t flag);

// Record `index` of the first page `id`, when it is in use: an Image loads
// `value` as its picture at the old picture's cell size (none when empty); a
// TList adds `value` as an item (with flag 0; clears them when empty); any
// other kind takes `value` as its first value.
void SetObjectValue(PageTable& table, const LayoutServices& services, int32_t id, int32_t index, const Value& value,
                    int32_t flag);

}  // namespace rv::layout
