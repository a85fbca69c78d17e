// Class and method numbers of the probe plug-in (probe_plugin.cpp): the one
// table both the plug-in and the tests that drive it read.
#pragma once

#include <cstdint>

namespace rv::test::probe {

constexpr int32_t kPosition = 1;  // its place in a game folder with no other plug-in
constexpr int32_t kProbe = 100, kPlain = 101;

// Methods of class kProbe (what each does: probe_plugin.cpp).
enum Method : int32_t {
    Updates = 1, Draws = 2, DrawSkipped = 3, SetPriority = 4, Fps = 5, JumpAtUpdate = 6, WaitAtUpdate = 7,
    RemoveAtUpdate = 8, ReadShared = 9, KeepSave = 10, Saved = 11, RemoveNow = 12, Join = 13, ArgumentCount = 14,
    ResourceSize = 15, Id = 16, SleepMs = 17, Clock = 18, UpdateLog = 19, AddAgain = 20, FindsItself = 21,
    FrameNumber = 22,
};

// Methods of class kPlain.
enum PlainMethod : int32_t { PlainId = 1, PlainText = 2 };

}  // namespace rv::test::probe
