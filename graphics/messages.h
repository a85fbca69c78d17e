// The graphics plug-in's messages to the user (UTF-8 for display).
#pragma once

namespace rv::graphics::message {

inline constexpr const char* kColourDepth = "画面の色を１６ビット以上にしてから起動してください。";
inline constexpr const char* kNoDevice = "デバイスの作成に失敗しました";
// Initialise shows this when TestTextureSize gives less than 512, so the size in the text must
// follow that check.
inline constexpr const char* kTextureSize =
    "最小サイズに想定している『512*512』サイズで\nテクスチャが作成できませんでした";
inline constexpr const char* kNoSprite = "スプライトの作成に失敗しました";
inline constexpr const char* kNoBackBuffer =
    "バックバッファの取得に失敗しました\n描画の一部が正しく機能しない可能性があります";
inline constexpr const char* kScreenModeFailed = "スクリーン・モードの変更に失敗しました";
// FillPicture passes this as ShowMessage's second argument, with the file's extension as the
// first.
inline constexpr const char* kUnsupportedFormat = "この形式は、現段階ではサポートしてません";
inline constexpr const char* kNoRenderTarget = "レンダリング面の作成に失敗しました";

}  // namespace rv::graphics::message
