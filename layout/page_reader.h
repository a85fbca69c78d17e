// Opens pages from a Panefold object's layout file: finds the page's header,
// reads its body lines into the records of a new page slot, and carries out
// the page commands among them ("OpenPage" opens another page at once, nested,
// from the same text).
#pragma once

#include <cstdint>
#include <string_view>

#include "layout/layout_object.h"
#include "layout/layout_services.h"
#include "layout/layout_text.h"
#include "layout/page_table.h"

namespace rv::layout {

class PageReader {
public:
    PageReader(PageTable& table, const LayoutServices& services) : table_(table), services_(services) {}
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    // Opens page `id` of the file "<folder>\<file>" (read anew for each
    // outermost opening). Failures show their message; nothing is returned.
    void Open(int32_t id, const char* folder, const char* file);

private:
    // The state of reading one page's body.
    struct Reading {
        uint32_t serial;  // of the page being filled
        Area rectangle;   // the current rectangle
        int32_t target;   // the effect target, -1 for none
    };

    void OpenNested(int32_t id, int32_t depth);
    void NotFound(int32_t id) const;
    // The file's text, empty when it cannot be read.
    void LoadText();
    // Reads the body lines behind the header that ends at `at`.
    void ReadBody(std::size_t at, Reading& reading, int32_t depth);
    // Carries out one body line: a "#" line, a command or an object.
    void Apply(const LayoutLine& line, LayoutPage& page, Reading& reading, int32_t depth);
    void FillPicture(const LayoutLine& line, ObjectKind kind, LayoutObject& object, Area& rectangle);
    FontObject* Font(int32_t size) const;

    PageTable& table_;
    const LayoutServices& services_;
    const char* folder_ = "";
    const char* file_ = "";
    void* buffer_ = nullptr;  // process heap, kept for the next reading
    std::string_view text_;
    bool textLoaded_ = false;
};

}  // namespace rv::layout
