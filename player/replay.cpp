/*
 * Replays a recording's checkpoints against the running game and turns the findings into the run's
 * outcome. Load must succeed first; AtFrameEnd then moves next_ through the checkpoints as frames
 * end, sending each to the variable dump or the screen capture, and Finish fails those left over.
 * A checkpoint either writes its result or, in a check, compares it with the stored one and writes
 * the actual result only when they do not agree. Problems go to stderr, and checks_ and failures_
 * gather the totals that Finish judges.
 */
#include "player/replay.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "contract/exports.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "player/screen_compare.h"
#include "player/variable_dump.h"

namespace rv::player {

namespace {

// Differences listed for one dump; the rest are counted.
constexpr int kListedDifferences = 10;

// Only '/' separates folders here: "rec/a.txt" gives "rec", "a.txt" gives ".", and "/a.txt" gives
// "/", which the plain substr would turn into an empty string.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void Report(const std::string& line) { std::fprintf(stderr, "replay: %s\n", line.c_str()); }

// "frame 120 (line 7), variables state: ", to begin a line of the report.
std::string Describe(const platform::Checkpoint& point) {
    return "frame " + std::to_string(point.frame) + " (line " + std::to_string(point.line) + "), " +
           (point.kind == platform::CheckpointKind::Screen ? "screen " : "variables ") + point.name + ": ";
}

// Screen asks only after a failed read, so the default stands for Unreadable.
const char* ScreenReadProblem(ScreenRead read) {
    switch (read) {
        case ScreenRead::NoGraphicsPlugin: return "the game has no graphics plug-in";
        case ScreenRead::NoBackBuffer: return "the game has no graphics object (PIXMOOR_INIT) with a device yet";
        default: return "the renderer could not read the back buffer";
    }
}

// What a stored dump says that the actual one does not, line by line.
std::string DumpDifferences(const std::string& stored, const std::string& actual) {
    const auto expected = ReadVariableDump(stored);
    const auto values = ReadVariableDump(actual);
    std::string text;
    int count = 0;
    // Only the stored variables are walked, so one that exists in the actual dump alone is no
    // difference. An empty result means that the dumps agree, which Variables relies on.
    for (const auto& [name, value] : expected) {
        auto found = values.find(name);
        if (found != values.end() && found->second == value) continue;
        // Counting goes on past the limit so that the tail is right: 13 differences list 10 and
        // end with "3 more".
        if (++count > kListedDifferences) continue;
        if (!text.empty()) text += "; ";
        text += found == values.end() ? "no variable " + name : name + " is " + found->second + ", expected " + value;
    }
    if (count > kListedDifferences) text += "; " + std::to_string(count - kListedDifferences) + " more";
    return text;
}

}  // namespace

std::optional<ReplaySettings> ReplaySettingsFromEnvironment() {
    const char* recording = platform::Setting(platform::kReplaySetting);
    if (!recording) return std::nullopt;
    ReplaySettings settings;
    settings.recording = recording;
    const char* output = platform::Setting(platform::kReplayOutSetting);
    settings.output = output ? output : FolderOf(settings.recording);
    const char* check = platform::Setting(platform::kReplayCheckSetting);
    // Only the exact text "1" turns checking on; other values leave a replay that writes its files
    // without comparing.
    settings.check = check && std::string(check) == "1";
    return settings;
}

// The folder is taken from settings_, since the parameter has already been moved from. This needs
// settings_ declared before folder_.
Replay::Replay(ReplaySettings settings) : settings_(std::move(settings)), folder_(FolderOf(settings_.recording)) {}

bool Replay::Load() {
    std::string error;
    if (!platform::ReadRecording(settings_.recording, &recording_, &error)) {
        platform::ShowMessage(error.c_str(), "Replay");
        return false;
    }
    std::error_code ignored;
    // An error is ignored here because a folder that cannot be used shows up later, when
    // WriteOutput reports and counts the file it could not write.
    std::filesystem::create_directories(settings_.output, ignored);
    return true;
}

bool Replay::AtFrameEnd(int32_t frame, ScriptImage& image, ScreenSource& screens) {
    // Expects the checkpoints in frame order, as it stops at the first later one. With checkpoints
    // at frames 5, 5 and 9, the end of frame 5 runs two and leaves next_ at 2.
    for (; next_ < recording_.checkpoints.size() && recording_.checkpoints[next_].frame <= frame; ++next_) {
        const platform::Checkpoint& point = recording_.checkpoints[next_];
        if (point.kind == platform::CheckpointKind::Variables) Variables(point, image);
        else Screen(point, screens);
    }
    // Tested after the loop, so checkpoints on the end frame itself still run.
    return frame >= recording_.EndFrame();
}

void Replay::Variables(const platform::Checkpoint& point, ScriptImage& image) {
    const std::string dump = DumpVariables(image, Symbols());
    const std::string file = point.name + ".txt";
    // Outside a check, or for a checkpoint not marked match, the dump is the product and nothing
    // is compared.
    if (!settings_.check || !point.match) {
        WriteOutput(file, dump);
        return;
    }
    // Counted before the stored file is read, so a missing one is both a check and a failure.
    ++checks_;
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(folder_ + "/" + file, &bytes)) {
        WriteOutput(point.name + ".actual.txt", dump);
        Fail(point, "no stored " + file + " to compare with (this replay's is " + OutputPath(point.name + ".actual.txt") +
                        ")");
        return;
    }
    const std::string differences = DumpDifferences(std::string(bytes.begin(), bytes.end()), dump);
    if (differences.empty()) return;
    WriteOutput(point.name + ".actual.txt", dump);
    Fail(point, "the variables differ from " + file + ": " + differences + " (all of them: " +
                    OutputPath(point.name + ".actual.txt") + ")");
}

