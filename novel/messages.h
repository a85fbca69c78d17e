// The novel plug-in's message to the user (UTF-8 for display): a render
// target it needs could not be had.
#pragma once

namespace rv::novel::message {

inline constexpr const char* kFatalText = "QuenbyNovel";
inline constexpr const char* kFatalCaption = "致命的なエラーが発生しました。";

}  // namespace rv::novel::message
