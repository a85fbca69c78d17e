/*
 * Keeps one clock state for the process, built on the first call that needs it, when the
 * environment setting is read for good; real time is measured from that moment.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

namespace rv::platform {

namespace {

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

struct ClockState {
    bool isVirtual;
    uint64_t startNs;
    uint32_t virtualNow = 0;
    ClockState() {
        const char* setting = std::getenv("RV_VIRTUAL_CLOCK");
        isVirtual = setting && std::strcmp(setting, "1") == 0;
        startNs = MonotonicNs();
    }
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

bool IsVirtualClock() { return State().isVirtual; }

uint32_t NowMs() {
    ClockState& s = State();
    if (s.isVirtual) return s.virtualNow;
    // The cut to 32 bits makes the result wrap after about 49.7 days.
    return uint32_t((MonotonicNs() - s.startNs) / 1000000u);
}

void Sleep(uint32_t ms) {
    ClockState& s = State();
    if (s.isVirtual) {
        s.virtualNow += ms;
        return;
    }
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep stores the remaining time in `ts`, so the next turn
    // sleeps only that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace rv::platform
