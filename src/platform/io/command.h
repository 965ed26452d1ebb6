// The command processor: a command line run through /bin/sh -c, its output
// and errors read through a pipe and written to the screen as console
// output, so that the screen stays the program's.
#pragma once
#include <string>

namespace rt {

// Runs the line (nothing on its standard input) and waits for it. Returns
// its exit status (127: the shell could not find the command; 128 + n: ended
// by signal n), or -1 when it could not be started.
int run_command(const std::string& line);

}  // namespace rt