void Replay::Screen(const platform::Checkpoint& point, ScreenSource& screens) {
    const bool check = settings_.check && point.match;
    if (check) ++checks_;
    platform::ArgbPicture screen;
    const ScreenRead read = screens.ReadScreen(&screen);
    if (read != ScreenRead::Read) {
        const std::string what = std::string("no screen to save: ") + ScreenReadProblem(read);
        // An unreadable screen is a failure only where a comparison was due; otherwise it is
        // reported without being counted.
        if (check) Fail(point, what);
        else Report(Describe(point) + what);
        return;
    }
    const std::string file = point.name + ".png", actual = point.name + ".actual.png";
    if (!check) {
        WriteOutput(file, screen);
        return;
    }
    platform::ArgbPicture stored;
    if (!platform::ReadPicture(folder_ + "/" + file, &stored)) {
        WriteOutput(actual, screen);
        Fail(point, "no stored " + file + " to compare with (this replay's is " + OutputPath(actual) + ")");
        return;
    }
    // Sizes must agree before pixels are compared, because CountDifferentPixels pairs them by
    // index: 4 x 2 and 2 x 4 both hold 8 pixels and would be matched across different rows.
    if (stored.width != screen.width || stored.height != screen.height) {
        WriteOutput(actual, screen);
        Fail(point, "the stored " + file + " is " + std::to_string(stored.width) + " x " +
                        std::to_string(stored.height) + ", the screen " + std::to_string(screen.width) + " x " +
                        std::to_string(screen.height) + " (" + OutputPath(actual) + ")");
        return;
    }
    platform::ArgbPicture difference;
    const int64_t count = CountDifferentPixels(stored, screen, point.tolerance, &difference);
    if (count == 0) return;
    const std::string diff = point.name + ".diff.png";
    WriteOutput(actual, screen);
    WriteOutput(diff, difference);
    Fail(point, std::to_string(count) + " of " + std::to_string(stored.pixels.size()) + " pixels differ from " +
                    file + " by more than " + std::to_string(point.tolerance) + " (" + OutputPath(actual) +
                    ", the difference in red: " + OutputPath(diff) + ")");
}

const ScriptSymbols* Replay::Symbols() {
    if (!symbolsRead_) {
        // Set before loading, so a failed attempt is not repeated and the stale-file message
        // appears once, however many dumps follow.
        symbolsRead_ = true;
        symbolsStatus_ = LoadSymbolsFor(kScriptFile, &symbols_);
        if (symbolsStatus_ == SymbolsStatus::Stale)
            Report(SymbolFileOf(kScriptFile) + " was not written with this " + kScriptFile +
                   " (compile again): the variables are named by number");
    }
    return symbolsStatus_ == SymbolsStatus::Loaded ? &symbols_ : nullptr;
}

bool Replay::WriteOutput(const std::string& file, const std::string& bytes) {
    const std::string path = OutputPath(file);
    platform::ReplacingFileWriter out(path);
    out.Write(bytes.data(), bytes.size());
    if (out.Commit()) return true;
    Report("cannot write " + path);
    // This adds to the failure the caller reports for the same checkpoint, so failures_ can grow
    // by more than one for a single check.
    ++failures_;
    return false;
}

bool Replay::WriteOutput(const std::string& file, const platform::ArgbPicture& picture) {
    if (platform::WritePng(OutputPath(file), picture)) return true;
    Report("cannot write " + OutputPath(file));
    ++failures_;
    return false;
}

void Replay::Fail(const platform::Checkpoint& point, const std::string& what) {
    ++failures_;
    Report(Describe(point) + what);
}

// Failures are counted in every replay; only a check fails by them.
int32_t Replay::Finish(int32_t frame) {
    const int32_t end = recording_.EndFrame();
    // A run stopped by AtFrameEnd arrives here with frame equal to or past the end; a smaller
    // number means that something else ended it.
    if (frame < end) {
        Report("the run ended at frame " + std::to_string(frame) + ", before the recording's end at frame " +
               std::to_string(end));
        ++failures_;
    }
    for (; next_ < recording_.checkpoints.size(); ++next_) {
        const platform::Checkpoint& point = recording_.checkpoints[next_];
        // Only checkpoints marked match count as checks, but each one left over counts as a
        // failure.
        if (point.match) ++checks_;
        Fail(point, "not reached");
    }
    if (settings_.check)
        Report(std::to_string(checks_) + (checks_ == 1 ? " check, " : " checks, ") + std::to_string(failures_) +
               (failures_ == 1 ? " failure" : " failures"));
    // Without a check the outcome is kRunPassed even when failures were counted.
    return settings_.check && failures_ > 0 ? kRunCheckFailed : kRunPassed;
}

}  // namespace rv::player
