/*
 * Lets the user toggle two flags and then start or quit, through message boxes or, when AskChoice
 * answers -2, through typed commands. Both forms loop until the user decides and change the
 * caller's flags at each toggle. A switch to the terminal therefore keeps the toggles made so far,
 * and quitting does not undo them.
 */
#include "player/dev_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/message.h"

namespace rv::player {

namespace {

constexpr const char* kCompile = "スクリプトファイルをコンパイル";
constexpr const char* kPack = "データファイルをパック化";
constexpr const char* kStart = "起動";
constexpr const char* kQuit = "終了";

// Marks every Japanese face has.
std::string CheckText(bool checked, const char* text) { return std::string(checked ? "■ " : "□ ") + text; }

// Headless form: one command per line.
DevelopmentChoice AskOnTerminal(DevelopmentChecks* checks) {
    for (;;) {
        std::printf("[%c] 1 %s\n[%c] 2 %s\ns %s / q %s\n> ", checks->compileScripts ? 'x' : ' ', kCompile,
                    checks->packData ? 'x' : ' ', kPack, kStart, kQuit);
        // The prompt ends without a line break, so it could stay in the buffer while the read
        // waits.
        std::fflush(stdout);
        char line[64];
        // Without this return, the end of the input would repeat the prompt forever.
        if (!std::fgets(line, sizeof line, stdin)) return DevelopmentChoice::Quit;
        // Cuts either line ending, so "1\r\n" compares equal to "1".
        line[std::strcspn(line, "\r\n")] = 0;
        if (!std::strcmp(line, "1")) checks->compileScripts = !checks->compileScripts;
        else if (!std::strcmp(line, "2")) checks->packData = !checks->packData;
        else if (!std::strcmp(line, "s") || !std::strcmp(line, kStart)) return DevelopmentChoice::Start;
        else if (!std::strcmp(line, "q") || !std::strcmp(line, kQuit)) return DevelopmentChoice::Quit;
    }
}

}  // namespace

DevelopmentChoice ShowDevelopmentDialog(DevelopmentChecks* checks) {
    for (;;) {
        // In the dialog's order; "終了" is the default button, it answers the Return key.
        std::vector<std::string> buttons = {CheckText(checks->compileScripts, kCompile),
                                            CheckText(checks->packData, kPack), kStart, kQuit};
        // Each round opens a new box, because the check marks are part of the button texts.
        // Answers 0 to 3 are indexes into buttons.
        switch (platform::AskChoice("", "", buttons, 3)) {
            case -2: return AskOnTerminal(checks);
            case 0: checks->compileScripts = !checks->compileScripts; break;
            case 1: checks->packData = !checks->packData; break;
            case 2: return DevelopmentChoice::Start;
            case 3: return DevelopmentChoice::Quit;
            default: break;  // closed otherwise (Escape included): nothing happens
        }
    }
}

}  // namespace rv::player
