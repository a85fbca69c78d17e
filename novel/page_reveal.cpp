/*
 * Reveals a page of text through a few slots, each of which takes the next character, counts its
 * updates and has the sink fix it onto the page. position_ is the byte offset of the next
 * character to hand out, so those before it are already fixed or in flight. Start arms the slots
 * for new text and Step advances them. When redrawPending_ is set, RebuildPage places everything
 * up to position_ again and recomputes nextCell_, from which later characters continue.
 */
#include "novel/page_reveal.h"

#include <algorithm>
#include <cstring>

namespace rv::novel {

int32_t PageReveal::Length() const { return int32_t(strnlen(text_, kPageTextBytes - 1)); }

int32_t PageReveal::ActiveSlots() const { return std::clamp(speed_ - 1, 0, kSlots); }

void PageReveal::SetText(const char* text) {
    SetPageText(text_, text);
    position_ = 0;
    nextCell_ = 0;
    Start();
    redrawPending_ = true;
}

void PageReveal::Start() {
    blink_ = 0;
    if (speed_ == 0) {
        ShowAll();
        return;
    }
    done_ = false;
    Arm();
}

void PageReveal::AddText(const char* text, GlyphSink& sink) {
    // Characters in flight are past the reveal position already: only fixing
    // them now keeps them on the page once the slots are armed again.
    if (!done_) {
        for (int32_t k = 0; k < ActiveSlots(); ++k) {
            RevealSlot& slot = slots_[k];
            if (slot.counter >= 0 && slot.offset >= 0) sink.FixSlot(k);
            slot.offset = -1;
        }
    }
    AppendPageText(text_, text);
    // position_ still stands where the old text left off, so only what follows it is revealed.
    Start();
}

void PageReveal::SetDrawSpeed(int32_t frames) {
    speed_ = std::clamp(frames, 0, kMaxSpeed);
    // Completing the page leaves no slot in flight that was armed with the old speed's count and
    // durations.
    ShowAll();
}

void PageReveal::ShowAll() {
    position_ = Length();
    done_ = true;
    redrawPending_ = true;
}

void PageReveal::Clear() {
    std::memset(text_, 0, sizeof text_);
    position_ = 0;
    nextCell_ = 0;
    done_ = true;
    blink_ = 0;
    redrawPending_ = true;
}

void PageReveal::Arm() {
    const int32_t n = ActiveSlots();
    const int32_t characters = Length() / 2;
    int32_t t = 1;
    for (int32_t k = 0; k < n; ++k) {
        slots_[k].offset = -1;
        slots_[k].counter = k < characters + 1 ? 0 : -1;
        // These first durations only stagger the start: at speed 10 they are 1, 3, 5, 7 and 9, so
        // the slots take their first characters on those calls of Step.
        slots_[k].duration = t;
        t += speed_ / 5;
    }
}

void PageReveal::RebuildPage(GlyphSink& sink) {
    const int32_t end = std::min(position_, Length());
    int32_t cell = 0;
    for (int32_t p = 0; p < end;) {
        if (text_[p] == kLineBreakMark) {
            cell = CellAfterMark(text_, std::size_t(p), cell, columns_);
            ++p;
            continue;
        }
        sink.PlaceGlyph(text_ + p, cell++);
        p += IsLeadByte(text_[p]) ? 2 : 1;
    }
    nextCell_ = cell;
    redrawPending_ = false;
}

void PageReveal::Step(GlyphSink& sink) {
    // Holds only if no slot below is still counting or receives another character.
    done_ = true;
    for (int32_t k = 0; k < ActiveSlots(); ++k) {
        RevealSlot& slot = slots_[k];
        if (slot.counter < 0) continue;
        if (++slot.counter != slot.duration) {
            done_ = false;
            continue;
        }
        // Fixing comes first, since HandOut overwrites the slot's offset and cell and has its
        // picture redrawn.
        if (slot.offset >= 0) sink.FixSlot(k);
        HandOut(k, sink);
    }
}

void PageReveal::HandOut(int32_t k, GlyphSink& sink) {
    RevealSlot& slot = slots_[k];
    const int32_t length = Length();
    while (position_ < length) {
        const char c = text_[position_];
        if (c == kLineBreakMark) {
            nextCell_ = CellAfterMark(text_, std::size_t(position_), nextCell_, columns_);
            ++position_;
            continue;
        }
        if (!IsLeadByte(c)) {
            ++position_;
            continue;
        }
        slot.offset = position_;
        slot.counter = 0;
        slot.duration = speed_;
        slot.cell = nextCell_++;
        // A lead byte that ends the text must not carry the position past the end.
        position_ = std::min(position_ + 2, length);
        done_ = false;
        sink.PrepareSlot(k);
        return;
    }
    slot.counter = -1;
}

}  // namespace rv::novel
