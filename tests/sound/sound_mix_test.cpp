// What the mixer really outputs: test sounds whose every frame is unique are
// played through the disk audio driver, and the mix it wrote is taken apart
// frame by frame. A change shows in the mix at a frame between the mix's
// length when the call began and kSettleFrames after its length when the
// call returned; each check of a steady state starts behind that window.
#include <cmath>
#include <iterator>
#include <utility>

#include "tests/sound/sound_fixture.h"

namespace rv::test {
namespace {

// Where in the mix a call took effect.
struct Span {
    int64_t before = 0, after = 0;
    int64_t Settled() const { return after + kSettleFrames; }
    bool Holds(int64_t frame) const { return frame >= before && frame <= Settled(); }
};

class SoundMixTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        WriteSound("music.wav", WaveBytes(kMusic.Make()));
        WriteSound("effect.wav", WaveBytes(kEffect.Make()));
        manager_ = Create(kSoundManage);
        ASSERT_NE(manager_, nullptr);
    }
    // The mix, complete once the mixer is gone.
    Samples Finish() {
        Delete(manager_);
        return mix_.Read();
    }
    template <class Call>
    Span During(Call call) {
        Span span{mix_.FramesWritten(), 0};
        call();
        span.after = mix_.FramesWritten();
        return span;
    }
    // Waits until the call's change has settled and `frames` more have passed.
    void WaitPast(const Span& span, int64_t frames) { SoundTest::WaitPast(span.Settled(), frames); }

    ScriptObject* manager_ = nullptr;
};

// The frame of a looping sound at `frame` of the mix when it started at `start`.
int16_t LoopAt(const Pattern& p, int64_t start, int64_t frame) { return p.Left(int((frame - start) % p.frames)); }

// The first frame from `from` on that is not the next frame of the looping
// sound `p` started at `start` (the mix's end when all are).
int64_t EndOfLoop(const Samples& mix, const Pattern& p, int64_t start, int64_t from) {
    int64_t frames = int64_t(mix.size() / 2), f = from;
    while (f < frames && IndexIn(p, mix, f) == int((f - start) % p.frames)) ++f;
    return f;
}

// What a frame should hold: the sum of scaled sounds, and the sum of their
// sizes, which bounds how far rounding and a gain's tolerance may move it.
struct Expected {
    double value = 0, size = 0;
    Expected& Add(double sample, double gain) {
        value += sample * gain;
        size += std::fabs(sample * gain);
        return *this;
    }
};

// Counts the frames of [from, to) whose left sample differs from the
// expected one (the right one from its negation) by more than one step plus
// `tolerance` of the sounds' size.
template <class Expect>
int64_t Mismatches(const Samples& mix, int64_t from, int64_t to, Expect expect, double tolerance = 0) {
    int64_t bad = 0;
    for (int64_t f = from; f < to; ++f) {
        Expected want = expect(f);
        double slack = 1 + tolerance * want.size;
        if (std::fabs(LeftAt(mix, f) - want.value) > slack || std::fabs(RightAt(mix, f) + want.value) > slack) ++bad;
    }
    return bad;
}

