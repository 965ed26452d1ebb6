// The command processor run interactively: the user's shell on the real
// terminal, full-screen mode left while it runs.
#pragma once

namespace rt {

// Leaves full-screen mode, runs $SHELL (else /bin/sh) on the terminal until
// the user exits it, then comes back and repaints the whole screen. Keyboard
// interrupts meant for the shell do not reach the program meanwhile. The
// shell's exit status, or -1 when it could not be started.
int run_shell();

}  // namespace rt
