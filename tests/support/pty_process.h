// A program started on the slave side of a fresh pseudo-terminal, which is
// its controlling terminal and its standard input, output and errors; the
// caller keeps the master. For the lrzsz peers of the transfer tests, the
// real binary of the end-to-end tests and the benchmarks that time it.
#pragma once
#include <sys/types.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <string>
#include <vector>

namespace plavik::test {

struct PtySetup {
    const termios* modes = nullptr;   // the slave's modes (nullptr: the defaults)
    const winsize* size = nullptr;    // its window size (nullptr: none set)
    std::string dir;                  // its working directory ("": this one)
    std::vector<std::string> env;     // "NAME=value" set, "NAME" unset
    std::string errors;               // a file its errors are appended to ("": the terminal)
};

// Starts argv[0] (a path, or a name looked up in PATH) with argv. Returns
// its process id and the master, close-on-exec, in `master`; -1 when no
// pseudo-terminal or process could be made. A child that cannot change to
// the directory ends with 126, one that cannot run the program with 127.
pid_t start_on_pty(const std::vector<std::string>& argv, const PtySetup& setup, int& master);

}  // namespace plavik::test
