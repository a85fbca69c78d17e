/*
 * Drives the keyboard queries of the window object with made-up SDL events, through the script
 * calls that take a key name and through the IsKeyHeld family that takes a key code. A key is
 * sampled only once something has asked about it, so the tests query first to start the watch,
 * send events with Step, and then read the answers. The key table further down pairs names, SDL
 * keys and codes, and checks that both ways of asking agree.
 */
#include "tests/window/window_fixture.h"

namespace rv::test {
namespace {

using KeyboardTest = WindowPluginTest;

// The key is already down when the first query comes, yet that query answers 0. The next frame
// samples the key as newly pressed: GetKeyDown is then 1 for one frame, GetKey is 1 as long as the
// key is held, and GetKeyUp is 1 for one frame after the release.
TEST_F(KeyboardTest, FirstQueryReadsUpThenTheKeyIsSampled) {
    ASSERT_TRUE(OpenWindow());
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Key(SDL_SCANCODE_RETURN, true)});
    EXPECT_EQ(CallInt(window_, kGetKeyDown, {Str("ENTER")}), 0);  // starts the watch
    Step();
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("ENTER")}), 1);
    EXPECT_EQ(CallInt(window_, kGetKeyDown, {Str("ENTER")}), 1);
    EXPECT_EQ(CallInt(window_, kGetKeyUp, {Str("ENTER")}), 0);
    Step();
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("ENTER")}), 1);
    EXPECT_EQ(CallInt(window_, kGetKeyDown, {Str("ENTER")}), 0);
    Step({Key(SDL_SCANCODE_RETURN, false)});
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("ENTER")}), 0);
    EXPECT_EQ(CallInt(window_, kGetKeyUp, {Str("ENTER")}), 1);
    Step();
    EXPECT_EQ(CallInt(window_, kGetKeyUp, {Str("ENTER")}), 0);
}

TEST_F(KeyboardTest, NamesIgnoreLetterCaseAndUnknownNamesGiveZero) {
    ASSERT_TRUE(OpenWindow());
    // ESCAPE goes down as well, so the zeros for "ESC" come from the unknown name and not from a
    // key that is up.
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Key(SDL_SCANCODE_RETURN, true), Key(SDL_SCANCODE_ESCAPE, true)});
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("enter")}), 0);
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("ESC")}), 0);
    Step();
    // "Enter" and "ENTER" read the watch that "enter" started.
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("Enter")}), 1);
    EXPECT_EQ(CallInt(window_, kGetKeyDown, {Str("ENTER")}), 1);
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("ESC")}), 0);
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("")}), 0);
    // A known name with a letter added must not match by its beginning.
    EXPECT_EQ(CallInt(window_, kGetKey, {Str("ENTERX")}), 0);
}

// Losing the focus counts as letting go: the next frame reports a release although no key-up event
// was sent, and the frame after it reports nothing.
TEST_F(KeyboardTest, KeyHeldAcrossFocusLossGivesOneRelease) {
    ASSERT_TRUE(OpenWindow());
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Key(SDL_SCANCODE_SPACE, true)});
    // 0x39 is SPACE; this first query starts its watch and therefore reads false.
    EXPECT_FALSE(window_->IsKeyHeld(0x39));
    Step();
    EXPECT_TRUE(window_->IsKeyHeld(0x39));
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(window_->IsKeyHeld(0x39));
    EXPECT_TRUE(window_->IsKeyReleased(0x39));
    Step();
    EXPECT_FALSE(window_->IsKeyReleased(0x39));
    // Presses without the focus are not seen, and the focus coming back does
    // not revive a key whose release happened elsewhere.
    Step({Key(SDL_SCANCODE_A, true)});
    // Also starts the watch on A, which the last check of this test needs.
    EXPECT_FALSE(window_->IsKeyHeld(0x1E));
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_FALSE(window_->IsKeyHeld(0x39));
    // A went down after the focus was lost and no release followed, so it reads as held once the
    // focus is back.
    EXPECT_TRUE(window_->IsKeyHeld(0x1E));
}

TEST_F(KeyboardTest, NoFocusNoKeys) {
    ASSERT_TRUE(OpenWindow());
    // Starts the watch, so that the false below is due to the missing focus and not to an
    // unwatched key.
    EXPECT_FALSE(window_->IsKeyHeld(0x1C));
    Step({Key(SDL_SCANCODE_RETURN, true)});
    Step();
    EXPECT_FALSE(window_->IsKeyHeld(0x1C));
}

