// An lrzsz program (sx, rx) started on the slave side of a fresh
// pseudo-terminal, raw, with the master left to the test.
#pragma once
#include <string>
#include <vector>

namespace plavik::test {

struct PtyPeer {
    int master = -1;
    int pid = -1;

    // Starts argv[0] with argv, its stdin and stdout the slave, stderr
    // discarded, in directory `dir`.
    bool start(const std::vector<std::string>& argv, const std::string& dir);
    // Waits for the program; its exit status (or 128 + signal).
    int wait();
    void kill_now(int sig);
    ~PtyPeer();
};

}  // namespace plavik::test
