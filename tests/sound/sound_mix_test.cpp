// What the mixer really outputs: test sounds whose every frame is unique are
// played through the disk audio driver, and the mix it wrote is taken apart
// frame by frame. A change made when the mix had n frames shows at a frame
// from n to n + kSettleFrames; each check starts behind that window.
#include <cmath>

#include "tests/sound/sound_fixture.h"

namespace rv::test {
namespace {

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
    int64_t Mark() const { return mix_.FramesWritten(); }

    ScriptObject* manager_ = nullptr;
};

// The music's frame at `frame` of the mix when it started at `start` and
// loops without a break.
int16_t MusicAt(int64_t start, int64_t frame) { return kMusic.Left(int((frame - start) % kMusic.frames)); }

// Counts the frames of [from, to) that differ from `expected` (left sample,
// the right one is its negation) by more than one step plus `tolerance` of it.
template <class Expected>
int64_t Mismatches(const Samples& mix, int64_t from, int64_t to, Expected expected, double tolerance = 0) {
    int64_t bad = 0;
    for (int64_t f = from; f < to; ++f) {
        double want = expected(f);
        double slack = 1 + tolerance * std::fabs(want);
        if (std::fabs(LeftAt(mix, f) - want) > slack || std::fabs(RightAt(mix, f) + want) > slack) ++bad;
    }
    return bad;
}

TEST_F(SoundMixTest, MusicLoopsAnEffectAddsOnTopAndStopSilences) {
    ScriptObject* music = Create(kSound);
    ScriptObject* effect = Create(kSound);
    ASSERT_TRUE(music && effect);
    EXPECT_EQ(IntOf(*music, kPlaying), 0);
    int64_t loaded = Mark();
    ASSERT_EQ(Load(*music, 0, "music.wav"), 1);
    EXPECT_EQ(IntOf(*music, kPlaying), 1);
    WaitPast(loaded, kSettleFrames + 3 * kMusic.frames);
    int64_t effectCalled = Mark();
    ASSERT_EQ(Load(*effect, 1, "effect.wav"), 1);
    EXPECT_EQ(IntOf(*effect, kPlaying), 1);
    WaitPast(effectCalled, kSettleFrames + kEffect.frames + 2048);
    // The one-shot has ended; the music goes on.
    EXPECT_EQ(IntOf(*effect, kPlaying), 0);
    EXPECT_EQ(IntOf(*music, kPlaying), 1);
    int64_t stopped = Mark();
    EXPECT_EQ(IntOf(*music, kStop, {Int(123)}), 1);
    EXPECT_EQ(IntOf(*music, kPlaying), 0);
    WaitPast(stopped, kSettleFrames + 4096);
    Samples mix = Finish();
    int64_t frames = int64_t(mix.size() / 2);

    // The music starts at its first frame, soon after the Load.
    int64_t start = FirstSound(mix, 0, frames);
    ASSERT_GE(start, loaded);
    ASSERT_LE(start, loaded + kSettleFrames);
    ASSERT_EQ(IndexIn(kMusic, mix, start), 0);
    // It repeats unchanged until the effect begins...
    int64_t effectStart = start;
    while (effectStart < frames && IndexIn(kMusic, mix, effectStart) == int((effectStart - start) % kMusic.frames))
        ++effectStart;
    EXPECT_GE(effectStart, effectCalled);
    ASSERT_LE(effectStart, effectCalled + kSettleFrames);
    EXPECT_GT(effectStart - start, 2 * kMusic.frames);
    // ...which adds its own samples, all of them, at the same level as the
    // music's (both are at 0 dB)...
    EXPECT_EQ(Mismatches(mix, effectStart, effectStart + kEffect.frames,
                         [&](int64_t f) { return MusicAt(start, f) + kEffect.Left(int(f - effectStart)); }),
              0);
    // ...then the music alone again, until Stop silences everything.
    int64_t silence = effectStart + kEffect.frames;
    while (silence < frames && IndexIn(kMusic, mix, silence) == int((silence - start) % kMusic.frames)) ++silence;
    EXPECT_GE(silence, stopped);
    EXPECT_LE(silence, stopped + kSettleFrames);
    EXPECT_EQ(FirstSound(mix, silence, frames), -1);
    EXPECT_GE(frames - silence, 4096);
}

}  // namespace
}  // namespace rv::test
