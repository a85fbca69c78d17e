/*
 * Checks how the resource store finds and reads data by name, with real files in a temporary game
 * folder that is the working folder during each test. A name is looked up in the mounted packs
 * first and then under dat, ignoring case and taking backslashes as separators. Tests with packs
 * write them before they call MountPacks; those with dat files alone read without mounting. Most
 * reads go through the fixture's one buffer, which the store allocates or reuses and TearDown
 * frees, so data from one read lasts only until the next.
 */
#include "player/resource_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/heap.h"
#include "tests/support/game_folder.h"
#include "tests/support/pack_builder.h"

namespace rv::player {
namespace {

using test::PackBuilder;

// Each case works in a fresh game folder made the working folder.
class ResourceStoreTest : public ::testing::Test {
protected:
    // The store is given no path, so it finds packs and dat through the working folder. TearDown
    // switches back before the fixture's members, and with them the game folder, are destroyed.
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        platform::HeapFree(buffer_);
    }
    // Copies the text out before the next read can reuse the buffer. "<null>" keeps a failed read
    // apart from empty data. The search for the closing zero stops at the buffer's size, because
    // data from a pack can fill its buffer with no zero behind it.
    std::string Read(const char* name) {
        void* data = store_.ReadResource(name, &buffer_);
        if (!data) return "<null>";
        return std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), platform::HeapSize(data)));
    }

    test::GameFolder folder_;
    std::filesystem::path old_;
    ResourceStore store_;
    void* buffer_ = nullptr;
};

TEST_F(ResourceStoreTest, PacksComeBeforeDatAndTheFirstPackByNameWins) {
    // Both entries of this pack have the same name once case is ignored, and the first one wins.
    folder_.Write("a.rvp", PackBuilder().Add("Img\\A.PNG", "from a").Add("img\\a.png", "shadowed").Build());
    folder_.Write("b.RVP", PackBuilder().Add("IMG\\a.png", "from b").Add("only.txt", "only b").Build());
    folder_.Write("dat/img/a.png", "from dat");
    folder_.Write("dat/plain.txt", "plain");
    store_.MountPacks();
    EXPECT_EQ(Read("img\\a.png"), "from a");
    EXPECT_EQ(Read("IMG\\A.PNG"), "from a");
    EXPECT_EQ(Read("only.txt"), "only b");
    EXPECT_EQ(Read("PLAIN.TXT"), "plain");
    EXPECT_EQ(Read("missing"), "<null>");
    // 6 is the length of "from a"; the shadowed entry and the dat file both have 8 bytes, so the
    // size comes from the same entry as the data.
    EXPECT_EQ(store_.GetResourceSize("img\\a.png"), 6u);
    EXPECT_EQ(store_.GetResourceSize("plain.txt"), 5u);
    EXPECT_EQ(store_.GetResourceSize("missing"), 0u);
}

// Data files reached through links: inside the game folder they are read, a
// link that leads out of it (a file or the whole dat folder) finds nothing.
TEST_F(ResourceStoreTest, LinksOutOfTheGameFolderFindNothing) {
    test::GameFolder outside;
    outside.Write("secret.txt", "secret");
    outside.Write("dat/inner.txt", "inner");
    folder_.Write("dat/real.txt", "real");
    // This link's target is relative to dat, where the link lies, so it stays inside the game
    // folder; the next one holds a path into the other folder.
    folder_.Link("real.txt", "dat/inside.txt");
    folder_.Link(outside.PathOf("secret.txt"), "dat/secret.txt");
    store_.MountPacks();
    EXPECT_EQ(Read("inside.txt"), "real");
    EXPECT_EQ(Read("secret.txt"), "<null>");
    EXPECT_EQ(store_.GetResourceSize("secret.txt"), 0u);
    // Removes the links themselves and not what they point to, which makes room for a dat that is
    // itself a link.
    std::filesystem::remove_all(folder_.PathOf("dat"));
    folder_.Link(outside.PathOf("dat"), "dat");
    EXPECT_EQ(Read("inner.txt"), "<null>");
}

// The sized read gives the data's own length from the same lookup, for packs
// and dat files, and 0 with no data for what it cannot read.
TEST_F(ResourceStoreTest, SizedReadGivesTheLengthOfWhatItRead) {
    std::string big(3000, 'b');
    // "cut" is added last so that shortening the pack harms it alone: 2990 of its 3000 bytes
    // remain. The entry is still listed, but the read gives nothing rather than a part.
    std::vector<uint8_t> pack = PackBuilder().Add("in.pack", "twelve bytes").Add("cut", big).Build();
    pack.resize(pack.size() - 10);  // the last entry now runs past the end
    folder_.Write("a.rvp", pack);
    folder_.Write("dat/Img/x.png", big);
    store_.MountPacks();
    struct Case {
        const char* name;
        uint32_t size;
    } cases[] = {{"in.pack", 12}, {"img\\X.PNG", 3000}, {"cut", 0}, {"missing", 0}, {"..\\..\\x", 0}};
    for (const Case& c : cases) {
        // A start value that no case expects, so a size of 0 shows that the call sets it on
        // failure too.
        uint32_t size = 77;
        void* data = store_.ReadResourceSized(c.name, &buffer_, &size);
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(data != nullptr, c.size != 0) << c.name;
        if (data) {
            EXPECT_GE(platform::HeapSize(data), size) << c.name;
        }
    }
}

