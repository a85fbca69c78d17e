/*
 * Advances the open pages by one frame from a single sample of the cursor and buttons. UpdatePages
 * walks pages and objects in order and sends each object to a hit test, a hover test or an effect.
 * Effects keep their own counters and write the result into another record of the same page, so
 * when two effects set the same property of one target, the later one wins.
 */
#include "layout/update_step.h"

#include <algorithm>
#include <cstring>

#include "contract/value.h"

namespace rv::layout {

namespace {

// from x (1 - t) + to x t with t = counter / frames, cut toward zero.
int32_t EffectLevel(const LayoutObject& effect) {
    // Halfway from 0 to 255, with counter 15 of 30, t is 0.5 and 127.5 is cut to 127.
    const float t = float(effect.effectCounter) / float(effect.effectFrames);
    return int32_t(float(effect.from) * (1.0f - t) + float(effect.to) * t);
}

// "&ActionColor" and "&ActionAlpha" count up while the cursor is over their
// area and down otherwise, between 0 and their frames.
void FollowHover(LayoutObject& effect, const PointerState& pointer) {
    // The counter moves one step a frame, so an effect of 10 frames that is fully on needs 10
    // frames away from the area to return to 0. The sum is 64 bits wide so that the step cannot
    // overflow before the clamp.
    const Area& a = effect.hoverArea;
    const bool over = ContainsHalfOpen(a.x, a.y, a.width, a.height, pointer.screenX, pointer.screenY);
    const int64_t next = int64_t(effect.effectCounter) + (over ? 1 : -1);
    effect.effectCounter = int32_t(std::clamp<int64_t>(next, 0, effect.effectFrames));
}

// Replaces the top byte and keeps the other three: level 128 turns 0xFF102030 into 0x80102030.
void SetAlpha(Color& colour, int32_t level) { colour = (colour & 0x00FFFFFFu) | (uint32_t(level & 0xFF) << 24); }

void RunEffect(LayoutObject& effect, LayoutPage& page, const PointerState& pointer) {
    // The index is checked against the records in use, and -1 means no target. Counters still
    // advance without one.
    LayoutObject* target = effect.target >= 0 && effect.target < page.count
                               ? &page.objects[std::size_t(effect.target)]
                               : nullptr;
    switch (effect.kind) {
        case ObjectKind::kActionColor:
            FollowHover(effect, pointer);
            // The multiplication repeats the level in the three low bytes, so level 128 gives the
            // grey 0x808080; the target's alpha stays.
            if (target) target->colour = (target->colour & 0xFF000000u) | uint32_t(EffectLevel(effect) & 0xFF) * 0x010101u;
            break;
        case ObjectKind::kActionAlpha:
            FollowHover(effect, pointer);
            if (target) SetAlpha(target->colour, EffectLevel(effect));
            break;
        case ObjectKind::kAlwaysAlpha:
            // The direction flips on reaching either end, so 30 frames give 30 steps up and 30
            // down.
            if (effect.countingUp) {
                if (++effect.effectCounter >= effect.effectFrames) effect.countingUp = false;
            } else {
                if (--effect.effectCounter <= 0) effect.countingUp = true;
            }
            if (target) SetAlpha(target->colour, EffectLevel(effect));
            break;
        case ObjectKind::kAlwaysRotation:
            // The counter reaches effectFrames before it returns to 0: with 4 frames the angles
            // run 90, 180, 270, 360, then 0.
            if (++effect.effectCounter > effect.effectFrames) effect.effectCounter = 0;
            if (target) target->rotation = float(effect.effectCounter) / float(effect.effectFrames) * 360.0f;
            break;
        default: break;
    }
}

void Hit(const LayoutObject& area, bool pressed, const PointerState& pointer, char* event) {
    if (!pressed || !ContainsHalfOpen(area.x, area.y, area.width, area.height, pointer.screenX, pointer.screenY))
        return;
    Value text = area.value;
    // Copies a fixed kPayloadSize bytes rather than stopping at the terminator, so the event
    // buffer must hold that many.
    std::memcpy(event, text.ToText(), kPayloadSize);
}

}  // namespace

// With x = 10 and width = 5, pixels 10 to 14 are inside and 15 is not; a zero width never matches.
bool ContainsHalfOpen(int32_t x, int32_t y, int32_t width, int32_t height, int32_t px, int32_t py) {
    return x <= px && int64_t(px) < int64_t(x) + width && y <= py && int64_t(py) < int64_t(y) + height;
}

// Here the far edge counts too: with x = 10 and width = 5, pixel 15 is inside, and a zero width
// still matches x itself.
bool ContainsClosed(int32_t x, int32_t y, int32_t width, int32_t height, int32_t px, int32_t py) {
    return x <= px && int64_t(px) <= int64_t(x) + width && y <= py && int64_t(py) <= int64_t(y) + height;
}

// The record's height is that of one row, not of the whole list. With y = 100, height 20 and 3
// rows, cy = 120 gives row 0, 121 gives row 1, 160 gives row 2 and 161 gives -1.
int32_t RowAt(const LayoutObject& list, int32_t cx, int32_t cy) {
    if (list.rows <= 0 || cx < list.x || int64_t(cx) > int64_t(list.x) + list.width) return -1;
    const int64_t d = int64_t(cy) - list.y, rowHeight = list.height;
    // Negative distances must leave before the division, which cuts toward zero and would put a
    // cursor just above the list in row 0.
    if (d < 0 || rowHeight < 0) return -1;
    // Rows without height all lie on one line, where the first one wins.
    if (rowHeight == 0) return d == 0 ? 0 : -1;
    // A cursor on the line between two rows belongs to the upper one.
    int64_t row = d / rowHeight;
    if (row > 0 && d % rowHeight == 0) --row;
    return row < list.rows ? int32_t(row) : -1;
}

// A service that is absent leaves its part at the defaults: coordinates 0 and buttons up.
PointerState SamplePointer(const LayoutServices& services) {
    PointerState pointer;
    if (WindowService* window = services.Window()) {
        pointer.clientX = window->GetCursorX();
        pointer.clientY = window->GetCursorY();
        pointer.leftClick = window->IsLeftClick();
        pointer.rightClick = window->IsRightClick();
    }
    if (services.graphics) {
        pointer.screenX = services.graphics->GetScreenCursorX();
        pointer.screenY = services.graphics->GetScreenCursorY();
    }
    return pointer;
}

void UpdatePages(PageTable& table, const PointerState& pointer, char* event) {
    // A lock freezes transitions, hover states and effects together and raises no events.
    if (table.Locked()) return;
    for (int32_t p = 0; p < table.OpenCount(); ++p) {
        LayoutPage& page = table.Slot(p);
        // The counter stops at frames, which ends the transition. Objects are stepped either way,
        // so hit areas already respond while the page is still opening.
        if (page.counter < page.frames) ++page.counter;
        for (int32_t i = 0; i < page.count; ++i) {
            LayoutObject& object = page.objects[std::size_t(i)];
            switch (object.kind) {
                case ObjectKind::kClick: Hit(object, pointer.leftClick, pointer, event); break;
                case ObjectKind::kRClick: Hit(object, pointer.rightClick, pointer, event); break;
                case ObjectKind::kOnMouse: Hit(object, true, pointer, event); break;
                case ObjectKind::kAction:
                    object.hover = ContainsClosed(object.x, object.y, object.width, object.height, pointer.screenX,
                                                  pointer.screenY)
                                       ? 1
                                       : 0;
                    break;
                // For a list, hover holds a row number or -1, not the 0 or 1 of an Action.
                case ObjectKind::kTList: object.hover = RowAt(object, pointer.clientX, pointer.clientY); break;
                // RunEffect ignores kinds that are not effects, so plain objects pass through
                // unchanged.
                default: RunEffect(object, page, pointer); break;
            }
        }
    }
}

}  // namespace rv::layout
