// RV_RECORD: every input event the game window acts on, written with its frame
// number to a recording file as it arrives (a run that ends abruptly keeps
// what was written). One per module, open for one run: from the host's arrival
// to the module's unload, which writes the end line.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/recording.h"

namespace rv::window {

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder() { Close(); }
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts a new recording at `path` (an existing file is replaced); false,
    // with a line on stderr, when it cannot be written.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Record(const platform::RecordedInput& input);
    // Records `event` when the game acts on it (RecordedInputOf).
    void Record(const SDL_Event& event, uint32_t logWindowId, int32_t frame);
    // Writes the end line: the run ended in frame `frame`.
    void Finish(int32_t frame);
    void Close();

private:
    void Write(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace rv::window
