// Every format the plug-in plays, made by the tests (sox for the compressed
// ones), played for real; and damaged files of every format, which end the
// run or play what they hold, and never crash, hang or take much memory.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <thread>

#include "tests/sound/sound_fixture.h"

namespace rv::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes that no format starts with: a fixed pseudo-random sequence.
Bytes Noise(std::size_t size, uint32_t seed = 1) {
    Bytes out(size);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    if (!out.empty()) out[0] = 0x00;
    return out;
}

class SoundFilesTest : public SoundTest {
protected:
    // Waits until the sound has stopped playing; false after `seconds`.
    bool WaitUntilSilent(ScriptObject& sound, double seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (IntOf(sound, kPlaying) != 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A tone file made by sox, and its bytes.
    Bytes Tone(const std::string& name, double seconds) {
        EXPECT_TRUE(SoxTone(SoundPath(name), seconds)) << "sox could not write " << name;
        return ReadBytes(SoundPath(name));
    }
};

TEST_F(SoundFilesTest, EveryFormatPlaysOnceAsAnEffectAndLoopsAsMusic) {
    const std::string tones[] = {"tone.wav", "tone.ogg", "tone.mp3", "tone.flac"};
    for (const std::string& name : tones) Tone(name, 0.25);
    WriteSound("tune.mid", MidiBytes({60, 64, 67}, 240));
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    struct Played {
        std::string name;
        int64_t from, to;
    };
    std::vector<Played> played;
    for (const std::string& name : {tones[0], tones[1], tones[2], tones[3], std::string("tune.mid")}) {
        int64_t from = mix_.FramesWritten();
        ASSERT_EQ(Load(*sound, 1, name), 1) << name;
        ASSERT_TRUE(WaitUntilSilent(*sound)) << name << " never ends";
        played.push_back({name, from, mix_.FramesWritten()});
        // As music it is still playing after twice its length. (Loading
        // MIDI music loads the synthesiser's sound font: the wait starts
        // once the music has started.)
        from = mix_.FramesWritten();
        ASSERT_EQ(Load(*sound, 0, name), 1) << name;
        WaitPast(mix_.FramesWritten() + kSettleFrames, name == "tune.mid" ? 2 * kRate : kRate / 2);
        EXPECT_EQ(IntOf(*sound, kPlaying), 1) << name;
        EXPECT_EQ(IntOf(*sound, kRelease), 1);
        played.push_back({name + " as music", from, mix_.FramesWritten()});
        WaitPast(mix_.FramesWritten(), kSettleFrames);
    }
    Delete(manager);
    Samples mix = mix_.Read();
    // The loudest tenth of a second of each: a sine of half the full scale
    // has an RMS of 11585. A MIDI file sounds the same as music and effect.
    std::map<std::string, double> loudest;
    for (const Played& p : played) {
        for (int64_t f = p.from; f + kRate / 10 <= p.to; f += kRate / 20)
            loudest[p.name] = std::max(loudest[p.name], Rms(mix, f, f + kRate / 10));
    }
    for (const std::string& name : tones) {
        EXPECT_GT(loudest[name], 8000) << name;
        EXPECT_GT(loudest[name + " as music"], 8000) << name;
    }
    EXPECT_GT(loudest["tune.mid as music"], 500);
    EXPECT_NEAR(loudest["tune.mid"] / loudest["tune.mid as music"], 1.0, 0.3);
    EXPECT_EQ(host_.quitRequests, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SoundFilesTest, DamagedFilesEndTheRunOrPlayWhatTheyHold) {
    std::map<std::string, Bytes> good = {
        {"wav", WaveBytes(kEffect.Make())}, {"ogg", Tone("t.ogg", 0.3)}, {"mp3", Tone("t.mp3", 0.3)},
        {"flac", Tone("t.flac", 0.3)},      {"mid", MidiBytes({60, 62})},
    };
    struct Damage {
        const char* what;
        Bytes (*make)(const Bytes&);
        bool mayPlay;  // a decoder may take what is left
    };
    const Damage damages[] = {
        {"cut to a third", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(b.size() / 3)); }, true},
        {"cut after 20 bytes", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + 20); }, false},
        {"noise behind the first 4 bytes",
         [](const Bytes& b) {
             Bytes out = Noise(4000);
             std::copy(b.begin(), b.begin() + 4, out.begin());
             return out;
         },
         false},
        {"noise", [](const Bytes&) { return Noise(4000); }, false},
        {"one byte", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + 1); }, false},
    };
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    int quits = 0;
    for (const auto& [extension, bytes] : good) {
        for (const Damage& damage : damages) {
            std::string name = std::string("bad.") + extension;
            WriteSound(name, damage.make(bytes));
            for (int32_t channel : {0, 1}) {
                std::string what = name + " " + damage.what + " on channel " + std::to_string(channel);
                int32_t result = Load(*sound, channel, name);
                // MIDI data is checked before the synthesiser sees it.
                if (!damage.mayPlay || extension == "mid") {
                    EXPECT_EQ(result, 0) << what;
                }
                if (result == 0) ++quits;
                EXPECT_EQ(host_.quitRequests, quits) << what;
                EXPECT_EQ(IntOf(*sound, kPlaying), result) << what;
            }
        }
    }
    // No message for any of them, and the mixer still plays. What the damaged
    // files held has ended first, so the music is the only sound after the mark.
    EXPECT_TRUE(Messages().empty());
    Call(*sound, kStop, {Int(1)});
    WaitPast(mix_.FramesWritten(), kSettleFrames);
    WriteSound("music.wav", WaveBytes(kMusic.Make()));
    int64_t mark = mix_.FramesWritten();
    ASSERT_EQ(Load(*sound, 0, "music.wav"), 1);
    WaitPast(mark + kSettleFrames, kMusic.frames);
    Delete(manager);
    Samples mix = mix_.Read();
    int64_t start = FirstSound(mix, mark, int64_t(mix.size() / 2));
    ASSERT_GE(start, 0);
    EXPECT_EQ(IndexIn(kMusic, mix, start + 100), 100);
}

