// The message service's own box, for when SDL cannot show one (no outside
// dialog program, or one that refuses an owner window): a small SDL window
// titled with the caption, the text drawn with FreeType in the Japanese
// face, and its buttons in a row, or in a column when a row does not fit.
// Inside libplatform only.
#pragma once

#include <string>
#include <vector>

struct SDL_Window;

namespace rv::platform {

// Shows the box and waits: a click on a button answers its index, Return
// answers `defaultButton`, Escape or the close box -1.
// -2 when no window could be made. While the box is up the owner gets no
// input (its window and other events wait in the queue for after the box).
int ShowOwnBox(const std::string& text, const std::string& caption, const std::vector<std::string>& buttons,
               int defaultButton, SDL_Window* owner);

}  // namespace rv::platform
