/*
 * Drives whole movies through a player and checks what would be on the screen. The usual path is
 * to make a movie whose colours tell the time or the place, wait for its load, then move the clock
 * on through MovieScreen, which advances the player and copies out the current picture. The
 * movie's time runs only between Play and Stop; Advance and CopyPicture work without Play and give
 * the first picture.
 */
#include "novel/movie/movie_player.h"

#include <gtest/gtest.h>

#include "tests/novel/movie/movie_maker.h"
#include "tests/novel/movie/movie_screen.h"

namespace rv::movie {
namespace {

using test::MakeMovie;
using test::MovieRecipe;
using test::MovieScreen;
using test::NearColour;
using test::SecondColour;

MovieSettings Size(int32_t width, int32_t height) {
    MovieSettings settings;
    settings.width = width;
    settings.height = height;
    return settings;
}

MovieRecipe Recipe(const char* format, const char* video, const char* audio = "", int fps = 10) {
    MovieRecipe recipe;
    recipe.format = format;
    recipe.video = video;
    recipe.audio = audio;
    recipe.fps = fps;
    // Three seconds whatever the rate, 30 pictures at 10 a second and 75 at 25, as the tests look
    // for the colours of seconds 0 to 2.
    recipe.frames = 3 * fps;
    return recipe;
}

TEST(MoviePlayer, PlaysEachKindOfMovieWithThePictureOfItsTime) {
    const MovieRecipe recipes[] = {
        Recipe("mp4", "mpeg4", "aac"),          Recipe("mp4", "libx264", "aac"),
        Recipe("webm", "libvpx", "libvorbis"),  Recipe("ogv", "libtheora", "libvorbis"),
        Recipe("matroska", "ffv1", "flac"),     Recipe("mpeg", "mpeg1video", "mp2", 25),
        Recipe("avi", "mpeg4", "pcm_s16le"),    Recipe("swf", "flv"),
        Recipe("avi", "mjpeg"),  // full-range colours
    };
    for (const MovieRecipe& recipe : recipes) {
        SCOPED_TRACE(recipe.format + " of " + recipe.video);
        MoviePlayer player(MakeMovie(recipe), Size(64, 48));
        ASSERT_EQ(player.WaitLoaded(), LoadState::kReady) << int(player.Error());
        EXPECT_EQ(player.MovieWidth(), 64);
        EXPECT_EQ(player.MovieHeight(), 48);
        EXPECT_EQ(player.HasSound(), !recipe.audio.empty());
        player.Play();
        MovieScreen screen(player, 64, 48);
        // Each second has its colour; after the end the last picture stays.
        const struct {
            // The step from the look before, not a time: the looks fall at 0, 500, 1500, 2500 and
            // 5500 ms. The middle three lie mid-second and the last is past the end at 3000 ms.
            uint32_t afterMs;
            uint32_t colour;
        } steps[] = {{0, SecondColour(0)}, {500, SecondColour(0)}, {1000, SecondColour(1)},
                     {1000, SecondColour(2)}, {3000, SecondColour(2)}};
        uint32_t time = 0;
        for (const auto& step : steps) {
            EXPECT_NE(screen.After(step.afterMs), 0u);
            time += step.afterMs;
            EXPECT_TRUE(NearColour(screen.Centre(), step.colour))
                << "at " << time << " ms: " << std::hex << screen.Centre() << " for " << step.colour;
        }
        EXPECT_TRUE(player.IsFinished());
    }
}

TEST(MoviePlayer, TheMoviesTimeStandsStillUntilPlayAndWhileStopped) {
    MoviePlayer player(MakeMovie(Recipe("matroska", "mpeg4")), Size(64, 48));
    ASSERT_EQ(player.WaitLoaded(), LoadState::kReady);
    MovieScreen screen(player, 64, 48);
    // Loaded but not started: the first picture, however long it waits.
    uint64_t first = screen.After(2000);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(player.TimeMs(), 0);
    EXPECT_TRUE(NearColour(screen.Centre(), SecondColour(0)));

    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    // At 100 ms a picture, 150 ms is halfway through the second one, so the 20 ms more below stay
    // within it.
    uint64_t second = screen.After(150);
    EXPECT_GT(second, first);
    // The number changes only with the picture (10 pictures a second).
    EXPECT_EQ(screen.After(20), second);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // 150 + 20 ms; the clock is virtual, so the time can be compared exactly. The 5000 ms slept
    // after Stop add nothing to it: one more second of playing gives 1170.
    EXPECT_EQ(player.TimeMs(), 170);
    EXPECT_EQ(screen.After(5000), second);
    EXPECT_TRUE(NearColour(screen.Centre(), SecondColour(0)));

    player.Play();
    screen.After(1000);
    EXPECT_EQ(player.TimeMs(), 1170);
    EXPECT_TRUE(NearColour(screen.Centre(), SecondColour(1)));
    EXPECT_FALSE(player.IsFinished());
}

TEST(MoviePlayer, FitsThePictureOnATransparentBackgroundTheRightWayRound) {
    // Quarters of four colours, scaled from 64 x 48 to 128 x 96 in an area of
    // 192 x 96: bars of 32 pixels left and right.
    MovieRecipe recipe = Recipe("matroska", "mpeg4");
    // Numbers the quarters 0 and 1 above, 2 and 3 below, so a picture mirrored or upside down puts
    // a wrong colour at the samples.
    recipe.paint = [](int, uint32_t* pixels, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = SecondColour((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1));
    };
    MoviePlayer player(MakeMovie(recipe), Size(192, 96));
    ASSERT_EQ(player.WaitLoaded(), LoadState::kReady);
    MovieScreen screen(player, 192, 96);
    screen.After(0);
    // The picture covers columns 32 to 159. 31 and 160 are the bar columns next to it, and (33, 1)
    // and (158, 94) lie one pixel inside opposite corners.
    const struct {
        int x, y;
        uint32_t colour;
    } samples[] = {
        {0, 48, 0},           {31, 0, 0},           {31, 95, 0},           {160, 48, 0}, {191, 95, 0},
        {48, 24, SecondColour(0)}, {144, 24, SecondColour(1)}, {48, 72, SecondColour(2)}, {144, 72, SecondColour(3)},
        {33, 1, SecondColour(0)},  {158, 94, SecondColour(3)},
    };
    for (const auto& sample : samples) {
        uint32_t seen = screen.At(sample.x, sample.y);
        // No codec touches the bars, so they must be exactly 0, with no tolerance.
        if (sample.colour == 0)
            EXPECT_EQ(seen, 0u) << sample.x << "," << sample.y;
        else
            EXPECT_TRUE(NearColour(seen, sample.colour)) << sample.x << "," << sample.y << ": " << std::hex << seen;
    }
}

TEST(MoviePlayer, KeepsTheTransparencyOfAMovieThatHasIt) {
    MovieRecipe recipe = Recipe("mov", "png");
    recipe.pixelFormat = "rgba";
    recipe.paint = [](int, uint32_t* pixels, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[y * width + x] = x < width / 2 ? 0x00000000 : 0x800000FF;
    };
    MoviePlayer player(MakeMovie(recipe), Size(64, 48));
    ASSERT_EQ(player.WaitLoaded(), LoadState::kReady);
    MovieScreen screen(player, 64, 48);
    screen.After(0);
    EXPECT_EQ(screen.At(8, 24) >> 24, 0u);
    // PNG is lossless, so 2 replaces the usual 24. Colour multiplied by the alpha would come out
    // near 0x80 instead of 0xFF and fail.
    EXPECT_TRUE(NearColour(screen.At(56, 24), 0x800000FF, 2)) << std::hex << screen.At(56, 24);
}

TEST(MoviePlayer, CopiesAsFarAsBothSizesReach) {
    MoviePlayer player(MakeMovie(Recipe("matroska", "ffv1")), Size(64, 48));
    ASSERT_EQ(player.WaitLoaded(), LoadState::kReady);
    EXPECT_FALSE(player.CopyPicture(nullptr, 64, 48, 256));
    player.Advance();
    // A wider buffer with longer rows: the columns past the picture stay.
    std::vector<uint32_t> wide(80 * 50, 0x12345678);
    // The row length is in bytes, 80 pixels of 4. The fill value 0x12345678 marks what the copy
    // leaves alone: column 64 and row 48 are the first past the 64 x 48 picture.
    ASSERT_TRUE(player.CopyPicture(wide.data(), 80, 50, 80 * 4));
    EXPECT_TRUE(NearColour(wide[47 * 80 + 63], 0xFFFF0000));
    EXPECT_EQ(wide[47 * 80 + 64], 0x12345678u);
    EXPECT_EQ(wide[48 * 80], 0x12345678u);
    // A smaller one gets its part only.
    std::vector<uint32_t> small(10 * 10, 0);
    ASSERT_TRUE(player.CopyPicture(small.data(), 10, 10, 40));
    EXPECT_TRUE(NearColour(small[99], 0xFFFF0000));
}

TEST(MoviePlayer, SoundIsLeftOutWhenNotWanted) {
    MovieSettings quiet = Size(64, 48);
    quiet.sound = false;
    // The file does hold a sound track; the setting alone keeps it out, and the pictures must
    // still keep time.
    MoviePlayer player(MakeMovie(Recipe("mp4", "mpeg4", "aac")), quiet);
    ASSERT_EQ(player.WaitLoaded(), LoadState::kReady);
    EXPECT_FALSE(player.HasSound());
    player.Play();
    MovieScreen screen(player, 64, 48);
    screen.After(1500);
    EXPECT_TRUE(NearColour(screen.Centre(), SecondColour(1)));
}

TEST(MoviePlayer, DestroyingItEndsTheWorkerWhileLoadingAndWhilePlaying) {
    MovieRecipe recipe = Recipe("mp4", "mpeg4", "aac", 30);
    recipe.width = 320;
    recipe.height = 240;
    const std::vector<uint8_t> bytes = MakeMovie(recipe);
    // Each player is destroyed as soon as it is built, so its destructor has to end a load under
    // way; one that waited in vain would hang the test.
    for (int i = 0; i < 10; ++i) MoviePlayer loading(bytes, Size(320, 240));
    // Ready, with the worker waiting for room ahead of an unplayed movie.
    MoviePlayer waiting(bytes, Size(320, 240));
    ASSERT_EQ(waiting.WaitLoaded(), LoadState::kReady);
    // Playing, the clock far ahead of the worker.
    MoviePlayer playing(bytes, Size(320, 240));
    ASSERT_EQ(playing.WaitLoaded(), LoadState::kReady);
    playing.Play();
    // Nothing calls Advance, so no picture is taken while the clock runs on. At the closing brace
    // playing goes first, then waiting.
    platform::Sleep(1500);
}

}  // namespace
}  // namespace rv::movie
