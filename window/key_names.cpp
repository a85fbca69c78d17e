/*
 * Holds two independent lookups that end in the same one-byte key codes. Names are searched in
 * order through kKeyNames, while scancodes index an array that the compiler fills from
 * kScancodeKeys. Both tables take their codes from the KeyCode enumerators, so a script's key name
 * and a keyboard event meet on the same number. Nothing here changes at run time.
 */
#include "window/key_names.h"

#include <SDL_scancode.h>

#include <array>

namespace rv::window {

namespace {

// Key codes by name; the values are fixed by compiled scripts and by the
// other plug-ins, which ask for keys by code.
enum KeyCode : uint8_t {
    // Enumerators without a value count on from the one before: k1 is 0x02, so k5 is 0x06 and k9
    // is 0x0A. A name inserted into such a run would shift the ones after it up to the next
    // explicit value.
    kEscape = 0x01, k1 = 0x02, k2, k3, k4, k5, k6, k7, k8, k9, k0 = 0x0B,
    kMinus = 0x0C, kEquals = 0x0D, kBack = 0x0E, kTab = 0x0F,
    kQ = 0x10, kW, kE, kR, kT, kY, kU, kI, kO, kP = 0x19,
    kLeftBracket = 0x1A, kRightBracket = 0x1B, kReturn = 0x1C, kLeftControl = 0x1D,
    kA = 0x1E, kS, kD, kF, kG, kH, kJ, kK, kL = 0x26,
    kSemicolon = 0x27, kApostrophe = 0x28, kGrave = 0x29, kLeftShift = 0x2A, kBackslash = 0x2B,
    kZ = 0x2C, kX, kC, kV, kB, kN, kM = 0x32,
    kComma = 0x33, kPeriod = 0x34, kSlash = 0x35, kRightShift = 0x36, kMultiply = 0x37,
    kLeftAlt = 0x38, kSpace = 0x39, kCapital = 0x3A,
    // The run covers F1 to F10 only, ending at 0x44; F11 and F12 have codes elsewhere and need
    // their own values.
    kF1 = 0x3B, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10 = 0x44,
    kNumLock = 0x45, kScroll = 0x46,
    kNumpad7 = 0x47, kNumpad8 = 0x48, kNumpad9 = 0x49, kSubtract = 0x4A,
    kNumpad4 = 0x4B, kNumpad5 = 0x4C, kNumpad6 = 0x4D, kAdd = 0x4E,
    kNumpad1 = 0x4F, kNumpad2 = 0x50, kNumpad3 = 0x51, kNumpad0 = 0x52, kDecimal = 0x53,
    kOem102 = 0x56, kF11 = 0x57, kF12 = 0x58,
    kKana = 0x70, kRo = 0x73, kConvert = 0x79, kNoConvert = 0x7B, kYen = 0x7D,
    // Prefixed keys are the base code with 0x80 added: Return is 0x1C and the keypad's Enter 0x9C,
    // left Control 0x1D and right Control 0x9D. This keeps the two keys of such a pair apart
    // within one byte.
    kNumpadEnter = 0x9C, kRightControl = 0x9D, kDivide = 0xB5, kSysRq = 0xB7, kRightAlt = 0xB8,
    kPause = 0xC5, kHome = 0xC7, kUp = 0xC8, kPrior = 0xC9, kLeft = 0xCB, kRight = 0xCD,
    kEnd = 0xCF, kDown = 0xD0, kNext = 0xD1, kInsert = 0xD2, kDelete = 0xD3,
    kLeftWin = 0xDB, kRightWin = 0xDC, kApps = 0xDD,
};

// One row of the sparse list from which BuildScancodeMap makes the full array.
struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t code;
};

// Row order does not matter, as each row fills its own slot; if a scancode were listed twice, the
// later row would win. Two scancodes may share a code, as BACKSLASH and NONUSHASH do, so the
// mapping cannot be reversed.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, kA}, {SDL_SCANCODE_B, kB}, {SDL_SCANCODE_C, kC}, {SDL_SCANCODE_D, kD},
    {SDL_SCANCODE_E, kE}, {SDL_SCANCODE_F, kF}, {SDL_SCANCODE_G, kG}, {SDL_SCANCODE_H, kH},
    {SDL_SCANCODE_I, kI}, {SDL_SCANCODE_J, kJ}, {SDL_SCANCODE_K, kK}, {SDL_SCANCODE_L, kL},
    {SDL_SCANCODE_M, kM}, {SDL_SCANCODE_N, kN}, {SDL_SCANCODE_O, kO}, {SDL_SCANCODE_P, kP},
    {SDL_SCANCODE_Q, kQ}, {SDL_SCANCODE_R, kR}, {SDL_SCANCODE_S, kS}, {SDL_SCANCODE_T, kT},
    {SDL_SCANCODE_U, kU}, {SDL_SCANCODE_V, kV}, {SDL_SCANCODE_W, kW}, {SDL_SCANCODE_X, kX},
    {SDL_SCANCODE_Y, kY}, {SDL_SCANCODE_Z, kZ},
    {SDL_SCANCODE_1, k1}, {SDL_SCANCODE_2, k2}, {SDL_SCANCODE_3, k3}, {SDL_SCANCODE_4, k4},
    {SDL_SCANCODE_5, k5}, {SDL_SCANCODE_6, k6}, {SDL_SCANCODE_7, k7}, {SDL_SCANCODE_8, k8},
    {SDL_SCANCODE_9, k9}, {SDL_SCANCODE_0, k0},
    {SDL_SCANCODE_RETURN, kReturn}, {SDL_SCANCODE_ESCAPE, kEscape}, {SDL_SCANCODE_BACKSPACE, kBack},
    {SDL_SCANCODE_TAB, kTab}, {SDL_SCANCODE_SPACE, kSpace}, {SDL_SCANCODE_MINUS, kMinus},
    {SDL_SCANCODE_EQUALS, kEquals}, {SDL_SCANCODE_LEFTBRACKET, kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, kRightBracket}, {SDL_SCANCODE_BACKSLASH, kBackslash},
    {SDL_SCANCODE_NONUSHASH, kBackslash}, {SDL_SCANCODE_SEMICOLON, kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, kApostrophe}, {SDL_SCANCODE_GRAVE, kGrave}, {SDL_SCANCODE_COMMA, kComma},
    {SDL_SCANCODE_PERIOD, kPeriod}, {SDL_SCANCODE_SLASH, kSlash}, {SDL_SCANCODE_CAPSLOCK, kCapital},
    {SDL_SCANCODE_F1, kF1}, {SDL_SCANCODE_F2, kF2}, {SDL_SCANCODE_F3, kF3}, {SDL_SCANCODE_F4, kF4},
    {SDL_SCANCODE_F5, kF5}, {SDL_SCANCODE_F6, kF6}, {SDL_SCANCODE_F7, kF7}, {SDL_SCANCODE_F8, kF8},
    {SDL_SCANCODE_F9, kF9}, {SDL_SCANCODE_F10, kF10}, {SDL_SCANCODE_F11, kF11}, {SDL_SCANCODE_F12, kF12},
    {SDL_SCANCODE_PRINTSCREEN, kSysRq}, {SDL_SCANCODE_SCROLLLOCK, kScroll}, {SDL_SCANCODE_PAUSE, kPause},
    {SDL_SCANCODE_INSERT, kInsert}, {SDL_SCANCODE_HOME, kHome}, {SDL_SCANCODE_PAGEUP, kPrior},
    {SDL_SCANCODE_DELETE, kDelete}, {SDL_SCANCODE_END, kEnd}, {SDL_SCANCODE_PAGEDOWN, kNext},
    {SDL_SCANCODE_RIGHT, kRight}, {SDL_SCANCODE_LEFT, kLeft}, {SDL_SCANCODE_DOWN, kDown},
    {SDL_SCANCODE_UP, kUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock}, {SDL_SCANCODE_KP_DIVIDE, kDivide},
    {SDL_SCANCODE_KP_MULTIPLY, kMultiply}, {SDL_SCANCODE_KP_MINUS, kSubtract}, {SDL_SCANCODE_KP_PLUS, kAdd},
    {SDL_SCANCODE_KP_ENTER, kNumpadEnter}, {SDL_SCANCODE_KP_PERIOD, kDecimal},
    {SDL_SCANCODE_KP_0, kNumpad0}, {SDL_SCANCODE_KP_1, kNumpad1}, {SDL_SCANCODE_KP_2, kNumpad2},
    {SDL_SCANCODE_KP_3, kNumpad3}, {SDL_SCANCODE_KP_4, kNumpad4}, {SDL_SCANCODE_KP_5, kNumpad5},
    {SDL_SCANCODE_KP_6, kNumpad6}, {SDL_SCANCODE_KP_7, kNumpad7}, {SDL_SCANCODE_KP_8, kNumpad8},
    {SDL_SCANCODE_KP_9, kNumpad9},
    {SDL_SCANCODE_NONUSBACKSLASH, kOem102}, {SDL_SCANCODE_APPLICATION, kApps},
    {SDL_SCANCODE_INTERNATIONAL1, kRo}, {SDL_SCANCODE_INTERNATIONAL2, kKana},
    {SDL_SCANCODE_INTERNATIONAL3, kYen}, {SDL_SCANCODE_INTERNATIONAL4, kConvert},
    {SDL_SCANCODE_INTERNATIONAL5, kNoConvert},
    {SDL_SCANCODE_LCTRL, kLeftControl}, {SDL_SCANCODE_LSHIFT, kLeftShift}, {SDL_SCANCODE_LALT, kLeftAlt},
    {SDL_SCANCODE_LGUI, kLeftWin}, {SDL_SCANCODE_RCTRL, kRightControl}, {SDL_SCANCODE_RSHIFT, kRightShift},
    {SDL_SCANCODE_RALT, kRightAlt}, {SDL_SCANCODE_RGUI, kRightWin},
};

