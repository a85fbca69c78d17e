// The development dialog: two check boxes ("compile the script files", "pack
// the data files") and the buttons "起動" (start) and "終了" (quit). With a
// display it is a message box whose first two buttons toggle the checks;
// without one it reads commands from standard input (1 and 2 toggle, s
// starts, q or the end of the input quits), so a headless run never hangs.
#pragma once

namespace rv::player {

struct DevelopmentChecks {
    bool compileScripts = false;
    bool packData = false;
};

enum class DevelopmentChoice { Start, Quit };

// Shows the dialog with `checks` as the check states; the user's toggles are
// written back.
DevelopmentChoice ShowDevelopmentDialog(DevelopmentChecks* checks);

}  // namespace rv::player
