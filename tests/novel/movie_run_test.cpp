// QNFLASH through whole runs of the player on the GL reference renderer and
// the virtual clock: movies made on the spot (one colour a second: red,
// green, blue, white) in the game data's SWF folder, and the back buffer
// read at chosen frames. Frames come every 16.7 ms, so frame n after a
// SetImage shows the movie's picture of n / 60 seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/picture_files.h"
#include "tests/novel/movie/movie_maker.h"
#include "tests/novel/novel_fixture.h"
#include "tests/novel/novel_run_fixture.h"

namespace rv::test {
namespace {

using script::Int;

using movie::test::MakeMovie;
using movie::test::MovieRecipe;
using movie::test::SecondColour;

// Lossy codecs give colours back only near what was painted.
constexpr int kTolerance = 12;
constexpr uint32_t kYellow = 0xFFFFFF00u;

// A movie of `seconds`, 64 x 48 at 10 pictures a second: an SWF file of
// FLV video when `swf`, else Matroska with MPEG-4.
MovieRecipe Colours(int seconds, bool swf = false) {
    MovieRecipe recipe;
    if (swf) {
        recipe.format = "swf";
        recipe.video = "flv";
    }
    recipe.frames = seconds * recipe.fps;
    return recipe;
}

MovieRecipe OneColour(uint32_t colour) {
    MovieRecipe recipe = Colours(2);
    recipe.paint = [colour](int, uint32_t* pixels, int width, int height) {
        std::fill(pixels, pixels + std::size_t(width) * height, colour);
    };
    return recipe;
}

class MovieRun : public NovelRun {
protected:
    void AddMovie(const std::string& name, const MovieRecipe& recipe) {
        const std::vector<uint8_t> bytes = MakeMovie(recipe);
        ASSERT_FALSE(bytes.empty());
        game_.Write("dat/SWF/" + name, bytes);
    }
    // Plays the run on the GL reference renderer; the numbers it sent, of
    // which there must be `count`.
    std::vector<uint32_t> PlayFor(std::size_t count) {
        RunResult r = Play("opengl");
        EXPECT_EQ(r.sent.size(), count) << ::testing::PrintToString(r.messages) << r.errors;
        EXPECT_TRUE(r.messages.empty()) << ::testing::PrintToString(r.messages);
        std::vector<uint32_t> numbers = Numbers(r);
        numbers.resize(count);
        return numbers;
    }
    void SendCentre() { SendNumber(Pixel(320, 240)); }
};

TEST_F(MovieRun, SetImageReturnsWithTheMoviePlayingAndTheScreenFollowsItsTime) {
    ASSERT_NO_FATAL_FAILURE(AddMovie("opening.swf", Colours(3, true)));
    OpenScreen();
    const int32_t movie = Make(kMovieClass);
    s_.Do(Call(movie, kSetAlpha, {Int(255), Int(0)}));
    SendNumber(Call(movie, kSetImage, {s_.Str("opening.swf")}));
    // The first frame shows the first picture: the movie was open when
    // SetImage returned; it plays on with nothing more asked of it, and its
    // last picture stays after its end (3 s).
    RunFrames(300, [&] {
        for (int32_t frame : {1, 30, 90, 150, 300}) At(frame, [&] { SendCentre(); });
    });
    const std::vector<uint32_t> sent = PlayFor(6);
    EXPECT_EQ(sent[0], 0u);
    const uint32_t expected[] = {SecondColour(0), SecondColour(0), SecondColour(1), SecondColour(2),
                                 SecondColour(2)};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Near(expected[i], sent[i + 1], kTolerance)) << i;
}

TEST_F(MovieRun, NothingShowsUntilAlphaIsRaisedThenTheMovieCoversTheScreenWithItsBars) {
    game_.Write("dat/Img/white.png", MakePng(640, 480, Solid(kWhite)));
    // 2:1 in a 4:3 window: the picture is 640 x 320 at y 80, black bars
    // above and below (the canvas is opaque).
    MovieRecipe wide = Colours(3);
    wide.height = 32;
    ASSERT_NO_FATAL_FAILURE(AddMovie("wide.mkv", wide));
    OpenScreen();
    const int32_t background = Make(kImageClass);
    s_.Do(Call(background, kConfigDirect, {s_.Str("ImageName white.png\nImageAlpha 255"), Int(0)}));
    const int32_t movie = Make(kMovieClass);
    s_.Do(Call(movie, kSetImage, {s_.Str("wide.mkv")}));
    RunFrames(21, [&] {
        At(10, [&] {
            SendCentre();
            SendNumber(Pixel(320, 40));
        });
        At(20, [&] { s_.Do(Call(movie, kSetAlpha, {Int(255), Int(0)})); });
        At(21, [&] {
            SendCentre();
            SendNumber(Pixel(320, 90));
            SendNumber(Pixel(320, 40));
            SendNumber(Pixel(320, 440));
        });
    });
    const std::vector<uint32_t> sent = PlayFor(6);
    EXPECT_EQ(sent[0], kWhite);
    EXPECT_EQ(sent[1], kWhite);
    EXPECT_TRUE(Near(kRed, sent[2], kTolerance));
    EXPECT_TRUE(Near(kRed, sent[3], kTolerance));
    EXPECT_EQ(sent[4], kBlack);
    EXPECT_EQ(sent[5], kBlack);
}

TEST_F(MovieRun, HideStopsOnlyTheDrawingAndStopMoveHoldsTheMoviesTime) {
    ASSERT_NO_FATAL_FAILURE(AddMovie("clip.swf", Colours(4, true)));
    OpenScreen();
    const int32_t movie = Make(kMovieClass);
    s_.Do(Call(movie, kSetAlpha, {Int(255), Int(0)}));
    s_.Do(Call(movie, kSetImage, {s_.Str("clip.swf")}));
    RunFrames(200, [&] {
        At(10, [&] { s_.Do(Call(movie, kHide)); });
        At(50, [&] { SendCentre(); });
        // Hidden for 60 frames, during which the movie went on: 1.18 s.
        At(70, [&] { s_.Do(Call(movie, kShow)); });
        At(71, [&] { SendCentre(); });
        // Stopped at 1.33 s for 70 frames, then on to 2.17 s.
        At(80, [&] { SendNumber(Call(movie, kStopMove)); });
        At(150, [&] {
            SendCentre();
            s_.Do(Call(movie, kPlayMove));
        });
        At(200, [&] { SendCentre(); });
    });
    const std::vector<uint32_t> sent = PlayFor(5);
    EXPECT_EQ(sent[0], kBlack);
    EXPECT_TRUE(Near(SecondColour(1), sent[1], kTolerance));
    EXPECT_EQ(sent[2], 0u);
    EXPECT_TRUE(Near(SecondColour(1), sent[3], kTolerance));
    EXPECT_TRUE(Near(SecondColour(2), sent[4], kTolerance));
}

TEST_F(MovieRun, AMovieReplacedInATransitionLeavesWithItsLastPictureWhileTheNewOneComesIn) {
    ASSERT_NO_FATAL_FAILURE(AddMovie("opening.swf", Colours(3, true)));
    ASSERT_NO_FATAL_FAILURE(AddMovie("next.mkv", OneColour(kYellow)));
    OpenScreen();
    const int32_t movie = Make(kMovieClass);
    s_.Do(Call(movie, kSetAlpha, {Int(255), Int(0)}));
    s_.Do(Call(movie, kSetImage, {s_.Str("opening.swf")}));
    // At 0.83 s (red) the new movie comes in from x -100 to 0 over 40
    // frames, fading in; the old canvas is pushed from 0 to 100, fading out.
    RunFrames(90, [&] {
        At(50, [&] {
            s_.Do(Call(movie, kSetImage, {s_.Str("next.mkv")}));
            s_.Do(Call(movie, kConfigDirect,
                       {s_.Str("ImageStartDrawX -100\nImageDrawX 0\nImageStartAlpha 0\nImageAlpha 255"), Int(40)}));
        });
        // Half way (the old movie would be at 1.17 s, green, had it played
        // on): the new one at -50 with alpha 127, the old at 50 with 128.
        At(70, [&] {
            SendNumber(Pixel(20, 240));   // the new one alone
            SendNumber(Pixel(620, 240));  // the old one alone
            SendNumber(Pixel(300, 240));  // the new one over the old
        });
        At(90, [&] {
            SendNumber(Pixel(20, 240));
            SendNumber(Pixel(620, 240));
        });
    });
    const std::vector<uint32_t> sent = PlayFor(5);
    EXPECT_TRUE(Near(Over(kYellow, 127), sent[0], kTolerance));
    EXPECT_TRUE(Near(Over(kRed, 128), sent[1], kTolerance));
    EXPECT_TRUE(Near(Over(kYellow, 127, Over(kRed, 128)), sent[2], kTolerance));
    EXPECT_TRUE(Near(kYellow, sent[3], kTolerance));
    EXPECT_TRUE(Near(kYellow, sent[4], kTolerance));
}

TEST_F(MovieRun, NamesThatAreNoMoviesArePictures) {
    game_.Write("dat/Img/red.png", MakePng(40, 40, Solid(kRed)));
    game_.Write("dat/Img/blue.png", MakePng(40, 40, Solid(kBlue)));
    ASSERT_NO_FATAL_FAILURE(AddMovie("clip.swf", OneColour(kYellow)));
    OpenScreen();
    const int32_t movie = Make(kMovieClass);
    s_.Do(Call(movie, kConfigDirect, {s_.Str("ImageName red.png\nImageAlpha 255"), Int(0)}));
    RunFrames(21, [&] {
        At(1, [&] { SendNumber(Pixel(20, 20)); });
        At(2, [&] { s_.Do(Call(movie, kSetImage, {s_.Str("clip.swf")})); });
        At(3, [&] {
            SendNumber(Pixel(20, 20));
            SendCentre();
        });
        // A picture in the movie's place: the movie and its canvas go, and
        // the movie methods have nothing to play.
        At(10, [&] { s_.Do(Call(movie, kSetImage, {s_.Str("blue.png")})); });
        At(11, [&] {
            s_.Do(Call(movie, kPlayMove));
            SendNumber(Pixel(20, 20));
            SendCentre();
        });
        At(20, [&] { s_.Do(Call(movie, kSetImage, {s_.Str("null")})); });
        At(21, [&] { SendNumber(Pixel(20, 20)); });
    });
    const std::vector<uint32_t> sent = PlayFor(6);
    EXPECT_EQ(sent[0], kRed);
    EXPECT_TRUE(Near(kYellow, sent[1], kTolerance));
    EXPECT_TRUE(Near(kYellow, sent[2], kTolerance));
    EXPECT_EQ(sent[3], kBlue);
    EXPECT_EQ(sent[4], kBlack);
    EXPECT_EQ(sent[5], kBlack);
}

TEST_F(MovieRun, WhatCannotBePlayedReleasesTheScriptAndShowsNothingNew) {
    game_.Write("dat/Img/red.png", MakePng(40, 40, Solid(kRed)));
    // A vector-animation movie: an SWF header, a background colour and one
    // empty frame, no video.
    const std::vector<uint8_t> vector = {'F',  'W',  'S',  10,   22,   0, 0, 0, 0x00, 0x00, 0x18, 0x01, 0x00,
                                         0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00};
    game_.Write("dat/SWF/vector.swf", vector);
    game_.Write("dat/SWF/empty.mp4", "");
    std::vector<uint8_t> cut = MakeMovie(Colours(2));
    cut.resize(300);
    game_.Write("dat/SWF/cut.mkv", cut);
    // Wider than the largest texture.
    MovieRecipe huge = Colours(1);
    huge.width = 2112;
    huge.height = 16;
    ASSERT_NO_FATAL_FAILURE(AddMovie("huge.mkv", huge));
    ASSERT_NO_FATAL_FAILURE(AddMovie("good.swf", OneColour(kYellow)));
    game_.Write("dat/Img/white.png", MakePng(640, 480, Solid(kWhite)));
    OpenScreen();
    const int32_t background = Make(kImageClass);
    s_.Do(Call(background, kConfigDirect, {s_.Str("ImageName white.png\nImageAlpha 255"), Int(0)}));
    const int32_t movie = Make(kMovieClass);
    s_.Do(Call(movie, kSetAlpha, {Int(255), Int(0)}));
    const char* names[] = {"vector.swf", "missing.swf", "empty.mp4", "cut.mkv", "huge.mkv"};
    // Each in turn after the picture: the picture leaves as it does for any
    // new one, and nothing comes in its place (the background shows).
    RunFrames(2 * 5 + 2, [&] {
        for (int32_t i = 0; i < 5; ++i) {
            At(2 * i + 1, [&] {
                s_.Do(Call(movie, kSetImage, {s_.Str("red.png")}));
                SendNumber(Call(movie, kSetImage, {s_.Str(names[i])}));
            });
            At(2 * i + 2, [&] {
                SendNumber(Pixel(20, 20));
                SendCentre();
            });
        }
        At(11, [&] { s_.Do(Call(movie, kSetImage, {s_.Str("good.swf")})); });
        At(12, [&] { SendCentre(); });
    });
    const std::vector<uint32_t> sent = PlayFor(3 * 5 + 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sent[3 * i], 0u) << names[i];
        EXPECT_EQ(sent[3 * i + 1], kWhite) << names[i];
        EXPECT_EQ(sent[3 * i + 2], kWhite) << names[i];
    }
    EXPECT_TRUE(Near(kYellow, sent[15], kTolerance));
}

