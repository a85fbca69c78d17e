/*
 * Turns one page of a layout text into the records of a LayoutPage. Open remembers the file;
 * OpenNested takes a slot, looks for the page's header and lets ReadBody pass the lines behind it
 * to Apply, which changes the reading state, calls the table or fills the next record. An OpenPage
 * line leads back into OpenNested, so readings nest over one shared text_. Each reading carries
 * its page's serial, a current rectangle and a current target, which later lines take over from
 * earlier ones, so the order of lines matters.
 */
#include "layout/page_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "layout/messages.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/text.h"

namespace rv::layout {

namespace {

constexpr Color kWhite = 0xFFFFFFFFu;

struct KindName {
    std::string_view name;
    ObjectKind kind;
};

// The object keywords, compared without regard to case.
constexpr KindName kKinds[] = {
    {"Image", ObjectKind::kImage},
    {"Action", ObjectKind::kAction},
    {"PurImg", ObjectKind::kPurImg},
    {"TList", ObjectKind::kTList},
    {"Click", ObjectKind::kClick},
    {"RClick", ObjectKind::kRClick},
    {"OnMouse", ObjectKind::kOnMouse},
    {"Text", ObjectKind::kText},
    {"PurText", ObjectKind::kPurText},
    {"&ActionColor", ObjectKind::kActionColor},
    {"&ActionAlpha", ObjectKind::kActionAlpha},
    {"&AlwaysAlpha", ObjectKind::kAlwaysAlpha},
    {"&AlwaysRotation", ObjectKind::kAlwaysRotation},
};

// Relies on the effect kinds standing last in ObjectKind: a kind added behind them counts as an
// effect.
bool IsEffect(ObjectKind kind) { return kind >= ObjectKind::kActionColor; }

void Show(const char* text) { platform::ShowMessage(text, message::kCaption); }

// An effect level from the file: taken as unsigned, at most 255.
int32_t Level(int32_t n) { return int32_t(std::min<uint32_t>(uint32_t(n), 255u)); }

Area ClientArea(const LayoutServices& services) {
    WindowService* window = services.Window();
    return {0, 0, window ? window->GetClientWidth() : 0, window ? window->GetClientHeight() : 0};
}

}  // namespace

PageReader::~PageReader() { platform::HeapFree(buffer_); }

// Only the pointers are kept, so both strings must stay valid until the reading ends.
void PageReader::Open(int32_t id, const char* folder, const char* file) {
    folder_ = folder;
    file_ = file;
    OpenNested(id, 0);
}

void PageReader::OpenNested(int32_t id, int32_t depth) {
    // Until a line sets another, the rectangle is the whole client area, so a Click in front of
    // all other objects covers the window. The target -1 means that an effect has no record to
    // point at yet.
    Reading reading{0, ClientArea(services_), -1};
    // An id of -1 marks a free slot, so a negative id must not reach the table.
    if (id < 0) {
        NotFound(id);
        return;
    }
    // Each nested opening holds a slot, so no chain of openings is deeper
    // than the table; one that closes pages as it goes is cut at that depth.
    LayoutPage* page = depth < kPageSlots ? table_.Take(id) : nullptr;
    if (!page) {
        Show(message::kPageLimit);
        return;
    }
    reading.serial = page->serial;

    // The outermost opening loads the text and is the only one to drop it: when a nested one
    // returns, its caller still reads on in text_.
    const bool owner = !textLoaded_;
    if (owner) {
        LoadText();
        textLoaded_ = true;
    }
    std::size_t at = 0;
    bool found = false;
    LayoutLine line;
    while (!found && ReadLayoutLine(text_, &at, &line)) {
        // The first matching header wins, and its number is read like atoi, so "12abc" opens page
        // 12.
        if (line.IsHeader() && line.Number(0) == id) found = true;
        else if (line.Is("INS")) break;
    }
    if (found) ReadBody(at, reading, depth);
    else NotFound(id);
    if (owner) {
        text_ = {};
        textLoaded_ = false;
    }
}

void PageReader::NotFound(int32_t id) const {
    // The file name is CP932 and the messages are UTF-8, so it is converted before they are
    // joined.
    const std::string text = std::string(message::kPageNotFound) + platform::Cp932ToUtf8(file_) + "," +
                             std::to_string(id) + "]";
    Show(text.c_str());
}

void PageReader::LoadText() {
    char path[256];
    std::snprintf(path, sizeof path, "%s\\%s", folder_, file_);
    uint32_t size = 0;
    HostServices* host = services_.host;
    // A failed read leaves an empty text; the search for the header then finds nothing and
    // NotFound tells the user.
    if (host && host->ReadResourceSized(path, &buffer_, &size) && buffer_)
        text_ = std::string_view(static_cast<const char*>(buffer_), size);
    else
        text_ = {};
}

void PageReader::ReadBody(std::size_t at, Reading& reading, int32_t depth) {
    LayoutLine line;
    while (ReadLayoutLine(text_, &at, &line)) {
        if (line.count == 0) continue;
        // A "ClosePage" line, here or in a nested page, may have closed the
        // page being read: then its reading ends.
        LayoutPage* page = table_.FindSerial(reading.serial);
        if (!page) return;
        if (page->count >= kObjectsPerPage) {
            Show(message::kObjectLimit);
            return;
        }
        // "INS" ends the page too: nothing behind it is read.
        if (line.IsHeader() || line.Is("INS")) return;
        Apply(line, *page, reading, depth);
    }
}

void PageReader::Apply(const LayoutLine& line, LayoutPage& page, Reading& reading, int32_t depth) {
    if (line.BeginsWith(';')) return;
    // These lines take no record. "#Frame 0" makes the page complete at once, as Ratio is 1 for
    // fewer than one frame.
    if (line.BeginsWith('#')) {
        if (line.Is("#All")) reading.rectangle = ClientArea(services_);
        else if (line.Is("#RECT")) reading.rectangle = {line.Number(1), line.Number(2), line.Number(3), line.Number(4)};
        else if (line.Is("#Frame")) page.frames = line.Number(1);
        return;
    }
    // Opening or closing pages can move or end the page being read, so `page` is not used after
    // these calls; ReadBody finds it again by its serial.
    if (line.Is("OpenPage")) return OpenNested(line.Number(1), depth + 1);
    if (line.Is("ClosePage")) return table_.Close(line.Number(1));
    if (line.Is("LockPage")) return table_.SetLocked(true);
    if (line.Is("UnLockPage")) return table_.SetLocked(false);

    const auto known = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const KindName& k) { return line.Is(k.name); });
    // Other keywords ("SetText" and "SetVal" among them) take no record.
    if (known == std::end(kKinds)) return;
    const ObjectKind kind = known->kind;
    const int32_t index = page.count;
    LayoutObject& object = page.objects[std::size_t(index)];
    Area& rectangle = reading.rectangle;
    switch (kind) {
        case ObjectKind::kImage:
        case ObjectKind::kAction:
        case ObjectKind::kPurImg: FillPicture(line, kind, object, rectangle); break;
        case ObjectKind::kTList:
            object.rows = line.Number(1);
            object.x = line.Number(2);
            object.y = line.Number(3);
            object.width = line.Number(4);
            object.height = line.Number(5);
            object.font = Font(line.Number(6) / 2);
            object.listColour = line.Colour(7);
            object.highlightColour = line.Colour(8);
            object.hover = -1;
            // The whole list becomes the rectangle: 5 rows of 20 make it 100 high, so a Click line
            // behind it covers every row.
            rectangle = {object.x, object.y, object.width, WrapMultiply(object.height, object.rows)};
            break;
        case ObjectKind::kClick:
        case ObjectKind::kRClick:
        case ObjectKind::kOnMouse:
            // Hit areas copy the rectangle and leave it as it is, so a Click and an OnMouse line
            // behind one picture share its area.
            object.x = rectangle.x;
            object.y = rectangle.y;
            object.width = rectangle.width;
            object.height = rectangle.height;
            object.value = line.FieldValue(1);
            object.hasValue = true;
            break;
        case ObjectKind::kText:
        case ObjectKind::kPurText: {
            object.drawType = line.Number(2);
            object.x = line.Number(3);
            object.y = line.Number(4);
            const int32_t width = line.Number(5), height = line.Number(6);
            // Stored as edges, while the rectangle keeps sizes: x = 50 and width 200 give 250
            // here.
            object.width = WrapAdd(object.x, width);
            object.height = WrapAdd(object.y, height);
            object.font = Font(line.Number(7) / 2);
            object.value = line.FieldValue(1);
            object.hasValue = true;
            // Field 8 is the ninth, counting the keyword. Without the test an absent one would
            // read as black.
            object.textColour = kind == ObjectKind::kText && line.count >= 9 ? line.Colour(8) : kWhite;
            rectangle = {object.x, object.y, width, height};
            break;
        }
        case ObjectKind::kActionColor:
        case ObjectKind::kActionAlpha:
        case ObjectKind::kAlwaysAlpha:
            object.from = Level(line.Number(1));
            object.to = Level(line.Number(2));
            object.effectFrames = std::max(line.Number(3), 1);
            object.hoverArea = rectangle;
            object.countingUp = true;
            object.target = reading.target;
            break;
        case ObjectKind::kAlwaysRotation:
            object.effectFrames = std::max(line.Number(1), 1);
            object.target = reading.target;
            break;
        case ObjectKind::kNone: break;
    }
    object.kind = kind;
    ++page.count;
    // Effects do not move the target, so several in a row all point at the last record before them
    // that is not an effect.
    if (!IsEffect(kind)) reading.target = index;
}

