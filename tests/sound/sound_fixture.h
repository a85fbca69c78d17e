// Sonvik.rvl loaded from the build's PlugIn folder with a recording host,
// inside a fresh game folder that is the working folder (sounds are read
// from dat/Wav). The mix goes to SDL's disk audio driver, which writes it to
// a file of the folder a little faster than real time.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/script_object.h"
#include "contract/tables.h"
#include "platform/library.h"
#include "tests/sound/mix_output.h"
#include "tests/sound/test_sounds.h"
#include "tests/support/fake_host.h"
#include "tests/support/game_folder.h"
#include "tests/support/values.h"

namespace rv::test {

constexpr int32_t kSoundManage = 100, kSound = 101;
constexpr int32_t kVoiceId = 97, kSeId = 98, kBgmId = 99, kSetVolume = 100, kGetVolume = 101;
constexpr int32_t kLoad = 102, kPlay = 103, kStop = 104, kPlaying = 105, kRelease = 106;

// Loaded once for the test program and never unloaded.
inline void* SoundLibrary() {
    static void* library = platform::LoadLibrary(RV_BIN_DIR "/PlugIn/Sonvik.rvl");
    return library;
}

inline void* SoundExport(int number) { return SoundLibrary() ? platform::FindExport(SoundLibrary(), number) : nullptr; }

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SoundLibrary(), nullptr);
        old_ = std::filesystem::current_path();
        root_.MakeFolder("game/dat/Wav");
        std::filesystem::current_path(root_.PathOf("game"));
        setenv("RV_MESSAGE_LOG", root_.PathOf("messages.log").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mix_.Path().c_str(), 1);
        // Milliseconds between two buffers of 512 frames (11.6 ms of sound).
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        SetHost(&host_);
    }
    void TearDown() override {
        // As at the end of a run: every object releases, then every object goes.
        for (ScriptObject* object : owned_) object->ReleaseResources();
        for (ScriptObject* object : owned_) delete object;
        owned_.clear();
        SetHost(nullptr);
        unsetenv("RV_MESSAGE_LOG");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::current_path(old_);
    }

    static void SetHost(HostServices* host) {
        if (auto setHost = reinterpret_cast<SetHostExport>(SoundExport(1))) setHost(host);
    }
    // Export 4; the test owns what it gets, as the player would.
    ScriptObject* Create(int32_t classId) {
        auto create = reinterpret_cast<CreateObjectExport>(SoundExport(4));
        Args args = {Int(1), Str("ignored")};
        ScriptObject* object = create ? create(classId, &args) : nullptr;
        if (object) owned_.push_back(object);
        return object;
    }
    // As the script's delete statement: release, then destroy.
    void Delete(ScriptObject* object) {
        std::erase(owned_, object);
        object->ReleaseResources();
        delete object;
    }

    int32_t Load(ScriptObject& sound, int32_t channel, const std::string& name) {
        return IntOf(sound, kLoad, {Int(channel), Str(name)});
    }

    void WriteSound(const std::string& name, const std::vector<uint8_t>& bytes) {
        root_.Write("game/dat/Wav/" + name, bytes);
    }
    std::string SoundPath(const std::string& name) const { return root_.PathOf("game/dat/Wav/" + name); }

    // Waits until the mix has `frames` more frames than it had at `mark`.
    void WaitPast(int64_t mark, int64_t frames) { ASSERT_TRUE(mix_.WaitFor(mark + frames)) << "the mix stalled"; }

    std::vector<std::string> Messages() const {
        std::vector<std::string> lines;
        std::ifstream in(root_.PathOf("messages.log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    GameFolder root_;
    FakeHost host_;
    MixOutput mix_{root_.PathOf("mix.raw")};
    std::vector<ScriptObject*> owned_;
    std::filesystem::path old_;
};

using Texts = std::vector<std::string>;

}  // namespace rv::test
