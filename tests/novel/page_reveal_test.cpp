/*
 * Drives a PageReveal frame by frame and compares what it hands out with expected frames, byte
 * offsets and cells. A test sets the text, then repeats one order per frame: advance the
 * recorder's frame, rebuild the page if a redraw is pending, then step. The recorder is the sink
 * for both calls and looks back into the reveal for slot data, so one log holds prepared, fixed
 * and page glyphs in call order. Tests that need to see the state between frames run that loop
 * themselves.
 */
#include "novel/page_reveal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv::novel {
namespace {

// A full-width character (two bytes).
const std::string A = "\x82\xA0";

// The offset counts bytes in the page text and the cell counts places on the page, so full-width
// characters in a row move the first by 2 and the second by 1. Page glyphs belong to no slot and
// carry slot -1.
struct Event {
    int frame;
    char kind;  // 'p' prepare, 'f' fix, 'g' page glyph
    int32_t slot, offset, cell;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Event.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{frame " << e.frame << " " << e.kind << " slot " << e.slot << " offset " << e.offset << " cell "
               << e.cell << "}";
}

// Records what the reveal hands out, frame by frame.
class Recorder final : public GlyphSink {
public:
    // Only a reference is kept, so the reveal must outlive its recorder.
    explicit Recorder(const PageReveal& reveal) : reveal_(reveal) {}
    // The pointer must lie inside the reveal's own text; the subtraction then gives the
    // character's byte offset.
    void PlaceGlyph(const char* character, int32_t cell) override {
        events.push_back({frame, 'g', -1, int32_t(character - reveal_.Text()), cell});
    }
    // The slot is read during the call because slots are reused: with seven characters the sixth
    // takes slot 0 again, and a later look would find its data instead.
    void FixSlot(int32_t k) override {
        events.push_back({frame, 'f', k, reveal_.Slot(k).offset, reveal_.Slot(k).cell});
    }
    void PrepareSlot(int32_t k) override {
        events.push_back({frame, 'p', k, reveal_.Slot(k).offset, reveal_.Slot(k).cell});
    }
    std::vector<Event> Of(char kind) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    // Advanced by the driving loop, not by the callbacks. A rebuild made before any loop is logged
    // under frame 0.
    int frame = 0;
    std::vector<Event> events;

private:
    const PageReveal& reveal_;
};

// Runs frames as the text box does: a rebuild when one is pending, then the
// reveal step or the waiting mark.
int RunUntilDone(PageReveal& reveal, Recorder& sink, int limit = 10000) {
    // The limit is compared with the recorder's running frame, which is not reset between calls,
    // so a second run on the same recorder goes on counting from where the first ended.
    while (sink.frame < limit) {
        // Counting comes before the calls, so the first frame is 1.
        ++sink.frame;
        if (reveal.RedrawPending()) reveal.RebuildPage(sink);
        if (reveal.Done()) return sink.frame;
        reveal.Step(sink);
        if (reveal.Done()) return sink.frame;
    }
    // The limit was reached with the reveal unfinished; callers tell this from a real end frame by
    // its sign.
    return -1;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Done and drawn are separate here: the text counts as revealed right after SetText, but its
// glyphs reach the sink only with the rebuild. The offsets 0, 2 and 3 follow from a two-byte, a
// one-byte and another two-byte character.
TEST(PageReveal, SpeedZeroShowsTheWholeTextAtOnce) {
    PageReveal reveal;
    reveal.SetColumns(10);
    reveal.SetDrawSpeed(0);
    reveal.SetText((A + "x" + A).c_str());
    EXPECT_TRUE(reveal.Done());
    EXPECT_TRUE(reveal.RedrawPending());
    Recorder sink(reveal);
    reveal.RebuildPage(sink);
    // The rebuild draws the one-byte character too, in a cell of its own.
    EXPECT_EQ(sink.Of('g'), (std::vector<Event>{{0, 'g', -1, 0, 0}, {0, 'g', -1, 2, 1}, {0, 'g', -1, 3, 2}}));
    EXPECT_EQ(reveal.NextCell(), 3);
    EXPECT_FALSE(reveal.RedrawPending());
}

// No speed is set, so this runs at the default. Five slots share 60 frames, which gives the
// spacing of 12. The sixth character starts in frame 1 + 5 * 12 = 61, the same frame in which slot
// 0 fixes the first one (1 + 60) and becomes free.
TEST(PageReveal, SpeedSixtyStartsACharacterEveryTwelveFrames) {
    PageReveal reveal;
    reveal.SetColumns(10);
    reveal.SetText(Repeat(A, 7).c_str());
    Recorder sink(reveal);
    const int end = RunUntilDone(reveal, sink);

    std::vector<Event> prepared = sink.Of('p');
    // ASSERT leaves the test here on a wrong count, before the loop indexes past the end.
    ASSERT_EQ(prepared.size(), 7u);
    const int starts[7] = {1, 13, 25, 37, 49, 61, 73};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(prepared[i].frame, starts[i]) << i;
        EXPECT_EQ(prepared[i].slot, i % 5) << i;
        EXPECT_EQ(prepared[i].offset, 2 * i) << i;
        EXPECT_EQ(prepared[i].cell, i) << i;
    }
    // Each is fixed on the page at its 60th frame, by the slot it took.
    std::vector<Event> fixed = sink.Of('f');
    ASSERT_EQ(fixed.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(fixed[i].frame, starts[i] + 60) << i;
        EXPECT_EQ(fixed[i].cell, i) << i;
    }
    // The reveal ends in the frame in which the last one is fixed.
    EXPECT_EQ(end, 73 + 60);
}

TEST(PageReveal, AtMostFiveCharactersAppearAtOnce) {
    PageReveal reveal;
    reveal.SetColumns(10);
    reveal.SetText(Repeat(A, 20).c_str());
    Recorder sink(reveal);
    int most = 0;
    // The frame cap only guards against a reveal that does not end: the twentieth character starts
    // in frame 1 + 19 * 12 = 229 and is fixed in frame 289.
    while (!reveal.Done() && sink.frame < 2000) {
        ++sink.frame;
        if (reveal.RedrawPending()) reveal.RebuildPage(sink);
        reveal.Step(sink);
        int inFlight = 0;
        // A slot counts as in flight only if both its counter and its offset are non-negative.
        for (int k = 0; k < PageReveal::kSlots; ++k)
            if (reveal.Slot(k).counter >= 0 && reveal.Slot(k).offset >= 0) ++inFlight;
        most = std::max(most, inFlight);
    }
    EXPECT_EQ(most, 5);
    EXPECT_EQ(sink.Of('f').size(), 20u);
}

TEST(PageReveal, LowSpeedsArmFewerSlotsAllAtOnce) {
    // Speed 1 arms no slot: the reveal ends at once with nothing shown.
    for (int speed = 1; speed <= 6; ++speed) {
        PageReveal reveal;
        reveal.SetColumns(10);
        reveal.SetDrawSpeed(speed);
        reveal.SetText(Repeat(A, 8).c_str());
        EXPECT_EQ(reveal.ActiveSlots(), std::min(speed - 1, 5)) << speed;
        Recorder sink(reveal);
        ++sink.frame;
        reveal.RebuildPage(sink);
        reveal.Step(sink);
        const std::size_t first = sink.Of('p').size();
        if (speed == 1) {
            EXPECT_TRUE(reveal.Done());
            EXPECT_EQ(first, 0u);
        } else if (speed < 5) {
            // s / 5 is 0: every armed slot starts on the first frame.
            EXPECT_EQ(first, std::size_t(speed - 1)) << speed;
        } else {
            // At speeds 5 and 6 the same division gives 1, so the slots start a frame apart and
            // one step prepares a single character.
            EXPECT_EQ(first, 1u) << speed;
        }
    }
}

TEST(PageReveal, OnlyTwoByteCharactersAreRevealed) {
    PageReveal reveal;
    reveal.SetColumns(10);
    // The bytes are a at 0, b at 1, a full-width character at 2, c at 4 and another at 5. During
    // the reveal the skipped letters take no cell, so the two land in cells 0 and 1.
    reveal.SetText(("ab" + A + "c" + A).c_str());
    Recorder sink(reveal);
    RunUntilDone(reveal, sink);
    std::vector<Event> prepared = sink.Of('p');
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_EQ(prepared[0].offset, 2);
    EXPECT_EQ(prepared[0].cell, 0);
    EXPECT_EQ(prepared[1].offset, 5);
    EXPECT_EQ(prepared[1].cell, 1);

    // After a rebuild the one-byte characters take cells.
    reveal.ShowAll();
    sink.events.clear();
    reveal.RebuildPage(sink);
    EXPECT_EQ(sink.Of('g').size(), 5u);
    EXPECT_EQ(reveal.NextCell(), 5);
}

TEST(PageReveal, SetTextWidensDigitsAndAddTextDoesNot) {
    PageReveal reveal;
    reveal.SetColumns(10);
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the 3 would become part of it.
    reveal.SetText("1\x82\x51" "3");
    Recorder sink(reveal);
    RunUntilDone(reveal, sink);
    EXPECT_EQ(sink.Of('p').size(), 3u);

    // Emptying the page first makes the offsets of the added text count from 0: mark at 0,
    // one-byte 1 at 1, full-width 2 at 2.
    reveal.SetText("");
    RunUntilDone(reveal, sink);
    sink.events.clear();
    reveal.AddText("1\x82\x51" "3", sink);
    RunUntilDone(reveal, sink);
    std::vector<Event> prepared = sink.Of('p');
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].offset, 2);  // behind the appended mark and the 1
}