// Turns the rows into an array indexed by scancode. The braces zero it first, so a scancode
// without a row reads 0; that can mean "no key" because the lowest code in the enum is 0x01.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildScancodeMap() {
    std::array<uint8_t, SDL_NUM_SCANCODES> map{};
    for (const ScancodeKey& k : kScancodeKeys) map[k.scancode] = k.code;
    return map;
}

// Being constexpr, the map is built during compilation: a lookup needs no initialisation at
// startup, and a row with a scancode beyond the array would fail to compile.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScancodeMap = BuildScancodeMap();

// Folds a to z alone and ignores the locale, so 'q' becomes 'Q' while bytes above 0x7F, such as
// those of the CP932 arrows, stay as they are.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Compares byte by byte, and neither pointer may be null; FindKeyCode turns a null name away
// beforehand.
bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // The loop stops at the end of the shorter string, so the two match only if both have ended.
    // "F1" against "F10" gets here with a terminator and '0' and gives false.
    return *a == *b;
}

}  // namespace

// Sized by the declaration: a missing or extra entry does not compile.
const KeyName kKeyNames[] = {
    {"A", kA}, {"B", kB}, {"C", kC}, {"D", kD}, {"E", kE}, {"F", kF}, {"G", kG}, {"H", kH},
    {"I", kI}, {"J", kJ}, {"K", kK}, {"L", kL}, {"M", kM}, {"N", kN}, {"O", kO}, {"P", kP},
    {"Q", kQ}, {"R", kR}, {"S", kS}, {"T", kT}, {"U", kU}, {"V", kV}, {"W", kW}, {"X", kX},
    {"Y", kY}, {"Z", kZ},
    {"0", k0}, {"1", k1}, {"2", k2}, {"3", k3}, {"4", k4},
    {"5", k5}, {"6", k6}, {"7", k7}, {"8", k8}, {"9", k9},
    {"_0", kNumpad0}, {"_1", kNumpad1}, {"_2", kNumpad2}, {"_3", kNumpad3}, {"_4", kNumpad4},
    {"_5", kNumpad5}, {"_6", kNumpad6}, {"_7", kNumpad7}, {"_8", kNumpad8}, {"_9", kNumpad9},
    // The full-width arrows, as CP932 byte pairs.
    {"UP", kUp}, {"\x81\xAA", kUp}, {"DOWN", kDown}, {"\x81\xAB", kDown},
    {"LEFT", kLeft}, {"\x81\xA9", kLeft}, {"RIGHT", kRight}, {"\x81\xA8", kRight},
    {"ENTER", kReturn}, {"NENTER", kNumpadEnter},
    {"LCTRL", kLeftControl}, {"RCTRL", kRightControl}, {"LSHIFT", kLeftShift}, {"RSHIFT", kRightShift},
    {"BACKSPACE", kBack}, {"SPACE", kSpace},
    {"F1", kF1}, {"F2", kF2}, {"F3", kF3}, {"F4", kF4}, {"F5", kF5}, {"F6", kF6},
    {"F7", kF7}, {"F8", kF8}, {"F9", kF9}, {"F10", kF10}, {"F11", kF11}, {"F12", kF12},
};

// "a" matches "A" and gives 0x1E; "5" gives 0x06 but "_5" the keypad's 0x4C. A null or empty name
// gives -1.
int FindKeyCode(const char* name) {
    if (!name) return -1;
    for (const KeyName& k : kKeyNames)
        if (EqualIgnoringCase(k.name, name)) return k.code;
    return -1;
}

uint8_t KeyCodeOfScancode(int scancode) {
    // Checked while still an int: a negative value cast to size_t would index far outside the
    // array.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return kScancodeMap[std::size_t(scancode)];
}

}  // namespace rv::window
