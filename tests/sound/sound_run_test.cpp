// Sonvik.rvl through whole runs of the player, without a window plug-in:
// scripts create the mixer and sounds by plug-in position, play sounds from
// pack files and the dat folder, and send what the methods answer; one run
// writes its mix through the disk audio driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "sound/method_ids.h"
#include "tests/sound/mix_output.h"
#include "tests/sound/test_sounds.h"
#include "tests/support/game_folder.h"
#include "tests/support/pack_builder.h"
#include "tools/script_builder/script_builder.h"

namespace rv {
namespace {

using script::Int;
using script::Operand;
using script::ScriptBuilder;
using Texts = std::vector<std::string>;

constexpr int32_t kSonvikPosition = 1;  // the only plug-in

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SoundRun : public testing::Test {
protected:
    SoundRun() {
        game_.AddEngine();
        game_.AddPlugin("Sonvik.rvl");
        text_ = s_.AddString();
    }

    int32_t New(int32_t classId) {
        int32_t slot = s_.AddObjectSlot();
        s_.Do(s_.Create(slot, kSonvikPosition, classId, ++ids_));
        return slot;
    }
    Operand Call(int32_t slot, int32_t method, std::initializer_list<Operand> args = {}) {
        return s_.MethodCall(slot, method, args);
    }
    // Sends a method's answer as text.
    void SendAnswer(Operand value) {
        s_.Set(ScriptBuilder::Var(text_), value);
        s_.Send(ScriptBuilder::Var(text_));
    }
    // Every run must end by itself and cleanly (the game folder's Run
    // checks the exit and the sanitizers' reports).
    test::RunResult Play(test::RunOptions options = {}) {
        s_.WriteFile(game_.PathOf("Sorce.rvs"));
        return game_.Run(options);
    }

    ScriptBuilder s_;
    test::GameFolder game_;
    script::Variable text_;
    int32_t ids_ = 0;
};

TEST_F(SoundRun, ScriptsReadChannelNumbersVolumesAndAnswers) {
    int32_t manager = New(sound::kSoundManageClass);
    int32_t sound = New(sound::kSoundClass);
    for (int32_t method : {sound::kBgm, sound::kSe, sound::kVoice}) SendAnswer(Call(manager, method));
    const std::pair<int32_t, int32_t> volumes[] = {{1, 500}, {2, -20000}, {0, -600}, {5, 2000}, {-1, -20000}};
    for (auto [channel, volume] : volumes) {
        SendAnswer(Call(manager, sound::kSetVolume, {Int(channel), Int(volume)}));
        SendAnswer(Call(manager, sound::kGetVolume, {Int(channel)}));
    }
    SendAnswer(Call(manager, sound::kGetVolume, {Int(77)}));
    // An empty Sound: not playing; Stop, Release and unknown methods answer 1.
    for (int32_t method : {int32_t(sound::kPlaying), int32_t(sound::kStop), int32_t(sound::kRelease), 150})
        SendAnswer(Call(sound, method, {Int(123)}));
    test::RunResult r = Play();
    EXPECT_EQ(r.sent, (Texts{"0", "1", "2", "0", "0", "0", "-9600", "0", "-600", "0", "1000", "0", "-10000", "-10000",
                             "0", "1", "1", "1"}))
        << r.errors;
    EXPECT_TRUE(r.messages.empty());
}

TEST_F(SoundRun, ASecondMixerOrASoundWithoutOneFailsItsCreation) {
    for (bool second : {true, false}) {
        test::GameFolder game;
        game.AddEngine();
        game.AddPlugin("Sonvik.rvl");
        ScriptBuilder s;
        int32_t first = s.AddObjectSlot(), other = s.AddObjectSlot();
        if (second) s.Do(s.Create(first, kSonvikPosition, sound::kSoundManageClass, 1));
        s.Do(s.Create(other, kSonvikPosition, second ? sound::kSoundManageClass : sound::kSoundClass, 2));
        s.Wait(Int(1));
        s.Send(s.Str("not reached"));
        s.WriteFile(game.PathOf("Sorce.rvs"));
        test::RunResult r = game.Run();
        EXPECT_TRUE(r.sent.empty());
        EXPECT_EQ(r.messages, (Texts{"[エラー報告] オブジェクトの作成に失敗しました…"})) << second;
    }
}

TEST_F(SoundRun, AMissingSoundEndsTheRunWithItsMessage) {
    int32_t manager = New(sound::kSoundManageClass);
    int32_t sound = New(sound::kSoundClass);
    (void)manager;
    SendAnswer(Call(sound, sound::kLoad, {Int(1), s_.Str("missing.ogg")}));
    s_.Wait(Int(1));
    s_.Send(s_.Str("next frame"));
    test::RunResult r = Play();
    // The quit stops the script at once: not even the answer is sent.
    EXPECT_TRUE(r.sent.empty());
    EXPECT_EQ(r.messages, (Texts{"[Error / Sound Load] サウンドがありません\\nmissing.ogg"}));
}

TEST_F(SoundRun, SoundsAnswerZeroOnceTheMixerIsDeleted) {
    game_.Write("dat/Wav/effect.wav", test::WaveBytes(test::kEffect.Make()));
    int32_t manager = New(sound::kSoundManageClass);
    int32_t sound = New(sound::kSoundClass);
    SendAnswer(Call(sound, sound::kLoad, {Int(1), s_.Str("effect.wav")}));
    s_.Delete(ScriptBuilder::Object(manager));
    for (int32_t method : {sound::kPlaying, sound::kPlay, sound::kStop, sound::kRelease, sound::kLoad})
        SendAnswer(Call(sound, method, {Int(1), s_.Str("effect.wav")}));
    // A new mixer: the Sound plays again.
    s_.Do(s_.Create(manager, kSonvikPosition, sound::kSoundManageClass, ++ids_));
    SendAnswer(Call(sound, sound::kLoad, {Int(1), s_.Str("effect.wav")}));
    test::RunResult r = Play();
    EXPECT_EQ(r.sent, (Texts{"1", "0", "0", "0", "0", "0", "1"})) << r.errors;
    EXPECT_TRUE(r.messages.empty());
}

// Real time: the disk driver writes the mix as it plays, and the script waits
// frames of the real clock.
TEST_F(SoundRun, MusicFromAPackLoopsUnderAnEffectUntilStopped) {
    game_.Write("data.rvp", test::PackBuilder().Add("Wav\\music.wav", Text(test::WaveBytes(test::kMusic.Make()))).Build());
    game_.Write("dat/Wav/effect.wav", test::WaveBytes(test::kEffect.Make()));
    int32_t manager = New(sound::kSoundManageClass);
    int32_t music = New(sound::kSoundClass);
    int32_t effect = New(sound::kSoundClass);
    (void)manager;
    SendAnswer(Call(music, sound::kLoad, {Int(0), s_.Str("MUSIC.WAV")}));
    s_.Wait(Int(20));
    SendAnswer(Call(effect, sound::kLoad, {Int(1), s_.Str("effect.wav")}));
    SendAnswer(Call(effect, sound::kPlaying));
    s_.Wait(Int(20));
    SendAnswer(Call(effect, sound::kPlaying));
    SendAnswer(Call(music, sound::kPlaying));
    SendAnswer(Call(music, sound::kStop, {Int(0)}));
    SendAnswer(Call(music, sound::kPlaying));
    s_.Wait(Int(10));
    test::MixOutput output(game_.PathOf("mix.raw"));
    test::RunOptions options;
    options.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", output.Path()}, {"RV_VIRTUAL_CLOCK", ""}};
    test::RunResult r = Play(options);
    EXPECT_EQ(r.sent, (Texts{"1", "1", "1", "0", "1", "1", "0"})) << r.errors;
    EXPECT_TRUE(r.messages.empty());

    test::Samples mix = output.Read();
    int64_t frames = int64_t(mix.size() / 2);
    int64_t start = test::FirstSound(mix, 0, frames);
    ASSERT_GE(start, 0);
    auto musicRunsTo = [&](int64_t from) {
        while (from < frames && test::IndexIn(test::kMusic, mix, from) == int((from - start) % test::kMusic.frames)) ++from;
        return from;
    };
    // 20 frames are a third of a second: the music went round three times
    // before the effect, which is added whole, and went on until Stop.
    int64_t effectStart = musicRunsTo(start);
    EXPECT_GT(effectStart - start, 3 * test::kMusic.frames);
    for (int i = 0; i < test::kEffect.frames; ++i) {
        int64_t f = effectStart + i;
        int want = test::kMusic.Left(int((f - start) % test::kMusic.frames)) + test::kEffect.Left(i);
        ASSERT_EQ(test::LeftAt(mix, f), want) << i;
    }
    int64_t silence = musicRunsTo(effectStart + test::kEffect.frames);
    EXPECT_GT(silence - effectStart, 3 * test::kMusic.frames);
    EXPECT_EQ(test::FirstSound(mix, silence, frames), -1);
    EXPECT_GT(frames - silence, test::kRate / 10);
}

}  // namespace
}  // namespace rv
