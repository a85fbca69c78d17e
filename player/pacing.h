// Frame pacing. Time is kept in thirds of a millisecond with a carried
// remainder, so the default period of 50 gives exactly 60 frames per second
// (frames of 17, 17 and 16 ms) with no fractional arithmetic. The pacing state
// is process-wide: it survives from one run to the next in development mode.
#pragma once

#include <cstdint>

namespace rv::player {

class FramePump {
public:
    // One step of the window's event pump; false when there is nothing to
    // pump (no window), so pacing may sleep the rest of the frame in one step.
    virtual bool Pump() = 0;
    // One pump step that first waits up to `ms` milliseconds for an event;
    // false, having done nothing, when the window offers no such wait.
    virtual bool PumpWaiting(uint32_t ms) = 0;

protected:
    ~FramePump() = default;
};

// Waits until the frame period has passed since the last frame end. With a
// window that can wait for its events, the frame's pump steps are that wait:
// one step for every event that arrives and one for the rest of the frame,
// which ends at the millisecond the 1 ms steps would end on. Otherwise (and
// always on the virtual clock) it pumps once, then sleeps in 1 ms steps with
// one pump each, or in one sleep for the whole wait when nothing was pumped.
// Either way a frame has at least one pump step, the first of which passes
// the frame boundary. *drawSkipped is set when pacing starts and cleared once
// it has to wait, so it stays set after a frame that used up its whole
// period; the pump sees it as it changes. `period` (thirds of a millisecond)
// is read at every step, so a change made while pumping counts at once.
// The first frame of the process never sets *drawSkipped, however long it
// took, and on the real clock it does not wait. Updates *fps once per whole second. A period below 1 counts as 1 (a third
// of a millisecond): no division by zero, and a negative period does not make
// pacing wait for ever.
void PaceFrame(const int32_t& period, int32_t* fps, bool* drawSkipped, FramePump& pump);

}  // namespace rv::player
