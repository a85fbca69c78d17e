/*
 * Draws all open pages for one pass, taking the slots and then each page's records in order. The
 * page's ratio r scales or fades Image and Action pictures, while texts and lists appear in one
 * step once r is exactly 1. One Cursor serves the whole call and feeds the objects that follow the
 * mouse. No page is changed here, and hit areas and effect records draw nothing themselves.
 */
#include "layout/draw_step.h"

#include <algorithm>

#include "contract/value.h"

namespace rv::layout {

namespace {

constexpr Color kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// The cursor, asked of the services only when an object follows it.
class Cursor {
public:
    explicit Cursor(const LayoutServices& services) : services_(services) {}
    int32_t ScreenX() { return Screen().x; }
    int32_t ScreenY() { return Screen().y; }
    int32_t ClientX() { return Client().x; }
    int32_t ClientY() { return Client().y; }

private:
    struct Point {
        bool known = false;
        int32_t x = 0, y = 0;
    };
    // The position is asked for at most once and then reused, so every object that follows the
    // screen cursor in one call sees the same point. It counts as known even without a graphics
    // service, and is (0, 0) then.
    const Point& Screen() {
        if (!screen_.known && services_.graphics)
            screen_ = {true, services_.graphics->GetScreenCursorX(), services_.graphics->GetScreenCursorY()};
        screen_.known = true;
        return screen_;
    }
    const Point& Client() {
        if (!client_.known) {
            if (WindowService* w = services_.Window()) client_ = {true, w->GetCursorX(), w->GetCursorY()};
            client_.known = true;
        }
        return client_;
    }

    const LayoutServices& services_;
    Point screen_, client_;
};

// Replaces the alpha byte and keeps RGB. The level is clamped to 0…1 and the product truncated:
// white at 0.5 gives 127.5, so 0x7F, and the result is 0x7FFFFFFF.
Color WithAlpha(Color colour, float level) {
    return (colour & 0x00FFFFFFu) | (uint32_t(std::clamp(level, 0.0f, 1.0f) * 255.0f) << 24);
}

// Image and Action: the draw type chooses a scale or a fade by the ratio r.
// Types without a meaning of their own draw like type 0.
void DrawPicture(const LayoutObject& object, float r) {
    float scale = 1.0f;
    Color colour = object.colour;
    // With 10 of 30 frames done, r is about 0.33: type 1 draws at a third of the size and type 2
    // at two thirds, so one grows in and the other shrinks to nothing. Types 3 and 4 do the same
    // with alpha.
    switch (object.drawType) {
        case 1: scale = r; break;
        case 2: scale = 1.0f - r; break;
        case 3: colour = WithAlpha(colour, r); break;
        case 4: colour = WithAlpha(colour, 1.0f - r); break;
        case 5: return;
        default: break;
    }
    ImageObject* picture = object.picture;
    const Vector3 centre{float(picture->GetCellWidth() / 2.0), float(picture->GetCellHeight() / 2.0), 0.0f};
    int32_t cell = object.cell;
    // Under the cursor an Action has hover 1 and shows the next cell: 4 becomes 5. The unsigned
    // sum wraps where a signed one would overflow.
    if (object.kind == ObjectKind::kAction) cell = int32_t(uint32_t(cell) + uint32_t(object.hover));
    picture->DrawSprite({float(object.x), float(object.y), object.depth}, {scale, scale, 1.0f},
                        {0.0f, 0.0f, object.rotation}, &centre, cell, colour);
}

// PurImg: the picture's centre at the screen cursor moved by (x, y).
void DrawAtCursor(const LayoutObject& object, Cursor& cursor) {
    if (object.drawType == 1) return;
    ImageObject* picture = object.picture;
    // Summed in double, so large offsets cannot overflow. With x = 10, the cursor at 200 and a
    // cell 32 wide, the left edge is 10 + 200 - 16 = 194.
    const double x = double(object.x) + cursor.ScreenX() - picture->GetCellWidth() / 2.0;
    const double y = double(object.y) + cursor.ScreenY() - picture->GetCellHeight() / 2.0;
    picture->DrawSprite({float(x), float(y), object.depth}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, nullptr,
                        object.cell, kWhite);
}

// Alignment 0 wraps from the top left, 1 aligns right, 2 centres; others
// draw like 0.
void DrawAligned(FontObject* font, int32_t alignment, const char* text, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, Color colour) {
    switch (alignment) {
        case 1: font->DrawTextRight(text, left, top, right, bottom, colour); break;
        case 2: font->DrawTextCentered(text, left, top, right, bottom, colour); break;
        default: font->DrawTextWrapped(text, left, top, right, bottom, colour); break;
    }
}

void DrawText(const LayoutObject& object, Cursor& cursor) {
    Value text = object.value;
    int32_t dx = 0, dy = 0;
    if (object.kind == ObjectKind::kPurText) {
        // Width and height hold the right and bottom edges here, so all four numbers move by the
        // offset and the box keeps its size.
        dx = cursor.ClientX();
        dy = cursor.ClientY();
    }
    DrawAligned(object.font, object.drawType, text.ToText(), WrapAdd(object.x, dx), WrapAdd(object.y, dy),
                WrapAdd(object.width, dx), WrapAdd(object.height, dy), object.textColour);
}

// A TList: one row for each item while there are rows, each over a shadow
// two pixels down and right.
void DrawList(const LayoutObject& list) {
    for (std::size_t i = 0; i < list.items.size() && int64_t(i) < list.rows; ++i) {
        const Color colour = int64_t(i) == list.hover ? list.highlightColour : list.listColour;
        // White text gets a black shadow and any other colour a white one, so the two always
        // differ.
        const Color shadow = colour == kWhite ? kBlack : kWhite;
        Value item = list.items[i];
        const char* text = item.ToText();
        // Row 3 of a list at y = 100 with rows 20 high starts at 100 + 3 × 20 = 160.
        const int32_t top = WrapAdd(list.y, WrapMultiply(int32_t(i), list.height));
        list.font->DrawTextWrapped(text, WrapAdd(list.x, 2), WrapAdd(top, 2), 0, 0, shadow);
        list.font->DrawTextWrapped(text, list.x, top, 0, 0, colour);
    }
}

}  // namespace

void DrawPages(const PageTable& table, const LayoutServices& services) {
    Cursor cursor(services);
    for (int32_t p = 0; p < table.OpenCount(); ++p) {
        const LayoutPage& page = table.Slot(p);
        const float r = page.Ratio();
        for (int32_t i = 0; i < page.count; ++i) {
            const LayoutObject& object = page.objects[std::size_t(i)];
            switch (object.kind) {
                case ObjectKind::kImage:
                case ObjectKind::kAction:
                    if (object.picture) DrawPicture(object, r);
                    break;
                case ObjectKind::kPurImg:
                    if (object.picture) DrawAtCursor(object, cursor);
                    break;
                case ObjectKind::kText:
                case ObjectKind::kPurText:
                    if (r == 1.0f && object.font) DrawText(object, cursor);
                    break;
                case ObjectKind::kTList:
                    if (r == 1.0f && object.font) DrawList(object);
                    break;
                default: break;
            }
        }
    }
}

}  // namespace rv::layout
