/*
 * Asks isatty() about standard error; a redirection to a file gives false.
 */
#include "platform/io/streams.h"

#include <unistd.h>

namespace rt {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace rt
