// Run: makes the program's folder the working folder and hands control to the
// player's plain run entry until the game ends. Always exits with 0.
#include "contract/exports.h"
#include "platform/folders.h"
#include "platform/library.h"

int main() {
    rv::platform::EnterProgramFolder();
    void* player = rv::platform::LoadLibrary("Tavoro.rvl");
    if (!player) return 0;
    if (auto run = reinterpret_cast<rv::RunExport>(rv::platform::FindExport(player, 2))) run(rv::platform::ProgramModule());
    rv::platform::FreeLibrary(player);
    return 0;
}