// The object exists but has no window. A watched key, a focus event and a press in the queue must
// still leave the key reading as up.
TEST_F(KeyboardTest, NoWindowNoKeyboard) {
    ScriptObject* object = Create(100);
    auto* w = static_cast<WindowService*>(object);
    w->IsKeyHeld(0x1C);
    SDL_Event focus{}, key{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&focus);
    SDL_PushEvent(&key);
    for (int i = 0; i < 4; ++i) w->PumpMessage();
    w->Update();
    w->Update();
    EXPECT_FALSE(w->IsKeyHeld(0x1C));
}

// Every name of the key table, reached from the SDL key that carries it.
struct NamedKey {
    // The name a script passes. Each arrow key has a second name, written as two raw bytes.
    const char* name;
    SDL_Scancode scancode;
    // The code the IsKeyHeld family takes. The arrows, NENTER and RCTRL lie above 0x7F, so the
    // type has to be unsigned.
    uint8_t code;
};

// Two entries share a code where an arrow has two names. The names with an underscore are the
// number pad's digits, whose codes differ from those of the top row.
const NamedKey kNamedKeys[] = {
    {"A", SDL_SCANCODE_A, 0x1E}, {"B", SDL_SCANCODE_B, 0x30}, {"C", SDL_SCANCODE_C, 0x2E},
    {"D", SDL_SCANCODE_D, 0x20}, {"E", SDL_SCANCODE_E, 0x12}, {"F", SDL_SCANCODE_F, 0x21},
    {"G", SDL_SCANCODE_G, 0x22}, {"H", SDL_SCANCODE_H, 0x23}, {"I", SDL_SCANCODE_I, 0x17},
    {"J", SDL_SCANCODE_J, 0x24}, {"K", SDL_SCANCODE_K, 0x25}, {"L", SDL_SCANCODE_L, 0x26},
    {"M", SDL_SCANCODE_M, 0x32}, {"N", SDL_SCANCODE_N, 0x31}, {"O", SDL_SCANCODE_O, 0x18},
    {"P", SDL_SCANCODE_P, 0x19}, {"Q", SDL_SCANCODE_Q, 0x10}, {"R", SDL_SCANCODE_R, 0x13},
    {"S", SDL_SCANCODE_S, 0x1F}, {"T", SDL_SCANCODE_T, 0x14}, {"U", SDL_SCANCODE_U, 0x16},
    {"V", SDL_SCANCODE_V, 0x2F}, {"W", SDL_SCANCODE_W, 0x11}, {"X", SDL_SCANCODE_X, 0x2D},
    {"Y", SDL_SCANCODE_Y, 0x15}, {"Z", SDL_SCANCODE_Z, 0x2C},
    {"0", SDL_SCANCODE_0, 0x0B}, {"1", SDL_SCANCODE_1, 0x02}, {"2", SDL_SCANCODE_2, 0x03},
    {"3", SDL_SCANCODE_3, 0x04}, {"4", SDL_SCANCODE_4, 0x05}, {"5", SDL_SCANCODE_5, 0x06},
    {"6", SDL_SCANCODE_6, 0x07}, {"7", SDL_SCANCODE_7, 0x08}, {"8", SDL_SCANCODE_8, 0x09},
    {"9", SDL_SCANCODE_9, 0x0A},
    {"_0", SDL_SCANCODE_KP_0, 0x52}, {"_1", SDL_SCANCODE_KP_1, 0x4F}, {"_2", SDL_SCANCODE_KP_2, 0x50},
    {"_3", SDL_SCANCODE_KP_3, 0x51}, {"_4", SDL_SCANCODE_KP_4, 0x4B}, {"_5", SDL_SCANCODE_KP_5, 0x4C},
    {"_6", SDL_SCANCODE_KP_6, 0x4D}, {"_7", SDL_SCANCODE_KP_7, 0x47}, {"_8", SDL_SCANCODE_KP_8, 0x48},
    {"_9", SDL_SCANCODE_KP_9, 0x49},
    {"UP", SDL_SCANCODE_UP, 0xC8}, {"\x81\xAA", SDL_SCANCODE_UP, 0xC8},
    {"DOWN", SDL_SCANCODE_DOWN, 0xD0}, {"\x81\xAB", SDL_SCANCODE_DOWN, 0xD0},
    {"LEFT", SDL_SCANCODE_LEFT, 0xCB}, {"\x81\xA9", SDL_SCANCODE_LEFT, 0xCB},
    {"RIGHT", SDL_SCANCODE_RIGHT, 0xCD}, {"\x81\xA8", SDL_SCANCODE_RIGHT, 0xCD},
    {"ENTER", SDL_SCANCODE_RETURN, 0x1C}, {"NENTER", SDL_SCANCODE_KP_ENTER, 0x9C},
    {"LCTRL", SDL_SCANCODE_LCTRL, 0x1D}, {"RCTRL", SDL_SCANCODE_RCTRL, 0x9D},
    {"LSHIFT", SDL_SCANCODE_LSHIFT, 0x2A}, {"RSHIFT", SDL_SCANCODE_RSHIFT, 0x36},
    {"BACKSPACE", SDL_SCANCODE_BACKSPACE, 0x0E}, {"SPACE", SDL_SCANCODE_SPACE, 0x39},
    {"F1", SDL_SCANCODE_F1, 0x3B}, {"F2", SDL_SCANCODE_F2, 0x3C}, {"F3", SDL_SCANCODE_F3, 0x3D},
    {"F4", SDL_SCANCODE_F4, 0x3E}, {"F5", SDL_SCANCODE_F5, 0x3F}, {"F6", SDL_SCANCODE_F6, 0x40},
    {"F7", SDL_SCANCODE_F7, 0x41}, {"F8", SDL_SCANCODE_F8, 0x42}, {"F9", SDL_SCANCODE_F9, 0x43},
    {"F10", SDL_SCANCODE_F10, 0x44}, {"F11", SDL_SCANCODE_F11, 0x57}, {"F12", SDL_SCANCODE_F12, 0x58},
};
// 26 letters, 10 digits, 10 number pad digits, 8 arrow names, 8 other keys and 12 function keys
// make 74. A lost entry would otherwise shorten the test unnoticed.
static_assert(std::size(kNamedKeys) == 74);