// Image, Action and PurImg: a whole picture with up to five fields, cells of
// the given size with six or more.
void PageReader::FillPicture(const LayoutLine& line, ObjectKind kind, LayoutObject& object, Area& rectangle) {
    GraphicsService* graphics = services_.graphics;
    Value name = line.FieldValue(1);
    const char* file = name.ToText();
    object.drawType = line.Number(2);
    object.x = line.Number(3);
    object.y = line.Number(4);
    int32_t width = 0, height = 0;
    if (line.count < 6) {
        object.picture = graphics ? graphics->LoadImage(file) : nullptr;
        if (object.picture) {
            width = object.picture->GetWidth();
            height = object.picture->GetHeight();
        } else {
            // The sizes stay 0, so the rectangle becomes empty. The record is still counted, and
            // DrawPages passes over its null picture.
            platform::ShowMessageCp932(file, message::kCaption);
            if (services_.host) services_.host->RequestQuit();
        }
        // Only an Image keeps the picture's size as its own area.
        if (kind == ObjectKind::kImage) {
            object.width = width;
            object.height = height;
        }
    } else {
        width = line.Number(5);
        height = line.Number(6);
        object.picture = graphics ? graphics->LoadImageCells(file, width, height) : nullptr;
        object.cell = line.Number(7);
        object.width = width;
        object.height = height;
    }
    if (kind != ObjectKind::kPurImg) object.colour = kWhite;
    // Also set for an Action or PurImg that keeps no size of its own, so a following Click still
    // gets the picture's area.
    rectangle = {object.x, object.y, width, height};
}

FontObject* PageReader::Font(int32_t size) const {
    return services_.graphics ? services_.graphics->GetFont(size) : nullptr;
}

}  // namespace rv::layout
