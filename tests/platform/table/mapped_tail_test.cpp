// Appending through the mapped tail while the next window is grown and
// mapped beside it: every byte lands where it was appended, the file never
// holds more zero room than the tail can leave, a full disk is a failed
// write and never a fault, and a forked child's copy lets go of the
// parent's thread.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/table/mapped_tail.h"
#include "support/crash_points.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

using rt::MappedTail;

class Tail : public plavik::test::TempDirTest {
protected:
    static uint64_t size_of(int fd) {
        struct stat st;
        return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    }
    // The bytes of append k: its length and a pattern that tells it apart.
    static std::string piece(size_t k, size_t len) {
        std::string s(len, char('a' + k % 26));
        s.front() = char('0' + k % 10);
        return s;
    }
};

TEST_F(Tail, AppendsOverManyWindowsLandWhereTheyWereAppended) {
    struct Case {
        const char* name;
        std::vector<size_t> lengths;   // taken in turn
        size_t total;
        bool through_windows;   // else most go by pwrite: too long for a window from their page
    };
    const Case cases[] = {
        {"records", {349}, 5 * MappedTail::WINDOW, true},
        {"memo blocks", {512, 1024, 512}, 5 * MappedTail::WINDOW, true},
        {"texts longer than the windows overlap", {40000, 349, 70000}, 6 * MappedTail::WINDOW, true},
        {"a window's length less one, between records", {349, MappedTail::WINDOW - 1}, 4 * MappedTail::WINDOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = open("tail.dat", O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "HEAD", 4), 4);
        std::string expect = "HEAD";
        uint64_t most_room = 0;
        {
            MappedTail t(fd);
            for (size_t k = 0; expect.size() < c.total; ++k) {
                const std::string p = piece(k, c.lengths[k % c.lengths.size()]);
                ASSERT_TRUE(t.write(expect.size(), p.data(), p.size(), true)) << "append " << k;
                expect += p;
                // The header page is stored through as well, as after every append.
                ASSERT_TRUE(t.store_head(0, "HEAD", 4));
                const uint64_t size = size_of(fd);
                ASSERT_GE(size, expect.size());
                most_room = std::max(most_room, size - expect.size());
            }
            // A sync waits for the growth ahead: the room it leaves is there now.
            ASSERT_TRUE(t.sync());
            const uint64_t room = size_of(fd) - expect.size();
            EXPECT_LE(room, MappedTail::ROOM);
            if (c.through_windows) {
                EXPECT_GT(room, MappedTail::WINDOW) << "the next window was not grown ahead";
            }
            ASSERT_TRUE(t.trim(expect.size()));
            ASSERT_TRUE(t.sync());
        }
        close(fd);
        EXPECT_LE(most_room, MappedTail::ROOM);
        EXPECT_TRUE(slurp("tail.dat") == expect) << "the file differs from what was appended";
    }
}

TEST_F(Tail, AFullDiskWhileGrowingAheadIsAFailedWriteAndKeepsWhatWasWritten) {
    const std::string where = dir_ + "/disk";
    plavik::test::SmallDisk disk(where, 3 * 512 + 64);
    NEED_SMALL_DISK(disk);
    const int fd = open("disk/tail.dat", O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string expect;
    int err = 0;
    {
        MappedTail t(fd);
        for (size_t k = 0; k < 100000; ++k) {
            const std::string p = piece(k, 349);
            if (!t.write(expect.size(), p.data(), p.size(), true)) {
                err = errno;
                break;
            }
            expect += p;
        }
        ASSERT_TRUE(t.trim(expect.size()));
    }
    close(fd);
    EXPECT_EQ(err, ENOSPC);
    EXPECT_GT(expect.size(), 2 * MappedTail::WINDOW);
    EXPECT_TRUE(slurp("disk/tail.dat") == expect) << "what was written before the disk filled is not all there";
}

// The program's children (a shell, the printer's command) are forked
// while a table is open; one that ends through its destructors must not
// wait for the parent's thread, which it does not have.
TEST_F(Tail, AForkedChildLetsGoOfItsCopyWithoutTheParentsThread) {
    const int fd = open("tail.dat", O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    auto t = std::make_unique<MappedTail>(fd);
    std::string p = piece(0, 349);
    uint64_t at = 0;
    for (; at < 2 * MappedTail::WINDOW; at += p.size()) ASSERT_TRUE(t->write(at, p.data(), p.size(), true));
    const int code = plavik::test::exit_of_child([&] {
        alarm(5);   // a child that waits for the thread dies of it
        t.reset();
    });
    EXPECT_EQ(code, 0) << "the child's copy waited for a thread it does not have";
    ASSERT_TRUE(t->write(at, p.data(), p.size(), true));
    ASSERT_TRUE(t->trim(at + p.size()));
    t.reset();
    close(fd);
    EXPECT_EQ(slurp("tail.dat").size(), at + p.size());
}

}  // namespace
