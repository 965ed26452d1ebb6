/*
 * Starts real child processes through spawn and judges them by errno, wait status and what they
 * print. The helper run() turns a plan into a shell run whose output comes back through a pipe, so
 * tests can let the child describe itself from /proc. Failed starts call spawn directly, since
 * they yield no output to read.
 */
#include "platform/os/spawn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/unique_fd.h"

namespace {

using rt::posix::SpawnPlan;
using rt::posix::UniqueFd;

struct Ran {
    std::string out;
    int status = -1;
};

// Runs `sh -c script` as the plan says otherwise, its standard output read back.
Ran run(SpawnPlan plan, const std::string& script) {
    // The plan is taken by value, so the file, arguments and descriptor added here don't pile up
    // in a caller that reuses its plan.
    int p[2];
    EXPECT_EQ(::pipe2(p, O_CLOEXEC), 0);
    UniqueFd in(p[0]), out(p[1]);
    plan.file = "/bin/sh";
    plan.argv = {"sh", "-c", script};
    // Pairs are our descriptor first, then the child's number: the pipe's write end becomes its
    // standard output.
    plan.fds.push_back({out.get(), 1});
    const pid_t pid = rt::posix::spawn(plan);
    EXPECT_GT(pid, 0) << std::strerror(errno);
    // Our copy of the write end must go before reading: while it is open, read() never reports end
    // of file and the loop would hang.
    out.reset();
    Ran r;
    char buf[512];
    ssize_t n;
    while ((n = ::read(in.get(), buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
    if (pid > 0) r.status = rt::posix::wait_child(pid);
    return r;
}

TEST(Spawn, AProgramThatCannotStartIsTheCallersErrorAndLeavesNoChild) {
    char tmpl[] = "/tmp/spawn_testXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, plain = dir + "/plain";
    { const UniqueFd made(::open(plain.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)); }
    struct Case {
        std::string program, dir;
        int err;
    } cases[] = {
        {"no-such-program-anywhere", "", ENOENT},
        {dir + "/missing", "", ENOENT},
        {plain, "", EACCES},
        {"/bin/true", dir + "/no-such-folder", ENOENT},
    };
    for (const Case& c : cases) {
        SpawnPlan plan;
        plan.argv = {c.program};
        plan.dir = c.dir;
        errno = 0;
        EXPECT_EQ(rt::posix::spawn(plan), -1) << c.program;
        EXPECT_EQ(errno, c.err) << c.program;
        // With no children left waitpid gives -1; a running child would give 0 and an unreaped one
        // its pid.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << c.program;   // reaped already
    }
    ::unlink(plain.c_str());
    ::rmdir(tmpl);
}

TEST(Spawn, TheChildsDescriptorsAndDirectoryAreThePlans) {
    // Ours are close-on-exec: the child sees only what the plan hands it.
    UniqueFd ours(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    SpawnPlan plan;
    plan.null_input = true;
    plan.dir = "/";
    const std::string check = "[ -e /proc/$$/fd/" + std::to_string(ours.get()) + " ] && echo open || echo closed";
    const Ran r = run(plan, "pwd; wc -c; " + check + "; echo to-error >&2");
    EXPECT_EQ(r.out.substr(0, r.out.find("to-error")), "/\n0\nclosed\n");
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    plan.fds = {{2, 9}};
    plan.dir.clear();
    EXPECT_EQ(run(plan, "[ -e /proc/$$/fd/9 ] && echo open").out, "open\n");
    EXPECT_EQ(run(SpawnPlan{}, "exit 7").status >> 8, 7);
}

TEST(Spawn, AGroupOfItsOwnAndSignalsBackToDefault) {
    // Ignored here, as the program ignores the keyboard's signals.
    struct sigaction ignore {}, old_int {}, old_pipe {};
    // An ignored signal stays ignored across exec, while a handler would be reset, so SIG_IGN is
    // what the child can inherit.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGPIPE, &ignore, &old_pipe);
    auto ignored = [](const SpawnPlan& plan) {
        const Ran r = run(plan, "grep SigIgn /proc/$$/status");
        // SigIgn is a hex mask with signal n at bit n-1: SIGINT (2) and SIGPIPE (13) together give
        // 0x1002.
        const unsigned long mask = std::strtoul(r.out.substr(r.out.find(':') + 1).c_str(), nullptr, 16);
        return std::pair{(mask >> (SIGINT - 1)) & 1, (mask >> (SIGPIPE - 1)) & 1};
    };
    SpawnPlan plan;
    EXPECT_EQ(ignored(plan), std::pair(1ul, 1ul));
    plan.default_signals = {SIGINT};
    EXPECT_EQ(ignored(plan), std::pair(0ul, 1ul));
    plan.default_signals = {SIGINT, SIGPIPE};
    EXPECT_EQ(ignored(plan), std::pair(0ul, 0ul));
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);

    // Field 5 of stat is the process group; the second line is the shell's own pid.
    const std::string group = "cut -d' ' -f5 /proc/$$/stat; echo $$";
    plan = {};
    Ran r = run(plan, group);
    EXPECT_EQ(r.out, std::to_string(::getpgrp()) + "\n" + r.out.substr(r.out.find('\n') + 1));
    plan.own_group = true;
    r = run(plan, group);
    const std::string pgid = r.out.substr(0, r.out.find('\n'));
    // A group leader's group id equals its pid, so both lines must match.
    EXPECT_EQ(pgid + "\n", r.out.substr(r.out.find('\n') + 1));
    EXPECT_NE(pgid, std::to_string(::getpgrp()));
}

}  // namespace
