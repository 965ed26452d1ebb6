// The sweep of temporaries at start: only while no other run holds the
// directory, only regular files of the patterns.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/io/leftovers.h"
#include "support/headless_backend.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

class Leftovers : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fresh_run();
    }
    void TearDown() override {
        fresh_run();   // this run's hold goes with its run time
        TempDirTest::TearDown();
    }
    static void fresh_run() { rt::runtime().install(std::make_unique<rt::HeadlessBackend>()); }
    static bool here(const char* name) {
        struct stat st;
        return lstat(name, &st) == 0;
    }
    const std::vector<std::string> patterns{"*.SUB.$$$", "NEW_STRU.DBF"};
};

TEST_F(Leftovers, AloneTheRunDeletesOnlyRegularFilesOfThePatterns) {
    put("FOO.SUB.$$$", "half a save");
    put("autoexec.sub.$$$", "another");
    put("new_stru.dbf", "a structure table");
    put("FOO.SUB", "the user's criterion");
    put("NOTES.$$$", "not one of ours");
    ASSERT_EQ(mkdir("DIR.SUB.$$$", 0755), 0);
    ASSERT_EQ(symlink("FOO.SUB", "LINK.SUB.$$$"), 0);
    std::vector<std::string> gone = rt::sweep_leftovers(patterns);
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (std::vector<std::string>{"FOO.SUB.$$$", "autoexec.sub.$$$", "new_stru.dbf"}));
    for (const char* kept : {"FOO.SUB", "NOTES.$$$", "DIR.SUB.$$$", "LINK.SUB.$$$"}) EXPECT_TRUE(here(kept)) << kept;
}

// Another run that holds the directory (a child process, at work) keeps
// every file; once it has ended, the next run sweeps them.
TEST_F(Leftovers, WhileAnotherRunHoldsTheDirectoryNothingGoes) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fresh_run();
        rt::sweep_leftovers({});
        put("FOO.SUB.$$$", "the child's save at work");
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    fresh_run();
    EXPECT_TRUE(rt::sweep_leftovers(patterns).empty());
    EXPECT_TRUE(here("FOO.SUB.$$$"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    fresh_run();
    EXPECT_EQ(rt::sweep_leftovers(patterns), std::vector<std::string>{"FOO.SUB.$$$"});
}

// A run that swept goes on holding the directory, shared: a second run
// does not sweep, and the first is still at work beside it.
TEST_F(Leftovers, TheRunHoldsTheDirectorySharedAfterItsSweep) {
    rt::sweep_leftovers(patterns);
    const int probe = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(probe, 0);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "held by the run";
    EXPECT_EQ(flock(probe, LOCK_SH | LOCK_NB), 0) << "shared with others";
    close(probe);
    fresh_run();
    const int after = open(".", O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(flock(after, LOCK_EX | LOCK_NB), 0) << "released with the run time";
    close(after);
}

// The hold follows the current directory: the one left is free again.
TEST_F(Leftovers, TheHoldMovesWithTheCurrentDirectory) {
    rt::sweep_leftovers(patterns);
    ASSERT_EQ(mkdir("other", 0755), 0);
    put("other/FOO.SUB.$$$", "left in the other directory");
    ASSERT_EQ(chdir("other"), 0);
    EXPECT_EQ(rt::sweep_leftovers(patterns), std::vector<std::string>{"FOO.SUB.$$$"});
    const int first = open("..", O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(flock(first, LOCK_EX | LOCK_NB), 0) << "the first directory is free";
    close(first);
    ASSERT_EQ(chdir(".."), 0);
}

}  // namespace
}  // namespace plavik::test
