/*
 * Checks which files the plug-in loader picks up, in what order, and how modules are then looked
 * up. The fixture gets the loader from export 1 of the library and makes a temporary game folder
 * the current directory, so LoadAll sees only what a test puts in PlugIn. Each test fills that
 * folder first, calls LoadAll, then compares the loader's module list with its lookups by index
 * and name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contract/exports.h"
#include "contract/plugin_loader.h"
#include "platform/library.h"
#include "tests/support/game_folder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Loads Hubrel.rvl into the test process, then works in a fresh game folder.
class ManagerTest : public ::testing::Test {
protected:
    // The old directory is stored before any assertion can fail, because TearDown runs even after
    // a failed SetUp.
    void SetUp() override {
        old_ = fs::current_path();
        library_ = platform::LoadLibrary((test::BinDir() + "/Hubrel.rvl").c_str());
        ASSERT_NE(library_, nullptr);
        auto get = reinterpret_cast<GetLoaderExport>(platform::FindExport(library_, 1));
        ASSERT_NE(get, nullptr);
        loader_ = get();
        ASSERT_EQ(loader_, get()) << "the same loader at every request";
        fs::current_path(folder_.Path());
    }
    // Leaves the game folder before folder_, destroyed after this, goes away.
    void TearDown() override {
        fs::current_path(old_);
        platform::FreeLibrary(library_);
    }
    // Separate copies, so each is a library of its own.
    void AddProbe(const std::string& name) {
        folder_.MakeFolder("PlugIn");
        fs::copy_file(std::string(RV_TEST_PLUGIN_DIR) + "/probe_plugin.rvl", folder_.PathOf("PlugIn/" + name));
    }
    // Export 100 returns an address inside the module, so two copies give different results.
    void* Marker(ModuleHandle module) {
        auto service = reinterpret_cast<ServiceExport>(platform::FindExport(module, 100));
        return service ? service() : nullptr;
    }
    std::vector<void*> Modules() {
        ModuleHandle const *begin, *end;
        loader_->ModulesBegin(&begin);
        loader_->ModulesEnd(&end);
        return {begin, end};
    }

    test::GameFolder folder_;
    fs::path old_;
    void* library_ = nullptr;
    PluginLoader* loader_ = nullptr;
};

// Bytes decide the order: 'a' (0x61) beats 'Z' (0x5A), then 'W', 'D', 'C'. junk.rvl would sort
// first, yet abc.RVL has index 0, so skipped entries leave no gap.
TEST_F(ManagerTest, OrdersByDescendingByteOrderAndSkipsNonLibraries) {
    for (const char* name : {"CSV.rvl", "Default.rvl", "Window.rvl", "abc.RVL", "Zed.rvl"}) AddProbe(name);
    folder_.MakeFolder("PlugIn/X.RVL");
    folder_.Write("PlugIn/junk.rvl", "not a library");
    folder_.Write("PlugIn/notes.txt", "ignored");
    ASSERT_TRUE(loader_->LoadAll());

    const char* expected[] = {"abc.RVL", "Zed.rvl", "Window.rvl", "Default.rvl", "CSV.rvl"};
    std::vector<void*> modules = Modules();
    ASSERT_EQ(modules.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(loader_->GetModule(i), modules[std::size_t(i)]);
        EXPECT_EQ(loader_->FindModule(expected[i]), modules[std::size_t(i)]) << expected[i];
    }
    // Lookup by name ignores case, unlike the ordering.
    EXPECT_EQ(loader_->FindModule("WINDOW.RVL"), loader_->GetModule(2));
    EXPECT_EQ(loader_->FindModule("junk.rvl"), nullptr);
    EXPECT_EQ(loader_->GetModule(5), nullptr);
    EXPECT_EQ(loader_->GetModule(-1), nullptr);
    // Every copy is its own library.
    EXPECT_NE(Marker(modules[0]), Marker(modules[1]));
}

TEST_F(ManagerTest, MissingOrEmptyFolderFails) {
    EXPECT_FALSE(loader_->LoadAll());
    folder_.MakeFolder("PlugIn");
    folder_.Write("PlugIn/readme.txt", "x");
    EXPECT_FALSE(loader_->LoadAll());
    EXPECT_TRUE(Modules().empty());
}

}  // namespace
}  // namespace rv
