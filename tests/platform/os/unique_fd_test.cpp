/*
 * Checks that a descriptor held by UniqueFd is closed once, by whichever object holds it last, and
 * that release() hands it out still open. The tests open /dev/null, keep the plain number beside
 * its owner, and ask the kernel through is_open() whether that number is still in use. The number
 * has to be copied while the owner still holds it, because get() gives -1 after a move, a release
 * or a close.
 */
#include "platform/os/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using rt::posix::UniqueFd;

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int new_fd() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhenItsOwnerGoes) {
    int n;
    {
        UniqueFd fd(new_fd());
        n = fd.get();
        ASSERT_TRUE(is_open(n));
        EXPECT_TRUE(bool(fd));
    }
    EXPECT_FALSE(is_open(n));
    EXPECT_FALSE(bool(UniqueFd{}));
}

TEST(UniqueFd, AMoveHandsItOverAndItClosesOnce) {
    UniqueFd a(new_fd());
    const int n = a.get();
    UniqueFd b(std::move(a));
    EXPECT_EQ(a.get(), -1);
    EXPECT_EQ(b.get(), n);
    UniqueFd c;
    c = std::move(b);
    EXPECT_EQ(b.get(), -1);
    EXPECT_EQ(c.get(), n);
    // Moved into a growing vector and out again: still open, still one owner.
    std::vector<UniqueFd> v;
    v.push_back(std::move(c));
    for (int i = 0; i < 8; ++i) v.emplace_back();
    EXPECT_TRUE(is_open(n));
    v.clear();
    EXPECT_FALSE(is_open(n));
    // A second close would take a number opened since: it is not closed.
    const int next = new_fd();
    // POSIX open() returns the lowest free number, so the one just closed comes back here. Without
    // that, the check below could not show a stray close by the emptied a.
    ASSERT_EQ(next, n);
    { UniqueFd moved_from(std::move(a)); }
    EXPECT_TRUE(is_open(next));
    ::close(next);
}

TEST(UniqueFd, AssigningOverOneClosesTheOldOne) {
    UniqueFd a(new_fd()), b(new_fd());
    const int old = a.get(), kept = b.get();
    a = std::move(b);
    EXPECT_FALSE(is_open(old));
    EXPECT_TRUE(is_open(kept));
    EXPECT_EQ(a.get(), kept);
    // A move onto itself must not close the descriptor and then keep a dead number.
    UniqueFd& self = a;
    a = std::move(self);
    EXPECT_TRUE(is_open(kept));
    EXPECT_EQ(a.get(), kept);
}

TEST(UniqueFd, ReleaseGivesItUpUnclosed) {
    int n;
    {
        UniqueFd fd(new_fd());
        n = fd.release();
        EXPECT_EQ(fd.get(), -1);
    }
    EXPECT_TRUE(is_open(n));
    ::close(n);
}

TEST(UniqueFd, ResetAndCloseEndTheOneHeld) {
    UniqueFd fd(new_fd());
    const int first = fd.get();
    const int second = new_fd();
    fd.reset(second);
    EXPECT_FALSE(is_open(first));
    EXPECT_TRUE(is_open(second));
    fd.reset(second);   // the same number again is kept, not closed
    EXPECT_TRUE(is_open(second));
    EXPECT_EQ(fd.close(), 0);
    EXPECT_FALSE(is_open(second));
    EXPECT_EQ(fd.get(), -1);
    EXPECT_EQ(fd.close(), 0);   // nothing held: nothing closed
    fd.reset();
    EXPECT_EQ(fd.get(), -1);
}

}  // namespace