TEST_F(KeyboardTest, EveryKeyNameFollowsItsKey) {
    ASSERT_TRUE(OpenWindow());
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    for (const NamedKey& k : kNamedKeys) {
        std::string lower = k.name;
        // The cast is needed for the arrows' raw bytes: std::tolower is undefined for negative
        // values other than EOF, and char may be signed.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        SCOPED_TRACE(k.name);
        Call(window_, kGetKey, {Str(k.name)});
        Step({Key(k.scancode, true)});
        EXPECT_EQ(CallInt(window_, kGetKeyDown, {Str(lower)}), 1);
        EXPECT_TRUE(window_->IsKeyHeld(k.code)) << "key code " << int(k.code);
        // No other name of the table follows this key.
        for (const NamedKey& other : kNamedKeys) {
            // Compares codes, because both names of an arrow follow the same key. In the first
            // round these queries start the watches of the other names; from the second round on,
            // a 0 means a watched key that is up.
            if (other.code != k.code) {
                EXPECT_EQ(CallInt(window_, kGetKey, {Str(other.name)}), 0) << other.name;
            }
        }
        Step({Key(k.scancode, false)});
        EXPECT_EQ(CallInt(window_, kGetKeyUp, {Str(k.name)}), 1);
    }
}

TEST_F(KeyboardTest, KeysWithoutNamesStillHaveCodes) {
    // Other plug-ins ask by code for keys the name table does not carry.
    ASSERT_TRUE(OpenWindow());
    const std::pair<SDL_Scancode, uint8_t> keys[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    };
    Step({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    // The watches must run before the keys go down, as a first query reads false.
    for (auto [scancode, code] : keys) window_->IsKeyHeld(code);
    std::vector<SDL_Event> downs;
    for (auto [scancode, code] : keys) downs.push_back(Key(scancode, true));
    // One Step carries all six presses, so all must read as new in the same frame.
    Step(downs);
    for (auto [scancode, code] : keys) EXPECT_TRUE(window_->IsKeyPressed(code)) << int(code);
}

}  // namespace
}  // namespace rv::test
