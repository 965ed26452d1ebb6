// Starting another program: the one place the run time makes a child
// process. posix_spawnp does the work; the plan says what the child's
// descriptors, directory, process group and signals are to be.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace rt::posix {

struct SpawnPlan {
    std::vector<std::string> argv;            // what it is given, its name first
    std::string file;                         // the program; "" : argv[0] (on PATH unless it holds a '/')
    // The child's descriptors, in order: child's `second` becomes a copy of
    // our `first`. Every other descriptor the run time opens is close-on-exec.
    std::vector<std::pair<int, int>> fds;
    bool null_input = false;                  // standard input from /dev/null
    std::string dir;                          // where it starts; "" : our directory
    bool own_group = false;                   // it leads a process group of its own
    std::vector<int> default_signals;         // set back to their default action in it
};

// Starts the program as the plan says: its pid, or -1 with errno set (ENOENT
// or EACCES when there is no such program or it may not run, or the reason
// the plan could not be carried out, such as a missing directory).
pid_t spawn(const SpawnPlan& plan);

// Waits for the child to end, through interruptions: its wait status, or -1.
int wait_child(pid_t pid);

// Ends a child that leads a process group of its own, and what it started:
// a polite signal first, the hard one when it has not ended half a second
// later (on the system's clock: the wait is for another process). Its wait
// status, as wait_child() gives it.
int end_group(pid_t pid);

// A wait status as a number: the exit code, or 128 + the signal that ended
// the program; -1 for a wait that failed.
int exit_code(int status);

}  // namespace rt::posix
