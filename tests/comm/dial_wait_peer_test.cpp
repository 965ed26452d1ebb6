// The dialler's waits against the internet modem dialling a listener whose
// queue is full, so that a call neither opens nor fails: the wait rests
// while it waits, and a redial never comes faster than a modem answers.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "comm/modem_fixture.h"

namespace plavik::test {
namespace {

// A local listener with a backlog of one that never accepts, its queue
// filled: a call to it stays unanswered.
class FullListener {
public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, 0) != 0)
            throw std::runtime_error("no listener");
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        for (int& f : fillers_) {
            f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        }
    }
    ~FullListener() {
        for (int f : fillers_) ::close(f);
        ::close(fd_);
    }
    int port = 0;

private:
    int fd_ = -1;
    int fillers_[3] = {-1, -1, -1};
};

double wall() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of this thread, which runs the dialler.
double thread_cpu() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int thread_count() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

class DialWaitTest : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        keys().set_real_waits(true);
        ::setenv("PLAVIK_COM1", "modem:internet", 1);
        set("DIALNO", "127.0.0.1:" + std::to_string(full_.port));
    }
    // Runs MODEM and presses Esc once the dialling has gone on for `secs`
    // of real time; `each` is called on every look the test takes meanwhile.
    void dial_for(double secs, const std::function<void()>& each = {}) {
        double from = -1;
        bool pressed = false;
        const int hook = rt::add_idle_hook([&] {
            if (pressed || !shows(23, 0, "Hit <spacebar> to redial")) return;
            if (from < 0) {
                from = wall();
                cpu_from_ = thread_cpu();
            }
            if (each) each();
            if (wall() - from >= secs) {
                elapsed_ = wall() - from;
                cpu_ = thread_cpu() - cpu_from_;
                pressed = true;
                keys().script("{Esc}");
            }
        });
        run_modem();
        rt::remove_idle_hook(hook);
    }
    FullListener full_;
    double elapsed_ = 0, cpu_ = 0, cpu_from_ = 0;
};

TEST_F(DialWaitTest, TheWaitForTheCarrierRestsTheProcessor) {
    set("SEC2SIT4CD", 30);
    dial_for(2.0);
    ASSERT_GE(elapsed_, 2.0) << dump();
    EXPECT_LT(cpu_, 0.2 * elapsed_) << "processor time " << cpu_ << " s in " << elapsed_ << " s of waiting";
    EXPECT_EQ(modem_run().M_COUNT, 1) << "the first attempt was still waiting";
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
}

TEST_F(DialWaitTest, QuickRedialsWaitAsAModemWouldAndLeaveNothingBehind) {
    set("SEC2SIT4CD", 0);
    set("DELAY", 0);
    const int threads_before = thread_count();
    int threads_most = 0;
    dial_for(3.0, [&] { threads_most = std::max(threads_most, thread_count()); });
    ASSERT_GE(elapsed_, 3.0) << dump();
    EXPECT_GE(modem_run().M_COUNT, 2) << "it redials";
    EXPECT_LE(modem_run().M_COUNT, 4) << "at most one attempt a second";
    EXPECT_LE(threads_most, threads_before) << "no attempt leaves a thread behind";
    EXPECT_LT(cpu_, 0.2 * elapsed_) << "processor time " << cpu_ << " s in " << elapsed_ << " s";
    EXPECT_EQ(rt::rtrim(at(1, 50, 30)).substr(5), ") 12:00:00-NO CONNECT");
}

}  // namespace
}  // namespace plavik::test