// Buffers start at 1024 bytes and double until the data fits. A dat file also needs room for a
// zero behind it: 1023 bytes fit into 1024, but 1024 bytes take 2048. Pack data needs no such
// room, so 1024 bytes from a pack fill a 1024 buffer exactly, and looking at the byte behind them
// would leave the buffer.
TEST_F(ResourceStoreTest, BufferSizesAreFixedPowersOfTwo) {
    struct Case {
        std::size_t bytes;
        bool inPack;
        std::size_t buffer;
        bool zeroBehind;
    } cases[] = {
        {3, false, 1024, true},    {5000, false, 8192, true}, {1020, false, 1024, true},
        {1023, false, 1024, true}, {1024, false, 2048, true}, {1024, true, 1024, false},
        {100, true, 1024, true},
    };
    // Each case's name is one x longer than the last, so the reading loop has to start again from
    // the same "x" to meet the same files.
    std::string name = "x";
    for (const Case& c : cases) {
        name += "x";
        std::string data(c.bytes, 'd');
        if (c.inPack) {
            folder_.Write(name + ".rvp", PackBuilder().Add(name, data).Build());
        } else {
            folder_.Write("dat/" + name, data);
        }
    }
    store_.MountPacks();
    name = "x";
    for (const Case& c : cases) {
        name += "x";
        // A null buffer for each case, so the size measured is the one the store chose and not
        // that of an earlier, larger buffer.
        void* fresh = nullptr;
        auto* data = static_cast<uint8_t*>(store_.ReadResource(name.c_str(), &fresh));
        ASSERT_NE(data, nullptr) << c.bytes;
        EXPECT_EQ(platform::HeapSize(data), c.buffer) << c.bytes;
        EXPECT_EQ(data[c.bytes - 1], 'd');
        if (c.zeroBehind) {
            EXPECT_EQ(data[c.bytes], 0) << c.bytes;
        }
        platform::HeapFree(fresh);
    }
}

TEST_F(ResourceStoreTest, CallerBufferIsReusedClearedAndKeptOnMisses) {
    folder_.Write("dat/small", std::string(100, 's'));
    buffer_ = platform::HeapAlloc(4096);
    // Filled with a value other than zero, so the zeros found later, right behind the 100 bytes
    // and at the very end, must come from the read.
    std::memset(buffer_, 0xEE, 4096);
    void* before = buffer_;
    EXPECT_EQ(store_.ReadResource("missing", &buffer_), nullptr);
    EXPECT_EQ(buffer_, before);
    ASSERT_EQ(store_.ReadResource("small", &buffer_), before);
    EXPECT_EQ(platform::HeapSize(buffer_), 4096u);
    auto* bytes = static_cast<uint8_t*>(buffer_);
    EXPECT_EQ(bytes[99], 's');
    EXPECT_EQ(bytes[100], 0);
    EXPECT_EQ(bytes[4095], 0);
}

// The store keeps this buffer itself, so a pointer from one shared read shows the next one's data:
// `first` held "1111" and now reads "22", with nothing left of the longer text.
TEST_F(ResourceStoreTest, SharedBufferIsReused) {
    folder_.Write("dat/one", "1111");
    folder_.Write("dat/two", "22");
    void* first = store_.ReadResourceShared("one");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store_.ReadResourceShared("two"), first);
    EXPECT_STREQ(static_cast<const char*>(first), "22");
}

TEST_F(ResourceStoreTest, DamagedPacksNeverReadOutsideTheFile) {
    std::vector<uint8_t> countTooLarge = PackBuilder().Add("good", "data").Build();
    // As these offsets use it, a pack has a 40-byte header with the entry count at 36, then
    // entries of 40 bytes with the data's offset at 32 and its size at 36. A count far beyond the
    // file must not keep the real entry from being found.
    PackBuilder::Put(countTooLarge, 36, 0xFFFFFFFFu);
    folder_.Write("a.rvp", countTooLarge);
    std::vector<uint8_t> pastEnd = PackBuilder().Add("past", "data").Add("huge", "data").Build();
    PackBuilder::Put(pastEnd, 40 + 32, 0x7FFFFFF0u);           // offset past the end
    PackBuilder::Put(pastEnd, 80 + 36, 0xFFFFFFF0u);           // size past the end
    folder_.Write("b.rvp", pastEnd);
    folder_.Write("c.rvp", std::string(20, '\0'));  // header cut short
    folder_.Write("dat/past", "dat copy");
    store_.MountPacks();
    EXPECT_EQ(Read("good"), "data");
    // Found in the pack, but the read fails; the dat copy stays hidden.
    EXPECT_EQ(Read("past"), "<null>");
    EXPECT_EQ(Read("huge"), "<null>");
    // A name in none of the packs makes the lookup go through all the damaged ones, including the
    // huge count, and still end.
    EXPECT_EQ(Read("anything"), "<null>");
}

// Names are taken relative to dat, so one step up is the game folder itself and two steps leave
// it. An absolute path is refused as well.
TEST_F(ResourceStoreTest, NamesOutsideTheGameFolderAreNotRead) {
    folder_.Write("secret", "s");
    EXPECT_EQ(Read("..\\secret"), "s");  // dat\..\secret is still inside
    EXPECT_EQ(Read("..\\..\\secret"), "<null>");
    EXPECT_EQ(Read("/etc/passwd"), "<null>");
    EXPECT_EQ(store_.GetResourceSize("..\\..\\secret"), 0u);
}

}  // namespace
}  // namespace rv::player