TEST_F(SoundMixTest, MusicLoopsAnEffectAddsOnTopAndStopSilences) {
    ScriptObject* music = Create(kSound);
    ScriptObject* effect = Create(kSound);
    ASSERT_TRUE(music && effect);
    EXPECT_EQ(IntOf(*music, kPlaying), 0);
    Span loaded = During([&] { ASSERT_EQ(Load(*music, 0, "music.wav"), 1); });
    EXPECT_EQ(IntOf(*music, kPlaying), 1);
    WaitPast(loaded, 3 * kMusic.frames);
    Span effectLoaded = During([&] { ASSERT_EQ(Load(*effect, 1, "effect.wav"), 1); });
    EXPECT_EQ(IntOf(*effect, kPlaying), 1);
    WaitPast(effectLoaded, kEffect.frames);
    // The one-shot has ended; the music goes on.
    EXPECT_EQ(IntOf(*effect, kPlaying), 0);
    EXPECT_EQ(IntOf(*music, kPlaying), 1);
    Span stopped = During([&] { EXPECT_EQ(IntOf(*music, kStop, {Int(123)}), 1); });
    EXPECT_EQ(IntOf(*music, kPlaying), 0);
    WaitPast(stopped, 4096);
    Samples mix = Finish();
    int64_t frames = int64_t(mix.size() / 2);

    // The music starts at its first frame, soon after the Load, and repeats
    // unchanged until the effect begins...
    int64_t start = FirstSound(mix, 0, frames);
    ASSERT_TRUE(loaded.Holds(start)) << start;
    ASSERT_EQ(IndexIn(kMusic, mix, start), 0);
    int64_t effectStart = EndOfLoop(mix, kMusic, start, start);
    ASSERT_TRUE(effectLoaded.Holds(effectStart)) << effectStart;
    EXPECT_GT(effectStart - start, 2 * kMusic.frames);
    // ...which adds its own samples, all of them, at the level of the music's
    // (both are at 0 dB)...
    EXPECT_EQ(Mismatches(mix, effectStart, effectStart + kEffect.frames,
                         [&](int64_t f) {
                             return Expected().Add(LoopAt(kMusic, start, f), 1).Add(kEffect.Left(int(f - effectStart)), 1);
                         }),
              0);
    // ...then the music alone again, until Stop silences everything.
    int64_t silence = EndOfLoop(mix, kMusic, start, effectStart + kEffect.frames);
    EXPECT_TRUE(stopped.Holds(silence)) << silence;
    EXPECT_EQ(FirstSound(mix, silence, frames), -1);
    EXPECT_GE(frames - silence, 4096);
}

TEST_F(SoundMixTest, ChannelAndMasterVolumesScaleTheMix) {
    ScriptObject* music = Create(kSound);
    ScriptObject* effect = Create(kSound);
    ASSERT_TRUE(music && effect);
    // Each step sets volumes (channel, hundredths of a decibel) and says what
    // gain the music and the effect then have: -600 is half the amplitude,
    // the master (any channel number but 0 to 2) scales everything. An effect
    // (a one-shot of 2205 frames) starts in a step of its own.
    struct Step {
        std::vector<std::pair<int32_t, int32_t>> volumes;
        bool effect;
        double musicGain, effectGain;
    };
    const Step steps[] = {
        {{{0, -600}}, false, 0.5012, 0},
        {{{0, 0}, {5, -600}}, false, 0.5012, 0},
        {{{5, 600}}, false, 1.9953, 0},
        {{{5, -10000}}, false, 0, 0},
        {{{5, 0}, {1, -600}}, false, 1, 0},
        {{}, true, 1, 0.5012},
        {{{1, 0}, {0, -1200}, {5, -600}}, false, 0.1259, 0},
        {{}, true, 0.1259, 0.5012},
        {{{0, -9600}, {5, 0}}, false, 0, 0},
        {{}, true, 0, 1},
    };
    constexpr int64_t kChecked = 4096;
    Span loaded = During([&] { ASSERT_EQ(Load(*music, 0, "music.wav"), 1); });
    WaitPast(loaded, kChecked);
    std::vector<Span> spans;
    for (const Step& step : steps) {
        spans.push_back(During([&] {
            for (auto [channel, volume] : step.volumes) IntOf(*manager_, kSetVolume, {Int(channel), Int(volume)});
            if (step.effect) {
                ASSERT_EQ(Load(*effect, 1, "effect.wav"), 1);
            }
        }));
        WaitPast(spans.back(), kChecked);
    }
    Samples mix = Finish();
    int64_t start = FirstSound(mix, 0, int64_t(mix.size() / 2));
    ASSERT_GE(EndOfLoop(mix, kMusic, start, start), spans[0].before) << "the music before any change";
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        int64_t from = spans[i].Settled(), to = from + kChecked, effectStart = -1;
        auto expect = [&](int64_t f) {
            double e = effectStart < 0 ? 0 : kEffect.Left(int(f - effectStart));
            return Expected().Add(LoopAt(kMusic, start, f), step.musicGain).Add(e, step.effectGain);
        };
        if (step.effect) {
            // The effect starts where the mix stops being the music alone.
            auto musicAlone = [&](int64_t f) { return Expected().Add(LoopAt(kMusic, start, f), step.musicGain); };
            effectStart = spans[i].before;
            while (effectStart < from && Mismatches(mix, effectStart, effectStart + 1, musicAlone, 0.01) == 0)
                ++effectStart;
            ASSERT_TRUE(spans[i].Holds(effectStart)) << "step " << i;
            from = effectStart;
            to = effectStart + kEffect.frames;
        }
        EXPECT_EQ(Mismatches(mix, from, to, expect, 0.01), 0) << "step " << i;
    }
}