TEST_F(SoundFilesTest, MidiThatCannotLoopIsRefusedBeforeItHangsTheMixer) {
    // Only an end-of-track: a song of no length, which the synthesiser's
    // player would restart for ever inside the audio callback.
    WriteSound("empty.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                             'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00});
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    EXPECT_EQ(Load(*sound, 0, "empty.mid"), 0);
    EXPECT_EQ(host_.quitRequests, 1);
    int64_t mark = mix_.FramesWritten();
    WaitPast(mark, 4096);
}

TEST_F(SoundFilesTest, EffectsLongerThanTenMinutesAreRefusedButMusicStreams) {
    // 0x0FFFFFFF ticks of MIDI, and 601 s of FLAC silence: a few bytes each,
    // which decoded whole would be tens of gigabytes and about 100 MB.
    WriteSound("long.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 15,
                            0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    ASSERT_TRUE(Sox({"-n", "-r", "8000", "-c", "1", SoundPath("long.flac"), "trim", "0", "601"}));
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    int quits = 0;
    for (const char* name : {"long.mid", "long.flac"}) {
        EXPECT_EQ(Load(*sound, 1, name), 0) << name;
        EXPECT_EQ(host_.quitRequests, ++quits) << name;
        EXPECT_EQ(Load(*sound, 2, name), 0) << name;
        EXPECT_EQ(host_.quitRequests, ++quits) << name;
        EXPECT_EQ(Load(*sound, 0, name), 1) << name;
        EXPECT_EQ(IntOf(*sound, kPlaying), 1) << name;
    }
    EXPECT_TRUE(Messages().empty());
}

// The largest block asked of SDL's allocator (which SDL_mixer and SDL's own
// WAV reader use) while the tracker is in place.
std::size_t largestBlock = 0;
SDL_malloc_func realMalloc;
SDL_calloc_func realCalloc;
SDL_realloc_func realRealloc;
SDL_free_func realFree;

void* SDLCALL TrackedMalloc(size_t size) {
    largestBlock = std::max(largestBlock, size);
    return realMalloc(size);
}
void* SDLCALL TrackedCalloc(size_t count, size_t size) {
    largestBlock = std::max(largestBlock, count * size);
    return realCalloc(count, size);
}
void* SDLCALL TrackedRealloc(void* p, size_t size) {
    largestBlock = std::max(largestBlock, size);
    return realRealloc(p, size);
}

TEST_F(SoundFilesTest, AWaveClaimingGigabytesPlaysWhatItHoldsWithoutAHugeAllocation) {
    // The data chunk claims 4 GB; 500 frames follow.
    WriteSound("huge.wav", WaveBytes(Pattern{500, 3000, 1, 500}.Make(), 2, kRate, 0xFFFFFF00u));
    SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
    // Blocks keep coming from the same allocator, so either side may free them.
    SDL_SetMemoryFunctions(TrackedMalloc, TrackedCalloc, TrackedRealloc, realFree);
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    largestBlock = 0;
    int64_t mark = mix_.FramesWritten();
    EXPECT_EQ(Load(*sound, 1, "huge.wav"), 1);
    ASSERT_TRUE(WaitUntilSilent(*sound));
    EXPECT_EQ(Load(*sound, 0, "huge.wav"), 1);
    WaitPast(mark + kSettleFrames, 2000);
    EXPECT_LT(largestBlock, std::size_t(16) << 20);
    Delete(manager);
    SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree);
    EXPECT_EQ(host_.quitRequests, 0);
    Samples mix = mix_.Read();
    int64_t start = FirstSound(mix, mark, int64_t(mix.size() / 2));
    ASSERT_GE(start, 0);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(LeftAt(mix, start + i), 3000 + i) << i;
}

}  // namespace
}  // namespace rv::test
