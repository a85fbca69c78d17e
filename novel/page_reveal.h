// The character-by-character reveal of a page: which characters are on the
// page, which are appearing in the five animation slots, and where the next
// one goes. It draws nothing itself; what is to be drawn is handed to a
// GlyphSink as it happens.
//
// With draw speed s, min(5, s - 1) slots are armed: slot 0 fires on the
// first Step and the others s / 5 steps apart; from then on each slot takes
// a new character every s steps and keeps it appearing for s steps before it
// is fixed on the page. Only two-byte characters are revealed (one-byte
// characters other than the mark are passed over); a page rebuild draws
// every character up to the reveal position, one-byte ones included.
#pragma once

#include <algorithm>
#include <cstdint>

#include "novel/page_text.h"

namespace rv::novel {

// A slot of the reveal: counter -1 when idle; offset -1 before its first
// character.
struct RevealSlot {
    int32_t counter = -1;
    int32_t duration = 0;
    int32_t cell = 0;
    int32_t offset = -1;
};

class GlyphSink {
public:
    // A character of the page (its first byte; two bytes are read) goes at
    // `cell` while the page is rebuilt.
    virtual void PlaceGlyph(const char* character, int32_t cell) = 0;
    // Slot `slot` ended its character: it goes onto the page.
    virtual void FixSlot(int32_t slot) = 0;
    // Slot `slot` took a new character: its picture is made.
    virtual void PrepareSlot(int32_t slot) = 0;

protected:
    ~GlyphSink() = default;
};

class PageReveal {
public:
    static constexpr int32_t kSlots = 5;
    // Draw speeds are kept within 0 .. kMaxSpeed; negative ones act as 0.
    static constexpr int32_t kMaxSpeed = 32767;

    // A new text, revealed from its start (at once with speed 0).
    void SetText(const char* text);
    // A line-break mark and `text` appended; the reveal goes on from where it
    // is. Characters still appearing are fixed on the page first.
    void AddText(const char* text, GlyphSink& sink);
    // The speed of the next SetText or AddText; the whole text shows now.
    void SetDrawSpeed(int32_t frames);
    // The whole text at once: no character appears any more and the page is
    // to be rebuilt.
    void ShowAll();
    // An empty text, shown at once.
    void Clear();

    // Rebuilds the page: every character before the reveal position is
    // placed in its cell, and the next character goes behind them.
    void RebuildPage(GlyphSink& sink);
    // One frame of the waiting mark (0 .. 179).
    void Blink() { blink_ = (blink_ + 1) % 180; }
    // One frame of the reveal: counts every armed slot on, fixes what ended
    // and hands out the next characters. Done when no slot is counting.
    void Step(GlyphSink& sink);

    void SetColumns(int32_t columns) { columns_ = std::clamp(columns, 1, CellLayout::kMaxColumns); }
    int32_t Columns() const { return columns_; }
    const char* Text() const { return text_; }
    int32_t DrawSpeed() const { return speed_; }
    bool Done() const { return done_; }
    bool RedrawPending() const { return redrawPending_; }
    int32_t BlinkCounter() const { return blink_; }
    int32_t RevealPosition() const { return position_; }
    int32_t NextCell() const { return nextCell_; }
    // The slots that the current speed uses: min(5, s - 1), at least 0.
    int32_t ActiveSlots() const;
    const RevealSlot& Slot(int32_t k) const { return slots_[k]; }

private:
    int32_t Length() const;
    // The reveal of the text from the reveal position on: the slots armed,
    // or with speed 0 the whole text at once.
    void Start();
    void Arm();
    void HandOut(int32_t k, GlyphSink& sink);

    PageText text_{};
    int32_t speed_ = 60;
    int32_t position_ = 0;  // byte offset of the next character to hand out
    int32_t nextCell_ = 0;
    int32_t columns_ = 1;
    int32_t blink_ = 0;
    bool done_ = true;
    bool redrawPending_ = false;
    RevealSlot slots_[kSlots];
};

}  // namespace rv::novel