TEST_F(SoundMixTest, PlayRestartsAndASecondMusicReplacesTheFirst) {
    WriteSound("other.wav", WaveBytes(kOtherMusic.Make()));
    WriteSound("long.wav", WaveBytes(kLongEffect.Make()));
    ScriptObject* music = Create(kSound);
    ScriptObject* other = Create(kSound);
    ScriptObject* effect = Create(kSound);
    ASSERT_TRUE(music && other && effect);
    Span loaded = During([&] { ASSERT_EQ(Load(*music, 0, "music.wav"), 1); });
    WaitPast(loaded, kMusic.frames + 1000);
    Span replayed = During([&] { EXPECT_EQ(IntOf(*music, kPlay), 1); });
    WaitPast(replayed, 2000);
    Span replaced = During([&] { ASSERT_EQ(Load(*other, 0, "other.wav"), 1); });
    EXPECT_EQ(IntOf(*music, kPlaying), 0);
    EXPECT_EQ(IntOf(*other, kPlaying), 1);
    WaitPast(replaced, 2 * kOtherMusic.frames);
    // Stopping the music that was replaced leaves the other one playing.
    EXPECT_EQ(IntOf(*music, kStop), 1);
    EXPECT_EQ(IntOf(*other, kPlaying), 1);
    Span released = During([&] { EXPECT_EQ(IntOf(*other, kRelease), 1); });
    EXPECT_EQ(IntOf(*other, kPlaying), 0);
    WaitPast(released, 1000);
    Span effectLoaded = During([&] { ASSERT_EQ(Load(*effect, 1, "long.wav"), 1); });
    WaitPast(effectLoaded, 1000);
    Span effectReplayed = During([&] { EXPECT_EQ(IntOf(*effect, kPlay), 1); });
    WaitPast(effectReplayed, kLongEffect.frames);
    EXPECT_EQ(IntOf(*effect, kPlaying), 0);
    Samples mix = Finish();
    int64_t frames = int64_t(mix.size() / 2);

    // The music plays from its first frame, and from its first frame again
    // after Play, in the middle of a round.
    int64_t start = FirstSound(mix, 0, frames);
    ASSERT_EQ(IndexIn(kMusic, mix, start), 0);
    int64_t again = EndOfLoop(mix, kMusic, start, start);
    ASSERT_TRUE(replayed.Holds(again)) << again;
    ASSERT_EQ(IndexIn(kMusic, mix, again), 0);
    EXPECT_NE(IndexIn(kMusic, mix, again - 1), kMusic.frames - 1);
    // The other music takes over from its own first frame, and loops.
    int64_t switched = EndOfLoop(mix, kMusic, again, again);
    ASSERT_TRUE(replaced.Holds(switched)) << switched;
    ASSERT_EQ(IndexIn(kOtherMusic, mix, switched), 0);
    int64_t silence = EndOfLoop(mix, kOtherMusic, switched, switched);
    EXPECT_GT(silence - switched, 2 * kOtherMusic.frames);
    // Release silenced it until the effect, which restarts on Play and
    // plays to its end once.
    ASSERT_TRUE(released.Holds(silence)) << silence;
    int64_t effectStart = FirstSound(mix, silence, frames);
    ASSERT_TRUE(effectLoaded.Holds(effectStart)) << effectStart;
    ASSERT_EQ(IndexIn(kLongEffect, mix, effectStart), 0);
    int64_t effectAgain = EndOfLoop(mix, kLongEffect, effectStart, effectStart);
    ASSERT_TRUE(effectReplayed.Holds(effectAgain)) << effectAgain;
    ASSERT_EQ(IndexIn(kLongEffect, mix, effectAgain), 0);
    EXPECT_EQ(EndOfLoop(mix, kLongEffect, effectAgain, effectAgain), effectAgain + kLongEffect.frames);
    EXPECT_EQ(FirstSound(mix, effectAgain + kLongEffect.frames, frames), -1);
}

