// The records a layout page is made of: one LayoutObject for each object line
// of the page, in a fixed table of 32 in each LayoutPage.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "contract/font_object.h"
#include "contract/image_object.h"
#include "contract/value.h"

namespace rv::layout {

constexpr int32_t kPageSlots = 16;
constexpr int32_t kObjectsPerPage = 32;
constexpr int32_t kDefaultTransitionFrames = 30;

// What a record is; kNone marks a record that no line filled.
enum class ObjectKind : uint8_t {
    kNone,
    kImage,
    kAction,
    kPurImg,
    kTList,
    kClick,
    kRClick,
    kOnMouse,
    kText,
    kPurText,
    kActionColor,
    kActionAlpha,
    kAlwaysAlpha,
    kAlwaysRotation,
};

// Sums and products of numbers from layout files wrap to 32 bits, as the
// machine's own arithmetic would, instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(int64_t(a) + int64_t(b)); }
inline int32_t WrapMultiply(int32_t a, int32_t b) { return int32_t(int64_t(a) * int64_t(b)); }

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct LayoutObject {
    ObjectKind kind = ObjectKind::kNone;
    // The first value: the event text of a hit area, the text of a Text or
    // PurText object, or what a script set on another kind.
    bool hasValue = false;
    Value value = Value::Zero();
    std::vector<Value> items;  // TList, in the order they were added
    ImageObject* picture = nullptr;
    FontObject* font = nullptr;
    // The area; Text and PurText hold right and bottom in width and height.
    // A TList's height is its row height.
    int32_t x = 0, y = 0, width = 0, height = 0;
    float depth = 0.0f;
    float rotation = 0.0f;  // degrees
    Color colour = 0;
    int32_t drawType = 0;  // pictures; the alignment of texts
    int32_t cell = 0;
    int32_t hover = 0;  // Action: 1 while the cursor is over it; TList: the row, -1 for none
    Color textColour = 0;
    Color listColour = 0, highlightColour = 0;
    int32_t rows = 0;
    // Effects.
    int32_t from = 0, to = 0;
    int32_t effectFrames = 1;
    int32_t effectCounter = 0;
    bool countingUp = false;
    int32_t target = -1;  // index of the target record in the same page; -1 for none
    Area hoverArea;
};

struct LayoutPage {
    int32_t id = -1;  // -1: a free slot
    int32_t counter = 0;
    int32_t frames = 0;
    uint32_t serial = 0;  // tells one opening from another while pages move
    int32_t count = 0;    // records in use, from the first on
    std::array<LayoutObject, kObjectsPerPage> objects;

    bool IsOpen() const { return id != -1; }
    // counter / frames; a page whose transition has no length is complete.
    float Ratio() const { return frames < 1 ? 1.0f : float(counter) / float(frames); }
};

}  // namespace rv::layout
