// Gremble: packs it writes are read by the resource store; packs written from
// the format alone are listed and extracted; names that do not fit are
// refused, never cut; extraction never writes outside its folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/text.h"
#include "player/resource_store.h"
#include "tests/support/game_folder.h"
#include "tests/support/pack_builder.h"
#include "tests/tools/compiled_game.h"
#include "tools/gremble/pack_file.h"

namespace rv::test {
namespace {

// Reads `name` through the player's resource store mounted in `folder`.
std::string ReadThroughStore(const GameFolder& folder, const std::string& name) {
    // The store mounts packs from the working directory, which belongs to the whole process. It is
    // saved here and restored below so that later tests and relative paths are not affected.
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.Path().c_str()) != 0) return "<no folder>";
    std::string text = "<missing>";
    {
        player::ResourceStore store;
        store.MountPacks();
        void* buffer = nullptr;
        // The store hands over a heap buffer that the caller frees through platform::HeapFree. The
        // length comes from GetResourceSize, so zero bytes inside the data survive.
        if (store.ReadResource(name.c_str(), &buffer)) {
            text.assign(static_cast<const char*>(buffer), store.GetResourceSize(name.c_str()));
            platform::HeapFree(buffer);
        }
    }
    if (chdir(previous) != 0) return "<lost>";
    return text;
}

TEST(GrembleTest, PacksTheDataFolderForTheStore) {
    GameFolder game;
    // Img, Layout and ini each get a pack of their own name, and a file lying in dat itself goes
    // to dat.rvp. Entry names keep the folder, as in Img\a.png, but not dat.
    game.Write("dat/Img/a.png", "picture");
    game.Write("dat/Layout/menu/title.txt", "layout text");
    game.Write("dat/ini/設定.ini", "key=1");
    game.Write("dat/top.csv", "a,b");
    game.Write("dat/.hidden", "left out");
    RunTool(game, "Gremble", {}, 0);
    for (const char* pack : {"Img.rvp", "Layout.rvp", "ini.rvp", "dat.rvp"}) EXPECT_TRUE(game.Exists(pack)) << pack;
    EXPECT_FALSE(game.Exists(".hidden.rvp"));
    // Without the loose files, only the packs can answer.
    std::filesystem::remove_all(game.PathOf("dat"));
    // The lookup ignores letter case: the file was packed as Img\a.png.
    EXPECT_EQ(ReadThroughStore(game, "IMG\\A.PNG"), "picture");
    EXPECT_EQ(ReadThroughStore(game, "Layout\\menu\\title.txt"), "layout text");
    EXPECT_EQ(ReadThroughStore(game, platform::Utf8ToCp932("ini\\設定.ini")), "key=1");
    EXPECT_EQ(ReadThroughStore(game, "top.csv"), "a,b");
}

TEST(GrembleTest, LaysDataOutAlignedInDirectoryOrder) {
    GameFolder game;
    // The files are written out of order and with sizes 5, 1 and 0, so both the sorting and the
    // padding show.
    game.Write("dat/Wav/b.wav", "12345");
    game.Write("dat/Wav/A.wav", "1");
    game.Write("dat/Wav/c.wav", "");
    RunTool(game, "Gremble", {}, 0);
    std::vector<gremble::PackEntry> entries;
    uint64_t size = 0;
    std::vector<std::string> problems;
    std::string error;
    ASSERT_TRUE(gremble::ReadPack(game.PathOf("Wav.rvp"), &entries, &size, &problems, &error)) << error;
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Wav\\A.wav");
    EXPECT_EQ(entries[1].name, "Wav\\b.wav");
    EXPECT_EQ(entries[2].name, "Wav\\c.wav");
    // The 40-byte header and three 40-byte entries put the first data at 160. One byte is padded
    // to 4, giving 164; five bytes are padded to 8, giving 172. The empty file adds nothing, so
    // its offset is also the file size.
    EXPECT_EQ(entries[0].offset, 40u + 3 * 40);
    EXPECT_EQ(entries[1].offset, entries[0].offset + 4);
    EXPECT_EQ(entries[2].offset, entries[1].offset + 8);
    EXPECT_EQ(size, entries[2].offset);
    // The entry count sits at byte 36; the 36 bytes before it must be zero.
    EXPECT_EQ(game.Read("Wav.rvp").substr(0, 36), std::string(36, '\0'));
}

TEST(GrembleTest, RefusesNamesThatDoNotFit) {
    const std::string fits = "Img\\" + std::string(23, 'x') + ".png";  // 31 bytes
    ASSERT_EQ(fits.size(), 31u);
    struct Case {
        std::vector<std::string> files;
        const char* refusal;  // null: the names fit
    };
    const Case cases[] = {
        {{"dat/Img/" + std::string(24, 'x') + ".png"}, "is 32 bytes in CP932; a pack holds names of at most 31"},
        // 29 bytes in CP932 (34 in UTF-8): lengths count the stored bytes.
        {{"dat/Img/" + std::string(11, 'x') + "あいうえお.png"}, nullptr},
        {{"dat/Img/a.png", "dat/Img/A.png"}, "differs from \"Img\\A.png\" only in letter case"},
        {{"dat/Img/©.png"}, "cannot be written in CP932"},
    };
    for (const Case& c : cases) {
        GameFolder game;
        game.Write("dat/ini/keep.txt", "x");
        for (const std::string& f : c.files) game.Write(f, "data");
        RunResult r = RunTool(game, "Gremble", {}, c.refusal ? 1 : 0);
        if (!c.refusal) continue;
        EXPECT_NE(r.errors.find(c.refusal), std::string::npos) << r.errors;
        EXPECT_FALSE(game.Exists("Img.rvp"));
        EXPECT_FALSE(game.Exists("ini.rvp"));  // nothing is written when any name is refused
    }
    GameFolder game;
    // Index 3 is the backslash after Img; turning it into a slash makes a path on disk, and the
    // name in the pack is the 31-byte one again.
    game.Write("dat/" + std::string(fits).replace(3, 1, "/"), "fits");
    RunTool(game, "Gremble", {}, 0);
    EXPECT_EQ(ReadThroughStore(game, fits), "fits");
}

