// Key codes of the engine: one byte per key, the PC keyboard's set-1 scan
// codes (0xE0-prefixed keys with bit 7 set). Scripts name keys through the
// key-name table; SDL scancodes are mapped onto the same codes.
#pragma once

#include <cstdint>

namespace rv::window {

struct KeyName {
    const char* name;  // CP932 bytes
    uint8_t code;
};

// The 74 names scripts may use, in lookup order.
extern const KeyName kKeyNames[74];

// The code of `name` compared without regard to ASCII letter case (the first
// match wins); -1 when the name is not in the table.
int FindKeyCode(const char* name);

// The key code of an SDL scancode; 0 when the key has none.
uint8_t KeyCodeOfScancode(int scancode);

}  // namespace rv::window
