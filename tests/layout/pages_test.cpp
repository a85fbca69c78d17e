// Opening pages from layout files (records, rectangles, limits, messages and
// the failure rules for pictures), and what open pages do frame by frame
// with the cursor and buttons injected into SDL's queue.
#include <string>
#include <vector>

#include "layout/method_ids.h"
#include "layout/object_values.h"
#include "tests/layout/layout_fixture.h"

namespace rv::test {
namespace {

using layout::LayoutObject;
using layout::LayoutPage;
using layout::ObjectKind;
using layout::PanefoldObject;
using Strings = std::vector<std::string>;

// Writes small layout texts to disk, opens their pages through a PanefoldObject and compares the
// resulting slots and objects with exact numbers. The opening tests read that state right after
// OpenPage; the update tests then send cursor and button events through Step and look at the
// counters, hover values and event text the frame leaves. A layout must be written before a page
// is opened from it. The fixture collects messages, and TakeMessages empties that list, so a test
// that takes them part way sees just the later ones next time.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class Pages : public LayoutTestBase {
protected:
    // The base fixture is set up before the pictures are written. Their sizes carry many expected
    // values below: a.png gives areas of 100 x 50, and cells.png splits into two columns and two
    // rows of 32 x 16 cells.
    void SetUp() override {
        LayoutTestBase::SetUp();
        WriteSolid("a.png", 100, 50, kWhite);
        WriteSolid("cells.png", 64, 32, kWhite);
    }
    // Returns a reference into the live page list. Closing a page moves the later ones down a
    // slot, so look the page up again after a Close instead of keeping the reference.
    const LayoutPage& Slot(PanefoldObject& p, int32_t i) { return p.Pages().Slot(i); }
    // i counts the objects made from the page's records, not its lines: directives such as #RECT
    // take no index. Nothing checks the range here, so an ASSERT on the slot's count belongs ahead
    // of reads that rely on it.
    const LayoutObject& Object(PanefoldObject& p, int32_t slot, int32_t i) {
        return p.Pages().Slot(slot).objects[std::size_t(i)];
    }
    // Ids come in slot order, which is the order of opening. Two copies of a page give the same id
    // twice.
    std::vector<int32_t> OpenIds(PanefoldObject& p) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < p.Pages().OpenCount(); ++i) ids.push_back(p.Pages().Slot(i).id);
        return ids;
    }
    std::string Event(PanefoldObject& p) { return p.EventText(); }
};

// For Text and PurText the last two fields hold the right and bottom edges, so pass those as w and
// h. EXPECT lets all four fields report in one run.
void ExpectArea(const LayoutObject& o, int32_t x, int32_t y, int32_t w, int32_t h) {
    EXPECT_EQ(o.x, x);
    EXPECT_EQ(o.y, y);
    EXPECT_EQ(o.width, w);
    EXPECT_EQ(o.height, h);
}

TEST_F(Pages, APictureAndAClickAreaOfItsSize) {
    // Three spellings of one record: blanks, commas and tabs all separate fields, a run of
    // separators counts as one, case is ignored and a trailing blank adds no field.
    for (const char* image : {"Image a.png 0 10 20", "Image,a.png,,0,,10,20", "iMAGE\ta.png\t0 10,20 "}) {
        SCOPED_TRACE(image);
        WriteLayout("t.txt", std::string("1\n") + image + "\nClick go\n");
        PanefoldObject& p = NewPanefold();
        p.OpenPage(1);
        ASSERT_EQ(OpenIds(p), std::vector<int32_t>{1});
        ASSERT_EQ(Slot(p, 0).count, 2);
        // Without a #Frame record a page's opening transition lasts 30 frames.
        EXPECT_EQ(Slot(p, 0).frames, 30);
        const LayoutObject& picture = Object(p, 0, 0);
        EXPECT_EQ(picture.kind, ObjectKind::kImage);
        ASSERT_NE(picture.picture, nullptr);
        ExpectArea(picture, 10, 20, 100, 50);
        EXPECT_EQ(picture.colour, kWhite);
        const LayoutObject& click = Object(p, 0, 1);
        EXPECT_EQ(click.kind, ObjectKind::kClick);
        // Click has no coordinates of its own. It takes the page's current rectangle, which the
        // Image record has just set to its own position and the size of a.png.
        ExpectArea(click, 10, 20, 100, 50);
        EXPECT_EQ(TextOf(click.value), "go");
        EXPECT_EQ(TakeMessages(), Strings{});
    }
}