// The run ends cleanly (the fixture checks its exit and sanitizer reports)
// with movie objects deleted at every point of their lives, and one still
// playing with its sound when the run ends.
TEST_F(MovieRun, MovieObjectsGoAtAnyPointOfTheirLives) {
    MovieRecipe withSound = Colours(3);
    withSound.audio = "aac";
    ASSERT_NO_FATAL_FAILURE(AddMovie("sound.mkv", withSound));
    OpenScreen();
    auto remove = [&](int32_t slot) { s_.Delete(ScriptBuilder::Object(slot)); };
    // At once, its loading thread perhaps not running yet.
    remove(Make(kMovieClass));
    // Right after a load: the movie decoding ahead, its sound device open.
    const int32_t loaded = Make(kMovieClass);
    s_.Do(Call(loaded, kSetImage, {s_.Str("sound.mkv")}));
    remove(loaded);
    // One movie replaced by another at once, then both kinds of canvas in use.
    const int32_t replaced = Make(kMovieClass);
    s_.Do(Call(replaced, kSetAlpha, {Int(255), Int(0)}));
    s_.Do(Call(replaced, kSetImage, {s_.Str("sound.mkv")}));
    s_.Do(Call(replaced, kSetImage, {s_.Str("sound.mkv")}));
    s_.Do(Call(replaced, kSetAlpha, {Int(0), Int(30)}));
    const int32_t playing = Make(kMovieClass);
    s_.Do(Call(playing, kSetImage, {s_.Str("sound.mkv")}));
    RunFrames(40, [&] {
        At(10, [&] { remove(replaced); });
        At(40, [&] { s_.Send(s_.Str("end")); });
    });
    RunResult r = Play("opengl");
    EXPECT_EQ(r.sent, (std::vector<std::string>{"end"})) << r.errors;
}

}  // namespace
}  // namespace rv::test
