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
#include "tests/tools/tool_process.h"
#include "tools/gremble/pack_file.h"

namespace rv::test {
namespace {

// Reads `name` through the player's resource store mounted in `folder`.
std::string ReadThroughStore(const GameFolder& folder, const std::string& name) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(folder.Path().c_str()) != 0) return "<no folder>";
    std::string text = "<missing>";
    {
        player::ResourceStore store;
        store.MountPacks();
        void* buffer = nullptr;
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
    game.Write("dat/Img/a.png", "picture");
    game.Write("dat/Layout/menu/title.txt", "layout text");
    game.Write("dat/ini/設定.ini", "key=1");
    game.Write("dat/top.csv", "a,b");
    game.Write("dat/.hidden", "left out");
    ToolResult r = RunTool("Gremble", {}, game.Path());
    ASSERT_TRUE(r.EndedWith(0)) << r.err;
    for (const char* pack : {"Img.rvp", "Layout.rvp", "ini.rvp", "dat.rvp"}) EXPECT_TRUE(game.Exists(pack)) << pack;
    EXPECT_FALSE(game.Exists(".hidden.rvp"));
    // Without the loose files, only the packs can answer.
    std::filesystem::remove_all(game.PathOf("dat"));
    EXPECT_EQ(ReadThroughStore(game, "IMG\\A.PNG"), "picture");
    EXPECT_EQ(ReadThroughStore(game, "Layout\\menu\\title.txt"), "layout text");
    EXPECT_EQ(ReadThroughStore(game, platform::Utf8ToCp932("ini\\設定.ini")), "key=1");
    EXPECT_EQ(ReadThroughStore(game, "top.csv"), "a,b");
}

TEST(GrembleTest, LaysDataOutAlignedInDirectoryOrder) {
    GameFolder game;
    game.Write("dat/Wav/b.wav", "12345");
    game.Write("dat/Wav/A.wav", "1");
    game.Write("dat/Wav/c.wav", "");
    ASSERT_TRUE(RunTool("Gremble", {}, game.Path()).EndedWith(0));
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
    EXPECT_EQ(entries[0].offset, 40u + 3 * 40);
    EXPECT_EQ(entries[1].offset, entries[0].offset + 4);
    EXPECT_EQ(entries[2].offset, entries[1].offset + 8);
    EXPECT_EQ(size, entries[2].offset);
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
        ToolResult r = RunTool("Gremble", {}, game.Path());
        if (!c.refusal) {
            EXPECT_TRUE(r.EndedWith(0)) << r.err;
            continue;
        }
        EXPECT_TRUE(r.EndedWith(1)) << r.err;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_FALSE(game.Exists("Img.rvp"));
        EXPECT_FALSE(game.Exists("ini.rvp"));  // nothing is written when any name is refused
    }
    GameFolder game;
    game.Write("dat/" + std::string(fits).replace(3, 1, "/"), "fits");
    ASSERT_TRUE(RunTool("Gremble", {}, game.Path()).EndedWith(0));
    EXPECT_EQ(ReadThroughStore(game, fits), "fits");
}

