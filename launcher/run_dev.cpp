// RunDev: like Run, but enters the player's development entry, which can start
// the script compiler and the packer before each run.
#include "contract/exports.h"
#include "platform/folders.h"
#include "platform/library.h"

int main() {
    rv::platform::EnterProgramFolder();
    void* player = rv::platform::LoadLibrary("Tavoro.rvl");
    if (!player) return 0;
    if (auto develop = reinterpret_cast<rv::DevelopExport>(rv::platform::FindExport(player, 1))) develop(rv::platform::ProgramModule());
    rv::platform::FreeLibrary(player);
    return 0;
}