TEST_F(SoundMixTest, EffectsAndVoicesPlayOnceTogetherOnTheirChannels) {
    WriteSound("long.wav", WaveBytes(kLongEffect.Make()));
    WriteSound("voice.wav", WaveBytes(kVoice.Make()));
    ScriptObject* first = Create(kSound);
    ScriptObject* second = Create(kSound);
    ScriptObject* clamped = Create(kSound);
    ASSERT_TRUE(first && second && clamped);
    // Channel numbers below 0 mean 0 and above 2 mean 2. With the voice
    // channel silenced, a sound loaded on channel 7 is not heard; one loaded
    // on channel -4 is music, which loops.
    IntOf(*manager_, kSetVolume, {Int(2), Int(-9600)});
    Span loaded = During([&] {
        ASSERT_EQ(Load(*first, 1, "long.wav"), 1);
        ASSERT_EQ(Load(*clamped, 7, "effect.wav"), 1);
    });
    WaitPast(loaded, 2000);
    Span voiced = During([&] {
        IntOf(*manager_, kSetVolume, {Int(2), Int(0)});
        ASSERT_EQ(Load(*second, 2, "voice.wav"), 1);
    });
    EXPECT_EQ(IntOf(*first, kPlaying), 1);
    EXPECT_EQ(IntOf(*second, kPlaying), 1);
    WaitPast(voiced, kLongEffect.frames);
    EXPECT_EQ(IntOf(*first, kPlaying), 0);
    EXPECT_EQ(IntOf(*second, kPlaying), 0);
    EXPECT_EQ(IntOf(*clamped, kPlaying), 0);
    Span looped = During([&] { ASSERT_EQ(Load(*clamped, -4, "effect.wav"), 1); });
    WaitPast(looped, 3 * kEffect.frames);
    EXPECT_EQ(IntOf(*clamped, kPlaying), 1);
    Samples mix = Finish();
    int64_t frames = int64_t(mix.size() / 2);

    int64_t start = FirstSound(mix, 0, frames);
    ASSERT_EQ(IndexIn(kLongEffect, mix, start), 0);
    int64_t voiceStart = EndOfLoop(mix, kLongEffect, start, start);
    ASSERT_TRUE(voiced.Holds(voiceStart)) << voiceStart;
    // Both together are the sum of the two; the longer goes on alone.
    EXPECT_EQ(Mismatches(mix, voiceStart, voiceStart + kVoice.frames,
                         [&](int64_t f) {
                             return Expected().Add(kLongEffect.Left(int(f - start)), 1).Add(kVoice.Left(int(f - voiceStart)), 1);
                         }),
              0);
    EXPECT_EQ(EndOfLoop(mix, kLongEffect, start, voiceStart + kVoice.frames), start + kLongEffect.frames);
    // Then silence until the sound that became music, which repeats.
    int64_t musicStart = FirstSound(mix, start + kLongEffect.frames, frames);
    ASSERT_TRUE(looped.Holds(musicStart)) << musicStart;
    EXPECT_GT(EndOfLoop(mix, kEffect, musicStart, musicStart) - musicStart, 3 * kEffect.frames);
}

}  // namespace
}  // namespace rv::test
