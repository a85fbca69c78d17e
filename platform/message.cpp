/*
 * Shows messages and questions through a chain of fallbacks: SDL's message box first, then
 * ShowOwnBox when SDL reports failure. HasDisplay gates both, so no box is tried on a headless
 * run. A message that no box could show ends as a single line on stderr and, when RV_MESSAGE_LOG
 * is set, in that file, while a question has no text fallback and hands -2 back to its caller. The
 * CP932 entry point only converts its texts and forwards them.
 */
#include "platform/message.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/message_box.h"
#include "platform/text.h"

namespace rv::platform {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(wayland && *wayland)) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
    return true;
}

void ShowMessage(const char* text, const char* caption, void* owner) {
    if (!text) text = "";
    if (HasDisplay()) {
        auto* window = static_cast<SDL_Window*>(owner);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text, window) == 0) return;
        // SDL's box needs an outside dialog program, and refuses an owner.
        if (ShowOwnBox(text, caption ? caption : "", {"OK"}, 0, window) != -2) return;
    }
    std::string line = "[";
    line += caption ? caption : "";
    line += "] ";
    // Line breaks in the text are escaped and carriage returns dropped, so a, CR, LF, b comes out
    // as a\nb on one line.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') line += "\\n";
        else if (*p != '\r') line += *p;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (const char* log = std::getenv("RV_MESSAGE_LOG"); log && *log) {
        if (FILE* f = std::fopen(log, "ab")) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
}

void ShowMessageCp932(const char* text, const char* caption, void* owner) {
    std::string t = Cp932ToUtf8(text ? text : "");
    if (!caption) {
        ShowMessage(t.c_str(), nullptr, owner);
        return;
    }
    std::string c = Cp932ToUtf8(caption);
    ShowMessage(t.c_str(), c.c_str(), owner);
}

}  // namespace rv::platform

namespace rv::platform {

int AskChoice(const char* text, const char* caption, const std::vector<std::string>& buttons, int defaultButton) {
    if (!HasDisplay()) return -2;
    std::vector<SDL_MessageBoxButtonData> data;
    // SDL lays buttons out right to left; list them reversed so they read in order.
    for (std::size_t i = buttons.size(); i-- > 0;)
        data.push_back({int(i) == defaultButton ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, int(i),
                        buttons[i].c_str()});
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, caption ? caption : "", text ? text : "",
                           int(data.size()), data.data(), nullptr};
    // SDL stores the id of the pressed button, or -1 when the box is closed without one. The id is
    // the index in `buttons` whatever the reversed order: three buttons are listed with ids 2, 1,
    // 0.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) == 0) return pressed;
    return ShowOwnBox(text ? text : "", caption ? caption : "", buttons, defaultButton, nullptr);
}

}  // namespace rv::platform
