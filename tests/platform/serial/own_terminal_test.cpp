// The terminal the program runs on is never taken for a serial port: its
// reads would take the user's keys.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/serial/kit.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

TEST(OwnTerminal, IsNoPortWhateverItIsCalled) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string name = ::ptsname(master);
    set_device(0, name);
    EXPECT_TRUE(DEVICEPRES(0)) << "another terminal is a port";
    // The same terminal as the program's standard input.
    const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const int saved = ::dup(0);
    ::dup2(slave, 0);
    const bool present = DEVICEPRES(0);
    const int opened = OPENCOMM(0, 1030, 1030);
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_FALSE(present);
    EXPECT_EQ(opened, ERR_NO_DEVICE);
    EXPECT_EQ(port_of(0), nullptr);
    ::close(slave);
    // The controlling terminal by its own name.
    set_device(0, "/dev/tty");
    EXPECT_FALSE(DEVICEPRES(0));
    EXPECT_NE(OPENCOMM(0, 1030, 1030), OK);
    CLOSECOMM(0);
    set_device(0, "");
    ::close(master);
}

}  // namespace
}  // namespace plavik::test
