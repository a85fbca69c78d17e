// Saves that fail while they write, through whole runs: a file-size limit, a
// full file system (a small tmpfs), a folder and a save file without write
// permission, and a folder that does not exist. Each time the run that failed
// goes on, leaves no temporary file behind, and the old save stays readable:
// a later run loads what the first run saved. Both writers: the state file
// and the raw variable block.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/player/probe_game.h"
#include "tests/support/ci.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
namespace op = player::op;
using script::Int;
using script::ScriptBuilder;
using script::Variable;

enum class Fault { FileSizeLimit, FullDisk, FolderNotWritable, FileNotWritable, NoFolder };

struct Writer {
    int16_t save, load;
    const char* name;
};
const Writer kWriters[] = {{op::SaveState, op::LoadVariableBlock, "StateFile"},
                           {op::SaveVariables, op::LoadVariables, "RawBlock"}};

// A number and a 40-element string array, so that a save is about 11 KB (three
// pages of a file system); the raw block covers the whole variable area, as
// the compiler lays it out. `value` > 0: set the number and save it; 0: load it.
// Either way the number is sent last.
ScriptBuilder Script(const Writer& writer, const char* file, int32_t value) {
    ScriptBuilder s;
    Variable n = s.AddInteger(0);
    s.AddArray(player::variable::String, 40);
    Variable out = s.AddString();
    s.SetMinimumVariableOffset(4 * s.ComputeLayout().variableWords);
    if (value > 0) {
        s.Set(ScriptBuilder::Var(n), Int(value));
        s.Statement(writer.save, s.Str(file));
    } else {
        s.Statement(writer.load, s.Str(file));
    }
    s.Set(ScriptBuilder::Var(out), ScriptBuilder::Var(n));
    s.Send(ScriptBuilder::Var(out));
    return s;
}

bool WriteProcFile(const char* path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return bool(out);
}

// Mounts made from here on are this process's (and its children's) alone:
// root takes a mount namespace of its own; another user a user namespace in
// which it is root.
bool PrivateMounts() {
    static const bool ready = [] {
        if (geteuid() == 0) {
            if (unshare(CLONE_NEWNS) != 0) return false;
        } else {
            std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
            if (!WriteProcFile("/proc/self/setgroups", "deny") ||
                !WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
                !WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
                return false;
        }
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ready;
}

// A 16 KiB tmpfs on a folder, unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        mounted_ = PrivateMounts() && mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    return names;
}

using FaultCase = std::tuple<Fault, Writer>;
class SaveFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(SaveFaultTest, TheOldSaveStaysReadable) {
    const auto [fault, writer] = GetParam();
    test::ProbeGame game;
    game.MakeFolder("save");
    std::unique_ptr<SmallDisk> disk;
    if (fault == Fault::FullDisk) {
        disk = std::make_unique<SmallDisk>(game.PathOf("save"));
        if (!disk->Mounted()) {
            if (test::OnCi()) FAIL() << "cannot mount a tmpfs for the full-disk case";
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
    }
    test::RunResult first = game.Play(Script(writer, "save\\slot.sav", 1));
    ASSERT_EQ(first.sent, std::vector<std::string>{"1"}) << first.errors;
    const std::string saved = game.Read("save/slot.sav");
    ASSERT_GT(saved.size(), 8192u);

    test::RunOptions faulty;
    const char* file = "save\\slot.sav";
    switch (fault) {
        case Fault::FileSizeLimit: faulty.fileSizeLimit = 4096; break;
        case Fault::FullDisk: break;  // the first save left one page free
        case Fault::FolderNotWritable:
            fs::permissions(game.PathOf("save"), fs::perms::owner_write, fs::perm_options::remove);
            faulty.filePermissionsApply = true;
            break;
        case Fault::FileNotWritable:
            fs::permissions(game.PathOf("save/slot.sav"), fs::perms::owner_write, fs::perm_options::remove);
            faulty.filePermissionsApply = true;
            break;
        case Fault::NoFolder: file = "none\\slot.sav"; break;
    }
    test::RunResult failed = game.Play(Script(writer, file, 2), faulty);
    fs::permissions(game.PathOf("save"), fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(game.PathOf("save/slot.sav"), fs::perms::owner_write, fs::perm_options::add);
    // The run goes on behind the failed save, which leaves nothing behind.
    EXPECT_EQ(failed.sent, std::vector<std::string>{"2"}) << failed.errors;
    EXPECT_EQ(Listing(game.PathOf("save")), std::vector<std::string>{"slot.sav"});
    EXPECT_FALSE(game.Exists("none"));
    EXPECT_TRUE(game.Read("save/slot.sav") == saved) << "the old save changed";

    test::RunResult loaded = game.Play(Script(writer, "save\\slot.sav", 0));
    EXPECT_EQ(loaded.sent, std::vector<std::string>{"1"}) << loaded.errors;
}

std::string CaseName(const testing::TestParamInfo<FaultCase>& info) {
    static const char* const kFaults[] = {"FileSizeLimit", "FullDisk", "FolderNotWritable", "FileNotWritable",
                                          "NoFolder"};
    return std::string(kFaults[int(std::get<0>(info.param))]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest,
                         testing::Combine(testing::Values(Fault::FileSizeLimit, Fault::FullDisk,
                                                          Fault::FolderNotWritable, Fault::FileNotWritable,
                                                          Fault::NoFolder),
                                          testing::ValuesIn(kWriters)),
                         CaseName);

}  // namespace
}  // namespace rv
