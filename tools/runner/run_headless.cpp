// RunHeadless: one run through the player's callback entry. Every text the
// script sends is written to standard output as one line, a backslash as two
// backslashes and a line break as backslash-n, so a caller can read the texts
// back exactly.
// Like Run, it plays the game in the folder that holds this program.
#include <cstdio>

#include "contract/exports.h"
#include "platform/folders.h"
#include "platform/library.h"

namespace {

void WriteText(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\\') std::fputs("\\\\", stdout);
        else if (*p == '\n') std::fputs("\\n", stdout);
        else std::fputc(*p, stdout);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    rv::platform::EnterProgramFolder();
    void* player = rv::platform::LoadLibrary("Tavoro.rvl");
    if (!player) {
        std::fprintf(stderr, "RunHeadless: Tavoro.rvl cannot be loaded\n");
        return 2;
    }
    auto run = reinterpret_cast<rv::RunWithCallbackExport>(rv::platform::FindExport(player, 3));
    if (!run) {
        std::fprintf(stderr, "RunHeadless: Tavoro.rvl has no export 3\n");
        return 2;
    }
    run(rv::platform::ProgramModule(), WriteText);
    rv::platform::FreeLibrary(player);
    return 0;
}