TEST(GrembleTest, ListsAndExtractsAPackWrittenFromTheFormat) {
    GameFolder game;
    // Splitting at each 0x5C byte would tear this name apart, so the extracted path checked below
    // shows that names are split by character.
    const std::string japanese = platform::Utf8ToCp932("Img\\表紙.png");  // 表 has a 0x5C trail byte
    // The last entry repeats the first in another letter case. Listing counts all four, but
    // extraction keeps the first, so readme.txt reads hello and not shadowed.
    game.Write("data.rvp", PackBuilder().Add("readme.txt", "hello").Add(japanese, "cover").Add("ini\\a.ini", "k=v")
                               .Add("README.TXT", "shadowed").Build());
    RunResult list = RunTool(game, "Gremble", {"list", "data.rvp"}, 0);
    EXPECT_NE(list.output.find("readme.txt"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Img\\表紙.png"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("(4 entries"), std::string::npos) << list.output;
    RunResult extract = RunTool(game, "Gremble", {"extract", "data.rvp", "-C", "out"}, 0);
    EXPECT_EQ(game.Read("out/readme.txt"), "hello");
    EXPECT_EQ(game.Read("out/Img/表紙.png"), "cover");
    EXPECT_EQ(game.Read("out/ini/a.ini"), "k=v");
    EXPECT_NE(extract.errors.find("only its first entry is read by the game"), std::string::npos) << extract.errors;
    // The filter ignores case, while the file written keeps the spelling stored in the pack.
    RunResult one = RunTool(game, "Gremble", {"extract", "data.rvp", "-C", "one", "INI\\A.INI"}, 0);
    EXPECT_EQ(game.Read("one/ini/a.ini"), "k=v");
    EXPECT_FALSE(game.Exists("one/readme.txt"));
}

TEST(GrembleTest, ExtractionStaysInsideItsFolder) {
    GameFolder game;
    // Three ways out: a leading parent step, a path from the root, and one that climbs only after
    // going down. From out, a\..\..\b.txt would land beside out.
    game.Write("evil.rvp", PackBuilder().Add("..\\escape.txt", "x").Add("\\root.txt", "x").Add("a\\..\\..\\b.txt", "x")
                               .Add("good.txt", "fine").Build());
    // Refused entries make the exit code 1 but do not stop good.txt from being extracted.
    RunResult r = RunTool(game, "Gremble", {"extract", "evil.rvp", "-C", "out"}, 1);
    EXPECT_EQ(game.Read("out/good.txt"), "fine");
    EXPECT_FALSE(game.Exists("escape.txt"));
    EXPECT_FALSE(game.Exists("b.txt"));
    EXPECT_FALSE(game.Exists("out/root.txt"));
    EXPECT_NE(r.errors.find("\"..\\escape.txt\": refused"), std::string::npos) << r.errors;
}

TEST(GrembleTest, DamagedPacks) {
    GameFolder game;
    std::vector<uint8_t> pack = PackBuilder().Add("a.txt", "data").Build();
    PackBuilder::Put(pack, 36, 1000);  // more entries than the file holds
    game.Write("count.rvp", pack);
    std::vector<uint8_t> outside = PackBuilder().Add("b.txt", "data").Build();
    // The last word of the first directory entry, which starts right after the 40-byte header.
    PackBuilder::Put(outside, 40 + 36, 1 << 20);  // data past the end
    game.Write("outside.rvp", outside);
    game.Write("short.rvp", std::string(20, '\0'));

    // A wrong count is an error, yet the entry that is really there is still listed.
    RunResult count = RunTool(game, "Gremble", {"list", "count.rvp"}, 1);
    EXPECT_NE(count.output.find("a.txt"), std::string::npos) << count.output;
    EXPECT_NE(count.errors.find("the directory claims 1000 entries; the file holds 1"), std::string::npos) << count.errors;
    RunResult beyond = RunTool(game, "Gremble", {"extract", "outside.rvp", "-C", "out"}, 1);
    EXPECT_NE(beyond.errors.find("its data lies past the end of the file"), std::string::npos) << beyond.errors;
    EXPECT_FALSE(game.Exists("out/b.txt"));
    RunResult tooShort = RunTool(game, "Gremble", {"list", "short.rvp"}, 1);
    EXPECT_NE(tooShort.errors.find("shorter than the 40-byte header"), std::string::npos) << tooShort.errors;
}

TEST(GrembleTest, PacksNamedFilesAndFolders) {
    GameFolder game;
    game.Write("dat/Img/a.png", "A");
    game.Write("dat/Img/sub/b.png", "B");
    game.Write("extra.txt", "E");
    // extra.txt exists, so the failure comes from the name and not from a missing file, and Img is
    // not packed without it.
    RunTool(game, "Gremble", {"pack", "all.rvp", "-C", "dat", "Img", "../extra.txt"}, 1);  // names may not climb out
    EXPECT_FALSE(game.Exists("all.rvp"));
    RunTool(game, "Gremble", {"pack", "all.rvp", "-C", "dat", "Img"}, 0);
    EXPECT_EQ(ReadThroughStore(game, "Img\\sub\\b.png"), "B");
    // An unknown command exits with 2, apart from the 1 of refused input.
    RunTool(game, "Gremble", {"frobnicate"}, 2);
}

}  // namespace
}  // namespace rv::test
