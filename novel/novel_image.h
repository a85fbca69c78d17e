// QNIMAGE: one picture on the screen that a script places, moves and fades.
// A transition runs position and opacity from their start to their target
// values over a number of updates; a picture changed inside it leaves as the
// outgoing picture, pushed on by the same displacement and faded out while
// the new one comes in. A new object is fully transparent (alpha 0) until
// SetAlpha or a settings text raises it; only the low 8 bits of alpha count.
// Pictures are the graphics plug-in's pool entries; this object holds one
// use of each and hands it back when it lets a picture go.
#pragma once

#include <cstdint>

#include "contract/graphics_service.h"
#include "contract/script_object.h"
#include "novel/services.h"

namespace rv::novel {

class SettingsReader;

class NovelImage : public ScriptObject {
public:
    NovelImage() = default;
    NovelImage(const NovelImage&) = delete;
    NovelImage& operator=(const NovelImage&) = delete;

    void ReleaseResources() override;
    void Update() override;
    // Draws the outgoing picture (while a transition runs) and then the
    // current one; changes nothing.
    void Draw() override;
    Value* CallMethod(Value* result, int32_t method, ArgumentList* args) override;

    // Script methods.
    // The current picture becomes the outgoing one; "NULL" (any case) leaves
    // none in its place.
    void SetImage(const char* name);
    // At once (frames < 1), or a transition of `frames` updates from the
    // current alpha (position running again from its start to its target).
    void SetAlpha(int32_t alpha, int32_t frames);
    void Show() { hidden_ = false; }
    void Hide() { hidden_ = true; }
    bool IsHidden() const { return hidden_; }
    // Applies a settings text (up to `length` bytes or its first zero byte)
    // and starts a transition of `frames` updates (at least 1).
    void Configure(const char* text, std::size_t length, int32_t frames);
    bool GetActive() const { return step_ < length_; }
    void Finish();

    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }
    int32_t Alpha() const { return alpha_; }

protected:
    bool InTransition() const { return step_ != length_; }
    // Draws `previous` as the outgoing picture (while a transition runs) and
    // then `current`, placed and faded as the pictures are: the rule for
    // anything this object shows (pictures, draw surfaces).
    template <class Picture>
    void DrawPair(Picture* previous, Picture* current) const {
        const Vector3 one{1.0f, 1.0f, 1.0f}, none{0.0f, 0.0f, 0.0f};
        if (InTransition() && previous)
            previous->DrawSprite(OutgoingPosition(), one, none, nullptr, 0, Faded(255 - alpha_));
        if (current) current->DrawSprite({float(x_), float(y_), 0.0f}, one, none, nullptr, 0, Faded(alpha_));
    }
    // Hands back this object's use of a pool entry. Without the graphics
    // object its pool is gone, and the entry with it.
    template <class Picture>
    static void Drop(Picture*& picture) {
        if (picture && Graphics()) picture->ReleaseImage();
        picture = nullptr;
    }

private:
    void ApplySettings(const SettingsReader& settings);
    static ImageObject* Load(const char* name);
    // The outgoing picture's place: pushed on by the transition's displacement.
    Vector3 OutgoingPosition() const;
    static Color Faded(int32_t alpha) { return uint32_t(alpha & 0xFF) << 24 | 0xFFFFFFu; }

    bool hidden_ = false;
    ImageObject* current_ = nullptr;
    ImageObject* previous_ = nullptr;
    int32_t alpha_ = 0;
    int32_t x_ = 0, y_ = 0;
    int32_t step_ = 0, length_ = 0;  // a transition runs while step != length
    int32_t startX_ = 0, targetX_ = 0, startY_ = 0, targetY_ = 0, startAlpha_ = 0, targetAlpha_ = 0;
};

}  // namespace rv::novel
