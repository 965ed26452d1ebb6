// The command-line forms for scripts: each runs without a terminal in the
// data directory and returns the exit status.
#pragma once
#include <string>
#include <vector>

#include "cli/options.h"

namespace plavik::cli {

// Runs import, export or check: a fresh run time without a terminal, the
// command, the tables closed. What fails is told on standard error in one
// line, "plavik: ...".
int run_command(const Command& c);

int run_import(const Command& c);
int run_export(const Command& c);
int run_check(const Command& c);
// check's work: its lines, one a table, subset file or unreadable record,
// and its exit status.
int check_data_directory(std::vector<std::string>& lines);

// A failure that ends a command with its exit status.
struct CommandFailure {
    std::string message;   // without the "plavik: " in front
    int code = EXIT_FAILED;
};

// "plavik: " and the text, as one line on standard error.
void tell(const std::string& text);

}  // namespace plavik::cli
