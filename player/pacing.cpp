#include "player/pacing.h"

#include "platform/clock.h"

namespace rv::player {

namespace {

struct PacingState {
    uint32_t lastFrameEnd = 0;
    uint32_t remainder = 0;
    uint32_t frameCounter = 0;
    uint32_t secondStart = 0;
    bool started = false;
};

PacingState pacing;

}  // namespace

void PaceFrame(const int32_t& period, int32_t* fps, bool* drawSkipped, FramePump& pump) {
    *drawSkipped = true;
    // The frame's first pump step passes its frame boundary. On the real clock
    // a frame that has to wait takes that step as the wait itself; the virtual
    // clock moves only in sleeps, so there every step is a pump and a sleep.
    const bool mayWait = !platform::IsVirtualClock();
    bool stepped = false, pumped = false;
    if (!mayWait) {
        pumped = pump.Pump();
        stepped = true;
    }
    uint32_t now, accumulated, length;
    for (;;) {
        now = platform::NowMs();
        length = period < 1 ? 1u : uint32_t(period);
        accumulated = (now - pacing.lastFrameEnd) * 3u + pacing.remainder;
        if (accumulated >= length || (mayWait && !pacing.started)) break;
        // Milliseconds until the accumulated thirds reach the period.
        uint32_t missing = (length - accumulated + 2u) / 3u;
        *drawSkipped = false;
        if (mayWait && (pumped || !stepped) && pump.PumpWaiting(missing)) {
            pumped = stepped = true;
        } else if (!stepped) {
            pumped = pump.Pump();
            stepped = true;
        } else {
            platform::Sleep(pumped ? 1u : missing);
            pumped = pump.Pump();
        }
    }
    // A frame that used up its period still passes its boundary.
    if (!stepped) pump.Pump();
    // The first frame of the process has no frame before it to keep time
    // with: on the real clock (whose origin is arbitrary) it ends at once,
    // and its start-up work (loading the first pictures) never costs the
    // next frame its drawing, so nothing holds back the first picture. The
    // virtual clock starts at 0, and its first frame waits as any other.
    if (!pacing.started) *drawSkipped = false;
    pacing.started = true;
    pacing.lastFrameEnd = now;
    pacing.remainder = accumulated % length;
    ++pacing.frameCounter;
    if (now - pacing.secondStart >= 1000u) {
        *fps = int32_t(pacing.frameCounter);
        pacing.frameCounter = 0;
        pacing.secondStart = now;
    }
}

}  // namespace rv::player
