// The plug-in's messages to the user (UTF-8 for display), all with the
// caption kCaption.
#pragma once

namespace rv::layout::message {

inline constexpr const char* kCaption = "Panefold";
inline constexpr const char* kPageLimit = "作成可能なページ数の\n限界を超えました";
inline constexpr const char* kObjectLimit = "作成可能なオブジェクト数の\n限界を超えました";
// Followed by the layout file name, ",", the page number and "]".
inline constexpr const char* kPageNotFound = "指定されたページが見つかりませんでした\n[";

}  // namespace rv::layout::message
