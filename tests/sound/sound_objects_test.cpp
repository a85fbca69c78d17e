// The plug-in's tables, which objects may exist, the channel numbers, the
// volume rules and the file-name rules, through the exports.
#include <utility>

#include "tests/sound/sound_fixture.h"

namespace rv::test {
namespace {

using Pairs = std::vector<std::pair<std::string, int32_t>>;

Pairs Read(const NameIdRecord* r) {
    Pairs out;
    for (; r->name; ++r) out.emplace_back(r->name, r->id);
    EXPECT_EQ(r->id, 0);
    return out;
}

TEST_F(SoundTest, TablesNameEveryClassAndMethod) {
    auto classes = reinterpret_cast<TableExport>(SoundExport(2));
    auto methods = reinterpret_cast<TableExport>(SoundExport(3));
    ASSERT_TRUE(classes && methods);
    EXPECT_EQ(Read(classes()), (Pairs{{"SoundManage", 100}, {"Sound", 101}}));
    EXPECT_EQ(Read(methods()), (Pairs{{"BGM", 99}, {"SE", 98}, {"VOICE", 97}, {"SetVolume", 100}, {"GetVolume", 101},
                                      {"Load", 102}, {"Play", 103}, {"Stop", 104}, {"Playing", 105}, {"Release", 106}}));
    auto service = reinterpret_cast<ServiceExport>(SoundExport(100));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service(), nullptr);
}

TEST_F(SoundTest, OneMixerAtATimeAndSoundsOnlyWithIt) {
    EXPECT_EQ(Create(kSound), nullptr);
    EXPECT_EQ(Create(102), nullptr);
    ScriptObject* manager = Create(kSoundManage);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Create(kSoundManage), nullptr);
    ScriptObject* sound = Create(kSound);
    EXPECT_NE(sound, nullptr);
    EXPECT_NE(Create(kSound), nullptr);
    // Neither class is a frame task, and no window is asked for.
    EXPECT_TRUE(host_.tasks.empty());
    EXPECT_TRUE(host_.exportCalls.empty());
    EXPECT_EQ(host_.quitRequests, 0);

