#include "default/system_object.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "default/method_ids.h"
#include "default/random_generator.h"
#include "default/text_methods.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace rv::default_plugin {

namespace {

// One state for the whole plug-in, shared by every System object.
RandomGenerator generator;

// The scheme of a URL ("https" of "https://..."), or empty when the text is
// no URL. A scheme has two or more characters, so "c:..." is never one.
std::string UrlScheme(const std::string& text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2 || !letter(text[0]) || colon + 1 >= text.size()) return "";
    for (std::size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return "";
    }
    return text.substr(0, colon);
}

// Web and mail addresses go to the opener as they are. Any other scheme
// starts nothing: "file:" would open any file of the machine, and other
// schemes start whatever program claims them.
bool IsOpenableUrl(const std::string& scheme) {
    for (const char* allowed : {"http", "https", "mailto"})
        if (platform::EqualsIgnoringCase(scheme, allowed)) return true;
    return false;
}

// Starts the file with its program and does not wait for it. Nothing goes
// through a shell, so neither text can inject a command. A file name refused
// by the game folder's rules (absolute, climbing out, leading out through a
// link) opens nothing.
void OpenExe(Value file, Value parameters) {
    std::string name = platform::Cp932ToUtf8(file.ToText());
    std::string path;
    std::string scheme = UrlScheme(name);
    if (!scheme.empty()) {
        if (!IsOpenableUrl(scheme)) return;
        path = name;
    } else if (platform::ResolveGamePath(file.text, &path)) {
        // A relative path that starts with "-" must not read as an option.
        path = "./" + path;
    } else {
        return;
    }
    platform::OpenWithProgram(path, platform::Cp932ToUtf8(parameters.ToText()));
}

bool CheckFile(Value name) {
    std::string path;
    return platform::ResolveGamePath(name.ToText(), &path) && platform::CanOpenForReading(path);
}

// The local date and time as "2024/05/01 18:30" (save slots show it). On the
// virtual clock the date is as repeatable as the clock: 2000/01/01 00:00 plus
// the virtual milliseconds, so replays and tests see the same texts.
Value CurrentDate() {
    std::tm parts{};
    if (platform::IsVirtualClock()) {
        const std::time_t seconds = 946684800 + std::time_t(platform::NowMs() / 1000);
        gmtime_r(&seconds, &parts);
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &parts);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min);
    return Value::String(text);
}

}  // namespace

SystemObject::SystemObject() { generator.Seed(platform::NowMs()); }

Value* SystemObject::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    // Nothing may leave the plug-in as an exception; a method that fails
    // answers Integer 0.
    try {
        Run(result, method, args);
    } catch (...) {
        *result = Value::Integer(0);
    }
    return result;
}

void SystemObject::Run(Value* result, int32_t method, ArgumentList* args) {
    switch (method) {
        case kRandom: *result = Value::Integer(generator.Next()); break;
        case kOpenExe:
            OpenExe(Argument(args, 0), Argument(args, 1));
            *result = Value::Integer(0);
            break;
        case kTextOmitted: {
            Value limit = Argument(args, 1);
            *result = TextOmitted(Argument(args, 0), limit.ToInteger());
            break;
        }
        case kGetTextLength: *result = Value::Integer(TextLength(Argument(args, 0))); break;
        case kGetFileType: *result = FileType(Argument(args, 0)); break;
        case kCheckFile: *result = Value::Integer(CheckFile(Argument(args, 0)) ? 1 : 0); break;
        case kCompChar:
            *result = Value::Integer(StartsWithIgnoringCase(Argument(args, 0), Argument(args, 1)) ? 1 : 0);
            break;
        case kShiftChar: {
            Value offset = Argument(args, 1);
            *result = ShiftChar(Argument(args, 0), offset.ToInteger());
            break;
        }
        case kGetDate: *result = CurrentDate(); break;
        default: *result = Value::Integer(0); break;
    }
}

}  // namespace rv::default_plugin
