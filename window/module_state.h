// State of the window plug-in shared by its objects, one per loaded module:
// the host, the one window object, the focus flag, the log window, and the
// run's recording and replay.
#pragma once

#include <cstdint>

namespace rv {
class HostServices;
}

namespace rv::window {

class MainWindow;
class LogWindow;
class InputRecorder;
class ReplayFeeder;

struct ModuleState {
    HostServices* host = nullptr;    // from export 1, valid for the run
    MainWindow* current = nullptr;   // the WINDOW object while it exists
    uint8_t focus = 0;               // 1 while the main window has the keyboard focus
};

ModuleState& Module();
// The log window; it is open only while the window object exists.
LogWindow& Log();
// The run's recording (RV_RECORD) and replay (RV_REPLAY), set up when the host
// arrives.
InputRecorder& Recorder();
ReplayFeeder& Feeder();
// The host's frame number; 0 without a host.
int32_t FrameNumber();

}  // namespace rv::window