// A mark moves to the next row, except right after a full row, where it changes nothing. In the
// fourth case two characters fill cells 0 and 1, the first mark leaves the position at 2, and the
// second skips that row to 4.
TEST(PageReveal, MarksBreakRowsInTheRevealAndTheRebuild) {
    struct Case {
        std::string text;
        std::vector<int32_t> cells;
    };
    // Two columns.
    const Case cases[] = {
        {"\\" + A, {2}},
        {A + "\\" + A, {0, 2}},
        {A + A + "\\" + A, {0, 1, 2}},
        {A + A + "\\\\" + A, {0, 1, 4}},
        {A + "\\", {0}},
    };
    for (const Case& c : cases) {
        PageReveal reveal;
        reveal.SetColumns(2);
        reveal.SetText(c.text.c_str());
        Recorder sink(reveal);
        EXPECT_GT(RunUntilDone(reveal, sink), 0);
        std::vector<int32_t> revealed, rebuilt;
        for (const Event& e : sink.Of('p')) revealed.push_back(e.cell);
        reveal.ShowAll();
        reveal.RebuildPage(sink);
        // The log is not cleared before this rebuild, so the comparison also requires that the
        // rebuild at the start of the reveal drew no page glyph.
        for (const Event& e : sink.Of('g')) rebuilt.push_back(e.cell);
        EXPECT_EQ(revealed, c.cells) << c.text;
        EXPECT_EQ(rebuilt, c.cells) << c.text;
    }
}

