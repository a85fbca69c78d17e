// The sound track through a real SDL audio device: SDL's disk driver writes
// what it plays to a file. The device plays in real time, so the movie's
// clock is the real one here too: the two keep together however busy the
// machine is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "novel/movie/movie_player.h"
#include "tests/novel/movie/movie_maker.h"
#include "tests/novel/movie/movie_screen.h"

namespace rv::movie {
namespace {

// Before main, which would choose the virtual clock.
[[maybe_unused]] const int kRealClock = setenv("RV_VIRTUAL_CLOCK", "0", 1);

class DiskAudio {
public:
    DiskAudio() {
        char name[] = "/tmp/movie-sound-XXXXXX";
        int file = mkstemp(name);
        if (file >= 0) close(file);
        path_ = name;
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        oldDriver_ = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    ~DiskAudio() {
        setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unlink(path_.c_str());
    }
    // The left channel of what was played (16-bit stereo).
    std::vector<int16_t> Left() const {
        std::ifstream in(path_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            left.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        return left;
    }

private:
    std::string path_, oldDriver_;
};

struct PlayedSound {
    std::vector<int16_t> left;
    double playedSeconds = 0;
};

// Plays the movie for 0.8 s of real time, stops it and waits 0.3 s more.
PlayedSound PlayFor(const test::MovieRecipe& recipe) {
    DiskAudio disk;
    PlayedSound played;
    {
        MoviePlayer player(test::MakeMovie(recipe), MovieSettings{64, 48});
        EXPECT_EQ(player.WaitLoaded(), LoadState::kReady);
        EXPECT_TRUE(player.HasSound());
        test::MovieScreen screen(player, 64, 48);
        const auto started = std::chrono::steady_clock::now();
        player.Play();
        for (int i = 0; i < 40; ++i) screen.After(20);
        player.Stop();
        played.playedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    played.left = disk.Left();
    return played;
}

TEST(SoundOutput, TheToneOfAMoviePlaysWhileItPlaysWithoutGapsAndStopsWithIt) {
    ASSERT_FALSE(platform::IsVirtualClock());
    test::MovieRecipe interleaved;
    interleaved.format = "mp4";
    interleaved.audio = "aac";
    // Sound stored a second after its pictures: the player reads on for it.
    test::MovieRecipe late;
    late.audio = "libvorbis";
    late.soundLateSeconds = 1;
    for (const test::MovieRecipe& recipe : {interleaved, late}) {
        SCOPED_TRACE(recipe.format + " with sound " + std::to_string(recipe.soundLateSeconds) + " s late");
        PlayedSound played = PlayFor(recipe);
        const std::vector<int16_t>& left = played.left;
        // Where the tone is: from the first sample above a low level to the last.
        std::size_t first = left.size(), last = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i]) > 2000) {
                first = std::min(first, i);
                last = i;
            }
        ASSERT_GT(last, first) << "no tone";
        // It lasts as long as the movie played, give or take a few device buffers.
        EXPECT_NEAR(double(last - first) / SoundTrack::kRate, played.playedSeconds, 0.25);
        int crossings = 0;
        std::size_t quiet = 0, longestQuiet = 0;
        for (std::size_t i = first + 1; i <= last; ++i) {
            crossings += (left[i - 1] < 0) != (left[i] < 0);
            quiet = std::abs(left[i]) < 1000 ? quiet + 1 : 0;
            longestQuiet = std::max(longestQuiet, quiet);
        }
        const double hz = crossings / 2.0 / (double(last - first) / SoundTrack::kRate);
        EXPECT_NEAR(hz, 440, 40);
        EXPECT_LT(longestQuiet, std::size_t(SoundTrack::kRate / 20)) << "a gap in the tone";
        // After Stop the device plays silence.
        EXPECT_GT(left.size(), last + SoundTrack::kRate / 10);
    }
}

}  // namespace
}  // namespace rv::movie
