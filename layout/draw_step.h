// The draw step of the open pages, in each drawing pass: pages in slot order,
// the objects of a page in the order of their lines, each drawn as far as the
// page's opening transition has come.
#pragma once

#include "layout/layout_services.h"
#include "layout/page_table.h"

namespace rv::layout {

void DrawPages(const PageTable& table, const LayoutServices& services);

}  // namespace rv::layout
