// The keyboard as frame samples: each watched key keeps a history byte of its
// recent samples, newest in bit 0 (set = down), shifted left at every sample.
// The key state comes from keyboard events, so events a test injects into the
// queue count exactly as the user's keys do.
#pragma once

#include <cstdint>
#include <map>

namespace rv::window {

class KeyboardSampler {
public:
    // The device exists from the window's creation on; without it the
    // histories never change and every key reads as up.
    void Attach();
    void Detach();

    // Key state from the event queue.
    void SetKeyState(uint8_t key, bool down);
    void ReleaseAllKeys();

    // One frame's sample: with the focus every watched key records its state,
    // without it every watched key records up.
    void Sample(bool focus);

    // A key asked for the first time joins the watch with an empty history,
    // so its first answer is false.
    bool IsHeld(uint8_t key);
    bool IsPressed(uint8_t key);
    bool IsReleased(uint8_t key);

private:
    uint8_t& HistoryOf(uint8_t key);

    std::map<uint8_t, uint8_t> watched_;
    uint8_t state_[256] = {};
    bool device_ = false;
};

}  // namespace rv::window
