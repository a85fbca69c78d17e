// The caption of the player's message boxes ("error report").
#pragma once

namespace rv::player {

inline constexpr const char* kErrorCaption = "エラー報告";

}  // namespace rv::player
