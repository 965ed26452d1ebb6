// What runs that ended without clean-up (killed, or the power gone) left in
// the data directory, swept at the next start while no other run is at
// work there. Every run holds the directory (a shared lock on it) for as
// long as its run time lives; a run that finds no other holder may delete
// the files that only a run at work could be writing.
#pragma once
#include <string>
#include <vector>

#include "platform/os/unique_fd.h"

namespace rt {

// Holds the current directory for this run. When no other run holds it,
// first deletes the regular files there matching any of `patterns` (DOS
// wildcards, without regard to case). Returns the names it deleted.
std::vector<std::string> sweep_leftovers(const std::vector<std::string>& patterns);

// The hold of one run on its directory; released when the run time goes.
struct DirectoryHold {
    posix::UniqueFd fd;
};

}  // namespace rt
