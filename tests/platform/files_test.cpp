/*
 * Exercises the file and process helpers on real files in a temporary folder: replacing a file on
 * commit, keeping it after a failed write, listing a folder and starting programs.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/process.h"

namespace rv::platform {
namespace {

namespace fs = std::filesystem;

// The process id in the folder name keeps test processes running side by side apart.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("rv-files-" + std::to_string(getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path root_;
};

TEST_F(FilesTest, ReplacingWriterReplacesOnlyOnCommit) {
    std::string target = (root_ / "save.dat").string();
    // The stream is a temporary and closes at the end of the statement, so the old content is on
    // file before the writer starts.
    std::ofstream(target) << "old";
    {
        ReplacingFileWriter w(target);
        w.Write("new!", 4);
        // Dropped without commit: the old file stays, no temporary is left.
    }
    EXPECT_EQ(Read(target), "old");
    // One entry means that only save.dat is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
    ReplacingFileWriter w(target);
    w.Write("new!", 4);
    EXPECT_TRUE(w.Commit());
    // The writer still exists here, so the replacement is the work of Commit and not of the
    // destructor.
    EXPECT_EQ(Read(target), "new!");
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFile) {
    std::string target = (root_ / "save.dat").string();
    std::ofstream(target) << "old";
    // The size limit applies to a whole process, so a child takes it and the test process stays
    // unaffected.
    pid_t pid = fork();
    if (pid == 0) {
        // A file-size limit makes the write fail halfway.
        signal(SIGXFSZ, SIG_IGN);
        // Writing 1000 bytes against a limit of 100 raises SIGXFSZ, which would end the child by
        // default; with the signal ignored the write returns an error instead.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        ReplacingFileWriter w(target);
        std::string big(1000, 'z');
        w.Write(big.data(), big.size());
        // Exit code 0 stands for a refused commit. _exit runs no destructors, so the single folder
        // entry checked below shows that the temporary was gone by then.
        _exit(w.Commit() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "commit must report the failure";
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, ListsSortedAndReportsFolders) {
    fs::create_directories(root_ / "b.RVL");
    std::ofstream(root_ / "a.rvl") << "";
    std::ofstream(root_ / "C.rvl") << "";
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root_.string(), &entries));
    ASSERT_EQ(entries.size(), 3u);
    // Names sort by byte value, capitals before small letters, and folders are not grouped apart.
    EXPECT_EQ(entries[0].name, "C.rvl");
    EXPECT_EQ(entries[1].name, "a.rvl");
    EXPECT_EQ(entries[2].name, "b.RVL");
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_FALSE(ListFolder((root_ / "missing").string(), &entries));
}

TEST_F(FilesTest, ProgramsRunWithoutAShell) {
    // Through a shell this argument would create the file.
    std::string hostile = "x; touch " + (root_ / "injected").string();
    EXPECT_EQ(RunAndWait("/bin/echo", {hostile}), 0);
    EXPECT_FALSE(fs::exists(root_ / "injected"));
    // A program that cannot be started gives -1, distinct from the 0 of a successful run.
    EXPECT_EQ(RunAndWait((root_ / "no-such-tool").string()), -1);
}

}  // namespace
}  // namespace rv::platform
