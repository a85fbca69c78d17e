/*
 * Runs a script's picture through transitions of position and alpha. Configure and SetAlpha set
 * start and target values and reset step_; Update moves one step towards the targets, and Draw
 * shows the state without changing it. Pictures go from Load to current_, then to previous_ when
 * replaced, and are dropped once no transition runs. CallMethod maps script calls to these
 * methods.
 */
#include "novel/novel_image.h"

#include <algorithm>
#include <strings.h>

#include "novel/method_ids.h"
#include "novel/services.h"
#include "novel/settings_reader.h"

namespace rv::novel {

namespace {

// The class's key table, in its order.
SettingsReader ImageSettings() {
    return SettingsReader{"ImageName",       "ImageBack",       "ImageAlpha",     "ImageDrawX",
                          "ImageDrawY",      "ImageStartAlpha", "ImageStartDrawX", "ImageStartDrawY"};
}

bool IsNull(const char* name) { return strcasecmp(name, "NULL") == 0; }

// The difference is taken in 64 bits, as two far-apart int32 values would overflow. From 100 to
// 200 at t = 0.25 gives 125.
int32_t Along(int32_t start, int32_t target, float t) {
    return value_detail::TruncateFloat(float(start) + float(int64_t(target) - start) * t);
}

}  // namespace

ImageObject* NovelImage::Load(const char* name) {
    GraphicsService* graphics = Graphics();
    return graphics && !IsNull(name) ? graphics->LoadImage(name) : nullptr;
}

// With a move from 0 to 100 and x_ at 30, the outgoing picture stands at 130, keeping 100 ahead of
// the new one.
Vector3 NovelImage::OutgoingPosition() const {
    return {float(int64_t(x_) + targetX_ - startX_), float(int64_t(y_) + targetY_ - startY_), 0.0f};
}

void NovelImage::ReleaseResources() {
    Drop(current_);
    Drop(previous_);
}

void NovelImage::Update() {
    // Hiding pauses a transition; it goes on from the same step when shown again.
    if (hidden_) return;
    if (step_ != length_) {
        ++step_;
        if (step_ < length_) {
            const float t = float(step_) / float(length_);
            x_ = Along(startX_, targetX_, t);
            y_ = Along(startY_, targetY_, t);
            alpha_ = Along(startAlpha_, targetAlpha_, t);
        } else {
            // The last step takes the targets themselves, so no float rounding remains.
            x_ = targetX_;
            y_ = targetY_;
            alpha_ = targetAlpha_;
        }
    }
    // Outside the block above, so a picture replaced while no transition runs is let go as well.
    if (step_ == length_ && previous_) Drop(previous_);
}

void NovelImage::Draw() {
    if (hidden_ || !Graphics()) return;
    DrawPair(previous_, current_);
}

void NovelImage::SetImage(const char* name) {
    Drop(previous_);
    previous_ = current_;
    current_ = Load(name);
}

void NovelImage::SetAlpha(int32_t alpha, int32_t frames) {
    if (frames < 1) {
        alpha_ = alpha;
        return;
    }
    step_ = 0;
    length_ = frames;
    startAlpha_ = alpha_;
    targetAlpha_ = alpha;
}

// Leaves one step to go: the next Update, unless hidden, lands on the targets and drops the
// outgoing picture.
void NovelImage::Finish() {
    if (step_ < length_) {
        step_ = 0;
        length_ = 1;
    }
}

void NovelImage::Configure(const char* text, std::size_t length, int32_t frames) {
    step_ = 0;
    length_ = frames < 2 ? 1 : frames;
    SettingsReader settings = ImageSettings();
    settings.Read(text, length);
    ApplySettings(settings);
}

// Targets are read before starts, because a target key also sets the start to the old value. With
// x_ at 50, ImageDrawX 200 gives a run from 50 to 200, and ImageStartDrawX 0 then makes it run
// from 0.
void NovelImage::ApplySettings(const SettingsReader& settings) {
    if (settings.IsPresent("ImageDrawX")) {
        startX_ = x_;
        targetX_ = x_ = settings.GetInteger("ImageDrawX");
    }
    if (settings.IsPresent("ImageDrawY")) {
        startY_ = y_;
        targetY_ = y_ = settings.GetInteger("ImageDrawY");
    }
    if (settings.IsPresent("ImageStartDrawX")) startX_ = settings.GetInteger("ImageStartDrawX");
    if (settings.IsPresent("ImageStartDrawY")) startY_ = settings.GetInteger("ImageStartDrawY");
    if (settings.IsPresent("ImageAlpha")) {
        startAlpha_ = alpha_;
        targetAlpha_ = alpha_ = settings.GetInteger("ImageAlpha");
    }
    if (settings.IsPresent("ImageStartAlpha")) startAlpha_ = std::clamp(settings.GetInteger("ImageStartAlpha"), 0, 255);
    char buffer[kPayloadSize];
    if (settings.IsPresent("ImageName")) {
        Value name = settings.Get("ImageName");
        SetImage(TextOf(name, buffer));
    }
    // Has to follow ImageName, whose SetImage moves the old picture into previous_; this key then
    // replaces it.
    if (settings.IsPresent("ImageBack")) {
        Value name = settings.Get("ImageBack");
        Drop(previous_);
        previous_ = Load(TextOf(name, buffer));
    }
}

Value* NovelImage::CallMethod(Value* result, int32_t method, ArgumentList* args) {
    Value first = Argument(args, 0), second = Argument(args, 1);
    switch (method) {
        case kSetImage: SetImage(first.ToText()); break;
        case kSetAlpha: SetAlpha(first.ToInteger(), second.ToInteger()); break;
        case kShow: Show(); break;
        case kHide: Hide(); break;
        case kConfig: {
            std::size_t length = 0;
            const char* text = ReadSettingsFile(first.ToText(), &length);
            Configure(text, length, second.ToInteger());
            break;
        }
        case kConfigDirect: Configure(first.ToText(), kPayloadSize, second.ToInteger()); break;
        // The one method that answers with a state; the others, and unknown ids, give 0.
        case kGetActive: *result = Value::Integer(GetActive() ? 1 : 0); return result;
        case kFinish: Finish(); break;
        default: break;
    }
    *result = Value::Integer(0);
    return result;
}

}  // namespace rv::novel