    Delete(manager);
    EXPECT_EQ(Create(kSound), nullptr);
    // Every method of a Sound without its mixer answers 0 and does nothing.
    WriteSound("effect.wav", WaveBytes(kEffect.Make()));
    for (int32_t method : {kLoad, kPlay, kStop, kPlaying, kRelease, 999})
        EXPECT_EQ(IntOf(*sound, method, {Int(1), Str("effect.wav")}), 0) << method;
    EXPECT_EQ(host_.quitRequests, 0);
    // A new mixer can be made; the old Sound works with it again.
    ASSERT_NE(Create(kSoundManage), nullptr);
    EXPECT_EQ(Load(*sound, 1, "effect.wav"), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SoundTest, ChannelNumbersAndVolumes) {
    ScriptObject* manager = Create(kSoundManage);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(IntOf(*manager, kBgmId), 0);
    EXPECT_EQ(IntOf(*manager, kSeId), 1);
    EXPECT_EQ(IntOf(*manager, kVoiceId), 2);
    EXPECT_EQ(IntOf(*manager, 555), 0);
    for (int32_t channel : {0, 1, 2, 3, -1}) EXPECT_EQ(IntOf(*manager, kGetVolume, {Int(channel)}), 0) << channel;

    struct Case {
        int32_t channel, volume;  // given to SetVolume
        int32_t readFrom, expected;  // GetVolume(readFrom)
    };
    const Case cases[] = {
        {1, 500, 1, 0},           // channels stop at full level
        {1, -9601, 1, -9600},     // and at -96 dB
        {2, -1234, 2, -1234},
        {0, -600, 0, -600},
        {5, 2000, 5, 1000},       // any other number is the master: +10 dB at most
        {5, 2000, -7, 1000},      // read back through any other number
        {-3, -20000, 3, -10000},  // and -100 dB at least
        {123, 999, 4, 999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntOf(*manager, kSetVolume, {Int(c.channel), Int(c.volume)}), 0);
        EXPECT_EQ(IntOf(*manager, kGetVolume, {Int(c.readFrom)}), c.expected) << c.channel << " " << c.volume;
    }
    // The channels kept their own values through the master's changes.
    EXPECT_EQ(IntOf(*manager, kGetVolume, {Int(0)}), -600);
    EXPECT_EQ(IntOf(*manager, kGetVolume, {Int(1)}), -9600);
    EXPECT_EQ(IntOf(*manager, kGetVolume, {Int(2)}), -1234);
    // Texts and floats are read as integers; a missing argument is 0.
    EXPECT_EQ(IntOf(*manager, kSetVolume, {Str("2"), Flt(-300.7f)}), 0);
    EXPECT_EQ(IntOf(*manager, kGetVolume, {Str("2")}), -300);
    EXPECT_EQ(IntOf(*manager, kSetVolume, {}), 0);
    EXPECT_EQ(IntOf(*manager, kGetVolume, {}), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SoundTest, MissingEmptyAndUnnamedFilesEndTheRunWithAMessage) {
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    WriteSound("empty.wav", {});
    // "音" in CP932.
    const std::string cp932Name = "\x89\xB9.wav";
    const std::pair<std::string, std::string> cases[] = {
        {"missing.wav", "[Error / Sound Load] サウンドがありません\\nmissing.wav"},
        {"empty.wav", "[Error / Sound Load] サウンドがありません\\nempty.wav"},
        {"", "[Error / Sound Load] サウンドがありません\\n"},
        {cp932Name, "[Error / Sound Load] サウンドがありません\\n音.wav"},
        {"../../mix.raw", "[Error / Sound Load] サウンドがありません\\n../../mix.raw"},
    };
    int quits = 0;
    Texts expected;
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(Load(*sound, 1, name), 0) << name;
        EXPECT_EQ(host_.quitRequests, ++quits) << name;
        expected.push_back(message);
        EXPECT_EQ(IntOf(*sound, kPlaying), 0);
    }
    EXPECT_EQ(Messages(), expected);
}

TEST_F(SoundTest, OnlyNamesWithLowerCaseMidAreReadAsMidi) {
    ScriptObject* manager = Create(kSoundManage);
    ScriptObject* sound = Create(kSound);
    ASSERT_TRUE(manager && sound);
    const std::vector<uint8_t> wave = WaveBytes(kEffect.Make()), midi = MidiBytes({60, 64});
    WriteSound("tune.mid", midi);
    WriteSound("tune.midi.bin", midi);
    WriteSound("tune.MID", midi);
    WriteSound("wave.mid.wav", wave);
    WriteSound("wave.MID.wav", wave);
    struct Case {
        const char* name;
        int32_t result;
    };
    // ".mid" anywhere makes the name a MIDI file's, which other data is not;
    // without it the data says what it is.
    const Case cases[] = {{"tune.mid", 1}, {"tune.midi.bin", 1}, {"tune.MID", 1}, {"wave.mid.wav", 0},
                          {"wave.MID.wav", 1}};
    int quits = 0;
    for (const Case& c : cases) {
        for (int32_t channel : {0, 1}) {
            EXPECT_EQ(Load(*sound, channel, c.name), c.result) << c.name << " on " << channel;
            if (c.result == 0) ++quits;
            EXPECT_EQ(host_.quitRequests, quits) << c.name;
            EXPECT_EQ(IntOf(*sound, kPlaying), c.result) << c.name;
        }
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SoundTest, AFailedSetUpStepShowsItsNumberAndEndsTheRun) {
    WriteSound("effect.wav", WaveBytes(kEffect.Make()));
    // Step 1 is the audio subsystem (a driver that does not exist), step 2
    // the device (the disk driver cannot write its file).
    const std::pair<std::string, std::string> cases[] = {
        {"no-such-driver", "[] エラー : DirectMusic : ①"},
        {"disk", "[] エラー : DirectMusic : ②"},
    };
    setenv("SDL_DISKAUDIOFILE", root_.Path().c_str(), 1);  // a folder
    int quits = 0;
    Texts expected;
    for (const auto& [driver, message] : cases) {
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        ScriptObject* manager = Create(kSoundManage);
        ASSERT_NE(manager, nullptr) << driver;
        EXPECT_EQ(host_.quitRequests, ++quits) << driver;
        expected.push_back(message);
        // The object lives on without audio: volumes are kept but cannot be
        // set, sounds do not load, and playing fails with its message.
        EXPECT_EQ(IntOf(*manager, kSetVolume, {Int(1), Int(-600)}), 0);
        EXPECT_EQ(IntOf(*manager, kGetVolume, {Int(1)}), -600);
        expected.push_back("[] ボリューム変更に失敗");
        ScriptObject* sound = Create(kSound);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(Load(*sound, 1, "effect.wav"), 0);
        EXPECT_EQ(host_.quitRequests, ++quits) << driver;
        EXPECT_EQ(IntOf(*sound, kPlay), 1);
        expected.push_back("[] 音楽の再生に失敗しました。");
        EXPECT_EQ(IntOf(*sound, kPlaying), 0);
        Delete(sound);
        Delete(manager);
    }
    EXPECT_EQ(Messages(), expected);
}

}  // namespace
}  // namespace rv::test