TEST_F(Pages, HeadersInsAndCopies) {
    // A header is read by its leading number, so "01" is page 1 and "7abc" is page 7. Headers need
    // not be sorted, but INS ends the search, which hides page 2.
    WriteLayout("t.txt", "; pages in any order\n3\nClick three\n01\nClick one\n7abc\nClick seven\nINS\n2\nClick two\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    p.OpenPage(7);
    p.OpenPage(3);
    p.OpenPage(1);  // a second copy
    EXPECT_EQ(OpenIds(p), (std::vector<int32_t>{1, 7, 3, 1}));
    EXPECT_EQ(TextOf(Object(p, 1, 0).value), "seven");
    EXPECT_EQ(TextOf(Object(p, 3, 0).value), "one");
    EXPECT_EQ(Slot(p, 2).count, 1) << "the body of page 3 ends at the next header";
    EXPECT_EQ(TakeMessages(), Strings{});

    // Behind INS, and below 0, nothing is found; a slot taken stays open empty.
    p.OpenPage(2);
    // Page 2 keeps slot 4 although its search failed, whereas -4 gets no slot: five ids, but two
    // messages.
    p.OpenPage(-4);
    EXPECT_EQ(OpenIds(p), (std::vector<int32_t>{1, 7, 3, 1, 2}));
    EXPECT_EQ(Slot(p, 4).count, 0);
    EXPECT_EQ(TakeMessages(), (Strings{"指定されたページが見つかりませんでした\\n[t.txt,2]",
                                       "指定されたページが見つかりませんでした\\n[t.txt,-4]"}));

    PanefoldObject& missing = NewPanefold("none.txt");
    // A file that does not exist ends like a page that is not in its file: the same message, and
    // an empty page stays open.
    missing.OpenPage(5);
    EXPECT_EQ(OpenIds(missing), std::vector<int32_t>{5});
    EXPECT_EQ(TakeMessages(), Strings{"指定されたページが見つかりませんでした\\n[none.txt,5]"});
}

TEST_F(Pages, SixteenPagesAtMost) {
    std::string text;
    for (int i = 0; i < 17; ++i) text += std::to_string(i) + "\nClick e" + std::to_string(i) + "\n";
    WriteLayout("t.txt", text);
    PanefoldObject& p = NewPanefold();
    for (int i = 0; i < 16; ++i) p.OpenPage(i);
    EXPECT_EQ(TakeMessages(), Strings{});
    // The seventeenth opening is refused with a message. The loop below shows that it neither
    // replaced nor disturbed one of the sixteen open pages.
    p.OpenPage(16);
    EXPECT_EQ(TakeMessages(), Strings{"作成可能なページ数の\\n限界を超えました"});
    ASSERT_EQ(p.Pages().OpenCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(TextOf(Object(p, i, 0).value), "e" + std::to_string(i));
}

TEST_F(Pages, ThirtyTwoObjectsAtMost) {
    std::string body;
    for (int i = 0; i < 32; ++i) body += "Click c" + std::to_string(i) + "\n";
    // The limit is reported when something follows the 32nd object, not when that object is made.
    // Blank and comment lines do not count, so last.txt is silent. In more.txt the next page's
    // header is enough to raise the message, although page 1 has no further record.
    WriteLayout("last.txt", "1\n" + body + "\n;comment\n \n");
    WriteLayout("more.txt", "1\n" + body + "2\nClick two\n");
    WriteLayout("over.txt", "1\n" + body + "  ;after the limit\nClick c32\n");
    struct Case {
        const char* file;
        Strings messages;
    } cases[] = {
        {"last.txt", {}},
        {"more.txt", {"作成可能なオブジェクト数の\\n限界を超えました"}},
        {"over.txt", {"作成可能なオブジェクト数の\\n限界を超えました"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PanefoldObject& p = NewPanefold(c.file);
        p.OpenPage(1);
        EXPECT_EQ(TakeMessages(), c.messages);
        ASSERT_EQ(p.Pages().OpenCount(), 1);
        EXPECT_EQ(Slot(p, 0).count, 32);
        EXPECT_EQ(TextOf(Object(p, 0, 31).value), "c31");
    }
}

TEST_F(Pages, RectanglesTargetsAndNestedPages) {
    // Page 1 yields five objects: two Clicks, the Image, the rotation and the last Click. The #
    // records, OpenPage, SetText, SetVal and the unknown words take no index and raise no message.
    // "#frame" works in lower case too.
    WriteLayout("t.txt",
                "1\n"
                "#RECT 5 6 7 8\nClick rect\n"
                "#all\nClick all\n"
                "Image a.png 0 10 20\n"
                "OpenPage 2\n"
                "&AlwaysRotation 4\n"
                "#frame 60\n"
                "#unknown 1 2\n"
                "SetText x\nSetVal y\nMystery z\n"
                "Click after\n"
                "2\n"
                "&ActionAlpha 0 255 10\n"
                "Click inner\n"
                "Text hi 0 1 2 3 4 20\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    EXPECT_EQ(TakeMessages(), Strings{});
    ASSERT_EQ(OpenIds(p), (std::vector<int32_t>{1, 2}));
    const LayoutPage& outer = Slot(p, 0);
    EXPECT_EQ(outer.frames, 60);
    ASSERT_EQ(outer.count, 5);
    ExpectArea(Object(p, 0, 0), 5, 6, 7, 8);
    ExpectArea(Object(p, 0, 1), 0, 0, 640, 480);
    // The effect after the nested page still acts on page 1's picture.
    EXPECT_EQ(Object(p, 0, 3).kind, ObjectKind::kAlwaysRotation);
    // The target is an object index within the page: 2 is the Image, after the two Clicks. Page
    // 2's records, opened in between, must not change it.
    EXPECT_EQ(Object(p, 0, 3).target, 2);
    EXPECT_EQ(Object(p, 0, 3).effectFrames, 4);
    // The rectangle was the picture's, unchanged by the effect and the nested page.
    ExpectArea(Object(p, 0, 4), 10, 20, 100, 50);
    EXPECT_EQ(TextOf(Object(p, 0, 4).value), "after");

    // Page 2 starts with its own rectangle and no effect target.
    const LayoutPage& inner = Slot(p, 1);
    EXPECT_EQ(inner.frames, 30);
    ASSERT_EQ(inner.count, 3);
    EXPECT_EQ(Object(p, 1, 0).target, -1);
    ExpectArea(Object(p, 1, 1), 0, 0, 640, 480);
    // Text holds right and bottom; a font of half the size.
    const LayoutObject& text = Object(p, 1, 2);
    // The record gives x 1, y 2, width 3 and height 4, so the edges are 1 + 3 = 4 and 2 + 4 = 6.
    ExpectArea(text, 1, 2, 4, 6);
    EXPECT_EQ(text.drawType, 0);
}

TEST_F(Pages, FieldsOfEveryKind) {
    // A Click behind each of the first three records exposes the rectangle that record leaves,
    // which can differ from the object's own area. All fourteen lines below the header make an
    // object, so the indices follow the lines.
    WriteLayout("t.txt",
                "1\n"
                "Action a.png 3 1 2\nClick after-action\n"
                "PurImg cells.png 1 -4 -5 32 16 1\nClick after-purimg\n"
                "TList 5 10 20 200 24 32 FFFFFF 00FF00\nClick after-list\n"
                "Text hello 2 1 2 30 40 16\n"
                "Text red 1 1 2 30 40 16 FF0000\n"
                "PurText p 0 5 6 7 8 16 FF0000\n"
                "&ActionColor -1 300 0\n"
                "&AlwaysAlpha 10 20\n"
                "RClick r\nOnMouse m\nClick\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    EXPECT_EQ(TakeMessages(), Strings{});
    ASSERT_EQ(Slot(p, 0).count, 14);

    // An Action with a whole picture has no area of its own; the rectangle
    // still gets the picture's size.
    ExpectArea(Object(p, 0, 0), 1, 2, 0, 0);
    EXPECT_EQ(Object(p, 0, 0).drawType, 3);
    EXPECT_EQ(Object(p, 0, 0).colour, kWhite);
    ExpectArea(Object(p, 0, 1), 1, 2, 100, 50);
    // Cells: the area and rectangle are the cell size; PurImg keeps colour 0.
    const LayoutObject& pur = Object(p, 0, 2);
    ExpectArea(pur, -4, -5, 32, 16);
    EXPECT_EQ(pur.cell, 1);
    EXPECT_EQ(pur.colour, 0u);
    ASSERT_NE(pur.picture, nullptr);
    EXPECT_EQ(pur.picture->GetCellWidth(), 32);
    ExpectArea(Object(p, 0, 3), -4, -5, 32, 16);

    const LayoutObject& list = Object(p, 0, 4);
    EXPECT_EQ(list.rows, 5);
    // The list object holds the size of one row, 200 x 24. The rectangle it leaves for the next
    // Click covers all rows: 5 * 24 = 120 high.
    ExpectArea(list, 10, 20, 200, 24);
    EXPECT_EQ(list.listColour, kWhite);
    EXPECT_EQ(list.highlightColour, 0xFF00FF00u);
    // -1 means that no row is under the cursor; 0 would already be the first row.
    EXPECT_EQ(list.hover, -1);
    EXPECT_TRUE(list.items.empty());
    ExpectArea(Object(p, 0, 5), 10, 20, 200, 120);

    EXPECT_EQ(Object(p, 0, 6).drawType, 2);
    EXPECT_EQ(Object(p, 0, 6).textColour, kWhite) << "eight fields: white";
    EXPECT_EQ(Object(p, 0, 7).textColour, 0xFFFF0000u);
    EXPECT_EQ(Object(p, 0, 8).textColour, kWhite) << "PurText is always white";
    // Right is 5 + 7 = 12 and bottom is 6 + 8 = 14.
    ExpectArea(Object(p, 0, 8), 5, 6, 12, 14);

    const LayoutObject& color = Object(p, 0, 9);
    EXPECT_EQ(color.from, 255) << "negative levels become 255";
    // The upper end is limited as well: 300 becomes 255. A length of 0 frames becomes 1 below.
    EXPECT_EQ(color.to, 255);
    EXPECT_EQ(color.effectFrames, 1);
    EXPECT_EQ(color.target, 8);
    // The effect keeps the rectangle as position and size, 7 x 8, although its target at index 8
    // stores edges.
    const auto& hover = color.hoverArea;
    EXPECT_EQ(std::vector<int32_t>({hover.x, hover.y, hover.width, hover.height}),
              std::vector<int32_t>({5, 6, 7, 8}));
    // AlwaysAlpha was written without a length, which gives the same minimum of 1 frame as a
    // written 0.
    EXPECT_EQ(Object(p, 0, 10).effectFrames, 1);
    EXPECT_TRUE(Object(p, 0, 10).countingUp);
    EXPECT_EQ(Object(p, 0, 11).kind, ObjectKind::kRClick);
    EXPECT_EQ(Object(p, 0, 12).kind, ObjectKind::kOnMouse);
    // A missing event text reads as the integer 0.
    EXPECT_EQ(Object(p, 0, 13).value.type, kInteger);
}

TEST_F(Pages, PicturesThatCannotBeLoaded) {
    WriteLayout("t.txt",
                "1\n"
                "Image gone.png 0 1 2\n"
                "Action cells-gone.png 0 1 2 32 16\n"
                "PurImg gone2.png 0 1 2\n"
                "Image a.png 0 0 0\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    // The Image and the PurImg each report their file and ask the host to quit. The Action's
    // missing file does neither, so three failures give two messages and two requests.
    EXPECT_EQ(TakeMessages(), (Strings{"gone.png", "gone2.png"}));
    EXPECT_EQ(host_.quitRequests, 2);
    ASSERT_EQ(Slot(p, 0).count, 4) << "reading goes on";
    EXPECT_EQ(Object(p, 0, 0).picture, nullptr);
    ExpectArea(Object(p, 0, 1), 1, 2, 32, 16);  // keeps its area
    EXPECT_EQ(Object(p, 0, 1).picture, nullptr);
    EXPECT_NE(Object(p, 0, 3).picture, nullptr);
    Steps(2);  // objects without pictures draw nothing
}

// Files no one should write: each opens without a crash, a hang or a read
// past its text, with what the limits say.
TEST_F(Pages, DamagedFiles) {
    // The fixed seed makes the same 20000 bytes in each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the bytes may include zeros and line ends.
    std::string junk;
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += char(seed >> 16);
    }
    std::string many = "1\n";
    // Rectangles make no objects, so these lines test a long body without reaching the limit of
    // 32.
    for (int i = 0; i < 5000; ++i) many += "#RECT 1 2 3 4\n";
    struct Case {
        const char* what;
        std::string text;
        int32_t opened;  // pages open afterwards
    } cases[] = {
        {"overlong lines", "1\nClick " + std::string(100000, 'x') + " " + std::string(70000, ',') + "\n", 1},
        {"missing fields", "1\nImage\nAction\nPurImg\nTList\nText\nPurText\n&ActionColor\n&AlwaysRotation\n#RECT\n", 1},
        {"numbers out of range",
         "1\nTList 99999999999 2147483647 2147483647 2147483647 2147483647 -9\n"
         "Text t 0 -2000000000 -2000000000 2147483647 2147483647 3\n#Frame -5\n"
         "&AlwaysRotation 2147483647\n&AlwaysAlpha 0 255 2147483647\nClick x\n",
         1},
        {"thousands of lines", many, 1},
        {"binary junk", "1\n" + junk, 1},
        {"a page that opens itself", "1\nOpenPage 1\nClick x\n", 16},
        {"two pages that open each other", "1\nOpenPage 2\n2\nOpenPage 1\n", 16},
        {"a page that closes and opens itself", "1\nClosePage 1\nOpenPage 1\nClick x\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLayout("bad.txt", c.text);
        PanefoldObject& p = NewPanefold("bad.txt");
        p.OpenPage(1);
        // Pages that open themselves or each other go on until all 16 slots are taken, which is
        // what ends the nesting. The page that closes itself first must leave 0, so its OpenPage
        // line may not bring it back.
        EXPECT_EQ(p.Pages().OpenCount(), c.opened);
        // The two clicks hit the last and first pixel of the 640 x 480 screen. The skip and the
        // next frame then run the damaged page with its transition finished.
        Step(ClickAt(639, 479));
        Step(ClickAt(0, 0));
        p.Pages().SkipTransitions();
        Step();
        p.ReleaseResources();
        // The texts are not compared here; taking them keeps one case's messages from piling up
        // into the next.
        TakeMessages();
    }
}

// ---- the update step ----

TEST_F(Pages, ClickEdgesAreHalfOpenAndHoverIsClosed) {
    // Click and Action cover the same 100 x 20 area at (10, 100) but test it differently. The
    // click area takes x from 10 to 109 and y from 100 to 119; the hover test also takes 110 and
    // 120. At (110, 120) the Action is therefore hovered while the click misses.
    WriteLayout("t.txt", "1\nAction a.png 0 10 100 100 20\n#RECT 10 100 100 20\nClick go\nRClick right\n");
    WriteLayout("mouse.txt", "1\n#RECT 10 100 100 20\nOnMouse over\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    struct Case {
        int x, y;
        bool inside;  // half-open
        int hover;    // closed test on the Action's 100 x 20 cell
    } cases[] = {
        {10, 100, true, 1}, {109, 119, true, 1}, {110, 100, false, 1}, {110, 120, false, 1},
        {9, 100, false, 0}, {111, 100, false, 0}, {10, 121, false, 0}, {10, 99, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        Step(ClickAt(c.x, c.y));
        EXPECT_EQ(Event(p), c.inside ? "go" : "");
        EXPECT_EQ(Object(p, 0, 0).hover, c.hover);
        // This frame also separates the left press from the right one, since a press directly
        // after another does not count as a click.
        Step({Motion(c.x, c.y)});
        EXPECT_EQ(Event(p), "") << "a click is an event in one frame only";
        Step(ClickAt(c.x, c.y, SDL_BUTTON_RIGHT));
        EXPECT_EQ(Event(p), c.inside ? "right" : "");
    }
    PanefoldObject& over = NewPanefold("mouse.txt");
    over.OpenPage(1);
    Step({Motion(109, 100)});
    EXPECT_EQ(Event(over), "over");
    Step();
    EXPECT_EQ(Event(over), "over") << "no button needed";
    // OnMouse uses the half-open test of the clicks: 109 is inside, 110 is not, although an Action
    // would still be hovered there.
    Step({Motion(110, 100)});
    EXPECT_EQ(Event(over), "");
}

TEST_F(Pages, TheLaterPagesEventWins) {
    WriteLayout("t.txt", "1\n#RECT 0 0 300 300\nClick first\n2\n#RECT 100 100 300 300\nClick second\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(2);
    p.OpenPage(1);
    // Both areas contain (150, 150), and the higher slot wins whatever the page number. At (350,
    // 350) page 1's area, which ends at 300, no longer applies, so page 2 answers.
    Step(ClickAt(150, 150));
    EXPECT_EQ(Event(p), "first") << "page 1 was opened later";
    Step();  // a press right after another is no click
    Step(ClickAt(350, 350));
    EXPECT_EQ(Event(p), "second");
    p.Pages().Close(1);
    Step();
    Step(ClickAt(150, 150));
    EXPECT_EQ(Event(p), "second");
}

TEST_F(Pages, HiddenKeepsTheLastEventUntilShownAgain) {
    WriteLayout("t.txt", "1\n#RECT 0 0 10 10\nOnMouse over\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    Step({Motion(5, 5)});
    ASSERT_EQ(Event(p), "over");
    Value result = Value::Zero();
    Args none;
    p.CallMethod(&result, layout::kHide, &none);
    Step({Motion(5, 5)});
    Steps(3);
    EXPECT_EQ(Event(p), "over");
    // The one shown frame counted; the four hidden ones left both the counter and the event text
    // alone.
    EXPECT_EQ(Slot(p, 0).counter, 1) << "hidden pages do not advance";
    EXPECT_EQ(TextOf(*p.CallMethod(&result, layout::kGetEvent, &none)), "over");
    p.CallMethod(&result, layout::kShow, &none);
    Step({Motion(600, 400)});
    EXPECT_EQ(Event(p), "");
}

TEST_F(Pages, TransitionsLocksAndSkips) {
    WriteLayout("t.txt", "1\nClick a\n2\n#Frame 60\nClick b\n3\n#Frame 0\nClick c\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    p.OpenPage(2);
    EXPECT_TRUE(p.IsBusy());
    // The counter rises by one per frame, so after 29 frames page 1 is one short of its 30. Page 2
    // needs 60 and keeps the object busy longer.
    Steps(29);
    EXPECT_EQ(Slot(p, 0).counter, 29);
    Step();
    EXPECT_EQ(Slot(p, 0).counter, 30);
    EXPECT_EQ(Slot(p, 0).Ratio(), 1.0f);
    Step();
    EXPECT_EQ(Slot(p, 0).counter, 30) << "the transition never runs past its end";
    EXPECT_TRUE(p.IsBusy()) << "page 2 is still opening";

    p.Pages().SetLocked(true);
    // Locking ends the busy state at once, even though page 2 stands at 31 of 60.
    EXPECT_FALSE(p.IsBusy());
    Steps(2);
    EXPECT_EQ(Slot(p, 1).counter, 31);
    p.Pages().SkipTransitions();
    EXPECT_EQ(Slot(p, 1).counter, 31) << "a locked page keeps its counter";
    // A page opened while locked starts locked; a page without frames is complete.
    p.OpenPage(3);
    Step(ClickAt(1, 1));
    EXPECT_EQ(Event(p), "") << "locked pages run no updates";
    // A length of 0 gives a ratio of 1 directly; there is no counter to divide by it.
    EXPECT_EQ(Slot(p, 2).Ratio(), 1.0f);
    p.Pages().SetLocked(false);
    p.Pages().SkipTransitions();
    EXPECT_EQ(Slot(p, 1).counter, 60);
    EXPECT_FALSE(p.IsBusy());
    // A frame without a press must come first, because the last click was made in the frame
    // before, while the pages were locked.
    Step();
    Step(ClickAt(1, 1));
    EXPECT_EQ(Event(p), "c");
}

TEST_F(Pages, EffectsFollowTheirTargetsWhenPagesMove) {
    // Page 3's objects alternate between picture and effect: pictures at 0, 2 and 4, the effects
    // behind them, with two effects on picture 4. Pages 1 and 2 are there so that closing one
    // moves page 3.
    WriteLayout("t.txt",
                "1\nClick one\n2\nClick two\n"
                "3\nImage a.png 0 0 0\n&AlwaysRotation 3\n"
                "Image cells.png 0 200 200\n&AlwaysAlpha 0 200 2\n"
                "Image a.png 0 300 300\n&ActionColor 0 255 2\n&ActionAlpha 255 0 2\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    p.OpenPage(2);
    p.OpenPage(3);
    std::vector<float> rotations;
    std::vector<uint32_t> alphas, colours;
    auto sample = [&] {
        // Page 3 was opened last, so the last slot finds it before and after the move.
        rotations.push_back(Object(p, p.Pages().OpenCount() - 1, 0).rotation);
        alphas.push_back(Object(p, p.Pages().OpenCount() - 1, 2).colour >> 24);
        colours.push_back(Object(p, p.Pages().OpenCount() - 1, 4).colour);
    };
    // (310, 310) lies on the third picture, which covers 300 to 400 across and 300 to 350 down.
    // The later (5, 5) leaves it and starts the way back.
    Step({Motion(310, 310)});
    sample();
    Step();
    sample();
    p.Pages().Close(1);  // page 3 moves from slot 2 to slot 1
    ASSERT_EQ(OpenIds(p), (std::vector<int32_t>{2, 3}));
    Step({Motion(5, 5)});
    sample();
    Step();
    sample();
    Step();
    sample();
    // 360 degrees over 3 frames is 120 per frame. The full 360 is shown before the angle returns
    // to 0, so a turn takes four frames. The Always effects advance wherever the cursor is.
    EXPECT_EQ(rotations, (std::vector<float>{120, 240, 360, 0, 120}));
    // 0 to 200 over 2 frames moves by 100 per frame and turns round at both ends.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{100, 200, 100, 0, 100}));
    // Hovered: the grey level rises while the alpha falls, then back.
    EXPECT_EQ(colours, (std::vector<uint32_t>{0x7F7F7F7Fu, 0x00FFFFFFu, 0x7F7F7F7Fu, 0xFF000000u, 0xFF000000u}));
}

TEST_F(Pages, ListRowsAndTheirItems) {
    WriteLayout("t.txt", "1\nTList 5 10 100 200 20 32 FFFFFF FFFF00\n");
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    // With 0 as the last argument each text is appended as a new item. The call with 1 below adds
    // nothing, hence three items.
    for (const char* item : {"zero", "one", "two"}) layout::SetObjectValue(p.Pages(), services_, 1, 0, Str(item), 0);
    layout::SetObjectValue(p.Pages(), services_, 1, 0, Str("ignored"), 1);
    ASSERT_EQ(Object(p, 0, 0).items.size(), 3u);
    struct Case {
        int x, y;
        int32_t row, item;
    } cases[] = {
        {10, 100, 0, 0},  {210, 119, 0, 0}, {50, 120, 0, 0}, {50, 121, 1, 1},
        {50, 150, 2, 2},  {50, 170, 3, -1}, {50, 200, 4, -1}, {50, 201, -1, -1},
        {211, 110, -1, -1}, {9, 110, -1, -1}, {50, 99, -1, -1},
    };
    // Rows are 20 high and a shared edge belongs to the upper row: y 120 is row 0, 121 is row 1.
    // The outer edges, x 210 and y 200, are still inside. Rows 3 and 4 can be hovered but have no
    // item, so the value read is -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        Step({Motion(c.x, c.y)});
        EXPECT_EQ(Object(p, 0, 0).hover, c.row);
        const Value v = layout::GetObjectValue(p.Pages(), 1, 0, 0);
        EXPECT_EQ(v.type, kInteger);
        EXPECT_EQ(v.integer, c.item);
        EXPECT_EQ(layout::GetObjectValue(p.Pages(), 1, 0, 1).integer, 0);
    }
    // An empty text is no fourth item; it clears the list.
    layout::SetObjectValue(p.Pages(), services_, 1, 0, Str(""), 0);
    EXPECT_TRUE(Object(p, 0, 0).items.empty());
}

TEST_F(Pages, ObjectValues) {
    WriteLayout("t.txt", "1\nImage a.png 0 0 0\nText hi 0 0 0 10 10 16\nClick go\n&AlwaysRotation 2\n");
    WriteSolid("b.png", 40, 30, kWhite);
    PanefoldObject& p = NewPanefold();
    p.OpenPage(1);
    EXPECT_EQ(TextOf(layout::GetObjectValue(p.Pages(), 1, 1, 0)), "hi");
    EXPECT_EQ(layout::GetObjectValue(p.Pages(), 1, -3, 0).type, kInteger) << "index below 0 reads the picture";
    EXPECT_EQ(layout::GetObjectValue(p.Pages(), 1, 32, 0).type, kInteger);
    // Index 31 is within the limit but has no record, and page 9 is not open; both read as the
    // integer 0.
    EXPECT_EQ(layout::GetObjectValue(p.Pages(), 1, 31, 0).integer, 0);
    EXPECT_EQ(layout::GetObjectValue(p.Pages(), 9, 1, 0).integer, 0);

    // The object keeps the type it is given, so an integer set on a Text reads back as an integer.
    // The conversion to text comes with the event, as the float on the Click shows.
    layout::SetObjectValue(p.Pages(), services_, 1, 1, Int(5), 0);
    const Value five = layout::GetObjectValue(p.Pages(), 1, 1, 0);
    EXPECT_EQ(five.type, kInteger);
    EXPECT_EQ(five.integer, 5);
    layout::SetObjectValue(p.Pages(), services_, 1, 2, Flt(1.5f), 0);
    Step(ClickAt(1, 1));
    EXPECT_EQ(Event(p), "1.500000") << "converted to text as an event";
    layout::SetObjectValue(p.Pages(), services_, 1, 4, Int(3), 0);  // past the last record: nothing
    layout::SetObjectValue(p.Pages(), services_, 1, -1, Int(3), 0);
    EXPECT_EQ(TextOf(layout::GetObjectValue(p.Pages(), 1, 0, 0)), "");

    // Pictures: replaced at the old cell size, removed, and refused.
    ImageObject* first = Object(p, 0, 0).picture;
    layout::SetObjectValue(p.Pages(), services_, 1, 0, Str("b.png"), 0);
    ASSERT_NE(Object(p, 0, 0).picture, nullptr);
    EXPECT_NE(Object(p, 0, 0).picture, first);
    // b.png is 40 x 30, yet the new picture is cut into the 100 wide cells of the old one.
    EXPECT_EQ(Object(p, 0, 0).picture->GetCellWidth(), 100);
    layout::SetObjectValue(p.Pages(), services_, 1, 0, Str(""), 0);
    EXPECT_EQ(Object(p, 0, 0).picture, nullptr);
    layout::SetObjectValue(p.Pages(), services_, 1, 0, Str("a.png"), 0);
    EXPECT_NE(Object(p, 0, 0).picture, nullptr) << "without a picture the object's area gives the cells";
    // A failed replacement removes the picture and reports the name, but unlike a failure while a
    // page opens it does not ask the host to quit. The object's area stays as it was throughout.
    layout::SetObjectValue(p.Pages(), services_, 1, 0, Str("nowhere.png"), 0);
    EXPECT_EQ(Object(p, 0, 0).picture, nullptr);
    EXPECT_EQ(TakeMessages(), Strings{"nowhere.png"});
    EXPECT_EQ(host_.quitRequests, 0);
    ExpectArea(Object(p, 0, 0), 0, 0, 100, 50);
}

}  // namespace
}  // namespace rv::test