TEST(PageReveal, AddTextStartsANewRowAndFixesWhatIsInFlight) {
    PageReveal reveal;
    reveal.SetColumns(4);
    reveal.SetText((A + A).c_str());
    Recorder sink(reveal);
    // Twenty frames put both characters in flight with neither finished: they start in frames 1
    // and 13, and the first would be fixed in frame 61.
    for (int i = 0; i < 20; ++i) {
        ++sink.frame;
        if (reveal.RedrawPending()) reveal.RebuildPage(sink);
        reveal.Step(sink);
    }
    ASSERT_EQ(sink.Of('p').size(), 2u);
    ASSERT_EQ(sink.Of('f').size(), 0u);
    reveal.AddText(A.c_str(), sink);
    // AddText itself fixes both through the sink, without waiting for a step.
    EXPECT_EQ(sink.Of('f').size(), 2u);
    EXPECT_FALSE(reveal.RedrawPending());
    RunUntilDone(reveal, sink);
    std::vector<Event> prepared = sink.Of('p');
    ASSERT_EQ(prepared.size(), 3u);
    // Two characters leave the position at cell 2; the mark put before the added text moves it to
    // 4, the start of the second row.
    EXPECT_EQ(prepared[2].cell, 4);
    EXPECT_EQ(sink.Of('f').size(), 3u);

    // A row just filled takes the added text without an empty row.
    reveal.SetDrawSpeed(0);
    reveal.SetText((A + A + A + A).c_str());
    reveal.AddText(A.c_str(), sink);
    sink.events.clear();
    reveal.RebuildPage(sink);
    EXPECT_EQ(sink.Of('g').back().cell, 4);
}

// The counter runs from 0 to 179 and wraps on the 180th call. The 50 calls before SetText and
// Clear make it non-zero, so that their resets show.
TEST(PageReveal, WaitingMarkCountsAndRestarts) {
    PageReveal reveal;
    for (int i = 0; i < 179; ++i) reveal.Blink();
    EXPECT_EQ(reveal.BlinkCounter(), 179);
    reveal.Blink();
    EXPECT_EQ(reveal.BlinkCounter(), 0);
    for (int i = 0; i < 50; ++i) reveal.Blink();
    reveal.SetText("x");
    EXPECT_EQ(reveal.BlinkCounter(), 0);
    for (int i = 0; i < 50; ++i) reveal.Blink();
    reveal.Clear();
    EXPECT_EQ(reveal.BlinkCounter(), 0);
}

TEST(PageReveal, SpeedsOutsideTheRangeAreKeptWithinIt) {
    PageReveal reveal;
    reveal.SetDrawSpeed(-5);
    EXPECT_EQ(reveal.DrawSpeed(), 0);
    // A speed clamped to 0 acts like a set 0: the text is done at once.
    reveal.SetText(A.c_str());
    EXPECT_TRUE(reveal.Done());
    reveal.SetDrawSpeed(100000);
    EXPECT_EQ(reveal.DrawSpeed(), PageReveal::kMaxSpeed);
}

TEST(PageReveal, ACutCharacterAtTheEndIsNotReadPast) {
    PageReveal reveal;
    reveal.SetColumns(10);
    // 254 one-byte characters and a lead byte without its second byte.
    reveal.SetText((std::string(254, 'a') + "\x82").c_str());
    Recorder sink(reveal);
    EXPECT_GT(RunUntilDone(reveal, sink), 0);
    // The lone lead byte at offset 254 is still prepared once, and the position then stops at 255.
    // Advancing by two would give 256, past the end of the text.
    ASSERT_EQ(sink.Of('p').size(), 1u);
    EXPECT_EQ(reveal.RevealPosition(), 255);
}

}  // namespace
}  // namespace rv::novel
