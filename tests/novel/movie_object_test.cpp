// QNFLASH in this process: what its movies leave behind when they go (the
// threads they started, the canvases they held from the pool of draw
// surfaces).
#include <chrono>
#include <filesystem>
#include <thread>

#include "novel/method_ids.h"
#include "tests/novel/movie/movie_maker.h"
#include "tests/novel/novel_fixture.h"

namespace rv::test {
namespace {

using namespace rv::novel;
using movie::test::MakeMovie;
using movie::test::MovieRecipe;
using movie::test::SecondColour;

constexpr uint32_t kBlack = 0xFF000000u;

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// A thread that was joined may stay listed a moment longer: waits a while
// for the count to come down to `count`.
int ThreadCountComingDownTo(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int now = ThreadCount();
    while (now > count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = ThreadCount();
    }
    return now;
}

class MovieObject : public NovelPixelTest {
protected:
    // Movie colours come back from the codec only near what was painted.
    ::testing::AssertionResult MovieNear(int x, int y, uint32_t expected) {
        return Near(expected, PixelAt(BackBuffer(), x, y), 12);
    }

    void SetUp() override {
        NovelPixelTest::SetUp();
        OpenScreen(320, 240);
        MovieRecipe recipe;
        recipe.audio = "aac";
        const std::vector<uint8_t> movie = MakeMovie(recipe);
        ASSERT_FALSE(movie.empty());
        folder_.Write("dat/SWF/clip.mkv", movie);
    }
};

TEST_P(MovieObject, DeletingTheObjectEndsEveryThreadItsMoviesStarted) {
    Frame();
    const int before = ThreadCount();
    ScriptObject* flash = CreateNovel(kMovieClass);
    Call(*flash, kSetAlpha, {Int(255), Int(0)});
    Call(*flash, kSetImage, {Str("clip.mkv")});
    Frames(3);
    ASSERT_TRUE(MovieNear(160, 120, SecondColour(0)));
    // The loading thread and the movie's decoder at least.
    EXPECT_GE(ThreadCount(), before + 2);
    // A movie replaced while its worker decodes ahead.
    Call(*flash, kSetImage, {Str("clip.mkv")});
    Delete(flash);
    EXPECT_EQ(ThreadCountComingDownTo(before), before);
    // Deleted straight after the load, and at once.
    for (bool load : {true, false}) {
        flash = CreateNovel(kMovieClass);
        if (load) Call(*flash, kSetImage, {Str("clip.mkv")});
        Delete(flash);
        EXPECT_EQ(ThreadCountComingDownTo(before), before) << load;
    }
}

TEST_P(MovieObject, CanvasesAreHandedBackWhenLetGo) {
    // Movies through a pool of 16 draw surfaces, let go in turn in each way
    // (replaced by the next movie, by no picture, with their object), 17
    // times each.
    ScriptObject* flash = CreateNovel(kMovieClass);
    for (int i = 0; i < 3 * 17; ++i) {
        Call(*flash, kSetAlpha, {Int(255), Int(0)});
        Call(*flash, kSetImage, {Str("clip.mkv")});
        Frame();
        ASSERT_TRUE(MovieNear(160, 120, SecondColour(0))) << i;
        switch (i % 3) {
            case 0: break;
            case 1:
                Call(*flash, kSetImage, {Str("NULL")});
                Frame();
                EXPECT_TRUE(PixelNear(160, 120, kBlack)) << i;
                break;
            case 2:
                Delete(flash);
                flash = CreateNovel(kMovieClass);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Software, MovieObject, ::testing::Values(kRenderers[1]), RendererName);

}  // namespace
}  // namespace rv::test
