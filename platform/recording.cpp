/*
 * Turns the text of a recording into frame-ordered inputs and checkpoints, and turns single inputs
 * back into lines. ReadRecording loads a file and hands its text to ParseRecording, which cuts it
 * into lines and gives them to one LineParser; that walks each line with a Cursor and appends to
 * the caller's Recording. The first failing line stops the loop, and its message gets the file
 * name and line number put in front. FormatInput writes the same words LineParser::Input reads, so
 * a change to one needs a matching change to the other.
 */
#include "platform/recording.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/files.h"

namespace rv::platform {

namespace {

// Longer lines are not a recording's (a path is at most 4 KiB).
constexpr std::size_t kMaxLine = 16384;
// Checked before the text is allocated. It also bounds the lines of a file to what the int32_t
// line counter can hold.
constexpr std::size_t kMaxFile = std::size_t(1) << 30;

// A key without a name of its own (or whose name belongs to another key)
// is written as "scancode N".
constexpr std::string_view kScancodeWord = "scancode ";

// The unread part of one line. Reads take from the front and return views into the original text,
// so nothing is copied and the text must outlive them.
struct Cursor {
    std::string_view rest;

    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    void SkipBlanks() {
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    }
    // Gives an empty view at the end of the line. Callers need no separate test for a missing
    // argument: ParseInt refuses an empty word, and no keyword equals one.
    std::string_view Word() {
        SkipBlanks();
        std::size_t n = 0;
        while (n < rest.size() && !IsBlank(rest[n])) ++n;
        std::string_view word = rest.substr(0, n);
        rest.remove_prefix(n);
        return word;
    }
    // What is left, without blanks around it.
    std::string_view Remainder() {
        SkipBlanks();
        std::string_view r = rest;
        while (!r.empty() && IsBlank(r.back())) r.remove_suffix(1);
        rest = {};
        return r;
    }
    bool AtEnd() {
        SkipBlanks();
        return rest.empty();
    }
};

// The whole word must be the number: "12a" stops at the a and fails, though *out may already hold
// 12. A leading plus sign and values outside int32_t are refused as well.
bool ParseInt(std::string_view word, int32_t* out) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [at, ec] = std::from_chars(word.data(), end, *out);
    return ec == std::errc() && at == end;
}

// Returns 0 for a name it can't resolve, which Input reports as an unknown key. That is why
// "scancode 0" is refused too.
int ScancodeOfName(std::string_view name) {
    if (name.starts_with(kScancodeWord)) {
        int32_t code = 0;
        if (!ParseInt(name.substr(kScancodeWord.size()), &code) || code <= 0 || code >= SDL_NUM_SCANCODES) return 0;
        return code;
    }
    // SDL needs a terminated string, and a view into the line has no terminator of its own.
    return SDL_GetScancodeFromName(std::string(name).c_str());
}

std::string NameOfScancode(int scancode) {
    const char* name = SDL_GetScancodeName(SDL_Scancode(scancode));
    // Looks the name up again and uses it only if it leads back to this scancode; otherwise
    // reading the line would give a different key.
    if (name && *name && SDL_GetScancodeFromName(name) == scancode) return name;
    return std::string(kScancodeWord) + std::to_string(scancode);
}

// Paths are written with \\, \n and \r, so that one stays on one line.
std::string EscapeLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Works from left to right, so an escaped backslash followed by n gives a backslash and an n, not
// a line break. A lone backslash at the end or an unknown escape fails, leaving *out partly
// filled.
bool UnescapeLine(std::string_view text, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            *out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': *out += '\\'; break;
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// Holds what must last from line to line: the recording being filled, the checkpoint names already
// taken and the message of the failure. Its methods return false through Fail, so a failed line
// always has a message.
struct LineParser {
    Recording& recording;
    std::vector<std::string> names;  // of the checkpoints so far
    std::string error;

    bool Fail(std::string what) {
        error = std::move(what);
        return false;
    }

    bool Button(Cursor& c, RecordedInput* input) {
        std::string_view button = c.Word();
        if (button == "left") input->x = kLeftButton;
        else if (button == "right") input->x = kRightButton;
        else return Fail("a button is left or right");
        return true;
    }

    // Takes its own copy of `input`, with the frame already set, and appends it only after the
    // whole line has parsed.
    bool Input(Cursor& c, std::string_view what, RecordedInput input) {
        if (what == "motion") {
            input.kind = InputKind::Motion;
            if (!ParseInt(c.Word(), &input.x) || !ParseInt(c.Word(), &input.y))
                return Fail("motion needs two whole numbers, x and y");
        } else if (what == "press" || what == "release") {
            input.kind = what == "press" ? InputKind::Press : InputKind::Release;
            if (!Button(c, &input)) return false;
        } else if (what == "wheel") {
            input.kind = InputKind::Wheel;
            if (!ParseInt(c.Word(), &input.x)) return Fail("wheel needs a whole number");
        } else if (what == "key") {
            std::string_view how = c.Word();
            if (how != "down" && how != "up") return Fail("key is followed by down or up");
            input.kind = how == "down" ? InputKind::KeyDown : InputKind::KeyUp;
            // Key names may contain blanks, as "Left Shift" does, so the name is the rest of the
            // line and not one word.
            std::string_view name = c.Remainder();
            input.x = ScancodeOfName(name);
            if (input.x == 0) return Fail("unknown key \"" + std::string(name) + "\"");
        } else if (what == "focus") {
            std::string_view how = c.Word();
            if (how != "in" && how != "out") return Fail("focus is followed by in or out");
            input.kind = how == "in" ? InputKind::FocusIn : InputKind::FocusOut;
        } else if (what == "drop") {
            std::string_view how = c.Word();
            if (how == "begin") {
                input.kind = InputKind::DropBegin;
            } else if (how == "end") {
                input.kind = InputKind::DropEnd;
            } else if (how == "file") {
                input.kind = InputKind::DropFile;
                std::string_view path = c.Remainder();
                if (path.empty() || !UnescapeLine(path, &input.file))
                    return Fail("drop file needs a path (\\\\, \\n and \\r are the only escapes)");
            } else {
                return Fail("drop is followed by begin, file or end");
            }
        } else if (what == "close") {
            input.kind = InputKind::Close;
        } else if (what == "quit") {
            input.kind = InputKind::Quit;
        } else {
            return Fail("unknown event \"" + std::string(what) + "\"");
        }
        // Catches leftovers such as "10 quit now". After a key name or a path nothing can be left,
        // since Remainder empties the cursor.
        if (!c.AtEnd()) return Fail("too much on the line");
        recording.inputs.push_back(std::move(input));
        return true;
    }

    // Reads what follows "screen" or "variables". For "120 screen title match 8" the name is
    // title, match is set and tolerance is 8; without the number tolerance stays 0, an exact
    // match. A variables checkpoint takes no number, so one there ends in "too much on the line".
    bool Check(Cursor& c, CheckpointKind kind, Checkpoint point) {
        point.kind = kind;
        point.name = std::string(c.Word());
        if (!IsCheckpointName(point.name))
            return Fail("a checkpoint needs a plain file name (letters, digits, - _ and ., not starting with .)");
        // Names become file names, so a repeated one would make two checkpoints share a file. The
        // search covers both kinds together.
        if (std::find(names.begin(), names.end(), point.name) != names.end())
            return Fail("the name \"" + point.name + "\" is used by an earlier checkpoint");
        if (!c.AtEnd()) {
            if (c.Word() != "match") return Fail("a checkpoint's name may be followed by match only");
            point.match = true;
            if (kind == CheckpointKind::Screen && !c.AtEnd()) {
                if (!ParseInt(c.Word(), &point.tolerance) || point.tolerance < 0 || point.tolerance > 255)
                    return Fail("a screen's tolerance is a whole number from 0 to 255");
            }
            if (!c.AtEnd()) return Fail("too much on the line");
        }
        names.push_back(point.name);
        recording.checkpoints.push_back(std::move(point));
        return true;
    }

    // Handles one line without its line break. Blank lines and comments succeed without adding
    // anything. A # counts only as the first non-blank character, so a comment can't follow an
    // event on its line.
    bool Line(std::string_view line, int32_t number) {
        Cursor c{line};
        if (c.AtEnd() || c.rest.front() == '#') return true;
        int32_t frame = 0;
        if (!ParseInt(c.Word(), &frame) || frame < 0)
            return Fail("a line starts with its frame number (a whole number from 0) or # for a comment");
        std::string_view what = c.Word();
        if (what == "screen" || what == "variables") {
            Checkpoint point;
            point.frame = frame;
            point.line = number;
            return Check(c, what == "screen" ? CheckpointKind::Screen : CheckpointKind::Variables, point);
        }
        if (what == "end") {
            if (!c.AtEnd()) return Fail("too much on the line");
            // endLine starts at -1 and frames are never negative, so any value from 0 up means an
            // end line was already read.
            if (recording.endLine >= 0) return Fail("a second end line");
            recording.endLine = frame;
            return true;
        }
        RecordedInput input;
        input.frame = frame;
        return Input(c, what, input);
    }
};

}  // namespace

int32_t Recording::EndFrame() const {
    if (endLine >= 0) return endLine;
    int32_t end = 0;
    // The last entry has the highest frame because ParseRecording sorted the list. With a last
    // event at frame 99 the replay ends at 100; at the largest int32_t the addition would
    // overflow, so that frame is used unchanged.
    if (!inputs.empty()) end = inputs.back().frame == std::numeric_limits<int32_t>::max()
                                   ? inputs.back().frame
                                   : inputs.back().frame + 1;
    if (!checkpoints.empty()) end = std::max(end, checkpoints.back().frame);
    return end;
}

bool ParseRecording(std::string_view text, const std::string& name, Recording* out, std::string* error) {
    *out = Recording{};
    // The parser writes straight into *out, so a failure can leave it half filled until it is
    // reset at the end.
    LineParser parser{*out, {}, {}};
    int32_t number = 0;
    bool ok = true;
    while (ok && !text.empty()) {
        ++number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line break. Then `end` is npos, substr has taken all the text,
        // and the whole rest is removed so that the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Accepts files with CRLF line ends; the \r would otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLine) ok = parser.Fail("the line is too long");
        else if (line.find('\0') != std::string_view::npos) ok = parser.Fail("a NUL byte: this is not a text file");
        else ok = parser.Line(line, number);
    }
    if (ok) {
        auto byFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
        // Lines may stand in any frame order in the file. The sort must be stable, since a press
        // and a release within one frame have to keep their order.
        std::stable_sort(out->inputs.begin(), out->inputs.end(), byFrame);
        std::stable_sort(out->checkpoints.begin(), out->checkpoints.end(), byFrame);
        // What lies behind the end would never be reached.
        if (out->endLine >= 0) {
            for (const Checkpoint& point : out->checkpoints) {
                if (point.frame > out->endLine) {
                    // The loop left `number` at the last line read, so it is set to the
                    // checkpoint's own line for the message.
                    number = point.line;
                    ok = parser.Fail("the checkpoint lies behind the end at frame " + std::to_string(out->endLine));
                    break;
                }
            }
            // After sorting, the last event alone decides. An event at the end frame itself is
            // refused because the game would see it one frame later, whereas a checkpoint there is
            // allowed. Inputs don't keep their line, so number 0 leaves it out of the message.
            if (ok && !out->inputs.empty() && out->inputs.back().frame >= out->endLine) {
                number = 0;
                ok = parser.Fail("an event at frame " + std::to_string(out->inputs.back().frame) +
                                 " does not come before the end at frame " + std::to_string(out->endLine));
            }
        }
    }
    if (ok) return true;
    *error = name + (number > 0 ? ":" + std::to_string(number) : std::string()) + ": " + parser.error;
    *out = Recording{};
    return false;
}

bool ReadRecording(const std::string& path, Recording* out, std::string* error) {
    *out = Recording{};
    File file;
    const int64_t size = file.OpenRead(path) ? file.Size() : -1;
    if (size < 0) {
        *error = path + ": cannot be read";
        return false;
    }
    if (uint64_t(size) > kMaxFile) {
        *error = path + ": too large for a recording";
        return false;
    }
    std::string text(std::size_t(size), '\0');
    // A short read counts as a failure, so a truncated text is never parsed as if it were
    // complete.
    if (file.ReadAt(0, text.data(), text.size()) != size) {
        *error = path + ": cannot be read";
        return false;
    }
    return ParseRecording(text, path, out, error);
}

// Lines carry their own line break and can be appended to a file one after another.
std::string FormatInput(const RecordedInput& input) {
    const std::string frame = std::to_string(input.frame) + " ";
    auto button = [&] { return input.x == kRightButton ? std::string("right") : std::string("left"); };
    switch (input.kind) {
        case InputKind::Motion: return frame + "motion " + std::to_string(input.x) + " " + std::to_string(input.y) + "\n";
        case InputKind::Press: return frame + "press " + button() + "\n";
        case InputKind::Release: return frame + "release " + button() + "\n";
        case InputKind::Wheel: return frame + "wheel " + std::to_string(input.x) + "\n";
        case InputKind::KeyDown: return frame + "key down " + NameOfScancode(input.x) + "\n";
        case InputKind::KeyUp: return frame + "key up " + NameOfScancode(input.x) + "\n";
        case InputKind::FocusIn: return frame + "focus in\n";
        case InputKind::FocusOut: return frame + "focus out\n";
        case InputKind::DropBegin: return frame + "drop begin\n";
        case InputKind::DropFile: return frame + "drop file " + EscapeLine(input.file) + "\n";
        case InputKind::DropEnd: return frame + "drop end\n";
        case InputKind::Close: return frame + "close\n";
        case InputKind::Quit: return frame + "quit\n";
    }
    return {};
}

std::string RecordingHeader() {
    return "# Lumivane recording: \"<frame> <event>\", one a line; frames count from 0, and an event of\n"
           "# frame N is seen by the game from frame N + 1. Checkpoints: \"<frame> screen NAME [match [T]]\",\n"
           "# \"<frame> variables NAME [match]\"; \"<frame> end\" ends a replay. See docs/testing-games.md.\n";
}

// The ranges are spelled out so that the result doesn't depend on the locale. Slashes are refused,
// and the ban on a leading dot rules out "." and "..".
bool IsCheckpointName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

}  // namespace rv::platform
