/*
 * Writes recorded input to a file, with a non-null file_ as the sign that recording is on. Write
 * drops file_ at the first failure, so later Record and Finish calls do nothing and the message is
 * not repeated.
 */
#include "window/input_recorder.h"

#include "window/input_events.h"

namespace rv::window {

bool InputRecorder::Open(const std::string& path) {
    Close();
    // The "e" asks for close-on-exec, so programs this process executes do not inherit the file.
    file_ = std::fopen(path.c_str(), "we");
    if (!file_) {
        std::fprintf(stderr, "Window.rvl: cannot record into %s\n", path.c_str());
        return false;
    }
    path_ = path;
    Write(platform::RecordingHeader());
    return true;
}

void InputRecorder::Record(const platform::RecordedInput& input) {
    if (file_) Write(platform::FormatInput(input));
}

void InputRecorder::Record(const SDL_Event& event, uint32_t logWindowId, int32_t frame) {
    platform::RecordedInput input;
    if (file_ && RecordedInputOf(event, logWindowId, frame, &input)) Record(input);
}

void InputRecorder::Finish(int32_t frame) {
    if (!file_) return;
    Write(std::to_string(frame) + " end\n");
    Close();
}

void InputRecorder::Close() {
    // fclose can still report a failed write, hence the check.
    if (file_ && std::fclose(file_) != 0) std::fprintf(stderr, "Window.rvl: the recording %s is incomplete\n", path_.c_str());
    file_ = nullptr;
}

// Needs an open file; the callers see to that.
void InputRecorder::Write(const std::string& line) {
    // Flushed at once, so that the file holds every event however the run ends.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        std::fprintf(stderr, "Window.rvl: the recording %s is incomplete\n", path_.c_str());
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace rv::window