TEST(GrembleTest, ListsAndExtractsAPackWrittenFromTheFormat) {
    GameFolder game;
    const std::string japanese = platform::Utf8ToCp932("Img\\表紙.png");  // 表 has a 0x5C trail byte
    game.Write("data.rvp", PackBuilder().Add("readme.txt", "hello").Add(japanese, "cover").Add("ini\\a.ini", "k=v")
                               .Add("README.TXT", "shadowed").Build());
    ToolResult list = RunTool("Gremble", {"list", "data.rvp"}, game.Path());
    ASSERT_TRUE(list.EndedWith(0)) << list.err;
    EXPECT_NE(list.out.find("readme.txt"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Img\\表紙.png"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("(4 entries"), std::string::npos) << list.out;
    ToolResult extract = RunTool("Gremble", {"extract", "data.rvp", "-C", "out"}, game.Path());
    ASSERT_TRUE(extract.EndedWith(0)) << extract.err;
    EXPECT_EQ(game.Read("out/readme.txt"), "hello");
    EXPECT_EQ(game.Read("out/Img/表紙.png"), "cover");
    EXPECT_EQ(game.Read("out/ini/a.ini"), "k=v");
    EXPECT_NE(extract.err.find("only its first entry is read by the game"), std::string::npos) << extract.err;
    ToolResult one = RunTool("Gremble", {"extract", "data.rvp", "-C", "one", "INI\\A.INI"}, game.Path());
    ASSERT_TRUE(one.EndedWith(0)) << one.err;
    EXPECT_EQ(game.Read("one/ini/a.ini"), "k=v");
    EXPECT_FALSE(game.Exists("one/readme.txt"));
}

TEST(GrembleTest, ExtractionStaysInsideItsFolder) {
    GameFolder game;
    game.Write("evil.rvp", PackBuilder().Add("..\\escape.txt", "x").Add("\\root.txt", "x").Add("a\\..\\..\\b.txt", "x")
                               .Add("good.txt", "fine").Build());
    ToolResult r = RunTool("Gremble", {"extract", "evil.rvp", "-C", "out"}, game.Path());
    EXPECT_TRUE(r.EndedWith(1)) << r.err;
    EXPECT_EQ(game.Read("out/good.txt"), "fine");
    EXPECT_FALSE(game.Exists("escape.txt"));
    EXPECT_FALSE(game.Exists("b.txt"));
    EXPECT_FALSE(game.Exists("out/root.txt"));
    EXPECT_NE(r.err.find("\"..\\escape.txt\": refused"), std::string::npos) << r.err;
}

TEST(GrembleTest, DamagedPacks) {
    GameFolder game;
    std::vector<uint8_t> pack = PackBuilder().Add("a.txt", "data").Build();
    PackBuilder::Put(pack, 36, 1000);  // more entries than the file holds
    game.Write("count.rvp", pack);
    std::vector<uint8_t> outside = PackBuilder().Add("b.txt", "data").Build();
    PackBuilder::Put(outside, 40 + 36, 1 << 20);  // data past the end
    game.Write("outside.rvp", outside);
    game.Write("short.rvp", std::string(20, '\0'));

    ToolResult count = RunTool("Gremble", {"list", "count.rvp"}, game.Path());
    EXPECT_TRUE(count.EndedWith(1)) << count.err;
    EXPECT_NE(count.out.find("a.txt"), std::string::npos) << count.out;
    EXPECT_NE(count.err.find("the directory claims 1000 entries; the file holds 1"), std::string::npos) << count.err;
    ToolResult beyond = RunTool("Gremble", {"extract", "outside.rvp", "-C", "out"}, game.Path());
    EXPECT_TRUE(beyond.EndedWith(1)) << beyond.err;
    EXPECT_NE(beyond.err.find("its data lies past the end of the file"), std::string::npos) << beyond.err;
    EXPECT_FALSE(game.Exists("out/b.txt"));
    ToolResult tooShort = RunTool("Gremble", {"list", "short.rvp"}, game.Path());
    EXPECT_TRUE(tooShort.EndedWith(1)) << tooShort.err;
    EXPECT_NE(tooShort.err.find("shorter than the 40-byte header"), std::string::npos) << tooShort.err;
}

TEST(GrembleTest, PacksNamedFilesAndFolders) {
    GameFolder game;
    game.Write("dat/Img/a.png", "A");
    game.Write("dat/Img/sub/b.png", "B");
    game.Write("extra.txt", "E");
    ToolResult r = RunTool("Gremble", {"pack", "all.rvp", "-C", "dat", "Img", "../extra.txt"}, game.Path());
    EXPECT_TRUE(r.EndedWith(1)) << r.err;  // a name may not climb out of its base
    EXPECT_FALSE(game.Exists("all.rvp"));
    r = RunTool("Gremble", {"pack", "all.rvp", "-C", "dat", "Img"}, game.Path());
    ASSERT_TRUE(r.EndedWith(0)) << r.err;
    EXPECT_EQ(ReadThroughStore(game, "Img\\sub\\b.png"), "B");
    EXPECT_TRUE(RunTool("Gremble", {"frobnicate"}, game.Path()).EndedWith(2));
}

}  // namespace
}  // namespace rv::test
