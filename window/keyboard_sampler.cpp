/*
 * Events set the live state through SetKeyState, Sample shifts it into the histories, and the
 * queries read just the newest two bits. A key that goes down and up again between two samples
 * therefore leaves no trace.
 */
#include "window/keyboard_sampler.h"

#include <cstring>

namespace rv::window {

void KeyboardSampler::Attach() { device_ = true; }

void KeyboardSampler::Detach() {
    device_ = false;
    ReleaseAllKeys();
}

void KeyboardSampler::SetKeyState(uint8_t key, bool down) { state_[key] = down ? 0x80 : 0; }

void KeyboardSampler::ReleaseAllKeys() { std::memset(state_, 0, sizeof state_); }

void KeyboardSampler::Sample(bool focus) {
    if (!device_) return;
    for (auto& [key, history] : watched_) {
        history = uint8_t(history << 1);
        if (focus && (state_[key] & 0x80)) history |= 1;
    }
}

uint8_t& KeyboardSampler::HistoryOf(uint8_t key) { return watched_.try_emplace(key, uint8_t(0)).first->second; }

bool KeyboardSampler::IsHeld(uint8_t key) { return (HistoryOf(key) & 1) != 0; }
// Bits 01: down now, up one sample earlier.
bool KeyboardSampler::IsPressed(uint8_t key) { return (HistoryOf(key) & 3) == 1; }
// Bits 10: up now, down before.
bool KeyboardSampler::IsReleased(uint8_t key) { return (HistoryOf(key) & 3) == 2; }

}  // namespace rv::window
